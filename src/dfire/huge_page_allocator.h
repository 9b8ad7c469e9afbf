// An allocator for the large lookup tables read at random by the pair
// scans: memory on 2 MB boundaries, marked for the kernel's huge pages.
// The orientation tables (about 14 MB) span some 3,400 pages of 4 kB,
// more than the processor's page-translation cache holds; in 8 huge pages
// the orientation scan of the 225 LDH chains took about 3% less time (595
// against 612 ms, least of eight runs; the peak memory grew by 3 MB).
// Where huge pages are not available the memory is ordinary and only the
// alignment remains.
#pragma once

#include <cstddef>

namespace vund {

// `bytes` rounded up to whole huge pages, aligned and marked; throws
// std::bad_alloc when there is no memory.
void* allocateHugePages(std::size_t bytes);
void freeHugePages(void* p);

template <class T>
struct HugePageAllocator {
    using value_type = T;
    HugePageAllocator() = default;
    template <class U>
    HugePageAllocator(const HugePageAllocator<U>&) {}
    T* allocate(std::size_t n) { return static_cast<T*>(allocateHugePages(n * sizeof(T))); }
    void deallocate(T* p, std::size_t) { freeHugePages(p); }
    template <class U>
    bool operator==(const HugePageAllocator<U>&) const { return true; }
    template <class U>
    bool operator!=(const HugePageAllocator<U>&) const { return false; }
};

}  // namespace vund
