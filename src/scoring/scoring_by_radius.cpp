/*
 * Radius-of-gyration term: the residue form gathers the CA atoms into points and hands them to the
 * point form, which returns CalculateRadius.
 */
#include "scoring_by_radius.h"

#include <cmath>

double ScoringByRadius::estimateNativeScore(std::string& sequence, std::string&) {
    // For L = 100: 2.2 × 100^0.38 ≈ 2.2 × 5.75 ≈ 12.7.
    return 2.2 * std::pow(static_cast<double>(sequence.length()), 0.38);
}

double ScoringByRadius::evaluate(std::string&, std::string&, std::vector<Vec3f>& points) {
    return CalculateRadius(points);
}

double ScoringByRadius::evaluate(std::vector<RESIDUE>& residues) {
    std::vector<Vec3f> points;
    points.reserve(residues.size());
    for (const RESIDUE& residue : residues)
        if (const ATOM* ca = residue.findAtom(AT_CA)) points.push_back(toVec3f(*ca));
    std::string noSequence, noSecondaryStructure;
    // Fewer than two CA atoms give not a number, from the point form of CalculateRadius.
    return evaluate(noSequence, noSecondaryStructure, points);
}
