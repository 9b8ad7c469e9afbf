// "dDFIRE.cfg": the three weights.
#include <sstream>

#include "ddfire.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static dDFIRE* potential = new dDFIRE;
    // The shared potential keeps the last input's weights, so all three are reset before each
    // read.
    potential->pCoefficient = potential->qCoefficient = potential->pqCoefficient = 0.5;
    std::istringstream in(fuzz_support::text(data, size));
    potential->readConfig(in);
    return 0;
}
