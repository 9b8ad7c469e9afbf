// The BMK term on hand-built bond geometries: which pairs are scored, the
// row chosen from the predicted secondary structure, the burial penalty
// and the per-residue energies.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "bmk_scoring.h"
#include "hbond_fixtures.h"
#include "test_support.h"

using hbond_fixtures::atomAt;
using hbond_fixtures::residueAt;
using hbond_fixtures::writeBMKTables;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

const double kRadian = std::acos(-1.0) / 180.0;
constexpr double kScale = 0.0015 * 50;

struct Bond {
    double delta = 2.0, theta = 160.0, psi = 150.0;
};

// The acceptor's C=O and the donor's N-H with the given geometry: O at
// (0, 3, 4) and H at (-delta, 3, 4) (so that the distance is delta to the
// last bit), C placed at angle psi from the O...H line, N at angle theta.
RESIDUE acceptorOf(const Bond& b, int seq, const std::string& name = "ALA") {
    const double cx = -1.23 * std::cos(b.psi * kRadian), cy = 3 - 1.23 * std::sin(b.psi * kRadian);
    return residueAt(name, seq, {atomAt("CA", cx - 0.9, cy + 1.1, 4.6), atomAt("C", cx, cy, 4), atomAt("O", 0, 3, 4)});
}

RESIDUE donorOf(const Bond& b, int seq, const std::string& name = "ALA") {
    const double hx = -b.delta;
    return residueAt(name, seq,
                     {atomAt("N", hx + 1.01 * std::cos(b.theta * kRadian), 3, 4 + 1.01 * std::sin(b.theta * kRadian)),
                      atomAt("HN", hx, 3, 4)});
}

// Tables: delta bin k = k + 1000 row, theta and psi bin k = k, chi 0.
// Between the end centres a bond then scores
// 1000 row + (delta - 1.425) / 0.05 + (theta - 2.5) / 5 + (psi - 2.5) / 5.
double expectedPair(int row, const Bond& b) {
    return 1000.0 * row + (b.delta - 1.425) / 0.05 + (b.theta - 2.5) / 5 + (b.psi - 2.5) / 5;
}

class BMKTerm : public ::testing::Test {
protected:
    void init(const std::string& extra = "", const std::function<double(int, int, int)>& table = ramp) {
        const std::string cfg = dir.write("bmk.cfg", writeBMKTables(dir, "t", table) + extra);
        term = ScoringByBMKHBBond();  // Init runs once per term
        CapturedStreams quiet;
        EXPECT_EQ(term.Init(cfg, confidence), 1);
    }
    static double ramp(int t, int r, int k) {
        if (t == 0) return k + 1000.0 * r;
        return t == 1 ? 0.0 : k;
    }
    double evaluate(std::vector<RESIDUE>& residues, std::string ss = "") {
        std::string seq;
        return term.evaluate(seq, ss, residues, 0);
    }

    int confidence[4096] = {};
    TempDir dir;
    ScoringByBMKHBBond term;
};

TEST_F(BMKTerm, BondEnergyFollowsTheGeometry) {
    init();
    const Bond bonds[] = {{2.0, 160, 150}, {1.8, 120, 100}, {2.5, 95, 170}, {2.22, 177, 80}};
    for (const Bond& b : bonds) {
        const RESIDUE acceptor = acceptorOf(b, 0), donor = donorOf(b, 5);
        EXPECT_NEAR(term.calcResidueBMKHBBond(acceptor, donor, true, 2, 2), expectedPair(2, b), 1e-3)
            << b.delta << " " << b.theta << " " << b.psi;
        EXPECT_EQ(term.calcResidueBMKHBBond(acceptor, donor, false, 2, 2), 0.0);
        std::vector<RESIDUE> residues = {acceptor, donor};
        EXPECT_NEAR(evaluate(residues), expectedPair(2, b) * kScale, 1e-4);
    }
}

TEST_F(BMKTerm, WindowsOnTheMeasuredGeometry) {
    init();
    struct Case {
        Bond bond;
        bool scored;
    };
    const Case cases[] = {
        {{1.6, 160, 150}, false}, {{1.69, 160, 150}, false}, {{1.7, 160, 150}, true},
        {{2.6, 160, 150}, true},  {{2.61, 160, 150}, false}, {{2.0, 84.9, 150}, false},
        {{2.0, 85.1, 150}, true}, {{2.0, 160, 74.9}, false}, {{2.0, 160, 75.1}, true},
    };
    for (const Case& c : cases) {
        const double e = term.calcResidueBMKHBBond(acceptorOf(c.bond, 0), donorOf(c.bond, 4), true, 2, 2);
        EXPECT_NEAR(e, c.scored ? expectedPair(2, c.bond) : 0.0, 1e-3)
            << c.bond.delta << " " << c.bond.theta << " " << c.bond.psi;
    }
}

// Textbook dihedral of four points (independent of the code under test).
double referenceDihedral(const ATOM& p0, const ATOM& p1, const ATOM& p2, const ATOM& p3) {
    const double b1[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z}, b2[3] = {p2.x - p1.x, p2.y - p1.y, p2.z - p1.z},
                 b3[3] = {p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
    auto cross = [](const double* a, const double* b, double* out) {
        out[0] = a[1] * b[2] - a[2] * b[1];
        out[1] = a[2] * b[0] - a[0] * b[2];
        out[2] = a[0] * b[1] - a[1] * b[0];
    };
    auto dot = [](const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    double n1[3], n2[3], c23[3];
    cross(b1, b2, n1);
    cross(b2, b3, n2);
    cross(b2, b3, c23);
    return std::atan2(std::sqrt(dot(b2, b2)) * dot(b1, c23), dot(n1, n2)) / kRadian;
}

TEST_F(BMKTerm, ChiIsTheTorsionFromCAOverCAndOToH) {
    // Only the chi table counts: bin k = k, so chi scores (chi + 177.5) / 5.
    init("", [](int t, int, int k) { return t == 1 ? static_cast<double>(k) : 0.0; });
    for (double psi : {100.0, 150.0}) {
        const Bond b{2.0, 160, psi};
        const RESIDUE acceptor = acceptorOf(b, 0), donor = donorOf(b, 5);
        const double chi = referenceDihedral(acceptor.getAtom("CA"), acceptor.getAtom("C"), acceptor.getAtom("O"),
                                             donor.getAtom("HN"));
        ASSERT_GT(std::fabs(chi), 10.0);
        EXPECT_NEAR(term.calcResidueBMKHBBond(acceptor, donor, true, 2, 2), (chi + 177.5) / 5, 1e-3) << psi;
    }
}

TEST_F(BMKTerm, SeparationIsCountedInReadingOrder) {
    for (const char* extra : {"", "MIN CHAIN DIST = 5\n"}) {
        init(extra);
        const int limit = std::string(extra).empty() ? 3 : 5;
        const Bond b;
        for (int separation = 0; separation <= 7; ++separation) {
            const double e = term.calcResidueBMKHBBond(acceptorOf(b, 10), donorOf(b, 10 + separation), true, 2, 2);
            EXPECT_NEAR(e, separation > limit ? expectedPair(2, b) : 0.0, 1e-3) << extra << separation;
            // |seq difference| counts, either way round.
            const double back = term.calcResidueBMKHBBond(acceptorOf(b, 10 + separation), donorOf(b, 10), true, 2, 2);
            EXPECT_NEAR(back, e, 1e-12);
        }
    }
}

TEST_F(BMKTerm, MissingOrCoincidingAtomsFormNoBond) {
    init();
    const Bond b;
    struct Case {
        const char* why;
        std::function<void(RESIDUE& acceptor, RESIDUE& donor)> change;
    };
    const Case cases[] = {
        {"donor without HN", [](RESIDUE&, RESIDUE& d) { d.deleteAtom("HN"); }},
        {"HN at the origin", [](RESIDUE&, RESIDUE& d) { d.arrAtoms[1] = atomAt("HN", 0, 0, 0); }},
        {"acceptor without O", [](RESIDUE& a, RESIDUE&) { a.deleteAtom("O"); }},
        {"donor without N", [](RESIDUE&, RESIDUE& d) { d.deleteAtom("N"); }},
        {"acceptor without C", [](RESIDUE& a, RESIDUE&) { a.deleteAtom("C"); }},
        {"acceptor without CA", [](RESIDUE& a, RESIDUE&) { a.deleteAtom("CA"); }},
        {"N on top of H", [](RESIDUE&, RESIDUE& d) { d.arrAtoms[0] = atomAt("N", -2.0, 3, 4); }},
        {"C on top of O", [](RESIDUE& a, RESIDUE&) { a.arrAtoms[1] = atomAt("C", 0, 3, 4); }},
    };
    for (const Case& c : cases) {
        RESIDUE acceptor = acceptorOf(b, 0), donor = donorOf(b, 6);
        ASSERT_NEAR(term.calcResidueBMKHBBond(acceptor, donor, true, 2, 2), expectedPair(2, b), 1e-3);
        c.change(acceptor, donor);
        EXPECT_EQ(term.calcResidueBMKHBBond(acceptor, donor, true, 2, 2), 0.0) << c.why;
        std::vector<RESIDUE> residues = {acceptor, donor};
        EXPECT_EQ(evaluate(residues), 0.0) << c.why;
    }
}

// An O at the origin with the donor's H 2 A away would otherwise score.
// Presence is what the residue holds: an O the file places at the origin
// bonds as it would anywhere, and an absent O bonds with nothing.
TEST_F(BMKTerm, AnOxygenAtTheOriginIsAnOxygen) {
    init();
    const Bond b;
    RESIDUE acceptor = acceptorOf(b, 0), donor = donorOf(b, 6);
    for (RESIDUE* r : {&acceptor, &donor})
        for (ATOM& atom : r->arrAtoms) atom.y -= 3, atom.z -= 4;  // O to (0, 0, 0)
    ASSERT_EQ(acceptor.getAtom("O").x, 0.0);
    ASSERT_EQ(acceptor.getAtom("O").z, 0.0);
    EXPECT_NEAR(term.calcResidueBMKHBBond(acceptor, donor, true, 2, 2), expectedPair(2, b), 1e-3);
    acceptor.deleteAtom("O");
    EXPECT_EQ(term.calcResidueBMKHBBond(acceptor, donor, true, 2, 2), 0.0);
}

TEST_F(BMKTerm, OnlyTheEarlierResidueAccepts) {
    init();
    const Bond b;
    // Entry 0 holds the N-H, entry 1 the C=O: the donor comes first.
    std::vector<RESIDUE> residues = {donorOf(b, 0), acceptorOf(b, 6)};
    EXPECT_EQ(evaluate(residues), 0.0);
    std::vector<RESIDUE> forward = {acceptorOf(b, 0), donorOf(b, 6)};
    EXPECT_NEAR(evaluate(forward), expectedPair(2, b) * kScale, 1e-4);
}

TEST_F(BMKTerm, PredictedStructureChoosesTheRowAndConfidenceTheHelices) {
    const Bond b;
    struct Case {
        std::string ss;
        int acceptorConfidence, donorConfidence;
        int row;  // -1: pair skipped
    };
    const Case cases[] = {
        {"HH", 7, 7, 0},   {"HH", 9, 9, 0},  {"EE", 0, 0, 1},  {"HE", 7, 0, 2}, {"EH", 0, 7, 2},
        {"CC", 0, 0, 2},   {"  ", 0, 0, 2},  {"", 0, 0, 2},    {"E", 0, 0, 2},  {"HH", 6, 9, -1},
        {"HH", 9, 6, -1},  {"HC", 6, 0, -1}, {"CH", 0, 6, -1}, {"hh", 0, 0, 2}, {"EE", 9, 9, 1},
    };
    for (const Case& c : cases) {
        confidence[0] = c.acceptorConfidence;
        confidence[1] = c.donorConfidence;
        init();
        std::vector<RESIDUE> residues = {acceptorOf(b, 0), donorOf(b, 5)};
        const double expected = c.row < 0 ? 0.0 : expectedPair(c.row, b) * kScale;
        EXPECT_NEAR(evaluate(residues, c.ss), expected, 1e-4)
            << "'" << c.ss << "' " << c.acceptorConfidence << " " << c.donorConfidence;
    }
}

TEST_F(BMKTerm, PositionsBeyondTheConfidenceArrayHaveConfidenceZero) {
    const Bond b;
    for (const char* prediction : {"H", "E"}) {
        init();
        std::vector<RESIDUE> residues(4100);
        residues[4097] = acceptorOf(b, 0);
        residues[4099] = donorOf(b, 8);
        const std::string ss = std::string(4097, 'C') + prediction + "C" + prediction;
        const double expected = std::string(prediction) == "H" ? 0.0 : expectedPair(1, b) * kScale;
        EXPECT_NEAR(evaluate(residues, ss), expected, 1e-4) << prediction;
    }
}

TEST_F(BMKTerm, EnergyCoefficientScalesTheSum) {
    init("ENERGY COEFFICIENT = 2.5\n");
    const Bond b;
    std::vector<RESIDUE> residues = {acceptorOf(b, 0), donorOf(b, 5), acceptorOf(b, 9)};
    EXPECT_NEAR(evaluate(residues), 2.5 * expectedPair(2, b) * kScale, 1e-4);
}

// Entries 0 and 2 accept from entry 4's N-H (seq 0, 8 and 12: 12 and 4
// apart), entries 1 and 3 are placeholders.
TEST_F(BMKTerm, PerResidueEntriesStartFromZeroForEveryDecoy) {
    init("ENERGY COEFFICIENT = 2\n");
    const Bond b;
    term.residueOutput = 1;
    std::vector<RESIDUE> first = {acceptorOf(b, 0), RESIDUE(), acceptorOf(b, 8), RESIDUE(), donorOf(b, 12)};
    evaluate(first);
    ASSERT_EQ(term.residueEnergies.size(), 5u);
    const double pair = expectedPair(2, b);
    EXPECT_NEAR(term.residueEnergies[0], 2 * pair, 1e-3);
    EXPECT_EQ(term.residueEnergies[1], 0.0);
    EXPECT_NEAR(term.residueEnergies[2], 2 * pair, 1e-3);
    EXPECT_EQ(term.residueEnergies[4], 0.0);
    // A shorter decoy whose last entry was scored in the first one.
    std::vector<RESIDUE> second = {acceptorOf(b, 0), RESIDUE(), donorOf(b, 1)};
    EXPECT_EQ(evaluate(second), 0.0);
    ASSERT_EQ(term.residueEnergies.size(), 3u);
    for (double e : term.residueEnergies) EXPECT_EQ(e, 0.0);
}

TEST_F(BMKTerm, EmptyAndSingleResidueDecoysScoreZero) {
    init();
    term.residueOutput = 1;
    std::vector<RESIDUE> none;
    EXPECT_EQ(evaluate(none), 0.0);
    EXPECT_TRUE(term.residueEnergies.empty());
    std::vector<RESIDUE> one = {acceptorOf(Bond(), 0)};
    EXPECT_EQ(evaluate(one), 0.0);
    EXPECT_EQ(term.residueEnergies, std::vector<double>{0.0});
}

// Burial: residue 0's O at (0, 0, 30) and N at (0, 0, -30), other residues'
// CB atoms 5 A from the O.  With the defaults (7 A, 5 and 20) k CB atoms
// give 0 up to 5 and min(1, (k - 5) / 20) above.
RESIDUE withCB(double x, double y, double z, const std::string& name = "ALA") {
    return residueAt(name, 1, {atomAt("CA", x + 0.5, y + 0.5, z), atomAt("CB", x, y, z)});
}

std::vector<RESIDUE> buriedOxygen(int neighbours) {
    std::vector<RESIDUE> residues = {residueAt("ALA", 0, {atomAt("O", 0, 0, 30), atomAt("N", 0, 0, -30)})};
    for (int k = 0; k < neighbours; ++k) {
        const double a = k * 0.7;
        residues.push_back(withCB(5 * std::cos(a) * std::sin(0.3 + k * 0.1), 5 * std::sin(a) * std::sin(0.3 + k * 0.1),
                                  30 + 5 * std::cos(0.3 + k * 0.1)));
    }
    return residues;
}

TEST_F(BMKTerm, BurialCountsOtherResiduesCBAtoms) {
    init();
    struct Case {
        int neighbours;
        double burial;
    };
    const Case cases[] = {{0, 0}, {5, 0}, {6, 0.05}, {15, 0.5}, {24, 0.95}, {25, 1}, {40, 1}};
    for (const Case& c : cases) {
        term.CalculateBurial(buriedOxygen(c.neighbours));
        EXPECT_NEAR(term.oxygenBurial[0], c.burial, 1e-12) << c.neighbours;
        EXPECT_EQ(term.nitrogenBurial[0], 0.0);
    }
}

TEST_F(BMKTerm, BurialIgnoresResiduesWithoutACB) {
    init();
    std::vector<RESIDUE> residues = buriedOxygen(6);  // burial 0.05
    // More within reach that must not count: a glycine (no CB), an ALA
    // whose file gave no CB, placeholders, and the residue's own CB.
    residues.push_back(residueAt("GLY", 1, {atomAt("CA", 0, 0, 26)}));
    residues.push_back(RESIDUE());
    residues.push_back(residueAt("ALA", 1, {atomAt("CA", 0, 0.5, 29.0)}));
    residues[0].addAtom(atomAt("CB", 0, 0, 28));
    term.CalculateBurial(residues);
    EXPECT_NEAR(term.oxygenBurial[0], 0.05, 1e-12);
    // An O next to the origin with one CB there: a CB the file places at
    // the origin is a CB, and buries it.
    term.burialMinAtomCount = 0;
    std::vector<RESIDUE> nearOrigin = {residueAt("ALA", 0, {atomAt("O", 0, 0, 1.0)}),
                                       residueAt("ALA", 1, {atomAt("CA", 0, 0.5, 3.0), atomAt("CB", 0, 0, 0)})};
    term.CalculateBurial(nearOrigin);
    EXPECT_NEAR(term.oxygenBurial[0], 1.0 / 20, 1e-12);
}

TEST_F(BMKTerm, BurialSphereIsInclusive) {
    init("BURIAL SPHERE RADIUS = 5\nBURIAL MIN ATOM COUNT = 0\nBURIAL MAX ATOM COUNT = 4\n");
    std::vector<RESIDUE> residues = {residueAt("ALA", 0, {atomAt("N", 1, 2, 3)}), withCB(1, 2, 8), withCB(1, 2, -2.0001)};
    term.CalculateBurial(residues);
    EXPECT_EQ(term.nitrogenBurial[0], 0.25);  // exactly 5 A counts, 5.0001 does not
}

// "PENALTY COEFFICIENT" 1, referenceMinimum -2 (delta tables all -2, the
// rest 0), one fully buried N and one fully buried O, no HN anywhere: the
// penalty part is 1 x (2 x -0.5 x -2) x 0.075 = 0.15.
TEST_F(BMKTerm, PenaltyChargesBuriedBackboneAtoms) {
    init("PENALTY COEFFICIENT = 1\n", [](int t, int, int) { return t == 0 ? -2.0 : 0.0; });
    ASSERT_EQ(term.referenceMinimum, -2.0);
    std::vector<RESIDUE> residues = buriedOxygen(25);
    residues[0].deleteAtom("N");
    residues[0].addAtom(atomAt("N", 0, 0, 30.5));
    term.residueOutput = 1;
    EXPECT_NEAR(evaluate(residues), 0.15, 1e-12);
    // The per-residue entry loses penaltyCoefficient x burial.
    EXPECT_NEAR(term.residueEnergies[0], -2.0, 1e-12);

    init("", [](int t, int, int) { return t == 0 ? -2.0 : 0.0; });
    EXPECT_EQ(evaluate(residues), 0.0);
}

// The two parts of the energy stay in the term: one bond scoring -2 (the
// delta tables) with "ENERGY COEFFICIENT" 2 gives hbondEnergy
// 2 x -2 x 0.075 = -0.3; the buried N and O of residue 0 give hbondPenalty
// 0.15 as above, kept without the penalty coefficient (3), which only the
// total applies: -0.3 + 3 x 0.15 = 0.15.
TEST_F(BMKTerm, PartsOfTheEnergyAreKeptInTheTerm) {
    const auto deltaOnly = [](int t, int, int) { return t == 0 ? -2.0 : 0.0; };
    std::vector<RESIDUE> residues = buriedOxygen(25);
    residues[0].deleteAtom("N");
    residues[0].addAtom(atomAt("N", 0, 0, 30.5));
    const Bond b;
    residues.push_back(acceptorOf(b, 100));
    residues.push_back(donorOf(b, 110));
    struct Case {
        std::string config;
        double total;
    };
    const Case cases[] = {{"ENERGY COEFFICIENT = 2\nPENALTY COEFFICIENT = 3\n", 0.15},
                          {"ENERGY COEFFICIENT = 2\n", -0.3}};
    for (const Case& c : cases) {
        init(c.config, deltaOnly);
        EXPECT_NEAR(evaluate(residues), c.total, 1e-12) << c.config;
        EXPECT_NEAR(term.hbondEnergy, -0.3, 1e-12) << c.config;
        EXPECT_NEAR(term.hbondPenalty, 0.15, 1e-12) << c.config;
    }
    // The next decoy's parts replace them.
    std::vector<RESIDUE> none;
    EXPECT_EQ(evaluate(none), 0.0);
    EXPECT_EQ(term.hbondEnergy, 0.0);
    EXPECT_EQ(term.hbondPenalty, 0.0);
}

}  // namespace
