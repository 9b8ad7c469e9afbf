// The DopeX configuration reader (a file by path), with the table shape a
// "Number of bins" line asks for.
#include <iostream>
#include <sstream>

#include "dope_x.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string config = fuzz_support::writeInput("dope-OD.cfg", fuzz_support::text(data, size));
    std::ostringstream sink;
    std::streambuf* old = std::cerr.rdbuf(sink.rdbuf());
    DopeX dopeX;
    dopeX.ReadConfigFile(config);
    std::cerr.rdbuf(old);
    // A "Number of bins" line sets both counts; the tables stay empty until Init.
    for (const DopeXTable& table : dopeX.pairTables)
        if (!table.empty()) __builtin_trap();
    if (dopeX.numBins != 60 && dopeX.numBins != dopeX.numberOfBins) __builtin_trap();
    return 0;
}
