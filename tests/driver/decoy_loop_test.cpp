// The decoy loop in-process, with fake terms in the registry.
#include <gtest/gtest.h>

#include "decoy_loop.h"
#include "driver_state.h"
#include "fake_terms.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::pdbAtom;
using testing_support::TempDir;

namespace {

std::string pdbChain(int first, const std::vector<std::string>& names) {
    std::string text;
    int serial = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        double x = 3.8 * i;
        for (const char* atom : {"N", "CA", "C", "O"}) {
            ++serial;
            text += pdbAtom(serial, atom, names[i], 'A', first + static_cast<int>(i), x + 0.3 * serial,
                            (i % 2) * 1.5 + 0.1 * serial, 0.2 * serial);
        }
    }
    return text + "END\n";
}

class DecoyLoopTest : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    void TearDown() override {
        clearTerms();
        resetDriverState();
    }
    // A fresh run: no terms, default settings, decoys read from `dir`.
    void restart() {
        clearTerms();
        resetDriverState();
        settings.dir = dir.path();
    }
    static void clearTerms() { mScoringFunctionList.clear(); }
    FakeTerm* add(const std::string& name, double energy, int id) {
        auto* t = new FakeTerm(name, energy);
        mScoringFunctionList.emplace_back(std::unique_ptr<ScoringFunction>(t), id);
        return t;
    }
    std::string run() {
        CapturedStreams cap;
        runDecoyLoop(nullptr, nullptr, nullptr);
        err = cap.err();
        return cap.out();
    }

    TempDir dir;
    std::string err;
};

TEST_F(DecoyLoopTest, ResultLineSumsWeightedTerms) {
    dir.write("d1.pdb", pdbChain(1, {"ALA", "GLY", "SER"}));
    seqs = {"d1.pdb"};
    NEFF = 2.5;
    add("bmk", 10.0, 4);
    add("dopebeta", 66.0, 7);
    add("x", 0.5, 2);
    EXPECT_EQ(run(), "d1.pdb Energy= 16.5 \n");  // 14 + 2 + 0.5
    EXPECT_NE(err.find("Protein file: d1.pdb\n"), std::string::npos);
    EXPECT_NE(err.find("Calculating...3:3\n"), std::string::npos);
}

TEST_F(DecoyLoopTest, CombinedEnergyMarksTheLine) {
    dir.write("d1.pdb", pdbChain(1, {"ALA", "GLY", "SER"}));
    seqs = {"d1.pdb"};
    settings.energyNumber = 0;
    add("a", 1, 4);
    add("b", 1, 7);
    add("c", 60, 25);
    EXPECT_EQ(run(), "d1.pdb Energy= 3.4 #3:3 \n");
}

TEST_F(DecoyLoopTest, TermsGetSequenceStartAndUncutSsForPdb) {
    dir.write("d5.pdb", pdbChain(5, {"ALA", "GLY", "TRP"}));
    seqs = {"d5.pdb"};
    settings.ssPrediction = "HHHHHHHHHHEE";
    FakeTerm* t = add("t", 0, 2);
    run();
    ASSERT_EQ(t->seenSequences.size(), 1u);
    EXPECT_EQ(t->seenSequences[0], "    AGW");
    EXPECT_EQ(t->seenSS[0], "HHHHHHHHHHEE");
    EXPECT_EQ(t->seenStart[0], 5);
    EXPECT_EQ(t->seenResidueCount[0], 7u);
    EXPECT_EQ(t->seenFlag, 0);
}

// A "simple" decoy numbered from `first` has its prediction cut to start at
// position first - 1 (0-based), min(n, length - first) characters long; the
// terms still get first residue number 1.  The prediction is padded with
// blanks to the residue count before the cut.
TEST_F(DecoyLoopTest, SimpleDecoyNumberedAboveOneGetsThePredictionFromItsFirstNumber) {
    std::string prediction;
    for (int i = 0; i < 100; ++i) prediction += static_cast<char>('A' + i % 26);
    const struct {
        int residues, first, predictionLength;
        std::string expected;
    } cases[] = {
        {98, 5, 100, prediction.substr(4, 95)},                      // limited by the prediction
        {20, 3, 60, prediction.substr(2, 20)},                       // limited by the residue count
        {20, 3, 10, prediction.substr(2, 8) + std::string(9, ' ')},  // padded to 20, then cut to 17
    };
    for (const auto& c : cases) {
        restart();
        settings.inputFormat = kFormatSimple;
        settings.ssPrediction = prediction.substr(0, static_cast<std::size_t>(c.predictionLength));
        dir.write("d.simple", pdbChain(c.first, std::vector<std::string>(static_cast<std::size_t>(c.residues), "ALA")));
        seqs = {"d.simple"};
        FakeTerm* t = add("t", 1, 2);
        EXPECT_EQ(run(), "d.simple Energy= 1 \n") << c.residues << " from " << c.first << ": " << err;
        ASSERT_EQ(t->seenSS.size(), 1u);
        EXPECT_EQ(t->seenSS[0], c.expected) << c.residues << " from " << c.first;
        EXPECT_EQ(t->seenStart[0], 1);
        EXPECT_EQ(t->seenResidueCount[0], static_cast<std::size_t>(c.residues));  // no placeholders
        EXPECT_EQ(t->seenSequences[0], std::string(static_cast<std::size_t>(c.residues), 'A'));
    }
}

// A decoy is scored only when its prediction (padded to the residue count)
// is longer than its start: 1 for PDB, the first residue number for
// "simple" decoys.
TEST_F(DecoyLoopTest, PredictionNotLongerThanItsStartSkipsTheDecoy) {
    dir.write("one.pdb", pdbChain(1, {"ALA"}));
    dir.write("two.pdb", pdbChain(1, {"ALA", "GLY"}));
    seqs = {"one.pdb", "two.pdb"};
    add("t", 1, 2);
    EXPECT_EQ(run(), "two.pdb Energy= 1 \n");
    EXPECT_NE(err.find("Calculating...1:1\n"), std::string::npos) << err;

    // Four residues numbered from 12: the 12-character prediction is not
    // longer than 12; the 13-character one is cut to min(4, 13 - 12) = 1
    // character from position 11.
    for (std::size_t length : {12u, 13u}) {
        restart();
        settings.inputFormat = kFormatSimple;
        settings.ssPrediction = (std::string(11, 'C') + "HE").substr(0, length);
        dir.write("d.simple", pdbChain(12, {"ALA", "GLY", "SER", "THR"}));
        seqs = {"d.simple"};
        FakeTerm* t = add("t", 1, 2);
        EXPECT_EQ(run(), length == 12 ? "" : "d.simple Energy= 1 \n") << length;
        if (length == 13) {
            ASSERT_EQ(t->seenSS.size(), 1u);
            EXPECT_EQ(t->seenSS[0], "H");
        }
    }
}

// Reading a "simple" decoy that is scored switches rebuilding off for the
// rest of the run; one skipped for too few atoms does not.
TEST_F(DecoyLoopTest, SimpleDecoySwitchesBackboneRebuildingOff) {
    dir.write("small.simple", pdbChain(1, {"ALA", "GLY", "SER"}));        // 9 counted atoms
    dir.write("big.simple", pdbChain(1, {"ALA", "GLY", "SER", "THR"}));  // 12
    settings.inputFormat = kFormatSimple;
    settings.useBBQ = 1;
    seqs = {"small.simple"};
    EXPECT_EQ(run(), "");
    EXPECT_EQ(settings.useBBQ, 1);
    seqs = {"big.simple", "small.simple"};
    EXPECT_EQ(run(), "big.simple Energy= 0 \n");
    EXPECT_EQ(settings.useBBQ, 0);
}

TEST_F(DecoyLoopTest, SkipsBakEmptyAndMissing) {
    dir.write("a.bak", pdbChain(1, {"ALA", "GLY"}));
    dir.write("bak", pdbChain(1, {"ALA", "GLY"}));
    dir.write("model.bak1", pdbChain(1, {"ALA", "GLY"}));
    dir.write("empty.pdb", "");
    seqs = {"a.bak", "bak", "model.bak1", "empty.pdb", "missing.pdb"};
    add("t", 1, 2);
    EXPECT_EQ(run(), "bak Energy= 1 \nmodel.bak1 Energy= 1 \n");
    EXPECT_EQ(err.find("Protein file: a.bak"), std::string::npos);
    // Named as their result lines would name them.
    EXPECT_NE(err.find("Empty Protein file: empty.pdb\n"), std::string::npos);
    EXPECT_NE(err.find("Can not find protein file missing.pdb\n"), std::string::npos);
    EXPECT_NE(err.find("Empty Protein file: missing.pdb\n"), std::string::npos);
}

TEST_F(DecoyLoopTest, NoTermsStillPrintsALine) {
    dir.write("d.pdb", pdbChain(1, {"ALA", "GLY"}));
    seqs = {"d.pdb"};
    EXPECT_EQ(run(), "d.pdb Energy= 0 \n");
}

TEST_F(DecoyLoopTest, ResidueTableNeverReadsPastTermEnergies) {
    dir.write("d.pdb", pdbChain(1, {"ALA", "GLY", "SER"}));
    seqs = {"d.pdb"};
    settings.residueTable = 1;
    FakeTerm* rivo = add("RIVO", 1.5, 2);
    rivo->perResidue = {0.5, 0.25, 0.75};
    FakeTerm* beta = add("dopebeta", 2, 3);
    beta->perResidue = {1.0};  // shorter than the structure
    add("none", 0, 5);         // fills nothing
    EXPECT_EQ(run(),
              "d.pdb \nRES# RIVO   dopebeta   none   \n"
              "0 0.5 1 0 \n"
              "1 0.25 0 0 \n"
              "2 0.75 0 0 \n"
              "Energy= 3.5 \n");
}

}  // namespace
