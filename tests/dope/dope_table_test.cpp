// The DOPE atom-pair table: codes, storage rules, reading, interpolation.
#include <gtest/gtest.h>

#include "dope.h"
#include "dope_fixtures.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

constexpr int ALA = 0, ARG = 1, GLY = 7;

// A DOPE with the default 30-bin table loaded from `content`.
class DopeTable : public ::testing::Test {
protected:
    void load(const std::string& content, bool symmetric = true) {
        path = dir.write("dope.par", content);
        dope.InitializeMemory(30, dope.energyTable);
        dope.InitializeEnergy(dope.energyTable);
        dope.LoadFromFile(path, dope.energyTable, symmetric);
    }
    double caCA(int r1, int r2, double d) const { return dope.calcAtomDOPE(r1, AT_CA, r2, AT_CA, d); }

    TempDir dir;
    std::string path;
    DOPE dope;
};

TEST_F(DopeTable, DefaultShapeHoldsSixteenMillionCells) {
    EXPECT_EQ(dope.tableCells(), 16428000u);  // 400 x 37^2 x 30
    dope.maxAtomCode = 9;
    dope.numBins = 60;
    EXPECT_EQ(dope.tableCells(), 2400000u);  // 400 x 10^2 x 60
}

TEST_F(DopeTable, CodesFollowFirstAppearanceInTheFile) {
    load(record("GLY", "CB", "ALA", "CA", constantBins(1.0)) + record("HET", "O", "GLY", "XX", constantBins(2.0)));
    EXPECT_EQ(dope.GetResidueCode("GLY", 0), 0);
    EXPECT_EQ(dope.GetResidueCode("ALA", 0), 1);
    EXPECT_EQ(dope.GetResidueCode("HET", 0), 2);
    EXPECT_EQ(dope.GetAtomCode("CB", 0), 0);
    EXPECT_EQ(dope.GetAtomCode("CA", 0), 1);
    EXPECT_EQ(dope.GetAtomCode("O", 0), 2);
    EXPECT_EQ(dope.GetAtomCode("XX", 0), 3);
    // Type lookups go through the one-letter code of the type's own name.
    EXPECT_EQ(dope.GetResidueCode(GLY), 0);
    EXPECT_EQ(dope.GetResidueCode(ALA), 1);
    EXPECT_EQ(dope.GetResidueCode(ARG), -1);  // never named
    EXPECT_EQ(dope.GetResidueCode(20), -1);   // HET has a code but no type maps to it
    EXPECT_EQ(dope.GetResidueCode(-1), -1);
    EXPECT_EQ(dope.GetAtomCode(AT_CB), 0);
    EXPECT_EQ(dope.GetAtomCode(AT_N), -1);
    EXPECT_EQ(dope.GetAtomCode(7), -1);
    // Names are case-sensitive and lookups without add register nothing.
    EXPECT_EQ(dope.GetResidueCode("ala", 0), -1);
    EXPECT_EQ(dope.GetResidueCode("ala", 0), -1);
    EXPECT_EQ(dope.GetResidueCode("ala", 1), 3);
}

TEST_F(DopeTable, StorageRuleMirrorsOnlyWhenTheFirstResidueIsOlder) {
    load(record("ALA", "CA", "GLY", "CA", constantBins(1.0))     // c1 0 < c2 1: mirrored
         + record("GLY", "CB", "ALA", "CA", constantBins(2.0))   // c1 1 > c2 0: stored once
         + record("ALA", "CA", "ALA", "CB", constantBins(3.0)));  // same residue: own atom order only
    const double d = 4.0;
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE(ALA, AT_CA, GLY, AT_CA, d), 1.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE(GLY, AT_CA, ALA, AT_CA, d), 1.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE(GLY, AT_CB, ALA, AT_CA, d), 2.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE(ALA, AT_CA, GLY, AT_CB, d), 0.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE(ALA, AT_CA, ALA, AT_CB, d), 3.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE(ALA, AT_CB, ALA, AT_CA, d), 0.0);
    // The names form reads the same cells.
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE("GLY", "CA", "ALA", "CA", d), 1.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE("ALA", "CA", "GLY", "CB", d), 0.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE("ALA", "ZZ", "GLY", "CA", d), 0.0);
}

TEST_F(DopeTable, WithoutSymmetricFillingNothingIsMirrored) {
    load(record("ALA", "CA", "GLY", "CA", constantBins(1.0)), false);
    EXPECT_DOUBLE_EQ(caCA(ALA, GLY, 4.0), 1.0);
    EXPECT_DOUBLE_EQ(caCA(GLY, ALA, 4.0), 0.0);
}

// One "NA" in the third record costs only that record: the rest of the
// table is read, and a later record of a pair replaces an earlier one.
TEST_F(DopeTable, LaterRecordOverwritesAndABadValueCostsOnlyItsRecord) {
    std::string broken = record("ALA", "CA", "ARG", "CA", constantBins(7.0));
    broken.replace(broken.find(" 7 7"), 4, " 7 NA");  // second value is no number
    CapturedStreams streams;
    load(record("ALA", "CA", "ALA", "CA", constantBins(1.0)) + record("ALA", "CA", "ALA", "CA", constantBins(5.0)) +
         broken + record("GLY", "CA", "GLY", "CA", constantBins(9.0)));
    EXPECT_DOUBLE_EQ(caCA(ALA, ALA, 4.0), 5.0);
    EXPECT_DOUBLE_EQ(caCA(ALA, ARG, 4.0), 0.0);
    EXPECT_DOUBLE_EQ(caCA(GLY, GLY, 4.0), 9.0);
    EXPECT_EQ(streams.err(), "WARNING: " + path + ": line 3: record 3: value 2 (\"NA\") is not a number; record skipped\n");
}

// A table written for another bin count is refused record by record
// instead of being read out of step.
TEST_F(DopeTable, RecordsOfAnotherBinCountAreSkippedWithOneWarning) {
    for (int values : {29, 31}) {
        DOPE other;
        const std::string file = dir.write("other.par", record("ALA", "CA", "ALA", "CA", constantBins(1.0, values)) +
                                                           record("GLY", "CA", "GLY", "CA", constantBins(2.0, values)));
        other.InitializeMemory(30, other.energyTable);
        CapturedStreams streams;
        other.LoadFromFile(file, other.energyTable, true);
        EXPECT_EQ(other.calcAtomDOPE(ALA, AT_CA, ALA, AT_CA, 4.0), 0.0) << values;
        EXPECT_EQ(other.calcAtomDOPE(GLY, AT_CA, GLY, AT_CA, 4.0), 0.0) << values;
        EXPECT_EQ(streams.err(), "WARNING: " + file + ": line 1: record 1 holds " + std::to_string(values) +
                                     " values where the table has 30; 2 record(s) of another length skipped\n");
    }
}

TEST_F(DopeTable, RecordCutShortByEndOfFileStoresNothingOfItself) {
    std::string whole = record("ALA", "CA", "ALA", "CA", constantBins(1.0));
    std::string cut = record("ARG", "CA", "ARG", "CA", constantBins(4.0, 12));  // 12 of 30 values
    load(whole + cut);
    EXPECT_DOUBLE_EQ(caCA(ALA, ALA, 4.0), 1.0);
    EXPECT_DOUBLE_EQ(caCA(ARG, ARG, 1.0), 0.0);
}

TEST_F(DopeTable, MissingFileLeavesEveryEnergyZero) {
    dope.InitializeMemory(30, dope.energyTable);
    dope.InitializeEnergy(dope.energyTable);
    EXPECT_EQ(dope.LoadFromFile(dir.file("absent.par"), dope.energyTable, true), 0);
    EXPECT_DOUBLE_EQ(caCA(ALA, ALA, 4.0), 0.0);
}

// Bins hold k + 1, so bin 0 differs from an empty cell.  Expected values by
// hand from x = (d - 0.25) * 2, k = trunc(x), f = x - k.
TEST_F(DopeTable, InterpolatesBetweenBinCentres) {
    load(record("ALA", "CA", "ALA", "CA", bins(30, [](int k) { return k + 1.0; })));
    struct Case {
        double d, expected;
    } cases[] = {
        {0.0, 0.0},     // not above 0
        {-1.0, 0.0},    //
        {15.0, 0.0},    // not below 15
        {0.2, 1.0},     // x < 0: bin 0
        {0.5, 1.0},     // x = 0.5, k = 0: bin 0, no interpolation
        {0.75, 2.0},    // x = 1: bin 1 exactly
        {1.0, 2.5},     // x = 1.5: half of bins 1 and 2
        {5.3, 11.1},    // x = 10.1: 0.9 * 11 + 0.1 * 12
        {14.75, 30.0},  // x = 29: last bin
        {14.9, 21.0},   // x = 29.3: 0.7 * 30 + 0.3 * 0 (last bin fades to zero)
    };
    for (const Case& c : cases) EXPECT_NEAR(caCA(ALA, ALA, c.d), c.expected, 1e-12) << "d = " << c.d;
}

TEST_F(DopeTable, InitializeEnergyClearsATableThatWasWritten) {
    load(record("ALA", "CA", "ALA", "CA", constantBins(1.0)));
    dope.InitializeEnergy(dope.energyTable);
    EXPECT_DOUBLE_EQ(caCA(ALA, ALA, 4.0), 0.0);
}

TEST_F(DopeTable, InitializeMemoryRestartsCodesButKeepsTypeSlots) {
    load(record("GLY", "CA", "ALA", "CA", constantBins(1.0)));
    dope.ReleaseMemory(dope.energyTable);
    dope.InitializeMemory(30, dope.energyTable);
    EXPECT_EQ(dope.GetResidueCode("GLY", 0), -1);
    EXPECT_EQ(dope.GetResidueCode(GLY), 0);  // slot kept from the first load
    EXPECT_EQ(dope.GetResidueCode("ALA", 1), 0);
    EXPECT_EQ(dope.GetResidueCode(ALA), 0);
}

// More than 20 residue names: the 21st name gets code 20, which has no row in
// the table.  Its records are skipped instead of being written past the end.
TEST_F(DopeTable, RecordsBeyondTwentyResiduesAreSkippedWithOneWarning) {
    std::string content;
    for (int i = 0; i < 20; ++i) content += record("R" + std::to_string(i), "CA", "R0", "CA", constantBins(1.0));
    content += record("ALA", "CA", "ALA", "CA", constantBins(5.0));  // code 20
    content += record("ALA", "CA", "R1", "CA", constantBins(5.0));
    content += record("R2", "CA", "R3", "CA", constantBins(3.0));    // still fits
    CapturedStreams streams;
    load(content);
    EXPECT_EQ(dope.GetResidueCode("ALA", 0), 20);
    EXPECT_DOUBLE_EQ(caCA(ALA, ALA, 4.0), 0.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE("R2", "CA", "R3", "CA", 4.0), 3.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE("R3", "CA", "R2", "CA", 4.0), 3.0);
    const std::string err = streams.err();
    EXPECT_NE(err.find(path), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(DopeTable, RecordsBeyondTheAtomSlotsAreSkipped) {
    std::string content;
    for (int i = 0; i <= 36; ++i) content += record("ALA", "A" + std::to_string(i), "ALA", "A0", constantBins(1.0));
    content += record("ALA", "CA", "ALA", "CA", constantBins(5.0));  // atom code 37
    CapturedStreams streams;
    load(content);
    EXPECT_EQ(dope.GetAtomCode(AT_CA), 37);
    EXPECT_DOUBLE_EQ(caCA(ALA, ALA, 4.0), 0.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE("ALA", "A36", "ALA", "A0", 4.0), 1.0);
    EXPECT_NE(streams.err().find(path), std::string::npos);
}

TEST_F(DopeTable, BinCountsOutsideTheLimitsGiveNoTableAndZeroEnergiesSaidOnce) {
    path = dir.write("dope.par", record("ALA", "CA", "ALA", "CA", constantBins(1.0)));
    for (int bins : {0, -1, DOPE::kMaxBins + 1, 3000}) {
        DOPE refused;
        CapturedStreams streams;
        refused.InitializeMemory(bins, refused.energyTable, "dCB.cfg");
        EXPECT_EQ(refused.energyTable, nullptr);
        refused.InitializeEnergy(refused.energyTable);
        refused.LoadFromFile(path, refused.energyTable, true);
        EXPECT_DOUBLE_EQ(refused.calcAtomDOPE(ALA, AT_CA, ALA, AT_CA, 0.3), 0.0);
        EXPECT_DOUBLE_EQ(refused.calcAtomDOPE(ALA, AT_CA, ALA, AT_CA, 4.0), 0.0);
        const std::string err = streams.err();
        EXPECT_EQ(err.rfind("dCB.cfg: Number of bins " + std::to_string(bins), 0), 0u) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
    DOPE largest;
    largest.InitializeMemory(DOPE::kMaxBins, largest.energyTable);
    EXPECT_NE(largest.energyTable, nullptr);
}

// The by-type index is a copy: it must answer exactly as the table does,
// including types without a code and codes past the table, and a reload
// must not leave it answering with the old values.
TEST_F(DopeTable, TypeIndexAnswersAsTheTableAndFollowsAReload) {
    // Codes: XAA 0, ALA 1, ..., TYR 19 and VAL 20 (no row).
    std::vector<std::string> names{"XAA"};
    for (int t = 0; t < 20; ++t) names.push_back(arrResidueName[t]);
    std::string content;
    for (int i = 0; i < 21; ++i) content += record(names[i], "CA", names[i], "CA", constantBins(i + 0.5));
    for (int i = 0; i < 21; ++i)
        content += record(names[i], i % 2 ? "CB" : "CA", names[(7 * i + 3) % 21], "O",
                          bins(30, [i](int k) { return 0.1 * k - i; }));
    content += record("ALA", "N", "ALA", "C", rampBins());
    load(content);
    std::vector<double> before;
    const double distances[] = {0.1, 0.5, 1.0, 3.3, 7.77, 14.9, 15.0};
    for (int r1 = -1; r1 <= 20; ++r1)
        for (int a1 = -1; a1 <= 6; ++a1)
            for (int r2 = 0; r2 < 20; r2 += 3)
                for (int a2 = 0; a2 <= 5; ++a2)
                    for (double d : distances) before.push_back(dope.calcAtomDOPE(r1, a1, r2, a2, d));
    dope.indexByType();
    std::size_t n = 0;
    for (int r1 = -1; r1 <= 20; ++r1)
        for (int a1 = -1; a1 <= 6; ++a1)
            for (int r2 = 0; r2 < 20; r2 += 3)
                for (int a2 = 0; a2 <= 5; ++a2)
                    for (double d : distances) ASSERT_EQ(dope.calcAtomDOPE(r1, a1, r2, a2, d), before[n++]);
    EXPECT_NEAR(dope.calcAtomDOPE(ALA, AT_N, ALA, AT_C, 1.0), 1.5, 1e-12);

    dope.LoadFromFile(dir.write("second.par", record("ALA", "N", "ALA", "C", constantBins(4.0))),
                      dope.energyTable, true);
    EXPECT_EQ(dope.calcAtomDOPE(ALA, AT_N, ALA, AT_C, 1.0), 4.0);
    dope.indexByType();
    dope.InitializeEnergy(dope.energyTable);
    EXPECT_EQ(dope.calcAtomDOPE(ALA, AT_N, ALA, AT_C, 1.0), 0.0);
}

TEST(DopeResidueLevel, LoadsEightBinRecordsAndInterpolatesFromSevenAngstrom) {
    TempDir dir;
    const std::string path =
        dir.write("s8.par", "ALA GLY 1 2 3 4 5 6 7 8\nGLY GLY 9 9 9 9 9 9 9 9\nALA ALA 8 7 6 5 4 3 2 1\n");
    DOPE dope;
    dope.InitializeMemory(30, dope.energyTable);
    CapturedStreams streams;
    dope.LoadFromFile_s8(path, dope.energyTable, true);
    EXPECT_EQ(streams.err(), "Successfully read file: " + path + " with 8 bins\n");
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE_s8(ALA, GLY, 5.0), 1.0);   // below 7 A: bin 0
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE_s8(GLY, ALA, 8.5), 2.5);   // mirrored; x = 1.5
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE_s8(ALA, GLY, 14.5), 4.0);  // x = 7.5: half of bin 7, bin 8 is 0
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE_s8("ALA", "ALA", 9.0), 6.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE_s8(ALA, ARG, 9.0), 0.0);
    EXPECT_DOUBLE_EQ(dope.calcAtomDOPE_s8(ALA, GLY, 15.0), 0.0);
    // Best bins: ALA-GLY bin 0, ALA-ALA bin 7.
    EXPECT_EQ(dope.residuePairBestBin[0][1], 0);
    EXPECT_EQ(dope.residuePairBestBin[2][2], 0);  // never looked up
    EXPECT_EQ(dope.residuePairBestBin[0][0], 7);
    EXPECT_EQ(dope.residueConfusion[0][0], 1);
    EXPECT_EQ(dope.residueConfusion[0][1], 1);
    EXPECT_EQ(dope.residueConfusion[0][7], 1);
    EXPECT_EQ(dope.residueConfusion[7][2], 1);
    dope.printConfusionMatrix_s8();
    EXPECT_EQ(dope.residueConfusion[0][0], 0);
    EXPECT_EQ(dope.residuePairSeen[0][1], 0);
}

TEST(DopeResidueLevel, LetterCodes) {
    const std::string letters = "ARNDCQEGHILKMFPSTWYVZ";
    for (int i = 0; i < 21; ++i) EXPECT_EQ(DOPE::AALetter2Code(letters[i]), i) << letters[i];
    for (char c : std::string("BJOUXa1 @"))
        EXPECT_EQ(DOPE::AALetter2Code(c), -1) << c;
}

}  // namespace
