// The built-in reference tables: the given rows and the fill rule.
#include <gtest/gtest.h>

#include <algorithm>

#include "band_ref.h"

namespace {

double sum(const std::array<double, kBandLabels>& row) {
    double s = 0.0;
    for (double v : row) s += v;
    return s;
}

TEST(BandReference, GivenRowsAreKeptExactly) {
    EXPECT_EQ(bandReferenceTable(0)[0][5], 0.31484);
    EXPECT_EQ(bandReferenceTable(0)[1][6], 0.38579);
    EXPECT_EQ(bandReferenceTable(0)[24][11], 0.64378);
    EXPECT_EQ(bandReferenceTable(1)[0][0], 0.00711);
    EXPECT_EQ(bandReferenceTable(2)[0][11], 0.30587);
    EXPECT_EQ(bandReferenceTable(3)[0][6], 0.17244);
    EXPECT_EQ(bandReferenceTable(3)[24][11], 0.72011);
}

TEST(BandReference, EveryRowIsADistributionWithinTheGivenRange) {
    for (int band = 0; band < kBandCount; ++band)
        for (int r = 0; r < kBandRows; ++r) {
            const auto& row = bandReferenceTable(band)[r];
            // Given rows are checked against a sum of 1 only loosely, at 2e-5, while the rows the
            // fill rule produces must sum to 1 within 1e-12.
            EXPECT_NEAR(sum(row), 1.0, isGivenBandRow(band, r) ? 2.0001e-5 : 1e-12) << band << " " << r;
            for (double v : row) {
                // Every cell, given or filled, lies within these bounds, so the filled rows never
                // go outside the range of values the given rows span.
                EXPECT_GE(v, 0.00212);
                EXPECT_LE(v, 0.73569);
            }
        }
}

TEST(BandReference, MiddleBandsEndBetweenTheOuterBandsLastRows) {
    const auto& first = bandReferenceTable(0)[24];
    const auto& last = bandReferenceTable(3)[24];
    for (int y = 0; y < kBandLabels; ++y) {
        // For example, with first[y] = 0.3 and last[y] = 0.6, band 1 must end at 0.4 and band 2 at
        // 0.5, each within a relative 1e-5.
        const double third = first[y] + (last[y] - first[y]) / 3;
        const double twoThirds = first[y] + 2 * (last[y] - first[y]) / 3;
        EXPECT_NEAR(bandReferenceTable(1)[24][y], third, 1e-5 * third) << y;
        EXPECT_NEAR(bandReferenceTable(2)[24][y], twoThirds, 1e-5 * twoThirds) << y;
    }
}

TEST(BandReference, RowsBetweenGivenRowsInterpolateMonotonically) {
    for (int band = 0; band < kBandCount; ++band) {
        // Band 0 has given rows at both 0 and 1, so its run starts at row 1; the other bands run
        // from row 0, and every band ends at row 24.
        const int from = band == 0 ? 1 : 0;
        const auto& table = bandReferenceTable(band);
        for (int y = 0; y < kBandLabels; ++y) {
            const double a = table[from][y], b = table[24][y];
            // Halfway row: the mean of its ends (up to the renormalisation).
            if ((24 - from) % 2 == 0) {
                const int mid = (from + 24) / 2;
                EXPECT_NEAR(table[mid][y], (a + b) / 2, 1e-5) << band << " " << y;
            }
            for (int r = from + 1; r <= 24; ++r) {
                const double step = table[r][y] - table[r - 1][y];
                // Same direction as the whole run (allowing for rounding).
                EXPECT_GE(step * (b - a), -1e-9) << band << " row " << r << " label " << y;
            }
        }
    }
}

}  // namespace
