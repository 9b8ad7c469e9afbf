#include "zeroed_cells.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <utility>

namespace {

std::size_t pageBytes() { return static_cast<std::size_t>(sysconf(_SC_PAGESIZE)); }

// `bytes` rounded up to whole pages, as they are mapped.
std::size_t wholePages(std::size_t bytes, bool wholeHugePages = false) {
    const std::size_t page = wholeHugePages ? ZeroedCells::kHugePageBytes : pageBytes();
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* mapZeroed(std::size_t requested, bool wholeHugePages) {
    if (requested == 0 || requested > SIZE_MAX - 3 * ZeroedCells::kHugePageBytes) return nullptr;
    const std::size_t huge = ZeroedCells::kHugePageBytes;
    const std::size_t bytes = wholePages(requested, wholeHugePages);
    // Over-reserve by one huge page, then keep the part that starts on a
    // huge-page boundary.
    void* mapping = mmap(nullptr, bytes + huge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) return nullptr;
    char* begin = static_cast<char*>(mapping);
    char* aligned = begin + (huge - reinterpret_cast<std::uintptr_t>(begin) % huge) % huge;
    if (aligned > begin) munmap(begin, aligned - begin);
    // The tail beyond the last page is returned too, so that the last
    // partial 2 MB range stays on small pages instead of a whole huge one.
    const std::size_t tail = begin + bytes + huge - (aligned + bytes);
    if (tail > 0) munmap(aligned + bytes, tail);
#ifdef MADV_HUGEPAGE
    madvise(aligned, bytes, MADV_HUGEPAGE);  // a hint: without huge pages all works the same
#endif
    return aligned;
}

void unmapZeroed(void* p, std::size_t bytes, bool wholeHugePages) {
    if (p) munmap(p, wholePages(bytes, wholeHugePages));
}

void rezeroMapped(void* p, std::size_t bytes) {
    if (!p || bytes == 0) return;
    if (madvise(p, wholePages(bytes), MADV_DONTNEED) != 0) std::memset(p, 0, bytes);
}

ZeroedMapping::ZeroedMapping(std::size_t bytes, bool wholeHugePages)
    : data_(mapZeroed(bytes, wholeHugePages)), wholeHugePages_(wholeHugePages) {
    if (data_) bytes_ = bytes;
}

ZeroedMapping::~ZeroedMapping() { unmapZeroed(data_, bytes_, wholeHugePages_); }

ZeroedMapping::ZeroedMapping(ZeroedMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      bytes_(std::exchange(other.bytes_, 0)),
      wholeHugePages_(other.wholeHugePages_) {}

ZeroedMapping& ZeroedMapping::operator=(ZeroedMapping&& other) noexcept {
    if (this != &other) {
        unmapZeroed(data_, bytes_, wholeHugePages_);
        data_ = std::exchange(other.data_, nullptr);
        bytes_ = std::exchange(other.bytes_, 0);
        wholeHugePages_ = other.wholeHugePages_;
    }
    return *this;
}

ZeroedCells::ZeroedCells(std::size_t count) {
    if (count == 0 || count > (SIZE_MAX - 2 * kHugePageBytes) / sizeof(double)) return;
    memory_ = ZeroedMapping(count * sizeof(double), false);
}
