// The "plain" decoy reader (-p plain): residue-name lines and atom lines.
#include <string>
#include <vector>

#include "fuzz_structures.h"
#include "fuzz_support.h"
#include "structure_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::CapturedErr err;
    const std::string input = fuzz_support::text(data, size);
    std::vector<RESIDUE> residues;
    std::string why;
    GetConformationPlain(fuzz_support::writeInput("decoy.plain", input), residues, &why);
    if (!fuzz_support::accountedFor(residues, why, input, err.text())) __builtin_trap();
    // A residue is stored at its fifth atom line, with those five atoms at
    // most, and numbered from 1 in that order.
    for (std::size_t i = 0; i < residues.size(); ++i)
        if (residues[i].seq != static_cast<int>(i) || residues[i].number != static_cast<int>(i) + 1 ||
            residues[i].arrAtoms.size() > 5)
            __builtin_trap();
    if (!fuzz_support::allAtomsUsable(residues)) __builtin_trap();
    return 0;
}
