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
        double angle = -1.0;
        ASSERT_TRUE(angleDegrees(c.a, c.b, angle));
        EXPECT_NEAR(angle, c.expected, 1e-4);
    }
}

TEST(AngleDegrees, ZeroAndUnrepresentableLengthsAreUndefined) {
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
        EXPECT_EQ(angle, 123.0);
    }
}

// Parallel vectors whose single-precision cosine rounds to just above 1.
TEST(AngleDegrees, CosineAboveOneGivesZero) {
    const Vec3f a(3.14285707f, 19.333334f, 6.27272749f);
    const float k = 7.55555534f;
    const Vec3f b(a.x * k, a.y * k, a.z * k);
    const float la = a.x * a.x + a.y * a.y + a.z * a.z, lb = b.x * b.x + b.y * b.y + b.z * b.z;
    const float cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / std::sqrt(la * lb);
    if (!(cosine > 1.0f)) GTEST_SKIP() << "cosine rounds to " << cosine << " on this platform";
    double angle = 123.0;
    ASSERT_TRUE(angleDegrees(a, b, angle));
    EXPECT_EQ(angle, 0.0);
}

TEST(NormalizeGuarded, ZeroLengthIsUndefined) {
    Vec3f v(3, 4, 0);
    ASSERT_TRUE(normalizeGuarded(v));
    EXPECT_NEAR(v.x, 0.6f, 1e-6);
    EXPECT_NEAR(v.y, 0.8f, 1e-6);
    for (Vec3f bad : {Vec3f(0, 0, 0), Vec3f(1e-9f, 0, 0), Vec3f(std::numeric_limits<float>::quiet_NaN(), 1, 0)}) {
        Vec3f copy = bad;
        EXPECT_FALSE(normalizeGuarded(copy));
        EXPECT_EQ(copy.y, bad.y);
    }
}

}  // namespace
