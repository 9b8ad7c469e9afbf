/*
 * Counts pairs of points closer than 4 Å and returns that count as the term's score. Each point's
 * immediate chain neighbour is skipped. The protein forms hand an empty point list to the same
 * loops, so they always give 0 and false.
 */
#include "scoring_by_clashes.h"

namespace {

constexpr double kClashDistance = 4.0;

bool isClash(const Vec3f& a, const Vec3f& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    // Squared values are compared, so no root is taken; a distance of exactly 4.0 Å is not a
    // clash.
    return dx * dx + dy * dy + dz * dz < kClashDistance * kClashDistance;
}

}  // namespace

int ScoringByClashes::countClashes(std::vector<Vec3f>& points) {
    int clashes = 0;
    // j runs only while j + 2 <= i, so adjacent points (i - j = 1) are never compared; with three
    // points the only pair tested is (2, 0).
    for (std::size_t i = 2; i < points.size(); ++i)
        for (std::size_t j = 0; j + 2 <= i; ++j)
            if (isClash(points[i], points[j])) ++clashes;
    return clashes;
}

bool ScoringByClashes::checkClashes(std::vector<Vec3f>& points) {
    for (std::size_t i = 2; i < points.size(); ++i)
        for (std::size_t j = 0; j + 2 <= i; ++j)
            if (isClash(points[i], points[j])) return true;
    return false;
}

int ScoringByClashes::countClashes(BALL::Protein*) {
    std::vector<Vec3f> none;
    return countClashes(none);
}

bool ScoringByClashes::checkClashes(BALL::Protein*) {
    std::vector<Vec3f> none;
    return checkClashes(none);
}

double ScoringByClashes::evaluate(std::string&, std::string&, std::vector<Vec3f>& points) {
    return countClashes(points);
}

double ScoringByClashes::evaluate(std::string&, std::string&, BALL::Protein* protein) {
    return countClashes(protein);
}
