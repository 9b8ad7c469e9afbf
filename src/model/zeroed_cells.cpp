#include "zeroed_cells.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <utility>

ZeroedCells::ZeroedCells(std::size_t count) {
    if (count == 0 || count > (SIZE_MAX - 2 * kHugePageBytes) / sizeof(double)) return;
    const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t bytes = (count * sizeof(double) + page - 1) / page * page;
    // Over-reserve by one huge page, then keep the part that starts on a
    // huge-page boundary.
    void* mapping = mmap(nullptr, bytes + kHugePageBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return;
    char* begin = static_cast<char*>(mapping);
    char* aligned = begin + (kHugePageBytes - reinterpret_cast<std::uintptr_t>(begin) % kHugePageBytes) % kHugePageBytes;
    if (aligned > begin) munmap(begin, aligned - begin);
    // The tail beyond the last page is returned too, so that the last
    // partial 2 MB range stays on small pages instead of a whole huge one.
    const std::size_t tail = begin + bytes + kHugePageBytes - (aligned + bytes);
    if (tail > 0) munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
    madvise(aligned, bytes, MADV_HUGEPAGE);  // a hint: without huge pages all works the same
#endif
    data_ = reinterpret_cast<double*>(aligned);
    size_ = count;
    mappedBytes_ = bytes;
}

ZeroedCells::~ZeroedCells() { release(); }

ZeroedCells::ZeroedCells(ZeroedCells&& other) noexcept
    : data_(other.data_), size_(other.size_), mappedBytes_(other.mappedBytes_) {
    other.data_ = nullptr;
    other.size_ = other.mappedBytes_ = 0;
}

ZeroedCells& ZeroedCells::operator=(ZeroedCells&& other) noexcept {
    if (this != &other) {
        release();
        std::swap(data_, other.data_);
        std::swap(size_, other.size_);
        std::swap(mappedBytes_, other.mappedBytes_);
    }
    return *this;
}

void ZeroedCells::release() {
    if (data_) munmap(data_, mappedBytes_);
    data_ = nullptr;
    size_ = mappedBytes_ = 0;
}
