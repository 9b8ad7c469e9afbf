// The RIVO local term: fragment labels of a decoy's windows, the scored
// range, short decoys and the guards of its energy.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>

#include "local_fixtures.h"
#include "record_builders.h"
#include "rivo_input.h"
#include "scoring_by_rivo_local.h"

using namespace local_fixtures;
using testing_support::CapturedStreams;

namespace {

// CA-only ALA residues at the given points.
std::vector<RESIDUE> caDecoy(const std::vector<std::vector<double>>& ca) {
    std::vector<RESIDUE> residues;
    for (std::size_t r = 0; r < ca.size(); ++r) {
        residues.push_back(testing_support::residueOf("ALA", {testing_support::atomAt("CA", ca[r][0], ca[r][1], ca[r][2])}));
        residues.back().seq = static_cast<int>(r);
    }
    return residues;
}

// A chain of n points whose windows are library fragments moved about:
// points 0..4 are fragment `first` shifted, then each next point continues
// with the same step as a helix of 3.8 A steps would.
std::vector<std::vector<double>> chain(int n, int first) {
    std::vector<std::vector<double>> ca;
    for (const auto& p : rounded(distinctFragments()[first])) ca.push_back({p[0] + 5, p[1] - 2, p[2] + 1});
    for (int r = 5; r < n; ++r) {
        const double angle = 1.745 * r;  // 100 degrees a residue
        ca.push_back({2.3 * std::cos(angle) + 20, 2.3 * std::sin(angle), 1.5 * r});
    }
    return ca;
}

// Each test is a run of the program: the number format the term's Init
// sets stays for what the term prints after it (the test program gives it
// back at the test's end).
class LocalTerm : public ::testing::Test {
protected:
    void init(ScoringByRIVOLocal& term, const LocalWeights& m = uniformModel(), int length = 30) {
        writeLocalTermFiles(dir, m, length);
        rivo_fixtures::WorkingDirectory cwd(dir.path());
        std::cout << std::defaultfloat << std::setprecision(6);
        std::cerr << std::defaultfloat << std::setprecision(6);
        CapturedStreams cap(CapturedStreams::Formats::Keep);
        term.Init("./config/modelQVXo1SS.dat", "f.pretag_local", "./config/qvx_label_SS_1.dat");
        std::cout << 0.5 << " ";
        std::cerr << 0.5 << " ";
        initOut = cap.out();
        initErr = cap.err();
    }
    testing_support::TempDir dir;
    std::string initOut, initErr;
};

TEST_F(LocalTerm, InitReadsTheLibraryAndSetsTheNumberFormat) {
    ScoringByRIVOLocal term;
    EXPECT_EQ(term.termName, "RIVOLocal");
    init(term);
    EXPECT_EQ(term.fragmentLength, 5);
    EXPECT_EQ(term.fragmentCount, 100);
    EXPECT_EQ(term.libraryPath, "./config/lib_100_z_5.txt");
    EXPECT_EQ(initOut, "0.5000 ");
    EXPECT_EQ(initErr.find("============= start to read lib======\n"), 0u) << initErr;
    EXPECT_EQ(initErr.substr(initErr.size() - 7), "0.5000 ");
    // rivoscore's term leaves the formats alone.
    ScoringByRIVOLocal plain(RivoProfile::rivoscore());
    init(plain);
    EXPECT_EQ(initOut, "0.5 ");
}

TEST_F(LocalTerm, MissingLibraryEndsTheRunWithItsMessage) {
    rivo_fixtures::WorkingDirectory cwd(dir.path());
    ScoringByRIVOLocal term;
    CapturedStreams cap;
    try {
        term.Init("./config/modelQVXo1SS.dat", "f.pretag_local", "./config/qvx_label_SS_1.dat");
        FAIL() << "no error";
    } catch (const RivoInputError& e) {
        EXPECT_EQ(std::string(e.what()), " Can not open the fragment library!\n");
    }
}

TEST_F(LocalTerm, WindowsGetTheirClosestFragments) {
    ScoringByRIVOLocal term;
    init(term);
    const std::vector<std::vector<double>> ca = chain(12, 37);
    std::vector<RESIDUE> residues = caDecoy(ca);
    std::vector<int> labels(12, -7);
    CapturedStreams cap;
    term.ReLabel(2, 9, residues, labels);
    EXPECT_EQ(cap.err(), "\nReLabel\n");
    EXPECT_EQ(labels[2], 37);  // the window made of fragment 37
    const std::vector<int> expected = closestFragments(distinctFragments(), ca);
    for (int i = 2; i <= 9; ++i) EXPECT_EQ(labels[i], expected[i]) << i;
    EXPECT_EQ(labels[0], -7);
    EXPECT_EQ(labels[10], -7);
    // A residue without CA: every window that holds it fits no fragment
    // (label 0); the windows beside them keep their fragments.
    residues[6] = RESIDUE();
    term.ReLabel(3, 9, residues, labels);
    for (int i = 4; i <= 8; ++i) EXPECT_EQ(labels[i], 0) << i;
    EXPECT_EQ(labels[3], expected[3]);
    EXPECT_EQ(labels[9], expected[9]);
}

TEST_F(LocalTerm, TenResidueDecoyScoresPositionsThreeToSix) {
    ScoringByRIVOLocal term;
    init(term);
    const std::vector<std::vector<double>> ca = chain(10, 12);
    std::vector<RESIDUE> residues = caDecoy(ca);
    term.residueOutput = 1;
    CapturedStreams cap;
    const double energy = term.evaluate(residues, 0, -1);
    // Labels: 0, 0, the fragments of positions 2 .. 7, then 5, 5; the
    // energy covers 3 .. 6 with labels[2] before and labels[7] after.
    std::vector<int> labels = closestFragments(distinctFragments(), ca);
    labels[0] = labels[1] = 0;
    labels[8] = labels[9] = 5;
    const double E = uniformEnergy(labels, 3, 6);
    EXPECT_NEAR(energy, 0.075 * E, 1e-12);
    char line[64];
    std::snprintf(line, sizeof line, "\nReLabel\n RIVOLocal=%.4f\n", E);
    EXPECT_EQ(cap.err(), line);
    EXPECT_EQ(term.residueEnergies, std::vector<double>(10, 0.0));
    // A general model gives the local model's energy of that path.
    ScoringByRIVOLocal other;
    LocalWeights m(LocalSizes{});
    rivo_fixtures::Lcg rng(5);
    for (double& w : m.w) w = rng.next(-0.7, 0.7);
    init(other, m);
    const double e = other.evaluate(residues, 0, -1);
    EXPECT_NEAR(e, 0.075 * other.rivoLocal.Calculate1orderEnergy(labels, 3, 6), 1e-12);
}

TEST_F(LocalTerm, ShortDecoysImpossiblePathsAndDecoysLongerThanTheFile) {
    ScoringByRIVOLocal term;
    init(term, uniformModel(), 8);
    // Fewer than 7 residues: no window is scored; from 2 residues on the
    // labelling still runs and says so.
    for (int n : {1, 2, 3, 6}) {
        std::vector<RESIDUE> residues = caDecoy(chain(std::max(n, 5), 3));
        residues.resize(static_cast<std::size_t>(n));
        CapturedStreams cap;
        EXPECT_EQ(term.evaluate(residues, 0, -1), 0.0) << n;
        // Fixed with 4 decimals since Init.
        EXPECT_EQ(cap.err(), std::string(n >= 2 ? "\nReLabel\n" : "") + " RIVOLocal=0.0000\n") << n;
    }
    // Seven residues: position 3 alone.
    const std::vector<std::vector<double>> seven = chain(7, 40);
    std::vector<RESIDUE> residues = caDecoy(seven);
    std::vector<int> labels = closestFragments(distinctFragments(), seven);
    {
        CapturedStreams quiet;
        EXPECT_NEAR(term.evaluate(residues, 0, -1), 0.075 * uniformEnergy(labels, 3, 3), 1e-12);
    }
    // Twenty residues against 8 positions of features: cut at position 7.
    const std::vector<std::vector<double>> twenty = chain(20, 40);
    std::vector<RESIDUE> longer = caDecoy(twenty);
    labels = closestFragments(distinctFragments(), twenty);
    CapturedStreams cap;
    EXPECT_NEAR(term.evaluate(longer, 0, -1), 0.075 * uniformEnergy(labels, 3, 7), 1e-12);
    EXPECT_EQ(testing_support::countOccurrences(cap.err(), "lie past the local feature file"), 1u);

    // A model in which only two labels take part: the decoy's path is
    // impossible, reported and scored 0.
    ScoringByRIVOLocal narrow;
    LocalWeights m(LocalSizes{});
    m.transition(1, 2) = 1.0;
    init(narrow, m);
    CapturedStreams cap2;
    EXPECT_EQ(narrow.evaluate(residues, 0, -1), 0.0);
    EXPECT_EQ(cap2.err(), "\nReLabel\n RIVOLocal=0.0000\n");
}

}  // namespace
