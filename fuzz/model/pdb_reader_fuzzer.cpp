// The PDB reader on BALL: any file, read as one decoy.  Besides surviving
// it, the structure must keep the reader's convention: placeholders empty
// and bounded, stored residues in order, each with its CA, every atom at
// a finite position under kCoordinateLimit.
#include <vector>

#include "ball_setup.h"
#include "fuzz_structures.h"
#include "fuzz_support.h"
#include "pdb_reader.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ensureBallDataPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    const std::string input = fuzz_support::text(data, size);
    const std::string path = fuzz_support::writeInput("decoy.pdb", input);
    std::vector<RESIDUE> residues;
    GetConformation(path, residues);
    if (fuzz_support::refusedBeforeReading(input) && !residues.empty()) __builtin_trap();
    long long placeholders = 0;
    int seq = 0;
    for (const RESIDUE& residue : residues) {
        // A residue of the chain may have a blank name (it holds a CA):
        // a placeholder is the one without name and atoms.
        if (residue.isPlaceholder()) {
            if (residue.seq != -1) __builtin_trap();
            ++placeholders;
        } else if (residue.seq != seq++ || !residue.hasAtom("CA")) {
            __builtin_trap();
        }
    }
    if (placeholders > kMaxPlaceholders || !fuzz_support::allAtomsUsable(residues)) __builtin_trap();
    return 0;
}
