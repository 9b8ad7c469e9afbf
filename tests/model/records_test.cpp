/*
 * Tests the atom and residue record model and the residue-name tables. A RESIDUE keeps its atoms
 * in three structures that must stay in step through addAtom and deleteAtom: the atom vector, a
 * name-to-position map and a ten-slot table from atom type to position. Lookups by name or type of
 * an atom the residue does not hold return a blank atom or a null pointer. Further tests cover
 * residue type indexes, one-letter codes, and how program-specific residue spellings reduce to
 * standard names and name codes. The last group follows how a reader adds atoms, folding
 * C-terminal oxygen names into O and OXT.
 */
#include <gtest/gtest.h>

#include "records.h"

#include <string>
#include <utility>
#include <vector>

namespace {

// Atoms go in as N, CA, C, O, CB, so they sit at vector positions 0 to 4. The second ATOM argument
// lands in res_idx, and the coordinates stay at their defaults of zero.
RESIDUE backboneResidue() {
    RESIDUE r;
    r.name = "ALA";
    r.seq = 3;
    for (const char* n : {"N", "CA", "C", "O", "CB"}) r.addAtom(ATOM(n, 3));
    return r;
}

// The checked invariant has three parts. atom_map has one entry per stored atom, and each entry
// points at an atom of that name. Each filled type slot points at an atom whose name maps back to
// that slot. ASSERT_EQ leaves this helper early on a size mismatch, so the loops never index with
// a map that disagrees with the vector.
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
    // Type indexes run 0 to 6 for CA, CB, O, N, C, HN and SG. Matching is case-sensitive, and a
    // near name such as NH gets -1.
    const std::pair<const char*, int> cases[] = {{"CA", 0}, {"CB", 1}, {"O", 2},  {"N", 3},   {"C", 4},
                                                 {"HN", 5}, {"SG", 6}, {"NH", -1}, {"ca", -1}, {"", -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(ATOM(c.first, 0).name_idx, c.second) << c.first;
    }
    // A default ATOM has res_idx and idx at -1, which means it is not placed in any residue.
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
    // Lookups on an empty residue return a blank atom whether they go by name or by type slot.
    EXPECT_EQ(r.getAtom("CA").name, "");
    EXPECT_EQ(r.getAtom(AT_CA).name, "");
}

TEST(ResidueTest, AddAtomSetsIndexesAndFirstWins) {
    RESIDUE r = backboneResidue();
    EXPECT_EQ(r.atomMap[AT_N], 0);
    EXPECT_EQ(r.atomMap[AT_CA], 1);
    EXPECT_EQ(r.atomMap[AT_CB], 4);
    EXPECT_EQ(r.arrAtoms[1].res_idx, 3);

    // A second atom named CA with a different x is ignored: the first atom of a name is kept, the
    // size stays 5 and CA's slot still holds position 1.
    ATOM second("CA", 0);
    second.x = 9;
    r.addAtom(second);
    EXPECT_EQ(r.arrAtoms.size(), 5u);
    EXPECT_EQ(r.getAtom("CA").x, 0.0);
    EXPECT_EQ(r.atomMap[AT_CA], 1);

    r.addAtom(ATOM("NH", 0));  // kept, but no typed slot
    // NH is appended at position 5. Slots 7 to 9 have no named atom type in these tests, so they
    // must stay -1.
    EXPECT_EQ(r.getAtomIndex("NH"), 5);
    for (int k = 7; k < 10; ++k) EXPECT_EQ(r.atomMap[k], -1);
    expectConsistent(r);
}

TEST(ResidueTest, DeleteAtomShiftsLaterIndexes) {
    RESIDUE last = backboneResidue();
    // Deleting CB, the last atom, leaves the earlier positions unchanged and clears only its own
    // slot.
    last.deleteAtom("CB");
    EXPECT_EQ(last.atomMap[AT_CB], -1);
    EXPECT_EQ(last.atomMap[AT_N], 0);
    EXPECT_EQ(last.atomMap[AT_O], 3);
    expectConsistent(last);

    RESIDUE first = backboneResidue();
    // Deleting N, the first atom, shifts every later atom down one place: CA, C, O and CB go from
    // 1 to 4 to 0 to 3. Both the type slots and the name map must follow this shift.
    first.deleteAtom("N");
    EXPECT_EQ(first.atomMap[AT_N], -1);
    EXPECT_EQ(first.atomMap[AT_CA], 0);
    EXPECT_EQ(first.atomMap[AT_C], 1);
    EXPECT_EQ(first.atomMap[AT_O], 2);
    EXPECT_EQ(first.atomMap[AT_CB], 3);
    EXPECT_EQ(first.getAtomIndex("CB"), 3);
    expectConsistent(first);

    RESIDUE same = backboneResidue();
    // Deleting a name the residue does not hold changes nothing.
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
    // Type index 99 lies outside the ten slots and still yields a blank atom.
    EXPECT_EQ(r.getAtom(99).name, "");  // out-of-range type index
}

// Presence is what the residue holds: every held atom (at the origin too)
// is present, an absent one gives no pointer and a stand-in that says so.
TEST(ResidueTest, PresenceIsWhatTheResidueHolds) {
    RESIDUE r = backboneResidue();  // all five atoms at (0, 0, 0)
    for (int type : {AT_N, AT_CA, AT_C, AT_O, AT_CB}) {
        EXPECT_TRUE(r.hasAtom(type)) << type;
        ASSERT_NE(r.findAtom(type), nullptr) << type;
        // findAtom points into arrAtoms at the element the type slot names, so the pointer and the
        // slot agree.
        EXPECT_EQ(r.findAtom(type), &r.arrAtoms[static_cast<std::size_t>(r.atomMap[type])]);
        EXPECT_TRUE(r.getAtom(type).present()) << type;
    }
    // The list covers types without an atom here (HN, SG), a negative index, an empty slot (7) and
    // indexes at or past the slot count (10, 99).
    for (int type : {static_cast<int>(AT_HN), static_cast<int>(AT_SG), -1, 7, 10, 99}) {
        EXPECT_FALSE(r.hasAtom(type)) << type;
        EXPECT_EQ(r.findAtom(type), nullptr) << type;
        EXPECT_FALSE(r.getAtom(type).present()) << type;
    }
    EXPECT_EQ(r.findAtom("CB"), r.findAtom(AT_CB));
    EXPECT_EQ(r.findAtom("SG"), nullptr);
    EXPECT_FALSE(r.getAtom("SG").present());
    EXPECT_FALSE(r.isPlaceholder());
    // A default residue is a placeholder. The built residue, which has a name, a seq and atoms, is
    // not.
    EXPECT_TRUE(RESIDUE().isPlaceholder());
    r.deleteAtom("CB");
    EXPECT_FALSE(r.hasAtom(AT_CB));
    EXPECT_EQ(r.findAtom("CB"), nullptr);
    // An atom without a name could not tell its presence: it is not stored.
    r.addAtom(ATOM("", 3));
    // After CB is deleted, four atoms remain, and the nameless add does not grow the vector.
    EXPECT_EQ(r.arrAtoms.size(), 4u);
    EXPECT_EQ(r.getAtomIndex(""), -1);
    expectConsistent(r);
}

TEST(ResidueNamesTest, TypeIndexAndLetters) {
    // Residue type indexes start with ALA at 0 and reach VAL at 19. Matching is case-sensitive.
    EXPECT_EQ(residueTypeIndex("ALA"), 0);
    EXPECT_EQ(residueTypeIndex("VAL"), 19);
    EXPECT_EQ(residueTypeIndex("HET"), -1);
    EXPECT_EQ(residueTypeIndex("ala"), -1);
    // HET maps to Z, and any name outside the table, including lowercase forms, gives a space.
    const std::pair<const char*, char> letters[] = {{"ALA", 'A'}, {"GLY", 'G'}, {"TRP", 'W'}, {"HET", 'Z'},
                                                    {"MSE", ' '}, {"", ' '},    {"gly", ' '}};
    for (const auto& c : letters) EXPECT_EQ(AANameToCode(c.first), c.second) << c.first;
    std::string all;
    // The first 21 entries of arrResidueName, in order, yield this exact string of one-letter
    // codes, so the table order is pinned.
    for (int i = 0; i < 21; ++i) all += AANameToCode(arrResidueName[i]);
    EXPECT_EQ(all, "ARNDCQEGHILKMFPSTWYVZ");
}

// C-terminal oxygens under force-field names, atom by atom as a reader
// adds them.
TEST(ReadAtoms, CTerminalOxygensUnderForceFieldNames) {
    const struct {
        const char* name;
        OxygenRole role;
    } names[] = {{"OC1", OxygenRole::O},   {"OT1", OxygenRole::O},   {"O1", OxygenRole::O},
                 {"OC2", OxygenRole::OXT}, {"OT2", OxygenRole::OXT}, {"O2", OxygenRole::OXT},
                 {"O", OxygenRole::None},  {"OXT", OxygenRole::None}, {"OC3", OxygenRole::None},
                 {"OG1", OxygenRole::None}, {"oc1", OxygenRole::None}, {"", OxygenRole::None}};
    // Names ending in 1 (OC1, OT1, O1) take the O role and names ending in 2 take the OXT role.
    // Plain O, OXT, OC3, side-chain OG1 and lowercase forms have no role.
    for (const auto& n : names) EXPECT_EQ(terminalOxygenRole(n.name), n.role) << n.name;
    // The name an amino acid holds each under, by what it holds already.
    EXPECT_EQ(heldAtomName("OC1", false, false), "O");
    // The two flags read as "already holds O" and then "already holds OXT". OT1 with an O held
    // comes back empty, meaning the atom is dropped, and so does OC2 with an OXT held. Names
    // without a terminal role come back unchanged whatever is held.
    EXPECT_EQ(heldAtomName("OT1", true, false), "");
    EXPECT_EQ(heldAtomName("O2", false, false), "OXT");
    EXPECT_EQ(heldAtomName("OC2", false, true), "");
    EXPECT_EQ(heldAtomName("O", true, true), "O");
    EXPECT_EQ(heldAtomName("CB", false, false), "CB");

    // Atoms in file order -> the names added, with each O's x.
    auto added = [](const std::vector<std::pair<std::string, double>>& atoms, bool aminoAcid,
                    bool (*keep)(const std::string&)) {
        // Each case starts from a fresh residue and a fresh MappedOxygens state, so nothing
        // carries over between cases. The x value tags each input atom, so the output shows which
        // one survived under each name.
        RESIDUE residue;
        MappedOxygens state;
        for (const auto& a : atoms) {
            ATOM atom(a.first, 0);
            atom.x = a.second;
            addReadAtom(residue, atom, aminoAcid, state, keep);
        }
        std::string out;
        for (const ATOM& atom : residue.arrAtoms) out += atom.name + "=" + std::to_string(static_cast<int>(atom.x)) + " ";
        return out;
    };
    auto backboneOnly = [](const std::string& name) { return name == "N" || name == "CA" || name == "C" || name == "O"; };
    // Take the case "an O after": OC1 is first stored as O=4. The file's own O=7 then takes its
    // place at the end rather than at OC1's old position, the literal OXT=8 is held, and OC2 is
    // dropped. Outside an amino acid the names pass through as read. In "the first of two", the
    // second O-role name is dropped.
    const struct {
        const char* what;
        std::vector<std::pair<std::string, double>> atoms;
        bool aminoAcid;
        bool keepBackbone;
        std::string expected;
    } cases[] = {
        {"GROMACS AMBER", {{"N", 1}, {"CA", 2}, {"C", 3}, {"OC1", 4}, {"OC2", 5}}, true, false,
         "N=1 CA=2 C=3 O=4 OXT=5 "},
        {"CHARMM", {{"N", 1}, {"CA", 2}, {"C", 3}, {"OT1", 4}, {"OT2", 5}}, true, false, "N=1 CA=2 C=3 O=4 OXT=5 "},
        {"pdb2pqr order", {{"N", 1}, {"CA", 2}, {"C", 3}, {"OT1", 4}, {"CB", 6}, {"OT2", 5}}, true, false,
         "N=1 CA=2 C=3 O=4 CB=6 OXT=5 "},
        {"GROMOS", {{"N", 1}, {"CA", 2}, {"C", 3}, {"O1", 4}, {"O2", 5}}, true, false, "N=1 CA=2 C=3 O=4 OXT=5 "},
        {"a reader that keeps no OXT", {{"N", 1}, {"CA", 2}, {"C", 3}, {"OC1", 4}, {"OC2", 5}}, true, true,
         "N=1 CA=2 C=3 O=4 "},
        {"an O before", {{"O", 7}, {"OC1", 4}, {"OC2", 5}}, true, false, "O=7 OXT=5 "},
        {"an O after takes the place of OC1", {{"OC1", 4}, {"N", 1}, {"O", 7}, {"OXT", 8}, {"OC2", 5}}, true, false,
         "N=1 O=7 OXT=8 "},
        {"the first of two", {{"OT1", 4}, {"OC1", 9}}, true, false, "O=4 "},
        {"no amino acid", {{"O1", 4}, {"O2", 5}}, false, false, "O1=4 O2=5 "},
    };
    // Unary + turns the captureless lambda into the plain function pointer addReadAtom takes, and
    // nullptr means no filter.
    for (const auto& c : cases)
        EXPECT_EQ(added(c.atoms, c.aminoAcid, c.keepBackbone ? +backboneOnly : nullptr), c.expected) << c.what;

    // What a reader passes on: the names it keeps, and in an amino acid the
    // force-field oxygen names besides.
    const struct {
        const char* name;
        bool aminoAcid;
        bool read;
    } reads[] = {{"O", false, true},   {"O1", false, false}, {"OC2", false, false}, {"O1", true, true},
                 {"OC2", true, true},  {"OT1", true, true},  {"OG1", true, false},  {"CB", true, false},
                 {"OXT", true, false}, {"N", true, true}};
    // With the backbone filter, a non-amino-acid residue reads only the filtered names. An amino
    // acid also reads the force-field oxygen names, but not OXT or OG1.
    for (const auto& r : reads)
        EXPECT_EQ(isReadAtomName(r.name, r.aminoAcid, +backboneOnly), r.read) << r.name << " " << r.aminoAcid;
    // With no filter, any name is read.
    EXPECT_TRUE(isReadAtomName("OG1", false, nullptr));
}

TEST(ResidueNamesTest, NamesAsProgramsWriteThem) {
    const struct {
        const char* written;
        const char* standard;
    } names[] = {
        // AMBER, CHARMM and GROMACS forms.
        {"HID", "HIS"}, {"HIE", "HIS"}, {"HIP", "HIS"}, {"HSD", "HIS"}, {"HSE", "HIS"}, {"HSP", "HIS"},
        {"HISD", "HIS"}, {"HISE", "HIS"}, {"HISH", "HIS"}, {"HISA", "HIS"}, {"HISB", "HIS"}, {"HIS1", "HIS"},
        {"HIS2", "HIS"}, {"CYX", "CYS"}, {"CYM", "CYS"}, {"CYS1", "CYS"}, {"CYS2", "CYS"}, {"CYSH", "CYS"},
        {"ASH", "ASP"}, {"ASPH", "ASP"}, {"ASPP", "ASP"}, {"GLH", "GLU"}, {"GLUH", "GLU"}, {"GLUP", "GLU"},
        {"LYN", "LYS"}, {"LSN", "LYS"}, {"LYSH", "LYS"}, {"LYSN", "LYS"}, {"TYM", "TYR"}, {"ARGN", "ARG"},
        {"ASN1", "ASN"},
        // pdb2pqr's PARSE names.
        {"CSS", "CYS"}, {"CY-", "CYS"}, {"AS0", "ASP"}, {"GL0", "GLU"}, {"HI+", "HIS"}, {"LY0", "LYS"},
        {"TY-", "TYR"}, {"AR0", "ARG"},
        // Terminal residues of GROMACS' AMBER force fields.
        {"NALA", "ALA"}, {"CALA", "ALA"}, {"NTHR", "THR"}, {"CLEU", "LEU"}, {"NARG", "ARG"}, {"CVAL", "VAL"},
        {"NGLY", "GLY"}, {"CPRO", "PRO"}, {"NHIE", "HIS"}, {"CHIP", "HIS"}, {"NCYX", "CYS"}, {"CCYX", "CYS"},
        // Names that stay as they are: standard ones, modified amino acids,
        // patches (DISU names records, not residues), other cases.
        {"HIS", "HIS"}, {"MSE", "MSE"}, {"HYP", "HYP"}, {"ORN", "ORN"}, {"DISU", "DISU"}, {"CAL", "CAL"},
        {"NME", "NME"}, {"NHE", "NHE"}, {"HI", "HI"}, {"HIDD", "HIDD"}, {"NALAX", "NALAX"}, {"", ""},
        {"hie", "hie"}, {"nala", "nala"}};
    // Protonation variants, PARSE names and N- or C-prefixed terminal names reduce to the standard
    // three-letter name. Modified residues, patches, near misses (HI, HIDD, NALAX) and lowercase
    // forms come back as written.
    for (const auto& n : names) EXPECT_EQ(standardResidueName(n.written), n.standard) << n.written;
    EXPECT_TRUE(isAminoAcidName("MSE"));
    EXPECT_TRUE(isAminoAcidName("TRP"));
    EXPECT_FALSE(isAminoAcidName("HIE"));  // asked of standard names
    EXPECT_FALSE(isAminoAcidName("UNK"));
    // Names that reduce to the same standard name share a code, and MSE shares MET's code even
    // though its name stays MSE. An unknown name gets 0, while long names outside the tables get
    // distinct non-zero codes.
    EXPECT_EQ(residueNameCode("HIE"), residueNameCode("HIS"));
    EXPECT_EQ(residueNameCode("CSS"), residueNameCode("CYS"));
    EXPECT_EQ(residueNameCode("NTHR"), residueNameCode("THR"));
    EXPECT_EQ(residueNameCode("MSE"), residueNameCode("MET"));
    EXPECT_NE(residueNameCode("ALA"), residueNameCode("GLY"));
    EXPECT_EQ(residueNameCode("UNK"), 0u);
    EXPECT_EQ(residueNameCode(""), 0u);
    EXPECT_NE(residueNameCode("A_LONG_NAME"), 0u);
    EXPECT_NE(residueNameCode("A_LONG_NAME"), residueNameCode("ANOTHER_LONG_NAME"));
}


}  // namespace
