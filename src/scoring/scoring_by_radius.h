// Radius of gyration of the CA trace as a term.  Registered only for energy
// number 1, which no energy name selects; it does not override the decoy
// form, so the decoy loop scores it 0.
#pragma once

#include "scoring_function.h"

class ScoringByRadius : public ScoringFunction {
public:
    using ScoringFunction::evaluate;

    // Expected native radius for the sequence length: 2.2 L^0.38.
    double estimateNativeScore(std::string& sequence, std::string& secondaryStructure) override;
    // Radius of gyration of the points (CalculateRadius).
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<Vec3f>& points) override;
    // Radius of the CA atoms the residues hold (a placeholder takes no part).
    double evaluate(std::vector<RESIDUE>& residues) override;
};
