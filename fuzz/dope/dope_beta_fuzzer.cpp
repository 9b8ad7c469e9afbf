// The DopeBeta configuration (./config/dCB-analysis.cfg) and the parameter
// table it names: an input holds the configuration, a line "====" and the
// table, written as "beta.par" into the scratch directory, which is the
// working directory while the term reads.  A configuration that names any
// other file reads nothing from outside the scratch directory: such inputs
// are passed over.  The term then scores a fixed three-residue decoy.
#include <vector>

#include "config_file.h"
#include "fuzz_structures.h"
#include "fuzz_support.h"
#include "scoring_by_dope_beta.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzz_support::parts(fuzz_support::text(data, size), 2);
    const std::string config = fuzz_support::writeInput("dCB-analysis.cfg", parts[0]);
    bool outside = false;
    readKeyValueFile(config, [&](const std::string& key, const std::string& value) {
        if (key == "Parameter file" && value != "beta.par") outside = true;
    });
    if (outside) return 0;
    fuzz_support::writeInput("beta.par", parts[1]);
    fuzz_support::QuietStreams quiet;
    fuzz_support::WorkingDirectory scratch(fuzz_support::scratchDirectory());
    ScoringByDopeBeta term;
    // Seven atom codes instead of 37 keep the table small (see the DOPE
    // table target).
    term.dopeBeta.maxAtomCode = 6;
    term.Init(config);
    term.residueOutput = 1;
    std::vector<RESIDUE> residues = fuzz_support::smallChain({"ALA", "GLY", "SER"});
    std::string sequence = "AGS", ss = "   ";
    term.evaluate(sequence, ss, residues, 0);
    if (term.residueEnergies.size() != residues.size()) __builtin_trap();
    return 0;
}
