#include "huge_page_allocator.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>
#include <new>

#include "zeroed_cells.h"

namespace vund {

namespace {
constexpr std::size_t kHugePage = ZeroedCells::kHugePageBytes;
}

void* allocateHugePages(std::size_t bytes) {
    if (bytes > std::numeric_limits<std::size_t>::max() - kHugePage) throw std::bad_alloc();
    const std::size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, whole == 0 ? kHugePage : whole);
    if (!p) throw std::bad_alloc();
    // Only a hint: refused, the pages stay ordinary.
    if (whole != 0) madvise(p, whole, MADV_HUGEPAGE);
    return p;
}

void freeHugePages(void* p) { std::free(p); }

}  // namespace vund
