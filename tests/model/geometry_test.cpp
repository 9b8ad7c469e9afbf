// Guarded angle and normalisation helpers: zero-length vectors are undefined.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry.h"

namespace {

TEST(AngleDegrees, KnownAngles) {
    struct Case {
        Vec3f a, b;
        double expected;
    } cases[] = {
        {Vec3f(1, 0, 0), Vec3f(0, 2, 0), 90.0},
        {Vec3f(1, 0, 0), Vec3f(-3, 0, 0), 180.0},
        {Vec3f(1, 0, 0), Vec3f(1, std::sqrt(3.0f), 0), 60.0},
        {Vec3f(2, 2, 0), Vec3f(5, 0, 0), 45.0},
    };
    for (const Case& c : cases) {
        // The output starts at -1, so a true return that left it unwritten would fail the
        // comparison.
        double angle = -1.0;
        ASSERT_TRUE(angleDegrees(c.a, c.b, angle));
        EXPECT_NEAR(angle, c.expected, 1e-4);
    }
}

TEST(AngleDegrees, ZeroAndUnrepresentableLengthsAreUndefined) {
    // In float, tiny squares to about 1e-40, and the product of two such squared lengths
    // underflows to 0. Huge squares to 1e40, past float range, and NaN poisons every length.
    const float tiny = 1e-20f, huge = 1e20f, nan = std::numeric_limits<float>::quiet_NaN();
    const Vec3f pairs[][2] = {
        {Vec3f(0, 0, 0), Vec3f(1, 0, 0)},
        {Vec3f(1, 0, 0), Vec3f(0, 0, 0)},
        {Vec3f(0, 0, 0), Vec3f(0, 0, 0)},
        {Vec3f(tiny, 0, 0), Vec3f(tiny, tiny, 0)},  // squared lengths non-zero, product 0
        {Vec3f(huge, 0, 0), Vec3f(1, 0, 0)},         // squared length overflows
        {Vec3f(nan, 0, 0), Vec3f(1, 0, 0)},
    };
    for (const auto& p : pairs) {
        double angle = 123.0;
        EXPECT_FALSE(angleDegrees(p[0], p[1], angle)) << p[0] << " " << p[1];
        // A false return leaves the caller's value untouched, here the 123.0 written before the
        // call.
        EXPECT_EQ(angle, 123.0);
    }
}

// Parallel vectors whose single-precision cosine rounds to just above 1.
TEST(AngleDegrees, CosineAboveOneGivesZero) {
    const Vec3f a(3.14285707f, 19.333334f, 6.27272749f);
    const float k = 7.55555534f;
    const Vec3f b(a.x * k, a.y * k, a.z * k);
    // The cosine is recomputed in single precision to confirm that rounding pushes it above 1 on
    // this platform. Where it does not, the case cannot arise and the test is skipped.
    const float la = a.x * a.x + a.y * a.y + a.z * a.z, lb = b.x * b.x + b.y * b.y + b.z * b.z;
    const float cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / std::sqrt(la * lb);
    if (!(cosine > 1.0f)) GTEST_SKIP() << "cosine rounds to " << cosine << " on this platform";
    double angle = 123.0;
    ASSERT_TRUE(angleDegrees(a, b, angle));
    // The result is exactly 0, not the NaN that acos gives for an argument above 1.
    EXPECT_EQ(angle, 0.0);
}

TEST(NormalizeGuarded, ZeroLengthIsUndefined) {
    Vec3f v(3, 4, 0);
    ASSERT_TRUE(normalizeGuarded(v));
    EXPECT_NEAR(v.x, 0.6f, 1e-6);
    EXPECT_NEAR(v.y, 0.8f, 1e-6);
    // 1e-9 squares to about 1e-18, which is non-zero in float, yet it is still rejected. The guard
    // therefore refuses more than exact zero.
    for (Vec3f bad : {Vec3f(0, 0, 0), Vec3f(1e-9f, 0, 0), Vec3f(std::numeric_limits<float>::quiet_NaN(), 1, 0)}) {
        Vec3f copy = bad;
        EXPECT_FALSE(normalizeGuarded(copy));
        // Only y is compared because a NaN x never compares equal, even to itself.
        EXPECT_EQ(copy.y, bad.y);
    }
}

// The same decision as sqrt(squared) <= reach, at and around the boundary
// and across many magnitudes.
TEST(WithinDistance, DecidesAsTheDistanceItself) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        double squared, reach;
        bool within;
    };
    const Case cases[] = {
        {72.25, 8.5, true},
        {std::nextafter(72.25, 100.0), 8.5, true},  // its square root rounds to 8.5
        {72.2500001, 8.5, false},
        {0.0, 0.0, true},
        {1.0, -1.0, false},
        {1.0, nan, false},
        {nan, 8.5, false},
        {1e300, std::numeric_limits<double>::infinity(), true},
    };
    for (const Case& c : cases) EXPECT_EQ(withinDistance(c.squared, c.reach), c.within) << c.squared << " " << c.reach;
    for (int k = 0; k < 20000; ++k) {
        // The reach values sweep from 0 to 0.996 + 4.44; for example, k = 14 gives 0.014 + 0.37 =
        // 0.384.
        const double reach = 0.001 * (k % 997) + 0.37 * (k % 13);
        // The squared values sit at reach squared, one ulp on either side, 3e-13 relative on
        // either side, and well inside it. These are the places where squaring and rooting can
        // round differently.
        for (double squared : {reach * reach, std::nextafter(reach * reach, 0.0), std::nextafter(reach * reach, 1e9),
                               reach * reach * (1 + 3e-13), reach * reach * (1 - 3e-13), 0.9 * reach * reach})
            ASSERT_EQ(withinDistance(squared, reach), std::sqrt(squared) <= reach) << squared << " " << reach;
    }
}

}  // namespace
