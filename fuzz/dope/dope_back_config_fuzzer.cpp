// The DopeBack configuration reader (keys and values untrimmed).
#include <iostream>
#include <sstream>

#include "dope_back.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string config = fuzz_support::writeInput("dope-CB-back.cfg", fuzz_support::text(data, size));
    std::ostringstream sink;
    std::streambuf* old = std::cerr.rdbuf(sink.rdbuf());
    DopeBack back;
    back.ReadConfigFile(config);
    std::cerr.rdbuf(old);
    // Reading allocates nothing: the tables wait for a record.
    for (const double* table : back.classTables)
        if (table) __builtin_trap();
    if (back.tableBins != back.numberOfBins) __builtin_trap();
    return 0;
}
