// The "aa20.int" residue atom file.
#include <iostream>
#include <sstream>

#include "fuzz_support.h"
#include "topology.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::ostringstream sink;
    sink.str(std::string());
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    std::vector<Restype> types;
    std::istringstream in(fuzz_support::text(data, size));
    // The reader's messages on cerr are captured in the sink.
    vund::readResidueTypes(in, types);
    std::cerr.rdbuf(err);
    // The vector must hold exactly 20 residue types for any input, empty or malformed.
    if (types.size() != 20) __builtin_trap();
    return 0;
}
