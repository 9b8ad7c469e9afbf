// The dDFIRE energy behind the common scoring-term interface: every decoy
// becomes a fresh all-atom molecule, scored and released.
#pragma once

#include <string>
#include <vector>

#include "ddfire.h"
#include "records.h"
#include "scoring_function.h"

class ScoringBydDFIRE : public ScoringFunction {
public:
    ScoringBydDFIRE() = default;
    ~ScoringBydDFIRE() override = default;

    // Loads the three data files from ./config/ (symmetrised counts and the
    // orientation tables); the argument is not used.  Returns 1.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    // The decoy form: evaluate(residues, first, 0).
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int first) override;
    // Energy of the residues; `from` is handed to CalcEnergy, `to` unused.
    // Per-residue energies are not computed: with residueOutput set the
    // list gets one 0 per residue.
    double evaluate(std::vector<RESIDUE>& residues, int from, int to) override;

    dDFIRE ddfire;
};
