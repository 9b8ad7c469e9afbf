// Count of CA pairs closer than 4 Å (chain neighbours excepted).  The
// factory never creates this term.
#pragma once

#include "scoring_function.h"

class ScoringByClashes : public ScoringFunction {
public:
    using ScoringFunction::evaluate;

    // Pairs (i, j) with i - j >= 2 whose distance is below 4.0 Å.
    int countClashes(std::vector<Vec3f>& points);
    // True as soon as one such pair is found.
    bool checkClashes(std::vector<Vec3f>& points);
    // The protein forms see no points: 0 and false for any protein.
    int countClashes(BALL::Protein* protein);
    bool checkClashes(BALL::Protein* protein);

    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<Vec3f>& points) override;
    double evaluate(std::string& sequence, std::string& secondaryStructure, BALL::Protein* protein) override;
};
