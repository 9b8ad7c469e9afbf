// Shared routines of the feature tools: name lists, directory scans, the
// chemical-property table and the HHM conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "test_support.h"
#include "tool_routines.h"

using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

TEST(NameList, EveryLineIsAnEntryAndAFinalLineEndAddsAnEmptyOne) {
    TempDir dir;
    const struct {
        const char* content;
        STR_VEC entries;
    } cases[] = {
        {"x\ny\n", {"x", "y", ""}},
        {"x\ny", {"x", "y"}},
        {"", {""}},
        {"a b\n\nc\r\n", {"a b", "", "c", ""}},  // lines as they stand, a CR LF end read as LF
        {"a\rb\r\r\n", {"a\rb\r", ""}},
    };
    for (const auto& c : cases) {
        const std::string path = dir.write("list", c.content);
        STR_VEC names{"kept"};
        EXPECT_EQ(get_files_from_list(names, path), 1);
        STR_VEC expected{"kept"};
        expected.insert(expected.end(), c.entries.begin(), c.entries.end());
        EXPECT_EQ(names, expected) << c.content;
    }
}

TEST(NameList, MissingFileSaysSoAndLeavesTheListAlone) {
    TempDir dir;
    CapturedStreams cap;
    STR_VEC names;
    EXPECT_EQ(get_files_from_list(names, dir.file("nope")), 0);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(cap.err(), "Can't open file: " + dir.file("nope") + "\n");
}

TEST(Lookup, StemsOfEveryEntryContainingTheSuffix) {
    TempDir dir;
    dir.write("scan/a.tpl", "");
    dir.write("scan/b.tpl.bak", "");
    dir.write("scan/notes.txt", "");
    dir.write("scan/tplfirst", "");
    CapturedStreams cap;
    STR_VEC names;
    EXPECT_EQ(lookup(names, dir.file("scan"), "tpl"), 1);
    std::sort(names.begin(), names.end());  // directory order is the system's
    EXPECT_EQ(names, (STR_VEC{"", "a.", "b."}));
    EXPECT_EQ(cap.err(), "Looking up *tpl files under the directory " + dir.file("scan") + "\nFound 3 files.\n");
}

TEST(Lookup, MissingDirectoryLeavesTheListUntouched) {
    TempDir dir;
    CapturedStreams cap;
    STR_VEC names{"x"};
    EXPECT_EQ(lookup(names, dir.file("none"), ".ss2"), 0);
    EXPECT_EQ(names, STR_VEC{"x"});
    EXPECT_EQ(cap.err(), "couldn't open directory\n");
}

TEST(ChemicalTable, OnlyLinesOfAtLeast100CharactersCount) {
    TempDir dir;
    const std::string l99(99, 'a'), l100(100, 'b'), l150(150, 'c');
    const std::string path = dir.write("chem", l99 + "\n" + l100 + "\n\n" + l150);
    STR_VEC lines;
    EXPECT_EQ(readChemical(path, lines), 1);
    EXPECT_EQ(lines, (STR_VEC{l100, l150}));
    CapturedStreams cap;
    EXPECT_EQ(readChemical(dir.file("missing"), lines), 0);
    EXPECT_EQ(cap.err(), "Can't open file: " + dir.file("missing") + "\n");
}

TEST(Gonnet, OddsOfThePublishedScoresSymmetric) {
    // Check values: 10^(s/10) of the Gonnet (1992) scores.
    EXPECT_DOUBLE_EQ(gonnet[0][0], 1.7378);      // Ala-Ala 2.4
    EXPECT_DOUBLE_EQ(gonnet[0][1], 0.870964);    // Ala-Arg -0.6
    EXPECT_DOUBLE_EQ(gonnet[4][4], 14.1254);     // Cys-Cys 11.5
    EXPECT_DOUBLE_EQ(gonnet[17][17], 26.3027);   // Trp-Trp 14.2
    EXPECT_DOUBLE_EQ(gonnet[13][18], 3.23594);   // Phe-Tyr 5.1
    EXPECT_DOUBLE_EQ(gonnet[3][17], 0.301995);   // Asp-Trp -5.2
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 20; ++b) EXPECT_EQ(gonnet[a][b], gonnet[b][a]) << a << " " << b;
}

// One HHM residue record: emission fields by HHM column ("*" where not
// given), field 7 of the transition line = neff1000.
std::string hhmRecord(const std::vector<std::pair<int, std::string>>& emissions, const std::string& neff1000) {
    std::vector<std::string> fields(20, "*");
    for (const auto& e : emissions) fields[e.first] = e.second;
    std::string line = "A 1";
    for (const std::string& f : fields) line += "\t" + f;
    return line + "\t1\n\t0\t*\t*\t0\t*\t0\t*\t" + neff1000 + "\t0\t0\n\n";
}

std::vector<double> convertOne(const std::string& record) {
    std::istringstream in(record + "//\n");
    STR_VEC texts;
    convertHHMResidues(in, texts);
    EXPECT_EQ(texts.size(), 1u);
    std::vector<double> values;
    std::istringstream fields(texts.empty() ? "" : texts[0]);
    double v;
    while (fields >> v) values.push_back(v);
    EXPECT_EQ(values.size(), 21u);
    return values;
}

// Background probability of HHM column c: 2^(-null/1000).
double background(double null) { return std::pow(2.0, -null / 1000.0); }

// With a single emitting column b (probability 1) the pseudocount of column
// c is odds(b, c) x background(c); the mixture is (n [b == c] + 10 g) / (10 + n).
TEST(HHMConversion, SingleEmittingColumnGivesTheSubstitutionOdds) {
    const struct {
        int b, c;         // HHM columns (ACDEFGHIKLMNPQRSTVWY)
        double odds;      // Gonnet odds of the two residues
        double null;      // null-model score of column c
    } cases[] = {
        {0, 0, 1.7378, 3706},      // A -> A
        {0, 14, 0.870964, 4285},   // A -> R: HHM column 14 is Arg
        {1, 1, 14.1254, 5728},     // C -> C
        {18, 18, 26.3027, 6325},   // W -> W
        {4, 19, 3.23594, 4665},    // F -> Y
        {2, 18, 0.301995, 6325},   // D -> W
    };
    for (const auto& c : cases) {
        for (const auto& neff : {std::make_pair(std::string("1000"), 0.0), std::make_pair(std::string("4500"), 3.5)}) {
            const std::vector<double> v = convertOne(hhmRecord({{c.b, "0"}}, neff.first));
            ASSERT_EQ(v.size(), 21u);
            EXPECT_EQ(v[0], neff.second);
            const double g = c.odds * background(c.null);
            const double expected = (neff.second * (c.b == c.c ? 1.0 : 0.0) + 10.0 * g) / (10.0 + neff.second);
            EXPECT_NEAR(v[1 + c.c], expected, 1.5e-6) << c.b << " -> " << c.c << " n=" << neff.second;
        }
    }
}

TEST(HHMConversion, TwoEmittingColumnsMix) {
    // A emits 2^(-1000/1000) = 0.5, R (HHM column 14) 2^(-2) = 0.25; n = 1.
    const double odds_AA = std::pow(10.0, 0.24), odds_AR = std::pow(10.0, -0.06), odds_RR = std::pow(10.0, 0.47);
    const std::vector<double> v = convertOne(hhmRecord({{0, "1000"}, {14, "2000"}}, "2000"));
    ASSERT_EQ(v.size(), 21u);
    EXPECT_EQ(v[0], 1.0);
    const double gA = (0.5 * odds_AA + 0.25 * odds_AR) * background(3706);
    const double gR = (0.5 * odds_AR + 0.25 * odds_RR) * background(4285);
    EXPECT_NEAR(v[1], (1.0 * 0.5 + 10.0 * gA) / 11.0, 2e-6);
    EXPECT_NEAR(v[15], (1.0 * 0.25 + 10.0 * gR) / 11.0, 2e-6);
}

TEST(HHMConversion, TextLayoutAndEndOfProfile) {
    // Every emission "*": all probabilities round to 0; n = 4500/1000 - 1.
    std::istringstream in(hhmRecord({}, "4500") + hhmRecord({}, "1000") + "//\n");
    STR_VEC texts{"kept"};
    convertHHMResidues(in, texts);
    std::string zeros;
    for (int c = 0; c < 20; ++c) zeros += " 0.000000";
    EXPECT_EQ(texts, (STR_VEC{"kept", "3.500000" + zeros, "0.000000" + zeros}));
}

TEST(HHMConversion, TransitionLineWithoutNeffEndsTheProfile) {
    std::istringstream in("A 1 0 0\n0 * * 0 * 0 *\n\n" + hhmRecord({}, "1000"));
    STR_VEC texts;
    convertHHMResidues(in, texts);
    EXPECT_TRUE(texts.empty());
}

// Only decimal numbers: strtod would read hexadecimal ones, with either
// case of the X, and they are no number to the readers of a feature row.
TEST(DecimalNumbers, HexadecimalIsRefusedWhateverTheCaseOfItsX) {
    const struct {
        const char* text;
        bool decimal;
        double value;
    } cases[] = {
        {"26", true, 26.0},     {"-2.5", true, -2.5},   {"1e3", true, 1000.0}, {"1E3", true, 1000.0},
        {"0x1A", false, 0.0},   {"0X1A", false, 0.0},   {"0x1a", false, 0.0},  {"0X1a", false, 0.0},
        {"-0X10", false, 0.0},  {"0X1P3", false, 0.0},  {"0x1p3", false, 0.0}, {"nan", false, 0.0},
        {"inf", false, 0.0},    {"1.5x", false, 0.0},   {"", false, 0.0},
    };
    for (const auto& c : cases) {
        double value = -7.0;
        EXPECT_EQ(parseDecimal(c.text, value), c.decimal) << c.text;
        // A refused text leaves the value alone.
        EXPECT_EQ(value, c.decimal ? c.value : -7.0) << c.text;
        std::vector<std::string> fields = {"1", c.text};
        EXPECT_EQ(numericFault(fields, 0, 1, false),
                  c.decimal ? std::string() : "field 2 '" + std::string(c.text) + "' is not a finite number")
            << c.text;
    }
}

TEST(FormatText, NoLengthLimit) {
    EXPECT_EQ(formatText("%f %d", 1e300, 7).size(), 301u + 7u + 2u);
    EXPECT_EQ(formatText("%s", std::string(5000, 'x').c_str()), std::string(5000, 'x'));
}

TEST(DataFolder, SlashAppendedButEmptyStaysTheWorkingDirectory) {
    EXPECT_EQ(dataFolder("data"), "data/");
    EXPECT_EQ(dataFolder("data/"), "data/");
    EXPECT_EQ(dataFolder(""), "");
}

}  // namespace
