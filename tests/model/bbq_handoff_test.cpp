// BBQ rebuilding: what a residue the file holds without its CA does to the
// residues after it (on BPTI, with the demonstration library of
// examples/config), and windows that are nearly, but not quite, planar.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "bbq.h"
#include "bbq_fixtures.h"
#include "completion.h"
#include "pdb_reader.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::TempDir;

namespace {

using namespace bbq_fixtures;

// Loaded once: the tests only rebuild with it.
BBQ& demoLibrary() {
    static BBQ* bbq = [] {
        CapturedStreams quiet;
        return new BBQ(exampleFile("config/BBQ.dat"));
    }();
    return *bbq;
}

// The "plain" and "simple" readers keep a residue whose CA line is missing
// (or unusable): it ends a run of CA atoms as a gap does, but the residue
// after it is no chain start that completion would give an N.  Its N as
// read stays; everything else is rebuilt as for the start of a chain.
TEST(BBQHandOff, ResidueAfterOneWithoutCAKeepsTheNItRead) {
    BBQ& bbq = demoLibrary();
    const std::vector<RESIDUE> truth = readPDB(dataFile("bpti.pdb"));
    ASSERT_EQ(truth.size(), 58u);
    // Residue 20 (ARG) loses its CA; 21 (TYR) has N, CA, C, O and CB.
    const std::size_t without = 19;
    ASSERT_EQ(truth[without + 1].name, "TYR");
    ASSERT_TRUE(truth[without + 1].hasAtom(AT_N));

    for (bool nextHasN : {true, false}) {
        std::vector<RESIDUE> decoy = truth;
        decoy[without].deleteAtom("CA");
        if (!nextHasN) decoy[without + 1].deleteAtom("N");
        ASSERT_FALSE(decoy[without].isPlaceholder());
        const std::vector<RESIDUE> read = decoy;
        bbq.generate(decoy);

        // The residue without CA is left as read.
        ASSERT_EQ(decoy[without].arrAtoms.size(), read[without].arrAtoms.size());
        for (std::size_t a = 0; a < read[without].arrAtoms.size(); ++a) {
            EXPECT_EQ(decoy[without].arrAtoms[a].name, read[without].arrAtoms[a].name);
            EXPECT_EQ(pos(decoy[without].arrAtoms[a]).x, pos(read[without].arrAtoms[a]).x);
        }
        const RESIDUE& next = decoy[without + 1];
        EXPECT_EQ(next.hasAtom(AT_N), nextHasN);
        if (nextHasN) {
            const ATOM n = next.getAtom(AT_N), file = read[without + 1].getAtom(AT_N);
            EXPECT_EQ(n.x, file.x);
            EXPECT_EQ(n.y, file.y);
            EXPECT_EQ(n.z, file.z);
        }
        // Its C, O and CB are rebuilt (not the file's, but close to them).
        for (int type : {AT_C, AT_O, AT_CB}) {
            ASSERT_TRUE(next.hasAtom(type)) << type;
            const double moved = length(pos(next.getAtom(type)) - pos(truth[without + 1].getAtom(type)));
            EXPECT_GT(moved, 0.0) << type;
            EXPECT_LT(moved, 1.5) << type;
        }
        // The residue after it takes the N that window placed.
        const double bond = length(pos(decoy[without + 2].getAtom(AT_N)) - pos(next.getAtom(AT_C)));
        EXPECT_NEAR(bond, 1.33, 0.05);

        // Completion gives the kept N its amide hydrogen, from the C of the
        // residue without CA; it builds no N where none was read.
        std::string seq, ss;
        CapturedStreams quiet;
        AddHN2backbone(decoy, "d", seq, ss, 1, nullptr);
        EXPECT_EQ(decoy[without + 1].hasAtom(AT_HN), nextHasN);
        EXPECT_EQ(decoy[without + 1].hasAtom(AT_N), nextHasN);
    }
}

// Four CA atoms 3.8 A apart with CA angles `angle` and the dihedral
// `dihedral` (degrees) about the middle step.
void windowOf(double angle, double dihedral, V w[4]) {
    const double pi = std::acos(-1.0), a = angle * pi / 180, t = dihedral * pi / 180;
    w[0] = {0, 0, 0};
    w[1] = {3.8, 0, 0};
    w[2] = w[1] + 3.8 * V{-std::cos(a), std::sin(a), 0};
    // The fourth step: at `angle` from the second step, turned by the
    // dihedral out of the plane of the first two (0: cis, the same side as w[0]).
    const V b = unit(w[2] - w[1]), n = unit(cross(w[1] - w[0], b)), m = cross(n, b);
    const V side = std::cos(t) * (-1.0 * m) + std::sin(t) * n;
    w[3] = w[2] + 3.8 * (-std::cos(a) * b + std::sin(a) * side);
}

std::string record(int key, V c) {
    std::ostringstream s;
    s.precision(10);
    s << key << " C " << c.x << " " << c.y << " " << c.z << " O 2 1 0 N 2.4 -1 0.2 CB -0.5 -0.8 1.1 1\n";
    return s.str();
}

// The windows mirrored at the ends of a run are planar by construction, so
// a triple product within rounding of zero counts as planar.  A window of
// the file that is only nearly planar is not: a CA dihedral of 0.2 degrees
// (a relative triple product of about 0.003) still has its hand, and must
// find the template of that hand.
TEST(BBQHandOff, NearlyPlanarWindowsKeepTheirHand) {
    TempDir dir;
    for (double angle : {100.0, 120.0}) {
        for (double dihedral : {0.2, -0.2, 179.8, -179.8}) {
            V w[4];
            windowOf(angle, dihedral, w);
            const double triple = dot(cross(w[1] - w[0], w[2] - w[1]), w[3] - w[2]);
            ASSERT_LT(std::fabs(triple) / std::pow(3.8, 3), 0.01) << dihedral;
            ASSERT_EQ(triple < 0, dihedral < 0) << dihedral;
            const int a = static_cast<int>(length(w[3] - w[1]) / 0.2), b = static_cast<int>(length(w[2] - w[0]) / 0.2);
            const int d = static_cast<int>(length(w[3] - w[0]) / 0.2);
            ASSERT_GE(d, 20) << angle << " " << dihedral;
            // One template of each hand for these bins: C along +x for the
            // right hand, along -x for the left.
            CapturedStreams quiet;
            BBQ bbq(dir.write("BBQ.dat", record(BBQ::key(a, b, d), {1.5, 0.2, 0.1}) +
                                             record(BBQ::key(a, b, -d), {-1.5, 0.2, 0.1})));
            ASSERT_EQ(bbq.templateCount, 2);
            ATOM window[4];
            for (int k = 0; k < 4; ++k) window[k].x = w[k].x, window[k].y = w[k].y, window[k].z = w[k].z;
            const int want = BBQ::key(a, b, dihedral < 0 ? -d : d);
            EXPECT_EQ(bbq.calc_index(window), want) << angle << " degrees, dihedral " << dihedral;

            // The same in a chain of four: residue 1's window is this one.
            std::vector<RESIDUE> chain(4);
            for (int k = 0; k < 4; ++k) {
                chain[k].name = "ALA";
                chain[k].name_idx = 0;
                chain[k].seq = k;
                ATOM ca("CA", k);
                ca.x = w[k].x, ca.y = w[k].y, ca.z = w[k].z;
                chain[k].addAtom(ca);
            }
            bbq.generate(chain);
            const V e1 = unit(w[1] - w[0]), e2 = unit(w[2] - w[1]);
            const V X = unit(e1 + e2);
            // C's component along the frame's X axis: +1.5 or -1.5.
            EXPECT_NEAR(dot(pos(chain[1].getAtom(AT_C)) - w[1], X), dihedral < 0 ? -1.5 : 1.5, 1e-9)
                << angle << " degrees, dihedral " << dihedral;
        }
    }
}

}  // namespace
