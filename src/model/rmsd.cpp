/*
 * Computes the least-squares RMSD between two equal-length 3-D point lists after the best
 * superposition. Both lists are centred, correlate builds the 3×3 correlation matrix R and E0, and
 * calculate_rotation_matrix diagonalises R·Rᵀ with cyclic Jacobi, builds a proper rotation and
 * returns the residual that gives the RMSD. RMSD and RMSDPoint centre the caller's points in
 * place, while superposedRMSD reads a flat array without changing it. Every call writes its
 * centroids, translation and rotation into the rmsd_work globals, overwriting those of the
 * previous call.
 */
#include "rmsd.h"

#include <cmath>
#include <iostream>

namespace rmsd_work {
// Workspace and results shared by every call: after a successful call, ref_com and mov_com hold
// the centroids, mov_to_ref their difference and U the rotation.
double ref_com[3];
double mov_com[3];
double mov_to_ref[3];
double U[3][3];
double Rt[3][3];
double RtR[3][3];
double right_eigenvec[3][3];
double left_eigenvec[3][3];
double eigenval[3];
double v[3];
double vec[3][3];
}  // namespace rmsd_work

using namespace rmsd_work;

namespace {

// Uniform read access to the two point-list layouts.
struct PointerList {
    double* const* p;
    const double* operator[](int i) const { return p[i]; }
};
struct FlatList {
    const double* p;
    // Points lie as consecutive x, y, z triples; the index is widened before it is multiplied by
    // 3.
    const double* operator[](int i) const { return p + 3 * static_cast<long>(i); }
};

// Sums are kept in locals: written through the output pointers they would
// be reloaded for every point, as the compiler cannot rule out that those
// pointers alias the coordinates.
template <class List>
void centre(const List& list, int n, double* com) {
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int i = 0; i < n; ++i) {
        const double* p = list[i];
        sx += p[0];
        sy += p[1];
        sz += p[2];
    }
    // RMSD, superposedRMSD and RMSDPoint return kNoRMSD for n <= 0 before they get here; an n of 0
    // would divide by zero.
    com[0] = sx / n;
    com[1] = sy / n;
    com[2] = sz / n;
}

// E0 and the correlation matrix of the lists shifted by -refShift and
// -movShift.  Shifting on the fly gives the same doubles as shifting the
// points first, so the in-place and the read-only entry points agree to the
// last bit.
template <class List>
void correlate(const List& ref, const List& mov, int n, const double* refShift, const double* movShift,
               double R[3][3], double* E0) {
    const double rsx = refShift[0], rsy = refShift[1], rsz = refShift[2];
    const double msx = movShift[0], msy = movShift[1], msz = movShift[2];
    double r00 = 0, r01 = 0, r02 = 0, r10 = 0, r11 = 0, r12 = 0, r20 = 0, r21 = 0, r22 = 0, e0 = 0;
    for (int k = 0; k < n; ++k) {
        const double* mp = mov[k];
        const double* rp = ref[k];
        const double mx = mp[0] - msx, my = mp[1] - msy, mz = mp[2] - msz;
        const double x = rp[0] - rsx, y = rp[1] - rsy, z = rp[2] - rsz;
        e0 += mx * mx + x * x;
        e0 += my * my + y * y;
        e0 += mz * mz + z * z;
        // R[a][b] sums coordinate a of each moving point times coordinate b of its reference
        // point.
        r00 += mx * x, r01 += mx * y, r02 += mx * z;
        r10 += my * x, r11 += my * y, r12 += my * z;
        r20 += mz * x, r21 += mz * y, r22 += mz * z;
    }
    R[0][0] = r00, R[0][1] = r01, R[0][2] = r02;
    R[1][0] = r10, R[1][1] = r11, R[1][2] = r12;
    R[2][0] = r20, R[2][1] = r21, R[2][2] = r22;
    *E0 = 0.5 * e0;
}

void cross(double* out, const double* a, const double* b) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// The rotation of cyclic Jacobi for one element pair.
inline void rotate(double& g, double& h, double s, double tau) {
    const double g0 = g, h0 = h;
    // With tau = s / (1 + c) these equal g·c − h·s and h·c + g·s, written so that a small s loses
    // little precision.
    g = g0 - s * (h0 + g0 * tau);
    h = h0 + s * (g0 - h0 * tau);
}

// The residual is half the summed squared deviations, so 2·|residual|/n is their mean: a residual
// of 1.5 over n = 3 gives an RMSD of 1. The absolute values absorb small negative rounding.
double rmsdFromResidual(double residual, int n) { return std::sqrt(std::fabs(2.0 * std::fabs(residual) / n)); }

// Writes the result only when the diagonalisation succeeded: the caller's
// preset value is the answer otherwise.
bool finishRMSD(double R[3][3], double U[3][3], double E0, int n, double* result) {
    double residual;
    if (!calculate_rotation_matrix(R, U, E0, &residual)) return false;
    *result = rmsdFromResidual(residual, n);
    return true;
}

}  // namespace

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void normalize(double* a) {
    const double len = std::sqrt(dot(a, a));
    for (int i = 0; i < 3; ++i) a[i] /= len;
}

int jacobi3(double a[3][3], double* d, double vectors[3][3], int* nrot) {
    double b[3], z[3];
    for (int p = 0; p < 3; ++p) {
        for (int q = 0; q < 3; ++q) vectors[p][q] = 0.0;
        vectors[p][p] = 1.0;
        b[p] = d[p] = a[p][p];
        z[p] = 0.0;
    }
    *nrot = 0;
    static const int kPairs[3][2] = {{0, 1}, {0, 2}, {1, 2}};
    for (int sweep = 0; sweep < 50; ++sweep) {
        const double sm = std::fabs(a[0][1]) + std::fabs(a[0][2]) + std::fabs(a[1][2]);
        if (sm == 0.0) return 1;
        // In the first three sweeps only elements above 0.2·sm/9 (n² = 9) are rotated; in later
        // sweeps every nonzero element is.
        const double tresh = sweep < 3 ? 0.2 * sm / 9.0 : 0.0;
        for (const auto& pair : kPairs) {
            const int p = pair[0], q = pair[1];
            const double g = 100.0 * std::fabs(a[p][q]);
            // After four sweeps, an element too small to change either diagonal entry in floating
            // point is zeroed without a rotation.
            if (sweep > 3 && std::fabs(d[p]) + g == std::fabs(d[p]) && std::fabs(d[q]) + g == std::fabs(d[q])) {
                a[p][q] = 0.0;
            } else if (std::fabs(a[p][q]) > tresh) {
                double h = d[q] - d[p];
                double t;
                // When h dwarfs the element, t ≈ a[p][q]/h avoids squaring a huge theta.
                if (std::fabs(h) + g == std::fabs(h)) {
                    t = a[p][q] / h;
                } else {
                    const double theta = 0.5 * h / a[p][q];
                    t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
                    if (theta < 0.0) t = -t;
                }
                const double c = 1.0 / std::sqrt(1.0 + t * t);
                const double s = t * c;
                const double tau = s / (1.0 + c);
                h = t * a[p][q];
                z[p] -= h;
                z[q] += h;
                d[p] -= h;
                d[q] += h;
                a[p][q] = 0.0;
                // With p < q these three ranges reach only upper-triangle elements, the only ones
                // the method reads.
                for (int j = 0; j < p; ++j) rotate(a[j][p], a[j][q], s, tau);
                for (int j = p + 1; j < q; ++j) rotate(a[p][j], a[j][q], s, tau);
                for (int j = q + 1; j < 3; ++j) rotate(a[p][j], a[q][j], s, tau);
                for (int j = 0; j < 3; ++j) rotate(vectors[j][p], vectors[j][q], s, tau);
                ++*nrot;
            }
        }
        // Diagonal corrections collect in z during a sweep and are added to b once, which limits
        // rounding drift in d.
        for (int p = 0; p < 3; ++p) {
            b[p] += z[p];
            d[p] = b[p];
            z[p] = 0.0;
        }
    }
    std::cout << "Too many iterations in jacobi3" << std::endl;
    return 0;
}

int diagonalize_symmetric(double m[3][3], double eigenVec[3][3], double* eigenVal) {
    int nrot;
    // The global vec receives the eigenvectors as columns, and the off-diagonal upper elements of
    // m are zeroed on the way.
    if (!jacobi3(m, eigenVal, vec, &nrot)) {
        std::cout << "convergence failed" << std::endl;
        return 0;
    }
    // Selection sort into descending eigenvalue order that swaps the matching eigenvector columns;
    // because of >=, a tie moves the later entry forward.
    for (int i = 0; i < 3; ++i) {
        int k = i;
        double val = eigenVal[i];
        for (int j = i + 1; j < 3; ++j)
            if (eigenVal[j] >= val) {
                k = j;
                val = eigenVal[j];
            }
        if (k != i) {
            eigenVal[k] = eigenVal[i];
            eigenVal[i] = val;
            for (int j = 0; j < 3; ++j) {
                const double t = vec[j][i];
                vec[j][i] = vec[j][k];
                vec[j][k] = t;
            }
        }
    }
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) eigenVec[i][j] = vec[j][i];
    return 1;
}

int calculate_rotation_matrix(double R[3][3], double rotation[3][3], double E0, double* residual) {
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) Rt[i][j] = R[j][i];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            RtR[i][j] = 0.0;
            // Rt[k][i] is R[i][k], so this is R·Rᵀ: the dot product of rows i and j of R.
            for (int k = 0; k < 3; ++k) RtR[i][j] += Rt[k][i] * R[j][k];
        }
    if (!diagonalize_symmetric(RtR, right_eigenvec, eigenval)) return 0;

    // The third eigenvector is rebuilt from the first two, giving a right-handed triad whatever
    // sign Jacobi left it with.
    cross(right_eigenvec[2], right_eigenvec[0], right_eigenvec[1]);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) left_eigenvec[i][j] = dot(right_eigenvec[i], Rt[j]);
    for (int i = 0; i < 3; ++i) normalize(left_eigenvec[i]);

    cross(v, left_eigenvec[0], left_eigenvec[1]);
    // sigma is −1 when the computed third left vector points against the cross product of the
    // first two, that is, when the best fit would need a reflection; the smallest singular value
    // then counts against the fit.
    const double sigma = dot(v, left_eigenvec[2]) < 0.0 ? -1.0 : 1.0;
    // Replacing the third vector by the cross product makes the rotation proper (determinant +1)
    // in both cases.
    for (int j = 0; j < 3; ++j) left_eigenvec[2][j] = v[j];

    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            rotation[i][j] = 0.0;
            for (int k = 0; k < 3; ++k) rotation[i][j] += left_eigenvec[k][i] * right_eigenvec[k][j];
        }

    *residual = E0 - std::sqrt(std::fabs(eigenval[0])) - std::sqrt(std::fabs(eigenval[1])) -
                sigma * std::sqrt(std::fabs(eigenval[2]));
    return 1;
}

// Centres both of the caller's point lists in place, so they remain centred after the call.
void setup_rotation(double** ref, double** mov, int n, double* movCom, double* movToRef, double R[3][3],
                    double* E0) {
    const PointerList refList{ref}, movList{mov};
    centre(movList, n, movCom);
    centre(refList, n, ref_com);
    for (int j = 0; j < 3; ++j) movToRef[j] = ref_com[j] - movCom[j];
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) {
            mov[i][j] -= movCom[j];
            ref[i][j] -= ref_com[j];
        }
    static const double kNoShift[3] = {0.0, 0.0, 0.0};
    correlate(refList, movList, n, kNoShift, kNoShift, R, E0);
}

void calculate_rotation_rmsd(double** ref, double** mov, int n, double* movCom, double* movToRef,
                             double rotation[3][3], double* rmsd) {
    double R[3][3], E0;
    setup_rotation(ref, mov, n, movCom, movToRef, R, &E0);
    finishRMSD(R, rotation, E0, n, rmsd);
}

void RMSD(double** ref, double** mov, int n, double* result) {
    // For an empty list nothing is centred and no global is written.
    if (n <= 0) {
        *result = kNoRMSD;
        return;
    }
    calculate_rotation_rmsd(ref, mov, n, mov_com, mov_to_ref, U, result);
}

void superposedRMSD(const double* ref, const double* mov, int n, double* result) {
    if (n <= 0) {
        *result = kNoRMSD;
        return;
    }
    const FlatList refList{ref}, movList{mov};
    centre(movList, n, mov_com);
    centre(refList, n, ref_com);
    for (int j = 0; j < 3; ++j) mov_to_ref[j] = ref_com[j] - mov_com[j];
    double R[3][3], E0;
    correlate(refList, movList, n, ref_com, mov_com, R, &E0);
    finishRMSD(R, U, E0, n, result);
}

void calculate_rotation_rmsdPoint(double** ref, double** mov, int n, double* movCom, double* movToRef,
                                  double rotation[3][3], double* rmsd, int index, double* deviation) {
    double R[3][3], E0;
    setup_rotation(ref, mov, n, movCom, movToRef, R, &E0);
    // On a failure, or with an index outside 0..n−1, *deviation keeps the value the caller gave
    // it.
    if (!finishRMSD(R, rotation, E0, n, rmsd)) return;
    if (index < 0 || index >= n) return;
    double sum = 0.0;
    for (int j = 0; j < 3; ++j) {
        double carried = 0.0;
        // The centred reference point, taken as a row vector, is multiplied by the rotation and
        // compared with the centred moving point; the deviation is the distance between them.
        for (int i = 0; i < 3; ++i) carried += ref[index][i] * rotation[i][j];
        const double diff = mov[index][j] - carried;
        sum += diff * diff;
    }
    *deviation = std::sqrt(sum);
}

void RMSDPoint(double** ref, double** mov, int n, double* rmsd, int index, double* deviation) {
    if (n <= 0) {
        *rmsd = kNoRMSD;
        return;
    }
    calculate_rotation_rmsdPoint(ref, mov, n, mov_com, mov_to_ref, U, rmsd, index, deviation);
}
