// "amino.dat": atom kinds, polar types and planes.
#include <iostream>
#include <sstream>

#include "ddfire.h"
#include "dfire_text.h"
#include "fuzz_support.h"

// Each input runs this check: read "amino.dat" into one shared potential, then trap if any count
// or per-atom-type entry falls outside the table bounds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The potential is built once and reused, so each input is read into state left by earlier
    // inputs.
    static dDFIRE* potential = new dDFIRE;
    static std::ostringstream sink;
    sink.str(std::string());
    // The reader's messages go to the sink rather than the fuzzing log.
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    std::istringstream in(fuzz_support::text(data, size));
    try {
        potential->readAminoData(in, "amino.dat");
    } catch (const vund::DataError&) {
    }
    std::cerr.rdbuf(err);
    // These bounds must hold after a complete read and after a DataError abandons it partway.
    if (potential->nkind > dDFIRETables::kKinds || potential->npolar > dDFIRETables::kPolarTypes ||
        potential->nplane > dDFIRE::kMaxPlanes)
        __builtin_trap();
    // Every atom type's kind must be a valid kind index and its polar type below the polar-type
    // count.
    for (int t = 0; t < vund::kAtomTypes; ++t)
        if (potential->tables.kind(t) < 0 || potential->tables.kind(t) >= dDFIRETables::kKinds ||
            potential->tables.polar(t) >= dDFIRETables::kPolarTypes)
            __builtin_trap();
    return 0;
}
