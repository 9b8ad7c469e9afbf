#include "geometry.h"

#include <cmath>

bool normalizeGuarded(Vec3f& v) {
    double len = std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                           static_cast<double>(v.z) * v.z);
    if (!(len > kZeroLength)) return false;
    v.x = static_cast<float>(v.x / len);
    v.y = static_cast<float>(v.y / len);
    v.z = static_cast<float>(v.z / len);
    return true;
}

bool angleDegrees(const Vec3f& a, const Vec3f& b, double& angle) {
    float la = a.x * a.x + a.y * a.y + a.z * a.z;
    float lb = b.x * b.x + b.y * b.y + b.z * b.z;
    // The product, not each length, is the divisor: two very short vectors
    // have non-zero squared lengths whose product underflows to 0.
    float product = la * lb;
    if (!(product > 0.0f) || !std::isfinite(product)) return false;
    float cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / std::sqrt(product);
    if (std::isnan(cosine)) return false;
    if (cosine < -1.0f || cosine > 1.0f) {
        angle = 0.0;
        return true;
    }
    angle = std::acos(cosine) * 180.0 / M_PI;
    return true;
}
