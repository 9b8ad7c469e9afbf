// The Tarqe pair term: which pairs it visits, the clash and contact
// windows, orientation classes and the local-structure deepening.
#include <gtest/gtest.h>

#include <memory>

#include "tarqe_fixtures.h"
#include "tarqe_pair.h"
#include "test_support.h"

using namespace tarqe_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Codes: G 0, A 1, S 2, C 3, V 4, W 19.
double typeEnergy(int r, int c, int) { return 100.0 * r + c; }
double distance25(int, int, int) { return 25.0; }  // clash below 20.75, contact below 29.25

class TarqePairTerm : public ::testing::Test {
protected:
    void readContacts(const ContactCells& energy, const ContactCells& distance) {
        CapturedStreams quiet;
        term->ReadContact3_mm(dir.write("contact3.comm", contact3File(energy, distance)));
    }
    void readE15(const PairCells& cell) {
        CapturedStreams quiet;
        term->ReadE15Comm(dir.write("CA15.comm", ca15File(cell)));
    }
    // n residues on a helix turning `degrees` per residue; centroids of
    // residues 0..5 at (0, 0, 100) and of the rest at (`apart`, 0, 100), so
    // every visited pair (p <= n-5 < 6 <= q when n <= 12) is `apart` A
    // apart.
    static std::vector<RESIDUE> decoy(int n, double apart = 25.0, double degrees = 100.0) {
        std::vector<RESIDUE> residues;
        const std::vector<Point> ca = helixPoints(n, 2.3, degrees, 1.5);
        for (int k = 0; k < n; ++k) {
            const Point sg = {k < 6 ? 0.0 : apart, 0.0, 100.0};
            residues.push_back(residueAt("ALA", ca[k], &sg));
        }
        return residues;
    }
    double score(std::vector<RESIDUE> residues, std::string seq, std::string ss = "") {
        return term->evaluate(seq, ss, residues, 0);
    }

    TempDir dir;
    std::unique_ptr<ScoringByTarqePair> term = std::make_unique<ScoringByTarqePair>();
};

// Letters A at 2, S at 3, C at 8, V at 9, G elsewhere: a contact scores
// 100 c_p + c_q - 0.25 with no local energies.
TEST_F(TarqePairTerm, VisitedPairsByChainLength) {
    readContacts(typeEnergy, distance25);
    const std::string seq = "GGASGGGGCVGG";
    const struct {
        int n;
        double energy;
    } cases[] = {
        {6, 0.0}, {7, 0.0}, {10, 0.0},
        {11, 102.75},                     // (2,8)
        {12, 102.75 + 103.75 + 203.75},   // (2,8), (2,9), (3,9)
    };
    for (const auto& c : cases) EXPECT_EQ(score(decoy(c.n), seq.substr(0, c.n)), c.energy) << c.n;
}

TEST_F(TarqePairTerm, ClashAndContactWindows) {
    readContacts(typeEnergy, distance25);
    const struct {
        double r, energy;
    } cases[] = {{0.0, 4.0},       {20.74, 4.0},  {20.75, 102.75}, {25.0, 102.75},
                 {29.24, 102.75},  {29.25, 0.0},  {100.0, 0.0}};
    for (const auto& c : cases) EXPECT_EQ(score(decoy(11, c.r), "GGAGGGGGCGG"), c.energy) << c.r;
}

// On a helix turning 90 degrees per residue the bisectors k apart have
// cosine cos(90 k): -1 for 6 apart (class 2), 0 for 7 (class 1).
TEST_F(TarqePairTerm, OrientationClassChoosesTheColumn) {
    readContacts([](int, int, int k) { return k == 0 ? 1.0 : k == 1 ? 10.0 : 100.0; }, distance25);
    // (2,8) class 2, (2,9) class 1, (3,9) class 2.
    EXPECT_EQ(score(decoy(12, 25.0, 90.0), "GGGGGGGGGGGG"), 99.75 + 9.75 + 99.75);
}

// A contact deepens by the product of the favourable (negative) local
// (i, i+4) energies around both residues: residues 0 and 4 (G, G) read
// cell [0][0] = -2, residues 6 and 10 (W, W) cell [19][19] = -3.  The pair
// (2,8) is A-C: 103 - 0.25 without local energies.
TEST_F(TarqePairTerm, LocalEnergiesDeepenAContact) {
    readContacts(typeEnergy, distance25);
    const std::string seq = "GGAGGGWGCGW";
    const struct {
        double localAroundP, localAroundQ;
        std::string ss;
        double energy;
    } cases[] = {
        {-2, -3, "", 103 - 6 - 0.25},
        {2, -3, "", 102.75},                   // a positive local energy does not count
        {-2, 3, "", 102.75},
        {-2, -3, "HHHHH", 102.75},             // helix around p: the helix table, never filled
        {-2, -3, "      HHHHH", 102.75},       // helix around q
        {-2, -3, "HHHHE", 103 - 6 - 0.25},
    };
    for (const auto& c : cases) {
        readE15([&](int a, int b, int) {
            return a == 0 && b == 0 ? c.localAroundP : a == 19 && b == 19 ? c.localAroundQ : 0.0;
        });
        EXPECT_EQ(score(decoy(11), seq, c.ss), c.energy) << c.localAroundP << " " << c.localAroundQ << " '" << c.ss
                                                         << "'";
    }
}

// Row W of the energies is 50: a lookup with an unknown letter's code -1
// as the distance row (20 - 1 = 19) would find 50 and score a clash.
TEST_F(TarqePairTerm, UnknownLettersAndMissingCentroidsScoreNothing) {
    readContacts([](int r, int c, int k) { return r == 19 ? 50.0 : typeEnergy(r, c, k); }, distance25);
    EXPECT_EQ(score(decoy(11), "GGAGGGGGCGG"), 102.75);
    EXPECT_EQ(score(decoy(11), "GGXGGGGGCGG"), 0.0);
    EXPECT_EQ(score(decoy(11), "GGAGGGGGXGG"), 0.0);
    EXPECT_EQ(score(decoy(11), "GGAGGGGG GG"), 0.0);
    EXPECT_EQ(score(decoy(11), "GGA"), 0.0);  // letters missing for the rest
    for (int without : {2, 8}) {
        std::vector<RESIDUE> residues = decoy(11);
        residues[without].deleteAtom("SG");
        EXPECT_EQ(score(residues, "GGAGGGGGCGG"), 0.0) << without;
    }
}

// A contact distance of 0 or below has no window: not even coinciding
// centroids score.
TEST_F(TarqePairTerm, NonPositiveContactDistancesScoreNothing) {
    for (double distance : {0.0, -5.0}) {
        readContacts(typeEnergy, [distance](int, int, int) { return distance; });
        EXPECT_EQ(score(decoy(11, 0.0), "GGAGGGGGCGG"), 0.0) << distance;
    }
}

// The lower-indexed residue's type is the table row: with A-C in contact
// range but C-A a clash distance, the order in the chain decides.
TEST_F(TarqePairTerm, LowerResidueIndexesTheRow) {
    readContacts(typeEnergy, [](int r, int c, int) { return r == 3 && c == 1 ? 100.0 : 25.0; });
    EXPECT_EQ(score(decoy(11), "GGAGGGGGCGG"), 102.75);
    EXPECT_EQ(score(decoy(11), "GGCGGGGGAGG"), 4.0);
}

TEST_F(TarqePairTerm, DegenerateTraceScoresZeroAndSaysSo) {
    readContacts(typeEnergy, distance25);
    std::vector<RESIDUE> residues = decoy(12);
    ATOM& ca6 = residues[6].arrAtoms[static_cast<std::size_t>(residues[6].atomMap[AT_CA])];
    const ATOM& ca5 = residues[5].arrAtoms[static_cast<std::size_t>(residues[5].atomMap[AT_CA])];
    ca6.x = ca5.x, ca6.y = ca5.y, ca6.z = ca5.z;
    term->decoyName = "coinciding.pdb";
    CapturedStreams cap;
    EXPECT_EQ(score(residues, "GGASGGGGCVGG"), 0.0);
    EXPECT_EQ(cap.err(),
              "tarqe_pair: degenerate CA trace in coinciding.pdb: CA atoms of residues 6 and 7 coincide; "
              "energy set to 0\n");
    EXPECT_EQ(cap.out(), "");
}

// A missing CA (a gap) lends no position: a residue whose bisector needs it
// takes part in no pair, and a local segment without one of its end CA
// atoms deepens nothing.  The pair (2,8) as in LocalEnergiesDeepenAContact:
// 103 - (-2)(-3) - 0.25 with both local energies.
TEST_F(TarqePairTerm, MissingCAAtomsTakeOutWhatNeedsThem) {
    readContacts(typeEnergy, distance25);
    readE15([](int a, int b, int) { return a == 0 && b == 0 ? -2.0 : a == 19 && b == 19 ? -3.0 : 0.0; });
    const struct {
        int without;
        double energy;
    } cases[] = {
        {-1, 103 - 6 - 0.25},
        {0, 102.75},  // the segment around p lacks its first CA
        {4, 102.75},  // ... its last
        {6, 102.75},  // the segment around q lacks its first CA
        {10, 102.75},
        {1, 0.0},  // p has no bisector
        {3, 0.0},
        {7, 0.0},  // q has no bisector
        {9, 0.0},
    };
    for (const auto& c : cases) {
        std::vector<RESIDUE> residues = decoy(11);
        if (c.without >= 0) residues[static_cast<std::size_t>(c.without)].deleteAtom("CA");
        CapturedStreams cap;
        EXPECT_EQ(score(residues, "GGAGGGWGCGW"), c.energy) << c.without;
        EXPECT_EQ(cap.err(), "") << c.without;
    }
}

}  // namespace
