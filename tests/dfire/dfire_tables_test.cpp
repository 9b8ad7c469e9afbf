// The dDFIRE data files and the tables made from them: each cell checked
// against the conversion worked out by hand or by the formula written out
// again in the fixtures.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <sstream>

#include "ddfire.h"
#include "dfire_fixtures.h"
#include "test_support.h"

using namespace dfire_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Two kinds (ALA N, ALA CA) and, unless asked otherwise, one polar type
// (ALA N).
CountTables twoKinds(int polarTypes = 1) {
    CountTables t(2, polarTypes);
    t.records = {{"ALA", "N", 0, polarTypes > 0 ? 1 : 0}, {"ALA", "CA", 0, polarTypes > 1 ? 1 : 0}};
    for (int b = 0; b < kBins; ++b)
        for (int a = 0; a < 2; ++a)
            for (int c = 0; c < 2; ++c) t.pair(a, c, b) = 100.0;
    return t;
}

using Loaded = LoadedPotential;

TEST(DfireTables, PairCountsConvertAsWorkedOutByHand) {
    CountTables t = twoKinds();
    t.pair(0, 0, 29) = 100.0;
    t.pair(0, 0, 0) = 100.0;    // equal to the reference, at 0.25 A: -0.01 * 1.61 * ln(14.75 / 0.25)
    t.pair(0, 0, 5) = 0.0;      // no count: the cap
    t.pair(0, 0, 3) = 1.0e-5;   // far below the ideal gas: -0.01 ln(1e-5 / 3.21) = 0.127, capped at 0.1
    t.pair(0, 0, 10) = 1.0e6;   // far above it
    t.pair(0, 0, 20) = 100.0 * std::pow(10.25 / 14.75, 1.61);  // exactly the ideal gas: 0
    Loaded l(t, false);
    const dDFIRETables& tab = l.potential.tables;
    EXPECT_NEAR(tab.distance(0, 0, 29), 0.0, 1e-7);
    EXPECT_NEAR(tab.distance(0, 0, 0), -0.01 * 1.61 * std::log(59.0), 1e-6);  // -0.0656...
    EXPECT_FLOAT_EQ(tab.distance(0, 0, 5), 0.1f);
    EXPECT_FLOAT_EQ(tab.distance(0, 0, 3), 0.1f);
    // 1e6 / ((5.25 / 14.75)^1.61 * 100) = 1e4 * 5.2855...: -0.01 ln(52855) = -0.10875
    EXPECT_NEAR(tab.distance(0, 0, 10), -0.01 * std::log(1.0e4 / std::pow(5.25 / 14.75, 1.61)), 1e-6);
    EXPECT_LT(tab.distance(0, 0, 10), -0.1);  // no lower bound
    EXPECT_NEAR(tab.distance(0, 0, 20), 0.0, 1e-7);
}

TEST(DfireTables, SymmetrisationAddsBothOrdersAndLeavesTheDiagonal) {
    CountTables t = twoKinds();
    for (int b = 0; b < kBins; ++b) {
        t.pair(0, 1, b) = 30.0 + b;
        t.pair(1, 0, b) = 10.0;
        t.pair(1, 1, b) = 7.0 + b;
    }
    for (bool symmetrise : {true, false}) {
        SCOPED_TRACE(symmetrise);
        Loaded l(t, symmetrise);
        const dDFIRETables& tab = l.potential.tables;
        for (int b : {0, 7, 28, 29}) {
            if (symmetrise) {
                EXPECT_NEAR(tab.distance(0, 1, b), pairEnergy(40.0 + b, 69.0, b), 1e-6);
                EXPECT_EQ(tab.distance(0, 1, b), tab.distance(1, 0, b));
            } else {
                EXPECT_NEAR(tab.distance(0, 1, b), pairEnergy(30.0 + b, 59.0, b), 1e-6);
                EXPECT_NEAR(tab.distance(1, 0, b), pairEnergy(10.0, 10.0, b), 1e-6);
            }
            EXPECT_NEAR(tab.distance(1, 1, b), pairEnergy(7.0 + b, 36.0, b), 1e-6);
        }
    }
}

TEST(DfireTables, AngleCountsBecomeCappedLogRatiosOfTheirMean) {
    CountTables t = twoKinds(1);
    const long counts[kAngles] = {0, 10, 20, 30, 40, 50};  // mean 25
    for (int k = 0; k < kAngles; ++k) t.av(0, 1, 12, k) = counts[k];
    const long skewed[kAngles] = {1, 1000, 1000, 1000, 1000, 1000};
    for (int k = 0; k < kAngles; ++k) t.av(0, 0, 3, k) = skewed[k];
    Loaded l(t);
    const dDFIRETables& tab = l.potential.tables;
    EXPECT_FLOAT_EQ(tab.atomVector(0, 1, 12, 0), 0.02f);  // zero count: 0.1, capped at 0.02
    EXPECT_NEAR(tab.atomVector(0, 1, 12, 1), -0.01 * std::log(0.4), 1e-7);  // 0.00916
    EXPECT_NEAR(tab.atomVector(0, 1, 12, 3), -0.01 * std::log(1.2), 1e-7);
    EXPECT_NEAR(tab.atomVector(0, 1, 12, 5), -0.01 * std::log(2.0), 1e-7);  // -0.00693
    // 1 against a mean of 833.5: -0.01 ln(1 / 833.5) = 0.067, capped at 0.02.
    EXPECT_FLOAT_EQ(tab.atomVector(0, 0, 3, 0), 0.02f);
    EXPECT_NEAR(tab.atomVector(0, 0, 3, 1), -0.01 * std::log(1000.0 / 833.5), 1e-7);
    // A cell of zeros everywhere else.
    EXPECT_FLOAT_EQ(tab.atomVector(0, 1, 20, 4), 0.02f);
}

TEST(DfireTables, VectorVectorBlockTakesItsLowerTriangle) {
    CountTables t = twoKinds(2);
    const long lower[kAngles] = {5, 10, 15, 20, 25, 30};
    const long upper[kAngles] = {90, 1, 1, 1, 1, 1};  // differs: must not be used
    for (int k = 0; k < kAngles; ++k) {
        t.vv(1, 0, 8, k) = lower[k];
        t.vv(0, 1, 8, k) = upper[k];
    }
    Loaded l(t);
    const dDFIRETables& tab = l.potential.tables;
    for (int k = 0; k < kAngles; ++k) {
        EXPECT_NEAR(tab.vectorVector(1, 0, 8, k), angleEnergy(lower, k), 1e-7) << k;
        EXPECT_EQ(tab.vectorVector(0, 1, 8, k), tab.vectorVector(1, 0, 8, k)) << k;
    }
}

TEST(DfireTables, ZeroReferenceCountGivesTheCapWithOneWarningPerFile) {
    CountTables t = twoKinds();
    t.pair(0, 0, 29) = 0.0;
    t.pair(0, 0, 5) = 10.0;
    t.pair(1, 1, 29) = 0.0;
    t.pair(1, 1, 3) = 4.0;
    Loaded l(t, false);
    EXPECT_FLOAT_EQ(l.potential.tables.distance(0, 0, 5), 0.1f);
    EXPECT_FLOAT_EQ(l.potential.tables.distance(1, 1, 3), 0.1f);
    std::size_t warnings = 0;
    for (std::size_t at = l.err.find("bin-29"); at != std::string::npos; at = l.err.find("bin-29", at + 1)) ++warnings;
    EXPECT_EQ(warnings, 1u) << l.err;
}

TEST(DfireTables, InitReportsWhatItReads) {
    CountTables t = twoKinds();
    Loaded l(t);
    const std::string config = l.dir.path() + "/config/";
    EXPECT_EQ(l.err, "Init dDFIRE: reading " + config + "amino.dat\nnkind: 2; npolar: 1; nplane: 0\n" + config +
                         "dfire.1\n");
    EXPECT_EQ(l.potential.nkind, 2);
    EXPECT_EQ(l.potential.npolar, 1);
}

TEST(DfireTables, MissingFilesAreReportedAndLeaveZeroTables) {
    TempDir dir;
    dDFIRE potential;
    potential.dataDir = dir.path() + "/";
    CapturedStreams captured;
    potential.Init(true, true);
    const std::string base = dir.path() + "/";
    EXPECT_EQ(captured.err(), "Init dDFIRE: reading " + base + "amino.dat\nWarning, Fail to open file: " + base +
                                  "amino.dat\nWarning, Fail to open file: " + base + "dfire.1\n");
    EXPECT_EQ(potential.nkind, 0);
    EXPECT_EQ(potential.tables.distance(0, 0, 3), 0.0f);
    EXPECT_EQ(potential.pCoefficient, 0.5);
}

// A second Init in one process starts from empty tables, not from the
// values the first one left.
TEST(DfireTables, SecondInitStartsFromZero) {
    CountTables first = twoKinds();
    first.pair(1, 1, 4) = 7.0;
    Loaded l(first);
    ASSERT_NE(l.potential.tables.distance(1, 1, 4), 0.0f);
    ASSERT_EQ(l.potential.tables.kind(1), 1);  // ALA CA

    l.dir.write("config/amino.dat", "title\nATOM ALA N 0 1\nEND\n");
    std::remove((l.dir.path() + "/config/dfire.1").c_str());
    CapturedStreams captured;
    l.potential.Init(true, true);
    EXPECT_EQ(l.potential.nkind, 1);
    EXPECT_EQ(l.potential.tables.distance(1, 1, 4), 0.0f);
    EXPECT_EQ(l.potential.tables.kind(1), 0);   // unlisted again
    EXPECT_EQ(l.potential.tables.polar(1), 0);
}

struct AminoCase {
    const char* name;
    std::string records;  // the lines between the title and END
    int nkind, npolar;
    // (residue, atom) -> (kind, polar type)
    std::vector<std::tuple<const char*, const char*, int, int>> expected;
    const char* warning;  // text the reading must print ("" for none)
};

class AminoDat : public ::testing::TestWithParam<AminoCase> {};

TEST_P(AminoDat, AssignsKindsAndPolarTypes) {
    const AminoCase& c = GetParam();
    TempDir dir;
    dir.write("amino.dat", "title\n" + c.records + "END\n");
    dDFIRE potential;
    potential.dataDir = dir.path() + "/";
    CapturedStreams captured;
    potential.rdpolar();
    EXPECT_EQ(potential.nkind, c.nkind);
    EXPECT_EQ(potential.npolar, c.npolar);
    for (const auto& e : c.expected) {
        const int type = vund::defineAtype(std::get<0>(e), std::get<1>(e));
        ASSERT_GE(type, 0);
        EXPECT_EQ(potential.tables.kind(type), std::get<2>(e)) << std::get<0>(e) << " " << std::get<1>(e);
        EXPECT_EQ(potential.tables.polar(type), std::get<3>(e)) << std::get<0>(e) << " " << std::get<1>(e);
    }
    EXPECT_NE(captured.err().find(c.warning), std::string::npos) << captured.err();
}

const std::string kLongTail(500, ' ');

INSTANTIATE_TEST_SUITE_P(
    Records, AminoDat,
    ::testing::Values(
        AminoCase{"KindsAndPolarTypes",
                  "ATOM ALA N 0 1\nATOM GLY N 1 1\nATOM ALA CA 0 0\nATOM ALA O 0 1\nATOM SER OG 1 0\n", 3, 2,
                  {{"ALA", "N", 0, 0}, {"GLY", "N", 0, 0}, {"ALA", "CA", 1, -1}, {"ALA", "O", 2, 1},
                   {"SER", "OG", 2, -1}, {"ALA", "C", 0, 0}},
                  ""},
        // The record is skipped and starts no kind.
        AminoCase{"UnknownAtomSkipped", "ATOM ALA XX 0 1\nATOM ALA CA 0 0\n", 1, 0, {{"ALA", "CA", 0, -1}},
                  "Unkown atom: ALA XX\n"},
        AminoCase{"ContinuationBeforeAnyKindStartsOne", "ATOM ALA CA 1 1\nATOM ALA C 1 0\n", 1, 1,
                  {{"ALA", "CA", 0, 0}, {"ALA", "C", 0, -1}}, "continues a kind before any kind exists"},
        // Lines far longer than any buffer: still one record each.
        AminoCase{"LongLines", "ATOM ALA N 0 1" + kLongTail + "\nREMARK" + kLongTail + "ATOM ALA C 0 0\nATOM ALA CA 0 0\n",
                  2, 1, {{"ALA", "N", 0, 0}, {"ALA", "CA", 1, -1}}, ""},
        AminoCase{"OtherLinesSkipped", "REMARK\nHETATM ALA N 0 1\nATOM ALA N 0 0\n", 1, 0, {{"ALA", "N", 0, -1}},
                  ""}),
    [](const ::testing::TestParamInfo<AminoCase>& info) { return std::string(info.param.name); });

TEST(DfireTables, PlanesBeyondThirtyAreIgnoredWithAWarning) {
    std::string text = "title\nATOM ALA N 0 1\nEND\n";
    for (int k = 0; k < 32; ++k) text += "PLN CG CD1 CD2 CE" + std::to_string(k) + "\n";
    std::istringstream in(text);
    dDFIRE potential;
    CapturedStreams captured;
    potential.readAminoData(in, "amino.dat");
    EXPECT_EQ(potential.nplane, 30);
    ASSERT_EQ(potential.planes.size(), 30u);
    EXPECT_EQ(potential.planes[29][3], "CE29");
    EXPECT_EQ(captured.err(), "Warning, amino.dat: line 34: more than 30 planes; the rest are ignored\n");
}

TEST(DfireTables, TooManyKindsOrPolarTypesEndTheRun) {
    std::string kinds = "title\n", polars = "title\n";
    for (int k = 0; k < 168; ++k) kinds += "ATOM ALA CA 0 0\n";
    for (int k = 0; k < 79; ++k) polars += "ATOM ALA N 0 1\n";
    TempDir dir;
    dDFIRE potential;
    potential.dataDir = dir.path() + "/";
    dir.write("amino.dat", kinds);
    EXPECT_EXIT(potential.rdpolar(), ::testing::ExitedWithCode(1), "amino.dat: line 169: more than 167 atom kinds");
    dir.write("amino.dat", polars);
    EXPECT_EXIT(potential.rdpolar(), ::testing::ExitedWithCode(1), "amino.dat: line 80: more than 78 polar types");
}

TEST(DfireTables, CountLineOfTheWrongLengthWarnsAndReadsOn) {
    CountTables t = twoKinds();
    t.withOrientation = false;
    std::string text = t.dfire1();
    // Bin 0, line of kind 0: one number short; line of kind 1: one too many.
    text.replace(text.find("\n") + 1, std::string("100 100\n100 100\n").size(), "7\n8 9 5\n");
    std::istringstream in(text);
    dDFIRE potential;
    potential.nkind = 2;
    potential.symmetrise = false;
    potential.withOrientation = false;
    CapturedStreams captured;
    potential.readPairCounts(in, "dfire.1");
    EXPECT_EQ(captured.err(), "Nobs:7\n\nNobs:8 9 5\n\n");
    EXPECT_NEAR(potential.tables.distance(0, 0, 0), pairEnergy(7, 100, 0), 1e-6);
    EXPECT_FLOAT_EQ(potential.tables.distance(0, 1, 0), 0.1f);  // not given: no count
    EXPECT_NEAR(potential.tables.distance(1, 0, 0), pairEnergy(8, 100, 0), 1e-6);
    EXPECT_NEAR(potential.tables.distance(1, 1, 0), pairEnergy(9, 100, 0), 1e-6);
}

// Numbers far apart on lines of tens of thousands of characters.
TEST(DfireTables, CountLinesOfAnyLengthParse) {
    CountTables t = twoKinds();
    t.pair(1, 0, 6) = 321.0;
    t.av(0, 1, 9, 2) = 77;
    std::string text = t.dfire1();
    std::string wide;
    for (char ch : text) wide += ch == ' ' ? std::string(4000, ' ') : std::string(1, ch);
    std::istringstream in(wide);
    dDFIRE potential;
    potential.nkind = 2;
    potential.npolar = 1;
    potential.symmetrise = false;
    potential.readPairCounts(in, "dfire.1");
    EXPECT_NEAR(potential.tables.distance(1, 0, 6), pairEnergy(321, 100, 6), 1e-6);
    const long cell[kAngles] = {0, 0, 77, 0, 0, 0};
    EXPECT_NEAR(potential.tables.atomVector(0, 1, 9, 2), angleEnergy(cell, 2), 1e-7);
}

TEST(DfireTables, MalformedCountFilesEndTheRun) {
    CountTables t = twoKinds();
    const std::string good = t.dfire1();
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    };
    std::string noColon = good;
    noColon.replace(noColon.find("bin 3:"), 6, "bin 3 ");
    std::string shortOrientation = good;
    const std::size_t av = shortOrientation.find("atom-vector counts\nbin 0\n") + 25;
    shortOrientation.insert(shortOrientation.find('\n', av), " 4");
    // Lines: 30 bins of a header and two count lines, a header and 30
    // totals, the block header, the bin header: the first atom-vector line
    // is line 124.
    const Case cases[] = {
        {"header without colon", noColon, "Error, bin 3  counts"},
        {"orientation line too long", shortOrientation, "Error, .*dfire.1: line 124: 13 integers where 12 are expected"},
        {"truncated", good.substr(0, good.size() / 2), "dfire.1: line [0-9]+: unexpected end of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        dir.write("dfire.1", c.text);
        dDFIRE potential;
        potential.dataDir = dir.path() + "/";
        potential.nkind = 2;
        potential.npolar = 1;
        EXPECT_EXIT(potential.initEobs(), ::testing::ExitedWithCode(1), c.message);
    }
}

struct WeightCase {
    const char* name;
    const char* text;
    double p, q, pq;
};

class DfireWeights : public ::testing::TestWithParam<WeightCase> {};

TEST_P(DfireWeights, ReadLikeTheConfigurationFile) {
    std::istringstream in(GetParam().text);
    dDFIRE potential;
    potential.readConfig(in);
    EXPECT_EQ(potential.pCoefficient, GetParam().p);
    EXPECT_EQ(potential.qCoefficient, GetParam().q);
    EXPECT_EQ(potential.pqCoefficient, GetParam().pq);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, DfireWeights,
    ::testing::Values(WeightCase{"Exact", "P_COEFFICIENT=1.5\n", 1.5, 0.5, 0.5},
                      WeightCase{"LowerCaseKey", "p_coefficient=1.5\n", 0.5, 0.5, 0.5},
                      WeightCase{"BlankBeforeEquals", "P_COEFFICIENT =1.5\n", 0.5, 0.5, 0.5},
                      WeightCase{"LeadingBlank", " P_COEFFICIENT=1.5\n", 0.5, 0.5, 0.5},
                      WeightCase{"Comment", "#P_COEFFICIENT=1.5\n", 0.5, 0.5, 0.5},
                      WeightCase{"NoValue", "P_COEFFICIENT\n", 0.5, 0.5, 0.5},
                      // Leading blanks allowed, trailing text ignored.
                      WeightCase{"ValueWithText", "Q_COEFFICIENT=  2.25 weight\n", 0.5, 2.25, 0.5},
                      WeightCase{"NotANumber", "PQ_COEFFICIENT=abc\n", 0.5, 0.5, 0.0},
                      WeightCase{"LaterLineWins", "P_COEFFICIENT=1\n\nP_COEFFICIENT=3\nOTHER=9\n", 3.0, 0.5, 0.5},
                      WeightCase{"EmptyFieldsDropped", "P_COEFFICIENT==2\nQ_COEFFICIENT=1=5\n", 2.0, 1.0, 0.5}),
    [](const ::testing::TestParamInfo<WeightCase>& info) { return std::string(info.param.name); });

TEST(DfireWeights, MissingFileIsSilentAndKeepsTheWeights) {
    dDFIRE potential;
    potential.pCoefficient = 0.25;
    CapturedStreams captured;
    potential.ReadConfigFile("/nonexistent/dDFIRE.cfg");
    EXPECT_EQ(potential.pCoefficient, 0.25);
    EXPECT_EQ(captured.err(), "");
}

}  // namespace

namespace {

// Loads `text` as "dfire.1" of two kinds and one polar type, unsymmetrised;
// returns what the load wrote to standard error.
std::string loadCounts(dDFIRE& potential, const std::string& text) {
    potential.nkind = 2;
    potential.npolar = 1;
    potential.symmetrise = false;
    std::istringstream in(text);
    CapturedStreams captured;
    potential.readPairCounts(in, "dfire.1");
    return captured.err();
}

// The tables of a file whose counts are written as `pairToken` (the count
// of kinds 1 0 at bin 6) and `angleToken` (polar type 0, kind 1, bin 9,
// angle bin 2) must equal, bit for bit and with the same messages, those of
// a file that writes the values atof and atoi give those tokens plainly.
void expectTokensReadAs(const std::string& pairToken, const std::string& angleToken, double pairValue,
                        long angleValue) {
    SCOPED_TRACE("'" + pairToken + "' '" + angleToken + "'");
    CountTables t = twoKinds();
    t.pair(1, 0, 6) = 12345.0;  // markers, unique in the file
    t.av(0, 1, 9, 2) = 54321;
    std::string text = t.dfire1();
    text.replace(text.find("12345"), 5, pairToken);
    text.replace(text.find("54321"), 5, angleToken);
    CountTables plain = twoKinds();
    plain.pair(1, 0, 6) = pairValue;
    plain.av(0, 1, 9, 2) = angleValue;

    dDFIRE got, expected;
    const std::string gotErr = loadCounts(got, text);
    EXPECT_EQ(gotErr, loadCounts(expected, plain.dfire1()));
    const auto same = [](const dDFIRETables::Table& a, const dDFIRETables::Table& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
    };
    EXPECT_TRUE(same(got.tables.edfire, expected.tables.edfire));
    EXPECT_TRUE(same(got.tables.edfire_av, expected.tables.edfire_av));
}

}  // namespace

// Count tokens read the way atof (pair counts) and atoi (angle counts,
// limited to the int range) read them, whichever way the reader takes.
TEST(DfireTables, CountTokensReadAsAtofAndAtoi) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* token;
        double asDouble;
        long asInt;
    };
    const Case cases[] = {
        {"7", 7.0, 7},
        {"+7", 7.0, 7},
        {"-7", -7.0, -7},
        {"007", 7.0, 7},
        {"-0", 0.0, 0},
        {"+", 0.0, 0},
        {"-", 0.0, 0},
        {"abc", 0.0, 0},
        {"12abc", 12.0, 12},
        {"1.5", 1.5, 1},
        {"1e3", 1000.0, 1},
        {"1E+2", 100.0, 1},
        {"2.5e-3", 0.0025, 2},
        {"0x10", 16.0, 0},
        {"inf", inf, 0},
        {"-Infinity", -inf, 0},
        {"1e400", inf, 1},
        {"4.9e-324", 4.9e-324, 4},
        {"1.7976931348623157e308", 1.7976931348623157e308, 1},
        {"2147483647", 2147483647.0, 2147483647L},
        {"2147483648", 2147483648.0, 2147483647L},      // above INT_MAX: limited
        {"-2147483649", -2147483649.0, -2147483648L},   // below INT_MIN: limited
        {"999999999999999999", 999999999999999999.0, 2147483647L},     // 18 digits
        {"9007199254740993", 9007199254740992.0, 2147483647L},         // 2^53 + 1 rounds to even
        {"1234567890123456789", 1234567890123456789.0, 2147483647L},   // 19 digits
        {"000000000000000000000000005", 5.0, 5},                      // 27 digits, value 5
        {"-99999999999999999999999", -1e23, -2147483648L},
        {"\f7", 7.0, 7},  // the C locale's blanks separate tokens too
        {"7\v", 7.0, 7},
    };
    for (const Case& c : cases) expectTokensReadAs(c.token, c.token, c.asDouble, c.asInt);
    // Not a number at all: NaN counts as no statistics (the cap, warned).
    CountTables t = twoKinds();
    t.pair(1, 0, 6) = 12345.0;
    std::string text = t.dfire1();
    text.replace(text.find("12345"), 5, "nan");
    dDFIRE potential;
    EXPECT_EQ(loadCounts(potential, text),
              "Warning, dfire.1: kinds 1 0 have no positive bin-29 count; such pairs get the cap 0.1\n");
    EXPECT_FLOAT_EQ(potential.tables.distance(1, 0, 6), 0.1f);
}

// Random integer tokens of every length around the digit limit of the fast
// path, with signs and leading zeros, against strtod and strtoll.
TEST(DfireTables, RandomIntegerTokensReadAsStrtodAndStrtoll) {
    std::mt19937 random(20261214);
    for (int round = 0; round < 300; ++round) {
        std::string token;
        const int sign = static_cast<int>(random() % 3);
        if (sign == 1) token += '-';
        if (sign == 2) token += '+';
        const int digits = 1 + static_cast<int>(random() % 22);
        const int zeros = random() % 4 == 0 ? static_cast<int>(random() % 5) : 0;
        token += std::string(static_cast<std::size_t>(zeros), '0');
        for (int d = 0; d < digits; ++d) token += static_cast<char>('0' + random() % 10);
        const long long integer = std::strtoll(token.c_str(), nullptr, 10);
        const long clamped =
            static_cast<long>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, integer)));
        expectTokensReadAs(token, token, std::strtod(token.c_str(), nullptr), clamped);
    }
}

// Counts that no float holds exactly keep every digit: near the ideal gas
// the energy is near 0, where a float count's rounding (some 6e-8 of the
// count) would show in the table.  Symmetrised: both orders get the sum.
TEST(DfireTables, CountsKeepTheirPrecisionWhenSymmetrised) {
    CountTables t = twoKinds();
    const double ideal = 100.0 * std::pow(10.25 / 14.75, 1.61);  // bin 20 against the summed 200
    t.pair(0, 1, 20) = ideal + 0.123456789;
    t.pair(1, 0, 20) = ideal - 0.123456789 + 16777217.0 - 16777217.0;
    t.pair(1, 1, 7) = 16777217.0;  // 2^24 + 1: the first integer a float lacks
    Loaded l(t, true);
    const float both = static_cast<float>(pairEnergy(t.pair(0, 1, 20) + t.pair(1, 0, 20), 200.0, 20));
    EXPECT_EQ(l.potential.tables.distance(0, 1, 20), both);
    EXPECT_EQ(l.potential.tables.distance(1, 0, 20), both);
    EXPECT_EQ(l.potential.tables.distance(1, 1, 7), static_cast<float>(pairEnergy(16777217.0, 100.0, 7)));
    EXPECT_EQ(l.potential.tables.distance(0, 0, 7), static_cast<float>(pairEnergy(100.0, 100.0, 7)));
}
