/*
 * Checks the generic scoring terms against values worked out by hand: the pair-based radius of
 * gyration, the clash count, the fixed results of ScoringBySS, and the mass-centre, radial and
 * burial-ratio statistics that ScoringFunction keeps in its fields. Coordinates come from points
 * or from residues built with atomAt and residueOf. The statistics share state: radial and
 * burial_ratio read massCenter, which MassCenter sets or a test assigns, and each call overwrites
 * what it fills.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "scoring_by_clashes.h"
#include "scoring_by_radius.h"
#include "scoring_by_ss.h"
#include "record_builders.h"
#include "scoring_function.h"

using testing_support::atomAt;
using testing_support::residueOf;

namespace {

// Turns coordinate triples into Vec3f points in the same order.
std::vector<Vec3f> points(std::initializer_list<std::array<float, 3>> coordinates) {
    std::vector<Vec3f> list;
    for (const auto& c : coordinates) list.push_back(Vec3f(c[0], c[1], c[2]));
    return list;
}

// Radius of gyration about the centroid, sqrt(sum |p - c|^2 / N), which is
// the pair formula with N^2 in place of N (N - 1): a second way to the value.
double centroidRadius(const std::vector<Vec3f>& p) {
    double cx = 0, cy = 0, cz = 0;
    for (const Vec3f& v : p) cx += v.x, cy += v.y, cz += v.z;
    const double n = static_cast<double>(p.size());
    cx /= n, cy /= n, cz /= n;
    double s = 0;
    for (const Vec3f& v : p) s += (v.x - cx) * (v.x - cx) + (v.y - cy) * (v.y - cy) + (v.z - cz) * (v.z - cz);
    return std::sqrt(s / n);
}

TEST(CalculateRadius, HandWorkedValues) {
    struct Case {
        std::vector<Vec3f> p;
        double expected;
    };
    // Each expected value is sqrt(S / (N (N - 1))), where S sums the squared distance of each
    // unordered pair once. Points at 0, 1 and 2 give pairs 1, 1 and 4, so S = 6 and the radius is
    // 1. Coincident points give 0.
    const std::vector<Case> cases = {
        {points({{0, 0, 0}, {2, 0, 0}}), std::sqrt(2.0)},                 // S = 4, divisor 2
        {points({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), 1.0},                 // S = 6, divisor 6
        {points({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), 0.0},
        {points({{0, 0, 0}, {0, 3, 0}, {0, 0, 4}}), std::sqrt(50.0 / 6)},  // 9 + 16 + 25
    };
    for (const Case& c : cases) {
        std::vector<Vec3f> p = c.p;
        EXPECT_NEAR(c.expected, ScoringFunction::CalculateRadius(p), 1e-6) << p.size();
    }
}

TEST(CalculateRadius, DivisorIsPairsNotSquare) {
    std::vector<Vec3f> p = points({{0, 0, 0}, {3.8f, 0, 0}, {5, 2, 1}, {-2, 7, 3}, {1, -4, 6}});
    const double n = static_cast<double>(p.size());
    // The centroid form squares to S / N^2 and the pair form to S / (N (N - 1)), so the two differ
    // by sqrt(N / (N - 1)), which is sqrt(5 / 4) here.
    EXPECT_NEAR(centroidRadius(p) * std::sqrt(n / (n - 1)), ScoringFunction::CalculateRadius(p), 1e-5);
}

// With N = 0 or 1 the divisor N (N - 1) is 0, and NaN is expected, not 0.
TEST(CalculateRadius, FewerThanTwoPointsIsNotANumber) {
    std::vector<Vec3f> none, one = points({{1, 2, 3}});
    EXPECT_TRUE(std::isnan(ScoringFunction::CalculateRadius(none)));
    EXPECT_TRUE(std::isnan(ScoringFunction::CalculateRadius(one)));
}

// The native estimate is expected to be 2.2 L^0.38 with L = 100, the length of seq: 2.2 × 5.754 ≈
// 12.66.
TEST(ScoringByRadius, FormsAndNativeEstimate) {
    ScoringByRadius term;
    EXPECT_EQ("", term.termName);
    std::string seq(100, 'A'), ss;
    // 100^0.38 = e^(0.38 ln 100) = e^1.749964
    EXPECT_NEAR(2.2 * std::exp(0.38 * std::log(100.0)), term.estimateNativeScore(seq, ss), 1e-9);
    EXPECT_NEAR(12.66, term.estimateNativeScore(seq, ss), 0.005);

    std::vector<Vec3f> p = points({{0, 0, 0}, {2, 0, 0}});
    EXPECT_NEAR(std::sqrt(2.0), term.evaluate(seq, ss, p), 1e-6);

    // A residue without CA (a placeholder) takes no part: the radius is
    // that of the two CA atoms, wherever the structure lies.
    std::vector<RESIDUE> residues = {residueOf("ALA", {atomAt("N", 9, 9, 9), atomAt("CA", 12, 5, 5)}), RESIDUE(),
                                     residueOf("ALA", {atomAt("CA", 14, 5, 5)})};
    // Only CA atoms count: the N at (9, 9, 9) is ignored, and the CAs at x = 12 and 14 lie 2
    // apart.
    EXPECT_NEAR(std::sqrt(2.0), term.evaluate(residues), 1e-6);
    EXPECT_NEAR(std::sqrt(2.0), ScoringFunction::CalculateRadius(residues), 1e-12);
    residues.pop_back();
    // With one CA left the two residue forms differ: evaluate gives NaN, while CalculateRadius
    // gives 0.
    EXPECT_TRUE(std::isnan(term.evaluate(residues)));
    EXPECT_EQ(0.0, ScoringFunction::CalculateRadius(residues));
    // The decoy form is the base one: a registered radius term scores 0.
    EXPECT_EQ(0.0, term.evaluate(seq, ss, residues, 0));
}

TEST(ScoringByClashes, PairsCloserThanFourAngstrom) {
    struct Case {
        const char* what;
        std::vector<Vec3f> p;
        int expected;
    };
    // A pair counts only when its members are two or more positions apart and strictly closer than
    // 4.0. A distance of 3.9 counts and 4.0 does not, and four coincident points give three pairs.
    const std::vector<Case> cases = {
        {"chain 3.8 apart", points({{0, 0, 0}, {3.8f, 0, 0}, {7.6f, 0, 0}, {11.4f, 0, 0}}), 0},
        {"first and last 3.9", points({{0, 0, 0}, {1.95f, 3, 0}, {3.9f, 0, 0}}), 1},
        {"first and last 4.0", points({{0, 0, 0}, {2, 3, 0}, {4, 0, 0}}), 0},
        {"neighbours only", points({{0, 0, 0}, {1, 0, 0}}), 0},
        {"all on one spot", points({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}}), 3},  // (2,0) (3,0) (3,1)
        {"empty", {}, 0},
    };
    ScoringByClashes term;
    std::string seq, ss;
    for (const Case& c : cases) {
        std::vector<Vec3f> p = c.p;
        // The three forms must agree: checkClashes is count > 0, and evaluate is the count as a
        // double.
        EXPECT_EQ(c.expected, term.countClashes(p)) << c.what;
        EXPECT_EQ(c.expected > 0, term.checkClashes(p)) << c.what;
        EXPECT_EQ(static_cast<double>(c.expected), term.evaluate(seq, ss, p)) << c.what;
    }
}

TEST(ScoringByClashes, ProteinFormsSeeNoPoints) {
    ScoringByClashes term;
    std::string seq, ss;
    // A null Protein is expected to give no clashes rather than a failure.
    EXPECT_EQ(0, term.countClashes(static_cast<BALL::Protein*>(nullptr)));
    EXPECT_FALSE(term.checkClashes(static_cast<BALL::Protein*>(nullptr)));
    EXPECT_EQ(0.0, term.evaluate(seq, ss, static_cast<BALL::Protein*>(nullptr)));
}

TEST(ScoringBySS, Stub) {
    ScoringBySS term;
    std::string seq = "ACD", ss = "HHH";
    std::vector<Vec3f> p = points({{0, 0, 0}, {1, 0, 0}});
    // Fixed results: a native estimate of -1, and 0 from both decoy forms for these inputs.
    EXPECT_EQ(-1.0, term.estimateNativeScore(seq, ss));
    EXPECT_EQ(0.0, term.evaluate(seq, ss, p));
    EXPECT_EQ(0.0, term.evaluate(seq, ss, static_cast<BALL::Protein*>(nullptr)));
}

TEST(MassCenter, MeanOfAllAtomsAndRepeatable) {
    ScoringFunction term;
    std::vector<RESIDUE> residues = {
        residueOf("ALA", {atomAt("N", 0, 0, 0), atomAt("CA", 2, 0, 0)}), RESIDUE(),
        residueOf("GLY", {atomAt("CA", 4, 6, 0), atomAt("C", 6, 2, 8)})};
    for (int call = 0; call < 2; ++call) {
        // Averages every atom, and the placeholder adds none: (12, 8, 8) / 4 = (3, 2, 2). A second
        // call gives the same, so nothing carries over between calls.
        term.MassCenter(residues);
        EXPECT_FLOAT_EQ(3.0f, term.massCenter.x) << call;
        EXPECT_FLOAT_EQ(2.0f, term.massCenter.y) << call;
        EXPECT_FLOAT_EQ(2.0f, term.massCenter.z) << call;
    }
    std::vector<RESIDUE> empty(2);
    // With no atoms at all the centre is expected at the origin, not NaN.
    term.MassCenter(empty);
    EXPECT_EQ(0.0f, term.massCenter.x);
    EXPECT_EQ(0.0f, term.massCenter.y);
    EXPECT_EQ(0.0f, term.massCenter.z);
}

TEST(Radial, RmsAndSampleDeviationOfCADistances) {
    ScoringFunction term;
    std::vector<RESIDUE> residues = {residueOf("ALA", {atomAt("CA", 2, 0, 0)}), residueOf("ALA", {atomAt("CA", 0, 0, 0)}),
                                     residueOf("ALA", {atomAt("CA", 1, 3, 0)}), residueOf("ALA", {atomAt("CA", 1, -3, 0)})};
    term.MassCenter(residues);  // (1, 0, 0)
    // radialRms is sqrt(20 / 4). radialSd divides the squared deviations from the mean distance 2
    // by N - 1, giving sqrt(4 / 3).
    term.radial(residues);      // distances 1, 1, 3, 3
    EXPECT_NEAR(std::sqrt(5.0), term.radialRms, 1e-6);
    EXPECT_NEAR(std::sqrt(4.0 / 3.0), term.radialSd, 1e-6);

    // A placeholder has no distance to the centre: it takes no part.
    term.massCenter = Vec3f(0, 0, 4);
    std::vector<RESIDUE> withPlaceholder = {residueOf("ALA", {atomAt("CA", 0, 0, 6)}), RESIDUE(),
                                            residueOf("ALA", {atomAt("CA", 0, 0, 8)})};
    term.radial(withPlaceholder);  // distances 2 and 4
    EXPECT_NEAR(std::sqrt(10.0), term.radialRms, 1e-6);
    EXPECT_NEAR(std::sqrt(2.0), term.radialSd, 1e-6);

    std::vector<RESIDUE> one = {residueOf("ALA", {atomAt("CA", 0, 0, 1)})};
    // The one distance, 3, still has an RMS, but there is no sample deviation because N - 1 = 0.
    // With no residues the RMS is NaN too.
    term.radial(one);
    EXPECT_NEAR(3.0, term.radialRms, 1e-6);
    EXPECT_TRUE(std::isnan(term.radialSd));
    std::vector<RESIDUE> none;
    term.radial(none);
    EXPECT_TRUE(std::isnan(term.radialRms));
}

TEST(BurialRatio, RmsSquaredCBDistancesOfTheTwoGroups) {
    ScoringFunction term;
    term.massCenter = Vec3f(1, 1, 1);
    std::vector<RESIDUE> residues = {
        residueOf("ALA", {atomAt("CB", 3, 1, 1)}), residueOf("TRP", {atomAt("CB", 1, 1, -1)}),
        residueOf("SER", {atomAt("CB", 1, 5, 1)}), residueOf("LYS", {atomAt("CB", -3, 1, 1)}),
        residueOf("GLY", {atomAt("CA", 1, 1, 1)}),  // no CB: skipped
        RESIDUE()};
    // The ratio is the RMS of the squared CB distances s of one group over that of the other. ALA
    // and TRP have s = 4 and SER and LYS have s = 16, so the ratio is 4 / 16. The CB-less GLY and
    // the placeholder add nothing.
    term.burial_ratio(residues);
    EXPECT_NEAR(0.25, term.burialRatio, 1e-9);  // sqrt(16) / sqrt(256)

    // Unequal distances: hydrophobic 1 and 2 Å (s = 1, 4), other 3 Å (s = 9).
    std::vector<RESIDUE> mixed = {residueOf("LEU", {atomAt("CB", 2, 1, 1)}), residueOf("VAL", {atomAt("CB", 1, 3, 1)}),
                                  residueOf("ASP", {atomAt("CB", 1, 1, 4)})};
    term.burial_ratio(mixed);  // sqrt((1 + 16) / 2) / sqrt(81)
    EXPECT_NEAR(std::sqrt(17.0 / 2) / 9.0, term.burialRatio, 1e-9);

    std::vector<RESIDUE> onlyHydrophobic = {residueOf("MET", {atomAt("CB", 0, 0, 0)})};
    // With MET alone the second group is empty, so the ratio is NaN.
    term.burial_ratio(onlyHydrophobic);
    EXPECT_TRUE(std::isnan(term.burialRatio));
}

}  // namespace
