// The "dopePW" energy: the pair-list DOPE-PW potential (dope_pw_ac.h) over
// the decoy, returned unscaled.  Every evaluation prints the residue-pair
// energy table on standard output, inside the decoy's result line, and three
// progress lines on standard error.  The secondary-structure string is not
// used and no per-residue energies are kept.
#pragma once

#include <string>
#include <vector>

#include "dope_pw_ac.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByDopePW : public ScoringFunction {
public:
    ScoringByDopePW();
    ~ScoringByDopePW() override;

    // init_dopepw(path); returns 1.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    dopepw_ac potential;
};
