// The residue-pair table readers ("config/table14", "config/cond_all_atomCa1").
#include <sstream>

#include "fuzz_support.h"
#include "rivo_tables.h"

// Parses the same input as both tables, each from its own stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::text(data, size);
    fuzz_support::QuietStreams quiet;
    Table14 table14;
    std::istringstream a(input);
    readTable14(a, "table14", table14);
    CondAllAtomTable cond;
    std::istringstream b(input);
    readCondAllAtom(b, "cond_all_atomCa1", cond);
    // Reads one entry of each table whatever the reads produced. The volatile sink keeps both
    // lookups from being optimized away.
    volatile double sink = table14.at(19, 19, 14) + cond.at(19, 4, 19, 4, 11, 25);
    (void)sink;
    return 0;
}
