// The BBQ template library (./config/BBQ.dat): any file, then a backbone
// rebuilt from a fixed CA trace with whatever templates were read.
#include <vector>

#include "bbq.h"
#include "fuzz_structures.h"
#include "fuzz_support.h"
#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    BBQ bbq(fuzz_support::writeInput("BBQ.dat", fuzz_support::text(data, size)));
    if (!bbq.loaded()) return 0;
    std::vector<RESIDUE> residues = fuzz_support::smallChain({"ALA", "GLY", "SER", "PRO", "VAL"});
    bbq.generate(residues);
    // Rebuilding moves atoms, never adds or drops residues.
    if (residues.size() != 5) __builtin_trap();
    return 0;
}
