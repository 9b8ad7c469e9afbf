// "dfire.1": pair counts and orientation blocks.  The first byte picks the
// number of kinds (1 to 8), the second the number of polar types (0 to 3)
// and the two switches; the rest is the file.
#include <iostream>
#include <sstream>

#include "ddfire.h"
#include "dfire_text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static dDFIRE* potential = new dDFIRE;
    static std::ostringstream sink;
    sink.str(std::string());
    potential->nkind = 1 + data[0] % 8;
    potential->npolar = data[1] % 4;
    potential->symmetrise = (data[1] & 4) != 0;
    potential->withOrientation = (data[1] & 8) != 0;
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    std::istringstream in(fuzz_support::text(data + 2, size - 2));
    try {
        potential->readPairCounts(in, "dfire.1");
    } catch (const vund::DataError&) {
    }
    std::cerr.rdbuf(err);
    // Converted energies never exceed their caps (or are not numbers).
    for (int a = 0; a < potential->nkind; ++a)
        for (int b = 0; b < dDFIRETables::kDistanceBins; ++b)
            if (potential->tables.distance(a, a, b) > 0.1f) __builtin_trap();
    return 0;
}
