// The DopeX "ESP file": rows of three integers, at most 21 stored.
#include <sstream>

#include "dope_x.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DopeX dopeX;
    std::istringstream in(fuzz_support::text(data, size));
    dopeX.ReadEspRows(in);
    return 0;
}
