#include "rivo_jobs.h"

#include <iostream>
#include <string>

#include "driver_state.h"
#include "rivo_input.h"
#include "scoring_by_rivo.h"

namespace {

const char* const kRivoConfig = "./config/rivo.cfg";
// The distribution job's mask enables this many leading positions.
const int kJobMaskLength = 900;

// Runs a job; a file the model cannot use ends the run with status 1.
template <typename Job>
void runJob(Job job) {
    try {
        job();
    } catch (const RivoInputError& error) {
        std::cout.flush();
        std::cerr << error.what() << std::endl;
        throw ExitRequest{1};
    }
}

}  // namespace

void runContactNumberJob() {
    runJob([] {
        ScoringByRIVO term(RivoProfile::strucscore());
        term.startResidue = 1;
        term.endResidue = 9999;
        // Every residue of the protein, however long (a mask of fixed
        // length would leave the residues past it without contact numbers).
        term.maskWholeProtein = true;
        term.subFunction = 5;
        term.Init(std::string(kRivoConfig), additional_f);
        term.evaluate(g_backbone, 0, -1);
    });
}

void runDistanceDistributionJob() {
    runJob([] {
        ScoringByRIVO term(RivoProfile::strucscore());
        term.startResidue = 0;
        term.endResidue = -1;
        term.residueMask.assign(kJobMaskLength, 1);
        term.subFunction = 11;
        term.Init(std::string(kRivoConfig), additional_f, settings.targetFile);
    });
}
