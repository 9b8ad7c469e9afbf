#include "fragment_library.h"
#include "text_lines.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "rivo_input.h"
#include "rmsd.h"

namespace {

const int kValues = FragmentLibrary::kPoints * 3;

double det3(double a, double b, double c, double d, double e, double f, double g, double h, double i) {
    return a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
}

// Centres five points in place and returns their sum of squares.
double centreFive(double* p) {
    double c[3] = {0, 0, 0};
    for (int t = 0; t < FragmentLibrary::kPoints; ++t)
        for (int x = 0; x < 3; ++x) c[x] += p[3 * t + x];
    double norm = 0.0;
    for (int t = 0; t < FragmentLibrary::kPoints; ++t)
        for (int x = 0; x < 3; ++x) {
            p[3 * t + x] -= c[x] / FragmentLibrary::kPoints;
            norm += p[3 * t + x] * p[3 * t + x];
        }
    return norm;
}

bool blank(const std::string& line) {
    for (char c : line)
        if (c != ' ' && c != '\t' && c != '\r') return false;
    return true;
}

}  // namespace

// The residual of the best rotation is (aNorm + bNorm) / 2 - lambda, lambda
// the largest eigenvalue of Horn's 4 x 4 quaternion matrix of the
// correlation matrix; lambda equals s1 + s2 + sign(det) s3 of the
// correlation's singular values, the handedness-corrected sum of a
// Kabsch superposition.  Newton's iteration on the characteristic
// polynomial from (aNorm + bNorm) / 2, an upper bound of lambda, converges
// to it from above without a 3 x 3 diagonalisation: some 100 ns where a
// Jacobi diagonalisation takes several times that, for the 100 fits of
// every residue of every decoy.
double superposedSquaredDeviation(const double* a, double aNorm, const double* b, double bNorm, double stopAbove) {
    double Sxx = 0, Sxy = 0, Sxz = 0, Syx = 0, Syy = 0, Syz = 0, Szx = 0, Szy = 0, Szz = 0;
    for (int t = 0; t < FragmentLibrary::kPoints; ++t) {
        const double* p = a + 3 * t;
        const double* q = b + 3 * t;
        Sxx += p[0] * q[0], Sxy += p[0] * q[1], Sxz += p[0] * q[2];
        Syx += p[1] * q[0], Syy += p[1] * q[1], Syz += p[1] * q[2];
        Szx += p[2] * q[0], Szy += p[2] * q[1], Szz += p[2] * q[2];
    }
    const double K[4][4] = {
        {Sxx + Syy + Szz, Syz - Szy, Szx - Sxz, Sxy - Syx},
        {Syz - Szy, Sxx - Syy - Szz, Sxy + Syx, Szx + Sxz},
        {Szx - Sxz, Sxy + Syx, -Sxx + Syy - Szz, Syz + Szy},
        {Sxy - Syx, Szx + Sxz, Syz + Szy, -Sxx - Syy + Szz},
    };
    // det(K - l I) = l^4 + c2 l^2 - c3 l + c4 (K has trace 0).
    double c2 = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) c2 += K[i][i] * K[j][j] - K[i][j] * K[i][j];
    double c3 = 0.0, c4 = 0.0;
    for (int skip = 0; skip < 4; ++skip) {
        int r[3], n = 0;
        for (int i = 0; i < 4; ++i)
            if (i != skip) r[n++] = i;
        const double minor = det3(K[r[0]][r[0]], K[r[0]][r[1]], K[r[0]][r[2]], K[r[1]][r[0]], K[r[1]][r[1]],
                                  K[r[1]][r[2]], K[r[2]][r[0]], K[r[2]][r[1]], K[r[2]][r[2]]);
        c3 += minor;
        // Cofactor expansion of det K along row 0 (columns other than `skip`).
        const double sub = det3(K[1][r[0]], K[1][r[1]], K[1][r[2]], K[2][r[0]], K[2][r[1]], K[2][r[2]], K[3][r[0]],
                                K[3][r[1]], K[3][r[2]]);
        c4 += (skip % 2 == 0 ? 1 : -1) * K[0][skip] * sub;
    }
    const double e0 = 0.5 * (aNorm + bNorm);
    double l = e0;
    if (l > 0) {
        for (int k = 0; k < 50; ++k) {
            const double l2 = l * l;
            const double p = (l2 + c2) * l2 - c3 * l + c4;
            const double dp = 4 * l2 * l + 2 * c2 * l - c3;
            if (!(dp > 0)) break;
            const double next = l - p / dp;
            const bool done = std::fabs(next - l) <= 1e-11 * std::fabs(next);
            l = next;
            if (done) break;
            // The iterates come down to the eigenvalue from above: each one
            // bounds the deviation from below.
            if (2 * (e0 - l) / FragmentLibrary::kPoints > stopAbove) break;
        }
    }
    const double msd = 2 * (e0 - l) / FragmentLibrary::kPoints;
    return msd > 0 ? msd : 0.0;
}

namespace {
// The 10 distances between the five points.
void internalDistances(const double* p, double* out) {
    int k = 0;
    for (int a = 0; a < FragmentLibrary::kPoints; ++a)
        for (int b = a + 1; b < FragmentLibrary::kPoints; ++b) {
            const double dx = p[3 * a] - p[3 * b], dy = p[3 * a + 1] - p[3 * b + 1], dz = p[3 * a + 2] - p[3 * b + 2];
            out[k++] = std::sqrt(dx * dx + dy * dy + dz * dz);
        }
}
}  // namespace

void FragmentLibrary::read(std::istream& in, const std::string& source) {
    std::string line;
    int lineNumber = 0;
    for (int k = 0; k < kHeaderLines && getTextLine(in, line); ++k) ++lineNumber;
    const int wanted = kFragments * kPoints;
    points.assign(static_cast<std::size_t>(wanted) * 3, 0.0);
    int count = 0;
    while (count < wanted && getTextLine(in, line)) {
        ++lineNumber;
        if ((!line.empty() && line[0] == '*') || (line.size() > 3 && line[3] == '-') || blank(line)) continue;
        double x, y, z;
        if (std::sscanf(line.c_str(), "%lf%lf%lf", &x, &y, &z) != 3 || !std::isfinite(x) || !std::isfinite(y) ||
            !std::isfinite(z))
            throw RivoInputError(source, lineNumber, "a fragment point needs three numbers x y z");
        double* p = points.data() + 3 * static_cast<std::size_t>(count);
        p[0] = x, p[1] = y, p[2] = z;
        ++count;
    }
    if (count < wanted)
        throw RivoInputError(source, 0, "the library ends after " + std::to_string(count) + " of the " +
                                            std::to_string(wanted) + " fragment points (" +
                                            std::to_string(kFragments) + " fragments of " +
                                            std::to_string(kPoints) + ")");
    centred_ = points;
    norms_.assign(kFragments, 0.0);
    distances_.assign(static_cast<std::size_t>(kFragments) * kDistances, 0.0);
    for (int f = 0; f < kFragments; ++f) {
        norms_[static_cast<std::size_t>(f)] = centreFive(&centred_[f * kValues]);
        internalDistances(&points[static_cast<std::size_t>(f) * kValues], &distances_[static_cast<std::size_t>(f) * kDistances]);
    }
}

double FragmentLibrary::rmsd(int f, const double* window) const {
    double result = kNoRMSD;
    superposedRMSD(&points[static_cast<std::size_t>(f) * kValues], window, kPoints, &result);
    return result;
}

int FragmentLibrary::closest(const double* window, int hint) const {
    double w[kValues], wd[kDistances];
    for (int k = 0; k < kValues; ++k) w[k] = window[k];
    const double norm = centreFive(w);
    internalDistances(w, wd);
    // The fast fit is exact to about 1e-6 A^2 (less near a planar window):
    // the fragments within a wide margin of the best are compared by the
    // structure model's RMSD, so the choice, ties included, is that RMSD's.
    auto margin = [](double least) { return 1e-4 + 1e-6 * least; };
    double deviation[kFragments];
    double least = std::numeric_limits<double>::infinity();
    if (hint < 0 || hint >= kFragments) hint = 0;
    for (int n = 0; n < kFragments; ++n) {
        // The hint (the label of the window before) first: a good early
        // best lets most fragments be dismissed by their bounds.
        const int f = n == 0 ? hint : n <= hint ? n - 1 : n;
        // Superposed points move apart by at least the change of their
        // distances: sum over pairs (d - d')^2 <= 2 (n - 1) x residual.
        const double* fd = &distances_[static_cast<std::size_t>(f) * kDistances];
        double bound = 0.0;
        for (int k = 0; k < kDistances; ++k) bound += (wd[k] - fd[k]) * (wd[k] - fd[k]);
        bound /= 2.0 * (kPoints - 1) * kPoints;
        const double cut = least + margin(least);
        if (bound > cut) {
            deviation[f] = bound;
            continue;
        }
        deviation[f] = superposedSquaredDeviation(&centred_[static_cast<std::size_t>(f) * kValues],
                                                  norms_[static_cast<std::size_t>(f)], w, norm, cut);
        if (deviation[f] < least) least = deviation[f];
    }
    int best = 0;
    double bestRMSD = kNoRMSD;
    for (int f = 0; f < kFragments; ++f) {
        if (!(deviation[f] <= least + margin(least))) continue;
        const double r = rmsd(f, window);
        if (r < bestRMSD) {
            bestRMSD = r;
            best = f;
        }
    }
    return best;
}
