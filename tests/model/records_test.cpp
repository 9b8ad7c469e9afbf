#include <gtest/gtest.h>

#include "records.h"

namespace {

RESIDUE backboneResidue() {
    RESIDUE r;
    r.name = "ALA";
    r.seq = 3;
    for (const char* n : {"N", "CA", "C", "O", "CB"}) r.addAtom(ATOM(n, 3));
    return r;
}

void expectConsistent(const RESIDUE& r) {
    ASSERT_EQ(r.atom_map.size(), r.arrAtoms.size());
    for (const auto& entry : r.atom_map) EXPECT_EQ(r.arrAtoms[entry.second].name, entry.first);
    for (int k = 0; k < 10; ++k) {
        if (r.atomMap[k] >= 0) {
            EXPECT_EQ(atomTypeIndex(r.arrAtoms[r.atomMap[k]].name), k);
        }
    }
}

TEST(AtomTest, TypeIndexFromName) {
    const std::pair<const char*, int> cases[] = {{"CA", 0}, {"CB", 1}, {"O", 2},  {"N", 3},   {"C", 4},
                                                 {"HN", 5}, {"SG", 6}, {"NH", -1}, {"ca", -1}, {"", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ATOM(c.first, 0).name_idx, c.second) << c.first;
    }
    ATOM blank;
    EXPECT_EQ(blank.name, "");
    EXPECT_EQ(blank.res_idx, -1);
    EXPECT_EQ(blank.idx, -1);
}

TEST(ResidueTest, DefaultIsPlaceholder) {
    RESIDUE r;
    EXPECT_EQ(r.name, "");
    EXPECT_EQ(r.name_idx, -1);
    EXPECT_EQ(r.seq, -1);
    EXPECT_TRUE(r.arrAtoms.empty());
    for (int k = 0; k < 10; ++k) EXPECT_EQ(r.atomMap[k], -1);
    EXPECT_EQ(r.getAtom("CA").name, "");
    EXPECT_EQ(r.getAtom(AT_CA).name, "");
}

TEST(ResidueTest, AddAtomSetsIndexesAndFirstWins) {
    RESIDUE r = backboneResidue();
    EXPECT_EQ(r.atomMap[AT_N], 0);
    EXPECT_EQ(r.atomMap[AT_CA], 1);
    EXPECT_EQ(r.atomMap[AT_CB], 4);
    EXPECT_EQ(r.arrAtoms[1].res_idx, 3);

    ATOM second("CA", 0);
    second.x = 9;
    r.addAtom(second);
    EXPECT_EQ(r.arrAtoms.size(), 5u);
    EXPECT_EQ(r.getAtom("CA").x, 0.0);
    EXPECT_EQ(r.atomMap[AT_CA], 1);

    r.addAtom(ATOM("NH", 0));  // kept, but no typed slot
    EXPECT_EQ(r.getAtomIndex("NH"), 5);
    for (int k = 7; k < 10; ++k) EXPECT_EQ(r.atomMap[k], -1);
    expectConsistent(r);
}

TEST(ResidueTest, DeleteAtomShiftsLaterIndexes) {
    RESIDUE last = backboneResidue();
    last.deleteAtom("CB");
    EXPECT_EQ(last.atomMap[AT_CB], -1);
    EXPECT_EQ(last.atomMap[AT_N], 0);
    EXPECT_EQ(last.atomMap[AT_O], 3);
    expectConsistent(last);

    RESIDUE first = backboneResidue();
    first.deleteAtom("N");
    EXPECT_EQ(first.atomMap[AT_N], -1);
    EXPECT_EQ(first.atomMap[AT_CA], 0);
    EXPECT_EQ(first.atomMap[AT_C], 1);
    EXPECT_EQ(first.atomMap[AT_O], 2);
    EXPECT_EQ(first.atomMap[AT_CB], 3);
    EXPECT_EQ(first.getAtomIndex("CB"), 3);
    expectConsistent(first);

    RESIDUE same = backboneResidue();
    same.deleteAtom("SG");
    EXPECT_EQ(same.arrAtoms.size(), 5u);
    expectConsistent(same);
}

TEST(ResidueTest, GetAtomOfAbsentNameIsBlank) {
    RESIDUE r = backboneResidue();
    ATOM sg = r.getAtom("SG");
    EXPECT_EQ(sg.name, "");
    EXPECT_EQ(sg.name_idx, -1);
    EXPECT_EQ(sg.x, 0.0);
    EXPECT_EQ(r.getAtom(AT_SG).name, "");
    EXPECT_EQ(r.getAtom(99).name, "");  // out-of-range type index
}

// Presence is what the residue holds: every held atom (at the origin too)
// is present, an absent one gives no pointer and a stand-in that says so.
TEST(ResidueTest, PresenceIsWhatTheResidueHolds) {
    RESIDUE r = backboneResidue();  // all five atoms at (0, 0, 0)
    for (int type : {AT_N, AT_CA, AT_C, AT_O, AT_CB}) {
        EXPECT_TRUE(r.hasAtom(type)) << type;
        ASSERT_NE(r.findAtom(type), nullptr) << type;
        EXPECT_EQ(r.findAtom(type), &r.arrAtoms[static_cast<std::size_t>(r.atomMap[type])]);
        EXPECT_TRUE(r.getAtom(type).present()) << type;
    }
    for (int type : {static_cast<int>(AT_HN), static_cast<int>(AT_SG), -1, 7, 10, 99}) {
        EXPECT_FALSE(r.hasAtom(type)) << type;
        EXPECT_EQ(r.findAtom(type), nullptr) << type;
        EXPECT_FALSE(r.getAtom(type).present()) << type;
    }
    EXPECT_EQ(r.findAtom("CB"), r.findAtom(AT_CB));
    EXPECT_EQ(r.findAtom("SG"), nullptr);
    EXPECT_FALSE(r.getAtom("SG").present());
    EXPECT_FALSE(r.isPlaceholder());
    EXPECT_TRUE(RESIDUE().isPlaceholder());
    r.deleteAtom("CB");
    EXPECT_FALSE(r.hasAtom(AT_CB));
    EXPECT_EQ(r.findAtom("CB"), nullptr);
    // An atom without a name could not tell its presence: it is not stored.
    r.addAtom(ATOM("", 3));
    EXPECT_EQ(r.arrAtoms.size(), 4u);
    EXPECT_EQ(r.getAtomIndex(""), -1);
    expectConsistent(r);
}

TEST(ResidueNamesTest, TypeIndexAndLetters) {
    EXPECT_EQ(residueTypeIndex("ALA"), 0);
    EXPECT_EQ(residueTypeIndex("VAL"), 19);
    EXPECT_EQ(residueTypeIndex("HET"), -1);
    EXPECT_EQ(residueTypeIndex("ala"), -1);
    const std::pair<const char*, char> letters[] = {{"ALA", 'A'}, {"GLY", 'G'}, {"TRP", 'W'}, {"HET", 'Z'},
                                                    {"MSE", ' '}, {"", ' '},    {"gly", ' '}};
    for (const auto& c : letters) EXPECT_EQ(AANameToCode(c.first), c.second) << c.first;
    std::string all;
    for (int i = 0; i < 21; ++i) all += AANameToCode(arrResidueName[i]);
    EXPECT_EQ(all, "ARNDCQEGHILKMFPSTWYVZ");
}

}  // namespace
