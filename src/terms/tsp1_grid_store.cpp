#include "tsp1_grid_store.h"

#include <sys/mman.h>

#include <algorithm>
#include <new>

namespace {

constexpr std::size_t kBlockBytes = std::size_t(2) << 20;

}  // namespace

void TSP1GridStore::reset(std::size_t slots, std::size_t gridValues) {
    slots_.assign(slots, nullptr);
    blocks_.clear();
    gridValues_ = gridValues;
    blockValues_ = 0;
    used_ = 0;
}

double* TSP1GridStore::fill(std::size_t slot) {
    if (slots_[slot] || gridValues_ == 0) return slots_[slot];
    if (blocks_.empty() || blockValues_ - used_ < gridValues_) {
        // Whole 2 MB units, aligned to 2 MB, so that a huge page can back them.
        const std::size_t bytes = (gridValues_ * sizeof(double) + kBlockBytes - 1) / kBlockBytes * kBlockBytes;
        void* block = std::aligned_alloc(kBlockBytes, bytes);
        if (!block) throw std::bad_alloc();
#ifdef MADV_HUGEPAGE
        ::madvise(block, bytes, MADV_HUGEPAGE);  // a hint: without huge pages all works the same
#endif
        blocks_.emplace_back(static_cast<double*>(block));
        blockValues_ = bytes / sizeof(double);
        used_ = 0;
    }
    double* grid = blocks_.back().get() + used_;
    used_ += gridValues_;
    std::fill(grid, grid + gridValues_, 0.0);
    slots_[slot] = grid;
    return grid;
}

void TSP1GridStore::zero() {
    for (double* grid : slots_)
        if (grid) std::fill(grid, grid + gridValues_, 0.0);
}

int TSP1GridStore::filled() const {
    return static_cast<int>(std::count_if(slots_.begin(), slots_.end(), [](const double* g) { return g != nullptr; }));
}
