// The ESP burial potential and term: parameter records, residue codes,
// size bins and the neighbour rules, on synthetic tables and CA traces.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

#include "esp_scoring.h"
#include "hbond_fixtures.h"
#include "test_support.h"

using hbond_fixtures::caOnly;
using hbond_fixtures::numbers;
using hbond_fixtures::repeated;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// One record: residue, count and 27 values f(bin).
template <typename F>
std::string record(const std::string& residue, const std::string& count, F f) {
    return residue + " " + count + " " + numbers(27, f) + "\n";
}

std::string constantRecord(const std::string& residue, int count, double value) {
    return residue + " " + std::to_string(count) + " " + repeated(27, value) + "\n";
}

void load(ESPEnergy& esp, const std::string& text) {
    std::istringstream in(text);
    esp.Load(in);
}

TEST(ESPTable, RecordsFillTheirCells) {
    ESPEnergy esp;
    load(esp, record("TRP", "7", [](int b) { return b + 0.5; }) + record("ALA", "1", [](int b) { return -b; }) +
                  record("TRP", "7", [](int b) { return b == 3 ? 99.0 : b + 0.5; }));
    EXPECT_EQ(esp.cell(18, 7, 0), 0.5);
    EXPECT_EQ(esp.cell(18, 7, 3), 99.0);  // the later record wins
    EXPECT_EQ(esp.cell(18, 7, 26), 26.5);
    EXPECT_EQ(esp.cell(0, 1, 26), -26.0);
    EXPECT_EQ(esp.cell(0, 2, 0), 0.0);
}

TEST(ESPTable, RecordsOutsideTheTableAreReadInFullAndDropped) {
    struct Case {
        std::string first;
        const char* why;
    };
    const Case cases[] = {
        {constantRecord("XYZ", 3, 9), "unknown residue"}, {constantRecord("ala", 3, 9), "lower-case name"},
        {constantRecord("HET", 3, 9), "HET"},            {constantRecord("ALA", 0, 9), "count 0"},
        {constantRecord("ALA", 26, 9), "count 26"},      {constantRecord("ALA", -1, 9), "negative count"},
    };
    for (const Case& c : cases) {
        ESPEnergy esp;
        load(esp, c.first + constantRecord("GLY", 2, 4));
        EXPECT_EQ(esp.cell(5, 2, 13), 4.0) << c.why;
        double sum = 0.0;
        for (double v : esp.energyTable) sum += v;
        EXPECT_EQ(sum, 4.0 * 27) << c.why;
    }
}

TEST(ESPTable, ReadingStopsAtTheFirstTokenThatCannotBeRead) {
    struct Case {
        std::string text;
        double cell0, cell1, gly;  // ALA 3 bins 0, 1 and GLY 2 bin 0
    };
    const Case cases[] = {
        // A trailing line break makes no extra record.
        {constantRecord("ALA", 3, 1) + "\n\n", 1, 1, 0},
        // A name where the count should be.
        {"ALA GLY " + repeated(27, 1) + "\n" + constantRecord("GLY", 2, 4), 0, 0, 0},
        // A word among the numbers ends the reading, the cut record keeps its start.
        {"ALA 3 5 x " + repeated(25, 1) + "\n" + constantRecord("GLY", 2, 4), 5, 0, 0},
        // Cut short by the end of the file.
        {"ALA 3 5 6", 5, 6, 0},
        {"", 0, 0, 0},
    };
    for (const Case& c : cases) {
        ESPEnergy esp;
        load(esp, c.text);
        EXPECT_EQ(esp.cell(0, 3, 0), c.cell0) << c.text;
        EXPECT_EQ(esp.cell(0, 3, 1), c.cell1) << c.text;
        EXPECT_EQ(esp.cell(5, 2, 0), c.gly) << c.text;
    }
}

TEST(ESPTable, LoadingIsAnnouncedAndAMissingFileNamed) {
    TempDir dir;
    const std::string path = dir.write("esp.par", constantRecord("ALA", 1, 1));
    ESPEnergy esp;
    {
        CapturedStreams captured;
        EXPECT_EQ(esp.Init(path), 0);
        EXPECT_EQ(captured.err(), "ESP loadfile " + path + "\nread esp done.\n");
    }
    ESPEnergy missing;
    CapturedStreams captured;
    EXPECT_EQ(missing.Init(dir.file("none.par")), 0);
    EXPECT_EQ(captured.err(), "ESP loadfile " + dir.file("none.par") + "\nESP: cannot open " + dir.file("none.par") +
                                  "; ESP energies are 0\nread esp done.\n");
}

TEST(ESPTable, ResidueCodesFollowTheOneLetterAlphabet) {
    const char* names[20] = {"ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS", "ILE", "LYS", "LEU",
                             "MET", "ASN", "PRO", "GLN", "ARG", "SER", "THR", "VAL", "TRP", "TYR"};
    for (int k = 0; k < 20; ++k) EXPECT_EQ(ESPEnergy::AANameToCode(names[k]), k) << names[k];
    for (const char* other : {"ala", "HET", "", "ALA ", "MSE"}) EXPECT_EQ(ESPEnergy::AANameToCode(other), -1) << other;
}

TEST(ESPTable, SizeBinsOfTheRadius) {
    struct Case {
        double radius;
        int bin;
    };
    const Case cases[] = {{6.99, -1}, {7.0, 0},   {8.9, 0},   {9.0, 0},   {9.99, 0},  {10.0, 1},  {20.5, 11},
                          {34.0, 25}, {34.5, 25}, {36.9, 25}, {37.0, 26}, {39.9, 26}, {40.0, -1}, {-8.0, -1},
                          {std::numeric_limits<double>::quiet_NaN(), -1}, {1e300, -1}};
    for (const Case& c : cases) EXPECT_EQ(ESPEnergy::SizeBin(c.radius), c.bin) << c.radius;
}

TEST(ESPTable, EnergyOfOneResidue) {
    ESPEnergy esp;
    load(esp, record("LEU", "25", [](int b) { return 100.0 + b; }) + record("LEU", "4", [](int b) { return 4.0 + b; }));
    EXPECT_EQ(esp.Energy("LEU", 25, 20.5), 111.0);
    EXPECT_EQ(esp.Energy("LEU", 4, 8.0), 4.0);
    EXPECT_EQ(esp.Energy("LEU", 4, 39.0), 30.0);
    EXPECT_EQ(esp.Energy("LEU", 26, 20.5), 0.0);  // above 25: not clamped
    EXPECT_EQ(esp.Energy("LEU", -3, 20.5), 0.0);
    EXPECT_EQ(esp.Energy("MSE", 4, 20.5), 0.0);
    EXPECT_EQ(esp.Energy("LEU", 4, 40.0), 0.0);
    CapturedStreams captured;
    EXPECT_EQ(esp.Energy("LEU", 0, 20.5), 0.0);
    EXPECT_EQ(esp.Energy("MSE", 0, 3.2), 0.0);
    EXPECT_EQ(captured.err(), "ESP:Energy(9, 0, 11)\nESP:Energy(-1, 0, -6)\n");
}

class ESPTerm : public ::testing::Test {
protected:
    void init(const std::string& table) {
        CapturedStreams quiet;
        EXPECT_EQ(term.Init(dir.write("esp.par", table)), 1);
    }
    // ALA: every bin holds the count, so a residue scores its neighbour count.
    std::string countTable() {
        std::string table;
        for (int n = 1; n <= 25; ++n) table += constantRecord("ALA", n, n);
        return table;
    }
    TempDir dir;
    ScoringByESP term;
};

// CA atoms on the x axis at 10, 11, 12, 18.5, 18.51, 40, 60 and 45
// (radius of gyration 18.88 A).  Neighbours (two or more positions away,
// at most 8.5 A): 0 has 2 and 3 (8.5 exactly; 4 is 8.51); 1 has 3 and 4;
// 2 has 0 and 4; 3 has 0 and 1; 4 has 1 and 2; 5 has 7; 6 none (the
// "ESP:Energy(0, 0, 9)" line); 7 is last and never scored.
TEST_F(ESPTerm, CountsCANeighboursAtLeastTwoPositionsAway) {
    init(countTable());
    std::vector<RESIDUE> residues;
    for (double x : {10.0, 11.0, 12.0, 18.5, 18.51, 40.0, 60.0, 45.0}) residues.push_back(caOnly("ALA", x, 3.0, -2.0));
    CapturedStreams captured;
    std::string seq, ss;
    EXPECT_EQ(term.evaluate(seq, ss, residues, 0), 2 + 2 + 2 + 2 + 2 + 1 + 0);
    EXPECT_EQ(captured.err(), "ESP:Energy(0, 0, 9)\n");
    EXPECT_TRUE(term.residueEnergies.empty());
}

// CA atoms at (20, 0, 0), a placeholder, (26, 0, 0) and (40, 0, 0):
// entries 0 and 2 count each other.  The radius is that of the three CA
// atoms, sqrt((6^2 + 20^2 + 14^2) / 6) = 10.3 A (bin 1); a point at the
// origin for the placeholder would make it 16.6 A (bin 7).
TEST_F(ESPTerm, PlaceholdersStayOutOfTheRadius) {
    init(record("ALA", "1", [](int b) { return b == 1 ? 2.5 : b == 7 ? 0.5 : 0.0; }));
    std::vector<RESIDUE> residues = {caOnly("ALA", 20), RESIDUE(), caOnly("ALA", 26), caOnly("ALA", 40)};
    EXPECT_EQ(term.evaluate(residues), 5.0);
}

// A chain numbered from 22 has 21 placeholders in front: the same energy.
TEST_F(ESPTerm, LeadingPlaceholdersChangeNothing) {
    init(countTable());
    std::vector<RESIDUE> chain;
    for (int k = 0; k < 12; ++k) chain.push_back(caOnly("ALA", 60 + 3.8 * k, 40 + 2.0 * (k % 3), 50));
    const double plain = term.evaluate(chain);
    EXPECT_GT(plain, 10.0);
    chain.insert(chain.begin(), 21, RESIDUE());
    EXPECT_EQ(term.evaluate(chain), plain);
}

TEST_F(ESPTerm, ResiduesWithoutACAAreSkippedAndAreNoNeighbours) {
    init(countTable());
    // 0 and 2 are neighbours; entry 1 has no CA (a placeholder); entry 3 is
    // last and far.  Entries 0 and 2 count each other: 1 + 1.
    std::vector<RESIDUE> residues = {caOnly("ALA", 20), RESIDUE(), caOnly("ALA", 25), caOnly("ALA", 60)};
    EXPECT_EQ(term.evaluate(residues), 2.0);
    // A CA the file places at the origin is a CA like any other: entry 0
    // there and entry 2 count each other, entry 1 (no neighbour) adds 0.
    residues = {caOnly("ALA", 0), caOnly("ALA", 40), caOnly("ALA", 5), caOnly("ALA", 80)};
    CapturedStreams captured;
    EXPECT_EQ(term.evaluate(residues), 2.0);
    EXPECT_NE(captured.err().find("ESP:Energy("), std::string::npos);  // entry 1 without neighbours
}

// CA atoms at 20, 45, 25 and 50 on the x axis (radius sqrt(2600 / 12) =
// 14.7196 A): entries 0 and 2 neighbour each other, 1 and 3 too; 3 is last.
TEST_F(ESPTerm, HighEnergiesAreReportedOnePerResidue) {
    init(constantRecord("ALA", 1, 3.5) + constantRecord("GLY", 1, 3.0));
    std::vector<RESIDUE> residues = {caOnly("ALA", 20), caOnly("ALA", 45), caOnly("GLY", 25), caOnly("ALA", 50)};
    CapturedStreams captured;
    EXPECT_EQ(term.evaluate(residues), 3.5 + 3.5 + 3.0);
    EXPECT_EQ(captured.err(), " ALA 0 :: 1 14.7196 3.5\n ALA 1 :: 1 14.7196 3.5\n");
}

TEST_F(ESPTerm, TooFewEntriesScoreZero) {
    init(countTable());
    for (std::size_t n : {0u, 1u}) {
        std::vector<RESIDUE> residues(n, caOnly("ALA", 20));
        EXPECT_EQ(term.evaluate(residues), 0.0);
    }
}

}  // namespace
