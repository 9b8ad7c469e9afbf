// The "simple" decoy reader (-p simple): fixed-column ATOM lines.
#include <string>
#include <vector>

#include "fuzz_structures.h"
#include "fuzz_support.h"
#include "structure_formats.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::CapturedErr err;
    const std::string input = fuzz_support::text(data, size);
    std::vector<RESIDUE> residues;
    int first = 0;
    std::string why;
    const int taken = GetConformationTarqe(fuzz_support::writeInput("decoy.simple", input), first, residues, &why);
    if ((taken < 0) != residues.empty()) __builtin_trap();
    if (!fuzz_support::accountedFor(residues, why, input, err.text())) __builtin_trap();
    // (Neighbours may share a number and code: residues of two chains, or
    // around a water passed over; chain_rule_fuzzer checks the residues.)
    for (std::size_t i = 0; i < residues.size(); ++i) {
        if (residues[i].seq != static_cast<int>(i)) __builtin_trap();
        for (const ATOM& atom : residues[i].arrAtoms)
            if (atom.res_idx != static_cast<int>(i)) __builtin_trap();
    }
    if (!fuzz_support::allAtomsUsable(residues)) __builtin_trap();
    return 0;
}
