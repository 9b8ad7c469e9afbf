// Zero-filled doubles in a mapping of their own, on transparent huge pages
// where the system grants them.  The large tables (DopeX, DOPE-PW, TSP1) are
// first touched while loading and then read at random, one pair at a time:
// in 4 KB pages, on the virtual machines we measured, a page fault costs
// about 40 us (0.4 s of start-up for a DopeX table set) and most random
// reads also miss the address-translation cache.  Pages are zeroed by the
// system as they are first touched, so untouched parts cost nothing.
#pragma once

#include <cstddef>

// `bytes` of zero-filled memory in a mapping of its own, starting on a
// huge-page boundary and marked for huge pages; nullptr when `bytes` is 0
// or absurdly large, or the system refuses.  The last partial huge page
// stays on small pages, unless `wholeHugePages`: then the mapping is
// rounded up to whole huge pages (a table whose every part is touched
// takes fewer page faults that way).  Released by unmapZeroed with the
// same `bytes` and `wholeHugePages`.
void* mapZeroed(std::size_t bytes, bool wholeHugePages = false);
void unmapZeroed(void* p, std::size_t bytes, bool wholeHugePages = false);
// Sets mapped memory back to zero: its pages are given back and read as
// zero when next touched (written zeros only where the system declines),
// so that untouched parts still cost nothing.
void rezeroMapped(void* p, std::size_t bytes);

// An owned mapping of `bytes` zeroed bytes (see mapZeroed): moves, never
// copies, and unmaps itself.  Empty (no data) when `bytes` is 0 or the
// system refuses.  It has a fixed size: memory that was written is never
// handed out again as if it were zero.
class ZeroedMapping {
public:
    ZeroedMapping() = default;
    ZeroedMapping(std::size_t bytes, bool wholeHugePages);
    ~ZeroedMapping();
    ZeroedMapping(ZeroedMapping&& other) noexcept;
    ZeroedMapping& operator=(ZeroedMapping&& other) noexcept;
    ZeroedMapping(const ZeroedMapping&) = delete;
    ZeroedMapping& operator=(const ZeroedMapping&) = delete;

    void* data() const { return data_; }
    std::size_t bytes() const { return bytes_; }
    // Every byte back to zero (see rezeroMapped).
    void rezero() { rezeroMapped(data_, bytes_); }

private:
    void* data_ = nullptr;
    std::size_t bytes_ = 0;
    bool wholeHugePages_ = false;
};

class ZeroedCells {
public:
    // Size of a huge page: only whole, aligned ranges of it can be huge pages.
    static constexpr std::size_t kHugePageBytes = std::size_t(2) << 20;

    ZeroedCells() = default;
    // `count` doubles, all 0.  Empty when `count` is 0, absurdly large, or
    // the system refuses the mapping: callers treat an empty buffer as a
    // table that reads 0 (and say so where it matters).
    explicit ZeroedCells(std::size_t count);

    double* data() { return static_cast<double*>(memory_.data()); }
    const double* data() const { return static_cast<const double*>(memory_.data()); }
    std::size_t size() const { return memory_.bytes() / sizeof(double); }
    bool empty() const { return size() == 0; }

private:
    ZeroedMapping memory_;
};
