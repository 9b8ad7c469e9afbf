// Editing the atom list of a protein, and the completeness and clash checks.
#include <gtest/gtest.h>

#include "test_support.h"
#include "vund_molecule.h"

using testing_support::CapturedStreams;

namespace {

// Three glycines (atoms N CA C O each), numbered 1 to 3.
VundProtein threeGlycines() {
    VundProtein p;
    for (int r = 1; r <= 3; ++r) p.addRes("GLY", 32, 0, r);
    return p;
}

TEST(MoleculeEditing, FindAtom) {
    VundProtein p = threeGlycines();
    CapturedStreams captured;
    EXPECT_EQ(p.findatom(1, "C"), 6);
    EXPECT_EQ(p.findatom(3, "CA"), -1);  // no such residue: silent
    EXPECT_EQ(p.findatom(-1, "CA"), -1);
    EXPECT_EQ(captured.err(), "");
    EXPECT_EQ(p.findatom(2, "CB"), -1);
    EXPECT_EQ(captured.err(), "Fail to find atom: 2, CB\n");
}

TEST(MoleculeEditing, InsertedAtomsJoinTheResidueBeforeThem) {
    VundProtein p = threeGlycines();
    p.atoms[4].present = true;
    p.insertAtoms(5, 2);  // after N of residue 1
    EXPECT_EQ(p.atomCount, 14);
    EXPECT_EQ(p.residueFirstAtom, (std::vector<int>{0, 4, 10, 14}));
    EXPECT_EQ(p.atomResidue, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2}));
    EXPECT_EQ(p.atoms[5].name, "");
    EXPECT_EQ(p.atoms[5].type, -1);
    EXPECT_FALSE(p.atoms[5].present);
    EXPECT_EQ(p.atoms[7].name, "CA");
    // At the end of the list: the last residue grows.
    p.insertAtoms(14, 1);
    EXPECT_EQ(p.residueFirstAtom, (std::vector<int>{0, 4, 10, 15}));
    EXPECT_EQ(p.atomResidue.back(), 2);
}

TEST(MoleculeEditing, ErasedAtomsLeaveTheirResidue) {
    VundProtein p = threeGlycines();
    p.eraseAtoms(5, 2);  // CA and C of residue 1
    EXPECT_EQ(p.atomCount, 10);
    EXPECT_EQ(p.residueFirstAtom, (std::vector<int>{0, 4, 6, 10}));
    EXPECT_EQ(p.atoms[5].name, "O");
    EXPECT_EQ(p.atomResidue, (std::vector<int>{0, 0, 0, 0, 1, 1, 2, 2, 2, 2}));
    // A removal across residues leaves them consistent too.
    VundProtein q = threeGlycines();
    q.eraseAtoms(2, 8);  // C, O of 0, all of 1, N, CA of 2
    EXPECT_EQ(q.residueFirstAtom, (std::vector<int>{0, 2, 2, 4}));
}

TEST(MoleculeEditing, BadPositionsEndTheRun) {
    VundProtein p = threeGlycines();
    EXPECT_EXIT(p.eraseAtoms(0, 1), ::testing::ExitedWithCode(1), "^Error erase: 0 1\n$");
    EXPECT_EXIT(p.eraseAtoms(10, 3), ::testing::ExitedWithCode(1), "^Error erase: 10 3\n$");
    EXPECT_EXIT(p.insertAtoms(0, 1), ::testing::ExitedWithCode(1), "^Error insert: 0 1\n$");
    EXPECT_EXIT(p.insertAtoms(4, 0), ::testing::ExitedWithCode(1), "^Error insert: 4 0\n$");
    EXPECT_EXIT(p.insertAtoms(13, 1), ::testing::ExitedWithCode(1), "^Error insert: 13 1\n$");
}

TEST(MoleculeEditing, CompletenessIgnoresLossesAtTheChainEnds) {
    const struct {
        const char* name;
        int erase;  // atom index to remove, -1 none
        bool complete;
        const char* messages;
    } cases[] = {{"whole", -1, true, ""},
                 {"first residue lacks O", 3, true, "Lost atoms: GLY 1 O"},
                 {"last residue lacks C", 10, true, "Lost atoms: GLY 3 C"},
                 {"middle residue lacks CA", 5, false, "Lost atoms: GLY 2 CA"}};
    for (const auto& c : cases) {
        VundProtein p = threeGlycines();
        if (c.erase >= 0) p.eraseAtoms(c.erase, 1);
        CapturedStreams captured;
        EXPECT_EQ(p.iscomplete(), c.complete) << c.name;
        EXPECT_EQ(captured.err(), c.messages) << c.name;
    }
    // Messages of several residues run together.
    VundProtein p = threeGlycines();
    p.eraseAtoms(9, 1);
    p.eraseAtoms(1, 1);
    p.residueTypes[1] = -1;
    CapturedStreams captured;
    EXPECT_FALSE(p.iscomplete());
    EXPECT_EQ(captured.err(), "Lost atoms: GLY 1 CAError residue type: GLY 1Lost atoms: GLY 3 CA");
    EXPECT_TRUE(VundProtein().iscomplete());
}

TEST(MoleculeEditing, ClashesCountAtomPairsCloserThanTwo) {
    VundProtein p = threeGlycines();
    auto place = [&](int i, double x, double y, double z) {
        p.atoms[i].xyz[0] = x;
        p.atoms[i].xyz[1] = y;
        p.atoms[i].xyz[2] = z;
        p.atoms[i].present = true;
    };
    // Residue 1 sits 10 A out on x; its N is 1.9 A from residue 0's C (at
    // 8.1) and 2.1 A from residue 2's N (at 12.1); residue 2's other atoms
    // are unplaced, at the origin with residue 0's.
    for (int i = 0; i < 4; ++i) place(i, 0, 0, 0);
    place(2, 8.1, 0, 0);
    for (int i = 4; i < 8; ++i) place(i, 10, 0, 5);
    place(4, 10, 0, 0);
    place(8, 12.1, 0, 0);
    EXPECT_EQ(p.calResclash(1), 1.0);
    // Residue 0: its C against residue 1's N, and its three atoms at the
    // origin against residue 2's three unplaced ones there.
    EXPECT_EQ(p.calResclash(0), 10.0);
    EXPECT_EQ(p.calResclash(-1), 0.0);
}

}  // namespace
