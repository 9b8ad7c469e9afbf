// Superposition RMSD against an independent computation (Horn's quaternion
// method, its largest eigenvalue found by repeated squaring) on real CA
// coordinates, and the edge cases of the Jacobi diagonalisation.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "pdb_reader.h"
#include "rmsd.h"
#include "quaternion_rmsd.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::dataFile;
using testing_support::quaternionRMSD;

namespace {

typedef std::array<double, 3> P3;
typedef std::vector<P3> Points;

// Reads bpti.pdb with its output captured and takes each residue's CA in residue order. An absent
// CA would give the blank atom's zero coordinates.
Points bptiCA() {
    std::vector<RESIDUE> residues;
    CapturedStreams quiet;
    GetConformation(dataFile("bpti.pdb"), residues);
    Points out;
    for (const RESIDUE& r : residues) {
        ATOM ca = r.getAtom("CA");
        out.push_back({ca.x, ca.y, ca.z});
    }
    return out;
}

// RMSD through the pointer-list interface, on copies.
double rmsdOf(Points a, Points b) {
    // RMSD takes an array of pointers, one per 3-double point, and shifts the points in place. The
    // Points arguments are taken by value, so the caller's lists stay as they were.
    std::vector<double*> pa, pb;
    for (std::size_t i = 0; i < a.size(); ++i) pa.push_back(a[i].data()), pb.push_back(b[i].data());
    // The result is preset to the sentinel, so a call that exits early leaves kNoRMSD.
    double result = kNoRMSD;
    RMSD(pa.data(), pb.data(), static_cast<int>(a.size()), &result);
    return result;
}

// Lays the points out as x, y, z per point for the contiguous interface of superposedRMSD.
std::vector<double> flat(const Points& p) {
    std::vector<double> out;
    for (const P3& q : p) out.insert(out.end(), q.begin(), q.end());
    return out;
}

// Rotation by `angle` radians about the unit axis u, then a shift.
Points moved(const Points& p, P3 u, double angle, P3 shift) {
    // This is the axis-angle rotation matrix, which needs u to be a unit vector. With angle 0, c
    // is 1 and s and t are 0, so R is the identity and only the shift applies.
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    const double R[3][3] = {{t * u[0] * u[0] + c, t * u[0] * u[1] - s * u[2], t * u[0] * u[2] + s * u[1]},
                            {t * u[0] * u[1] + s * u[2], t * u[1] * u[1] + c, t * u[1] * u[2] - s * u[0]},
                            {t * u[0] * u[2] - s * u[1], t * u[1] * u[2] + s * u[0], t * u[2] * u[2] + c}};
    Points out;
    for (const P3& q : p) {
        P3 r{shift[0], shift[1], shift[2]};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i] += R[i][j] * q[j];
        out.push_back(r);
    }
    return out;
}

class RMSDTest : public ::testing::Test {
protected:
    void SetUp() override {
        ca = bptiCA();
        // The fixture relies on all 58 BPTI residues having a CA.
        ASSERT_EQ(ca.size(), 58u);
    }
    Points ca;
};

TEST_F(RMSDTest, RigidCopiesGiveZero) {
    // 1/sqrt(3) makes (k, k, k) a unit axis along the cube diagonal.
    const double k = 1.0 / std::sqrt(3.0);
    struct Case {
        const char* what;
        Points copy;
    } cases[] = {
        {"identical", ca},
        {"translated", moved(ca, {1, 0, 0}, 0.0, {12.5, -40.0, 3.25})},
        {"rotated", moved(ca, {k, k, k}, 2.1, {0, 0, 0})},
        {"rotated by 180 degrees and shifted", moved(ca, {0, 0, 1}, M_PI, {-5, 7, 100})},
    };
    for (const Case& c : cases) EXPECT_NEAR(rmsdOf(ca, c.copy), 0.0, 1e-6) << c.what;
}

TEST_F(RMSDTest, AgreesWithQuaternionMethodOnRealCoordinates) {
    // Both lists hold 50 points but pair residue i with residue i+5, so no rigid fit can match
    // them.
    Points first(ca.begin(), ca.begin() + 50), later(ca.begin() + 5, ca.begin() + 55);
    Points mirror;
    // Negating z mirrors the structure, and a proper rotation cannot undo that, so the best fit
    // stays above 1.
    for (const P3& q : ca) mirror.push_back({q[0], q[1], -q[2]});
    Points noisy = moved(ca, {0, 1, 0}, 0.7, {3, 3, 3});
    // The noise lands on a different axis each point: +0.9 on every fifth point and -0.4
    // elsewhere.
    for (std::size_t i = 0; i < noisy.size(); ++i) noisy[i][i % 3] += (i % 5 == 0 ? 0.9 : -0.4);

    struct Case {
        const char* what;
        Points a, b;
        double atLeast;
    } cases[] = {
        {"shifted register", first, later, 1.0},
        {"mirror image", ca, mirror, 1.0},
        {"rotated copy with noise", ca, noisy, 0.1},
    };
    for (const Case& c : cases) {
        const double expected = quaternionRMSD(c.a, c.b);
        EXPECT_GT(expected, c.atLeast) << c.what;
        EXPECT_NEAR(rmsdOf(c.a, c.b), expected, 1e-6) << c.what;
        // Swapping the two lists must give the same value.
        EXPECT_NEAR(rmsdOf(c.b, c.a), expected, 1e-6) << c.what;
    }
}

TEST_F(RMSDTest, ReadOnlyVariantMatchesAndLeavesInputs) {
    Points other = moved(ca, {0, 0, 1}, 0.3, {1, 2, 3});
    other[10][0] += 2.0;
    std::vector<double> a = flat(ca), b = flat(other);
    const std::vector<double> a0 = a, b0 = b;
    double result = kNoRMSD;
    superposedRMSD(a.data(), b.data(), static_cast<int>(ca.size()), &result);
    // EXPECT_EQ here demands the very same double from both interfaces, not just a close one.
    EXPECT_EQ(result, rmsdOf(ca, other));
    EXPECT_EQ(a, a0);
    EXPECT_EQ(b, b0);
}

// After the call, both lists are centred on the origin in place. rmsd_work keeps both centres, the
// shift between them, and U, which carries each centred reference row onto the centred moving row
// (a times U equals b).
TEST_F(RMSDTest, ListsAreCentredAndRotationCarriesReferenceOntoMoving) {
    const double k = 1.0 / std::sqrt(2.0);
    Points a = ca, b = moved(ca, {k, 0, k}, 1.2, {9, -9, 4});
    std::vector<double*> pa, pb;
    for (std::size_t i = 0; i < a.size(); ++i) pa.push_back(a[i].data()), pb.push_back(b[i].data());
    const int n = static_cast<int>(a.size());
    double result = kNoRMSD;
    RMSD(pa.data(), pb.data(), n, &result);
    EXPECT_NEAR(result, 0.0, 1e-6);
    for (int j = 0; j < 3; ++j) {
        double sa = 0, sb = 0;
        for (int i = 0; i < n; ++i) sa += a[i][j], sb += b[i][j];
        EXPECT_NEAR(sa / n, 0.0, 1e-9);
        EXPECT_NEAR(sb / n, 0.0, 1e-9);
        // The shift must equal ref_com minus mov_com exactly, hence the zero tolerance.
        EXPECT_NEAR(rmsd_work::mov_to_ref[j], rmsd_work::ref_com[j] - rmsd_work::mov_com[j], 0.0);
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < 3; ++j) {
            double carried = 0;
            for (int m = 0; m < 3; ++m) carried += a[i][m] * rmsd_work::U[m][j];
            EXPECT_NEAR(carried, b[i][j], 1e-6);
        }
}

TEST_F(RMSDTest, SecondCallOnCentredListsGivesTheSameValue) {
    Points a = ca, b = moved(ca, {0, 0, 1}, 0.4, {2, 2, 2});
    b[3][1] += 1.5;
    std::vector<double*> pa, pb;
    for (std::size_t i = 0; i < a.size(); ++i) pa.push_back(a[i].data()), pb.push_back(b[i].data());
    double first = kNoRMSD, again = kNoRMSD;
    RMSD(pa.data(), pb.data(), static_cast<int>(a.size()), &first);
    // The lists are already centred by the first call, so the second call starts from shifted
    // inputs and must still agree to 1e-12.
    RMSD(pa.data(), pb.data(), static_cast<int>(a.size()), &again);
    EXPECT_GT(first, 0.1);
    EXPECT_NEAR(again, first, 1e-12);
}

TEST(RMSDEdgeTest, SinglePairIsExactlyZeroAndEmptyIsTheSentinel) {
    // With one pair, both points centre to the origin, so the result is exactly 0.
    EXPECT_EQ(rmsdOf({{1, 2, 3}}, {{-7, 8, 0.5}}), 0.0);
    double result = 1.0;
    // With n = 0, even null pointers are accepted, and the preset 1.0 is overwritten with the
    // sentinel.
    RMSD(nullptr, nullptr, 0, &result);
    EXPECT_EQ(result, kNoRMSD);
    result = 1.0;
    superposedRMSD(nullptr, nullptr, 0, &result);
    EXPECT_EQ(result, kNoRMSD);
}

TEST(RMSDEdgeTest, FailedDiagonalisationKeepsThePresetResult) {
    Points a = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 3}};
    Points b = a;
    // A NaN coordinate keeps the Jacobi sweep from converging.
    b[2][1] = std::nan("");
    for (int variant = 0; variant < 2; ++variant) {
        CapturedStreams cap;
        double result = 123.0;
        if (variant == 0) {
            std::vector<double*> pa, pb;
            for (std::size_t i = 0; i < a.size(); ++i) pa.push_back(a[i].data()), pb.push_back(b[i].data());
            RMSD(pa.data(), pb.data(), 4, &result);
        } else {
            std::vector<double> fa = flat(a), fb = flat(b);
            superposedRMSD(fa.data(), fb.data(), 4, &result);
        }
        // On failure, both interfaces print the two messages to stdout and leave the caller's
        // preset 123.0 untouched. Empty input, by contrast, writes the sentinel.
        EXPECT_EQ(result, 123.0) << variant;
        EXPECT_EQ(cap.out(), "Too many iterations in jacobi3\nconvergence failed\n") << variant;
    }
}

TEST(RMSDEdgeTest, EqualEigenvaluesTakeTheLaterPositionFirst) {
    double m[3][3] = {{2, 0, 0}, {0, 2, 0}, {0, 0, 2}}, vecs[3][3], vals[3];
    ASSERT_EQ(diagonalize_symmetric(m, vecs, vals), 1);
    // For 2I every eigenvalue is 2, and the eigenvectors come back as rows in the order z, x, y
    // unit vectors.
    const double expected[3][3] = {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(vals[i], 2.0);
        for (int j = 0; j < 3; ++j) EXPECT_EQ(vecs[i][j], expected[i][j]) << i << "," << j;
    }
}

TEST(RMSDEdgeTest, JacobiFindsEigenpairsOfAFullMatrix) {
    // Eigenvalues of this matrix: 6, 3 and 1 (worked by hand from its
    // characteristic polynomial).
    double a[3][3] = {{4, 1, 1}, {1, 3, 2}, {1, 2, 3}}, original[3][3], d[3], v[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) original[i][j] = a[i][j];
    int nrot = 0;
    // jacobi3 returns 1 on success and counts its rotations in nrot.
    ASSERT_EQ(jacobi3(a, d, v, &nrot), 1);
    EXPECT_GT(nrot, 0);
    std::vector<double> sorted(d, d + 3);
    std::sort(sorted.begin(), sorted.end());
    EXPECT_NEAR(sorted[0], 1.0, 1e-12);
    EXPECT_NEAR(sorted[1], 3.0, 1e-12);
    EXPECT_NEAR(sorted[2], 6.0, 1e-12);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i) {
            double av = 0;
            for (int j = 0; j < 3; ++j) av += original[i][j] * v[j][k];
            // Column k of v is the eigenvector for d[k], unlike the rows returned by
            // diagonalize_symmetric.
            EXPECT_NEAR(av, d[k] * v[i][k], 1e-12);
        }
    // The lower triangle is left as it was.
    EXPECT_EQ(a[1][0], 1.0);
    EXPECT_EQ(a[2][0], 1.0);
    EXPECT_EQ(a[2][1], 2.0);
}

TEST(RMSDEdgeTest, PointDeviationOfADisplacedPoint) {
    // Five points; the moving copy has its centre point lifted by 1 along z.
    // The superposition keeps the rigid part; the point's own deviation is
    // what remains after the best fit, worked out on the centred lists:
    // the lifted point carries 4/5 of the lift, the others -1/5 each.
    Points a = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0}, {-4, 0, 0}, {0, -4, 0}}, b = a;
    b[0][2] = 1.0;
    std::vector<double*> pa, pb;
    for (std::size_t i = 0; i < a.size(); ++i) pa.push_back(a[i].data()), pb.push_back(b[i].data());
    double rmsd = kNoRMSD, deviation = -1.0;
    RMSDPoint(pa.data(), pb.data(), 5, &rmsd, 0, &deviation);
    // The mean z of the moving list is 1/5, so after centring the lifted point sits at 0.8 and the
    // others at -0.2. The RMSD is then sqrt((0.64 + 4 × 0.04) / 5) = sqrt(0.16) = 0.4.
    EXPECT_NEAR(deviation, 0.8, 1e-9);
    EXPECT_NEAR(rmsd, std::sqrt((0.64 + 4 * 0.04) / 5), 1e-9);
    deviation = -1.0;
    // Point index 5 equals n and so names no point, and deviation keeps its preset -1.
    RMSDPoint(pa.data(), pb.data(), 5, &rmsd, 5, &deviation);
    EXPECT_EQ(deviation, -1.0);
}

}  // namespace
