/*
 * Placeholder term: every evaluation gives 0, the protein form through the point form, and the
 * native estimate is fixed at -1.
 */
#include "scoring_by_ss.h"

double ScoringBySS::estimateNativeScore(std::string&, std::string&) { return -1.0; }

double ScoringBySS::evaluate(std::string&, std::string&, std::vector<Vec3f>&) { return 0.0; }

double ScoringBySS::evaluate(std::string& sequence, std::string& secondaryStructure, BALL::Protein*) {
    std::vector<Vec3f> none;
    return evaluate(sequence, secondaryStructure, none);
}
