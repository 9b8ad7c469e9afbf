// The molecule model: residues built from the topology, atoms placed by
// name, bonds, and the coordinate copies the energy works on.
#include <gtest/gtest.h>

#include "dfire_fixtures.h"
#include "test_support.h"
#include "topology.h"
#include "vund_molecule.h"

using testing_support::CapturedStreams;

using dfire_fixtures::atomIndex;

namespace {

// An atom's neighbours as a plain list, to compare with a literal one.
std::vector<int> neighboursOf(const VundAtom& atom) { return {atom.neighbours.begin(), atom.neighbours.end()}; }

TEST(VundProtein, ResiduesGetEveryTopologyAtomAbsent) {
    VundProtein p;
    p.addRes("ALA", 32, 0, 7);
    p.addRes("HSE", 32, 0, 8);
    EXPECT_EQ(p.residueCount, 2);
    EXPECT_EQ(p.atomCount, 15);
    EXPECT_EQ(p.residueFirstAtom, (std::vector<int>{0, 5, 15}));
    EXPECT_EQ(p.residueNames, (std::vector<std::string>{"ALA", "HSE"}));
    EXPECT_EQ(p.residueTypes, (std::vector<int>{0, 6}));  // HSE is a histidine
    EXPECT_EQ(p.residueLabels, (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(p.residueNumbers, (std::vector<int>{7, 8}));
    EXPECT_EQ(p.atoms[5].name, "N");
    EXPECT_EQ(p.atoms[14].name, "NE2");
    EXPECT_EQ(p.atoms[14].type, 52);
    EXPECT_EQ(p.atoms[14].serial, 14);
    for (const VundAtom& a : p.atoms) {
        EXPECT_FALSE(a.present);
        // Nothing is left unset: an unplaced atom sits at the origin with
        // no reference atoms.
        EXPECT_EQ(a.xyz[0], 0.0);
        EXPECT_EQ(a.xyz[2], 0.0);
        EXPECT_EQ(a.zAtoms[0], -1);
        EXPECT_EQ(a.zChirality, 0);
    }
    EXPECT_EQ(p.atomResidue[4], 0);
    EXPECT_EQ(p.atomResidue[5], 1);
}

TEST(VundProtein, UnknownResidueIsReportedAndLeftOut) {
    VundProtein p;
    CapturedStreams captured;
    EXPECT_EQ(p.addRes("XYZ", 32, 0, 7), 1);
    EXPECT_EQ(p.addRes("", 32, 0, 8), 1);
    EXPECT_EQ(p.residueCount, 0);
    EXPECT_EQ(p.atomCount, 0);
    EXPECT_TRUE(p.residueFirstAtom.empty());
    EXPECT_EQ(p.recordAtoms, (std::vector<int>{-1, -1}));
    EXPECT_EQ(captured.err(),
              "Unrecognized residue name: XYZ\nERROR: fail to addres XYZ7\n"
              "Unrecognized residue name: \nERROR: fail to addres 8\n");
}

TEST(VundProtein, AtomsArePlacedByNameInTheLastResidue) {
    VundProtein p;
    EXPECT_FALSE(p.initAtom("CA", 1, 2, 3));  // no residue yet
    p.addRes("ILE", 32, 0, 1);
    const struct {
        const char* name;
        bool placed;
        const char* as;
    } cases[] = {{"CA", true, "CA"}, {"CD", true, "CD1"}, {"OXT", false, ""}, {"SG", false, ""},
                 {"HN", false, ""},  {"ca", false, ""},   {"CZ", false, ""}};
    double x = 1.0;
    for (const auto& c : cases) {
        EXPECT_EQ(p.initAtom(c.name, x, 2 * x, 3 * x), c.placed) << c.name;
        if (c.placed) {
            const VundAtom& a = p.atoms[atomIndex(p, 0, c.as)];
            EXPECT_TRUE(a.present);
            EXPECT_EQ(a.xyz[0], x);
            EXPECT_EQ(a.xyz[2], 3 * x);
        }
        x += 1.0;
    }
    EXPECT_EQ(p.recordAtoms, (std::vector<int>{1, 7}));
    // In a proline "CD" is CD; in a cysteine SG is still never placed.
    p.addRes("PRO", 32, 0, 2);
    EXPECT_TRUE(p.initAtom("CD", 0, 0, 0));
    EXPECT_TRUE(p.atoms[atomIndex(p, 1, "CD")].present);
    p.addRes("CYS", 32, 0, 3);
    EXPECT_FALSE(p.initAtom("SG", 0, 0, 0));
}

// Only the whole names are left out or renamed: a name that shares their
// first letters is an atom like any other.
TEST(VundProtein, OnlyWholeNamesAreLeftOutOrRenamed) {
    VundProtein p;
    p.addRes("ILE", 32, 0, 1);
    EXPECT_TRUE(p.initAtom("O", 0, 0, 0));    // begins like OXT
    EXPECT_TRUE(p.initAtom("CD1", 0, 0, 0));  // the renamed one, by its own name
    EXPECT_FALSE(p.initAtom("CD2", 0, 0, 0));
    p.addRes("LEU", 32, 0, 2);
    EXPECT_FALSE(p.initAtom("CD", 0, 0, 0));  // renamed in an isoleucine only
    p.addRes("MET", 32, 0, 3);
    EXPECT_TRUE(p.initAtom("SD", 0, 0, 0));   // begins like SG
    EXPECT_EQ(p.recordAtoms, (std::vector<int>{atomIndex(p, 0, "O"), atomIndex(p, 0, "CD1"), atomIndex(p, 2, "SD")}));
}

TEST(VundProtein, NeighboursFromTopologyAndPeptideBonds) {
    VundProtein p;
    p.addRes("GLY", 32, 0, 1);
    p.addRes("PRO", 32, 0, 40);  // numbering gap: still bonded
    p.addRes("SER", 'B', 1, 41); // another chain: still bonded
    p.initneib();
    const int c0 = atomIndex(p, 0, "C"), n1 = atomIndex(p, 1, "N"), ca1 = atomIndex(p, 1, "CA");
    const int cd1 = atomIndex(p, 1, "CD"), c1 = atomIndex(p, 1, "C"), n2 = atomIndex(p, 2, "N");
    EXPECT_EQ(neighboursOf(p.atoms[n1]), (std::vector<int>{c0, ca1, cd1}));  // sorted
    EXPECT_EQ(neighboursOf(p.atoms[c0]), (std::vector<int>{atomIndex(p, 0, "CA"), atomIndex(p, 0, "O"), n1}));
    EXPECT_EQ(neighboursOf(p.atoms[n2]), (std::vector<int>{c1, atomIndex(p, 2, "CA")}));
    EXPECT_EQ(neighboursOf(p.atoms[atomIndex(p, 2, "OG")]), (std::vector<int>{atomIndex(p, 2, "CB")}));
    // Rebuilding gives the same lists, not doubled ones.
    p.initneib();
    EXPECT_EQ(p.atoms[n1].neighbours.size(), 3u);
}

// A residue edited away from its type's atom list finds its bonds by name:
// SER's atoms N CA C O CB OG; OG erased, and a renamed extra atom inserted
// before CB of a second SER (so its CB does not sit at CB's place).
TEST(VundProtein, EditedResiduesFindTheirBondsByName) {
    VundProtein p;
    p.addRes("SER", 32, 0, 1);
    p.addRes("SER", 32, 0, 2);
    p.addRes("SER", 32, 0, 3);  // left as made: bonds by position
    p.eraseAtoms(atomIndex(p, 0, "OG"), 1);
    const int cb1 = atomIndex(p, 1, "CB");
    p.insertAtoms(cb1, 1);
    p.atoms[static_cast<std::size_t>(cb1)].name = "XX";
    p.initneib();
    const auto at = [&](int r, const char* name) { return atomIndex(p, r, name); };
    EXPECT_EQ(neighboursOf(p.atoms[at(0, "CB")]), (std::vector<int>{at(0, "CA")}));
    EXPECT_EQ(neighboursOf(p.atoms[at(1, "CB")]), (std::vector<int>{at(1, "CA"), at(1, "OG")}));
    EXPECT_EQ(neighboursOf(p.atoms[at(1, "XX")]), (std::vector<int>{}));
    EXPECT_EQ(neighboursOf(p.atoms[at(1, "N")]), (std::vector<int>{at(0, "C"), at(1, "CA")}));
    EXPECT_EQ(neighboursOf(p.atoms[at(2, "CB")]), (std::vector<int>{at(2, "CA"), at(2, "OG")}));
    EXPECT_EQ(neighboursOf(p.atoms[at(2, "C")]), (std::vector<int>{at(2, "CA"), at(2, "O")}));
}

TEST(VundProtein, DuplicateNeighbourEndsTheRun) {
    VundAtom a(0, 0, "N");
    a.addneib(3);
    a.addneib(1);
    EXPECT_EQ(neighboursOf(a), (std::vector<int>{1, 3}));
    EXPECT_EXIT(a.addneib(3), ::testing::ExitedWithCode(1), "^Duplicate neib: 3\n$");
}

TEST(VundMolecule, CoordinateCopiesAndTheBoxOfKnownAtoms) {
    VundMolecule m;
    m.protein.addRes("GLY", 32, 0, 1);
    m.protein.initAtom("N", 10, 20, 30);
    m.protein.initAtom("C", 12, 18, 35);
    m.initcrd();
    EXPECT_EQ(m.missing, (std::vector<bool>{false, true, false, true}));
    ASSERT_EQ(m.coords.size(), 4u);
    EXPECT_EQ(m.coords[1].x, 0.0);  // unplaced: at the origin, but outside the box
    EXPECT_EQ(m.boxMin[0], 10.0);
    EXPECT_EQ(m.boxMax[0], 12.0);
    EXPECT_EQ(m.boxMin[1], 18.0);
    EXPECT_EQ(m.boxMax[2], 35.0);

    EXPECT_FALSE(m.initcrd(0, 0, 0, 0));
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(m.opCoords[i].x, m.coords[i].x);
        EXPECT_EQ(m.opCoords[i].z, m.coords[i].z);
    }
    // A 2-fold screw about z: x and y change sign, z moves up 5 A.
    m.symmetryOps[1][0][0] = -1;
    m.symmetryOps[1][1][1] = -1;
    m.symmetryOps[1][2][2] = 1;
    m.symmetryOps[1][2][3] = 5;
    m.initcrd(1, 0, 0, 0);
    EXPECT_EQ(m.opCoords[0].x, -10.0);
    EXPECT_EQ(m.opCoords[0].y, -20.0);
    EXPECT_EQ(m.opCoords[0].z, 35.0);
    // A pure shift of one cell along a: the copy at x 50..52 lies 38 A
    // beyond the box; with a 14 A cell it is 12 A away, within the cutoff.
    m.symmetryOps[2][0][0] = m.symmetryOps[2][1][1] = m.symmetryOps[2][2][2] = 1;
    m.cellVectors[0][0] = 40;
    EXPECT_TRUE(m.initcrd(2, 1, 0, 0));
    EXPECT_EQ(m.opCoords[0].x, 50.0);
    m.cellVectors[0][0] = 14;
    EXPECT_FALSE(m.initcrd(2, 1, 0, 0));
    EXPECT_TRUE(m.initcrd(2, 2, 0, 0));  // 28 A: x 38..40, 26 A beyond
}

}  // namespace
