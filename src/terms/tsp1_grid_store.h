// Storage of the TSP1 grids: one slot per residue-code triplet, each empty
// (reads 0) or holding one grid of n x n values.  A full triplet table at 36
// bins is 8000 grids, 83 MB; the grids are carved from 2 MB blocks that the
// system may back with huge pages, since touching 83 MB in 4 kB pages takes
// longer than reading the table's ten million numbers.  Memory grows with
// the grids filled, one block at a time.
#pragma once

#include <cstddef>
#include <vector>

#include "zeroed_cells.h"

class TSP1GridStore {
public:
    // Drops every grid; `slots` empty slots for grids of `gridValues` values.
    void reset(std::size_t slots, std::size_t gridValues);
    // The grid of a slot, or nullptr while no record has filled it.
    const double* grid(std::size_t slot) const { return slots_[slot]; }
    // The grid of a slot, allocated with every value 0 on first use
    // (nullptr for grids of no values).
    double* fill(std::size_t slot);
    // Every allocated grid back to 0.
    void zero();
    int filled() const;

private:
    std::vector<double*> slots_;
    std::vector<ZeroedCells> blocks_;
    std::size_t gridValues_ = 0;
    std::size_t blockValues_ = 0;  // size of the last block
    std::size_t used_ = 0;         // values of the last block handed out
};
