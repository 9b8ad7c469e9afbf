// The Tarqe ".comm" tables: residue codes, the bins of every lookup, the
// secondary-structure table choice and the file layouts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "tarqe_fixtures.h"
#include "tarqe_pair.h"
#include "tarqe_profile.h"
#include "tarqe_short.h"
#include "tarqe_tables.h"
#include "test_support.h"

using namespace tarqe_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// A cell value that names its residue pair and bin: 10000 a + 100 b + bin.
double pairBinCell(int a, int b, int bin) { return 10000.0 * a + 100.0 * b + bin; }

TEST(TarqeResidueCodes, FollowTheTarqeOrder) {
    const std::string order = "GASCVTIPMDNLKEQRHFYW";
    for (int code = 0; code < 20; ++code) EXPECT_EQ(tarqeResidueCode(order[code]), code) << order[code];
    for (char c : std::string("BJOUXZa ?@[-g")) EXPECT_EQ(tarqeResidueCode(c), -1) << c;
    EXPECT_EQ(tarqeResidueCode('\xC1'), -1);
    EXPECT_EQ(tarqeResidueCodes("GW", 4), (std::vector<int>{0, 19, -1, -1}));
}

class TarqeShortTables : public ::testing::Test {
protected:
    void SetUp() override {
        CapturedStreams quiet;
        term->ReadE13Comm(dir.write("CA13.comm", ca13File(pairBinCell)));
        term->ReadE14Comm(dir.write("CA14.comm", ca14File(pairBinCell)));
        term->ReadE15Comm(dir.write("CA15.comm", ca15File(pairBinCell)));
    }
    TempDir dir;
    std::unique_ptr<ScoringByTarqeShort> term = std::make_unique<ScoringByTarqeShort>();
};

TEST_F(TarqeShortTables, BinEdgesOfEveryLookup) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        char lookup;  // '3' E13, '4' E14, '5' E15
        double distance;
        int bin;
    };
    const Case cases[] = {
        {'3', 6.029, 0},  {'3', 6.03, 1},   {'3', 0.5, 0},   {'3', 30.0, 1},
        {'4', -11.0, 0},  {'4', -10.6, 0},  {'4', -10.5, 1}, {'4', -0.51, 10}, {'4', -0.5, 11},
        {'4', 0.0, 11},   {'4', 0.49, 11},  {'4', 0.5, 12},  {'4', 11.49, 22}, {'4', 11.5, 23},
        {'4', 30.0, 23},  {'4', nan, 0},    {'5', 1.0, 0},   {'5', 1.2, 0},    {'5', 1.49, 0},
        {'5', 1.5, 1},    {'5', 7.99, 7},   {'5', 15.49, 14}, {'5', 15.5, 15}, {'5', 40.0, 15},
        {'5', -3.0, 0},   {'5', nan, 0},
    };
    for (const Case& c : cases) {
        const double value = c.lookup == '3'   ? term->E13(3, 17, c.distance)
                             : c.lookup == '4' ? term->E14(3, 17, c.distance)
                                               : term->E15(3, 17, c.distance);
        EXPECT_EQ(value, pairBinCell(3, 17, c.bin)) << "E1" << c.lookup << " at " << c.distance;
    }
}

TEST_F(TarqeShortTables, UnknownCodesReadNoTable) {
    for (int bad : {-1, 20, 1000}) {
        EXPECT_EQ(term->E13(bad, 1, 5.0), 0.0);
        EXPECT_EQ(term->E13(1, bad, 5.0), 0.0);
        EXPECT_EQ(term->E14(bad, 1, 5.0), 0.0);
        EXPECT_EQ(term->E14h(1, bad, 5.0), 0.0);
        EXPECT_EQ(term->E14s(bad, bad, 5.0), 0.0);
        EXPECT_EQ(term->E15(bad, 1, 5.0), 0.0);
        EXPECT_EQ(term->E15h(1, bad, 5.0), 0.0);
        EXPECT_EQ(term->E15s(bad, 1, 5.0), 0.0);
    }
    EXPECT_NE(term->E15(19, 19, 5.0), 0.0);  // the last pair is filled
}

// General, helix and strand tables filled with 1, 2 and 3: the value shows
// which one a lookup chose.
TEST(TarqeTableChoice, HelixStrandOrGeneralBySecondaryStructure) {
    TempDir dir;
    auto term = std::make_unique<ScoringByTarqeShort>();
    {
        CapturedStreams quiet;
        term->ReadE14Comm(dir.write("g14", ca14File([](int, int, int) { return 1.0; })));
        term->ReadE14hComm(dir.write("h14", ca14File([](int, int, int) { return 2.0; })));
        term->ReadE14sComm(dir.write("s14", ca14File([](int, int, int) { return 3.0; })));
        term->ReadE15Comm(dir.write("g15", ca15File([](int, int, int) { return 1.0; })));
        term->ReadE15hComm(dir.write("h15", ca15File([](int, int, int) { return 2.0; })));
        term->ReadE15sComm(dir.write("s15", ca15File([](int, int, int) { return 3.0; })));
    }
    struct Case {
        std::string ss;
        int pos;
        double e14, e15;
    };
    const Case cases[] = {
        {"HHHHH", 0, 2, 2},  {"HHHHE", 0, 2, 1},   {"SEEEE", 0, 3, 3},  {"SEEEH", 0, 3, 1},
        {"EEEEE", 0, 1, 1},  {"CHHHHH", 1, 2, 2}, {"CHHHHH", 0, 1, 1}, {"HHHH", 0, 2, 1},
        {"HHH", 0, 1, 1},    {"", 0, 1, 1},        {"hhhhh", 0, 1, 1},  {"SEE", 0, 1, 1},
        {"xxSEEEE", 2, 3, 3},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(term->CalculateE14(4, 5, 6.0, 1, c.ss, c.pos), c.e14) << "'" << c.ss << "' at " << c.pos;
        EXPECT_EQ(term->CalculateE15(4, 5, 6.0, c.ss, c.pos), c.e15) << "'" << c.ss << "' at " << c.pos;
    }
}

// The sign turns the distance into the lookup's signed value.
TEST_F(TarqeShortTables, HandednessSignsTheDistance) {
    EXPECT_EQ(term->CalculateE14(2, 3, 5.0, 1, "", 0), pairBinCell(2, 3, 16));   // +5: bin floor(17.5) - 1
    EXPECT_EQ(term->CalculateE14(2, 3, 5.0, -1, "", 0), pairBinCell(2, 3, 6));   // -5: bin floor(7.5) - 1
}

// CA14 layout: a short line keeps its cells but takes its place; a long
// line runs on into the following cells, which the next line overwrites,
// or which keep the spilled value when the next line is skipped.
TEST(TarqeCommLayout, ShortAndLongDataLines) {
    TempDir dir;
    const std::string text =
        "pair G G\n"
        "1 2 3 4 5 6 7 99\n"          // bins 0-7
        "11 12 13 14 15 16 17 18 99\n"  // bins 8-15, ninth field into bin 16
        "21 22 23 24 25 26 27 28 77\n"  // bins 16-23, ninth field into pair (G, A) bin 0
        "pair G A\n"
        "1 2 3 4 5 6 7\n"             // 7 fields: skipped, still bins 0-7
        "31 32 33 34 35 36 37 38\n"   // bins 8-15
        "41 42 43 44 45 46 47 48\n";  // bins 16-23
    auto term = std::make_unique<ScoringByTarqeShort>();
    {
        CapturedStreams quiet;
        term->ReadE14Comm(dir.write("CA14.comm", text));
    }
    const double(&gg)[24] = term->tableE14[0][0];
    const double(&ga)[24] = term->tableE14[0][1];
    EXPECT_EQ(gg[7], 99.0);
    EXPECT_EQ(gg[8], 11.0);
    EXPECT_EQ(gg[15], 18.0);
    EXPECT_EQ(gg[16], 21.0);  // overwritten by the next line
    EXPECT_EQ(gg[23], 28.0);
    EXPECT_EQ(ga[0], 77.0);   // spilled, then the line meant for it was skipped
    EXPECT_EQ(ga[1], 0.0);
    EXPECT_EQ(ga[7], 0.0);
    EXPECT_EQ(ga[8], 31.0);
    EXPECT_EQ(ga[23], 48.0);
    EXPECT_EQ(term->tableE14[0][2][0], 0.0);  // the file ends
}

TEST(TarqeCommLayout, FieldsSplitAtSpacesOnlyAndReadAsNumericPrefixes) {
    TempDir dir;
    const std::string text =
        "header\n"
        "1\t2 2.5xyz abc -3e1 .5 +7 \t8 9\n"  // "1\t2" is one field, so 8 fields
        "   10 11 12 13 14 15 16 17\r\n";      // leading blanks and a carriage return
    auto term = std::make_unique<ScoringByTarqeShort>();
    {
        CapturedStreams quiet;
        term->ReadE15Comm(dir.write("CA15.comm", text));
    }
    const double expected[16] = {1, 2.5, 0, -30, 0.5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17};
    for (int k = 0; k < 16; ++k) EXPECT_EQ(term->tableE15[0][0][k], expected[k]) << "bin " << k;
}

// The last line of a full file holding far more fields than cells: the
// table's last cell takes its value and the neighbouring table (stored right
// after it in the object) stays untouched.
TEST(TarqeCommLayout, NothingIsStoredPastTheTable) {
    TempDir dir;
    std::string text = ca15File([](int, int, int) { return 1.0; });
    text.erase(text.rfind('\n', text.size() - 2) + 1);  // drop the last data line
    for (int k = 0; k < 5000; ++k) text += (k ? " " : "") + std::to_string(k + 100);
    text += "\n";
    auto term = std::make_unique<ScoringByTarqeShort>();
    {
        CapturedStreams quiet;
        term->ReadE15Comm(dir.write("CA15.comm", text));
    }
    EXPECT_EQ(term->tableE15[19][19][8], 100.0);
    EXPECT_EQ(term->tableE15[19][19][15], 107.0);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(term->tableE15h[0][0][k], 0.0);
}

TEST(TarqeCommLayout, Contact3BlocksRowsAndClasses) {
    TempDir dir;
    const ContactCells energy = [](int r, int c, int k) { return 1000.0 * k + 10.0 * r + c / 100.0; };
    const ContactCells distance = [](int r, int c, int k) { return 5000.0 + 1000.0 * k + 10.0 * r + c / 100.0; };
    auto term = std::make_unique<ScoringByTarqePair>();
    {
        CapturedStreams quiet;
        term->ReadContact3_mm(dir.write("contact3.comm", contact3File(energy, distance)));
    }
    for (int r = 0; r < 20; ++r)
        for (int c = 0; c < 20; ++c)
            for (int k = 0; k < 3; ++k) {
                ASSERT_EQ(term->tableContact3[r][c][k], energy(r, c, k)) << r << " " << c << " " << k;
                ASSERT_EQ(term->tableContact3[20 + r][c][k], distance(r, c, k)) << r << " " << c << " " << k;
            }
}

// Inside a block a blank or short line takes no row, extra fields are
// ignored, and a file that ends mid-block leaves the rest as it was.
TEST(TarqeCommLayout, Contact3ShortLinesAndEarlyEnd) {
    TempDir dir;
    auto row = [](double v, int extra) {
        std::string line = "L";
        for (int c = 0; c < 20 + extra; ++c) line += " " + number(c < 20 ? v + c : 999.0);
        return line + "\n";
    };
    std::string text = "header\n" + row(100, 5) + "\n" + "L 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19\n";
    for (int r = 1; r < 20; ++r) text += row(100 + 100 * r, 0);
    text += "skipped 1\nskipped 2\n" + row(5000, 0);  // block 2 holds one row before the end
    auto term = std::make_unique<ScoringByTarqePair>();
    {
        CapturedStreams quiet;
        term->ReadContact3_mm(dir.write("contact3.comm", text));
    }
    EXPECT_EQ(term->tableContact3[0][0][0], 100.0);
    EXPECT_EQ(term->tableContact3[0][19][0], 119.0);
    EXPECT_EQ(term->tableContact3[1][0][0], 200.0);  // the blank and the short line took no row
    EXPECT_EQ(term->tableContact3[19][19][0], 2019.0);
    EXPECT_EQ(term->tableContact3[0][3][1], 5003.0);
    EXPECT_EQ(term->tableContact3[1][0][1], 0.0);
    EXPECT_EQ(term->tableContact3[0][0][2], 0.0);
    EXPECT_EQ(term->tableContact3[20][0][0], 0.0);
}

TEST(TarqeCommLayout, ProfileCellsByCountsAndType) {
    TempDir dir;
    const ProfileCells cell = [](int x, int y, int z, int r) { return 1000.0 * r + 100.0 * x + 10.0 * y + z; };
    auto term = std::make_unique<ScoringByTarqeProfile>();
    {
        CapturedStreams cap;
        term->Read_contact_profile_comm(dir.write("contact_profile.comm", profileFile(cell)));
        EXPECT_EQ(cap.err(), "");  // this reader announces nothing
    }
    for (int x = 0; x < 9; ++x)
        for (int y = 0; y < 9; ++y)
            for (int z = 0; z < 9; ++z)
                for (int r = 0; r < 20; ++r)
                    ASSERT_EQ(term->tableContactProfile[x][y][z][r], cell(x, y, z, r)) << x << y << z << " " << r;
}

// Each reader announces itself (the three E15 readers with one literal);
// a missing file adds one warning naming it and leaves the table alone.
TEST(TarqeCommReaders, AnnouncementsAndMissingFiles) {
    auto shortTerm = std::make_unique<ScoringByTarqeShort>();
    auto profile = std::make_unique<ScoringByTarqeProfile>();
    shortTerm->tableE13[0][0][0] = 5.0;
    typedef std::function<int(const std::string&)> Reader;
    const struct {
        Reader read;
        std::string announce;
    } readers[] = {
        {[&](const std::string& p) { return shortTerm->ReadE13Comm(p); }, "Reading CA13.comm file "},
        {[&](const std::string& p) { return shortTerm->ReadE14Comm(p); }, "Reading CA14.comm file "},
        {[&](const std::string& p) { return shortTerm->ReadE14hComm(p); }, "Reading CA14h.comm file "},
        {[&](const std::string& p) { return shortTerm->ReadE14sComm(p); }, "Reading CA14s.comm file "},
        {[&](const std::string& p) { return shortTerm->ReadE15Comm(p); }, "Reading CA15.comm file "},
        {[&](const std::string& p) { return shortTerm->ReadE15hComm(p); }, "Reading CA15.comm file "},
        {[&](const std::string& p) { return shortTerm->ReadE15sComm(p); }, "Reading CA15.comm file "},
        {[&](const std::string& p) { return shortTerm->ReadContact3_mm(p); }, "Reading contact3.comm file "},
        {[&](const std::string& p) { return profile->Read_contact_profile_comm(p); }, ""},
    };
    TempDir dir;
    const std::string present = dir.write("empty.comm", "");
    const std::string missing = dir.file("none/missing.comm");
    for (const auto& reader : readers) {
        CapturedStreams cap;
        EXPECT_EQ(reader.read(present), 1);
        EXPECT_EQ(reader.read(missing), 1);
        const std::string announced = reader.announce.empty() ? "" : reader.announce + present + "\n";
        const std::string announcedMissing = reader.announce.empty() ? "" : reader.announce + missing + "\n";
        EXPECT_EQ(cap.err(), announced + announcedMissing + "Warning: cannot open " + missing + "; its table stays 0\n");
    }
    EXPECT_EQ(shortTerm->tableE13[0][0][0], 5.0);
}

}  // namespace
