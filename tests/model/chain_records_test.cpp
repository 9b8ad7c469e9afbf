// The chain rule every structure reader shares: which residues of a file's
// records are residues of the chain.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chain_records.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::pdbAtom;

namespace {

// Records of one residue: `atoms` of residue `name` `number` of `chain`.
std::string residue(const std::string& name, int number, const std::vector<std::string>& atoms, char chain = 'A',
                    const std::string& record = "ATOM") {
    std::string text;
    for (const std::string& atom : atoms) text += pdbAtom(1, atom, name, chain, number, 1.0, 2.0, 3.0, ' ', record);
    return text;
}

std::string hetero(const std::string& name, int number, const std::vector<std::string>& atoms, char chain = 'A') {
    return residue(name, number, atoms, chain, "HETATM");
}

const std::vector<std::string> kBackbone = {"N", "CA", "C", "O"};

// "NAME number" of every residue of the chain, in file order.
std::vector<std::string> chainOf(const std::string& text) {
    ChainRecords chain;
    std::string line;
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        line = text.substr(from, end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        chain.next(line);
    }
    chain.finish();
    std::vector<std::string> out;
    for (int k = 0; k < chain.residueCount(); ++k)
        if (chain.inChain(k)) out.push_back(chain.residue(k).name + " " + std::to_string(chain.residue(k).number));
    return out;
}

TEST(ChainRecords, WhichResiduesMakeTheChain) {
    const std::string ala1 = residue("ALA", 1, kBackbone), gly2 = residue("GLY", 2, kBackbone),
                      ser3 = residue("SER", 3, kBackbone), ser4 = residue("SER", 4, kBackbone);
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> chain;
    } cases[] = {
        {"a chain", ala1 + gly2 + ser3, {"ALA 1", "GLY 2", "SER 3"}},
        {"an amino acid without CA", ala1 + residue("GLY", 2, {"N", "C", "O"}) + ser3,
         {"ALA 1", "GLY 2", "SER 3"}},
        {"a force-field name without CA", ala1 + residue("HIE", 2, {"N"}) + ser3, {"ALA 1", "HIE 2", "SER 3"}},
        {"a selenomethionine without CA", ala1 + residue("MSE", 2, {"N"}) + ser3, {"ALA 1", "MSE 2", "SER 3"}},
        {"any name with a CA", ala1 + residue("UNK", 2, {"CA"}) + residue("", 3, {"CA"}),
         {"ALA 1", "UNK 2", " 3"}},
        {"another name without CA", ala1 + residue("HOH", 2, {"O"}) + residue("DA", 3, {"P", "C1'"}) + ser4,
         {"ALA 1", "SER 4"}},
        {"calcium is no C-alpha", ala1 + residue("CA", 2, {"CA"}) + ser3, {"ALA 1", "SER 3"}},
        // HETATM residues: N, CA and C, inside the chain.
        {"inside, an ATOM residue follows", ala1 + hetero("MSE", 2, kBackbone) + ser3,
         {"ALA 1", "MSE 2", "SER 3"}},
        {"two in a row inside", ala1 + hetero("MSE", 2, kBackbone) + hetero("SEP", 3, kBackbone) + ser4,
         {"ALA 1", "MSE 2", "SEP 3", "SER 4"}},
        {"at the start", hetero("MSE", 1, kBackbone) + gly2, {"MSE 1", "GLY 2"}},
        {"at the end, the TER follows", ala1 + hetero("MSE", 2, kBackbone) + "TER\n", {"ALA 1", "MSE 2"}},
        {"at the end, a C-terminal cap and the TER follow",
         ala1 + hetero("PH8", 2, kBackbone) + hetero("NH2", 3, {"N"}) + "TER\n", {"ALA 1", "PH8 2"}},
        {"at the end without TER", ala1 + hetero("MSE", 2, kBackbone), {"ALA 1"}},
        {"a water before the TER", ala1 + hetero("HIS", 2, kBackbone) + hetero("HOH", 3, {"O"}) + "TER\n",
         {"ALA 1"}},
        {"a water, then the chain again", ala1 + hetero("MSE", 2, kBackbone) + hetero("HOH", 3, {"O"}) + ser4,
         {"ALA 1", "MSE 2", "SER 4"}},
        {"lacking N", ala1 + hetero("MSE", 2, {"CA", "C", "O"}) + ser3, {"ALA 1", "SER 3"}},
        {"lacking C", ala1 + hetero("MSE", 2, {"N", "CA", "O"}) + ser3, {"ALA 1", "SER 3"}},
        {"followed by another chain", ala1 + hetero("MSE", 2, kBackbone) + residue("GLY", 1, kBackbone, 'B'),
         {"ALA 1", "GLY 1"}},
        {"a ligand after the chain's TER", ala1 + gly2 + "TER\n" + hetero("SAH", 3, {"N", "CA", "C", "SD"}),
         {"ALA 1", "GLY 2"}},
        {"a ligand after the TER, with a TER of its own",
         ala1 + "TER\n" + hetero("SAH", 3, {"N", "CA", "C"}) + "TER\n", {"ALA 1"}},
        {"after a TER, the chain goes on", ala1 + "TER\n" + hetero("MSE", 2, kBackbone) + ser3,
         {"ALA 1", "MSE 2", "SER 3"}},
        {"the first residue of a second chain under the same identifier",
         ala1 + gly2 + "TER\n" + hetero("MSE", 1, kBackbone) + gly2, {"ALA 1", "GLY 2", "MSE 1", "GLY 2"}},
        {"the last residue of a second chain under the same identifier",
         ala1 + "TER\n" + residue("GLY", 1, kBackbone) + hetero("MSE", 2, kBackbone) + "TER\n",
         {"ALA 1", "GLY 1", "MSE 2"}},
        {"a mixed residue counts as ATOM", ala1 + residue("MSE", 2, {"N"}) + hetero("MSE", 2, {"CA", "C"}),
         {"ALA 1", "MSE 2"}},
        {"nothing ends the reading",
         ala1 + hetero("ZN", 2, {"ZN"}) + hetero("NAD", 3, {"PA"}) + residue("SER", 4, kBackbone),
         {"ALA 1", "SER 4"}},
    };
    for (const Case& c : cases) EXPECT_EQ(chainOf(c.text), c.chain) << c.what;
}

// A residue is a run of records of one chain, number and insertion code;
// alternate locations after the first are no records of it.
TEST(ChainRecords, ResiduesAndTheirRecords) {
    ChainRecords chain;
    std::string ca = pdbAtom(1, "CA", "ALA", 'A', 5, 1, 2, 3);
    std::string caA = ca, caB = ca, serB = pdbAtom(1, "CA", "SER", 'A', 5, 1, 2, 3, 'B');
    caA[16] = 'A';
    caB[16] = 'B';
    std::string inserted = ca;
    inserted[26] = 'A';
    EXPECT_EQ(chain.next("HEADER    ALA"), -1);
    EXPECT_EQ(chain.next(caA), 0);
    EXPECT_TRUE(chain.lastIsCAlpha());
    EXPECT_EQ(chain.next(caB), -1);   // the atom's second location
    EXPECT_EQ(chain.next(serB), -1);  // a second residue type at the position
    EXPECT_EQ(chain.next(inserted), 1);
    EXPECT_EQ(chain.next(pdbAtom(1, "N", "ALA", 'B', 5, 1, 2, 3)), 2);
    EXPECT_FALSE(chain.lastIsCAlpha());
    EXPECT_EQ(chain.next(pdbAtom(1, "C", "ALA", 'B', 5, 1, 2, 3)), 2);
    EXPECT_EQ(chain.residue(1).insertion, 'A');
    EXPECT_EQ(chain.residue(2).chain, 'B');
    EXPECT_EQ(chain.residue(2).number, 5);
    // A record cut short before its chain column.
    EXPECT_EQ(chain.next("ATOM      9  CA  GLY"), 3);
    EXPECT_EQ(chain.residue(3).chain, ' ');
    EXPECT_EQ(chain.residue(3).name, "GLY");
    chain.finish();
    EXPECT_EQ(chain.residueCount(), 4);
}

TEST(ChainRecords, ResidueNames) {
    const struct {
        const char* written;
        const char* standard;
    } names[] = {{"HID", "HIS"}, {"HIE", "HIS"}, {"HIP", "HIS"}, {"HSD", "HIS"}, {"HSE", "HIS"},
                 {"HSP", "HIS"}, {"CYX", "CYS"}, {"CYM", "CYS"}, {"ASH", "ASP"}, {"GLH", "GLU"},
                 {"LYN", "LYS"}, {"HIS", "HIS"}, {"MSE", "MSE"}, {"HI", "HI"},   {"HIDD", "HIDD"},
                 {"", ""},       {"hie", "hie"}};
    for (const auto& n : names) EXPECT_EQ(standardResidueName(n.written), n.standard) << n.written;
    EXPECT_TRUE(isAminoAcidName("MSE"));
    EXPECT_TRUE(isAminoAcidName("TRP"));
    EXPECT_FALSE(isAminoAcidName("HIE"));  // asked of standard names
    EXPECT_FALSE(isAminoAcidName("UNK"));
    EXPECT_EQ(residueNameCode("HIE"), residueNameCode("HIS"));
    EXPECT_EQ(residueNameCode("MSE"), residueNameCode("MET"));
    EXPECT_NE(residueNameCode("ALA"), residueNameCode("GLY"));
    EXPECT_EQ(residueNameCode("UNK"), 0u);
    EXPECT_EQ(residueNameCode(""), 0u);
    EXPECT_NE(residueNameCode("A_LONG_NAME"), 0u);
    EXPECT_NE(residueNameCode("A_LONG_NAME"), residueNameCode("ANOTHER_LONG_NAME"));
}

TEST(ChainRecords, ResiduesOfNoKnownTypeAreNamedOnceWithTheirCounts) {
    auto named = [](const std::string& name) {
        RESIDUE residue;
        residue.name = name;
        residue.name_idx = residueTypeIndex(name);
        residue.addAtom(ATOM("CA", 0));
        return residue;
    };
    const std::vector<RESIDUE> chain = {named("ALA"), named("UNK"), named("MSE"), RESIDUE(), named("SEP"),
                                        named("UNK"), named(""),    named("UNK")};
    {
        CapturedStreams streams;
        warnResiduesOfNoKnownType("decoy.pdb", chain);
        EXPECT_EQ(streams.err(),
                  "WARNING: decoy.pdb: 5 residues of the chain are no amino acid and are scored as of no known "
                  "type: UNK (3), SEP (1), \"\" (1)\n");
    }
    {
        CapturedStreams streams;
        warnResiduesOfNoKnownType("decoy.pdb", {named("ALA"), named("SEP")});
        EXPECT_EQ(streams.err(),
                  "WARNING: decoy.pdb: 1 residue of the chain is no amino acid and is scored as of no known type: "
                  "SEP (1)\n");
    }
    CapturedStreams streams;
    warnResiduesOfNoKnownType("decoy.pdb", {named("ALA"), named("MSE"), RESIDUE()});
    EXPECT_EQ(streams.err(), "");
}

}  // namespace
