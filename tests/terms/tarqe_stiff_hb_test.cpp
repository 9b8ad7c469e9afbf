// The Tarqe stiffness and hydrogen-bond terms on hand-built CA traces.
#include <gtest/gtest.h>

#include <cmath>

#include "tarqe_fixtures.h"
#include "tarqe_stiff_hb.h"
#include "test_support.h"

using namespace tarqe_fixtures;
using testing_support::CapturedStreams;

namespace {

// The trace of `points`, with placeholders (no atoms) at the positions in
// `gaps`.
std::vector<RESIDUE> gappedTrace(const std::vector<Point>& points, const std::vector<int>& gaps) {
    std::vector<RESIDUE> residues = trace(points);
    for (int k : gaps) residues[static_cast<std::size_t>(k)] = RESIDUE();
    return residues;
}

double stiffness(const std::vector<Point>& points, std::string ss = "", const std::vector<int>& gaps = {}) {
    ScoringByTarqeStiff term;
    std::vector<RESIDUE> residues = gappedTrace(points, gaps);
    std::string seq;
    return term.evaluate(seq, ss, residues, 0);  // the decoy form forwards
}

double hydrogenBonds(const std::vector<Point>& points, std::string ss = "", const std::vector<int>& gaps = {}) {
    ScoringByTarqeHB term;
    std::vector<RESIDUE> residues = gappedTrace(points, gaps);
    std::string seq;
    return term.evaluate(seq, ss, residues, 0);
}

// Five residues of a helix (R 2.3 A, 90 degrees and 1.5 A per residue),
// by hand: bonds have a horizontal part c^2 = 2 R^2 = 10.58 and rise 1.5,
// so u0.u2 = (2.25 - 10.58) / 12.83 < 0, u0.u3 = 2.25 / 12.83 > 0 and
// |CA4 - CA0| = 6 < 7.5: t3 = 1 at i = 0; b1.b3 = cos 180 = -1: t2 = -1 at
// i = 1.  Centroid (0.46, 0, 3); squared distances to it 12.39, 7.75,
// 7.62, 7.75, 12.39, so Rg = sqrt(47.89 / 4) = 3.46: CA0 (3.52 away)
// weighs 0.5, CA1 (2.78) 1.0.  E = 0.5 x (-1) + 1.0 x (+1) = 0.5; no other
// window is open at n = 5, whatever the secondary structure.
TEST(TarqeStiff, FiveResidues) {
    const std::vector<Point> helix = helixPoints(5, 2.3, 90.0, 1.5);
    EXPECT_NEAR(stiffness(helix), 0.5, 1e-5);
    EXPECT_NEAR(stiffness(helix, "HHHHH"), 0.5, 1e-5);
    EXPECT_NEAR(stiffness(helix, "EEEEE"), 0.5, 1e-5);
}

TEST(TarqeStiff, TooShortOrStraightTraces) {
    EXPECT_EQ(stiffness({}), 0.0);
    EXPECT_EQ(stiffness({{1, 2, 3}}), 0.0);
    CapturedStreams cap;
    EXPECT_EQ(stiffness({{0, 0, 0}, {3.8, 0, 0}, {7.6, 0, 0}, {11.4, 0, 0}, {15.2, 0, 0}}), 0.0);
    EXPECT_EQ(cap.err(),
              "tarqe_stiff: degenerate CA trace in decoy: CA atoms of residues 1 to 3 lie on a straight line; energy "
              "set to 0\n");
}

// A trace from `start` along the given bond vectors, each times `scale`.
std::vector<Point> walk(Point start, double scale, const std::vector<Point>& bonds) {
    std::vector<Point> points = {start};
    for (const Point& b : bonds) {
        const Point last = points.back();
        points.push_back({last.x + scale * b.x, last.y + scale * b.y, last.z + scale * b.z});
    }
    return points;
}

const Point kX = {1, 0, 0}, kMinusX = {-1, 0, 0}, kY = {0, 1, 0}, kZ = {0, 0, 1};

// The compact reversal counts below a reach of 7.5 A, not at it.  Bonds
// 3.75 A along u0 = x, u1 = y, u2 = (-2, -1, 2) / 3, then k times (1, 2, 2):
// u0.u2 = -2/3 < 0 and u0.u3 = 1/3 > 0, so t3 = 1 at i = 0 when
// |CA4 - CA0| = |(1.25 + k, 2.5 + 2k, 2.5 + 2k)| < 7.5; k = 1.25 gives
// (2.5, 5, 5), 7.5 to the last bit.  b1 ~ x - y and b3 ~ u2 - u3 =
// (-1, -1, 0) are perpendicular: t2 = 0 at i = 1, the only other open
// window.  CA0 lies 3.51-3.52 A from the centroid, within Rg (3.55-3.57):
// weight 1.  E = -t3.
TEST(TarqeStiff, CompactReversalNeedsAReachBelowSevenAndAHalf) {
    const struct {
        double k, reach, energy;
    } cases[] = {{1.24, 7.47, -1.0}, {1.25, 7.5, 0.0}, {1.26, 7.53, 0.0}, {1.4, 7.95, 0.0}};
    for (const auto& c : cases) {
        std::vector<Point> points = walk({1, 1, 1}, 1.25, {{3, 0, 0}, {0, 3, 0}, {-2, -1, 2}});
        points.push_back({points[3].x + c.k, points[3].y + 2 * c.k, points[3].z + 2 * c.k});
        EXPECT_NEAR(stiffness(points), c.energy, 1e-6) << "reach " << c.reach;
    }
}

// A CA exactly at Rg from the centroid weighs 0.5.  CA at (0, 0), (2, 0),
// (2, 7), (3, 7), (3, 11) (plus (1, 1, 1)): centroid (2, 5), squared
// distances 29, 25, 4, 5, 37, Rg = sqrt(100 / 4) = 5 = |CA1 - centroid|.
// Bonds x, y, x, y: t3 = 0 at i = 0 (u0.u2 = 1), t2 = b1.b3 = 1 at i = 1,
// nothing else open: E = -0.5 x 1.
TEST(TarqeStiff, ResidueAtExactlyTheRadiusOfGyrationWeighsOneHalf) {
    EXPECT_NEAR(stiffness(walk({1, 1, 1}, 1, {{2, 0, 0}, {0, 7, 0}, {1, 0, 0}, {0, 4, 0}})), -0.5, 1e-6);
}

// Six residues in a plane, bonds of L A along x and y in turn: unit bonds
// are axes, bisectors b_k = (u_{k-1} - u_k) / sqrt 2 and normals
// w_k = u_{k-1} x u_k = +-z.  t1 = u0.u4 = 1 at i = 0; t2 = b1.b3 = b2.b4 =
// 1 at i = 1 and 2; at i = 1 the normals alternate (w1.w2 = -1,
// w1.w3 = 1) over |CA5 - CA1| = 2 sqrt 2 L, an extended span for L > 3.889;
// no compact reversal (u_i.u_i+2 = 1).  Centroid (1.5, 1) L, squared
// distances 3.25, 1.25, 0.25, 0.25, 1.25, 3.25 (L^2), Rg^2 = 9.5 / 5:
// weights 0.5, 1, 1.  E = -0.5 - (1 + t3(1)) - 1.
TEST(TarqeStiff, ExtendedAlternationNeedsAReachAboveEleven) {
    const struct {
        double length, energy;
    } cases[] = {{4.0, -3.5}, {3.9, -3.5}, {3.88, -2.5}, {3.8, -2.5}};
    for (const auto& c : cases)
        EXPECT_NEAR(stiffness(walk({1, 2, 3}, c.length, {kX, kY, kX, kY, kX})), c.energy, 1e-5) << c.length;
}

// Thirteen residues, bonds of 4 A along x y x y -x z -x z y z -y, then 2 A
// along x, each at right angles to the last (unit bonds, bisectors and
// normals as above):
//   i  t1 = u_i.u_i+4  t2 = b_i.b_i+2         weight
//   0  x.-x = -1       -                      0.5
//   1  y.z  =  0       (x-y)(x-y)/2 = 1       0.5
//   2  x.-x = -1       (y-x)(x+y)/2 = 0       1
//   3  y.z  =  0       (x-y)(-x-z)/2 = -1/2   0.5
//   4  -x.y =  0       (x+y)(x+z)/2 = 1/2     0.5
//   5  z.z  =  1       (-x-z)(-x-z)/2 = 1     1
//   6  -x.-y = 0       (x+z)(z-y)/2 = 1/2     1
//   7  z.x  =  0       (-x-z)(y-z)/2 = 1/2    1
//   8  -               (z-y)(z+y)/2 = 0       1
//   9  -               (y-z)(-y-x)/2 = -1/2   1
// No t3: where u_i.u_i+2 < 0 (i = 2, 8), u_i.u_i+3 = 0; where the normals
// alternate (i = 1, 5) the reach is 8 and 9.8 A.  t5 = 1 at i = 0:
// CA4 - CA0 = (8, 8, 0), CA8 - CA4 = (-8, 0, 8), CA12 - CA8 = (2, 0, 4):
// products -128, 16, 16 (CA11 - CA7 = (0, 0, 8) would give 0 with the
// first).  Weights: the centroid is (8.5, 22, 15) x 4 / 13; squared
// distances times 169 / 16 are 781.25, 729.25, 326.25, 612.25, 547.25,
// 261.25, 40.25, 92.25, 209.25, 482.25 for CA0..CA9 against
// Rg^2 = 6279 / 12 = 523.25.  Weight x (-t1 - t2) by i, and t5:
// 0.5 + 1, -0.5, 1, 0.25, -0.25, -2, -0.5, -0.5, 0, 0.5: E = -0.5.
TEST(TarqeStiff, ThirteenResiduesWindowByWindow) {
    const Point kMinusY = {0, -1, 0}, kHalfX = {0.5, 0, 0};
    const std::vector<Point> points =
        walk({1, 2, 3}, 4, {kX, kY, kX, kY, kMinusX, kZ, kMinusX, kZ, kY, kZ, kMinusY, kHalfX});
    EXPECT_NEAR(stiffness(points), -0.5, 1e-5);
    // Without a predicted helix or strand the prediction changes nothing.
    EXPECT_NEAR(stiffness(points, "CCCCCCCCCCCCC"), -0.5, 1e-5);
}

// A predicted helix at i adds | |CA_i+7 - CA_i| - 10.5 |, a predicted
// strand | |CA_i+6 - CA_i| - 19.1 |, each only while its span fits.  Eight
// residues with bonds 3 A along x and 4 A along y in turn: CA7 - CA0 =
// (12, 12, 0), CA6 - CA0 = CA7 - CA1 = (9, 12, 0).
TEST(TarqeStiff, PredictedHelicesAndStrandsPullTowardsTheirSpans) {
    const std::vector<Point> zigzag =
        walk({1, 2, 3}, 1, {{3, 0, 0}, {0, 4, 0}, {3, 0, 0}, {0, 4, 0}, {3, 0, 0}, {0, 4, 0}, {3, 0, 0}});
    const double helix = 12 * std::sqrt(2.0) - 10.5;  // 6.4706
    const double strand = 19.1 - 15;
    const struct {
        std::string ss;
        double added;
    } cases[] = {
        {"H", helix},       {" H", 0.0},   // i = 1: CA8 does not exist, and 'H' never takes the strand span
        {"E", strand},      {" E", strand}, {"  E", 0.0},
        {"HE", helix + strand}, {"h", 0.0},
    };
    const double none = stiffness(zigzag);
    for (const auto& c : cases) EXPECT_NEAR(stiffness(zigzag, c.ss) - none, c.added, 1e-5) << "'" << c.ss << "'";
}

// Placeholders lend no position: the windows that need them are not
// scored, the rest are, about the centroid and radius of the CA atoms there
// are.  The six residues of ExtendedAlternationNeedsAReachAboveEleven
// without residue 3: every window but t1 at i = 0 (residues 0, 1, 4, 5)
// needs it, and t1 = u0.u4 = x.x = 1.  The five CA atoms left, (0, 0),
// (1, 0), (1, 1), (2, 2), (3, 2) times L, have their centroid at (1.4, 1) L,
// squared distances 2.96, 1.16, 0.16, 1.36, 3.56 (L^2) and
// Rg^2 = 9.2 / 4 = 2.3: CA0 lies beyond Rg and weighs 0.5.  E = -0.5 at
// any L.  A gap at either end of a trace scores as the trace without it.
TEST(TarqeStiff, WindowsOverAGapAreNotScored) {
    for (double length : {3.8, 4.0}) {
        CapturedStreams cap;
        EXPECT_NEAR(stiffness(walk({1, 2, 3}, length, {kX, kY, kX, kY, kX}), "", {3}), -0.5, 1e-5) << length;
        EXPECT_EQ(cap.err(), "");
    }
    const std::vector<Point> seven = walk({1, 2, 3}, 4.0, {kX, kY, kX, kY, kX, kZ});
    const std::vector<Point> firstSix(seven.begin(), seven.end() - 1), lastSix(seven.begin() + 1, seven.end());
    EXPECT_NEAR(stiffness(seven, "", {6}), stiffness(firstSix), 1e-9);
    EXPECT_NEAR(stiffness(seven, "", {0}), stiffness(lastSix), 1e-9);
    EXPECT_NE(stiffness(seven), stiffness(firstSix));
}

TEST(TarqeHB, BondThresholds) {
    const struct {
        double r, cb, cw, alongI, alongJ;
        bool bonded;
    } cases[] = {
        {5.0, 1.0, 1.0, 4.9, 4.9, true},   {5.8, 1.0, 1.0, 5.8, 5.8, false}, {5.79, 0.1, 0.44, 5.3, 5.3, true},
        {5.0, 0.0, 1.0, 4.9, 4.9, false},  {5.0, 1.0, 0.43, 4.9, 4.9, false}, {5.0, 1.0, 1.0, 4.5, 4.9, false},
        {5.0, 1.0, 1.0, 4.9, 4.5, false},  {5.0, 1.0, 1.0, 4.51, 4.51, true}, {0.0, 1.0, 1.0, 0.0, 0.0, false},
        {-1.0, 1.0, 1.0, 4.9, 4.9, false}, {std::nan(""), 1.0, 1.0, 4.9, 4.9, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tarqeHydrogenBonded(c.r, c.cb, c.cw, c.alongI, c.alongJ), c.bonded)
            << c.r << " " << c.cb << " " << c.cw << " " << c.alongI << " " << c.alongJ;
}

// A tight helix (R 2.3 A, 90 degrees and 0.65 A per residue): residues 4
// and 8 apart sit straight above each other (2.6 and 5.2 A) with equal
// bisectors and normals (cb = cw = 1) and the CA-CA vector along the axis,
// |d.w| / r = 3.25 / 3.31 = 0.98: bonded.  Every other pair has
// |d.w| / r of 0.90 or less.  n = 12: bonds (1,5) (2,6) (3,7) (4,8) (5,9)
// (6,10), (1,9) and (2,10).
TEST(TarqeHB, PairsAndSecondaryStructureRules) {
    const auto helix = [](int n) { return helixPoints(n, 2.3, 90.0, 0.65); };
    EXPECT_EQ(hydrogenBonds(helix(4)), 0.0);
    EXPECT_EQ(hydrogenBonds(helix(6)), 0.0);             // no candidate pair
    EXPECT_NEAR(hydrogenBonds(helix(7)), -1.0, 1e-5);    // (1,5) alone
    EXPECT_NEAR(hydrogenBonds(helix(7), " H"), -1.5, 1e-5);
    const struct {
        std::string ss;
        double energy;
    } cases[] = {
        {"", -8.0},
        {"HHHHHHHHHHHH", -6 * 1.5},             // (1,9) and (2,10) are helix pairs beyond i+4
        {"EEEEEEEEEEEE", -8 * 1.5},             // strand pairs at any separation
        {" H       E  ", -1.5 - 5.0 - 1.0},     // (1,9) H-E skipped; (1,5) weighs 1.5
        {" E       H  ", -1.5 - 5.0 - 1.0},     // (1,9) E-H skipped
        {"CCCCCCCCCCCC", -8.0},
        {"HHH", -4 * 1.5 - 4.0},                // past the end: blank; (1,5) (2,6) (1,9) (2,10) weigh 1.5
    };
    for (const auto& c : cases) EXPECT_NEAR(hydrogenBonds(helix(12), c.ss), c.energy, 1e-4) << "'" << c.ss << "'";
}

// A placeholder at 7 leaves residues 6, 7 and 8 without a frame: of the
// eight bonds of the helix above, (2,6), (3,7), (4,8) and (6,10) go.
TEST(TarqeHB, ResiduesNextToAGapBondWithNothing) {
    CapturedStreams cap;
    EXPECT_NEAR(hydrogenBonds(helixPoints(12, 2.3, 90.0, 0.65), "", {7}), -4.0, 1e-4);
    EXPECT_EQ(cap.err(), "");
}

TEST(TarqeHB, DegenerateTraceScoresZero) {
    std::vector<Point> points = helixPoints(12, 2.3, 90.0, 0.65);
    points[4] = points[3];
    CapturedStreams cap;
    EXPECT_EQ(hydrogenBonds(points), 0.0);
    EXPECT_NE(cap.err().find("tarqe_hb: degenerate CA trace"), std::string::npos) << cap.err();
}

}  // namespace
