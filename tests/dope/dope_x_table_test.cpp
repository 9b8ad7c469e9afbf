// The DopeX potential: configuration, table files, table selection, binning
// and the coefficient rule.
#include <gtest/gtest.h>

#include <sstream>

#include "dope_fixtures.h"
#include "dope_x.h"
#include "dope_x_fixtures.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_x_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Secondary-structure codes.
constexpr int H = 0, E = 1, C = 2, N = 6, PAST = -1;
// Table 18 (AllOtherCDis2) is the one a separation-2 pair of blanks selects.
constexpr int kAllOther2 = 18;

class DopeXPotential : public ::testing::Test {
protected:
    // Writes `config` (plus a line naming each given table's file) and runs Init.
    void init(const std::string& config, const std::vector<std::pair<int, std::string>>& tables = {}) {
        std::string text = config;
        for (const auto& table : tables)
            text += tableFileLine(table.first, dir.write("t" + std::to_string(table.first) + ".par", table.second));
        CapturedStreams quiet;
        dopeX.Init(dir.write("dope-OD.cfg", text));
        err = quiet.err();
    }
    // A blank-structure separation-2 pair of residue "A" atoms CA.
    double allOther2(double d, const std::string& atom = "CA") {
        return dopeX.calcAtomDOPE("A", atom, "A", atom, d, 2, 0, 0, C, C, C, C, C);
    }

    TempDir dir;
    DopeX dopeX;
    std::string err;
};

struct SelectionCase {
    int separation, orientation, direction, ss0, ss1, ss2, ss3, ssEnd;
    int table;
};

TEST(DopeXSelection, TableBySeparationStructureDirectionAndOrientation) {
    const SelectionCase cases[] = {
        {1, 1, 1, E, E, E, E, E, -1},  // separation 1 (and less) scores 0
        {0, 1, 1, E, E, E, E, E, -1},
        {2, 0, 0, E, E, H, H, E, 1},   // the codes past the pair do not count
        {2, 0, 0, H, H, E, E, H, 14},
        {2, 0, 0, H, N, H, H, H, 18},  // any code other than H makes it "other"
        {2, 0, 0, E, H, E, E, E, 18},
        {3, 0, 0, E, E, E, H, E, 2},
        {3, 0, 0, H, H, H, E, H, 15},
        {3, 0, 0, H, H, C, H, H, 19},
        {4, 0, 0, E, E, E, E, E, 3},
        {4, 0, 0, H, H, H, H, H, 16},
        {4, 0, 0, H, H, H, PAST, H, 20},
        {5, 1, 1, E, C, C, C, E, 4},   // both ends strand: direction, then orientation
        {5, 2, 1, E, C, C, C, E, 5},
        {9, 0, 1, E, H, H, H, E, 6},
        {6, 1, 2, E, E, E, E, E, 7},
        {6, 2, 2, E, E, E, E, E, 8},
        {6, 0, 2, E, E, E, E, E, 9},
        {6, 1, 0, E, E, E, E, E, -1},  // strand pair of no direction class
        {6, 3, 1, E, E, E, E, E, -1},
        {5, 0, 1, E, E, E, E, H, 10},  // not both ends strand: orientation only
        {5, 1, 2, H, E, E, E, E, 11},
        {50, 2, 0, C, C, C, C, C, 12},
        {5, 4, 1, C, C, C, C, C, -1},
    };
    for (const SelectionCase& c : cases)
        EXPECT_EQ(DopeX::SelectTable(c.separation, c.orientation, c.direction, c.ss0, c.ss1, c.ss2, c.ss3, c.ssEnd),
                  c.table)
            << "separation " << c.separation << " orientation " << c.orientation << " direction " << c.direction
            << " codes " << c.ss0 << c.ss1 << c.ss2 << c.ss3 << c.ssEnd;
}

TEST(DopeXSelection, SecondaryStructureCodes) {
    const std::string letters = "HEBGTNC -hIe";
    const int codes[] = {0, 1, 3, 4, 5, 6, 2, 2, 2, 2, 2, 2};
    for (std::size_t k = 0; k < letters.size(); ++k)
        EXPECT_EQ(DopeX::SecondaryStructureCode(letters[k]), codes[k]) << "'" << letters[k] << "'";
}

TEST_F(DopeXPotential, DefaultsAndMessages) {
    init("");
    EXPECT_EQ(dopeX.maxAtomCode, 9);
    EXPECT_EQ(dopeX.numBins, 60);
    EXPECT_EQ(dopeX.numberOfBins, 30);
    EXPECT_EQ(dopeX.distanceCutoff, 15.0);
    EXPECT_EQ(dopeX.espFile, "");
    EXPECT_FALSE(dopeX.minimizeCBCBOnly);
    EXPECT_EQ(dopeX.minChainDistance, 1);
    EXPECT_EQ(dopeX.maxChainDistance, 10000);
    EXPECT_EQ(dopeX.minCBCBDistance, 1);
    EXPECT_EQ(dopeX.energyCoefficient, 1.0);
    EXPECT_EQ(dopeX.cbcbCoefficient, 1.0);
    EXPECT_EQ(dopeX.burialSphereRadius, 7.0);
    EXPECT_EQ(dopeX.burialMinAtomCount, 5);
    EXPECT_EQ(dopeX.burialMaxAtomCount, 20);
    for (int t = 0; t < DopeX::kTables; ++t) {
        EXPECT_EQ(dopeX.tableFiles[t], " ") << t;
        EXPECT_EQ(dopeX.tableCoefficients[t], 1.0) << t;
        EXPECT_TRUE(dopeX.pairTables[t].empty()) << t;  // " " cannot be opened
    }
    EXPECT_EQ(err, "DopeX::ReadConfigFile(" + dir.file("dope-OD.cfg") +
                       ")\nDopeX::Init max_atom_code=9 n_bins=60 num_bin=30\nstart loading esp.par files: \n");
}

TEST_F(DopeXPotential, TableKeysAndSettings) {
    init("EECDgt4ap_CAB0 parameter file = nine.par\n"
         "HHCDis3 coefficient = 0.25\n"
         "AllOtherCDis4 coefficient = 2\n"
         "  Energy coefficient = 2.5  \n"
         "Minimize CB_CB only = yes\n"
         "CB_CB coefficient = 0.5\n"
         "Minimum CB_CB distance = 6\n"
         "Minimum chain distance = 3\n"
         "PENALTY COEFFICIENT = 1\n"
         "ESP file = esp.par\n"
         "hhcdis2 coefficient = 9\n"           // keys are case-sensitive
         "EECDis2 coefficient\t= 9\n");         // and a tab stays in the key
    EXPECT_EQ(dopeX.tableFiles[9], "nine.par");
    EXPECT_EQ(dopeX.tableCoefficients[15], 0.25);
    EXPECT_EQ(dopeX.tableCoefficients[20], 2.0);
    EXPECT_EQ(dopeX.tableCoefficients[14], 1.0);
    EXPECT_EQ(dopeX.tableCoefficients[1], 1.0);
    EXPECT_EQ(dopeX.energyCoefficient, 2.5);
    EXPECT_TRUE(dopeX.minimizeCBCBOnly);
    EXPECT_EQ(dopeX.cbcbCoefficient, 0.5);
    EXPECT_EQ(dopeX.minCBCBDistance, 6);
    EXPECT_EQ(dopeX.minChainDistance, 3);
    EXPECT_EQ(dopeX.penaltyCoefficient, 1.0);
    EXPECT_EQ(dopeX.espFile, "esp.par");
    EXPECT_NE(err.find("start loading esp.par files: esp.par\n"), std::string::npos) << err;
}

// 30 bins over 15 A: bin width 0.5, x = d / 0.5 - 0.5; bins v[k] = k + 1.
TEST_F(DopeXPotential, BinningOverTheCutoff) {
    init("Number of bins = 30\n", {{kAllOther2, record("A", "CA", "A", "CA", bins(30, [](int k) { return k + 1.0; }))}});
    EXPECT_EQ(dopeX.numBins, 30);
    EXPECT_DOUBLE_EQ(allOther2(0.6), 1.0);        // x = 0.7: bin 0, no interpolation
    EXPECT_DOUBLE_EQ(allOther2(0.01), 1.0);
    EXPECT_DOUBLE_EQ(allOther2(1.0), 2.5);        // x = 1.5: mean of bins 1 and 2
    EXPECT_NEAR(allOther2(14.9), 0.7 * 30, 1e-9); // x = 29.3: bin 29 towards 0
    EXPECT_EQ(allOther2(15.0), 0.0);
    EXPECT_EQ(allOther2(0.0), 0.0);
    EXPECT_EQ(allOther2(-2.0), 0.0);
    EXPECT_EQ(dopeX.calcAtomDOPE("A", "CA", "A", "CA", 5.0, 1, 0, 0, C, C, C, C, C), 0.0);  // separation 1
    EXPECT_EQ(allOther2(5.0, "CB"), 0.0);        // a name the tables never saw
}

// Cutoff 15 over 15 bins: width 1, x = d - 0.5.
TEST_F(DopeXPotential, BinWidthIsTheCutoffOverTheBinCount) {
    init("Number of bins = 15\nDistance cutoff = 15\n",
         {{kAllOther2, record("A", "CA", "A", "CA", bins(15, [](int k) { return k + 1.0; }))}});
    EXPECT_DOUBLE_EQ(allOther2(3.0), 3.5);   // x = 2.5
    EXPECT_DOUBLE_EQ(allOther2(1.2), 1.0);   // x = 0.7
    EXPECT_NEAR(allOther2(14.9), 0.6 * 15, 1e-9);  // x = 14.4: bin 14 towards 0
}

// Without a "Number of bins" line the tables keep the 60 bins of
// construction while the binning divides the cutoff into 30: bin 30 is read
// as the upper neighbour of bin 29, and records must hold 60 values.
TEST_F(DopeXPotential, SixtyTableBinsUnderThirtyBinBinning) {
    init("", {{kAllOther2, record("A", "CA", "A", "CA", bins(60, [](int k) { return k + 1.0; }))}});
    EXPECT_EQ(dopeX.numBins, 60);
    EXPECT_EQ(dopeX.numberOfBins, 30);
    EXPECT_DOUBLE_EQ(allOther2(1.0), 2.5);
    EXPECT_NEAR(allOther2(14.9), 0.7 * 30 + 0.3 * 31, 1e-9);
    // Bins past the binning's reach are stored all the same.
    EXPECT_EQ(dopeX.DOPEenergy(0, 0, 0, 0, 45, 2, 0, 0, C, C, C, C, C), 46.0);
    EXPECT_EQ(dopeX.DOPEenergy(0, 0, 0, 0, 60, 2, 0, 0, C, C, C, C, C), 0.0);
    EXPECT_EQ(dopeX.DOPEenergy(0, 0, 0, 0, -1, 2, 0, 0, C, C, C, C, C), 0.0);
}

TEST_F(DopeXPotential, ThirtyValueRecordsUnderSixtyBinsLoadNothing) {
    init("", {{kAllOther2, record("A", "CA", "A", "CA", constantBins(2.0)) + record("A", "CA", "A", "N", constantBins(2.0))}});
    EXPECT_EQ(allOther2(5.0), 0.0);
    EXPECT_TRUE(dopeX.pairTables[kAllOther2].empty());
}

// A positive value is returned as it stands; a negative one times the
// table's coefficient, before interpolating.
TEST_F(DopeXPotential, CoefficientScalesNegativeValuesOnly) {
    std::vector<double> values = constantBins(0.0);
    values[0] = -2.0;
    values[1] = -2.0;
    values[2] = 4.0;
    init("Number of bins = 30\n" + coefficientLine(kAllOther2, 0.5), {{kAllOther2, record("A", "CA", "A", "CA", values)}});
    EXPECT_DOUBLE_EQ(allOther2(0.6), -1.0);
    EXPECT_DOUBLE_EQ(allOther2(1.0), 0.5 * -1.0 + 0.5 * 4.0);  // not 0.5 x (-2 + 4) = 1
    EXPECT_DOUBLE_EQ(dopeX.DOPEenergy(0, 0, 0, 0, 2, 2, 0, 0, C, C, C, C, C), 4.0);
    EXPECT_DOUBLE_EQ(dopeX.DOPEenergy(0, 0, 0, 0, 1, 2, 0, 0, C, C, C, C, C), -1.0);
}

// Each table's file names a residue of its own: the codes follow the load
// order 0-3, 13-20, 4-9, 11, 12, 10.  Twenty-one names do not fit the
// twenty residue slots, so the record of the last table loaded is skipped.
TEST_F(DopeXPotential, LoadOrderFixesTheCodes) {
    std::vector<std::pair<int, std::string>> tables;
    for (int t = 0; t < DopeX::kTables; ++t) {
        const std::string name(1, static_cast<char>('a' + t));
        tables.push_back({t, record(name, "CA", name, "CA", constantBins(t + 1.0, 60))});
    }
    init("", tables);
    const int loadOrder[DopeX::kTables] = {0, 1, 2, 3, 13, 14, 15, 16, 17, 18, 19, 20, 4, 5, 6, 7, 8, 9, 11, 12, 10};
    for (int position = 0; position < DopeX::kTables; ++position) {
        const int t = loadOrder[position];
        const std::string name(1, static_cast<char>('a' + t));
        EXPECT_EQ(dopeX.GetResidueCode(name, 0), position) << DopeX::kTableNames[t];
    }
    EXPECT_EQ(dopeX.GetAtomCode("CA", 0), 0);
    EXPECT_TRUE(dopeX.pairTables[10].empty());
    EXPECT_NE(err.find("skipped 1 record beyond the table"), std::string::npos) << err;
    // Tables of separation 1 are loaded for their names but never used.
    for (int t : {0, 13, 17}) EXPECT_TRUE(dopeX.pairTables[t].empty()) << t;
    // The others hold their value under their own residue.
    EXPECT_DOUBLE_EQ(dopeX.calcAtomDOPE("l", "CA", "l", "CA", 4.0, 5, 1, 0, C, C, C, C, C), 12.0);    // table 11
    EXPECT_DOUBLE_EQ(dopeX.calcAtomDOPE("o", "CA", "o", "CA", 4.0, 2, 0, 0, H, H, H, H, H), 15.0);    // table 14
    EXPECT_DOUBLE_EQ(dopeX.calcAtomDOPE("f", "CA", "f", "CA", 4.0, 7, 2, 1, E, C, C, C, E), 6.0);     // table 5
    EXPECT_EQ(dopeX.calcAtomDOPE("f", "CA", "f", "CA", 4.0, 7, 2, 1, E, C, C, C, H), 0.0);            // table 12
    EXPECT_EQ(dopeX.calcAtomDOPE("k", "CA", "k", "CA", 4.0, 5, 0, 0, C, C, C, C, C), 0.0);            // table 10
}

// Ten atom slots, CA and X0..X8 filling them: the names X9 and X10 have no
// room, their records are skipped and the earlier ones stay.
TEST_F(DopeXPotential, AtomNamesBeyondTheTenSlotsAreSkipped) {
    std::string table;
    for (int k = 0; k < 11; ++k) table += record("A", "X" + std::to_string(k), "A", "CA", constantBins(k + 1.0, 60));
    init("", {{kAllOther2, table}});
    EXPECT_DOUBLE_EQ(dopeX.calcAtomDOPE("A", "X8", "A", "CA", 4.0, 2, 0, 0, C, C, C, C, C), 9.0);
    EXPECT_EQ(dopeX.GetAtomCode("X9", 0), 10);
    EXPECT_EQ(dopeX.calcAtomDOPE("A", "X9", "A", "CA", 4.0, 2, 0, 0, C, C, C, C, C), 0.0);
    EXPECT_NE(err.find("skipped 2 records"), std::string::npos) << err;
}

// A table whose file opens but holds only zeros keeps no storage.
TEST_F(DopeXPotential, OnlyTablesAFileFillsKeepStorage) {
    init("", {{kAllOther2, record("A", "CA", "A", "CA", constantBins(0.0, 60))},
              {19, record("A", "CA", "A", "CA", constantBins(1.0, 60))}});
    EXPECT_TRUE(dopeX.pairTables[kAllOther2].empty());
    EXPECT_FALSE(dopeX.pairTables[19].empty());
    for (int t = 0; t < DopeX::kTables; ++t) {
        if (t == 19) continue;
        EXPECT_TRUE(dopeX.pairTables[t].empty()) << t;
    }
}

TEST_F(DopeXPotential, NonPositiveOrAbsurdBinCountsScoreZero) {
    for (const char* count : {"0", "-3", "2000000000"}) {
        DopeX potential;
        const std::string table = dir.write("t.par", record("A", "CA", "A", "CA", constantBins(1.0)));
        CapturedStreams streams;
        potential.Init(dir.write("bins.cfg", std::string("Number of bins = ") + count + "\n" +
                                                 tableFileLine(kAllOther2, table) + tableFileLine(19, table)));
        for (double d : {0.1, 1.0, 5.0, 14.9})
            EXPECT_EQ(potential.calcAtomDOPE("A", "CA", "A", "CA", d, 2, 0, 0, C, C, C, C, C), 0.0)
                << count << " bins, d = " << d;
        EXPECT_TRUE(potential.pairTables[kAllOther2].empty());
        // One warning, not one per table.
        const std::string err = streams.err();
        const std::string warning = std::string(count) == "2000000000" ? "above the largest allowed" : "is not positive";
        EXPECT_NE(err.find(warning), std::string::npos) << err;
        EXPECT_EQ(err.find(warning), err.rfind(warning)) << err;
    }
}

struct EspCase {
    std::string file;
    std::vector<std::vector<int>> rows;  // expected leading rows; later rows 0
};

TEST(DopeXEspFile, RowsOfThreeIntegers) {
    std::string many;
    for (int r = 0; r < 23; ++r) many += std::to_string(r) + " 1 " + std::to_string(2 * r) + "\n";
    std::vector<std::vector<int>> manyRows;
    for (int r = 0; r < 21; ++r) manyRows.push_back({r, 1, 2 * r});
    const EspCase cases[] = {
        {"", {}},
        {"3 1 2\n4 x 5\n", {{3, 1, 2}, {4, 0, 5}}},   // a token that is no number reads 0
        {"3 1 2 4 0", {{3, 1, 2}}},                   // an incomplete last row is not stored
        {" 7\t1\n\n 9 8 -2 6 ", {{7, 1, 9}, {8, -2, 6}}},  // line breaks carry no meaning
        {"2.9 1e2 +5", {{2, 1, 5}}},
        {many, manyRows},                              // rows after the 21st are ignored
    };
    for (const EspCase& c : cases) {
        DopeX dopeX;
        dopeX.espRows[20][2] = 99;  // rows are zeroed before reading
        std::istringstream in(c.file);
        dopeX.ReadEspRows(in);
        for (int r = 0; r < DopeX::kEspRows; ++r)
            for (int k = 0; k < 3; ++k) {
                const int expected = r < static_cast<int>(c.rows.size()) ? c.rows[r][k] : 0;
                EXPECT_EQ(dopeX.espRows[r][k], expected) << "file \"" << c.file << "\" row " << r << " column " << k;
            }
    }
}

TEST_F(DopeXPotential, EspFileIsReadByInitAndAMissingOneLeavesZeros) {
    dir.write("esp.par", "1 1 3\n2 0 4\n");
    init("ESP file = " + dir.file("esp.par") + "\n");
    EXPECT_EQ(dopeX.espRows[0][2], 3);
    EXPECT_EQ(dopeX.espRows[1][0], 2);
    DopeX missing;
    missing.espRows[0][0] = 5;
    CapturedStreams streams;
    missing.Init(dir.write("missing.cfg", "ESP file = " + dir.file("absent.par") + "\n"));
    EXPECT_EQ(missing.espRows[0][0], 0);
    EXPECT_NE(streams.err().find("start loading esp.par files: " + dir.file("absent.par") + "\n"), std::string::npos);
}

}  // namespace
