// Small vector helpers shared by the structure code and the potentials.
//
// BALL's TVector3::normalize() throws DivisionByZero for a vector shorter
// than its epsilon; a CA-only decoy (whose completed atoms sit at the
// origin) or three collinear CA atoms produce exactly such vectors.  These
// helpers report "undefined" instead of letting the exception end the run.
#pragma once

#include <cmath>

#include <BALL/MATHS/vector3.h>

#include "records.h"

typedef BALL::TVector3<float> Vec3f;

// Length below which a vector counts as zero (BALL's own epsilon).
constexpr double kZeroLength = 1e-6;

// Normalises v in place; false (v unchanged) when v is too short.
bool normalizeGuarded(Vec3f& v);

// Angle between a and b in degrees, from single-precision vectors: the arc
// cosine of a.b / sqrt(|a|^2 |b|^2); 0 when the cosine falls outside [-1, 1].
// False (angle untouched) when either vector has zero length, or the product
// of the squared lengths leaves the single-precision range.
bool angleDegrees(const Vec3f& a, const Vec3f& b, double& angle);

// The cosine whose arc cosine angleDegrees takes (possibly outside [-1, 1]);
// false where angleDegrees finds no angle.  For callers that can decide a
// test from the cosine alone in most cases.
inline bool angleCosine(const Vec3f& a, const Vec3f& b, float& cosine) {
    const float la = a.x * a.x + a.y * a.y + a.z * a.z;
    const float lb = b.x * b.x + b.y * b.y + b.z * b.z;
    // The product, not each length, is the divisor: two very short vectors
    // have non-zero squared lengths whose product underflows to 0.
    const float product = la * lb;
    if (!(product > 0.0f) || !std::isfinite(product)) return false;
    cosine = (a.x * b.x + a.y * b.y + a.z * b.z) / std::sqrt(product);
    return !std::isnan(cosine);
}

inline Vec3f toVec3f(const ATOM& a) {
    return Vec3f(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z));
}

inline bool isZeroVector(const Vec3f& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Whether a distance given by its square lies within `reach`, exactly as
// sqrt(squared) <= reach decides it (a square just above reach^2 can still
// have the distance reach), with the square root taken only near the
// boundary: for the all-pairs loops of the burial terms.  False for a
// negative or undefined reach or square.
inline bool withinDistance(double squared, double reach) {
    if (!(reach >= 0.0)) return false;
    const double limit = reach * reach;
    if (squared > limit * (1.0 + 1e-12)) return false;
    if (squared < limit * (1.0 - 1e-12)) return true;
    return std::sqrt(squared) <= reach;
}
