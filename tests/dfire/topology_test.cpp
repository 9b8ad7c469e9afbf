// The built-in residue and atom topology: atom lists, the 167-type
// numbering, the bonds, and the name lookups.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "dfire_fixtures.h"
#include "test_support.h"
#include "topology.h"

using testing_support::CapturedStreams;

namespace {

// Builds the topology first, then indexes PRtype with at(), so an unknown name (resDefine gives
// -1, which becomes the largest size_t) throws std::out_of_range instead of reading past the
// vector.
const Restype& residueType(const std::string& name) {
    vund::ensureTopology();
    const int type = vund::resDefine(name);
    return vund::PRtype.at(static_cast<std::size_t>(type));
}

TEST(Topology, AtomsOfEachResidueInTopologyOrder) {
    vund::ensureTopology();
    // The type ids must run without gaps through the 20 residues in the fixture's order, so the
    // running counter has to finish at 167.
    ASSERT_EQ(vund::PRtype.size(), 20u);
    int expectedId = 0;
    for (int t = 0; t < 20; ++t) {
        const Restype& type = vund::PRtype[static_cast<std::size_t>(t)];
        const auto& listed = dfire_fixtures::residueAtoms()[static_cast<std::size_t>(t)];
        EXPECT_EQ(type.id, t);
        EXPECT_EQ(type.name, listed.first);
        ASSERT_EQ(type.atoms.size(), listed.second.size()) << type.name;
        for (std::size_t k = 0; k < type.atoms.size(); ++k) {
            EXPECT_EQ(type.atoms[k].name, listed.second[k]) << type.name;
            // Types run through the residues and their atoms in order.
            EXPECT_EQ(type.atoms[k].id, expectedId++) << type.name << " " << listed.second[k];
        }
    }
    EXPECT_EQ(expectedId, 167);
}

// ALA holds N, CA, C, O, CB, so its CB is 4. GLY spans 39 to 42, which puts HIS N at 43, CA at 44,
// ND1 at 49 and NE2 at 52. HSD and HSE read HIS's numbers.
TEST(Topology, TypeNumbersOfLandmarkAtoms) {
    const struct {
        const char *residue, *atom;
        int type;
    } cases[] = {{"ALA", "N", 0}, {"ALA", "CB", 4}, {"CYS", "SG", 10}, {"GLY", "N", 39}, {"GLY", "O", 42},
                 {"HIS", "NE2", 52}, {"ILE", "CD1", 60}, {"PRO", "CD", 100}, {"TRP", "CH2", 154},
                 {"TYR", "N", 155}, {"TYR", "OH", 166}, {"HSE", "ND1", 49}, {"HSD", "CA", 44}};
    for (const auto& c : cases) EXPECT_EQ(vund::defineAtype(c.residue, c.atom), c.type) << c.residue << " " << c.atom;
}

// The bonds each residue type is built with; backbone bonds CA-N, C-CA,
// O-C and (but for GLY) CB-CA come first in every residue.
TEST(Topology, BondListsInTheOrderTheyArise) {
    // A std::map iterates alphabetically, so residues are checked in name order. Each value holds
    // only the side-chain bonds, in build order.
    const std::map<std::string, std::string> further = {
        {"ALA", ""},
        {"CYS", "SG-CB"},
        {"ASP", "CG-CB OD1-CG OD2-CG"},
        {"GLU", "CG-CB CD-CG OE1-CD OE2-CD"},
        {"PHE", "CG-CB CD1-CG CD2-CG CE1-CD1 CE2-CD2 CZ-CE1 CZ-CE2"},
        {"GLY", ""},
        {"HIS", "CG-CB ND1-CG CD2-CG CE1-ND1 NE2-CD2 NE2-CE1"},
        {"ILE", "CG1-CB CG2-CB CD1-CG1"},
        {"LYS", "CG-CB CD-CG CE-CD NZ-CE"},
        {"LEU", "CG-CB CD1-CG CD2-CG"},
        {"MET", "CG-CB SD-CG CE-SD"},
        {"ASN", "CG-CB OD1-CG ND2-CG"},
        {"PRO", "CG-CB CD-CG CD-N"},
        {"GLN", "CG-CB CD-CG OE1-CD NE2-CD"},
        {"ARG", "CG-CB CD-CG NE-CD CZ-NE NH1-CZ NH2-CZ"},
        {"SER", "OG-CB"},
        {"THR", "OG1-CB CG2-CB"},
        {"VAL", "CG1-CB CG2-CB"},
        {"TRP", "CG-CB CD1-CG CD2-CG NE1-CD1 CE2-CD2 CZ2-CE2 CZ3-CE3 CH2-CZ2 CE3-CD2"},
        {"TYR", "CG-CB CD1-CG CD2-CG CE1-CD1 CE2-CD2 CZ-CE1 CZ-CE2 OH-CZ"},
    };
    for (const auto& entry : further) {
        const Restype& type = residueType(entry.first);
        // GLY has no CB, so its fixed prefix lacks CB-CA. An empty value, such as ALA's, leaves
        // just this prefix.
        std::string expected = entry.first == "GLY" ? "CA-N C-CA O-C" : "CA-N C-CA O-C CB-CA";
        if (!entry.second.empty()) expected += " " + entry.second;
        std::string actual;
        // The two vectors are parallel: bondAtoms[k] is bonded to bondPartners[k].
        ASSERT_EQ(type.bondAtoms.size(), type.bondPartners.size());
        for (std::size_t k = 0; k < type.bondAtoms.size(); ++k)
            actual += (k ? " " : "") + type.bondAtoms[k] + "-" + type.bondPartners[k];
        EXPECT_EQ(actual, expected) << entry.first;
    }
}

// The same bonds re-derived from the naming rule alone: a side-chain atom
// bonds to the earlier atoms one remoteness letter closer to CA (B, G, D,
// E, Z, H) whose branch digit matches its own, a missing digit on either
// side matching any; the ring closures of PRO, TRP and HIS come on top.
TEST(Topology, SideChainBondsFollowTheNamingRule) {
    // The position of a name's second character in this string gives its remoteness level, with B
    // as level 0.
    const std::string letters = "BGDEZH";
    for (const auto& residue : dfire_fixtures::residueAtoms()) {
        std::set<std::string> derived;
        const auto& atoms = residue.second;
        // Atoms 0 to 4 are N, CA, C, O and CB, whose bonds are the backbone ones filtered out
        // below. GLY, with four atoms, and ALA, with five, derive nothing. Candidate partners
        // start at CB.
        for (std::size_t k = 5; k < atoms.size(); ++k) {
            const std::string& a = atoms[k];
            const std::size_t level = letters.find(a[1]);
            ASSERT_NE(level, std::string::npos) << a;
            for (std::size_t m = 4; m < k; ++m) {
                const std::string& b = atoms[m];
                // For example, ILE CD1 (level 2, digit 1) bonds to CG1 but not CG2. HIS NE2 bonds
                // to CD2, while CE1 differs in digit.
                if (letters.find(b[1]) != level - 1) continue;
                // A name without a digit matches either branch, so PHE CZ bonds to both CE1 and
                // CE2.
                const bool digitsMatch = a.size() < 3 || b.size() < 3 || a[2] == b[2];
                if (digitsMatch) derived.insert(a + "-" + b);
            }
        }
        // These ring closures fall outside the rule: PRO CD reaches the backbone N, TRP CE3-CD2
        // differs in digit, and HIS NE2-CE1 has the second letter E on both sides.
        if (residue.first == "PRO") derived.insert("CD-N");
        if (residue.first == "TRP") derived.insert("CE3-CD2");
        if (residue.first == "HIS") derived.insert("NE2-CE1");
        const Restype& type = residueType(residue.first);
        std::set<std::string> actual;
        for (std::size_t k = 0; k < type.bondAtoms.size(); ++k) {
            const std::string bond = type.bondAtoms[k] + "-" + type.bondPartners[k];
            // The backbone bonds are dropped so both sets hold side-chain bonds only. Comparing
            // sets ignores bond order.
            const bool backbone = bond == "CA-N" || bond == "C-CA" || bond == "O-C" || bond == "CB-CA";
            if (!backbone) actual.insert(bond);
        }
        EXPECT_EQ(actual, derived) << residue.first;
    }
}

TEST(Topology, WildcardNameMatching) {
    const struct {
        const char *name, *pattern;
        bool matches;
    } cases[] = {{"CG1", "*G1", true},  {"CG", "*G1", true},  {"CG2", "*G1", false}, {"CE1", "*E", true},
                 {"N", "*B", false},    {"CA", "CA", true},   {"CA", "CB", false},   {"OG1", "*G1", true},
                 {"CD2", "*D3", false}, {"", "*B", false},    {"NZ", "*E", false}};
    // The cases show that a leading * accepts any first letter. A name may carry a digit the
    // pattern lacks, or lack the pattern's digit ("CG" matches "*G1"). A different digit or letter
    // fails, and the empty name never matches.
    for (const auto& c : cases) EXPECT_EQ((Atomtype{0, c.name}.isname(c.pattern)), c.matches) << c.name << " " << c.pattern;
}

// Whole names only: a prefix, a longer name or one with a NUL is none.
TEST(Topology, ResidueNamesMatchWhole) {
    // CapturedStreams collects standard error, so the warnings can be checked in the order the
    // lookups ran.
    CapturedStreams captured;
    EXPECT_EQ(vund::resDefine("AL"), -1);
    EXPECT_EQ(vund::resDefine("ALAX"), -1);
    // The warning for the name with an embedded NUL shows it cut at the NUL.
    EXPECT_EQ(vund::resDefine(std::string("AL\0", 3)), -1);
    EXPECT_EQ(vund::resDefine(""), -1);
    EXPECT_EQ(vund::resDefine("ALA"), 0);
    // HSD is accepted only as the whole name.
    EXPECT_EQ(vund::resDefine("HSDX"), -1);
    EXPECT_EQ(captured.err(), "Unrecognized residue name: AL\nUnrecognized residue name: ALAX\n"
                              "Unrecognized residue name: AL\nUnrecognized residue name: \nUnrecognized residue name: HSDX\n");
}

TEST(Topology, NameLookupsAndTheirWarnings) {
    CapturedStreams captured;
    // HSD and HSE are both read as HIS, slot 6.
    EXPECT_EQ(vund::resDefine("HSD"), 6);
    EXPECT_EQ(vund::resDefine("HSE"), 6);
    EXPECT_EQ(vund::resDefine("TYR"), 19);
    // Matching is case-sensitive.
    EXPECT_EQ(vund::resDefine("ala"), -1);
    EXPECT_EQ(captured.err(), "Unrecognized residue name: ala\n");
    // ILE has CD1 but no CD. The atom warning names both residue and atom, while an unknown
    // residue reports only the residue.
    EXPECT_EQ(vund::defineAtype("ILE", "CD"), -1);
    EXPECT_EQ(vund::defineAtype("MSE", "CA"), -1);
    // err() returns everything captured since construction, so earlier messages repeat.
    EXPECT_EQ(captured.err(),
              "Unrecognized residue name: ala\nUnkown atom: ILE CD\nUnrecognized residue name: MSE\n");
    // One-letter codes are upper-case only; W maps to TRP, slot 18.
    EXPECT_EQ(vund::resDefine1('W'), 18);
    EXPECT_EQ(vund::resDefine1('X'), -1);
    EXPECT_EQ(vund::resDefine1('a'), -1);
}

// A second ensureTopology call must not append another set of types or shift the numbering.
TEST(Topology, BuildingTwiceKeepsOneSetOfTypes) {
    vund::ensureTopology();
    const std::size_t before = vund::PRtype.size();
    vund::ensureTopology();
    EXPECT_EQ(vund::PRtype.size(), before);
    EXPECT_EQ(vund::defineAtype("TYR", "OH"), 166);
}

TEST(Topology, ResidueAtomFileReader) {
    std::istringstream in(
        "# residue atoms\n"
        "RES GLY\n"
        "ATOM N   N\n"
        "ATOM HA1 CH\n"      // a hydrogen on carbon: skipped
        "ATOM H   N\n"
        "RES XYZ\n"          // unknown residue: its atoms are ignored
        "ATOM CA  C\n"
        "RES ALA\n"
        "ATOM CB  C\n");
    std::vector<Restype> types;
    CapturedStreams captured;
    vund::readResidueTypes(in, types);
    // The reader fills 20 slots by residue index, whatever the file lists, so GLY lands at 5 and
    // ALA at 0.
    ASSERT_EQ(types.size(), 20u);
    const Restype& gly = types[5];
    EXPECT_EQ(gly.name, "GLY");
    ASSERT_EQ(gly.atoms.size(), 2u);
    EXPECT_EQ(gly.atoms[0].name, "N");
    EXPECT_EQ(gly.atoms[1].name, "H");
    // HA1, typed CH, is skipped without taking a number, so H gets 1 rather than 2.
    EXPECT_EQ(gly.atoms[1].id, 1);
    ASSERT_EQ(types[0].atoms.size(), 1u);
    // Ids follow reading order across the file, so ALA's CB comes after GLY's two kept atoms.
    // XYZ's CA takes no number.
    EXPECT_EQ(types[0].atoms[0].id, 2);  // numbered through the file
    // Reading the file gives the residues no bonds.
    EXPECT_TRUE(types[0].bondAtoms.empty());
    EXPECT_EQ(captured.err(), "Unrecognized residue name: XYZ\n");
}

}  // namespace
