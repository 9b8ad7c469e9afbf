// An RMSD after optimal superposition computed apart from the program's
// own (Kabsch with Jacobi rotations, rmsd.h): Horn's quaternion method,
// its largest eigenvalue found by repeated squaring.  For tests that need
// an expected RMSD worked out independently.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace testing_support {

// Largest eigenvalue of a symmetric 4x4 matrix whose eigenvalues lie in
// [-bound, bound]: shift to non-negative, square 60 times (normalising), and
// take the Rayleigh quotient of the dominant column.
inline double largestEigenvalue(double K[4][4], double bound) {
    double M[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) M[i][j] = K[i][j] + (i == j ? bound : 0.0);
    for (int it = 0; it < 60; ++it) {
        double S[4][4], norm = 0.0;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                S[i][j] = 0.0;
                for (int k = 0; k < 4; ++k) S[i][j] += M[i][k] * M[k][j];
                norm = std::max(norm, std::fabs(S[i][j]));
            }
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) M[i][j] = S[i][j] / norm;
    }
    int best = 0;
    double bestNorm = 0.0;
    for (int j = 0; j < 4; ++j) {
        double n = 0.0;
        for (int i = 0; i < 4; ++i) n += M[i][j] * M[i][j];
        if (n > bestNorm) bestNorm = n, best = j;
    }
    double q[4], Kq[4];
    for (int i = 0; i < 4; ++i) q[i] = M[i][best];
    double num = 0.0, den = 0.0;
    for (int i = 0; i < 4; ++i) {
        Kq[i] = 0.0;
        for (int k = 0; k < 4; ++k) Kq[i] += K[i][k] * q[k];
        num += q[i] * Kq[i];
        den += q[i] * q[i];
    }
    return num / den;
}

inline double quaternionRMSD(const std::vector<std::array<double, 3>>& a,
                             const std::vector<std::array<double, 3>>& b) {
    const std::size_t n = a.size();
    std::array<double, 3> ca{0, 0, 0}, cb{0, 0, 0};
    for (std::size_t i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) ca[j] += a[i][j] / n, cb[j] += b[i][j] / n;
    double S[3][3] = {{0}}, g = 0.0;
    for (std::size_t i = 0; i < n; ++i)
        for (int x = 0; x < 3; ++x) {
            g += (a[i][x] - ca[x]) * (a[i][x] - ca[x]) + (b[i][x] - cb[x]) * (b[i][x] - cb[x]);
            for (int y = 0; y < 3; ++y) S[x][y] += (a[i][x] - ca[x]) * (b[i][y] - cb[y]);
        }
    double K[4][4] = {
        {S[0][0] + S[1][1] + S[2][2], S[1][2] - S[2][1], S[2][0] - S[0][2], S[0][1] - S[1][0]},
        {S[1][2] - S[2][1], S[0][0] - S[1][1] - S[2][2], S[0][1] + S[1][0], S[2][0] + S[0][2]},
        {S[2][0] - S[0][2], S[0][1] + S[1][0], -S[0][0] + S[1][1] - S[2][2], S[1][2] + S[2][1]},
        {S[0][1] - S[1][0], S[2][0] + S[0][2], S[1][2] + S[2][1], -S[0][0] - S[1][1] + S[2][2]}};
    const double lambda = largestEigenvalue(K, 0.5 * g + 1.0);
    return std::sqrt(std::max(0.0, (g - 2.0 * lambda) / n));
}

}  // namespace testing_support
