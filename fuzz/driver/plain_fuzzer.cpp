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
    // Residues, or a reason for the caller to print, or a refusal the
    // reader printed itself: a file in another format, or residues none of
    // which holds a usable CA ("no residue kept").
    if (!residues.empty() && !why.empty()) __builtin_trap();
    if (residues.empty() && why.empty() && !fuzz_support::refusedBeforeReading(input) &&
        err.text().find(": no residue kept: ") == std::string::npos)
        __builtin_trap();
    if (fuzz_support::refusedBeforeReading(input) && !residues.empty()) __builtin_trap();
    if (!residues.empty() && !fuzz_support::anyHoldsCA(residues)) __builtin_trap();
    // A residue is stored at its fifth atom line, with those five atoms at
    // most, and numbered from 1 in that order.
    for (std::size_t i = 0; i < residues.size(); ++i)
        if (residues[i].seq != static_cast<int>(i) || residues[i].number != static_cast<int>(i) + 1 ||
            residues[i].arrAtoms.size() > 5)
            __builtin_trap();
    if (!fuzz_support::allAtomsUsable(residues)) __builtin_trap();
    return 0;
}
