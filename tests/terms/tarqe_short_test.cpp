// The short-range Tarqe term: the (i, i+2), (i, i+3) and (i, i+4) sums.
#include <gtest/gtest.h>

#include <memory>

#include "tarqe_fixtures.h"
#include "tarqe_short.h"
#include "test_support.h"

using namespace tarqe_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

double pairBinCell(int a, int b, int bin) { return 10000.0 * a + 100.0 * b + bin; }
double one(int, int, int) { return 1.0; }

// Five CA atoms on integer coordinates, worked out by hand:
//   |P2-P0| = 5 (E13 slot 0), |P3-P1| = |P4-P2| = sqrt 41 = 6.40 (slot 1);
//   |P3-P0| = sqrt 32 = 5.657, (u x v).w = (0,0,12).(-3,0,4) = 48 > 0, so
//     +5.657: E14 bin floor(17.657 + 0.5) - 1 = 17;
//   |P4-P1| = 5, (u x v).w = (16,0,12).(0,-4,0) = 0, planar: left-handed,
//     -5: bin floor(7 + 0.5) - 1 = 6;
//   |P4-P0| = 4: E15 bin floor(4.5) - 1 = 3.
const std::vector<Point> kFive = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 4, 4}, {0, 0, 4}};

class TarqeShortTerm : public ::testing::Test {
protected:
    void read(const PairCells& e13, const PairCells& e14, const PairCells& e15) {
        CapturedStreams quiet;
        term->ReadE13Comm(dir.write("CA13.comm", ca13File(e13)));
        term->ReadE14Comm(dir.write("CA14.comm", ca14File(e14)));
        term->ReadE15Comm(dir.write("CA15.comm", ca15File(e15)));
    }
    struct Sums {
        double returned, e13, e14, e15;
        std::string err;
    };
    Sums score(std::vector<RESIDUE> residues, std::string seq, std::string ss = "") {
        CapturedStreams cap;
        Sums s;
        s.returned = term->evaluate(seq, ss, residues, 0);
        s.e13 = term->sumE13;
        s.e14 = term->sumE14;
        s.e15 = term->sumE15;
        s.err = cap.err();
        return s;
    }

    TempDir dir;
    std::unique_ptr<ScoringByTarqeShort> term = std::make_unique<ScoringByTarqeShort>();
};

// Residue codes G 0, A 1, S 2, C 3, V 4 index the tables; each cell names
// its pair and bin, so every sum shows which lookups were made.
TEST_F(TarqeShortTerm, SumsForThreeFourAndFiveResidues) {
    read(pairBinCell, pairBinCell, pairBinCell);
    const struct {
        std::size_t n;
        double e13, e14, e15;
    } cases[] = {
        {3, 200, 0, 0},                  // (0,2) slot 0
        {4, 200 + 10301, 317, 0},        // + (1,3) slot 1; (0,3) bin 17
        {5, 200 + 10301 + 20401, 317 + 10406, 403},  // + (2,4) slot 1; (1,4) bin 6; (0,4) bin 3
    };
    for (const auto& c : cases) {
        const std::vector<Point> points(kFive.begin(), kFive.begin() + c.n);
        const Sums s = score(trace(points), std::string("GASCV").substr(0, c.n));
        EXPECT_EQ(s.e13, c.e13) << c.n;
        EXPECT_EQ(s.e14, c.e14) << c.n;
        EXPECT_EQ(s.e15, c.e15) << c.n;
        EXPECT_EQ(s.returned, c.e13) << c.n;
        EXPECT_EQ(s.err, "") << c.n;
    }
}

// The mirror image turns the right-handed quadruple left-handed: -5.657
// falls into bin floor(6.343 + 0.5) - 1 = 5.
TEST_F(TarqeShortTerm, LeftAndRightHandedTurns) {
    read(one, pairBinCell, one);
    std::vector<Point> right(kFive.begin(), kFive.begin() + 4), left = right;
    for (Point& p : left) p.z = -p.z;
    EXPECT_EQ(score(trace(right), "GASC").e14, pairBinCell(0, 3, 17));
    EXPECT_EQ(score(trace(left), "GASC").e14, pairBinCell(0, 3, 5));
}

TEST_F(TarqeShortTerm, FewerThanThreeResiduesScoreNothing) {
    read(one, one, one);
    ASSERT_GT(score(trace(kFive), "AAAAA").e13, 0.0);
    for (std::size_t n : {0u, 1u, 2u}) {
        const Sums s = score(trace(std::vector<Point>(kFive.begin(), kFive.begin() + n)), "AAAAA");
        EXPECT_EQ(s.returned, 0.0) << n;
        EXPECT_EQ(s.e13 + s.e14 + s.e15, 0.0) << n;
        EXPECT_EQ(s.err, "") << n;
    }
}

// Blank secondary structure uses the general tables; four 'H' pick the
// helix table for (i, i+3) and five for (i, i+4); 'S' and then 'E's the
// strand tables.  Helix and strand tables hold 0.5 and 0.25 everywhere.
TEST_F(TarqeShortTerm, SecondaryStructureChoosesTheTables) {
    read(pairBinCell, pairBinCell, pairBinCell);
    {
        CapturedStreams quiet;
        term->ReadE14hComm(dir.write("CA14h.comm", ca14File([](int, int, int) { return 0.5; })));
        term->ReadE15hComm(dir.write("CA15h.comm", ca15File([](int, int, int) { return 0.5; })));
        term->ReadE14sComm(dir.write("CA14s.comm", ca14File([](int, int, int) { return 0.25; })));
        term->ReadE15sComm(dir.write("CA15s.comm", ca15File([](int, int, int) { return 0.25; })));
    }
    const struct {
        std::string ss;
        double e14, e15;
    } cases[] = {
        {"     ", 317 + 10406, 403},
        {"HHHHH", 0.5 + 0.5, 0.5},
        {"HHHHE", 0.5 + 10406, 403},       // (1,4) sees HHHE
        {"SEEEE", 0.25 + 10406, 0.25},     // (1,4) sees EEEE: general
        {"EEEEE", 317 + 10406, 403},
        {"CHHHH", 317 + 0.5, 403},
        {"HHH", 317 + 10406, 403},         // past the end counts as blank
    };
    for (const auto& c : cases) {
        const Sums s = score(trace(kFive), "GASCV", c.ss);
        EXPECT_EQ(s.e14, c.e14) << "'" << c.ss << "'";
        EXPECT_EQ(s.e15, c.e15) << "'" << c.ss << "'";
        EXPECT_EQ(s.e13, 30902) << "'" << c.ss << "'";
    }
}

TEST_F(TarqeShortTerm, UnknownResidueLettersAddNothing) {
    read(pairBinCell, pairBinCell, pairBinCell);
    const Sums s = score(trace(kFive), "GAXC");  // X has no code; the fifth letter is missing
    EXPECT_EQ(s.e13, 10301);  // only (1,3)
    EXPECT_EQ(s.e14, 317);    // only (0,3)
    EXPECT_EQ(s.e15, 0);
}

// With tables of 1 the sums count the terms added.  A residue without CA (a placeholder) lends no position: every term that
// measures it, or whose turn passes over it, is not scored, and nothing is
// reported.
TEST_F(TarqeShortTerm, TermsAcrossAMissingCAAreNotScored) {
    read(one, one, one);
    const std::vector<Point> points = {{1, 2, 3}, {4, 2, 3}, {4, 6, 3}, {1, 6, 4}, {1, 9, 7}, {4, 9, 8}, {5, 5, 5}};
    const struct {
        int without;
        int e13, e14, e15;
    } cases[] = {
        {-1, 5, 4, 3},
        {0, 4, 3, 2},  // (0,2), (0,3), (0,4) go
        // (1,3) and (3,5) go, and every (i,i+3) turn passes over 3; the
        // (i,i+4) distances only measure their two ends and stay.
        {3, 3, 0, 3},
        {6, 4, 3, 2},
    };
    for (const auto& c : cases) {
        std::vector<RESIDUE> residues = trace(points);
        if (c.without >= 0) residues[static_cast<std::size_t>(c.without)] = RESIDUE();
        // Letters for the placeholders too, so that their terms could count.
        const Sums s = score(residues, "AAAAAAA");
        EXPECT_EQ(s.e13, c.e13) << c.without;
        EXPECT_EQ(s.e14, c.e14) << c.without;
        EXPECT_EQ(s.e15, c.e15) << c.without;
        EXPECT_EQ(s.err, "") << c.without;
    }
}

// CA 3 on CA 0: the (0,3) zero distance also drops (0,4), with a message.
TEST_F(TarqeShortTerm, ZeroDistanceSkipsEveryReachOfTheResidue) {
    read(one, one, one);
    std::vector<Point> points = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {0, 0, 0}, {0, 0, 5}};
    for (Point& p : points) {
        p.x += 1.5;
        p.y -= 2.25;
        p.z += 3.125;
    }
    std::vector<RESIDUE> residues = trace(points);
    residues[3].name = "GLY";
    const Sums s = score(residues, "AAAGA");
    EXPECT_EQ(s.e13, 3);
    EXPECT_EQ(s.e14, 1);
    EXPECT_EQ(s.e15, 0);
    EXPECT_EQ(s.err, "ERROR::GLY[3](1.5,-2.25,3.125)ALA[0](1.5,-2.25,3.125)\n");
}

TEST(TarqeShortInit, ReadsTheSevenTablesFromConfig) {
    TempDir dir;
    dir.write("config/CA13.comm", ca13File([](int, int, int) { return 1.0; }));
    auto term = std::make_unique<ScoringByTarqeShort>();
    CapturedStreams cap;
    {
        InDirectory inDir(dir.path());
        EXPECT_EQ(term->Init("ignored"), 1);
    }
    EXPECT_EQ(term->tableE13[19][19][1], 1.0);
    const char* files[] = {"CA14.comm", "CA14h.comm", "CA14s.comm", "CA15.comm", "CA15h.comm", "CA15s.comm"};
    std::string expected = "Reading CA13.comm file ./config/CA13.comm\n";
    for (const char* f : files) {
        const std::string literal = std::string(f).substr(0, 4) == "CA15" ? "CA15.comm" : f;
        expected += "Reading " + literal + " file ./config/" + f + "\n";
        expected += "Warning: cannot open ./config/" + std::string(f) + "; its table stays 0\n";
    }
    EXPECT_EQ(cap.err(), expected);
}

}  // namespace
