// The DOPE scoring term on synthetic tables and residues.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

#include "dope_fixtures.h"
#include "scoring_by_dope.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::TempDir;

namespace {

// Scale of a chain of at most 109 entries.
constexpr double kShortScale = 0.0015 * 120;
constexpr double kLongScale = 0.0015 * 80;

class DopeTerm : public ::testing::Test {
protected:
    void init(const std::string& table) { term.Init(dir.write("dope.par", table)); }
    // ALA CA-ALA CA bins v[k] = k: a pair at d (0.75..14.75 A) scores 2 d - 0.5.
    void initRamp() { init(record("ALA", "CA", "ALA", "CA", rampBins())); }

    TempDir dir;
    ScoringByDOPE term;
};

// Ten CA atoms 1.5 A apart: a pair s positions apart is 1.5 s A apart and
// scores 3 s - 0.5 (between two bin centres when s is odd).  Pairs s = 1..8
// occur 10 - s times: 9*2.5 + 8*5.5 + 7*8.5 + 6*11.5 + 5*14.5 + 4*17.5 +
// 3*20.5 + 2*23.5 = 446.  The s = 9 pair (13.5 A, 26.5) lies outside the window.
TEST_F(DopeTerm, SumsPartnersUpToEightPositionsLater) {
    initRamp();
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(alaCA(1.5 * i));
    EXPECT_NEAR(term.evaluate(chain), 446.0 * kShortScale, 1e-9);
}

TEST_F(DopeTerm, PerResidueEntriesHoldUnscaledSumsOverLaterPartners) {
    initRamp();
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 10; ++i) chain.push_back(alaCA(1.5 * i));
    term.residueOutput = 1;
    std::string seq, ss;
    const double scaled = term.evaluate(seq, ss, chain, 0);
    ASSERT_EQ(term.residueEnergies.size(), 10u);
    // Entry 0: s = 1..8, sum of 3 s - 0.5 = 104; entry 8: s = 1 only; entry 9: none.
    EXPECT_NEAR(term.residueEnergies[0], 104.0, 1e-9);
    EXPECT_NEAR(term.residueEnergies[1], 104.0 - 0.0, 1e-9);  // partners 2..9, still s = 1..8
    EXPECT_NEAR(term.residueEnergies[8], 2.5, 1e-9);
    EXPECT_EQ(term.residueEnergies[9], 0.0);
    const double sum = std::accumulate(term.residueEnergies.begin(), term.residueEnergies.end(), 0.0);
    EXPECT_NEAR(sum, 446.0, 1e-9);
    EXPECT_NEAR(sum * kShortScale, scaled, 1e-9);
}

TEST_F(DopeTerm, EmptyAndSingleResidueChainsScoreZero) {
    initRamp();
    term.residueOutput = 1;
    std::vector<RESIDUE> none;
    EXPECT_EQ(term.evaluate(none), 0.0);
    EXPECT_TRUE(term.residueEnergies.empty());
    std::vector<RESIDUE> one{alaCA(0.0)};
    EXPECT_EQ(term.evaluate(one), 0.0);
    ASSERT_EQ(term.residueEnergies.size(), 1u);
    EXPECT_EQ(term.residueEnergies[0], 0.0);
}

// Two CA atoms 5 A apart (9.5) padded with placeholders to N entries.
// The scale goes by the chain's span from its first residue to its last:
// entries in a gap count, placeholders before the first residue (where its
// numbering starts) do not.
TEST_F(DopeTerm, ChainLengthScaleChangesFrom109To110Entries) {
    initRamp();
    for (std::size_t n : {2u, 109u, 110u, 300u}) {
        for (std::size_t before : {0u, 1u, 200u}) {
            // Two residues 5 A apart, and (for a longer span) a last residue
            // far beyond the first two's reach, after a gap.
            std::vector<RESIDUE> chain(before);
            chain.push_back(alaCA(0.0));
            chain.push_back(alaCA(5.0));
            chain.resize(before + n);
            if (n > 2) chain.back() = alaCA(1000.0);
            const double expected = n <= 109 ? 9.5 * kShortScale : 9.5 * kLongScale;
            EXPECT_NEAR(term.evaluate(chain), expected, 1e-12) << n << " entries from the first residue, " << before
                                                               << " placeholders before it";
        }
    }
}

// The first typed atom pair decides whether the two residues are in reach.
TEST_F(DopeTerm, FirstAtomPairBeyond25AngstromEndsTheResiduePair) {
    initRamp();
    RESIDUE first = alaCA(0.0);
    RESIDUE farFirst = residue("ALA", {{"CB", 30.0, 0, 0}, {"CA", 5.0, 0, 0}});
    RESIDUE farLast = residue("ALA", {{"CA", 5.0, 0, 0}, {"CB", 30.0, 0, 0}});
    RESIDUE untypedFirst = residue("ALA", {{"SG", 30.0, 0, 0}, {"HN", 40.0, 0, 0}, {"CA", 5.0, 0, 0}});
    EXPECT_EQ(term.calcResidueDOPE(first, farFirst), 0.0);
    EXPECT_NEAR(term.calcResidueDOPE(first, farLast), 9.5, 1e-12);
    EXPECT_NEAR(term.calcResidueDOPE(first, untypedFirst), 9.5, 1e-12);  // SG and HN take no part
}

// With a power of two per atom-type pair, the residue pair sums all 25.
TEST_F(DopeTerm, ScoresAllBackboneAndCBTypePairs) {
    init(typePairBitTable());
    std::vector<RESIDUE> chain{residue("ALA", residueAtoms()), residue("ALA", residueAtoms(5.0))};
    EXPECT_NEAR(term.calcResidueDOPE(chain[0], chain[1]), (1 << 25) - 1, 1e-6);
    // A residue of no standard type has no code: it contributes nothing.
    std::vector<RESIDUE> odd{residue("MSE", residueAtoms()), residue("ALA", residueAtoms(5.0))};
    EXPECT_EQ(term.evaluate(odd), 0.0);
}

TEST_F(DopeTerm, MissingParameterFileScoresZero) {
    term.Init(dir.file("absent.par"));
    std::vector<RESIDUE> chain{alaCA(0.0), alaCA(5.0)};
    EXPECT_EQ(term.evaluate(chain), 0.0);
}

// Geometry mode is off unless set by hand; with it, only repulsive residue
// pairs count and the radius and burial correction is added.
TEST_F(DopeTerm, GeometryModeKeepsRepulsivePairsAndAddsTheSpreadCorrection) {
    init(record("ALA", "CA", "ALA", "CA", constantBins(-10.0)) + record("ALA", "CB", "ALA", "CB", rampBins()));
    // CA on a line 4 A apart, CB 1.5 A off each CA.  Residue pairs: CA-CA -10
    // plus CB-CB 2 d - 0.5: (0,1) and (1,2) at 4 A give -2.5, (0,2) at 8 A 5.5.
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 3; ++i) chain.push_back(residue("ALA", {{"CA", 4.0 * i, 0, 0}, {"CB", 4.0 * i, 1.5, 0}}));
    EXPECT_NEAR(term.evaluate(chain), 0.5 * kShortScale, 1e-12);

    // A glycine (no table entries, but a CB for the burial groups) at x = 12.
    chain.push_back(residue("GLY", {{"CA", 12.0, 0, 0}, {"CB", 12.0, 1.5, 0}}));
    term.geometryMode = true;
    const double e = term.evaluate(chain);
    // Mass centre (6, 0.75, 0).  CA distances: far, close, close, far.
    const double far = std::sqrt(36.5625), close = std::sqrt(4.5625);
    const double rms = std::sqrt((2 * far * far + 2 * close * close) / 4);
    const double mean = (far + close) / 2;
    const double sd = std::max(2.5, std::sqrt(4 * (far - mean) * (far - mean) / 3));  // raised to 2.5
    // Squared CB distances: ALA 36.5625, 4.5625, 4.5625; GLY (other) 36.5625.
    const double ratio = std::sqrt((36.5625 * 36.5625 + 2 * 4.5625 * 4.5625) / 3) / 36.5625;
    EXPECT_NEAR(term.radialRms, rms, 1e-5);
    EXPECT_NEAR(term.radialSd, sd, 1e-5);
    EXPECT_NEAR(term.burialRatio, ratio, 1e-5);
    // Only the 5.5 pair is repulsive; no HN atoms, so no hydrogen-bond term.
    EXPECT_NEAR(e, (5.5 + 100 * ratio * sd * rms) * kShortScale, 1e-3);
}

// Donor N-HN pointing straight at the acceptor's C=O: both angles 0, so
// the deviation is sqrt(90^2 + 90^2) = 127.279 and counts negative.
TEST(DopeHydrogenBonds, LinearBondCountsItsDeviationAndShortRangePairsNeedTheMiddleOfTheChain) {
    const RESIDUE donor = residue("ALA", {{"N", 0, 0, 0}, {"HN", 1, 0, 0}});
    const RESIDUE acceptor = residue("ALA", {{"O", 3, 0, 0}, {"C", 4.2, 0, 0}});
    const double linear = -std::sqrt(2 * 90.0 * 90.0);
    ScoringByDOPE term;
    struct Case {
        int n, donorAt, acceptorAt;
        bool helicalDonor;
        double expected;
    } cases[] = {
        {6, 0, 5, false, linear},   // five apart: always considered
        {16, 0, 3, false, 0.0},     // three apart needs 6 <= i <= N - 6
        {16, 6, 9, false, linear},  //
        {16, 6, 10, true, 0.0},     // ... and no helical residue
        {16, 10, 14, false, linear},
        {16, 11, 14, false, 0.0},
    };
    for (const Case& c : cases) {
        std::vector<RESIDUE> chain(c.n);
        chain[c.donorAt] = donor;
        chain[c.acceptorAt] = acceptor;
        if (c.helicalDonor) {
            chain[c.donorAt].phi = -60.0;
            chain[c.donorAt].psi = -45.0;
        }
        EXPECT_NEAR(term.hbonds(chain), c.expected, 1e-3) << c.donorAt << "-" << c.acceptorAt;
    }
}

double angleBetween(const double u[3], const double v[3]) {
    const double dot = u[0] * v[0] + u[1] * v[1] + u[2] * v[2];
    const double lengths = std::sqrt((u[0] * u[0] + u[1] * u[1] + u[2] * u[2]) * (v[0] * v[0] + v[1] * v[1] + v[2] * v[2]));
    return std::acos(dot / lengths) * 180.0 / M_PI;
}

// A bent bond, every atom off the line of the others.  a is the angle at
// N(donor) between N->HN and N->C(acceptor), b the angle at C(acceptor)
// between C->O and C->N(donor): about 13.4 and 10.9 degrees, so the
// deviation sqrt((a - 90)^2 + (b - 90)^2) is about 110.2.  Taking O for C
// (or C for O, HN for N) in either angle changes it by a degree or more.
TEST(DopeHydrogenBonds, BentBondDeviationFromBothAngles) {
    const double n[3] = {0, 0, 0}, hn[3] = {1, 0, 0}, o[3] = {2.9, 0.6, 0}, c[3] = {4.0, 0.9, 0.3};
    const double nhn[3] = {hn[0] - n[0], hn[1] - n[1], hn[2] - n[2]};
    const double nc[3] = {c[0] - n[0], c[1] - n[1], c[2] - n[2]};
    const double co[3] = {o[0] - c[0], o[1] - c[1], o[2] - c[2]};
    const double cn[3] = {n[0] - c[0], n[1] - c[1], n[2] - c[2]};
    const double a = angleBetween(nhn, nc), b = angleBetween(co, cn);
    const double expected = -std::sqrt((a - 90) * (a - 90) + (b - 90) * (b - 90));
    ASSERT_NEAR(a, 13.4, 0.1);
    ASSERT_NEAR(b, 10.9, 0.1);

    const RESIDUE donor = residue("ALA", {{"N", n[0], n[1], n[2]}, {"HN", hn[0], hn[1], hn[2]}});
    const RESIDUE acceptor = residue("ALA", {{"O", o[0], o[1], o[2]}, {"C", c[0], c[1], c[2]}});
    ScoringByDOPE term;
    // Donor before the acceptor and after it: both orientations are scored.
    for (const auto& at : {std::make_pair(0, 5), std::make_pair(5, 0)}) {
        std::vector<RESIDUE> chain(6);
        chain[static_cast<std::size_t>(at.first)] = donor;
        chain[static_cast<std::size_t>(at.second)] = acceptor;
        EXPECT_NEAR(term.hbonds(chain), expected, 1e-3) << at.first;
    }
}

// A pair without one of its four atoms has no geometry and adds nothing
// (an absent atom is no atom at the origin).  The linear bond of the first
// test, moved off the origin.
TEST(DopeHydrogenBonds, APairWithoutOneOfItsAtomsAddsNothing) {
    const RESIDUE donor = residue("ALA", {{"N", 5, 5, 5}, {"HN", 6, 5, 5}});
    const RESIDUE acceptor = residue("ALA", {{"O", 8, 5, 5}, {"C", 9.2, 5, 5}});
    ScoringByDOPE term;
    std::vector<RESIDUE> chain(6);
    chain[0] = donor;
    chain[5] = acceptor;
    EXPECT_NEAR(term.hbonds(chain), -std::sqrt(2 * 90.0 * 90.0), 1e-3);
    for (const char* atom : {"N", "HN", "O", "C"}) {
        std::vector<RESIDUE> without = chain;
        without[0].deleteAtom(atom);
        without[5].deleteAtom(atom);
        EXPECT_EQ(term.hbonds(without), 0.0) << atom;
    }
}

// An HN placed on its N leaves the N-HN vector without direction: the angle
// is undefined and the pair adds nothing (instead of NaN or a thrown error).
TEST(DopeHydrogenBonds, ZeroLengthBondVectorAddsNothing) {
    std::vector<RESIDUE> chain(6);
    chain[0] = residue("ALA", {{"N", 1, 0, 0}, {"HN", 1, 0, 0}});
    chain[5] = residue("ALA", {{"O", 3, 0, 0}, {"C", 4.2, 0, 0}});
    ScoringByDOPE term;
    EXPECT_EQ(term.hbonds(chain), 0.0);
}

}  // namespace
