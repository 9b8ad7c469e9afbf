// The binning rules every dDFIRE kernel shares: distance bins and angle
// bins on and beside their edges, the lane forms giving the one-value
// form's bins lane by lane, and the table layouts placing every entry once,
// with each row start plus offset landing on the entry it stands for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "dfire_bins.h"

using namespace dfire_bins;

namespace {

typedef double Doubles2 __attribute__((vector_size(16)));
typedef int Ints2 __attribute__((vector_size(8)));
typedef double Doubles4 __attribute__((vector_size(32)));
typedef int Ints4 __attribute__((vector_size(16)));
typedef decltype(Doubles4{} > Doubles4{}) Masks4;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

double below(double x) { return std::nextafter(x, -kInf); }
double above(double x) { return std::nextafter(x, kInf); }

TEST(DfireBins, DistanceBinsAreHalfAngstromWideFromZeroUpToFifteen) {
    EXPECT_EQ(kBinnedReach, 15.0);
    EXPECT_EQ(binCentre(0), 0.25);
    EXPECT_EQ(binCentre(29), 14.75);
    struct Case {
        double r;
        int bin;
    };
    const Case cases[] = {{0.0, 0},   {0.25, 0},         {below(0.5), 0}, {0.5, 1},          {1.0, 2},
                          {7.3, 14},  {below(14.5), 28}, {14.5, 29},      {below(14.75), 29}, {14.75, 29},
                          {below(15.0), 29}};
    for (const Case& c : cases) EXPECT_EQ(distanceBin(c.r), c.bin) << c.r;
    // Every edge: b / 2 opens bin b, the double below it is still in b - 1.
    for (int b = 1; b < kDistanceBins; ++b) {
        EXPECT_EQ(distanceBin(0.5 * b), b);
        EXPECT_EQ(distanceBin(below(0.5 * b)), b - 1);
    }
}

// The lane forms against the one-value form, on edges and at random.
TEST(DfireBins, LanesGetTheBinsOfOneDistanceAtATime) {
    std::vector<double> r;
    for (int b = 0; b <= kDistanceBins; ++b) {
        r.push_back(0.5 * b);
        r.push_back(below(0.5 * b));
        r.push_back(above(0.5 * b));
    }
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> within(0.0, kBinnedReach);
    while (r.size() % 4 != 0 || r.size() < 400) r.push_back(within(rng));
    r[0] = 0.0;  // below(0) is negative: no distance
    r[1] = 0.0;
    for (std::size_t k = 0; k + 4 <= r.size(); k += 4) {
        const Doubles4 four = {r[k], r[k + 1], r[k + 2], r[k + 3]};
        const Ints4 bins4 = distanceBin<Ints4>(four);
        const Doubles2 two = {r[k], r[k + 1]};
        const Ints2 bins2 = distanceBin<Ints2>(two);
        for (int lane = 0; lane < 4; ++lane) EXPECT_EQ(bins4[lane], distanceBin(r[k + lane])) << r[k + lane];
        for (int lane = 0; lane < 2; ++lane) EXPECT_EQ(bins2[lane], distanceBin(r[k + lane])) << r[k + lane];
    }
}

// Six bins, each closed at its upper end: a cosine exactly on a threshold
// belongs to the bin below it.
TEST(DfireBins, AngleBinsAreClosedAtTheirUpperThresholds) {
    struct Case {
        double c;
        int bin;
    };
    const Case cases[] = {{-1.0, 0},
                          {-2.0 / 3.0, 0},
                          {above(-2.0 / 3.0), 1},
                          {-0.5, 1},
                          {-1.0 / 3.0, 1},
                          {above(-1.0 / 3.0), 2},
                          {0.0, 2},
                          {-0.0, 2},
                          {std::numeric_limits<double>::denorm_min(), 3},
                          {1.0 / 3.0, 3},
                          {above(1.0 / 3.0), 4},
                          {2.0 / 3.0, 4},
                          {above(2.0 / 3.0), 5},
                          {1.0, 5},
                          {1.5, 5},
                          {-1.5, 0},
                          {kNaN, 0}};
    for (const Case& c : cases) EXPECT_EQ(angleBin(c.c), c.bin) << c.c;
}

TEST(DfireBins, LanesGetTheAngleBinsAndRangeMarksOfOneCosineAtATime) {
    std::vector<double> c = {-1.0, -2.0 / 3.0, above(-2.0 / 3.0), -1.0 / 3.0, above(-1.0 / 3.0), 0.0, -0.0,
                             1.0 / 3.0, above(1.0 / 3.0), 2.0 / 3.0, above(2.0 / 3.0), 1.0, 1.0 + 5e-6, -1.0 - 5e-6,
                             1.00002, -1.00002, kNaN, kInf, -kInf, 3.0};
    std::mt19937 rng(9);
    std::uniform_real_distribution<double> cosine(-1.0, 1.0);
    while (c.size() % 4 != 0 || c.size() < 400) c.push_back(cosine(rng));
    for (std::size_t k = 0; k + 4 <= c.size(); k += 4) {
        const Doubles4 four = {c[k], c[k + 1], c[k + 2], c[k + 3]};
        Doubles4 bins;
        angleBin(four, bins);
        Masks4 outside = {0, 0, 0, 0};
        markNotACosine(four, outside);
        for (int lane = 0; lane < 4; ++lane) {
            EXPECT_EQ(bins[lane], static_cast<double>(angleBin(c[k + lane]))) << c[k + lane];
            EXPECT_EQ(outside[lane] != 0, notACosine(c[k + lane])) << c[k + lane];
        }
    }
    // The range test itself: rounding beyond 1 passes, more does not.
    EXPECT_FALSE(notACosine(1.0 + 5e-6));
    EXPECT_FALSE(notACosine(-1.0 - 5e-6));
    EXPECT_TRUE(notACosine(1.00002));
    EXPECT_TRUE(notACosine(-1.00002));
    EXPECT_TRUE(notACosine(kInf));
    EXPECT_FALSE(notACosine(kNaN));
}

// Calls f(a, c, b, t) for every a < n1, c < n2, distance bin b and t < angles.
template <class F>
void forEachEntry(int n1, int n2, int angles, F f) {
    for (int a = 0; a < n1; ++a)
        for (int c = 0; c < n2; ++c)
            for (int b = 0; b < kDistanceBins; ++b)
                for (int t = 0; t < angles; ++t) f(a, c, b, t);
}

// Counts the entries placed in a table of `entries`.
struct Placed {
    explicit Placed(std::size_t entries) : hits(entries, 0) {}
    void at(std::size_t k) {
        ASSERT_LT(k, hits.size());
        ++hits[k];
    }
    bool eachOnce() const { return std::all_of(hits.begin(), hits.end(), [](int h) { return h == 1; }); }
    std::vector<int> hits;
};

// Each whole-entry function places every combination of indices once,
// inside its table; each row start plus offset is the whole entry.
TEST(DfireBins, EveryTableEntryIsPlacedOnceAndRowsPlusOffsetsFindIt) {
    Placed distance(kDistanceEntries), atomVector(kAtomVectorEntries), vectorVector(kVectorVectorEntries);
    int offset = -1;
    forEachEntry(kKinds, kKinds, 1, [&](int a, int c, int b, int) {
        const std::size_t at = distanceIndex(a, c, b);
        distance.at(at);
        distanceOffset(c, b, offset);
        ASSERT_EQ(distanceRow<std::size_t>(a) + static_cast<std::size_t>(offset), at);
    });
    forEachEntry(kPolarTypes, kKinds, kAngleBins, [&](int p, int k, int b, int t) {
        const std::size_t at = atomVectorIndex(p, k, b, t);
        atomVector.at(at);
        atomVectorOffset(k, b, t, offset);
        ASSERT_EQ(atomVectorRow<std::size_t>(p) + static_cast<std::size_t>(offset), at);
        vectorAtomOffset(p, b, t, offset);
        ASSERT_EQ(vectorAtomRow<std::size_t>(k) + static_cast<std::size_t>(offset), at);
    });
    forEachEntry(kPolarTypes, kPolarTypes, kAngleBins, [&](int p, int q, int b, int t) {
        const std::size_t at = vectorVectorIndex(p, q, b, t);
        vectorVector.at(at);
        vectorVectorOffset(q, b, t, offset);
        ASSERT_EQ(vectorVectorRow<std::size_t>(p) + static_cast<std::size_t>(offset), at);
    });
    EXPECT_TRUE(distance.eachOnce());
    EXPECT_TRUE(atomVector.eachOnce());
    EXPECT_TRUE(vectorVector.eachOnce());
}

}  // namespace
