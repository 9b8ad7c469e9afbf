// The backbone analysis of both DOPE-PW energies: hydrogen bonds, pair
// orientation, side-chain classes, helix runs, strand ladders, segments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "completion.h"
#include "dope_fixtures.h"
#include "dope_pw_backbone.h"
#include "pdb_reader.h"
#include "test_support.h"

using dope_fixtures::AtomSpec;
using dope_fixtures::residue;
using testing_support::CapturedStreams;

namespace {

constexpr double kDegree = M_PI / 180.0;

// Second residue whose HN lies `d` A from the first residue's O along x
// (O at (0, 5, 0): the distance is d exactly).
BackbonePairFlags bondAt(double d, bool withHN = true) {
    const RESIDUE first = residue("ALA", {{"N", -1, 0, 0}, {"CA", 0, 0, 0}, {"C", 0, 4, 0}, {"O", 0, 5, 0}});
    std::vector<AtomSpec> atoms = {{"N", d, 6, 0}, {"CA", d + 1, 7, 0}, {"C", d + 2, 7, 0}, {"O", d + 3, 9, 0}};
    if (withHN) atoms.push_back({"HN", d, 5, 0});
    return analyseBackbonePair(backboneFrame(first), backboneFrame(residue("ALA", atoms)));
}

TEST(DopePWBackbone, HydrogenBondOnlyStrictlyBetween17And26) {
    const struct {
        double d;
        bool bonded;
    } cases[] = {{1.0, false}, {1.7, false}, {1.71, true}, {2.0, true}, {2.59, true}, {2.6, false}, {3.0, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(bondAt(c.d).coHnBond, c.bonded) << c.d;
        EXPECT_EQ(bondAt(c.d).hnCoBond, 0) << "the first residue has no HN";
    }
    EXPECT_EQ(bondAt(2.0, false).coHnBond, 0) << "no HN, no bond";
    EXPECT_TRUE(isHydrogenBondDistance(2.0));
    EXPECT_FALSE(isHydrogenBondDistance(2.6));
}

// Side-chain class from the deviation T of the two CA-CB angles from 90
// degrees: residue i's cb = CA - CB makes angle alpha with CA_i - CA_j,
// residue j's angle beta with CA_j - CA_i.
TEST(DopePWBackbone, SideChainClassByDeviationOfTheCBAngles) {
    const struct {
        double alpha, beta;
        int expected;
    } cases[] = {
        {90, 90, 0},   // T = 0
        {60, 90, 0},   // 30
        {45, 90, 1},   // 45
        {60, 60, 1},   // 42.4
        {25, 90, 1},   // 65
        {15, 90, 2},   // 75
        {0, 0, 2},     // 127
        {170, 100, 2}, // 80.6
    };
    for (const auto& c : cases) {
        const double a = c.alpha * kDegree, b = c.beta * kDegree;
        const RESIDUE first = residue("ALA", {{"CA", 0, 0, 0}, {"CB", std::cos(a), -std::sin(a), 0}});
        const RESIDUE second = residue("ALA", {{"CA", 10, 0, 0}, {"CB", 10 - std::cos(b), -std::sin(b), 0}});
        EXPECT_EQ(analyseBackbonePair(backboneFrame(first), backboneFrame(second)).propWashClass, c.expected)
            << c.alpha << ", " << c.beta;
        const RESIDUE glycine = residue("GLY", {{"CA", 10, 0, 0}});
        EXPECT_EQ(analyseBackbonePair(backboneFrame(first), backboneFrame(glycine)).propWashClass, 0);
    }
}

// The class must be the one the two angles of angleDegrees give, also for
// twists within a hair of 40 and 70 degrees and for random orientations.
TEST(DopePWBackbone, SideChainClassMatchesTheExactAnglesNearTheLimits) {
    std::mt19937 random(40);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::vector<std::pair<double, double>> angles;  // degrees
    for (double limit : {40.0, 70.0})
        for (double offset = -0.1; offset <= 0.1; offset += 0.0005)
            for (double share : {0.0, 0.3, 0.5, 0.8, 1.0}) {
                // (alpha - 90)^2 + (beta - 90)^2 = (limit + offset)^2
                const double t = limit + offset, a = t * std::sqrt(share), b = t * std::sqrt(1.0 - share);
                angles.push_back({90.0 - a, 90.0 + b});
                angles.push_back({90.0 + a, 90.0 - b});
            }
    for (int k = 0; k < 20000; ++k) angles.push_back({90.0 + 90.0 * unit(random), 90.0 + 90.0 * unit(random)});
    int nearLimit = 0;
    for (const auto& [alpha, beta] : angles) {
        const double a = alpha * kDegree, b = beta * kDegree;
        const RESIDUE first = residue("ALA", {{"CA", 0, 0, 0}, {"CB", std::cos(a), -std::sin(a), 0.3 * unit(random)}});
        const RESIDUE second = residue("ALA", {{"CA", 10, 0, 0}, {"CB", 10 - std::cos(b), -std::sin(b), 0}});
        const BackboneFrame f = backboneFrame(first), g = backboneFrame(second);
        double x = 0.0, y = 0.0;
        ASSERT_TRUE(f.sideChain && g.sideChain);
        const SideChain &p = *f.sideChain, &q = *g.sideChain;
        ASSERT_TRUE(angleDegrees(p.cb, p.CA - q.CA, x) && angleDegrees(q.cb, q.CA - p.CA, y));
        const double twist = std::sqrt((x - 90.0) * (x - 90.0) + (y - 90.0) * (y - 90.0));
        const int expected = twist > 70.0 ? 2 : twist > 40.0 ? 1 : 0;
        ASSERT_EQ(analyseBackbonePair(f, g).propWashClass, expected) << alpha << ", " << beta << ": " << twist;
        nearLimit += std::fabs(twist - 40.0) < 0.01 || std::fabs(twist - 70.0) < 0.01;
    }
    EXPECT_GT(nearLimit, 50) << "the cases reach the limits";
}

TEST(DopePWBackbone, PeptideDirectionWithinOrBeyondNinetyDegrees) {
    auto direction = [](double angle) {
        const double a = angle * kDegree;
        const RESIDUE first = residue("ALA", {{"C", 0, 0, 0}, {"N", 1, 0, 0}});
        const RESIDUE second = residue("ALA", {{"C", 5, 5, 0}, {"N", 5 + std::cos(a), 5 + std::sin(a), 0}});
        return analyseBackbonePair(backboneFrame(first), backboneFrame(second)).bbDirection;
    };
    EXPECT_EQ(direction(0), 1);
    EXPECT_EQ(direction(89), 1);
    EXPECT_EQ(direction(91), 2);
    EXPECT_EQ(direction(180), 2);
}

// Two residues side by side, 4.8 A apart along x, their carbonyls and
// amides along the line between them: pointing the same way (parallel
// strands), or each amide at the other's carbonyl (antiparallel strands).
TEST(DopePWBackbone, AlignmentFlagsOfParallelAndAntiparallelGroups) {
    // oc = C - O = (-1.2, 0, 0), hn = N - HN = (-1, 0, 0), cn = N - C = (0, 3, 0).
    const RESIDUE first = residue("ALA", {{"N", 0, 3, 0}, {"HN", 1, 3, 0}, {"CA", 0, 1.5, 1}, {"C", 0, 0, 0},
                                          {"O", 1.2, 0, 0}});
    const RESIDUE parallel = residue("ALA", {{"N", 4.8, 3, 0}, {"HN", 5.8, 3, 0}, {"CA", 4.8, 1.5, 1},
                                             {"C", 4.8, 0, 0}, {"O", 6.0, 0, 0}});
    const BackbonePairFlags p = analyseBackbonePair(backboneFrame(first), backboneFrame(parallel));
    EXPECT_EQ(p.bbDirection, 1);
    EXPECT_TRUE(p.coAligned);
    EXPECT_TRUE(p.nhAligned);
    EXPECT_TRUE(p.parallelPair);
    EXPECT_FALSE(p.nhCoFacing || p.coNhFacing || p.antiparallelPair);
    // Partner: hn = (1, 0, 0) toward the first's O, oc = (1.2, 0, 0) away from its HN.
    const RESIDUE facing = residue("ALA", {{"N", 4.8, 0, 0}, {"HN", 3.8, 0, 0}, {"CA", 4.8, 1.5, 1},
                                           {"C", 4.8, 3, 0}, {"O", 3.6, 3, 0}});
    const BackbonePairFlags a = analyseBackbonePair(backboneFrame(first), backboneFrame(facing));
    EXPECT_EQ(a.bbDirection, 2);
    EXPECT_TRUE(a.coNhFacing);
    EXPECT_TRUE(a.nhCoFacing);
    EXPECT_TRUE(a.antiparallelPair);
    EXPECT_FALSE(a.coAligned || a.nhAligned || a.parallelPair);
    // Without its HN the partner's amide tests are not met, whatever the geometry.
    RESIDUE noHN = facing;
    noHN.deleteAtom("HN");
    const BackbonePairFlags b = analyseBackbonePair(backboneFrame(first), backboneFrame(noHN));
    EXPECT_FALSE(b.coNhFacing);
    EXPECT_FALSE(b.antiparallelPair);
    EXPECT_TRUE(b.nhCoFacing) << "the first residue's amide still faces the partner's carbonyl";
}

// A placeholder and a residue whose atoms all sit at the origin give zero
// vectors: every angle test fails and nothing throws.
TEST(DopePWBackbone, ZeroLengthVectorsMeetNoTest) {
    const RESIDUE real = residue("ALA", {{"N", 0, 0, 0}, {"HN", 0, 1, 0}, {"CA", 1, 0, 0}, {"CB", 1, -1, 0},
                                         {"C", 2, 0, 1}, {"O", 2, 1.2, 1}});
    const RESIDUE origin = residue("ALA", {{"N", 0, 0, 0}, {"HN", 0, 0, 0}, {"CA", 0, 0, 0}, {"CB", 0, 0, 0},
                                           {"C", 0, 0, 0}, {"O", 0, 0, 0}});
    for (const RESIDUE& other : {RESIDUE(), origin}) {
        for (const BackbonePairFlags& f : {analyseBackbonePair(backboneFrame(real), backboneFrame(other)),
                                           analyseBackbonePair(backboneFrame(other), backboneFrame(real))}) {
            EXPECT_EQ(f.bbDirection, 0);
            EXPECT_FALSE(f.coAligned || f.nhAligned || f.nhCoFacing || f.coNhFacing);
            EXPECT_EQ(f.propWashClass, 0);
        }
    }
}

// A position the residue lacks, and a vector with an absent end, has no
// value, wherever the present end lies (an absent atom has no position;
// taken as the origin it would give a direction).  A residue without CA has
// no side chain, whether it has a CB or not.
TEST(DopePWBackbone, PositionsAndVectorsWithAnAbsentAtomHaveNoValue) {
    const std::vector<AtomSpec> atoms = {{"N", 4, 5, 6}, {"HN", 4, 6, 6}, {"CA", 5, 5, 6},
                                         {"CB", 5, 4, 6}, {"C", 6, 5, 7},  {"O", 6, 6.2, 7}};
    const BackboneFrame whole = backboneFrame(residue("ALA", atoms));
    using Vector = std::optional<Vec3f> BackboneFrame::*;
    using Point = std::optional<dope_pw::Point> BackboneFrame::*;
    const std::vector<Vector> vectors = {&BackboneFrame::N,  &BackboneFrame::C,  &BackboneFrame::cn,
                                         &BackboneFrame::oc, &BackboneFrame::hn};
    for (Vector v : vectors) ASSERT_TRUE(whole.*v);
    ASSERT_TRUE(whole.O && whole.HN && whole.sideChain);
    EXPECT_EQ(*whole.cn, Vec3f(-2, 0, -1));
    EXPECT_EQ(*whole.hn, Vec3f(0, -1, 0));
    EXPECT_EQ(whole.sideChain->cb, Vec3f(0, 1, 0));
    EXPECT_EQ(whole.sideChain->CA, Vec3f(5, 5, 6));
    const struct {
        const char* absent;
        std::vector<Vector> lost;
        Point lostPoint;
        bool sideChainLost;
    } cases[] = {
        {"N", {&BackboneFrame::N, &BackboneFrame::cn, &BackboneFrame::hn}, nullptr, false},
        {"C", {&BackboneFrame::C, &BackboneFrame::cn, &BackboneFrame::oc}, nullptr, false},
        {"O", {&BackboneFrame::oc}, &BackboneFrame::O, false},
        {"HN", {&BackboneFrame::hn}, &BackboneFrame::HN, false},
        {"CA", {}, nullptr, true},
        {"CB", {}, nullptr, true},
    };
    for (const auto& c : cases) {
        std::vector<AtomSpec> kept;
        for (const AtomSpec& a : atoms)
            if (a.name != c.absent) kept.push_back(a);
        const BackboneFrame f = backboneFrame(residue("ALA", kept));
        for (Vector v : vectors) {
            const bool lost = std::find(c.lost.begin(), c.lost.end(), v) != c.lost.end();
            EXPECT_EQ(!(f.*v), lost) << c.absent;
            if (!lost && f.*v) {
                EXPECT_EQ(*(f.*v), *(whole.*v)) << c.absent;
            }
        }
        for (Point p : {&BackboneFrame::O, &BackboneFrame::HN}) EXPECT_EQ(!(f.*p), p == c.lostPoint) << c.absent;
        EXPECT_EQ(!f.sideChain, c.sideChainLost) << c.absent;
    }
}

// Helix runs: residue i >= first is helical when O of i - 4 bonds HN of i.
// Ten residues, phi = psi = 0.
struct HelixCase {
    std::vector<int> bonded;  // residues i with a bond from i - 4
    int firstBondedHelix;
    std::string classes;
};

std::string helixClasses(const HelixCase& c) {
    BackboneState state;
    state.reset(10);
    for (int i : c.bonded) state.at(i - 4, i).coHnBond = 1;
    state.markHelices(std::vector<RESIDUE>(10), c.firstBondedHelix);
    std::string classes;
    for (int k : state.ssClass) classes += std::to_string(k);
    return classes;
}

TEST(DopePWBackbone, HelixRunsOfFiveOrMore) {
    const HelixCase cases[] = {
        {{4, 5, 6, 7, 8, 9}, 4, "2222000000"},  // table form: residue 4 counts, run of 6 to the chain end
        {{4, 5, 6, 7, 8, 9}, 5, "2222200000"},  // pair-list form: from residue 5, run of 5 to the end
        {{5, 6, 7, 8, 9}, 4, "2222200000"},
        {{5, 6, 7, 8}, 4, "2222222222"},        // four bonds: a run of 4 stays 2
        {{4, 5, 6, 7, 8}, 5, "2222222222"},     // 5 .. 8 only
        {{4, 5, 6, 7, 8}, 4, "2222000002"},     // run of 5 closed by residue 9
        {{}, 4, "2222222222"},
    };
    for (const HelixCase& c : cases) EXPECT_EQ(helixClasses(c), c.classes) << "first " << c.firstBondedHelix;
}

TEST(DopePWBackbone, HelixByTorsionWindowBoundsStrict) {
    std::vector<RESIDUE> residues(8);
    for (int i = 1; i <= 5; ++i) {
        residues[i].phi = -60.0;
        residues[i].psi = -40.0;
    }
    BackboneState state;
    state.reset(8);
    state.markHelices(residues, 4);
    EXPECT_EQ(state.ssClass, (std::vector<int>{2, 0, 0, 0, 0, 0, 2, 2}));
    residues[3].phi = -40.0;  // not helical: the bounds are strict
    state.markHelices(residues, 4);
    EXPECT_EQ(state.ssClass, std::vector<int>(8, 2));
}

// Strand bridges from flags set by hand on a 14-residue state.
class Ladders : public ::testing::Test {
protected:
    void SetUp() override { state.reset(14); }
    // Cells marked with strandPairType, as (i, j) pairs.
    std::vector<std::pair<int, int>> marked(int type) const {
        std::vector<std::pair<int, int>> cells;
        for (int i = 0; i < 14; ++i)
            for (int j = i + 2; j < 14; ++j)
                if (state.at(i, j).strandPairType == type) cells.push_back({i, j});
        return cells;
    }
    std::string classes() const {
        std::string s;
        for (int k : state.ssClass) s += std::to_string(k);
        return s;
    }
    // Parallel bridge (3, 10) through the bonds HN(3)-O(9) and O(3)-HN(11).
    void parallelAt3And10() {
        state.at(3, 10).bbDirection = 1;
        state.at(3, 9).hnCoBond = 1;
        state.at(3, 11).coHnBond = 1;
        state.at(3, 10).parallelPair = 1;
        state.at(2, 9).coAligned = 1;
        state.at(4, 11).nhAligned = 1;
    }
    void antiparallelAt3And10() {
        state.at(3, 10).bbDirection = 2;
        state.at(2, 11).coHnBond = 1;
        state.at(4, 9).hnCoBond = 1;
        state.at(2, 11).coNhFacing = 1;
        state.at(4, 9).nhCoFacing = 1;
        state.at(3, 10).antiparallelPair = 1;
    }
    BackboneState state;
};

TEST_F(Ladders, ParallelBridgeMarksSevenCellsAndSixResidues) {
    parallelAt3And10();
    state.findStrandLadders();
    const std::vector<std::pair<int, int>> expected = {{2, 9}, {2, 10}, {3, 9}, {3, 10}, {3, 11}, {4, 10}, {4, 11}};
    EXPECT_EQ(marked(1), expected);
    EXPECT_TRUE(marked(2).empty());
    EXPECT_EQ(classes(), "22111222211122");
}

TEST_F(Ladders, ParallelBridgeThroughTheOtherPairOfBonds) {
    state.at(3, 10).bbDirection = 1;
    state.at(4, 10).hnCoBond = 1;
    state.at(2, 10).coHnBond = 1;
    state.at(3, 10).parallelPair = 1;
    state.at(2, 9).coAligned = 1;
    state.at(4, 11).nhAligned = 1;
    state.findStrandLadders();
    EXPECT_EQ(marked(1).size(), 7u);
}

TEST_F(Ladders, AntiparallelBridgeMarksSevenCells) {
    antiparallelAt3And10();
    state.findStrandLadders();
    const std::vector<std::pair<int, int>> expected = {{2, 10}, {2, 11}, {3, 9}, {3, 10}, {3, 11}, {4, 9}, {4, 10}};
    EXPECT_EQ(marked(2), expected);
    EXPECT_EQ(classes(), "22111222211122");
}

// Each condition is needed: clearing any one leaves no bridge.
TEST_F(Ladders, EveryConditionIsNeeded) {
    struct Flag {
        int i, j;
        std::uint8_t BackbonePairFlags::*field;
    };
    const Flag parallel[] = {{3, 10, &BackbonePairFlags::bbDirection}, {3, 9, &BackbonePairFlags::hnCoBond},
                             {3, 11, &BackbonePairFlags::coHnBond},    {3, 10, &BackbonePairFlags::parallelPair},
                             {2, 9, &BackbonePairFlags::coAligned},    {4, 11, &BackbonePairFlags::nhAligned}};
    for (const Flag& f : parallel) {
        state.reset(14);
        parallelAt3And10();
        state.at(f.i, f.j).*f.field = 0;
        state.findStrandLadders();
        EXPECT_TRUE(marked(1).empty()) << f.i << "," << f.j;
    }
    const Flag anti[] = {{3, 10, &BackbonePairFlags::bbDirection}, {2, 11, &BackbonePairFlags::coHnBond},
                         {4, 9, &BackbonePairFlags::hnCoBond},     {2, 11, &BackbonePairFlags::coNhFacing},
                         {4, 9, &BackbonePairFlags::nhCoFacing},   {3, 10, &BackbonePairFlags::antiparallelPair}};
    for (const Flag& f : anti) {
        state.reset(14);
        antiparallelAt3And10();
        state.at(f.i, f.j).*f.field = 0;
        state.findStrandLadders();
        EXPECT_TRUE(marked(2).empty()) << f.i << "," << f.j;
    }
}

// Residue 0 has no residue -1 and residue n - 1 no residue n.
TEST_F(Ladders, NoBridgeAtTheChainEnds) {
    state.at(0, 5).bbDirection = 1;
    state.at(0, 4).hnCoBond = 1;
    state.at(0, 6).coHnBond = 1;
    state.at(0, 5).parallelPair = 1;
    state.at(1, 6).nhAligned = 1;
    state.at(6, 13).bbDirection = 1;
    state.at(7, 13).hnCoBond = 1;
    state.at(5, 13).coHnBond = 1;
    state.at(6, 13).parallelPair = 1;
    state.at(5, 12).coAligned = 1;
    state.findStrandLadders();
    EXPECT_TRUE(marked(1).empty());
    EXPECT_EQ(classes(), std::string(14, '2'));
}

// A numbering gap inside the ladder: the placeholder has no cells, so the
// tests naming it are not met.
TEST(DopePWLadders, PlaceholderNeighboursMeetNoTest) {
    std::vector<RESIDUE> residues;
    for (int i = 0; i < 14; ++i) residues.push_back(residue("ALA", {{"CA", 3.8 * i, 0, 0}}));
    residues[2] = RESIDUE();
    BackboneState state;
    state.reset(residues);
    EXPECT_EQ(state.size(), 14);
    EXPECT_EQ(state.cellOrNone(2, 9).coAligned, 0);
    state.at(3, 10).bbDirection = 1;
    state.at(3, 9).hnCoBond = 1;
    state.at(3, 11).coHnBond = 1;
    state.at(3, 10).parallelPair = 1;
    state.at(4, 11).nhAligned = 1;
    state.findStrandLadders();
    EXPECT_EQ(state.at(3, 10).strandPairType, 0);
}

TEST(DopePWSegments, NewNumberAtEveryChangeOfClass) {
    BackboneState state;
    state.reset(6);
    state.ssClass = {2, 2, 0, 0, 0, 1};
    state.setSegments();
    EXPECT_EQ(state.segmentId, (std::vector<int>{0, 0, 1, 1, 1, 2}));
    state.reset(0);
    state.setSegments();
    EXPECT_TRUE(state.segmentId.empty());
}

// analysePairs finds the orientation flags only around hydrogen bonds, the
// only cells strand detection reads: on real structures it must find the
// same helices, ladders and segments as a full analysis of every pair.
TEST(DopePWBackbone, AnalysingAroundBondsFindsWhatAFullAnalysisFinds) {
    int bridges = 0;
    for (const char* file : {"bpti.pdb", "ldh_1a5z_A_backbone.pdb", "trypsin_1a0j_A_backbone.pdb"}) {
        std::vector<RESIDUE> residues;
        {
            CapturedStreams quiet;
            ASSERT_GT(GetConformation(testing_support::dataFile(file), residues), -1);
            std::string seq, ss;
            AddHN2backbone(residues, file, seq, ss, 0, nullptr);
        }
        std::vector<BackboneFrame> frames;
        for (const RESIDUE& r : residues) frames.push_back(backboneFrame(r));
        BackboneState lazy, full;
        lazy.reset(residues);
        full.reset(residues);
        lazy.analysePairs(frames);
        const std::vector<int>& positions = full.occupied().positions();
        for (std::size_t a = 0; a < positions.size(); ++a)
            for (std::size_t b = a + 1; b < positions.size(); ++b)
                if (positions[b] >= positions[a] + 2)
                    full.at(positions[a], positions[b]) = analyseBackbonePair(frames[positions[a]], frames[positions[b]]);
        for (BackboneState* s : {&lazy, &full}) {
            s->markHelices(residues, 4);
            s->findStrandLadders();
            s->setSegments();
        }
        EXPECT_EQ(lazy.ssClass, full.ssClass) << file;
        EXPECT_EQ(lazy.segmentId, full.segmentId) << file;
        for (std::size_t a = 0; a < positions.size(); ++a)
            for (std::size_t b = a + 1; b < positions.size(); ++b) {
                const int i = positions[a], j = positions[b];
                if (j < i + 2) continue;
                ASSERT_EQ(lazy.at(i, j).strandPairType, full.at(i, j).strandPairType) << file << " " << i << "," << j;
                ASSERT_EQ(lazy.at(i, j).propWashClass, full.at(i, j).propWashClass);
                ASSERT_EQ(lazy.at(i, j).coHnBond, full.at(i, j).coHnBond);
                bridges += full.at(i, j).strandPairType != 0;
            }
    }
    EXPECT_GT(bridges, 0) << "the structures must hold strand ladders for the comparison to mean anything";
}

}  // namespace
