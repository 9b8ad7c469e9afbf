// The TSP1 torsion table: configuration, parameter records and the
// triangle interpolation, on small synthetic tables.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <sstream>

#include "hbond_fixtures.h"
#include "test_support.h"
#include "tsp1_energy.h"

using hbond_fixtures::numbers;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// One parameter record: the letters, then bins x bins values g(i, j) phi bin by phi bin.
template <typename G>
std::string record(const std::string& letters, int bins, G g) {
    return letters + "\n" + numbers(bins * bins, [&](int k) { return g(k / bins, k % bins); }) + "\n";
}

// G[i][j] = 1000 i + j^2: the two triangles of a cell interpolate differently.
double steep(int i, int j) { return 1000.0 * i + j * j; }

class TSP1Table : public ::testing::Test {
protected:
    // A mode-1 table (36 bins) whose ALA grid is `steep`.
    void loadSteep() {
        std::istringstream in(record("A", 36, steep));
        table.Load(in, 1, "tsp.par");
    }
    TSP1Energy table;
};

// The worked grid points at 36 bins (w = 10, g = 175):
TEST_F(TSP1Table, InterpolatesOnTheTriangleOfTheCell) {
    loadSteep();
    struct Case {
        double phi, psi, expected;
        const char* why;
    };
    const Case cases[] = {
        // i = j = 17, tx = ty = 0.5, on the diagonal: (G[17][17] + G[18][18]) / 2 = (17289 + 18324) / 2.
        {0.0, 0.0, 17806.5, "diagonal"},
        // i = 18, j = 0, tx 0.7, ty 0.5, lower: 18000 + 0.7 * 1000 + 0.5 * (19001 - 19000).
        {12.0, -170.0, 18700.5, "lower triangle"},
        // i = 0, j = 18, tx 0.5, ty 0.7, upper: G[0][18] + 0.7 (G[0][19] - G[0][18]) + 0.5 (G[1][19] - G[0][19])
        // = 324 + 0.7 * 37 + 0.5 * 1000.
        {-170.0, 12.0, 849.9, "upper triangle"},
        // A grid point itself: G[3][4] at phi = -145, psi = -135.
        {-145.0, -135.0, 3016.0, "grid point"},
    };
    for (const Case& c : cases) EXPECT_NEAR(table.Energy(0, 0, 0, c.phi, c.psi), c.expected, 1e-9) << c.why;
}

TEST_F(TSP1Table, AnglesAtOrBeyondTheOuterCentresTakeTheNearestBinWithoutWrapping) {
    loadSteep();
    struct Case {
        double phi, psi, expected;
    };
    const Case cases[] = {
        {175.0, 0.0, 35000.0 + 17 * 17},  // phi = g: index 35; psi 0: floor(175 / 10) = 17
        {-175.0, 0.0, 17 * 17},           // index 0
        {-180.0, -180.0, 0.0},            // index 0, 0: no wrap to the +180 side
        {180.0, 180.0, 35000.0 + 35 * 35},
        {0.0, 179.0, 17000.0 + 35 * 35},  // psi beyond g, phi 0 truncated to bin 17
        {1e300, -1e300, 35000.0},
        {std::numeric_limits<double>::infinity(), 0.0, 35000.0 + 17 * 17},
    };
    for (const Case& c : cases) EXPECT_EQ(table.Energy(0, 0, 0, c.phi, c.psi), c.expected) << c.phi << ", " << c.psi;
}

TEST_F(TSP1Table, UndefinedAnglesAndCodesOutsideTheTwentyGiveZero) {
    loadSteep();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(table.Energy(0, 0, 0, nan, 0.0), 0.0);
    EXPECT_EQ(table.Energy(0, 0, 0, 0.0, nan), 0.0);
    for (int code : {-1, 20, 1000}) {
        EXPECT_EQ(table.Energy(code, 0, 0, 0.0, 0.0), 0.0);
        EXPECT_EQ(table.Energy(0, code, 0, 0.0, 0.0), 0.0);
        EXPECT_EQ(table.Energy(0, 0, code, 0.0, 0.0), 0.0);
    }
}

// Just below the outermost centre the index may round up into the last
// bin; the lookup must stay inside the grid and near the last row.
TEST(TSP1Geometry, AnglesJustInsideTheOuterCentreStayOnTheGrid) {
    for (int bins : {2, 3, 7, 11, 36, 49, 72, 360}) {
        TSP1Energy table;
        table.Resize(bins);
        std::istringstream in(record("A", bins, [](int i, int) { return static_cast<double>(i); }));
        table.Load(in, 1, "tsp.par");
        const double g = table.halfSpan;
        const double below = std::nextafter(g, 0.0);
        const double e = table.Energy(0, 0, 0, below, std::nextafter(-g, 0.0));
        EXPECT_NEAR(e, bins - 1, 1e-6) << bins << " bins";
    }
}

TEST(TSP1Records, RecordsFillTheCellTheirLettersName) {
    struct Case {
        int mode;
        std::string letters;
        int a, b, c;
    };
    const Case cases[] = {
        {1, "G", 7, 0, 0},  {0, "W", 17, 0, 0}, {2, "RN", 1, 2, 0},
        {2, "R N", 1, 2, 0}, {3, "DCQ", 3, 4, 5}, {7, "D\nC Q", 3, 4, 5},
    };
    for (const Case& c : cases) {
        TSP1Energy table;
        table.Resize(2);
        std::istringstream in(c.letters + " 1 2 3 4\n");
        table.Load(in, c.mode, "tsp.par");
        // Four grid points; at 2 bins every angle beyond +-90 is clamped.
        EXPECT_EQ(table.Energy(c.a, c.b, c.c, -100, -100), 1.0) << c.letters;
        EXPECT_EQ(table.Energy(c.a, c.b, c.c, -100, 100), 2.0) << c.letters;
        EXPECT_EQ(table.Energy(c.a, c.b, c.c, 100, -100), 3.0) << c.letters;
        EXPECT_EQ(table.Energy(c.a, c.b, c.c, 100, 100), 4.0) << c.letters;
        EXPECT_EQ(table.filledGrids(), 1) << c.letters;
    }
}

TEST(TSP1Records, FullSizeOneLetterRecordFillsItsCell) {
    TSP1Energy table;
    std::istringstream in(record("G", 36, [](int i, int j) { return i + j / 100.0; }));
    table.Load(in, 1, "tsp.par");
    EXPECT_NEAR(table.Energy(7, 0, 0, -145, -135), 3.04, 1e-12);  // G[3][4]
    EXPECT_EQ(table.Energy(0, 0, 0, -145, -135), 0.0);
    EXPECT_EQ(table.filledGrids(), 1);
}

TEST(TSP1Records, LettersOutsideTheTwentyAreReadAndDropped) {
    TSP1Energy table;
    table.Resize(2);
    // 'B' and lower-case 'a' name no residue: their numbers are skipped and
    // the records after them still load.
    std::istringstream in("B 9 9 9 9\na 8 8 8 8\nC 1 2 3 4\n");
    table.Load(in, 1, "tsp.par");
    EXPECT_EQ(table.filledGrids(), 1);
    EXPECT_EQ(table.Energy(4, 0, 0, 100, 100), 4.0);
    EXPECT_EQ(table.Energy(0, 0, 0, 100, 100), 0.0);
}

TEST(TSP1Records, ReadingStopsAtTheFirstTokenThatIsNoNumber) {
    struct Case {
        std::string text;
        double g00, g01, g10, g11;
        int filled;
        std::string named;  // the token the message names; "" for no message
        int record;         // and the record it stands in
    };
    const Case cases[] = {
        // Cut short by the end: what was read stays, quietly.
        {"A 1 2", 1, 2, 0, 0, 1, "", 1},
        {"A 1 2 3 4 C", 1, 2, 3, 4, 1, "", 1},
        // "x" ends the reading: later records are not read.
        {"A 1 x 3 4 C 5 6 7 8", 1, 0, 0, 0, 1, "x", 1},
        {"A 1 2 3 4 C x 6 7 8", 1, 2, 3, 4, 1, "x", 2},
        // A number stops at the first character that does not fit; the
        // rest is the next (failing) token.
        {"A 1 2.5abc 3 4", 1, 2.5, 0, 0, 1, "abc", 1},
        {"A +1 -2 .5 4e1", 1, -2, 0.5, 40, 1, "", 1},
        {"A 1 inf 3 4", 1, 0, 0, 0, 1, "inf", 1},
        {"A 1 nan 3 4", 1, 0, 0, 0, 1, "nan", 1},
        // Too large for a double is no number; too small reads as 0.
        {"A 1 1e999 3 4", 1, 0, 0, 0, 1, "1e999", 1},
        {"A 1e-400 2 -1e-400 4 C 5 6 7 8", 0, 2, 0, 4, 2, "", 1},
        // A record of letters alone allocates nothing.
        {"A", 0, 0, 0, 0, 0, "", 1},
        {"", 0, 0, 0, 0, 0, "", 1},
    };
    for (const Case& c : cases) {
        TSP1Energy table;
        table.Resize(2);
        std::istringstream in(c.text);
        CapturedStreams captured;
        table.Load(in, 1, "tsp.par");
        EXPECT_EQ(table.Energy(0, 0, 0, -100, -100), c.g00) << c.text;
        EXPECT_EQ(table.Energy(0, 0, 0, -100, 100), c.g01) << c.text;
        EXPECT_EQ(table.Energy(0, 0, 0, 100, -100), c.g10) << c.text;
        EXPECT_EQ(table.Energy(0, 0, 0, 100, 100), c.g11) << c.text;
        EXPECT_EQ(table.filledGrids(), c.filled) << c.text;
        EXPECT_EQ(captured.err(), c.named.empty() ? "" : "TSP1: tsp.par: record " + std::to_string(c.record) + ": \"" + c.named +
                                                             "\" is not a number; the rest of the file is not read\n")
            << c.text;
    }
}

// A token too long to show whole is cut in the message.
TEST(TSP1Records, LongBadTokenIsShownCut) {
    TSP1Energy table;
    table.Resize(2);
    std::istringstream in("A 1 " + std::string(100000, 'x') + " 3 4\n");
    CapturedStreams captured;
    table.Load(in, 1, "tsp.par");
    EXPECT_EQ(captured.err(), "TSP1: tsp.par: record 1: \"" + std::string(40, 'x') +
                                  "...\" is not a number; the rest of the file is not read\n");
}

// Tokens longer than the reader's block, and records that straddle blocks.
TEST(TSP1Records, LongTokensAndLargeFilesReadWhole) {
    TSP1Energy table;
    table.Resize(2);
    // 1.000...0 with 100,000 zeros after 200,000 blanks: both span blocks.
    // The third value, 10^100000 x 10^-100400, underflows across blocks.
    std::istringstream in("A " + std::string(200000, ' ') + "1." + std::string(100000, '0') + " 2 1" +
                          std::string(100000, '0') + "e-100400 4\n");
    table.Load(in, 1, "tsp.par");
    EXPECT_EQ(table.Energy(0, 0, 0, -100, -100), 1.0);
    EXPECT_EQ(table.Energy(0, 0, 0, 100, -100), 0.0);
    EXPECT_EQ(table.Energy(0, 0, 0, 100, 100), 4.0);
    std::string text;
    for (int k = 0; k < 20; ++k)
        text += std::string(1, "ARNDCQEGHILKMFPSTWYV"[k]) + "   " + numbers(4, [k](int v) { return 1000 * k + v + 0.125; }) + "\n";
    for (int copy = 0; copy < 3000; ++copy) text += "    ";
    TSP1Energy many;
    many.Resize(2);
    std::istringstream all(text);
    many.Load(all, 1, "tsp.par");
    EXPECT_EQ(many.filledGrids(), 20);
    for (int k = 0; k < 20; ++k) EXPECT_EQ(many.Energy(k, 0, 0, 100, 100), 1000 * k + 3.125) << k;
}

// Every number reads as the C library reads it, whichever way the reader
// takes (short plain decimals, long ones, exponents).
TEST(TSP1Records, NumbersReadAsStrtodReadsThem) {
    const char* tokens[] = {"0.1",  "-0.125", "17",  "-0", "5.",  ".5",  "007", "0.30000000000000004",
                            "123456789012345", "1234567890123456", "9007199254740993", "2.5e-3", "-1E2",
                            "+4.75", "0.000000000000001", "99999999999999.9", "3.14159265358979",
                            // Below the smallest double (0) and subnormal.
                            "1e-400", "-1e-400", "2e-324", "4.9e-324", "1e-310", "+1e-400"};
    for (const char* token : tokens) {
        TSP1Energy table;
        table.Resize(2);
        std::istringstream in(std::string("A ") + token + " " + token + " " + token + " " + token);
        table.Load(in, 1, "tsp.par");
        const double expected = std::strtod(token, nullptr);
        EXPECT_EQ(table.Energy(0, 0, 0, -100, -100), expected) << token;
        EXPECT_EQ(std::signbit(table.Energy(0, 0, 0, 100, 100)), std::signbit(expected)) << token;
    }
}

TEST(TSP1Config, SettingsAreEchoedAndApplied) {
    TempDir dir;
    const std::string path =
        dir.write("tsp.cfg", "# comment = ignored\n\nPotential mode = 2\n   Number of bins   =   72  \n"
                             "Parameter file = tables/tsp.par\nEnergy coefficient = 0.5\nUnknown key = 7\n"
                             "no equals sign\nNumber of bins =\n");
    TSP1Energy table;
    CapturedStreams captured;
    table.ReadConfigFile(path);
    EXPECT_EQ(captured.err(),
              "Potential mode=2\nNumber of bins=72\nParameter file=tables/tsp.par\nEnergy coefficient=0.5\n"
              "Unknown key=7\n");
    EXPECT_EQ(table.mode, 2);
    EXPECT_EQ(table.binCount, 72);
    EXPECT_EQ(table.configuredBins, 72);
    EXPECT_EQ(table.binWidth, 5.0);
    EXPECT_EQ(table.halfSpan, 177.5);
    EXPECT_EQ(table.parameterFile, "tables/tsp.par");
    EXPECT_EQ(table.coefficient, 0.5);
}

TEST(TSP1Config, MissingFileKeepsTheDefaults) {
    TSP1Energy table;
    CapturedStreams captured;
    EXPECT_EQ(table.Init("no/such/tsp.cfg"), 0);
    EXPECT_EQ(captured.err(), "Warning: cannot open no/such/tsp.cfg; TSP1 keeps its default settings, which name "
                              "no parameter file: its energies are 0\n");
    EXPECT_EQ(table.mode, 3);
    EXPECT_EQ(table.coefficient, 1.0);
    EXPECT_EQ(table.binCount, 36);
    EXPECT_EQ(table.binWidth, 10.0);
    EXPECT_EQ(table.halfSpan, 175.0);
    EXPECT_EQ(table.parameterFile, "");
    EXPECT_EQ(table.filledGrids(), 0);
}

// A bin count outside 1..1440 is refused with a message: 0 everywhere,
// nothing allocated, and no parameter record is read.
TEST(TSP1Config, BinCountsOutsideTheRangeGiveZeroEnergies) {
    for (const char* bins : {"0", "-4", "1441", "100000000"}) {
        TempDir dir;
        dir.write("tsp.par", "A " + hbond_fixtures::repeated(4, 2.0) + "\n");
        const std::string cfg = dir.write(
            "tsp.cfg", std::string("Number of bins = ") + bins + "\nParameter file = " + dir.file("tsp.par") + "\n"
                           "Potential mode = 1\n");
        TSP1Energy table;
        CapturedStreams captured;
        table.Init(cfg);
        EXPECT_NE(captured.err().find(std::string("TSP1: ") + cfg + ": Number of bins " + bins +
                                      " is outside 1..1440; TSP1 energies are 0\n"),
                  std::string::npos)
            << captured.err();
        EXPECT_EQ(table.filledGrids(), 0) << bins;
        EXPECT_EQ(table.Energy(0, 0, 0, 0, 0), 0.0) << bins;
    }
}

TEST(TSP1Config, ParameterFileLoadsAfterTheWholeConfiguration) {
    TempDir dir;
    // The "Number of bins" line after "Parameter file" still decides the
    // record size: 2 bins, so the record is 4 numbers.
    dir.write("tsp.par", "V 1 2 3 4\n");
    const std::string cfg = dir.write("tsp.cfg", "Parameter file = " + dir.file("tsp.par") +
                                                     "\nPotential mode = 1\nNumber of bins = 2\n");
    TSP1Energy table;
    CapturedStreams quiet;
    table.Init(cfg);
    EXPECT_EQ(table.Energy(19, 0, 0, 100, -100), 3.0);
}

TEST(TSP1Codes, LetterAndNameTables) {
    const std::string letters = "ARNDCQEGHILKMFPSTWYV";
    for (int k = 0; k < 20; ++k) {
        EXPECT_EQ(TSP1Energy::AALetterToCode(letters[static_cast<std::size_t>(k)], false, false), k);
        EXPECT_EQ(TSP1Energy::AANameToCode(arrResidueName[k]), k);
    }
    struct Case {
        char ch;
        bool allowZ, allowSpecial;
        int code;
    };
    const Case cases[] = {{'Z', true, false, 20}, {'Z', false, false, -1}, {'X', false, true, -1},
                          {'<', false, true, -3}, {'>', false, true, -2},  {'<', false, false, -1},
                          {'a', true, true, -1},  {'B', true, true, -1}};
    for (const Case& c : cases) EXPECT_EQ(TSP1Energy::AALetterToCode(c.ch, c.allowZ, c.allowSpecial), c.code) << c.ch;
    EXPECT_EQ(TSP1Energy::AANameToCode("HET"), 20);
    EXPECT_EQ(TSP1Energy::AANameToCode("ala"), -1);
    EXPECT_EQ(TSP1Energy::AANameToCode("MSE"), -1);
    EXPECT_EQ(TSP1Energy::AANameToCode(""), -1);
}

}  // namespace
