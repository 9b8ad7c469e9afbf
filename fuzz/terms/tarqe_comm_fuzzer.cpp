// The Tarqe table readers of fixed line layout (CA13, CA14, CA15 and the
// contact profile), each over the same input.
#include <sstream>
#include <vector>

#include "fuzz_support.h"
#include "tarqe_tables.h"

namespace {

// Reads the input into a table followed by guard cells: a reader that
// stores past the table's end changes a guard.
void readGuarded(const std::string& input, CommLayout layout) {
    const std::size_t cells = commLayoutCells(layout), guard = 64;
    std::vector<double> table(cells + guard, -7.0);
    std::istringstream in(input);
    readCommTable(in, layout, table.data());
    for (std::size_t k = cells; k < cells + guard; ++k)
        if (table[k] != -7.0) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::text(data, size);
    for (CommLayout layout : {CommLayout::CA13, CommLayout::CA14, CommLayout::CA15, CommLayout::ContactProfile})
        readGuarded(input, layout);
    return 0;
}
