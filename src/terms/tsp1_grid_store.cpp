/*
 * Gives each slot a zero-filled grid on its first fill, carving the grids in sequence from blocks
 * that are rounded up to whole huge pages. A new block is started only when the last one has no
 * room left for a whole grid.
 */
#include "tsp1_grid_store.h"

#include <algorithm>
#include <new>

void TSP1GridStore::reset(std::size_t slots, std::size_t gridValues) {
    slots_.assign(slots, nullptr);
    blocks_.clear();
    gridValues_ = gridValues;
    blockValues_ = 0;
    used_ = 0;
}

double* TSP1GridStore::fill(std::size_t slot) {
    // A grid that was already filled comes back with its contents unchanged.
    if (slots_[slot] || gridValues_ == 0) return slots_[slot];
    if (blocks_.empty() || blockValues_ - used_ < gridValues_) {
        // Whole huge pages, so that the system can back each block with them.
        const std::size_t unit = ZeroedCells::kHugePageBytes;
        // At 36 bins a grid is 1296 doubles, or 10368 bytes, so a 2 MB block holds 202 grids.
        const std::size_t bytes = (gridValues_ * sizeof(double) + unit - 1) / unit * unit;
        ZeroedCells block(bytes / sizeof(double));
        if (block.empty()) throw std::bad_alloc();
        blocks_.push_back(std::move(block));
        blockValues_ = bytes / sizeof(double);
        used_ = 0;
    }
    double* grid = blocks_.back().data() + used_;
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
