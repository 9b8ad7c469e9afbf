/*
 * Normalises vectors and measures angles, reporting false rather than dividing by a zero-length
 * vector.
 */
#include "geometry.h"

#include <cmath>

bool normalizeGuarded(Vec3f& v) {
    double len = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                           static_cast<double>(v.z) * v.z);
    // Written negated so that a NaN length is refused too.
    if (!(len > kZeroLength)) return false;
    v.x = static_cast<float>(v.x / len);
    v.y = static_cast<float>(v.y / len);
    v.z = static_cast<float>(v.z / len);
    return true;
}

bool angleDegrees(const Vec3f& a, const Vec3f& b, double& angle) {
    float cosine = 0.0f;
    if (!angleCosine(a, b, cosine)) return false;
    // The arc cosine of such a value would return NaN.
    if (cosine < -1.0f || cosine > 1.0f) {
        angle = 0.0;
        return true;
    }
    angle = std::acos(cosine) * 180.0 / M_PI;
    return true;
}
