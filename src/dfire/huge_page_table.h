// A table for the large lookup tables read at random by the pair scans:
// a fixed number of zero-valued elements in memory of its own on 2 MB
// boundaries, marked for the kernel's huge pages (see zeroed_cells.h).  The
// orientation tables (about 14 MB) span some 3,400 pages of 4 kB, more than
// the processor's page-translation cache holds; in 8 huge pages the
// orientation scan of the 225 LDH chains takes about 3% less time (595
// against 612 ms, least of eight runs; the peak memory is 3 MB larger).
// Where huge pages are not available the memory is ordinary and only the
// alignment remains.
//
// The memory comes zeroed from the system and nothing writes zeros into it
// (constructing a table of 17 MB by writing zeros would touch every page of
// it, the parts no data file fills included, and the kernel zeroes them
// first anyway).  So the size is fixed: there is no resize, and no way to
// shrink and grow a table again.  As a vector with an allocator that skips
// the zeros, a table shrunk and grown again would keep its old values where
// it is meant to read zero.  A table of another size is a new table,
// in fresh memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

#include "zeroed_cells.h"

namespace vund {

template <class T>
class HugePageTable {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>,
                  "the elements must be plain values whose zero bytes are a value");

public:
    HugePageTable() = default;
    // `count` elements, all zero bytes; throws std::bad_alloc when the
    // system has no memory for them.
    explicit HugePageTable(std::size_t count) {
        if (count == 0) return;
        if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
        memory_ = ZeroedMapping(count * sizeof(T), true);
        if (!memory_.data()) throw std::bad_alloc();
    }

    T* data() { return static_cast<T*>(memory_.data()); }
    const T* data() const { return static_cast<const T*>(memory_.data()); }
    std::size_t size() const { return memory_.bytes() / sizeof(T); }
    T& operator[](std::size_t k) { return data()[k]; }
    const T& operator[](std::size_t k) const { return data()[k]; }
    T* begin() { return data(); }
    T* end() { return data() + size(); }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size(); }

    // Every element back to zero, without touching the pages (see
    // rezeroMapped).
    void rezero() { memory_.rezero(); }

private:
    ZeroedMapping memory_;
};

}  // namespace vund
