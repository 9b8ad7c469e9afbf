// strucscore with the Tarqe energies, end to end on a real structure
// (BPTI, 58 residues, no gaps), with tables whose totals can be counted.
#include <gtest/gtest.h>

#include <sstream>

#include "energy_names.h"
#include "factory.h"
#include "tarqe_electro.h"
#include "tarqe_fixtures.h"
#include "tarqe_pair.h"
#include "tarqe_profile.h"
#include "tarqe_short.h"
#include "tarqe_stiff_hb.h"
#include "test_support.h"

using namespace tarqe_fixtures;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::readFile;
using testing_support::runStrucscore;

namespace {

// Centroid offsets for every residue but glycine, so that completion
// places an "SG" centroid on every other residue between the chain ends.
std::string sidechainComm() {
    std::string text;
    for (int k = 0; k < 20; ++k)
        if (arrResidueName[k] != "GLY") text += arrResidueName[k] + "\n0 0.8 1.5 0 0.8 1.5\n";
    return text;
}

// Three-letter names of the CA records of a PDB text, in order.
std::vector<std::string> residueNames(const std::string& pdb) {
    std::vector<std::string> names;
    std::istringstream lines(pdb);
    std::string line;
    while (std::getline(lines, line))
        if (line.compare(0, 4, "ATOM") == 0 && line.substr(12, 4) == " CA ") names.push_back(line.substr(17, 3));
    return names;
}

class StrucscoreTarqe : public ::testing::Test {
protected:
    void SetUp() override {
        pdb = readFile(testing_support::dataFile("bpti.pdb"));
        dir.write("decoy.pdb", pdb);
        dir.write("config/sidechain.comm", sidechainComm());
    }
    RunResult run(const std::string& energy, const std::string& decoy = "decoy.pdb") {
        return runStrucscore({"-e", energy, decoy}, dir.path());
    }

    std::string pdb;
    TempDir dir;
};

// With every short-range cell 1 the sums count the terms: 58 - 2, 58 - 3
// and 58 - 4.  The decoy form returns the (i, i+2) sum, so the other two
// energies must come from the term's stored sums.
TEST_F(StrucscoreTarqe, ShortRangeEnergiesPrintTheirOwnSum) {
    const PairCells one = [](int, int, int) { return 1.0; };
    dir.write("config/CA13.comm", ca13File(one));
    dir.write("config/CA14.comm", ca14File(one));
    dir.write("config/CA15.comm", ca15File(one));
    const struct {
        const char* energy;
        const char* line;
    } cases[] = {{"tarqe_short13", "./decoy.pdb Energy= 56 \n"},
                 {"tarqe_short14", "./decoy.pdb Energy= 55 \n"},
                 {"TARQE_SHORT15", "./decoy.pdb Energy= 54 \n"}};
    for (const auto& c : cases) {
        RunResult r = run(c.energy);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.line) << c.energy;
        EXPECT_NE(r.err.find("Reading CA13.comm file ./config/CA13.comm\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("Warning: cannot open ./config/CA14h.comm; its table stays 0\n"), std::string::npos);
    }
}

// Contact distance 1000 everywhere: every visited pair of centroids is a
// clash (4.0).  Visited: p = 2..n-5 and q = p+6..n-3, both with a centroid
// (not glycine), counted here from the residue names.
TEST_F(StrucscoreTarqe, PairClashesCountedFromTheSequence) {
    dir.write("config/contact3.comm",
              contact3File([](int, int, int) { return -1.0; }, [](int, int, int) { return 1000.0; }));
    const std::vector<std::string> names = residueNames(pdb);
    ASSERT_EQ(names.size(), 58u);
    int pairs = 0;
    for (std::size_t p = 2; p + 5 <= names.size(); ++p)
        for (std::size_t q = p + 6; q + 3 <= names.size(); ++q) pairs += names[p] != "GLY" && names[q] != "GLY";
    RunResult r = run("tarqe_pair");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= " + std::to_string(4 * pairs) + " \n");
}

// Without contact distances no contact is counted: the profile energy is
// the zero-count cell (1) of residues 1..56, and the contact number
// 1.9 x 58 = 110.2.
TEST_F(StrucscoreTarqe, ProfileAndContactNumberWithoutContacts) {
    dir.write("config/contact_profile.comm", profileFile([](int, int, int, int) { return 1.0; }));
    RunResult r = run("tarqe_profile");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= 56 \n");
    EXPECT_NE(r.err.find("energy = 56\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Warning: cannot open ./config/contact3.comm; its table stays 0\n"), std::string::npos);
    r = run("tarqe_cocn");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= 110.2 \n");
}

// The table-free energies score the decoy (burial by design not).
TEST_F(StrucscoreTarqe, TableFreeEnergiesScore) {
    for (const char* energy : {"tarqe_stiff", "tarqe_hb", "tarqe_electro"}) {
        RunResult r = run(energy);
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.compare(0, 20, "./decoy.pdb Energy= "), 0) << r.out;
        EXPECT_NE(std::stod(r.out.substr(20)), 0.0) << energy << ": " << r.out;
    }
    EXPECT_EQ(run("tarqe_burial").out, "./decoy.pdb Energy= 0 \n");
}

// Residues 20 and 21 missing: two neighbouring placeholders without CA.
// They lend no position: the decoy is scored without them, and residues 19
// and 22 next to the gap (without a centroid or a bisector) take part in no
// pair.  Nothing is reported as degenerate.
TEST_F(StrucscoreTarqe, GappedDecoyScoresWithoutTheResiduesNextToTheGap) {
    std::istringstream lines(pdb);
    std::string line, gapped;
    while (std::getline(lines, line)) {
        const bool atom = line.compare(0, 4, "ATOM") == 0;
        const std::string number = atom ? line.substr(22, 4) : "";
        if (number != "  20" && number != "  21") gapped += line + "\n";
    }
    dir.write("gapped.pdb", gapped);
    dir.write("config/contact3.comm",
              contact3File([](int, int, int) { return -1.0; }, [](int, int, int) { return 1000.0; }));
    dir.write("config/contact_profile.comm", profileFile([](int, int, int, int) { return 1.0; }));
    // Positions 18 to 21 (residues 19 to 22) take part in no pair.
    const std::vector<std::string> names = residueNames(pdb);
    ASSERT_EQ(names.size(), 58u);
    auto paired = [&](std::size_t k) { return names[k] != "GLY" && (k < 18 || k > 21); };
    int pairs = 0;
    for (std::size_t p = 2; p + 5 <= names.size(); ++p)
        for (std::size_t q = p + 6; q + 3 <= names.size(); ++q) pairs += paired(p) && paired(q);
    RunResult r = run("tarqe_pair", "gapped.pdb");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./gapped.pdb Energy= " + std::to_string(4 * pairs) + " \n");
    EXPECT_EQ(r.err.find("degenerate"), std::string::npos) << r.err;
    // Without contact distances no residue counts a contact: the profile is
    // the zero-count cell of positions 1..56 but the two placeholders (no
    // residue letter), and the contact number 1.9 x 56 (the placeholders
    // are no residues).
    dir.write("config/contact3.comm", contact3File([](int, int, int) { return -1.0; }, [](int, int, int) { return 0.0; }));
    r = run("tarqe_profile", "gapped.pdb");
    EXPECT_EQ(r.out, "./gapped.pdb Energy= 54 \n");
    EXPECT_EQ(run("tarqe_cocn", "gapped.pdb").out, "./gapped.pdb Energy= 106.4 \n");
    for (const char* energy : {"tarqe_stiff", "tarqe_hb"}) {
        r = run(energy, "gapped.pdb");
        EXPECT_EQ(r.status, 0) << r.err;
        ASSERT_EQ(r.out.compare(0, 21, "./gapped.pdb Energy= "), 0) << r.out;
        EXPECT_NE(std::stod(r.out.substr(21)), 0.0) << energy << ": " << r.out;
        EXPECT_EQ(r.err.find("degenerate"), std::string::npos) << r.err;
    }
}

// Two residues whose CA atoms coincide leave the frame without a bond
// direction: every frame-based energy scores 0 and names the decoy on
// standard error.
TEST_F(StrucscoreTarqe, CoincidingCAAtomsPrintTheDegenerateTraceLine) {
    std::istringstream lines(pdb);
    std::string line, coinciding, ca20;
    while (std::getline(lines, line))
        if (line.compare(0, 4, "ATOM") == 0 && line.substr(22, 4) == "  20" && line.substr(12, 4) == " CA ")
            ca20 = line.substr(30, 24);
    ASSERT_FALSE(ca20.empty());
    lines.clear();
    lines.str(pdb);
    while (std::getline(lines, line)) {
        if (line.compare(0, 4, "ATOM") == 0 && line.substr(22, 4) == "  21" && line.substr(12, 4) == " CA ")
            line.replace(30, 24, ca20);
        coinciding += line + "\n";
    }
    dir.write("coinciding.pdb", coinciding);
    for (const char* energy : {"tarqe_pair", "tarqe_profile", "tarqe_cocn", "tarqe_stiff", "tarqe_hb"}) {
        RunResult r = run(energy, "coinciding.pdb");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "./coinciding.pdb Energy= 0 \n") << energy;
        const std::string expected = std::string(energy) +
                                     ": degenerate CA trace in ./coinciding.pdb: CA atoms of residues 20 and 21 "
                                     "coincide; energy set to 0\n";
        EXPECT_NE(r.err.find(expected), std::string::npos) << energy << "\n" << r.err;
    }
}

TEST(TarqeFactory, EnergyNumbersCreateTheirTerms) {
    auto created = [](int number) { return std::unique_ptr<ScoringFunction>(createTerm(number)); };
    for (int number : {kTarqeShort13, kTarqeShort14, kTarqeShort15}) {
        auto term = created(number);
        EXPECT_NE(dynamic_cast<ScoringByTarqeShort*>(term.get()), nullptr) << number;
        EXPECT_NE(dynamic_cast<ShortRangeSums*>(term.get()), nullptr) << number;
    }
    EXPECT_NE(dynamic_cast<ScoringByTarqeStiff*>(created(kTarqeStiff).get()), nullptr);
    EXPECT_NE(dynamic_cast<ScoringByTarqeHB*>(created(kTarqeHB).get()), nullptr);
    EXPECT_NE(dynamic_cast<ScoringByTarqePair*>(created(kTarqePair).get()), nullptr);
    EXPECT_NE(dynamic_cast<ScoringByTarqeBurial*>(created(kTarqeBurial).get()), nullptr);
    EXPECT_NE(dynamic_cast<ScoringByTarqeElectro*>(created(kTarqeElectro).get()), nullptr);
    auto profile = created(kTarqeProfile);
    EXPECT_NE(dynamic_cast<ScoringByTarqeProfile*>(profile.get()), nullptr);
    EXPECT_EQ(dynamic_cast<ScoringByTarqeCOCN*>(profile.get()), nullptr);
    EXPECT_NE(dynamic_cast<ScoringByTarqeCOCN*>(created(kTarqeCOCN).get()), nullptr);
    EXPECT_EQ(created(kTarqeDistmap), nullptr);
    EXPECT_EQ(created(kTarqeContact), nullptr);
}

}  // namespace
