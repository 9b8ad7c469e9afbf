#include <gtest/gtest.h>

#include <cmath>

#include "completion.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

ATOM at(const std::string& name, double x, double y, double z) {
    ATOM a(name, 0);
    a.x = x;
    a.y = y;
    a.z = z;
    return a;
}

RESIDUE residue(const std::string& name, std::vector<ATOM> atoms, int seq = 0) {
    RESIDUE r;
    r.name = name;
    r.name_idx = residueTypeIndex(name);
    r.seq = seq;
    for (const ATOM& a : atoms) r.addAtom(a);
    return r;
}

double dist(const ATOM& a, const ATOM& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

double angleDeg(const ATOM& a, const ATOM& center, const ATOM& b) {
    double ux = a.x - center.x, uy = a.y - center.y, uz = a.z - center.z;
    double vx = b.x - center.x, vy = b.y - center.y, vz = b.z - center.z;
    double c = (ux * vx + uy * vy + uz * vz) / std::sqrt((ux * ux + uy * uy + uz * uz) * (vx * vx + vy * vy + vz * vz));
    return std::acos(c) * 180.0 / M_PI;
}

class SideChainTable : public ::testing::Test {
protected:
    void SetUp() override {
        mSideChainCenters.clear();
        TempDir dir;
        std::string path = dir.write("sidechain.comm",
                                     "ALA\n1 2 3 0.5 0.25 2.0\n"
                                     "PRO\n0 0 1 0 0 1\n"
                                     "GLY\n1 1 1 1 1 1\n");
        CapturedStreams cap;
        ReadSideChainComm(path);
    }
    void TearDown() override { mSideChainCenters.clear(); }
};

TEST(ConstructNHTest, HandWorkedPosition) {
    double x = 9, y = 9, z = 9;
    ASSERT_EQ(ConstructNH(Vec3f(0, 1, 0), Vec3f(0, 0, 0), Vec3f(1, 0, 0), x, y, z), 1);
    EXPECT_NEAR(x, -0.70711, 1e-5);
    EXPECT_NEAR(y, -0.70711, 1e-5);
    EXPECT_NEAR(z, 0.0, 1e-6);
}

TEST(ConstructNHTest, DegenerateInputLeavesOutputUntouched) {
    double x = 9, y = 9, z = 9;
    EXPECT_EQ(ConstructNH(Vec3f(1, 1, 1), Vec3f(1, 1, 1), Vec3f(2, 0, 0), x, y, z), 0);  // prevC == N
    EXPECT_EQ(ConstructNH(Vec3f(0, 1, 0), Vec3f(1, 1, 1), Vec3f(1, 1, 1), x, y, z), 0);  // CA == N
    // Bond vectors that cancel: their sum cannot be normalised.
    EXPECT_EQ(ConstructNH(Vec3f(-1, 0, 0), Vec3f(0, 0, 0), Vec3f(1, 0, 0), x, y, z), 0);
    EXPECT_EQ(x, 9);
}

TEST(ConstructTerminalNTest, TetrahedralAgainstHandWorkedValue) {
    // CA at the origin; the N direction d makes cos(theta) with both unit
    // bonds and lies on the side opposite their cross product:
    // d = c (a + b) / (1 + a.b) - sqrt(1 - 2 c^2 / (1 + a.b)) (a x b)/|a x b|.
    const double c = std::cos(1.9106103183333334);
    const double t = std::sqrt(1 - 2 * c * c);
    struct Row {
        const char* what;
        Vec3f cb, cc;
        double x, y, z;
    };
    const Row rows[] = {
        // CB along x, C along y: a x b = z.
        {"bonds along x and y", Vec3f(1, 0, 0), Vec3f(0, 1, 0), c, c, -t},
        // Both bonds in the xz plane, whose projections on the xy plane are
        // parallel: solving for d in the file's axes would find no solution
        // there.
        {"bonds in the xz plane", Vec3f(1, 0, 1), Vec3f(1, 0, -1), c * std::sqrt(2.0), -t, 0},
    };
    for (const Row& row : rows) {
        double x = 0, y = 0, z = 0;
        ASSERT_EQ(ConstructTerminalN(row.cc, row.cb, Vec3f(0, 0, 0), x, y, z), 1) << row.what;
        EXPECT_NEAR(x, 1.48 * row.x, 1e-5) << row.what;
        EXPECT_NEAR(y, 1.48 * row.y, 1e-5) << row.what;
        EXPECT_NEAR(z, 1.48 * row.z, 1e-5) << row.what;
    }
}

TEST(ConstructTerminalNTest, GeneralFrameKeepsBondLengthAndAngles) {
    ATOM ca = at("CA", 1.2, -0.4, 2.0), cb = at("CB", 2.1, 0.6, 2.8), cc = at("C", 0.3, 0.7, 2.6);
    double x, y, z;
    ASSERT_EQ(ConstructTerminalN(toVec3f(cc), toVec3f(cb), toVec3f(ca), x, y, z), 1);
    ATOM n = at("N", x, y, z);
    EXPECT_NEAR(dist(n, ca), 1.48, 1e-4);
    EXPECT_NEAR(angleDeg(n, ca, cb), 109.47, 0.01);
    EXPECT_NEAR(angleDeg(n, ca, cc), 109.47, 0.01);
}

TEST(ConstructTerminalNTest, DegenerateInputFails) {
    double x = 7, y = 7, z = 7;
    EXPECT_EQ(ConstructTerminalN(Vec3f(0, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 0, 0), x, y, z), 0);  // C at CA
    EXPECT_EQ(ConstructTerminalN(Vec3f(2, 0, 0), Vec3f(1, 0, 0), Vec3f(0, 0, 0), x, y, z), 0);  // collinear
    EXPECT_EQ(ConstructTerminalN(Vec3f(0, 0, 1), Vec3f(0, 0, 2), Vec3f(0, 0, 0), x, y, z), 0);  // along z
    EXPECT_EQ(x, 7);
}

TEST_F(SideChainTable, CentroidInLocalFrame) {
    Vec3f out;
    // Right angle at CA: the second offsets (0.5, 0.25, 2.0) apply along
    // e1 = (1,0,0), e2 = (0,0,1), e3 = (0,-1,0).
    ASSERT_TRUE(ConstructSG(Vec3f(-1, 1, 0), Vec3f(0, 0, 0), Vec3f(1, 1, 0), out, "ALA"));
    EXPECT_NEAR(out.x, 0.5, 1e-6);
    EXPECT_NEAR(out.y, -2.0, 1e-6);
    EXPECT_NEAR(out.z, 0.25, 1e-6);
    // A wide virtual angle uses the first offsets (1, 2, 3).
    ASSERT_TRUE(ConstructSG(Vec3f(-1, 0.1f, 0), Vec3f(0, 0, 0), Vec3f(1, 0.1f, 0), out, "ALA"));
    EXPECT_NEAR(out.x, 1.0, 1e-5);
    EXPECT_NEAR(out.y, -3.0, 1e-5);
    EXPECT_NEAR(out.z, 2.0, 1e-5);
}

// The first offsets apply above the 105 degree threshold (1.8325941666666665
// rad, pi taken as 3.14159), the second at or below it.  The local frame is
// orthonormal, so the centroid's distance from CA is the length of the
// offsets used: |(1, 2, 3)| = sqrt(14), |(0.5, 0.25, 2)| = sqrt(4.3125).
TEST_F(SideChainTable, WideAngleThresholdIs105Degrees) {
    const double threshold = 105.0 * 3.14159 / 180.0;
    const struct {
        double angle;
        double distance;
    } cases[] = {
        {threshold + 2e-6, std::sqrt(14.0)},   {threshold - 2e-6, std::sqrt(4.3125)},
        {threshold + 0.01, std::sqrt(14.0)},   {threshold - 0.01, std::sqrt(4.3125)},
    };
    for (const auto& c : cases) {
        // CA at (1, 2, 3); the neighbours 3.8 A away, c.angle apart.
        const Vec3f ca(1, 2, 3);
        const Vec3f prev = ca + Vec3f(3.8f, 0, 0);
        const Vec3f next = ca + Vec3f(static_cast<float>(3.8 * std::cos(c.angle)),
                                      static_cast<float>(3.8 * std::sin(c.angle)), 0);
        Vec3f out;
        ASSERT_TRUE(ConstructSG(prev, ca, next, out, "ALA"));
        EXPECT_NEAR((out - ca).getLength(), c.distance, 1e-5) << c.angle;
    }
}

TEST_F(SideChainTable, NoCentroidWithoutFrameOrEntry) {
    Vec3f out;
    EXPECT_FALSE(ConstructSG(Vec3f(-1, 1, 0), Vec3f(0, 0, 0), Vec3f(1, 1, 0), out, "GLY"));
    EXPECT_FALSE(ConstructSG(Vec3f(-1, 1, 0), Vec3f(0, 0, 0), Vec3f(1, 1, 0), out, "TRP"));
    EXPECT_FALSE(ConstructSG(Vec3f(0, 0, 0), Vec3f(0, 0, 0), Vec3f(1, 1, 0), out, "ALA"));
    EXPECT_FALSE(ConstructSG(Vec3f(1, 1, 0), Vec3f(0, 0, 0), Vec3f(1, 1, 0), out, "ALA"));
    EXPECT_FALSE(ConstructSG(Vec3f(-1, 0, 0), Vec3f(0, 0, 0), Vec3f(1, 0, 0), out, "ALA"));  // collinear
}

TEST(ReadSideChainCommTest, RecordRules) {
    mSideChainCenters.clear();
    TempDir dir;
    std::string path = dir.write("sc.comm",
                                 "ALA\n  1 2   3 4 5 6 7 \n"   // runs of blanks, seventh field ignored
                                 "ARG\n1 2 3 4 5\n"           // five fields: skipped
                                 "ALA\n9 9 9 9 9 9\n"         // duplicate: first kept
                                 "ASN\n1\t2 3 4 5 6\n"        // tab is no separator: five fields
                                 "CYS \nx 1 2 3 4 5\n"        // key kept untrimmed; text reads as 0
                                 "GLY\r\n1 2 3 4 5 6\r\n"      // CR LF line ends read as LF
                                 "GLU\n");                    // name on the last line
    CapturedStreams cap;
    EXPECT_EQ(ReadSideChainComm(path), 1);
    EXPECT_EQ(cap.err(), "Reading SideChain commFile file " + path + "\n");
    ASSERT_EQ(mSideChainCenters.size(), 3u);
    EXPECT_EQ(mSideChainCenters.at("GLY").second, Vec3f(4, 5, 6));
    const auto& ala = mSideChainCenters.at("ALA");
    EXPECT_EQ(ala.first, Vec3f(1, 2, 3));
    EXPECT_EQ(ala.second, Vec3f(4, 5, 6));
    EXPECT_EQ(mSideChainCenters.at("CYS ").first, Vec3f(0, 1, 2));
    mSideChainCenters.clear();
    EXPECT_EQ(ReadSideChainComm(dir.file("missing.comm")), 1);
    EXPECT_TRUE(mSideChainCenters.empty());
}

// A five-residue chain with complete backbones, roughly extended along x.
std::vector<RESIDUE> chain(const std::vector<std::string>& names) {
    std::vector<RESIDUE> out;
    for (std::size_t i = 0; i < names.size(); ++i) {
        double x = 3.8 * i;
        double wobble = (i % 2) ? 1.0 : -1.0;
        std::vector<ATOM> atoms = {at("N", x - 1.0, 0.3 * wobble, 0.2), at("CA", x, wobble, 0.0),
                                   at("C", x + 1.2, 0.4 * wobble, -0.3), at("O", x + 1.4, 0.2, -1.5)};
        if (names[i] != "GLY") atoms.push_back(at("CB", x, 1.5 * wobble, 1.4));
        out.push_back(residue(names[i], atoms, static_cast<int>(i)));
    }
    return out;
}

TEST_F(SideChainTable, AddsHydrogensAndCentroidsWhereTheyBelong) {
    std::vector<RESIDUE> residues = chain({"ALA", "PRO", "GLY", "ALA", "ALA"});
    residues[3].addAtom(at("HN", 5, 5, 5));  // an HN read from the file stays
    std::string seq, ss = "HE";
    CapturedStreams cap;
    EXPECT_EQ(AddHN2backbone(residues, "decoy", seq, ss, 0, nullptr), 1);
    EXPECT_EQ(seq, "APGAA");
    EXPECT_EQ(ss, "HE   ");
    EXPECT_EQ(cap.err(), "");

    EXPECT_FALSE(residues[0].hasAtom("HN"));
    EXPECT_FALSE(residues[0].hasAtom("SG"));
    EXPECT_FALSE(residues[1].hasAtom("HN"));  // proline
    EXPECT_TRUE(residues[1].hasAtom("SG"));
    EXPECT_TRUE(residues[2].hasAtom("HN"));
    EXPECT_FALSE(residues[2].hasAtom("SG"));  // glycine
    EXPECT_EQ(residues[3].getAtom("HN").x, 5.0);
    EXPECT_TRUE(residues[3].hasAtom("SG"));
    EXPECT_FALSE(residues[4].hasAtom("HN"));
    EXPECT_FALSE(residues[4].hasAtom("SG"));
    EXPECT_EQ(residues[1].atomMap[AT_SG], residues[1].getAtomIndex("SG"));
    // The amide hydrogen sits 1 A from its N.
    EXPECT_NEAR(dist(residues[2].getAtom("HN"), residues[2].getAtom("N")), 1.0, 1e-5);
}

TEST_F(SideChainTable, TerminalNitrogenOnlyForNonGlycineWithoutN) {
    std::vector<RESIDUE> ala = chain({"ALA", "ALA", "ALA"});
    ala[0].deleteAtom("N");
    std::vector<RESIDUE> gly = chain({"GLY", "ALA", "ALA"});
    gly[0].deleteAtom("N");
    std::vector<RESIDUE> kept = chain({"ALA", "ALA", "ALA"});
    const ATOM original = kept[0].getAtom("N");
    std::string seq, ss;
    AddHN2backbone(ala, "a", seq, ss, 0, nullptr);
    AddHN2backbone(gly, "g", seq, ss, 0, nullptr);
    AddHN2backbone(kept, "k", seq, ss, 0, nullptr);
    ASSERT_TRUE(ala[0].hasAtom("N"));
    EXPECT_NEAR(dist(ala[0].getAtom("N"), ala[0].getAtom("CA")), 1.48, 1e-4);
    EXPECT_FALSE(gly[0].hasAtom("N"));
    EXPECT_EQ(kept[0].getAtom("N").x, original.x);
}

TEST_F(SideChainTable, PlaceholdersReportMissingCAndKeepTheirLetter) {
    std::vector<RESIDUE> residues = chain({"ALA", "ALA", "ALA", "ALA"});
    residues.insert(residues.begin() + 2, RESIDUE());
    std::string seq, ss = std::string(10, 'H');
    CapturedStreams cap;
    AddHN2backbone(residues, "gappy", seq, ss, 0, nullptr);
    EXPECT_EQ(seq, "AA AA");
    EXPECT_EQ(ss, std::string(10, 'H'));  // a longer string is left as it is
    EXPECT_EQ(cap.err(), "ERROR: Empty C at 2 of Protein gappy\n");
    EXPECT_TRUE(residues[2].arrAtoms.empty());
}

TEST_F(SideChainTable, CaOnlyAndCollinearTracesDoNotStopTheRun) {
    // A CA-only decoy (the readers add no atoms), with a CA at the origin
    // and three collinear CAs: only centroids can be built, where the CA
    // atoms around a residue make a frame.
    std::vector<RESIDUE> residues;
    const double cas[][3] = {{0, 0, 0}, {3.8, 0, 0}, {7.6, 0, 0}, {11.4, 0, 0}, {13, 3, 1}};
    for (int i = 0; i < 5; ++i) residues.push_back(residue("ALA", {at("CA", cas[i][0], cas[i][1], cas[i][2])}, i));
    std::string seq, ss;
    CapturedStreams cap;
    EXPECT_NO_THROW(AddHN2backbone(residues, "ca-only", seq, ss, 0, nullptr));
    EXPECT_EQ(seq, "AAAAA");
    EXPECT_EQ(cap.err(), "");
    EXPECT_FALSE(residues[1].hasAtom("SG"));  // collinear neighbours: no frame
    EXPECT_FALSE(residues[2].hasAtom("SG"));
    EXPECT_TRUE(residues[3].hasAtom("SG"));
    for (const RESIDUE& r : residues) {
        EXPECT_FALSE(r.hasAtom(AT_N));  // no C or CB to build a terminal N from
        EXPECT_FALSE(r.hasAtom(AT_HN));
        for (const ATOM& a : r.arrAtoms) EXPECT_TRUE(std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z));
    }
}

// A numbering gap lends no position: the residue after it is completed as
// a chain's first residue (an N when it has none, no HN), and the residues
// on both sides of it get no centroid, as chain ends get none.
TEST_F(SideChainTable, ResiduesNextToAGapAreCompletedAsChainEnds) {
    std::vector<RESIDUE> residues = chain({"ALA", "ALA", "ALA", "ALA", "ALA", "ALA"});
    residues.insert(residues.begin() + 3, RESIDUE());
    residues[4].deleteAtom("N");
    std::string seq, ss;
    CapturedStreams cap;
    AddHN2backbone(residues, "gappy", seq, ss, 0, nullptr);
    EXPECT_EQ(cap.err(), "ERROR: Empty C at 3 of Protein gappy\n");
    const struct {
        bool hn, sg;
    } expected[] = {{false, false}, {true, true}, {true, false}, {false, false},
                    {false, false}, {true, true}, {false, false}};
    for (std::size_t i = 0; i < residues.size(); ++i) {
        EXPECT_EQ(residues[i].hasAtom(AT_HN), expected[i].hn) << i;
        EXPECT_EQ(residues[i].hasAtom(AT_SG), expected[i].sg) << i;
    }
    ASSERT_TRUE(residues[4].hasAtom(AT_N));
    EXPECT_NEAR(dist(residues[4].getAtom(AT_N), residues[4].getAtom(AT_CA)), 1.48, 1e-4);
    EXPECT_NEAR(angleDeg(residues[4].getAtom(AT_N), residues[4].getAtom(AT_CA), residues[4].getAtom(AT_CB)), 109.47,
                0.01);

    // A residue whose file lacks its C still gets its own HN and centroid,
    // but lends its neighbour no C for an HN.
    std::vector<RESIDUE> noC = chain({"ALA", "ALA", "ALA", "ALA"});
    noC[1].deleteAtom("C");
    AddHN2backbone(noC, "no-c", seq, ss, 0, nullptr);
    EXPECT_TRUE(noC[1].hasAtom(AT_HN));
    EXPECT_TRUE(noC[1].hasAtom(AT_SG));
    EXPECT_FALSE(noC[2].hasAtom(AT_HN));
    EXPECT_TRUE(noC[2].hasAtom(AT_SG));
}

// An atom completion cannot place stays absent (it is not put at the
// origin): an HN whose N sits on the previous C, a terminal N whose CB lies
// on the line CA-C.
TEST_F(SideChainTable, AtomsThatCannotBePlacedStayAbsent) {
    std::vector<RESIDUE> residues = chain({"ALA", "ALA", "ALA", "ALA"});
    const ATOM c1 = residues[1].getAtom(AT_C);
    residues[2].deleteAtom("N");
    residues[2].addAtom(at("N", c1.x, c1.y, c1.z));
    residues[0].deleteAtom("N");
    const ATOM ca0 = residues[0].getAtom(AT_CA), c0 = residues[0].getAtom(AT_C);
    residues[0].deleteAtom("CB");
    residues[0].addAtom(at("CB", 2 * ca0.x - c0.x, 2 * ca0.y - c0.y, 2 * ca0.z - c0.z));
    std::string seq, ss;
    AddHN2backbone(residues, "degenerate", seq, ss, 0, nullptr);
    EXPECT_FALSE(residues[0].hasAtom(AT_N));
    EXPECT_FALSE(residues[2].hasAtom(AT_HN));
    EXPECT_TRUE(residues[1].hasAtom(AT_HN));
}

}  // namespace
