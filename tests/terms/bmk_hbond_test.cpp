// The BMK hydrogen-bond tables: lookups, table files, configuration and
// the pair energy's windows, on synthetic tables.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "bmk_hbond.h"
#include "hbond_fixtures.h"
#include "test_support.h"

using hbond_fixtures::numbers;
using hbond_fixtures::writeBMKTables;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Row `row` of `table` filled with bin k = f(k).
template <typename F>
void fill(BMKBinnedTable& table, int row, F f) {
    // numbers writes table.bins() values f(0) to f(bins - 1) as text, so Load reads exactly one
    // full row. For delta that is 32 values.
    std::istringstream in(numbers(table.bins(), f));
    table.Load(row, in);
}

// The delta centres are 1.425 + 0.05k, so 2.0 sits half way between bin 11 (1.975) and bin 12
// (2.025). The angle centres are 2.5 + 5k over 36 bins, so 151 lies (151 - 147.5) / 5 = 0.7 of the
// way from bin 29 to bin 30. The chi centres are -177.5 + 5k over 72 bins. Values beyond the end
// centres take the end bin.
TEST(BMKTables, LookupsInterpolateBetweenCentresAndClampOutside) {
    TDeltaEnergy delta;
    TAngleEnergy angle;
    TChiEnergy chi;
    // With bin k holding k squared, each expected value shows exactly which bins were mixed and in
    // what weights.
    auto square = [](int k) { return static_cast<double>(k * k); };
    fill(delta, 1, square);
    fill(angle, 1, square);
    fill(chi, 1, square);
    struct Case {
        const BMKBinnedTable* table;
        double x, expected;
        const char* why;
    };
    const Case cases[] = {
        {&delta, 1.425, 0, "first centre: bin 0"},
        {&delta, 1.0, 0, "below: bin 0"},
        {&delta, 2.975, 31 * 31, "last centre: bin 31"},
        {&delta, 3.4, 31 * 31, "above: bin 31"},
        {&delta, 1.45, 0.5, "half way: mean of bins 0 and 1"},
        {&delta, 2.0, 0.5 * (11 * 11 + 12 * 12), "2.0 A: between centres 1.975 and 2.025"},
        {&angle, 2.5, 0, "angle first centre"},
        {&angle, 177.5, 35 * 35, "angle last centre"},
        {&angle, 180.0, 35 * 35, "angle 180"},
        {&angle, 90.0, 0.5 * (17 * 17 + 18 * 18), "angle 90: between 87.5 and 92.5"},
        {&angle, 151.0, 0.7 * 30 * 30 + 0.3 * 29 * 29, "angle 151: 0.7 of the way from 147.5 to 152.5"},
        {&chi, -180.0, 0, "chi -180: bin 0"},
        {&chi, 180.0, 71 * 71, "chi 180: bin 71"},
        {&chi, 0.0, 0.5 * (35 * 35 + 36 * 36), "chi 0: between -2.5 and 2.5"},
        {&chi, 360.0, 71 * 71, "chi 360 (undefined torsion): bin 71"},
    };
    // The tolerance allows for rounding in the interpolation weights. The why text names the
    // failing case.
    for (const Case& c : cases) EXPECT_NEAR(c.table->Energy(1, c.x), c.expected, 1e-9) << c.why;
    // The other rows were never loaded: they read 0, not leftovers.
    EXPECT_EQ(delta.Energy(0, 2.0), 0.0);
    EXPECT_EQ(chi.Energy(2, 10.0), 0.0);
    // A NaN coordinate gives 0 rather than being clamped to an end bin.
    EXPECT_EQ(delta.Energy(1, std::numeric_limits<double>::quiet_NaN()), 0.0);
}

// Each case loads row 1 of a fresh delta table. Only the bins listed are checked explicitly, and
// the rest of the row must be 0.
TEST(BMKTables, TableFilesFillOneRowOnly) {
    struct Case {
        std::string text;
        std::vector<double> expected;  // bins 0.. of the row; the rest 0
    };
    const Case cases[] = {
        // 40 numbers for a 32-bin row: the extra 8 go nowhere.
        {numbers(40, [](int k) { return k + 1.0; }), {1, 2, 3}},
        {"1 2\n3", {1, 2, 3}},
        {"1 2 x 4", {1, 2, 0, 0}},
        {"1 2 1e999 4", {1, 2, 0, 0}},  // out of range ends the reading, stores nothing
        {"", {0}},
    };
    for (const Case& c : cases) {
        TDeltaEnergy delta;
        std::istringstream in(c.text);
        delta.Load(1, in);
        for (std::size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(delta.bin(1, static_cast<int>(k)), c.expected[k]) << c.text << " bin " << k;
        // Only the 40-number case has text this long. Its bin 31 holds 31 + 1 = 32, which shows
        // that the first 32 numbers filled the row.
        if (c.text.size() > 100) {
            EXPECT_EQ(delta.bin(1, 31), 32.0);
        }
        // Rows 0 and 2 stay zero in every case, including the partial and failed reads.
        for (int k = 0; k < 32; ++k) {
            EXPECT_EQ(delta.bin(0, k), 0.0);
            EXPECT_EQ(delta.bin(2, k), 0.0);
        }
    }
}

TEST(BMKTables, MinimumOfARow) {
    TAngleEnergy angle;
    // (k - 20)^2 - 3 is smallest at bin 20, with value -3.
    fill(angle, 0, [](int k) { return (k - 20.0) * (k - 20.0) - 3.0; });
    EXPECT_EQ(angle.Minimum(0), -3.0);
    // Row 1 was never loaded, so its minimum is 0.
    EXPECT_EQ(angle.Minimum(1), 0.0);
}

// referenceMinimum adds, for each of the four tables, its coefficient times the mean of its three
// row minima. With every minimum -1 and no coefficient keys in the file, the sum is -4.
TEST(BMKPotential, InitLoadsEveryTableAndTheReferenceMinimum) {
    TempDir dir;
    // Every row's minimum -1 (bin 3), other bins 2: referenceMinimum = -1 - 1 - 1 - 1.
    const std::string cfg =
        dir.write("bmk.cfg", writeBMKTables(dir, "tables", [](int, int, int k) { return k == 3 ? -1.0 : 2.0; }));
    TBMKhbond hbond;
    // Before Init the reference minimum is 0.
    EXPECT_EQ(hbond.referenceMinimum, 0.0);
    CapturedStreams quiet;
    hbond.Init(cfg);
    EXPECT_EQ(hbond.referenceMinimum, -4.0);
    // When every table file opens, nothing is written to the error stream.
    EXPECT_EQ(quiet.err(), "");

    // Coefficients weight each table's mean row minimum: with minima of row
    // r = -(r + 1) the mean is -2.
    TempDir second;
    const std::string weighted = second.write(
        "bmk.cfg", writeBMKTables(second, "t", [](int, int r, int k) { return k == 0 ? -(r + 1.0) : 0.0; }) +
                       "DELTA COEFFICIENT = 2\nTHETA COEFFICIENT = 3\nPSI COEFFICIENT = 5\nCHI COEFFICIENT = 7\n");
    TBMKhbond w;
    w.Init(weighted);
    // The row minima -1, -2 and -3 have a mean of -2, and the coefficients sum to 17, giving -34.
    EXPECT_DOUBLE_EQ(w.referenceMinimum, -2.0 * (2 + 3 + 5 + 7));
}

// The psi strand entry is pointed at a file that does not exist. That row keeps its zeros, and the
// path is reported exactly once.
TEST(BMKPotential, EachTableFileThatCannotBeOpenedIsNamedOnce) {
    TempDir dir;
    std::string config = writeBMKTables(dir, "tables", [](int, int, int) { return -1.0; });
    config += "PSI STRAND FILE = " + dir.file("missing.par") + "\n";
    TBMKhbond hbond;
    CapturedStreams captured;
    hbond.Init(dir.write("bmk.cfg", config));
    EXPECT_EQ(captured.err(), "BMK: cannot open table file " + dir.file("missing.par") + "; its values are 0\n");
    EXPECT_EQ(hbond.psi.Minimum(1), 0.0);
    // The other psi rows were still loaded from their own files.
    EXPECT_EQ(hbond.psi.Minimum(0), -1.0);
    // Mean psi row minimum (-1 + 0 - 1) / 3, the other three tables -1.
    EXPECT_DOUBLE_EQ(hbond.referenceMinimum, -3.0 - 2.0 / 3.0);
}

TEST(BMKPotential, DefaultTableNamesAreRelativeToTheWorkingDirectory) {
    TBMKhbond hbond;
    EXPECT_EQ(hbond.tableFile[TBMKhbond::kDelta][0], "Delta-helix.par");
    EXPECT_EQ(hbond.tableFile[TBMKhbond::kChi][1], "Chi-strand.par");
    EXPECT_EQ(hbond.tableFile[TBMKhbond::kTheta][2], "Theta-other.par");
    EXPECT_EQ(hbond.tableFile[TBMKhbond::kPsi][0], "Psi-helix.par");
    TempDir dir;
    dir.write("Theta-other.par", hbond_fixtures::repeated(36, -5.0));
    // The working directory is switched to the temporary directory, so the relative default names
    // resolve there.
    hbond_fixtures::WorkingDir here(dir.path());
    CapturedStreams captured;
    // A config file that cannot be read leaves the default names in place. Twelve table files are
    // expected, and only Theta-other.par exists.
    hbond.Init("no-such.cfg");
    EXPECT_EQ(hbond.theta.Minimum(2), -5.0);
    // Eleven defaults are missing, each named once.
    std::size_t warnings = 0;
    // Each match advances the search past its own start, so every warning is counted once.
    for (std::size_t at = 0; (at = captured.err().find("BMK: cannot open table file ", at)) != std::string::npos; ++at)
        ++warnings;
    EXPECT_EQ(warnings, 11u);
}

TEST(BMKConfig, KeysValuesAndSwitches) {
    struct Case {
        std::string text;
        std::function<bool(const TBMKhbond&)> check;
    };
    // Keys are case-sensitive, and a leading '#' hides a line. The last assignment wins. A value
    // keeps its leading number ("1.9abc" gives 1.9), and an unreadable value gives 0. Only
    // lower-case "yes" switches capping on. MIN CHAIN DIST is truncated to an integer. File names
    // may contain spaces. Malformed lines leave the defaults, such as minDelta 1.7 and minPsi 75.
    const Case cases[] = {
        {"MINIMUM DELTA = 1.0\n", [](const TBMKhbond& h) { return h.minDelta == 1.0; }},
        {"MINIMUM DELTA=1.0", [](const TBMKhbond& h) { return h.minDelta == 1.0; }},
        {"      MINIMUM DELTA    =     1.0     \n", [](const TBMKhbond& h) { return h.minDelta == 1.0; }},
        {"# MINIMUM DELTA = 1.0\n", [](const TBMKhbond& h) { return h.minDelta == 1.7; }},
        {"   # MINIMUM DELTA = 1.0\n", [](const TBMKhbond& h) { return h.minDelta == 1.7; }},
        {"minimum delta = 1.0\n", [](const TBMKhbond& h) { return h.minDelta == 1.7; }},
        {"MINIMUM DELTA = 1.9abc\n", [](const TBMKhbond& h) { return h.minDelta == 1.9; }},
        {"MINIMUM DELTA = abc\n", [](const TBMKhbond& h) { return h.minDelta == 0.0; }},
        {"MINIMUM DELTA = 1.0\nMINIMUM DELTA = 1.2", [](const TBMKhbond& h) { return h.minDelta == 1.2; }},
        {"CAP ENERGY TO ZERO = yes\n", [](const TBMKhbond& h) { return h.capEnergyToZero; }},
        {"CAP ENERGY TO ZERO = Yes\n", [](const TBMKhbond& h) { return !h.capEnergyToZero; }},
        {"CAP ENERGY TO ZERO = YES\n", [](const TBMKhbond& h) { return !h.capEnergyToZero; }},
        {"MIN CHAIN DIST = 5.9\n", [](const TBMKhbond& h) { return h.minChainDist == 5; }},
        {"BURIAL MIN ATOM COUNT = 3\nBURIAL MAX ATOM COUNT = 9\nBURIAL SPHERE RADIUS = 6.5\n",
         [](const TBMKhbond& h) {
             return h.burialMinAtomCount == 3 && h.burialMaxAtomCount == 9 && h.burialSphereRadius == 6.5;
         }},
        {"ENERGY COEFFICIENT = 2\nPENALTY COEFFICIENT = 0.25\nBURIAL RENORMALIZATION = yes\n",
         [](const TBMKhbond& h) { return h.energyCoefficient == 2.0 && h.penaltyCoefficient == 0.25; }},
        {"MAXIMUM DELTA = 3\nMINIMUM THETA = 90\nMAXIMUM THETA = 170\nMINIMUM PSI = 80\nMAXIMUM PSI = 175\n",
         [](const TBMKhbond& h) {
             return h.maxDelta == 3.0 && h.minTheta == 90.0 && h.maxTheta == 170.0 && h.minPsi == 80.0 &&
                    h.maxPsi == 175.0;
         }},
        {"CHI OTHER FILE = my chi.par\nDELTA HELIX FILE = d.par",
         [](const TBMKhbond& h) {
             return h.tableFile[TBMKhbond::kChi][2] == "my chi.par" && h.tableFile[TBMKhbond::kDelta][0] == "d.par";
         }},
        {"no equals sign\n= 4\nMINIMUM PSI =\n", [](const TBMKhbond& h) { return h.minPsi == 75.0; }},
    };
    for (const Case& c : cases) {
        TBMKhbond hbond;
        std::istringstream in(c.text);
        // ReadConfig takes the stream directly, so these cases need no files.
        hbond.ReadConfig(in);
        EXPECT_TRUE(c.check(hbond)) << c.text;
    }
}

// Tables: delta 1 in row 0, 2 in row 1, 4 in row 2; theta 10x, psi 100x
// and chi 1000x those: a pair energy of 1111 is row 0, 2222 row 1, 4444 row 2.
class BMKPairEnergy : public ::testing::Test {
protected:
    // scale is indexed in writeBMKTables' table order: delta, chi, theta, psi. Every bin of row r
    // holds scale[t] x 2^r, so the four terms together give 1111 x 2^r whatever the geometry.
    void SetUp() override {
        const double scale[4] = {1, 1000, 10, 100};
        const std::string cfg = dir.write(
            "bmk.cfg", writeBMKTables(dir, "t", [&](int t, int r, int) { return scale[t] * (1 << r); }) + extra);
        CapturedStreams quiet;
        // quiet keeps Init's messages out of the test output.
        hbond.Init(cfg);
    }
    double energy(int a, int d, int sep, double delta, double theta, double psi, double chi = 0.0) const {
        return hbond.BMKHBPairEnergy(a, d, sep, delta, theta, psi, chi, 0.0, 0.0);
    }
    // extra is appended to the config. A subclass sets it before calling this SetUp.
    std::string extra;
    TempDir dir;
    TBMKhbond hbond;
};

// Each case uses acceptor and donor class 2, which selects row 2 (4444). The bounds themselves
// score: delta 1.7 to 2.6, theta 85 to 180 and psi 75 to 180. A separation of 3 gives 0 while 4
// and 40 score, and a NaN in any coordinate gives 0.
TEST_F(BMKPairEnergy, WindowsAreInclusive) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int separation;
        double delta, theta, psi, expected;
    };
    const Case cases[] = {
        {4, 2.0, 160, 150, 4444},  {4, 1.7, 160, 150, 4444}, {4, 2.6, 160, 150, 4444}, {4, 1.69, 160, 150, 0},
        {4, 2.61, 160, 150, 0},    {3, 2.0, 160, 150, 0},    {4, 2.0, 85, 150, 4444},  {4, 2.0, 180, 150, 4444},
        {4, 2.0, 84.9, 150, 0},    {4, 2.0, 180.1, 150, 0},  {4, 2.0, 160, 75, 4444},  {4, 2.0, 160, 180, 4444},
        {4, 2.0, 160, 74.9, 0},    {4, 2.0, 160, 180.1, 0},  {4, nan, 160, 150, 0},    {4, 2.0, nan, 150, 0},
        {4, 2.0, 160, nan, 0},     {40, 2.0, 160, 150, 4444},
    };
    for (const Case& c : cases)
        EXPECT_EQ(energy(2, 2, c.separation, c.delta, c.theta, c.psi), c.expected)
            << c.separation << " " << c.delta << " " << c.theta << " " << c.psi;
}

TEST_F(BMKPairEnergy, PairClassPicksTheRow) {
    struct Case {
        int acceptor, donor;
        double expected;
    };
    const Case cases[] = {{0, 0, 1111}, {1, 1, 2222}, {0, 1, 4444}, {1, 0, 4444}, {2, 2, 4444}, {0, 2, 4444}, {2, 0, 4444}};
    for (const Case& c : cases) {
        // The nested conditional maps each expected energy back to its row: 1111 is row 0, 2222 is
        // row 1, and anything else is row 2.
        EXPECT_EQ(TBMKhbond::IntType(c.acceptor, c.donor), c.expected == 1111 ? 0 : c.expected == 2222 ? 1 : 2);
        EXPECT_EQ(energy(c.acceptor, c.donor, 5, 2.0, 160, 150), c.expected) << c.acceptor << ", " << c.donor;
    }
}

class BMKPairEnergyCapped : public BMKPairEnergy {
protected:
    void SetUp() override {
        // extra must be set before the base SetUp writes the config file, or the capping line
        // would never be read.
        extra = "CAP ENERGY TO ZERO = yes\n";
        BMKPairEnergy::SetUp();
    }
};

// Every table value in row 0 is positive, so capping removes all four terms.
TEST_F(BMKPairEnergyCapped, PositiveTermsAreCappedAtZero) { EXPECT_EQ(energy(0, 0, 5, 2.0, 160, 150), 0.0); }

TEST(BMKPairEnergyCap, OnlyTheTermsNotBelowZeroAreCapped) {
    TempDir dir;
    // delta -1, chi 1000, theta -10, psi 100.
    const double value[4] = {-1, 1000, -10, 100};
    const std::string tables = writeBMKTables(dir, "t", [&](int t, int, int) { return value[t]; });
    for (const char* cap : {"yes", "no"}) {
        TBMKhbond hbond;
        hbond.Init(dir.write("bmk.cfg", tables + "CAP ENERGY TO ZERO = " + cap + "\n"));
        // With capping, only the positive chi and psi terms drop out: -1 - 10 = -11. Without it
        // the total is -1 + 1000 - 10 + 100 = 1089.
        EXPECT_EQ(hbond.BMKHBPairEnergy(0, 0, 5, 2.0, 160, 150, 10, 0, 0), std::string(cap) == "yes" ? -11.0 : 1089.0)
            << cap;
    }
}

}  // namespace
