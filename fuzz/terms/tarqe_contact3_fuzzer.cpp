// The Tarqe residue-pair contact table reader ("contact3.comm").
#include <sstream>
#include <vector>

#include "fuzz_support.h"
#include "tarqe_tables.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::size_t cells = commLayoutCells(CommLayout::Contact3), guard = 64;
    std::vector<double> table(cells + guard, -7.0);
    std::istringstream in(fuzz_support::text(data, size));
    readCommTable(in, CommLayout::Contact3, table.data());
    // Nothing may land past the table.
    for (std::size_t k = cells; k < cells + guard; ++k)
        if (table[k] != -7.0) __builtin_trap();
    return 0;
}
