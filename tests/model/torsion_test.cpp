/*
 * Checks the torsion helpers. DihedralAngle returns the signed angle, in degrees, of four points,
 * or exactly 360 when the chain is undefined. CalculateTorsionAngles takes the backbone triples of
 * the previous, current and next residues and returns phi and psi, or -360 for both with a message
 * on stderr. ParseField turns a range list into pairs, BackBoneAtom and SideChainAtom classify
 * atoms by name, and WritePositions prints a residue's backbone and side-chain atoms.
 * CapturedStreams catches the printed output so the tests can compare it.
 */
#include <gtest/gtest.h>

#include <BALL/KERNEL/PDBAtom.h>
#include <BALL/KERNEL/atom.h>
#include <BALL/KERNEL/residue.h>

#include <climits>
#include <cmath>

#include "test_support.h"
#include "torsion.h"

using testing_support::CapturedStreams;

namespace {

// A single-precision BALL vector; in referenceDihedral its % is the cross product and * the dot
// product.
typedef BALL::TVector3<float> P;

const double kPi = std::acos(-1.0);

TEST(DihedralAngle, TableOfAngles) {
    // a, b and c fix a frame with the b-c bond on the z axis. d is rotated by theta about that
    // axis at c's height, so the dihedral equals theta; for example, 90 puts d at (0, 1, 1.5).
    const P a(1, 0, 0), b(0, 0, 0), c(0, 0, 1.5);
    for (double theta : {0.0, 60.0, 90.0, 120.0, 180.0, -60.0, -120.0, 45.0, -179.0}) {
        const double r = theta * kPi / 180.0;
        const P d(static_cast<float>(std::cos(r)), static_cast<float>(std::sin(r)), 1.5f);
        const double got = DihedralAngle(a, b, c, d);
        // 180 and -180 are the same angle.
        if (std::fabs(theta) == 180.0)
            EXPECT_NEAR(180.0, std::fabs(got), 1e-4);
        else
            EXPECT_NEAR(theta, got, 1e-4) << theta;
    }
}

TEST(DihedralAngle, IndependentOfBondLengthsAndPlacement) {
    // Trans chain stretched and moved: still 180; a shifted copy of the
    // 60-degree case keeps its angle.
    EXPECT_NEAR(180.0, std::fabs(DihedralAngle(P(5, 1, 1), P(1, 1, 1), P(1, 1, 4), P(-2, 1, 4))), 1e-4);
    // cos and sin of 60 degrees: d lies 3 from c, at 60 degrees from a's side, and every point is
    // shifted by (10, -3, 7).
    const float c60 = 0.5f, s60 = static_cast<float>(std::sqrt(3.0) / 2);
    EXPECT_NEAR(60.0, DihedralAngle(P(12, -3, 7), P(10, -3, 7), P(10, -3, 9), P(10 + 3 * c60, -3 + 3 * s60, 9)), 1e-3);
}

TEST(DihedralAngle, UndefinedChainsGive360) {
    struct Case {
        const char* what;
        P a, b, c, d;
    };
    const std::vector<Case> cases = {
        {"b, c, d collinear", P(1, 0, 0), P(0, 0, 0), P(0, 0, 1), P(0, 0, 2)},
        {"a, b, c collinear", P(0, 0, -1), P(0, 0, 0), P(0, 0, 1), P(1, 0, 1)},
        {"b equals c", P(1, 0, 0), P(0, 0, 0), P(0, 0, 0), P(0, 1, 0)},
        {"all equal", P(1, 1, 1), P(1, 1, 1), P(1, 1, 1), P(1, 1, 1)},
    };
    // Each case leaves one of the two planes undefined, and the result must be exactly 360, not
    // merely close to it.
    for (const Case& c : cases) EXPECT_EQ(360.0, DihedralAngle(c.a, c.b, c.c, c.d)) << c.what;
}

// Textbook dihedral of four points, written independently of the code
// under test: atan2(|b2| b1.(b2 x b3), (b1 x b2).(b2 x b3)).
double referenceDihedral(const P& p0, const P& p1, const P& p2, const P& p3) {
    const P b1 = p1 - p0, b2 = p2 - p1, b3 = p3 - p2;
    const P n1 = b1 % b2, n2 = b2 % b3;
    // Scaling by |b2| puts y on the same scale as x, so atan2 yields the angle in (-180, 180].
    const double y = std::sqrt(static_cast<double>(b2 * b2)) * (b1 * n2);
    const double x = n1 * n2;
    return std::atan2(y, x) * 180.0 / kPi;
}

struct Backbone {
    BALL::Atom ca, c, n;
    // The triple lists CA, C, N, while the constructor takes N, CA, C.
    _BasicAtomTriple triple() { return _BasicAtomTriple{ca, c, n}; }
    Backbone(const P& nPos, const P& caPos, const P& cPos) {
        n.setPosition(nPos);
        ca.setPosition(caPos);
        c.setPosition(cPos);
    }
};

TEST(CalculateTorsionAngles, PhiAndPsiOfAResidue) {
    Backbone previous(P(-2.1f, 1.2f, 0.3f), P(-1.5f, 0.1f, -0.8f), P(-0.2f, 0.4f, 0.1f));
    Backbone current(P(0.6f, -0.5f, 0.7f), P(1.9f, -0.2f, 1.3f), P(2.8f, 0.6f, 0.4f));
    Backbone next(P(3.9f, 0.1f, -0.3f), P(4.8f, 1.0f, -1.1f), P(6.1f, 0.4f, -1.5f));
    _BasicAtomTriple p = previous.triple(), c = current.triple(), n = next.triple();
    // first is phi, from the previous C through the current N, CA and C; second is psi, from the
    // current N, CA and C to the next N.
    const std::pair<double, double> angles = CalculateTorsionAngles(p, c, n);
    EXPECT_NEAR(referenceDihedral(previous.c.getPosition(), current.n.getPosition(), current.ca.getPosition(),
                                  current.c.getPosition()),
                angles.first, 1e-3);
    EXPECT_NEAR(referenceDihedral(current.n.getPosition(), current.ca.getPosition(), current.c.getPosition(),
                                  next.n.getPosition()),
                angles.second, 1e-3);
    // The chain above is irregular enough to give two distinct non-trivial angles.
    EXPECT_GT(std::fabs(angles.first - angles.second), 1.0);
}

TEST(CalculateTorsionAngles, CoincidingAtomsAreIllegal) {
    Backbone previous(P(-2, 1, 0), P(-1, 0, 0), P(-0.5f, 1, 0));
    Backbone current(P(1, 1, 1), P(1, 1, 1), P(1, 1, 1));
    Backbone next(P(3, 0, 0), P(4, 1, 0), P(5, 0, 0));
    _BasicAtomTriple p = previous.triple(), c = current.triple(), n = next.triple();
    CapturedStreams streams;
    // All three atoms of the current residue coincide, so both angles come back as -360, with one
    // line on stderr.
    const std::pair<double, double> angles = CalculateTorsionAngles(p, c, n);
    EXPECT_EQ(-360.0, angles.first);
    EXPECT_EQ(-360.0, angles.second);
    EXPECT_EQ("illegal positions!\n", streams.err());
}

TEST(ParseField, Ranges) {
    struct Case {
        const char* text;
        std::vector<std::pair<int, int>> expected;
    };
    // Commas and any whitespace separate items. "5-" becomes 5-5, a lone "-" adds nothing, and a
    // reversed range such as 7-2 is kept as written.
    const std::vector<Case> cases = {
        {"1-5, 8 10-12", {{1, 5}, {8, 8}, {10, 12}}},
        {"3\n4-4\t,,7-2", {{3, 3}, {4, 4}, {7, 2}}},
        {"5-", {{5, 5}}},
        {"-", {}},                                   // no number: skipped
        {"1--2", {{1, -2}}},                         // "%d-%d" reads the second sign
        {"99999999999-3", {{INT_MAX, 3}}},           // clamped, not overflowed
        {" , ", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::pair<int, int>> ranges;
        CapturedStreams streams;
        EXPECT_EQ(1, ParseField(c.text, ranges)) << c.text;
        EXPECT_EQ(c.expected, ranges) << c.text;
        EXPECT_EQ("", streams.err());
    }
}

TEST(ParseField, RejectedFields) {
    // The pre-filled pair shows that a refused field appends nothing, not even the valid "1-3"
    // that comes before the bad character.
    std::vector<std::pair<int, int>> ranges = {{9, 9}};
    {
        CapturedStreams streams;
        // Empty text and nullptr are both refused, with the same warning.
        EXPECT_EQ(0, ParseField("", ranges));
        EXPECT_EQ(0, ParseField(nullptr, ranges));
        EXPECT_EQ("WARNING: field is empty, something might be wrong!\n"
                  "WARNING: field is empty, something might be wrong!\n",
                  streams.err());
    }
    {
        CapturedStreams streams;
        EXPECT_EQ(0, ParseField("1-3, 5a", ranges));
        EXPECT_EQ("field contains illegal character, it can contain only digits and , -\n", streams.err());
    }
    EXPECT_EQ((std::vector<std::pair<int, int>>{{9, 9}}), ranges);
}

TEST(AtomClasses, BackboneAndSideChain) {
    struct Case {
        const char* name;
        bool backbone;
        bool sideChain;
    };
    // CA, C, N, O and CB count as backbone in either case. Names read as hydrogens, an uppercase H
    // alone or after a leading digit, are neither backbone nor side chain. "hb", the names with
    // digits and the other names count as side chain, and the empty name is neither.
    const std::vector<Case> cases = {
        {"CA", true, false}, {"ca", true, false}, {"Cb", true, false}, {"N", true, false}, {"o", true, false},
        {"C", true, false},  {"HB2", false, false}, {"1HG1", false, false}, {"H", false, false},
        {"", false, false},  {"CG", false, true},   {"OD1", false, true},   {"SG", false, true},
        {"X", false, true},  {"1", false, true},    {"1C", false, true},    {"hb", false, true},
    };
    for (const Case& c : cases) {
        BALL::Atom atom;
        atom.setName(c.name);
        EXPECT_EQ(c.backbone, BackBoneAtom(atom)) << c.name;
        EXPECT_EQ(c.sideChain, SideChainAtom(atom)) << c.name;
    }
}

TEST(WritePositions, ListsBackboneAndSideChainAtoms) {
    BALL::Residue residue;
    struct Expected {
        const char* name;
        P position;
    };
    for (const Expected& s : {Expected{"CA", P(1, 2, 3)}, Expected{"HB2", P(4, 5, 6)}, Expected{"CG", P(-1.5f, 0, 2.25f)}}) {
        BALL::PDBAtom* atom = new BALL::PDBAtom;
        atom->setName(s.name);
        atom->setPosition(s.position);
        atom->setRadius(1.5f);
        residue.insert(*atom);
    }
    CapturedStreams streams;
    WritePositions(residue);
    // HB2 is left out. Each printed line is the name, a tab, the position in parentheses, a tab
    // and the radius.
    EXPECT_EQ("CA\t(1 2 3)\t radius=1.5\nCG\t(-1.5 0 2.25)\t radius=1.5\n", streams.out());
}

}  // namespace
