// Helpers shared by the two DOPE-PW energies: number text, the residue-pair
// table, distances and the table buffer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>

#include "bbq.h"
#include "dope_pw_common.h"
#include "dope_pw_fixtures.h"
#include "test_support.h"

using namespace dope_pw_fixtures;
using testing_support::CapturedStreams;

namespace {

// What a default-formatted stream writes.
template <typename T>
std::string streamed(T value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// The trace formats some 400,000 floats per decoy without a stream; its
// digits must be the stream's, including round-half-even on exact ties and
// the switch between fixed and exponent notation.
TEST(DopePWNumbers, FloatsReadAsAStreamWritesThem) {
    std::vector<float> values = {0.0f,      -0.0f,    1.0f,      -1.0f,     0.5f,       1.5f,      2.5f,
                                 100000.5f, 999999.5f, 999999.4f, 1e6f,      123456.5f,  9.999995f, 9.9999949f,
                                 99999.95f, 0.0001f,  0.00009999999f, 1e-5f, 3.8f, -0.882767f, 1e30f,
                                 INFINITY,  -INFINITY, NAN,       1e-40f,    16777216.0f};
    // Around every power of ten of the fixed range: the last values that
    // keep their digit count, those that round up to the next power, and
    // those just past it.
    for (int p = -5; p <= 7; ++p) {
        const float power = static_cast<float>(std::pow(10.0, p));
        for (float v : {power, power * (1.0f - 5e-7f), power * (1.0f - 4e-7f), power * (1.0f - 6e-7f)}) {
            float up = v, down = v;
            for (int step = 0; step < 4; ++step) {
                values.push_back(up);
                values.push_back(-down);
                up = std::nextafter(up, INFINITY);
                down = std::nextafter(down, 0.0f);
            }
        }
    }
    std::mt19937 random(16);
    for (int k = 0; k < 100000; ++k) {
        std::uint32_t bits = random();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
        values.push_back(std::uniform_real_distribution<float>(-150.0f, 150.0f)(random));
        values.push_back(std::ldexp(std::uniform_real_distribution<float>(1.0f, 2.0f)(random),
                                    static_cast<int>(random() % 50) - 25));
    }
    for (float v : values) {
        if (std::isnan(v)) continue;  // a stream may print either sign of a NaN
        std::string text;
        dope_pw::appendNumber(text, v);
        ASSERT_EQ(text, streamed(v)) << "bits of the value: " << std::hexfloat << v;
        text.clear();
        dope_pw::appendNumber(text, static_cast<double>(v) / 3.0);
        ASSERT_EQ(text, streamed(static_cast<double>(v) / 3.0));
    }
}

std::string printed(const char* format, double value) {
    char text[400];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The residue-pair table's cells without printf: the bytes of "%7.1f" for
// every value, including exact ties (x.25, x.75 round to even tenths), the
// sign of what rounds to zero, subnormals, and values too wide for 7 places.
TEST(DopePWNumbers, TenthsReadAsPrintfWritesThem) {
    std::vector<double> values = {0.0,   -0.0,   0.05,     -0.05,   0.25,    -0.25,   0.75,    1.25,  2.75,
                                  0.049, -0.049, 0.0499999, 1e-300, 4.9e-324, -4.9e-324, 0.95, 9.95,
                                  99999.95, 999999.25, 999999.75, 1e14 + 0.25, 9.9e14, 1e15, -1e15,
                                  1e300, INFINITY, -INFINITY, 123456789.75, -7.25, 10.0};
    for (int k = -4000; k <= 4000; ++k) values.push_back(k / 4.0 + 0.0), values.push_back(k / 20.0);
    std::mt19937_64 random(17);
    for (int k = 0; k < 200000; ++k) {
        std::uint64_t bits = random();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        values.push_back(d);
        values.push_back(std::uniform_real_distribution<double>(-300.0, 300.0)(random));
        values.push_back(std::ldexp(std::uniform_real_distribution<double>(1.0, 2.0)(random),
                                    static_cast<int>(random() % 120) - 70));
    }
    for (double v : values) {
        if (std::isnan(v)) continue;
        std::string text = "|";
        dope_pw::appendFixedTenths(text, v);
        ASSERT_EQ(text, "|" + printed("%7.1f", v)) << "bits of the value: " << std::hexfloat << v;
    }
}

// The pair loops measure distances themselves; they must be BBQ::dist's.
// The trace buffer keeps what was written across growth, cuts room to the
// end set, and drops its front with the rest intact.
TEST(DopePWTextBuffer, KeepsTextAcrossGrowthAndFrontErasure) {
    dope_pw::TextBuffer buffer;
    std::string expected;
    for (int k = 0; k < 2000; ++k) {
        const std::string line = "line " + std::to_string(k) + ";";
        char* room = buffer.room(line.size() + 100);  // more room than used
        std::memcpy(room, line.data(), line.size());
        buffer.setEnd(room + line.size());
        buffer.append(std::string(k % 3, 'x'));
        expected += line + std::string(k % 3, 'x');
    }
    ASSERT_EQ(std::string(buffer.data(), buffer.size()), expected);
    buffer.eraseFront(1000);
    EXPECT_EQ(std::string(buffer.data(), buffer.size()), expected.substr(1000));
    buffer.eraseFront(buffer.size() + 5);
    EXPECT_EQ(buffer.size(), 0u);
}

// Bins found by the inverse of a power-of-two width are those of the
// division, bit for bit; other widths have no exact inverse.
TEST(DopePWBins, ExactInverseGivesTheBinsOfTheDivision) {
    EXPECT_EQ(dope_pw::exactInverse(0.5), 2.0);
    EXPECT_EQ(dope_pw::exactInverse(1.0), 1.0);
    EXPECT_EQ(dope_pw::exactInverse(0.25), 4.0);
    EXPECT_EQ(dope_pw::exactInverse(0.3), 0.0);
    EXPECT_EQ(dope_pw::exactInverse(15.0 / 32.0), 0.0);
    EXPECT_EQ(dope_pw::exactInverse(0.0), 0.0);
    EXPECT_EQ(dope_pw::exactInverse(-0.5), 0.0);
    EXPECT_EQ(dope_pw::exactInverse(INFINITY), 0.0);
    EXPECT_EQ(dope_pw::exactInverse(std::ldexp(1.0, -1074)), 0.0);  // 2^1074 overflows
    std::mt19937 random(7);
    for (const double cutoff : {15.0, 30.0}) {
        const double width = cutoff / 30;
        const double inverse = dope_pw::exactInverse(width);
        ASSERT_NE(inverse, 0.0);
        for (int k = 0; k < 100000; ++k) {
            const double d = std::uniform_real_distribution<double>(0.0, cutoff * 1.1)(random);
            int divided = -1, multiplied = -1;
            double fd = -1.0, fm = -1.0;
            const bool a = dope_pw::binOfDistance(d, cutoff, width, 30, divided, fd);
            const bool b = dope_pw::binOfDistance(d, cutoff, width, 30, multiplied, fm, inverse);
            ASSERT_EQ(a, b) << d;
            if (!a) continue;
            ASSERT_EQ(divided, multiplied) << d;
            ASSERT_EQ(std::memcmp(&fd, &fm, sizeof fd), 0) << d;
        }
    }
}

TEST(DopePWDistance, EqualsTheAtomDistanceBitForBit) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-90.0, 90.0);
    for (int k = 0; k < 10000; ++k) {
        ATOM a, b;
        a.x = coordinate(random), a.y = coordinate(random), a.z = coordinate(random);
        b.x = coordinate(random), b.y = coordinate(random), b.z = coordinate(random);
        ASSERT_EQ(dope_pw::distance(dope_pw::pointOf(a), dope_pw::pointOf(b)), BBQ::dist(a, b));
    }
}

TEST(DopePWBall, PointsWithinReachOfAnyMemberAreNotBeyond) {
    dope_pw::Ball ball;
    EXPECT_FALSE(ball.beyond({100.0, 0.0, 0.0}, 1.0)) << "an empty ball rules nothing out";
    ball.cover({{0.0, 0.0, 0.0}, {2.0, 0.0, 0.0}});  // centre (1, 0, 0), radius 1
    // (32, 0, 0) lies exactly 30 A from the member (2, 0, 0).
    EXPECT_FALSE(ball.beyond({32.0, 0.0, 0.0}, 30.0));
    EXPECT_TRUE(ball.beyond({32.01, 0.0, 0.0}, 30.0));
    EXPECT_FALSE(ball.beyond({1.0, 30.9, 0.0}, 30.0));  // 30.9 from the centre, 30.92 from both members
}

// Rows by vector position: a placeholder's row and column hold zeros; the
// last value of every row belongs to residues two apart.
TEST(DopePWPairTable, RowsListEveryResidueAtLeastTwoBefore) {
    std::vector<RESIDUE> chain = caChain({"ALA", "ALA", "ALA", "ALA", "ALA"}, 3.0);
    chain[3] = RESIDUE();  // a numbering gap
    dope_pw::OccupiedResidues occupied;
    occupied.assign(chain);
    EXPECT_EQ(occupied.size(), 5);
    EXPECT_EQ(occupied.count(), 4);
    EXPECT_EQ(occupied.compactOf(3), -1);
    EXPECT_EQ(occupied.compactOf(4), 3);
    CapturedStreams streams;
    {
        dope_pw::PairEnergies energies(occupied);
        energies.at(0, 2) = -1.25;
        energies.at(0, 4) = 3.04;
        energies.at(2, 4) = -0.04;  // a tiny negative prints "-0.0"
        energies.write();
    }
    EXPECT_EQ(streams.out(), pairTableHead(5) + pairTableRow(3, {-1.25}) + pairTableRow(4, {0.0, 0.0}) +
                                 pairTableRow(5, {3.04, 0.0, -0.04}));
    EXPECT_NE(streams.out().find("   -0.0\n"), std::string::npos);
    EXPECT_EQ(streams.err(), "");
}

TEST(DopePWPairTable, EmptyChainPrintsTheHeaderAndReportsTheEmptyMatrix) {
    dope_pw::OccupiedResidues occupied;
    occupied.assign({});
    CapturedStreams streams;
    dope_pw::PairEnergies(occupied).write();
    EXPECT_EQ(streams.out(), "> pairwise energies of DOPE-PW: target length=0\n>    \n");
    EXPECT_EQ(streams.err(), " ERROR: ScoreMatrix(dopePW)-resize()0 rows; 0 cols.\n");
}

}  // namespace
