/*
 * Thin wrappers over the zeroed mappings: a size of 0 is mapped and unmapped as 1 byte, so every
 * call gets a real page and frees it the same way.
 */
#include "huge_page_allocator.h"

#include "zeroed_cells.h"

namespace vund {

void* allocateHugePages(std::size_t bytes) {
    void* p = mapZeroed(bytes == 0 ? 1 : bytes, true);
    if (!p) throw std::bad_alloc();
    return p;
}

void freeHugePages(void* p, std::size_t bytes) { unmapZeroed(p, bytes == 0 ? 1 : bytes, true); }

void rezeroHugePages(void* p, std::size_t bytes) { rezeroMapped(p, bytes); }

}  // namespace vund
