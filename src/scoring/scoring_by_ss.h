// Secondary-structure term: a placeholder that scores every structure 0.
// The factory never creates it.
#pragma once

#include "scoring_function.h"

class ScoringBySS : public ScoringFunction {
public:
    using ScoringFunction::evaluate;

    double estimateNativeScore(std::string& sequence, std::string& secondaryStructure) override;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<Vec3f>& points) override;
    // The point form on an empty point list.
    double evaluate(std::string& sequence, std::string& secondaryStructure, BALL::Protein* protein) override;
};
