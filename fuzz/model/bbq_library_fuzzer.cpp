// The BBQ template library (./config/BBQ.dat): any file, then a backbone
// rebuilt from a fixed CA trace with whatever templates were read.  The
// trace has a gap placeholder, so that both of its runs are rebuilt.
#include <vector>

#include "bbq.h"
#include "fuzz_structures.h"
#include "fuzz_support.h"
#include "records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    BBQ bbq(fuzz_support::writeInput("BBQ.dat", fuzz_support::text(data, size)));
    if (!bbq.loaded()) return 0;
    std::vector<RESIDUE> residues = fuzz_support::smallChain({"ALA", "GLY", "SER", "PRO", "VAL", "LEU", "THR"});
    residues[3] = RESIDUE();
    bbq.generate(residues);
    // Rebuilding moves atoms, never adds or drops residues, and leaves a
    // placeholder empty.
    if (residues.size() != 7 || !residues[3].arrAtoms.empty()) __builtin_trap();
    return 0;
}
