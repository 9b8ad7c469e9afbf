// The DopeX term: pair classification and burial count on hand-built
// geometries, the pair rule, table selection through the decoy energy, and
// the energy of a real structure against a plain recomputation.
#include <gtest/gtest.h>

#include <cmath>

#include "completion.h"
#include "dope_fixtures.h"
#include "dope_x_fixtures.h"
#include "geometry.h"
#include "pdb_reader.h"
#include "record_builders.h"
#include "scoring_by_dope_x.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_x_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

const Point kP{10, 10, 10};
const Point kZ{0, 0, 1};

// A term initialised from `config` in its own directory.
class DopeXTerm : public ::testing::Test {
protected:
    void init(const std::string& config) {
        CapturedStreams quiet;
        term.Init(dir.write("dope-OD.cfg", config));
    }
    std::string espLine(const std::string& rows) { return "ESP file = " + dir.write("esp.par", rows) + "\n"; }
    std::string table(int t, const std::string& records) {
        return tableFileLine(t, dir.write("t" + std::to_string(t) + ".par", records));
    }
    double evaluate(const std::string& sequence, const std::string& ss, std::vector<RESIDUE> residues) {
        std::string seq = sequence, structure = ss;
        return term.evaluate(seq, structure, residues, 0);
    }

    TempDir dir;
    ScoringByDopeX term;
};

// Residues 0 and 6 of a seven-entry chain (placeholders between): CB atoms
// `cbDistance` apart along y, CA-CB vectors `angle` degrees apart, turned
// towards each other (`facing`) or away; C - N vectors `backboneAngle` apart.
std::vector<RESIDUE> pairAtSeparationSix(double cbDistance, double angle, bool facing, double backboneAngle) {
    const double delta = (180.0 - angle) / 2.0;
    Point toward = inPlane(90 + delta), back = inPlane(270 - delta);
    if (!facing) std::swap(toward, back);
    const Point cbI = kP, cbJ = kP + Point{0, cbDistance, 0};
    std::vector<RESIDUE> chain(7);
    chain[0] = oriented("ALA", cbI - 1.5 * toward, toward, inPlane(0), 0);
    chain[6] = oriented("ALA", cbJ - 1.5 * back, back, inPlane(backboneAngle), 6);
    return chain;
}

struct ClassCase {
    double cbDistance, angle;
    bool facing;
    double backboneAngle;
    int orientation, direction;
};

TEST_F(DopeXTerm, PairClassesFromBothSides) {
    init("");  // no ESP file: no weight, no early stop
    const ClassCase cases[] = {
        {5.0, 30, true, 45, 1, 1},     // CB close, vectors 30 degrees apart; backbones 45 apart
        {5.0, 150, true, 150, 2, 2},   // facing: the CB atoms are closer than the CA atoms
        {5.0, 150, false, 90, 0, 0},   // turned away: the CA atoms are closer
        {8.0, 30, true, 30, 0, 1},     // beyond the 7 A sphere
        {7.0, 89, true, 121, 1, 2},    // on the sphere counts
        {6.0, 91, true, 119, 2, 0},
        {5.0, 0, true, 0, 1, 1},
        {5.0, 180, true, 180, 2, 2},
    };
    for (const ClassCase& c : cases) {
        const std::vector<RESIDUE> chain = pairAtSeparationSix(c.cbDistance, c.angle, c.facing, c.backboneAngle);
        term.CalculateBurial("AAAAAAA", chain);
        const std::string what = "CB " + std::to_string(c.cbDistance) + " A, " + std::to_string(c.angle) +
                                 " degrees, backbones " + std::to_string(c.backboneAngle);
        EXPECT_EQ(term.cabOrientation(0, 6), c.orientation) << what;
        EXPECT_EQ(term.cabOrientation(6, 0), c.orientation) << what;
        EXPECT_EQ(term.pairDirection(0, 6), c.direction) << what;
        EXPECT_EQ(term.pairDirection(6, 0), c.direction) << what;
        for (std::size_t k = 1; k < 6; ++k) {
            EXPECT_EQ(term.cabOrientation(0, k) + term.pairDirection(0, k) + term.cabOrientation(k, 6), 0) << k;
        }
        EXPECT_EQ(term.cabOrientation(0, 7), 0);  // outside the decoy
    }
}

// Coincident atoms give a zero-length vector: that test is not met (and
// nothing throws), the rest of the classification goes on.
TEST_F(DopeXTerm, ZeroLengthVectorsMeetNoTest) {
    init(espLine("0 1 1\n"));  // ALA: threshold 0, takes part, weight 1
    std::vector<RESIDUE> chain = pairAtSeparationSix(5.0, 30, true, 45);
    EXPECT_EQ(term.CalculateBurial("AAAAAAA", chain), 2.0);  // each CB scan counts the other once
    // Residue 6's CB on its CA.
    Point ca{chain[6].arrAtoms[1].x, chain[6].arrAtoms[1].y, chain[6].arrAtoms[1].z};
    chain[6] = oriented("ALA", ca, Point{0, 0, 0}, inPlane(45), 6);
    EXPECT_EQ(term.CalculateBurial("AAAAAAA", chain), 0.0);
    EXPECT_EQ(term.cabOrientation(0, 6), 0);
    EXPECT_EQ(term.pairDirection(0, 6), 1);
    // Residue 0's C on its N.
    chain = pairAtSeparationSix(5.0, 30, true, 45);
    ca = {chain[0].arrAtoms[1].x, chain[0].arrAtoms[1].y, chain[0].arrAtoms[1].z};
    chain[0] = oriented("ALA", ca, inPlane(165), Point{0, 0, 0}, 0);
    term.CalculateBurial("AAAAAAA", chain);
    EXPECT_EQ(term.pairDirection(0, 6), 0);
    EXPECT_EQ(term.cabOrientation(0, 6), 1);
}

TEST_F(DopeXTerm, ResiduesWithoutCBOrNAreNotClassified) {
    init("");
    std::vector<RESIDUE> chain = pairAtSeparationSix(5.0, 30, true, 45);
    chain[6].deleteAtom("CB");
    term.CalculateBurial("AAAAAAA", chain);
    EXPECT_EQ(term.cabOrientation(0, 6) + term.pairDirection(0, 6) + term.pairDirection(6, 0), 0);
    // Nor has it a CB to scan from: its own row stays unclassified too.
    EXPECT_EQ(term.pairDirection(6, 0), 0);
    chain = pairAtSeparationSix(5.0, 30, true, 45);
    term.CalculateBurial("AAAAAAA", chain);
    EXPECT_EQ(term.pairDirection(0, 6), 1);
    EXPECT_EQ(term.pairDirection(6, 0), 1);
    // A CB the file places at the origin is a CB: presence is not told by
    // coordinates.
    chain[6].arrAtoms[4].x = chain[6].arrAtoms[4].y = chain[6].arrAtoms[4].z = 0.0;
    term.CalculateBurial("AAAAAAA", chain);
    EXPECT_EQ(term.pairDirection(0, 6), 1);
    // Without N a residue is neither a partner nor scans itself.
    chain = pairAtSeparationSix(5.0, 30, true, 45);
    chain[6].deleteAtom("N");
    term.CalculateBurial("AAAAAAA", chain);
    EXPECT_EQ(term.cabOrientation(0, 6) + term.pairDirection(0, 6) + term.pairDirection(6, 0), 0);
}

// Residues 0, 6, 7 and 8 with their CB atoms on a 3 A square and parallel
// CA-CB vectors: every pair is within the sphere, orientation 1.
std::vector<RESIDUE> cluster() {
    std::vector<RESIDUE> chain(9);
    const Point corners[4] = {{0, 0, 0}, {3, 0, 0}, {0, 3, 0}, {3, 3, 0}};
    const int index[4] = {0, 6, 7, 8};
    for (int k = 0; k < 4; ++k)
        chain[index[k]] = oriented("ALA", kP + corners[k] - 1.5 * kZ, kZ, inPlane(0), index[k]);
    return chain;
}

struct BurialCase {
    int minCount, maxCount, threshold, minCBCB;
    double burial;
    std::vector<std::pair<int, int>> unclassified;
};

// ALA takes part with weight 1.  Each CB scan adds one neighbour per
// partner; after each partner the count is compared with the threshold,
// unless it has reached the limit min + max, which ends the scan there.
TEST_F(DopeXTerm, CBScanCountsAndStopsAtTheLimit) {
    const BurialCase cases[] = {
        // Limit 2: every row counts its first partner (1 > 0) and stops at its second.
        {1, 1, 0, 1, 4.0, {{0, 8}, {6, 8}, {7, 8}, {8, 7}}},
        // Limit 3: the third partner is classified, then the scan stops before comparing.
        {1, 2, 0, 1, 8.0, {}},
        {50, 50, 0, 1, 12.0, {}},
        {50, 50, 1, 1, 8.0, {}},  // the count must exceed the threshold
        // Minimum CB_CB distance 0: each residue also meets itself, which
        // compares without classifying (0 > 0 fails only for residue 0, met first).
        {50, 50, 0, 0, 15.0, {}},
    };
    for (const BurialCase& c : cases) {
        ScoringByDopeX t;
        {
            CapturedStreams quiet;
            t.Init(dir.write("c.cfg", espLine(std::to_string(c.threshold) + " 1 1\n") +
                                          "BURIAL MIN ATOM COUNT = " + std::to_string(c.minCount) +
                                          "\nBURIAL MAX ATOM COUNT = " + std::to_string(c.maxCount) +
                                          "\nMinimum CB_CB distance = " + std::to_string(c.minCBCB) + "\n"));
        }
        const std::string what = "limit " + std::to_string(c.minCount + c.maxCount) + ", threshold " +
                                 std::to_string(c.threshold) + ", minimum CB_CB " + std::to_string(c.minCBCB);
        EXPECT_EQ(t.CalculateBurial("AAAAAAAAA", cluster()), c.burial) << what;
        const int members[4] = {0, 6, 7, 8};
        for (int i : members)
            for (int j : members) {
                if (i == j) continue;
                bool stopped = false;
                for (const auto& pair : c.unclassified) stopped = stopped || (pair.first == i && pair.second == j);
                EXPECT_EQ(t.cabOrientation(i, j), stopped ? 0 : 1) << what << ", pair " << i << "-" << j;
                EXPECT_EQ(t.pairDirection(i, j), stopped ? 0 : 1) << what << ", pair " << i << "-" << j;
            }
    }
}

struct BackboneCase {
    const char* what;
    Point cbFromO, sideChain;
    bool withHN;
    int partner;
    double burial;
};

// A glycine (no CB scan) with C at (10,10,10), O 1.2 A along y, N and HN
// far away, and one partner holding only CA and CB (no scans of its own).
// ALA weighs 15, so one counted neighbour (15 > 14) makes the count 1.
TEST_F(DopeXTerm, BackboneScanCountsCBsAlongTheCarbonylOrAmideBond) {
    init(espLine("0 1 15\n"));
    const Point c = kP, o = kP + Point{0, 1.2, 0};
    const BackboneCase cases[] = {
        {"0 degrees, CB nearer than CA", {0, -4, 0}, {0, 1, 0}, true, 3, 1.0},
        {"90 degrees", {0, -4, 0}, {1, 0, 0}, true, 3, 0.0},
        {"180 degrees", {0, 4, 0}, {0, -1, 0}, true, 3, 1.0},
        {"150 degrees", {0, 4, 0}, {-0.5, -std::sqrt(0.75), 0}, true, 3, 1.0},
        {"CA nearer than CB", {0, -4, 0}, {0, -1, 0}, true, 3, 0.0},
        {"CB beyond the sphere", {0, -8, 0}, {0, 1, 0}, true, 3, 0.0},
        {"no HN: no scan", {0, -4, 0}, {0, 1, 0}, false, 3, 0.0},
        {"neighbour in sequence", {0, -4, 0}, {0, 1, 0}, true, 1, 0.0},
        {"two apart", {0, -4, 0}, {0, 1, 0}, true, 2, 1.0},
    };
    for (const BackboneCase& bc : cases) {
        std::vector<AtomSpec> atoms = {{"N", 20, 10, 10}, {"C", c.x, c.y, c.z}, {"O", o.x, o.y, o.z}};
        if (bc.withHN) atoms.push_back({"HN", 21, 10, 10});
        std::vector<RESIDUE> chain(bc.partner + 1);
        chain[0] = residue("GLY", atoms, 0);
        const Point cb = o + bc.cbFromO, ca = cb - 1.5 * bc.sideChain;
        chain[bc.partner] = residue("ALA", {{"CA", ca.x, ca.y, ca.z}, {"CB", cb.x, cb.y, cb.z}}, bc.partner);
        EXPECT_EQ(term.CalculateBurial(std::string("G") + std::string(bc.partner, 'A'), chain), bc.burial) << bc.what;
    }
}

// ---------------------------------------------------------------------------
// Energies.

// Every table t holds CA-CA of residue "A" as the constant t + 1 (60 values
// a record: no "Number of bins" line), so a pair's energy names its table.
class DopeXTables : public DopeXTerm {
protected:
    void SetUp() override {
        std::string config;
        for (int t = 0; t < DopeX::kTables; ++t) config += table(t, record("A", "CA", "A", "CA", constantBins(t + 1.0, 60)));
        init(config);
    }
};

struct EnergyCase {
    const char* what;
    std::string ss;
    int partner;
    double energy;  // the selected table's number + 1, or 0
};

// Residue 0 and its partner, CA atoms 5 A apart, everything between them a
// placeholder: the only pair's energy shows which table it used.
TEST_F(DopeXTables, TableByStructureAndSeparation) {
    const EnergyCase cases[] = {
        {"strand, separation 2", "EEE", 2, 2},
        {"helix with a strand between", "HEH", 2, 19},
        {"helix, separation 2", "HHH", 2, 15},
        {"a turn letter between helices", "HNH", 2, 19},
        {"strand, separation 3", "EEEE", 3, 3},
        {"helix, separation 3", "HHHH", 3, 16},
        {"coil inside a helix", "HHCH", 3, 20},
        {"strand, separation 4", "EEEEE", 4, 4},
        {"helix, separation 4", "HHHHH", 4, 17},
        {"helix ending in a blank", "HHHH ", 4, 21},
        {"blanks, separation 5", "      ", 5, 11},
        {"helices, separation 5", "H    H", 5, 11},
        {"strands without direction class", "E    E", 5, 0},  // CA only: direction 0
        {"neighbours", "EE", 1, 0},
        // A prediction shorter than the chain reads as blanks past its end.
        {"short prediction, separation 2", "HH", 2, 19},
        {"empty prediction", "", 5, 11},
    };
    for (const EnergyCase& c : cases) {
        std::vector<RESIDUE> chain(c.partner + 1);
        chain[0] = residue("ALA", {{"CA", 10, 10, 10}}, 0);
        chain[c.partner] = residue("ALA", {{"CA", 10, 15, 10}}, c.partner);
        EXPECT_NEAR(evaluate(std::string(c.partner + 1, 'A'), c.ss, chain), c.energy, 1e-9) << c.what;
    }
}

// Strand pairs five or more apart take their table from the classes.
TEST_F(DopeXTables, StrandPairsUseDirectionAndOrientation) {
    EXPECT_NEAR(evaluate("AAAAAAA", "E     E", pairAtSeparationSix(5.0, 30, true, 45)), 5.0, 1e-9);     // 4
    EXPECT_NEAR(evaluate("AAAAAAA", "E     E", pairAtSeparationSix(5.0, 150, true, 150)), 9.0, 1e-9);   // 8
    EXPECT_NEAR(evaluate("AAAAAAA", "E     E", pairAtSeparationSix(8.0, 30, true, 150)), 10.0, 1e-9);   // 9
    EXPECT_NEAR(evaluate("AAAAAAA", "E     E", pairAtSeparationSix(5.0, 30, true, 90)), 0.0, 1e-9);     // none
    EXPECT_NEAR(evaluate("AAAAAAA", "H     E", pairAtSeparationSix(5.0, 150, true, 150)), 13.0, 1e-9);  // 12
}

struct RuleCase {
    const char* what;
    bool minimize;
    std::string atom;   // the atom of both residues that the table fills
    int separation;
    double value;       // the table's constant
    bool close;         // CB atoms 5 A apart (orientation 1) or 8 A (orientation 0)
    char partnerLetter; // A takes part in the ESP file, R does not
    int minCBCB;
    double energy;
};

// One scored atom pair (`atom` of residue 0 with `atom` of the partner)
// under the pair rule; CB_CB coefficient 0.5.
TEST_F(DopeXTerm, PairRule) {
    const RuleCase cases[] = {
        {"off: everything counts", false, "N", 8, -1.2, true, 'A', 1, -1.2},
        {"N-N attractive", true, "N", 8, -1.2, true, 'A', 1, 0.0},
        {"N-N above 3", true, "N", 8, 3.5, true, 'A', 1, 3.5},
        {"N-N at 3", true, "N", 8, 3.0, true, 'A', 1, 0.0},
        {"CB-CB between 0 and 1", true, "CB", 8, 0.4, true, 'A', 1, 0.0},
        {"CB-CB at 1", true, "CB", 8, 1.0, true, 'A', 1, 0.0},
        {"CB-CB above 1", true, "CB", 8, 1.5, true, 'A', 1, 1.5},
        {"CB-CB attractive, same side, both take part", true, "CB", 8, -2.0, true, 'A', 1, -1.0},
        {"CB-CB attractive, orientation 0", true, "CB", 8, -2.0, false, 'A', 1, -2.0},
        {"CB-CB attractive, partner takes no part", true, "CB", 8, -2.0, true, 'R', 1, -2.0},
        {"CB-CB attractive, closer than the CB_CB minimum", true, "CB", 8, -2.0, true, 'A', 9, -2.0},
        {"CB-CB at separation 4 is an ordinary pair", true, "CB", 4, -2.0, true, 'A', 1, 0.0},
        {"CB-CB at separation 4 above 3", true, "CB", 4, 3.5, true, 'A', 1, 3.5},
    };
    for (const RuleCase& c : cases) {
        ScoringByDopeX t;
        std::string config = std::string("Minimize CB_CB only = ") + (c.minimize ? "yes" : "no") +
                             "\nCB_CB coefficient = 0.5\nMinimum CB_CB distance = " + std::to_string(c.minCBCB) +
                             "\nNumber of bins = 30\n" + espLine("0 1 0\n0 0 0\n");
        const std::string records = record("A", c.atom, "A", c.atom, constantBins(c.value)) +
                                    record("A", c.atom, "R", c.atom, constantBins(c.value));
        for (int tableNumber : {3, 10, 11, 12, 20}) config += table(tableNumber, records);
        {
            CapturedStreams quiet;
            t.Init(dir.write("rule.cfg", config));
        }
        // The 7-entry geometry, stretched to the separation asked for.
        std::vector<RESIDUE> two = pairAtSeparationSix(c.close ? 5.0 : 8.0, 30, true, 45);
        std::vector<RESIDUE> chain(c.separation + 1);
        chain[0] = two[0];
        chain[c.separation] = two[6];
        std::string seq(c.separation + 1, 'A'), ss;
        seq[c.separation] = c.partnerLetter;
        EXPECT_NEAR(t.evaluate(seq, ss, chain, 0), c.energy, 1e-9) << c.what;
    }
}

// CA atoms of residues 0..4, 3.8 A apart on a line, and HN/SG pseudo-atoms
// the tables also name (but the term never scores).
TEST_F(DopeXTerm, WindowCoefficientAndSkippedAtoms) {
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 5; ++i)
        chain.push_back(residue("ALA", {{"CA", 3.8 * i, 1, 1}, {"HN", 3.8 * i, 2, 1}, {"SG", 3.8 * i, 3, 1}}, i));
    struct {
        std::string config;
        int bins;
        double energy;
    } cases[] = {
        // Separations 2 and 3 within 15 A: (0,2) (1,3) (2,4) (0,3) (1,4); (0,4) lies 15.2 A apart.
        {"", 30, 5.0},
        {"Minimum chain distance = 3\n", 30, 2.0},
        {"Maximum chain distance = 2\n", 30, 3.0},
        {"Energy coefficient = 2.0\n", 30, 10.0},
        // A cutoff beyond 15 A still stops at 15 A.
        {"Distance cutoff = 20\n", 40, 5.0},
    };
    for (const auto& c : cases) {
        const std::string records = record("A", "CA", "A", "CA", constantBins(1.0, c.bins)) +
                                    record("A", "HN", "A", "HN", constantBins(100.0, c.bins)) +
                                    record("A", "SG", "A", "CA", constantBins(100.0, c.bins));
        std::string config = c.config + "Number of bins = " + std::to_string(c.bins) + "\n";
        for (int t : {10, 18, 19, 20}) config += table(t, records);
        ScoringByDopeX t;
        {
            CapturedStreams quiet;
            t.Init(dir.write("w.cfg", config));
        }
        std::string seq = "AAAAA", ss;
        std::vector<RESIDUE> residues = chain;
        EXPECT_NEAR(t.evaluate(seq, ss, residues, 0), c.energy, 1e-9) << c.config;
    }
    // With that cutoff the potential itself scores 16 A.
    ScoringByDopeX wide;
    {
        CapturedStreams quiet;
        wide.Init(dir.write("w.cfg", "Distance cutoff = 20\nNumber of bins = 40\n" +
                                         table(10, record("A", "CA", "A", "CA", constantBins(1.0, 40)))));
    }
    EXPECT_DOUBLE_EQ(wide.dopeX.calcAtomDOPE("A", "CA", "A", "CA", 16.0, 5, 0, 0, 2, 2, 2, 2, 2), 1.0);
}

TEST_F(DopeXTerm, OneResidueScoresZeroAndBurialIsKeptOnlyWithAPenalty) {
    init(espLine("0 1 1\n"));
    std::vector<RESIDUE> one{residue("ALA", {{"CA", 1, 1, 1}})};
    EXPECT_EQ(evaluate("A", "", one), 0.0);
    EXPECT_TRUE(term.residueEnergies.empty());
    EXPECT_EQ(term.termName, "dopeX");
    EXPECT_EQ(evaluate("AAAAAAA", "", pairAtSeparationSix(5.0, 30, true, 45)), 0.0);
    EXPECT_EQ(term.burialScore, 0);
    ScoringByDopeX penalised;
    {
        CapturedStreams quiet;
        EXPECT_EQ(penalised.Init(dir.write("p.cfg", espLine("0 1 1\n") + "PENALTY COEFFICIENT = 0.1\n")), 1);
    }
    std::string seq = "AAAAAAA", ss;
    std::vector<RESIDUE> chain = pairAtSeparationSix(5.0, 30, true, 45);
    penalised.evaluate(seq, ss, chain, 0);
    EXPECT_EQ(penalised.burialScore, 2);
}

// ---------------------------------------------------------------------------
// A real structure.

TEST(DopeXReal, EnergyMatchesThePlainRecomputationBitForBit) {
    TempDir dir;
    std::string seq, padded;
    const std::vector<RESIDUE> bpti = completedStructure(testing_support::dataFile("bpti.pdb"), seq, padded);
    ASSERT_EQ(bpti.size(), 58u);
    for (const std::string& extra :
         {std::string(""), std::string("Minimize CB_CB only = yes\nCB_CB coefficient = 0.25\nMinimum CB_CB distance = 6\n"),
          std::string("Minimum chain distance = 3\nMaximum chain distance = 20\nEnergy coefficient = 1.5\n")}) {
        // Tables whose values end in runs of zeros (of 14 to 18 bins: pairs
        // 7 to 9 A apart and farther read 0) as well as tables without.
        for (int zeroTail : {0, 18}) {
            ScoringByDopeX term;
            {
                CapturedStreams quiet;
                term.Init(dir.write("real.cfg", realConfig(dir, extra, zeroTail)));
            }
            for (const std::string& ss : {bptiStructure(), std::string(""), bptiStructure().substr(0, 30)}) {
                std::vector<RESIDUE> residues = bpti;
                std::string s = seq, structure = ss;
                const double e = term.evaluate(s, structure, residues, 0);
                EXPECT_GT(std::fabs(e), 1.0) << extra;
                EXPECT_EQ(e, referenceEnergy(term, seq, ss, bpti)) << extra << " / " << ss << " / " << zeroTail;
            }
        }
    }
}

// The classification and burial count as the description states them,
// residue by residue over the whole vector, with RESIDUE::getAtom, BBQ::dist
// and angleDegrees.
struct Classes {
    std::vector<std::vector<int>> direction, orientation;
    double burial = 0.0;
};

Classes referenceClasses(const ScoringByDopeX& term, const std::string& sequence,
                         const std::vector<RESIDUE>& residues) {
    const std::size_t n = residues.size();
    Classes out;
    out.direction.assign(n, std::vector<int>(n, 0));
    out.orientation.assign(n, std::vector<int>(n, 0));
    const std::string letters = "ARNDCQEGHILKMFPSTWYV";
    const auto esp = [&](std::size_t k, int column) {
        const std::size_t type = k < sequence.size() ? letters.find(sequence[k]) : std::string::npos;
        return type == std::string::npos ? 0 : term.dopeX.espRows[type][column];
    };
    const auto origin = [](const ATOM& a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; };
    const auto vec = [](const ATOM& to, const ATOM& from) { return toVec3f(to) - toVec3f(from); };
    const long long limit = static_cast<long long>(term.burialMinAtomCount) + term.burialMaxAtomCount;
    for (std::size_t i = 0; i < n; ++i) {
        long long nCB = 0, nBB = 0;
        const RESIDUE& ri = residues[i];
        for (const ATOM& atom : ri.arrAtoms) {
            if (atom.name == "CB") {
                const ATOM ca = ri.getAtom("CA"), c = ri.getAtom("C"), nI = ri.getAtom("N");
                if (origin(c) || origin(nI)) continue;
                for (std::size_t j = 0; j < n; ++j) {
                    const long long sep = i > j ? i - j : j - i;
                    if (sep < term.minCBCBDistance) continue;
                    const RESIDUE& rj = residues[j];
                    const ATOM cbJ = rj.getAtom("CB"), caJ = rj.getAtom("CA"), cJ = rj.getAtom("C"),
                               nJ = rj.getAtom("N");
                    if (origin(cbJ) || origin(nJ)) continue;
                    const double dCA = BBQ::dist(caJ, ca);
                    if (j != i) {
                        const double dCB = BBQ::dist(cbJ, atom);
                        double a1 = 0, a2 = 0;
                        const bool d1 = angleDegrees(vec(c, nI), vec(cJ, nJ), a1);
                        const bool d2 = angleDegrees(vec(atom, ca), vec(cbJ, caJ), a2);
                        if (d2 && dCB <= term.burialSphereRadius && a2 < 90) {
                            out.orientation[i][j] = 1;
                            if (esp(j, 1) == 1) nCB += esp(j, 2);
                        } else if (d2 && dCB <= term.burialSphereRadius && a2 >= 90 && dCA - dCB > 0) {
                            out.orientation[i][j] = 2;
                        }
                        if (d1 && a1 < 60) out.direction[i][j] = 1;
                        if (d1 && a1 > 120) out.direction[i][j] = 2;
                        if (nCB >= limit) break;
                    }
                    if (esp(i, 0) < nCB) out.burial += 1.0;
                }
            } else if (atom.name == "O" || atom.name == "N") {
                const ATOM c = ri.getAtom("C"), o = ri.getAtom("O"), hn = ri.getAtom("HN"), nI = ri.getAtom("N");
                if (!((hn.name.empty() && origin(hn)) || (nI.name.empty() && origin(nI)))) {
                    const Vec3f bond = atom.name == "O" ? vec(o, c) : vec(hn, nI);
                    for (std::size_t j = 0; j < n; ++j) {
                        const long long sep = i > j ? i - j : j - i;
                        if (sep <= term.minCBCBDistance) continue;
                        const ATOM caJ = residues[j].getAtom("CA"), cbJ = residues[j].getAtom("CB");
                        if (j == i || cbJ.name.empty()) continue;
                        const double d1 = BBQ::dist(caJ, atom), d2 = BBQ::dist(cbJ, atom);
                        double a3 = 0;
                        const bool defined = angleDegrees(vec(cbJ, caJ), bond, a3);
                        if (defined && d2 <= term.burialSphereRadius && d2 < d1 && (a3 < 60 || a3 > 120))
                            nBB += esp(j, 2);
                        if (nBB >= limit) break;
                    }
                }
                if (nCB >= limit) break;
            }
        }
        if (nBB > 14) out.burial += 1.0;
    }
    return out;
}

// Real chains (one numbered from 22, with placeholders before it), an ESP
// file whose weights end some scans early, and minimum CB_CB distances of 1, 0 and 3.
TEST(DopeXReal, ClassesAndBurialMatchThePlainRecomputation) {
    TempDir dir;
    std::string esp;
    for (int r = 0; r < 20; ++r) esp += std::to_string(r % 5) + " " + std::to_string(r % 3 != 0) + " " + std::to_string(1 + r % 4) + "\n";
    dir.write("esp.par", esp);
    const struct {
        const char* pdb;
        bool gap;
    } structures[] = {{"bpti.pdb", false}, {"ldh_1a5z_A_backbone.pdb", false}, {"bpti.pdb", true}};
    for (const auto& structure : structures)
        for (const std::string& extra : {std::string("BURIAL SPHERE RADIUS = 8\n"),
                                         std::string("Minimum CB_CB distance = 0\nBURIAL MAX ATOM COUNT = 6\n"),
                                         std::string("BURIAL MIN ATOM COUNT = 2\nBURIAL MAX ATOM COUNT = 3\n"),
                                         std::string("Minimum CB_CB distance = 3\n")}) {
            ScoringByDopeX term;
            {
                CapturedStreams quiet;
                term.Init(dir.write("c.cfg", "ESP file = " + dir.file("esp.par") + "\n" + extra));
            }
            const std::string pdb = std::string(structure.pdb) + (structure.gap ? " with a gap" : "");
            std::string seq, ss;
            std::vector<RESIDUE> residues = completedStructure(testing_support::dataFile(structure.pdb), seq, ss);
            if (structure.gap) {
                // Three placeholders inside the chain: separations still count them.
                residues.insert(residues.begin() + 20, 3, RESIDUE());
                seq.insert(20, 3, ' ');
            }
            const double burial = term.CalculateBurial(seq, residues);
            const Classes expected = referenceClasses(term, seq, residues);
            EXPECT_EQ(burial, expected.burial) << pdb << " " << extra;
            EXPECT_GT(burial, 0.0) << pdb << " " << extra;
            int mismatches = 0, classified = 0;
            for (std::size_t i = 0; i < residues.size(); ++i)
                for (std::size_t j = 0; j < residues.size(); ++j) {
                    classified += expected.orientation[i][j] != 0;
                    mismatches += term.pairDirection(i, j) != expected.direction[i][j] ||
                                  term.cabOrientation(i, j) != expected.orientation[i][j];
                }
            EXPECT_EQ(mismatches, 0) << pdb << " " << extra;
            EXPECT_GT(classified, 100) << pdb << " " << extra;
        }
}

TEST(DopeXReal, EnergyIsUnchangedByARigidMotion) {
    TempDir dir;
    std::string seq, padded;
    const std::vector<RESIDUE> bpti = completedStructure(testing_support::dataFile("bpti.pdb"), seq, padded);
    ScoringByDopeX term;
    {
        CapturedStreams quiet;
        term.Init(dir.write("real.cfg", realConfig(dir, "Minimize CB_CB only = yes\n")));
    }
    std::vector<RESIDUE> first = bpti, second = bpti;
    testing_support::moveRigidly(second);
    ASSERT_GT(std::fabs(second[10].arrAtoms[0].x - first[10].arrAtoms[0].x), 1.0);
    std::string s1 = seq, s2 = seq, ss1 = bptiStructure(), ss2 = bptiStructure();
    const double e1 = term.evaluate(s1, ss1, first, 0);
    const double e2 = term.evaluate(s2, ss2, second, 0);
    EXPECT_GT(std::fabs(e1), 1.0);
    EXPECT_NEAR(e1, e2, 1e-6 * std::fabs(e1));
}

}  // namespace
