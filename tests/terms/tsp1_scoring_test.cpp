// The TSP1 term: torsions from the backbone, the residue context of each
// mode and the coefficient, on chains built with chosen torsions.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

#include <BALL/MATHS/vector3.h>
#include <sstream>

#include "hbond_fixtures.h"
#include "test_support.h"
#include "tsp1_scoring.h"

using hbond_fixtures::atomAt;
using hbond_fixtures::numbers;
using hbond_fixtures::residueAt;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

typedef BALL::TVector3<double> Point;

Point unit(Point a) { return a / a.getLength(); }

// The atom d bonded to c with |cd| = bond, angle bcd and torsion abcd in
// degrees (natural extension of a chain: the usual way to build a
// backbone from internal coordinates).
Point place(Point a, Point b, Point c, double bond, double angle, double torsion) {
    const double r = std::acos(-1.0) / 180.0;
    const Point bc = unit(c - b);
    const Point n = unit((b - a) % bc);
    const Point m = n % bc;
    const double dx = -bond * std::cos(angle * r), dy = bond * std::sin(angle * r) * std::cos(torsion * r),
                 dz = bond * std::sin(angle * r) * std::sin(torsion * r);
    return c + (bc * dx + m * dy + n * dz);
}

// A backbone (N, CA, C) of the named residues with phi[i], psi[i] and
// trans peptide bonds; entry 0's phi and the last entry's psi do not exist.
std::vector<RESIDUE> chain(const std::vector<std::string>& names, const std::vector<double>& phi,
                           const std::vector<double>& psi) {
    std::vector<Point> atoms = {Point(1.5, 2.0, 3.0), Point(2.9, 2.2, 3.1)};
    atoms.push_back(place(Point(0.5, 3.5, 2.0), atoms[0], atoms[1], 1.52, 111.0, -60.0));
    for (std::size_t i = 1; i < names.size(); ++i) {
        const std::size_t k = atoms.size();
        atoms.push_back(place(atoms[k - 3], atoms[k - 2], atoms[k - 1], 1.33, 116.0, psi[i - 1]));  // N
        atoms.push_back(place(atoms[k - 2], atoms[k - 1], atoms[k], 1.46, 122.0, 180.0));          // CA
        atoms.push_back(place(atoms[k - 1], atoms[k], atoms[k + 1], 1.52, 111.0, phi[i]));         // C
    }
    std::vector<RESIDUE> residues;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Point n = atoms[3 * i], ca = atoms[3 * i + 1], c = atoms[3 * i + 2];
        residues.push_back(residueAt(names[i], static_cast<int>(i),
                                     {atomAt("N", n.x, n.y, n.z), atomAt("CA", ca.x, ca.y, ca.z),
                                      atomAt("C", c.x, c.y, c.z)}));
    }
    return residues;
}

const std::vector<double> kPhi = {0.0, -63.0, -121.0, 57.0, 0.0};
const std::vector<double> kPsi = {-42.0, 133.0, 40.0, -150.0, 0.0};

std::vector<RESIDUE> fiveResidues(const std::vector<std::string>& names = {"ALA", "ALA", "ALA", "ALA", "ALA"}) {
    return chain(names, kPhi, kPsi);
}

// A configuration of the given mode, 36 bins, and records.
class TSP1Term : public ::testing::Test {
protected:
    void init(int mode, const std::string& records, const std::string& coefficient = "1.0") {
        dir.write("tsp.par", records);
        const std::string cfg = dir.write("tsp.cfg", "Potential mode = " + std::to_string(mode) +
                                                         "\nParameter file = " + dir.file("tsp.par") +
                                                         "\nEnergy coefficient = " + coefficient + "\n");
        CapturedStreams quiet;
        EXPECT_EQ(term.Init(cfg), 1);
    }
    static std::string constantRecord(const std::string& letters, double value) {
        return letters + " " + hbond_fixtures::repeated(36 * 36, value) + "\n";
    }
    TempDir dir;
    ScoringByTSP1 term;
};

TEST(TSP1Torsions, PhiAndPsiComeFromTheBackbone) {
    const std::vector<RESIDUE> residues = fiveResidues();
    for (std::size_t i = 1; i + 1 < residues.size(); ++i) {
        double phi = 0.0, psi = 0.0;
        ASSERT_TRUE(ScoringByTSP1::backboneTorsions(residues, i, phi, psi)) << i;
        EXPECT_NEAR(phi, kPhi[i], 1e-3) << i;
        EXPECT_NEAR(psi, kPsi[i], 1e-3) << i;
        // The records themselves are left as they are.
        EXPECT_EQ(residues[i].phi, 0.0);
    }
    double phi = 0.0, psi = 0.0;
    EXPECT_FALSE(ScoringByTSP1::backboneTorsions(residues, 0, phi, psi));
    EXPECT_FALSE(ScoringByTSP1::backboneTorsions(residues, 4, phi, psi));
}

// A linear grid G[i][j] = i + 100 j interpolates to the plane
// (phi + 175) / 10 + 100 (psi + 175) / 10 on either triangle.
TEST_F(TSP1Term, SumsTheTableAtEachInnerResiduesTorsions) {
    for (const char* coefficient : {"1.0", "0.5", "-2"}) {
        init(1, "A " + numbers(36 * 36, [](int k) { return k / 36 + 100.0 * (k % 36); }) + "\n", coefficient);
        double expected = 0.0;
        for (int i = 1; i <= 3; ++i) expected += (kPhi[i] + 175) / 10 + 100 * (kPsi[i] + 175) / 10;
        std::vector<RESIDUE> residues = fiveResidues();
        std::string seq, ss;
        EXPECT_NEAR(term.evaluate(seq, ss, residues, 0), expected * std::atof(coefficient), 1e-3) << coefficient;
    }
}

// Constant grids show which cell each residue reads.  Chain ALA ARG ALA
// ARG ALA: residues 1..3 are scored.
TEST_F(TSP1Term, EachModeReadsItsContext) {
    struct Case {
        int mode;
        std::string records;
        double expected;
        const char* why;
    };
    const Case cases[] = {
        // ARG 10 + ALA 1 + ARG 10; ARG is R (code 1), not the first letter A.
        {1, constantRecord("A", 1) + constantRecord("R", 10), 21, "residue alone"},
        // (ARG, ALA) 5 + (ALA, ARG) 3 + (ARG, ALA) 5.
        {2, constantRecord("AR", 3) + constantRecord("RA", 5), 13, "residue and next"},
        // (ALA, ARG, ALA) 7 + (ARG, ALA, ARG) 11 + (ALA, ARG, ALA) 7.
        {3, constantRecord("ARA", 7) + constantRecord("RAR", 11), 25, "triplet"},
    };
    for (const Case& c : cases) {
        init(c.mode, c.records);
        std::vector<RESIDUE> residues = fiveResidues({"ALA", "ARG", "ALA", "ARG", "ALA"});
        EXPECT_DOUBLE_EQ(term.evaluate(residues), c.expected) << c.why;
    }
}

// Mode 0 reads one-letter records, which fill [code][0][0], and looks up
// triplets: only an (ALA, ALA, ALA) triplet finds the ALA record.
TEST_F(TSP1Term, ModeZeroReadsOneLetterAndLooksUpTriplets) {
    init(0, constantRecord("A", 1) + constantRecord("R", 10));
    std::vector<RESIDUE> residues = fiveResidues({"ALA", "ALA", "ALA", "ARG", "ALA"});
    EXPECT_DOUBLE_EQ(term.evaluate(residues), 1.0);
}

TEST_F(TSP1Term, HetAndUnknownNamesAddNothing) {
    init(1, constantRecord("A", 1));
    std::vector<RESIDUE> residues = fiveResidues({"ALA", "HET", "ALA", "MSE", "ALA"});
    EXPECT_DOUBLE_EQ(term.evaluate(residues), 1.0);
    init(3, constantRecord("AAA", 1));
    residues = fiveResidues({"ALA", "ALA", "ALA", "HET", "ALA"});
    // Residue 1 (ALA, ALA, ALA) 1; residue 2 has HET for a neighbour; residue 3 is HET.
    EXPECT_DOUBLE_EQ(term.evaluate(residues), 1.0);
}

// Every residue reads 1: the count of scored residues shows which have
// defined torsions.
TEST_F(TSP1Term, ResiduesWithoutDefinedTorsionsAddNothing) {
    init(1, constantRecord("A", 1));
    struct Case {
        const char* why;
        std::function<void(std::vector<RESIDUE>&)> change;
        double expected;
    };
    const Case cases[] = {
        {"intact", [](std::vector<RESIDUE>&) {}, 3},
        {"placeholder before residue 1", [](std::vector<RESIDUE>& r) { r[0] = RESIDUE(); }, 2},
        {"placeholder after residue 3", [](std::vector<RESIDUE>& r) { r[4] = RESIDUE(); }, 2},
        {"residue 2 without CA", [](std::vector<RESIDUE>& r) { r[2].deleteAtom("CA"); }, 2},
        {"chain moved so that the CA of residue 2 lies at the origin", [](std::vector<RESIDUE>& r) {
             const ATOM ca = r[2].getAtom(AT_CA);
             for (RESIDUE& residue : r)
                 for (ATOM& atom : residue.arrAtoms) atom.x -= ca.x, atom.y -= ca.y, atom.z -= ca.z;
         }, 3},
        {"C of residue 2 missing", [](std::vector<RESIDUE>& r) { r[2].deleteAtom("C"); }, 1},
        {"N of residue 2 missing (psi of 1, phi of 2)", [](std::vector<RESIDUE>& r) { r[2].deleteAtom("N"); }, 1},
        {"residue 2 a straight chain", [](std::vector<RESIDUE>& r) {
             // N, CA, C on one line: no plane, no phi.
             r[2].arrAtoms[0].x = r[2].arrAtoms[1].x - 1.0;
             r[2].arrAtoms[0].y = r[2].arrAtoms[1].y;
             r[2].arrAtoms[0].z = r[2].arrAtoms[1].z;
             r[2].arrAtoms[2].x = r[2].arrAtoms[1].x + 1.0;
             r[2].arrAtoms[2].y = r[2].arrAtoms[1].y;
             r[2].arrAtoms[2].z = r[2].arrAtoms[1].z;
         }, 2},
    };
    for (const Case& c : cases) {
        std::vector<RESIDUE> residues = fiveResidues();
        c.change(residues);
        EXPECT_DOUBLE_EQ(term.evaluate(residues), c.expected) << c.why;
    }
}

TEST_F(TSP1Term, ShortChainsScoreZero) {
    init(1, constantRecord("A", 1));
    for (std::size_t n : {0u, 1u, 2u}) {
        std::vector<RESIDUE> residues = fiveResidues();
        residues.resize(n);
        EXPECT_EQ(term.evaluate(residues), 0.0) << n;
    }
}

TEST(TSP1TermInit, MissingConfigurationScoresZero) {
    ScoringByTSP1 term;
    EXPECT_EQ(term.Init("no/such/tsp1-3A.cfg"), 1);
    std::vector<RESIDUE> residues = fiveResidues();
    EXPECT_EQ(term.evaluate(residues), 0.0);
}

// The smallest table that shows a number below the smallest double, read
// by the program: one bin, a GLY grid of 1e-400 before the ALA grid that
// scores the middle residue of three.  It reads as 0 and the ALA grid
// after it is read; a token that is no number ends the table and is named.
TEST(TSP1TermCli, NumberBelowTheSmallestDoubleReadsAsZero) {
    struct Case {
        std::string table, energy, err;
    };
    const Case cases[] = {
        {"G 1e-400\nA -2.5\n", "-2.5", ""},
        {"G x\nA -2.5\n", "0",
         "TSP1: ./config/tsp1.par: record 1: \"x\" is not a number; the rest of the file is not read\n"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("decoy.pdb", testing_support::threeAlaDecoy());
        dir.write("config/tsp1.par", c.table);
        dir.write("config/tsp1-3A.cfg", "Potential mode = 1\nNumber of bins = 1\nParameter file = ./config/tsp1.par\n");
        const testing_support::RunResult r = testing_support::runStrucscore({"-e", "tsp", "decoy.pdb"}, dir.path());
        EXPECT_EQ(r.status, 0) << c.table;
        EXPECT_EQ(r.out, "./decoy.pdb Energy= " + c.energy + " \n") << c.table;
        if (c.err.empty())
            EXPECT_EQ(r.err.find("TSP1"), std::string::npos) << r.err;
        else
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

}  // namespace
