/*
 * Tests how the factory turns energy numbers into registered terms: the Init arguments each number
 * gets, which companions a number registers, how neff and the native range reach the terms, and
 * that the registry deletes its terms. The fixture swaps every creator for one building a
 * FakeTerm, so entries can be cast back and their recorded calls read, and it resets the shared
 * driver globals and registry around each test.
 */
#include <gtest/gtest.h>

#include <map>

#include "driver_state.h"
#include "factory.h"
#include "fake_terms.h"
#include "strucscore.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::pdbAtom;
using testing_support::TempDir;

namespace {

// Every energy number 1..26 creates a FakeTerm that remembers its number;
// the RIVO fake reports a chosen neff and model type from its Init.
class FactoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetDriverState();
        mScoringFunctionList.clear();
        for (int number = 1; number <= 26; ++number) {
            // The lambda reads rivoNeff and rivoModelType when the term is created, not when the
            // creator is installed, so a test can change them after SetUp.
            overrideTermCreator(number, [this, number]() {
                auto* term = new FakeTerm("term" + std::to_string(number));
                if (number == 25) {
                    term->sequenceNeff = rivoNeff;
                    term->modelType = rivoModelType;
                }
                created.push_back(term);
                return term;
            });
        }
    }
    // Overrides are removed first, so no test's creators survive into the next.
    void TearDown() override {
        clearTermCreatorOverrides();
        mScoringFunctionList.clear();
        resetDriverState();
    }

    std::vector<int> registered() const {
        std::vector<int> ids;
        for (const auto& entry : mScoringFunctionList) ids.push_back(entry.second);
        return ids;
    }
    // The static_cast holds only because every installed creator builds a FakeTerm; at() throws
    // when fewer than i+1 terms are registered.
    FakeTerm* term(std::size_t i) const { return static_cast<FakeTerm*>(mScoringFunctionList.at(i).first.get()); }

    // Every term the factory created; the registry owns (and deletes) them.
    std::vector<FakeTerm*> created;
    double rivoNeff = 3.5;
    int rivoModelType = 1;
};

TEST_F(FactoryTest, InitCallsByEnergyNumber) {
    typedef std::vector<std::vector<std::string>> Calls;
    // An empty list means the term is created but Init is never called; "<int*>" and "<lines>" are
    // what FakeTerm records for its pointer overloads. Numbers 14 and 20 create nothing.
    const std::map<int, Calls> expected = {
        {1, {}},
        {2, {{"./config/dope.par"}}},
        {3, {{"./config/dope-CB-back.cfg"}}},
        {4, {{"./config/BMKhbond-B.cfg", "<int*>"}}},
        {5, {{"./config/tsp1-3A.cfg"}}},
        {6, {{"./config/esp_pkwel.par"}}},
        {7, {{"./config/dCB-analysis.cfg"}}},
        {8, {{"./config/dope-OD.cfg"}}},
        {9, {{""}}},
        {10, {{""}}},
        {11, {{""}}},
        {12, {}},
        {13, {}},
        {15, {{"./config/contact3.comm", "./config/CA15.comm"}}},
        {16, {}},
        {17, {}},
        {18, {{"./config/contact3.comm", "./config/contact_profile.comm"}}},
        {19, {{"./config/contact3.comm", "./config/contact_profile.comm"}}},
        {21, {{""}}},
        {22, {{"./config/dope-PW-analysis.cfg"}}},
        {23, {{"./config/new_esp.cfg", "<lines>"}}},
        {24, {{"./config/dope-PW-RAMA.cfg"}}},
        {25, {{"./config/rivo.cfg", "feat.pretag"}}},
        {26, {{"./config/modelQVXo1SS.dat", "feat.pretag_local", "./config/qvx_label_SS_1.dat"}}},
    };
    // Numbers 25 and 26 pass these globals as data-file arguments.
    additional_f = "feat.pretag";
    additional_f1 = "feat.pretag_local";
    for (const auto& row : expected) {
        mScoringFunctionList.clear();
        setScoringFunction(row.first, "");
        ASSERT_EQ(registered(), std::vector<int>{row.first});
        EXPECT_EQ(term(0)->initCalls, row.second) << "energy number " << row.first;
    }
    // The registry is not cleared between these two calls, so the number 23 term is the second
    // entry.
    mScoringFunctionList.clear();
    setScoringFunction(4, "");
    // Init receives the globals themselves, checked by pointer equality.
    EXPECT_EQ(term(0)->confidencePointer, mSSConfidenceSeq);
    setScoringFunction(23, "");
    EXPECT_EQ(term(1)->linesPointer, &mPSPSeq);
}

// A run's terms (the DOPE table alone is 131 MB) are deleted when the run
// ends, however it ends, and clearing the registry deletes them.
TEST_F(FactoryTest, TheRegistryDeletesItsTermsWhenTheRunEnds) {
    int deletions = 0;
    // This creator counts deletions in a local; every call that reaches it happens inside this
    // test.
    overrideTermCreator(7, [&deletions]() {
        auto* term = new FakeTerm("dopebeta");
        term->deletions = &deletions;
        return term;
    });
    TempDir dir;
    const std::string list = dir.file("no-such-list");
    std::vector<std::string> words{"strucscore", "-e", "dopebeta", "-L", list};
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    {
        CapturedStreams cap;
        // The term is created although the run returns 1; afterwards the registry is empty and the
        // term was deleted exactly once.
        EXPECT_EQ(strucscoreMain(static_cast<int>(words.size()), argv.data()), 1);  // the list is missing
    }
    EXPECT_TRUE(mScoringFunctionList.empty());
    EXPECT_EQ(deletions, 1);

    // The same number registers twice, and clearing deletes both, taking the count from 1 to 3.
    setScoringFunction(7, "");
    setScoringFunction(7, "");
    ASSERT_EQ(mScoringFunctionList.size(), 2u);
    mScoringFunctionList.clear();
    EXPECT_EQ(deletions, 3);
}

TEST_F(FactoryTest, NumbersThatCreateNothing) {
    // Zero creates nothing here, although registerEnergyTerms treats it as the combined energy.
    for (int number : {-1, 0, 14, 20, 27, 100}) setScoringFunction(number, "");
    EXPECT_TRUE(mScoringFunctionList.empty());
    EXPECT_TRUE(created.empty());
}

TEST_F(FactoryTest, RegistrationOrderByEnergy) {
    struct Case {
        int energy;
        int rivoModelType;
        std::vector<int> ids;
    };
    // Energy 25 adds 7 and 26 only when the RIVO term reports model type 1 (type 3 registers 25
    // alone); energy 0 registers 4, 7 and 25; 14 registers nothing.
    const Case cases[] = {
        {2, 1, {2}},       {25, 1, {25, 7, 26}}, {25, 3, {25}}, {0, 1, {4, 7, 25}},
        {10, 1, {10}},     {14, 1, {}},          {26, 1, {26}}, {1, 1, {1}},
    };
    for (const Case& c : cases) {
        mScoringFunctionList.clear();
        // Reset each pass because registerEnergyTerms can change them.
        NEFF = 0.0;
        FUNCTION = 1;
        settings.energyNumber = c.energy;
        rivoModelType = c.rivoModelType;
        CapturedStreams cap;
        registerEnergyTerms();
        EXPECT_EQ(registered(), c.ids) << "energy " << c.energy;
    }
}

TEST_F(FactoryTest, RivoHandsNeffToDopeBeta) {
    settings.energyNumber = 25;
    settings.listFile = "decoys.list";
    CapturedStreams cap;
    registerEnergyTerms();
    // The RIVO term's neff of 3.5 reaches the global NEFF and the dopebeta term at index 1.
    EXPECT_EQ(NEFF, 3.5);
    EXPECT_EQ(FUNCTION, 1);
    EXPECT_EQ(term(1)->sequenceNeff, 3.5);
    EXPECT_EQ(cap.err(), "decoys.list\n");
}

TEST_F(FactoryTest, CombinedEnergyGivesDopeBetaStartNeffAndNoNative) {
    settings.energyNumber = 0;
    settings.native = "native.pdb";
    CapturedStreams cap;
    registerEnergyTerms();
    // With energy 0, dopebeta keeps neff 0.0, and the RIVO term at index 2 keeps start 1 and an
    // empty mask although a native is set.
    EXPECT_EQ(term(1)->sequenceNeff, 0.0);
    EXPECT_EQ(term(2)->startResidue, 1);  // the native was not read
    EXPECT_TRUE(term(2)->residueMask.empty());
    EXPECT_EQ(cap.err().find("getNative"), std::string::npos);
}

TEST_F(FactoryTest, RivoLocalDataFileChoice) {
    const std::pair<std::pair<std::string, std::string>, std::string> cases[] = {
        {{"f.pretag", "f.pretag_local"}, "f.pretag_local"},
        {{"f.pretag", "other.dat"}, "other.dat"},
        {{"f.pretag", ""}, "f.pretag"},
        {{"", ""}, ""},
    };
    for (const auto& c : cases) {
        mScoringFunctionList.clear();
        // Number 26 takes additional_f1 as its second Init argument when it is not empty,
        // otherwise additional_f.
        additional_f = c.first.first;
        additional_f1 = c.first.second;
        setScoringFunction(26, "");
        EXPECT_EQ(term(0)->initCalls.at(0).at(1), c.second);
    }
}

TEST_F(FactoryTest, NativeStructureSetsRivoRange) {
    TempDir dir;
    std::string pdb;
    int serial = 0;
    // Residues numbered 5..9 and 12: a gap of two inside.
    for (int number : {5, 6, 7, 8, 9, 12})
        for (const char* atom : {"N", "CA", "C", "O"}) {
            ++serial;
            pdb += pdbAtom(serial, atom, "GLY", 'A', number, serial, 0, 0);
        }
    std::string native = dir.write("native.pdb", pdb + "END\n");
    CapturedStreams cap;
    setScoringFunction(25, native);
    FakeTerm* rivo = term(0);
    EXPECT_EQ(rivo->startResidue, 5);
    EXPECT_EQ(rivo->endResidue, 12);
    // One entry per residue number from 1 to 12: residues 5 to 9 and 12 are 1; residues 1 to 4, 10
    // and 11 are 0.
    EXPECT_EQ(rivo->residueMask, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 0, 0, 1}));
    EXPECT_NE(cap.err().find("  ****getNative for RIVO....5 -- 12\n"), std::string::npos);

    mScoringFunctionList.clear();
    CapturedStreams cap2;
    setScoringFunction(25, dir.file("missing.pdb"));
    // A missing native gives start -1, end 0 and an empty mask, and the message is still printed.
    EXPECT_EQ(term(0)->startResidue, -1);
    EXPECT_EQ(term(0)->endResidue, 0);
    EXPECT_TRUE(term(0)->residueMask.empty());
    EXPECT_NE(cap2.err().find("  ****getNative for RIVO....-1 -- 0\n"), std::string::npos);
}

}  // namespace
