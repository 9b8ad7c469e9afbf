// The Tarqe contact-profile and contact-number terms.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tarqe_fixtures.h"
#include "tarqe_profile.h"
#include "test_support.h"

using namespace tarqe_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Profile cell [class-2 count x][class-1 count y][class-0 count z][type r].
double profileCell(int x, int y, int z, int r) { return 1000.0 * (r + 1) + 100.0 * x + 10.0 * y + z; }
double zero(int, int, int) { return 0.0; }

class TarqeProfileTerm : public ::testing::Test {
protected:
    void read(const ContactCells& distance) {
        CapturedStreams quiet;
        profile->Init(dir.write("contact3.comm", contact3File(zero, distance)),
                      dir.write("contact_profile.comm", profileFile(profileCell)));
        cocn->Init(dir.file("contact3.comm"), dir.file("contact_profile.comm"));
    }
    // Residues with CA atoms at `points` and every centroid at one place,
    // so that every visited pair is in contact for a positive distance.
    static std::vector<RESIDUE> decoy(const std::vector<Point>& points) {
        std::vector<RESIDUE> residues;
        const Point sg = {0.0, 0.0, 100.0};
        for (const Point& p : points) residues.push_back(residueAt("ALA", p, &sg));
        return residues;
    }
    struct Result {
        double energy, cocnScore, cocnReturned;
        std::string err;
    };
    Result score(std::vector<RESIDUE> residues, std::string seq) {
        Result result;
        std::string ss;
        CapturedStreams cap;
        std::vector<RESIDUE> copy = residues;
        result.energy = profile->evaluate(seq, ss, residues, 0);
        result.cocnScore = profile->cocnScore;
        result.cocnReturned = cocn->evaluate(seq, ss, copy, 0);
        result.err = cap.err();
        return result;
    }

    TempDir dir;
    std::unique_ptr<ScoringByTarqeProfile> profile = std::make_unique<ScoringByTarqeProfile>();
    std::unique_ptr<ScoringByTarqeCOCN> cocn = std::make_unique<ScoringByTarqeCOCN>();
};

// A helix turning 90 degrees per residue: residues 6 apart have opposite
// bisectors (class 2).  With n = 9 only (1,7) and (7,1) are visited; every
// other residue of 1..n-2 scores its zero-count cell (A: 2000).
TEST_F(TarqeProfileTerm, VisitedPairsAndContactNumberByChainLength) {
    read([](int, int, int) { return 10.0; });
    const struct {
        int n;
        double energy, cocnScore;
        const char* energyLine;
    } cases[] = {
        {0, 0.0, 0.0, "energy = 0\n"},
        {2, 0.0, 3.8, "energy = 0\n"},
        {8, 6 * 2000.0, 15.2, "energy = 12000\n"},
        {9, 7 * 2000.0 + 2 * 100.0, 17.1 - 2, "energy = 14200\n"},
    };
    for (const auto& c : cases) {
        const Result r = score(decoy(helixPoints(c.n, 2.3, 90.0, 1.5)), std::string(c.n, 'A'));
        EXPECT_EQ(r.energy, c.energy) << c.n;
        EXPECT_NEAR(r.cocnScore, c.cocnScore, 1e-12) << c.n;
        EXPECT_EQ(r.cocnReturned, r.cocnScore) << c.n;
        EXPECT_EQ(r.err, std::string(c.energyLine) + c.energyLine) << c.n;  // once per term
    }
}

// A zigzag of 26 residues with all centroids together: every pair of 1..24
// at least 6 apart is a contact, class 0 for the same parity and class 2
// otherwise.  Counted here by parity: a residue with more than 8 contacts
// in a class adds nothing, but all its contacts count for the contact
// number: 2 x (18 + 17 + ... + 1) = 342 ordered pairs.
TEST_F(TarqeProfileTerm, ResiduesOverEightContactsAddNothing) {
    read([](int, int, int) { return 10.0; });
    double expected = 0.0;
    int skipped = 0;
    for (int i = 1; i <= 24; ++i) {
        int same = 0, other = 0;
        for (int j = 1; j <= 24; ++j)
            if (std::abs(i - j) >= 6) ++(i % 2 == j % 2 ? same : other);
        if (same > 8 || other > 8)
            ++skipped;
        else
            expected += profileCell(other, 0, same, 1);
    }
    ASSERT_GT(skipped, 0);
    ASSERT_LT(skipped, 24);
    const Result r = score(decoy(zigzagPoints(26)), std::string(26, 'A'));
    EXPECT_EQ(r.energy, expected);
    EXPECT_NEAR(r.cocnScore, 342 - 1.9 * 26, 1e-9);
}

// Residue 3 has no letter code (adds nothing); residue 4 is a glycine
// without centroid (takes part with zero counts: G's cell 1000).
TEST_F(TarqeProfileTerm, UnknownLettersAndResiduesWithoutCentroid) {
    read([](int, int, int) { return 10.0; });
    std::vector<RESIDUE> residues = decoy(helixPoints(9, 2.3, 90.0, 1.5));
    residues[4].deleteAtom("SG");
    EXPECT_EQ(score(residues, "AAAXGAAAA").energy, 5 * 2000.0 + 2 * 100.0 + 1000.0);
    residues[7].deleteAtom("SG");
    const Result r = score(residues, "AAAXGAAAA");
    EXPECT_EQ(r.energy, 5 * 2000.0 + 1000.0);
    EXPECT_NEAR(r.cocnScore, 17.1, 1e-12);
}

// Contact distance 25: a contact is closer than 1.17 x 25 = 29.25.
TEST_F(TarqeProfileTerm, ContactThreshold) {
    read([](int, int, int) { return 25.0; });
    for (double r : {29.24, 29.25}) {
        std::vector<RESIDUE> residues = decoy(helixPoints(9, 2.3, 90.0, 1.5));
        residues[7].arrAtoms[residues[7].atomMap[AT_SG]].x = r;
        const Result result = score(residues, std::string(9, 'A'));
        EXPECT_NEAR(result.cocnScore, r < 29.25 ? 15.1 : 17.1, 1e-12) << r;
    }
}

// Each order of a pair reads its own first residue's distance row: A-C
// within reach, C-A not, so only residue 1 (A) counts a contact.
TEST_F(TarqeProfileTerm, BothOrdersUseTheirOwnRow) {
    read([](int r, int c, int) { return r == 1 && c == 3 ? 25.0 : 10.0; });
    std::vector<RESIDUE> residues = decoy(helixPoints(9, 2.3, 90.0, 1.5));
    residues[7].arrAtoms[residues[7].atomMap[AT_SG]].x = 20.0;
    const Result r = score(residues, "GAGGGGGCG");
    // Residue 1 (A): one class-2 contact; 2..6 (G) and 7 (C) zero counts.
    EXPECT_EQ(r.energy, profileCell(1, 0, 0, 1) + 5 * profileCell(0, 0, 0, 0) + profileCell(0, 0, 0, 3));
    EXPECT_NEAR(r.cocnScore, 17.1 - 1, 1e-12);
}

// A degenerate decoy after a scored one: both terms score 0 and say so,
// and the contact number is not the previous decoy's.
TEST_F(TarqeProfileTerm, DegenerateDecoyReportsZeroNotThePreviousValue) {
    read([](int, int, int) { return 10.0; });
    ASSERT_GT(score(decoy(helixPoints(9, 2.3, 90.0, 1.5)), std::string(9, 'A')).cocnReturned, 1.0);
    std::vector<Point> points = helixPoints(9, 2.3, 90.0, 1.5);
    points[1] = points[0];
    profile->decoyName = cocn->decoyName = "coinciding.pdb";
    const Result r = score(decoy(points), std::string(9, 'A'));
    EXPECT_EQ(r.energy, 0.0);
    EXPECT_EQ(r.cocnScore, 0.0);
    EXPECT_EQ(r.cocnReturned, 0.0);
    const std::string defect =
        ": degenerate CA trace in coinciding.pdb: CA atoms of residues 1 and 2 coincide; energy set to 0\n";
    EXPECT_EQ(r.err, "tarqe_profile" + defect + "tarqe_cocn" + defect);
}

// Numbering from 4 (three placeholders) is no defect and changes nothing:
// the placeholders lend no position, and the pair (1, 7) of the helix above
// becomes (4, 10).  Positions 4 .. 10 add their cells: 4 and 10 one class-2
// contact each, 5 .. 9 the zero-count cell; the chain's first residue
// (position 3) adds nothing, as position 0 of the chain numbered from 1.
// The contact number expects 1.9 x 9 residues: 17.1 - 2.
TEST_F(TarqeProfileTerm, LeadingPlaceholdersAreNoDefect) {
    read([](int, int, int) { return 10.0; });
    std::vector<RESIDUE> residues = decoy(helixPoints(9, 2.3, 90.0, 1.5));
    residues.insert(residues.begin(), 3, RESIDUE());
    const Result r = score(residues, "   " + std::string(9, 'A'));
    EXPECT_EQ(r.energy, 5 * profileCell(0, 0, 0, 1) + 2 * profileCell(1, 0, 0, 1));
    EXPECT_NEAR(r.cocnScore, 1.9 * 9 - 2, 1e-12);
    EXPECT_EQ(r.err, "energy = 14200\nenergy = 14200\n");
}

}  // namespace
