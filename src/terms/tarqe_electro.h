// The burial and electrostatic Tarqe terms.
//
// ScoringByTarqeBurial ("tarqe_burial") has no energy function: it scores 0
// for every decoy.  ScoringByTarqeElectro ("tarqe_electro") is a screened
// sum over the side-chain centroids of charged residues (ASP, GLU, LYS,
// ARG) at least six apart; the charges' signs are not used, so every pair
// adds a positive amount.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "scoring_function.h"

class ScoringByTarqeBurial : public ScoringFunction {
public:
    using ScoringFunction::evaluate;
    double evaluate(std::vector<RESIDUE>& residues) override;
};

class ScoringByTarqeElectro : public ScoringFunction {
public:
    using ScoringFunction::evaluate;
    // Sum of exp(-r / 15) / r over the charged centroid pairs; the string is
    // not used.
    double evaluate(std::string& text, std::vector<RESIDUE>& residues) override;
    // Forwards to the evaluation above, so that the decoy loop scores it.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;
};
