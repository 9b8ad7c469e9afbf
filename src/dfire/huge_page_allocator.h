// An allocator for the large lookup tables read at random by the pair
// scans: zero-filled memory on 2 MB boundaries, marked for the kernel's
// huge pages (see zeroed_cells.h).  The orientation tables (about 14 MB)
// span some 3,400 pages of 4 kB, more than the processor's
// page-translation cache holds; in 8 huge pages the orientation scan of the
// 225 LDH chains took about 3% less time (595 against 612 ms, least of
// eight runs; the peak memory grew by 3 MB).  Where huge pages are not
// available the memory is ordinary and only the alignment remains.
//
// The memory comes zeroed, so a value-initialised element is left as it is
// (constructing a table of 17 MB by writing zeros touched every page of it,
// the parts no data file fills included, and the kernel zeroed them first
// anyway).  That holds because the tables are sized once and never grown
// after shrinking: memory a vector gave back and takes again would keep
// its old values.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace vund {

// `bytes` of zeroed memory, rounded up to whole pages, aligned and marked
// (at least one page, also for 0); throws std::bad_alloc when there is no
// memory.  Freed with the same `bytes`.
void* allocateHugePages(std::size_t bytes);
void freeHugePages(void* p, std::size_t bytes);
// `bytes` from p back to zero (see rezeroMapped).
void rezeroHugePages(void* p, std::size_t bytes);

template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) {}
    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(allocateHugePages(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) { freeHugePages(p, n * sizeof(T)); }
    // Value-initialisation: the memory is zero already (see above).
    template <class U>
    void construct(U*) noexcept {
        static_assert(std::is_trivially_default_constructible_v<U>, "only zero-valued elements come free");
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const HugePageAllocator<U>&) const { return false; }
};

}  // namespace vund
