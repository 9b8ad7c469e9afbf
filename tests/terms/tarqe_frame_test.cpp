// The CA-trace frame of the Tarqe terms and its degenerate cases.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "tarqe_fixtures.h"
#include "tarqe_frame.h"

using namespace tarqe_fixtures;

namespace {

void expectVector(const Vec3f& v, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(v.x, x, 1e-6) << what;
    EXPECT_NEAR(v.y, y, 1e-6) << what;
    EXPECT_NEAR(v.z, z, 1e-6) << what;
}

// Bonds along x, then y, then z: u = x, y, z; the bisectors lie half-way
// between a bond and the reverse of the next one, and the normals are the
// cross products b x u worked out by hand.
TEST(TarqeFrame, HandBuiltTrace) {
    std::vector<RESIDUE> residues = trace({{0, 0, 0}, {3, 0, 0}, {3, 4, 0}, {3, 4, 12}});
    TarqeFrame frame;
    ASSERT_TRUE(buildTarqeFrame(residues, true, frame));
    EXPECT_EQ(frame.defect, FrameDefect::None);
    ASSERT_EQ(frame.ca.size(), 4u);
    expectVector(frame.ca[3], 3, 4, 12, "CA 3");
    ASSERT_EQ(frame.unitBond.size(), 3u);
    expectVector(frame.unitBond[0], 1, 0, 0, "u0");
    expectVector(frame.unitBond[1], 0, 1, 0, "u1");
    expectVector(frame.unitBond[2], 0, 0, 1, "u2");
    const double h = std::sqrt(0.5);
    expectVector(frame.bisector[1], h, -h, 0, "b1");
    expectVector(frame.bisector[2], 0, h, -h, "b2");
    expectVector(frame.normal[1], 0, 0, 1, "w1");
    expectVector(frame.normal[2], 1, 0, 0, "w2");
}

// A residue without CA has no position: the bonds to it, and the bisectors
// and normals that need those bonds, do not exist (zero, flag 0); the rest
// of the frame is as without the gap.
TEST(TarqeFrame, ResidueWithoutCAHasNoVectors) {
    std::vector<RESIDUE> residues = trace({{1, 1, 1}, {4, 1, 1}, {4, 5, 1}, {4, 5, 13}, {1, 5, 13}});
    residues.insert(residues.begin() + 1, RESIDUE());  // a gap placeholder
    TarqeFrame frame;
    ASSERT_TRUE(buildTarqeFrame(residues, true, frame));
    EXPECT_EQ(frame.hasCA, (std::vector<char>{1, 0, 1, 1, 1, 1}));
    EXPECT_EQ(frame.hasBond, (std::vector<char>{0, 0, 1, 1, 1}));
    EXPECT_EQ(frame.hasBisector, (std::vector<char>{0, 0, 0, 1, 1, 0}));
    expectVector(frame.unitBond[0], 0, 0, 0, "u0");
    expectVector(frame.unitBond[1], 0, 0, 0, "u1");
    expectVector(frame.bisector[2], 0, 0, 0, "b2");
    expectVector(frame.normal[2], 0, 0, 0, "w2");
    expectVector(frame.unitBond[2], 0, 1, 0, "u2");
    expectVector(frame.unitBond[3], 0, 0, 1, "u3");
    const double h = std::sqrt(0.5);
    expectVector(frame.bisector[3], 0, h, -h, "b3");
    expectVector(frame.normal[3], 1, 0, 0, "w3");

    // Two placeholders in a row, or numbering from 3, leave no bond to
    // fail: the frame is built.
    std::vector<RESIDUE> leadingGap = trace({{1, 2, 3}, {4, 2, 3}, {4, 6, 3}});
    leadingGap.insert(leadingGap.begin(), 2, RESIDUE());
    ASSERT_TRUE(buildTarqeFrame(leadingGap, true, frame));
    EXPECT_EQ(frame.hasBisector, (std::vector<char>{0, 0, 0, 1, 0}));
}

TEST(TarqeFrame, DegenerateVectors) {
    struct Case {
        const char* what;
        std::vector<RESIDUE> residues;
        bool withNormals;
        FrameDefect defect;
        int at;
        std::string message;
    };
    std::vector<RESIDUE> afterGap = trace({{1, 2, 3}, {4, 2, 3}, {4, 2, 3}});
    afterGap.insert(afterGap.begin(), 2, RESIDUE());
    const Case cases[] = {
        {"coinciding CA", trace({{0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {3, 4, 0}}), false, FrameDefect::Bond, 1,
         "CA atoms of residues 2 and 3 coincide"},
        {"coinciding CA after placeholders", afterGap, false, FrameDefect::Bond, 3,
         "CA atoms of residues 4 and 5 coincide"},
        {"bond below 1e-6", trace({{0, 0, 0}, {5e-7, 0, 0}}), false, FrameDefect::Bond, 0,
         "CA atoms of residues 1 and 2 coincide"},
        {"straight", trace({{0, 0, 0}, {3, 0, 0}, {6, 0, 0}}), false, FrameDefect::Bisector, 1,
         "CA atoms of residues 1 to 3 lie on a straight line"},
        {"folds back", trace({{0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {1, 4, 0}}), true, FrameDefect::Normal, 1,
         "the chain folds straight back at residue 2"},
    };
    for (const Case& c : cases) {
        TarqeFrame frame;
        EXPECT_FALSE(buildTarqeFrame(c.residues, c.withNormals, frame)) << c.what;
        EXPECT_EQ(frame.defect, c.defect) << c.what;
        EXPECT_EQ(frame.defectAt, c.at) << c.what;
        std::ostringstream out;
        reportDegenerateTrace(out, "tarqe_hb", "./models/m1.pdb", frame);
        EXPECT_EQ(out.str(), "tarqe_hb: degenerate CA trace in ./models/m1.pdb: " + c.message + "; energy set to 0\n");
    }
    // A fold-back only matters where normals are asked for.
    TarqeFrame frame;
    EXPECT_TRUE(buildTarqeFrame(trace({{0, 0, 0}, {3, 0, 0}, {1, 0, 0}, {1, 4, 0}}), false, frame));
}

TEST(TarqeFrame, ShortTracesHaveNoBisector) {
    for (std::size_t n : {0u, 1u, 2u}) {
        std::vector<Point> points;
        for (std::size_t k = 0; k < n; ++k) points.push_back({3.0 * k, 0, 0});
        TarqeFrame frame;
        EXPECT_TRUE(buildTarqeFrame(trace(points), true, frame)) << n;
        EXPECT_EQ(frame.unitBond.size(), n > 0 ? n - 1 : 0) << n;
    }
}

TEST(TarqeFrame, OrientationClassEdges) {
    const struct {
        float cosine;
        int orientation;
    } cases[] = {{1.0f, 0}, {0.5f, 0}, {0.4999f, 1}, {0.0f, 1}, {-0.5f, 1}, {-0.5001f, 2}, {-1.0f, 2}};
    for (const auto& c : cases) EXPECT_EQ(tarqeOrientationClass(c.cosine), c.orientation) << c.cosine;
}

// The far-pair bound lies just beyond the limit's square, and passes over
// every pair when no distance can be below the limit.
TEST(TarqeFrame, FarPairBound) {
    EXPECT_GT(farBeyond(29.25), 29.25f * 29.25f);
    EXPECT_LT(farBeyond(29.25), 29.3f * 29.3f);
    for (double limit : {0.0, -3.0, std::nan("")}) EXPECT_LT(farBeyond(limit), 0.0f) << limit;
    EXPECT_EQ(farBeyond(INFINITY), INFINITY);
}

TEST(TarqeFrame, SecondaryStructurePastItsEndIsBlank) {
    EXPECT_EQ(ssAt("HE", 1), 'E');
    EXPECT_EQ(ssAt("HE", 2), ' ');
    EXPECT_EQ(ssAt("", 0), ' ');
}

}  // namespace
