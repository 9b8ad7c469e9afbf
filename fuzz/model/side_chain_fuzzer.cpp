// The side-chain centroid table (./config/sidechain.comm), then completion
// of a fixed structure with the centroids read.
#include <string>
#include <vector>

#include "completion.h"
#include "fuzz_structures.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    mSideChainCenters.clear();
    ReadSideChainComm(fuzz_support::writeInput("sidechain.comm", fuzz_support::text(data, size)));
    std::vector<RESIDUE> residues = fuzz_support::smallChain({"ALA", "LEU", "PRO", "GLY", "TRP"});
    std::string seq, ss;
    AddHN2backbone(residues, "fuzz", seq, ss, 0, nullptr);
    if (seq.size() != residues.size() || ss.size() < residues.size()) __builtin_trap();
    return 0;
}
