#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ball_setup.h"
#include "pdb_reader.h"
#include "record_builders.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::dataFile;
using testing_support::firstDifference;
using testing_support::lines;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::TempDir;
using testing_support::withoutLinesContaining;

namespace {

// Builds PDB text residue by residue; coordinates are derived from the
// serial number so every atom is at a distinct, known place.
class PdbBuilder {
public:
    PdbBuilder& residue(const std::string& name, int number, std::vector<std::string> atoms, char chain = 'A',
                        char altLoc = ' ', const std::string& record = "ATOM", char insertion = ' ') {
        for (const std::string& atom : atoms) {
            ++serial_;
            std::string line = pdbAtom(serial_, atom, name, chain, number, serial_, 2.0 * serial_, 0.5, altLoc, record);
            line[26] = insertion;  // column 27
            text_ += line;
        }
        return *this;
    }
    PdbBuilder& hetero(const std::string& name, int number, std::vector<std::string> atoms) {
        return residue(name, number, std::move(atoms), 'A', ' ', "HETATM");
    }
    PdbBuilder& line(const std::string& l) {
        text_ += l + "\n";
        return *this;
    }
    std::string text() const { return text_ + "END\n"; }

private:
    std::string text_;
    int serial_ = 0;
};

const std::vector<std::string> kBackbone = {"N", "CA", "C", "O", "CB"};

struct Read {
    int first;
    std::vector<RESIDUE> residues;
    std::string err;
    std::string path;
};

Read readPdb(const std::string& text) {
    TempDir dir;
    std::string path = dir.write("decoy.pdb", text);
    Read r;
    r.path = path;
    CapturedStreams cap;
    r.first = GetConformation(path, r.residues);
    r.err = cap.err();
    return r;
}

std::vector<std::string> names(const std::vector<RESIDUE>& residues) {
    std::vector<std::string> out;
    for (const RESIDUE& r : residues) out.push_back(r.name);
    return out;
}

TEST(PdbReaderTest, NumberingFromOneHasNoPlaceholder) {
    Read r = readPdb(PdbBuilder().residue("ALA", 1, kBackbone).residue("GLY", 2, {"N", "CA", "C", "O"}).text());
    EXPECT_EQ(r.first, 1);
    EXPECT_EQ(names(r.residues), (std::vector<std::string>{"ALA", "GLY"}));
    EXPECT_EQ(r.residues[1].seq, 1);
    EXPECT_EQ(r.residues[1].arrAtoms[0].res_idx, 1);
    EXPECT_NE(r.err.find("protein data read with 1 chains; 2 residues; 9 atoms\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("getConformation done.\n"), std::string::npos);
}

TEST(PdbReaderTest, PlaceholdersBeforeFirstNumberAndInGaps) {
    Read r = readPdb(PdbBuilder().residue("ALA", 5, kBackbone).residue("SER", 10, kBackbone).residue("CYS", 13, kBackbone).text());
    EXPECT_EQ(r.first, 5);
    ASSERT_EQ(r.residues.size(), 13u);
    for (int i : {0, 1, 2, 3, 5, 6, 7, 8, 10, 11}) {
        EXPECT_EQ(r.residues[i].name, "") << i;
        EXPECT_EQ(r.residues[i].seq, -1) << i;
        EXPECT_TRUE(r.residues[i].arrAtoms.empty());
    }
    EXPECT_EQ(r.residues[4].name, "ALA");
    EXPECT_EQ(r.residues[9].name, "SER");
    EXPECT_EQ(r.residues[12].name, "CYS");
    EXPECT_EQ(r.residues[12].seq, 2);
    EXPECT_EQ(r.residues[12].name_idx, 4);
}

TEST(PdbReaderTest, PlaceholdersBeforeTheFirstResidueFollowItsNumber) {
    const struct {
        int first;
        std::size_t placeholders;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {0, 0}, {-3, 0}};
    for (const auto& c : cases) {
        Read r = readPdb(PdbBuilder().residue("SER", c.first, kBackbone).residue("ALA", c.first + 1, kBackbone).text());
        EXPECT_EQ(r.first, c.first);
        ASSERT_EQ(r.residues.size(), c.placeholders + 2) << c.first;
        for (std::size_t i = 0; i < c.placeholders; ++i) EXPECT_EQ(r.residues[i].name, "") << c.first;
        EXPECT_EQ(r.residues[c.placeholders].name, "SER") << c.first;
        EXPECT_EQ(r.residues[c.placeholders].seq, 0) << c.first;
    }
}

TEST(PdbReaderTest, ResiduesWithInsertionCodesAreAppended) {
    // 10, 10A, 10B, 11: the inserted residues follow residue 10 without
    // placeholders and do not shift the numbering of residue 11 either.
    Read r = readPdb(PdbBuilder()
                         .residue("ALA", 10, kBackbone)
                         .residue("SER", 10, kBackbone, 'A', ' ', "ATOM", 'A')
                         .residue("THR", 10, kBackbone, 'A', ' ', "ATOM", 'B')
                         .residue("VAL", 11, kBackbone)
                         .residue("LEU", 13, kBackbone)
                         .text());
    EXPECT_EQ(r.first, 10);
    ASSERT_EQ(r.residues.size(), 15u) << r.err;
    EXPECT_EQ(names(std::vector<RESIDUE>(r.residues.begin() + 9, r.residues.end())),
              (std::vector<std::string>{"ALA", "SER", "THR", "VAL", "", "LEU"}));
    EXPECT_EQ(r.residues[11].seq, 2);
    // Each residue keeps its number and insertion code as read, which is
    // how structures are compared residue by residue.
    const std::pair<int, char> expected[] = {{10, ' '}, {10, 'A'}, {10, 'B'}, {11, ' '}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.residues[9 + i].number, expected[i].first) << i;
        EXPECT_EQ(r.residues[9 + i].insertion, expected[i].second) << i;
    }
    EXPECT_EQ(r.residues[14].number, 13);
}

// Residues in a row under one number and code (184A and 184 written through
// a format without insertion codes) are residues of their own, each with its
// own atoms, even under one name, and keep the code the file gives (blank).
// A run past the 31 codes BALL is given for them is read without harm.
TEST(PdbReaderTest, ResiduesInARowUnderOneNumberAreResiduesOfTheirOwn) {
    Read r = readPdb(PdbBuilder()
                         .residue("VAL", 183, kBackbone)
                         .residue("PHE", 184, kBackbone)
                         .residue("PHE", 184, kBackbone)
                         .residue("GLY", 184, {"N", "CA", "C", "O"})
                         .residue("LEU", 185, kBackbone)
                         .text());
    ASSERT_EQ(r.residues.size(), 187u) << r.err;
    EXPECT_EQ(names(std::vector<RESIDUE>(r.residues.begin() + 182, r.residues.end())),
              (std::vector<std::string>{"VAL", "PHE", "PHE", "GLY", "LEU"}));
    for (std::size_t k = 183; k <= 185; ++k) {
        EXPECT_EQ(r.residues[k].number, 184) << k;
        EXPECT_EQ(r.residues[k].insertion, ' ') << k;
        // Atoms placed at x = serial: each residue holds its own CA.
        EXPECT_NEAR(r.residues[k].getAtom("CA").x, 7.0 + 5 * (static_cast<double>(k) - 183), 1e-4) << k;
    }
    EXPECT_EQ(r.residues[186].number, 185);
    EXPECT_NE(r.err.find(": A 184: this number is held by two or more residues in a row"), std::string::npos)
        << r.err;

    PdbBuilder many;
    for (int k = 0; k < 40; ++k) many.residue("ALA", 7, {"N", "CA", "C"});
    const Read run = readPdb(many.text());
    EXPECT_GE(run.residues.size(), 7u + 30u) << run.err;
    EXPECT_EQ(run.err.find("BALL cannot read"), std::string::npos) << run.err;
}

TEST(PdbReaderTest, NegativeNumbersAreKept) {
    Read r = readPdb(PdbBuilder().residue("ALA", -2, kBackbone).residue("GLY", -1, kBackbone).text());
    ASSERT_EQ(r.residues.size(), 2u) << r.err;
    EXPECT_EQ(r.residues[0].number, -2);
    EXPECT_EQ(r.residues[1].number, -1);
    EXPECT_EQ(r.residues[1].insertion, ' ');
}

TEST(PdbReaderTest, SecondChainIsAppendedWithoutPlaceholders) {
    Read r = readPdb(PdbBuilder()
                         .residue("ALA", 1, kBackbone, 'A')
                         .residue("ARG", 2, kBackbone, 'A')
                         .line("TER")
                         .residue("LYS", 1, kBackbone, 'B')
                         .residue("MET", 2, kBackbone, 'B')
                         .text());
    EXPECT_EQ(names(r.residues), (std::vector<std::string>{"ALA", "ARG", "LYS", "MET"}));
    EXPECT_EQ(r.residues[3].seq, 3);
}

// Waters, ions, ligands and nucleotides are passed over and end nothing; a
// residue of the chain without CA is a numbering gap.  Residue r still sits
// at index r - 1.
TEST(PdbReaderTest, ResiduesOutsideTheChainArePassedOver) {
    struct Case {
        const char* what;
        PdbBuilder pdb;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"trailing water", PdbBuilder().residue("ALA", 1, kBackbone).residue("HOH", 2, {"O"}, 'A', ' ', "HETATM"),
         {"ALA"}},
        {"ion", PdbBuilder().residue("ALA", 1, kBackbone).residue("ZN", 2, {"ZN"}, 'A', ' ', "HETATM").residue("ALA", 3, kBackbone),
         {"ALA", "", "ALA"}},
        {"no CA mid-chain",
         PdbBuilder().residue("ALA", 1, kBackbone).residue("SER", 2, {"N", "C", "O"}).residue("ALA", 3, kBackbone),
         {"ALA", "", "ALA"}},
        // The gap up to a far-numbered water or ligand gets no placeholders.
        {"far-numbered water", PdbBuilder().residue("ALA", 1, kBackbone).residue("GLY", 2, kBackbone).hetero("HOH", 2001, {"O"}),
         {"ALA", "GLY"}},
        {"ligand after a gap", PdbBuilder().residue("ALA", 1, kBackbone).hetero("NAD", 5, {"PA", "O1A"}).residue("ALA", 6, kBackbone),
         {"ALA", "", "", "", "", "ALA"}},
        {"no CA after a gap", PdbBuilder().residue("ALA", 1, kBackbone).residue("SER", 4, {"N", "C", "O"}),
         {"ALA"}},
        {"a nucleic acid before the protein",
         PdbBuilder().residue(" DA", 1, {"P", "C1'", "N9"}, 'X').residue(" DT", 2, {"P", "C1'", "N1"}, 'X').line("TER").residue("ALA", 1, kBackbone).residue("GLY", 2, kBackbone),
         {"ALA", "GLY"}},
        {"a chain after the waters of the one before",
         PdbBuilder().residue("ALA", 1, kBackbone).hetero("HOH", 2, {"O"}).residue("GLY", 1, kBackbone, 'B'),
         {"ALA", "GLY"}},
        {"a ligand with N, CA and C after the chain's TER",
         PdbBuilder().residue("ALA", 1, kBackbone).residue("GLY", 2, kBackbone).line("TER").hetero("SAH", 3, {"N", "CA", "C", "SD"}),
         {"ALA", "GLY"}},
        {"a modified residue inside the chain",
         PdbBuilder().residue("ALA", 1, kBackbone).hetero("MSE", 2, {"N", "CA", "C", "O", "SE"}).residue("ALA", 3, kBackbone),
         {"ALA", "MSE", "ALA"}},
        {"a modified residue that the chain's TER follows",
         PdbBuilder().residue("ALA", 1, kBackbone).hetero("MSE", 2, {"N", "CA", "C", "O"}).hetero("NH2", 3, {"N"}).line("TER"),
         {"ALA", "MSE"}},
        {"a free amino acid after the chain, no TER",
         PdbBuilder().residue("ALA", 1, kBackbone).hetero("HIS", 2, {"N", "CA", "C", "O"}).hetero("HOH", 3, {"O"}).line("TER"),
         {"ALA"}},
    };
    for (const Case& c : cases) {
        Read r = readPdb(c.pdb.text());
        EXPECT_EQ(names(r.residues), c.kept) << c.what;
        EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << c.what << "\n" << r.err;
    }
}

TEST(PdbReaderTest, MissingBackboneAtomsStayAbsent) {
    Read r = readPdb(PdbBuilder()
                         .residue("GLY", 1, {"N", "CA", "C", "O"})
                         .residue("ALA", 2, {"N", "CA", "C", "O"})
                         .residue("SER", 3, {"N", "CA", "O", "CB"})
                         .residue("THR", 4, {"N", "CA", "C", "CB"})
                         .residue("VAL", 5, {"CA", "C", "CB"})
                         .text());
    ASSERT_EQ(r.residues.size(), 5u);
    const std::vector<std::vector<std::string>> held = {
        {"N", "CA", "C", "O"}, {"N", "CA", "C", "O"}, {"N", "CA", "O", "CB"}, {"N", "CA", "C", "CB"}, {"CA", "C", "CB"}};
    for (std::size_t k = 0; k < held.size(); ++k) {
        std::vector<std::string> atoms;
        for (const ATOM& atom : r.residues[k].arrAtoms) atoms.push_back(atom.name);
        EXPECT_EQ(atoms, held[k]) << k;
    }
    EXPECT_FALSE(r.residues[1].hasAtom(AT_CB));
    EXPECT_EQ(r.residues[1].findAtom(AT_CB), nullptr);
    const ATOM absent = r.residues[1].getAtom("CB");
    EXPECT_FALSE(absent.present());
    EXPECT_FALSE(r.residues[2].hasAtom(AT_C));
    EXPECT_FALSE(r.residues[4].hasAtom(AT_N));
    EXPECT_FALSE(r.residues[4].hasAtom(AT_O));
}

// Presence is what the file gives, not where: an atom at (0, 0, 0) is real.
TEST(PdbReaderTest, AnAtomAtTheOriginIsPresent) {
    Read r = readPdb(pdbAtom(1, "N", "ALA", 'A', 1, 0.0, 0.0, 0.0) + pdbAtom(2, "CA", "ALA", 'A', 1, 1.4, 0.0, 0.0) +
                     pdbAtom(3, "C", "ALA", 'A', 1, 2.0, 1.3, 0.0) + "END\n");
    ASSERT_EQ(r.residues.size(), 1u);
    ASSERT_TRUE(r.residues[0].hasAtom(AT_N));
    EXPECT_TRUE(r.residues[0].getAtom(AT_N).present());
    EXPECT_EQ(r.residues[0].findAtom(AT_N)->x, 0.0);
    EXPECT_FALSE(r.residues[0].hasAtom(AT_CB));
}

TEST(PdbReaderTest, KeepsOnlyBackboneAndAmideHydrogenNames) {
    Read r = readPdb(PdbBuilder().residue("ALA", 1, {"N", "CA", "C", "O", "CB", "H", "HN", "NH", "OG"}).text());
    ASSERT_EQ(r.residues.size(), 1u);
    EXPECT_FALSE(r.residues[0].hasAtom("H"));
    EXPECT_FALSE(r.residues[0].hasAtom("OG"));
    EXPECT_EQ(r.residues[0].atomMap[AT_HN], r.residues[0].getAtomIndex("HN"));
    EXPECT_TRUE(r.residues[0].hasAtom("NH"));
    EXPECT_EQ(r.residues[0].arrAtoms.size(), 7u);
}

// A C-terminal oxygen under a force-field name is the O of an amino acid
// that has none: OC1 (AMBER), OT1 (CHARMM), O1 (GROMOS); the second oxygen
// is not kept, as OXT is not.
TEST(PdbReaderTest, CTerminalOxygensUnderForceFieldNames) {
    for (const char* first : {"OC1", "OT1", "O1"}) {
        const std::string second = std::string(first).replace(std::string(first).size() - 1, 1, "2");
        Read r = readPdb(PdbBuilder()
                             .residue("ALA", 1, kBackbone)
                             .residue("ALA", 2, {"N", "CA", "C", first, "CB", second})
                             .hetero("XYZ", 3, {"O1"})
                             .text());
        ASSERT_EQ(r.residues.size(), 2u) << first;
        EXPECT_EQ(names(r.residues), (std::vector<std::string>{"ALA", "ALA"}));
        ASSERT_TRUE(r.residues[1].hasAtom("O")) << first;
        EXPECT_NEAR(r.residues[1].getAtom("O").x, 9.0, 1e-4) << first;  // serial 9
        std::vector<std::string> atoms;
        for (const ATOM& atom : r.residues[1].arrAtoms) atoms.push_back(atom.name);
        EXPECT_EQ(atoms, (std::vector<std::string>{"N", "CA", "C", "O", "CB"})) << first;
    }
    // With an O of its own, OC1 is not read.
    Read own = readPdb(PdbBuilder().residue("ALA", 1, {"N", "CA", "C", "OC1", "O"}).text());
    ASSERT_EQ(own.residues.size(), 1u);
    EXPECT_NEAR(own.residues[0].getAtom("O").x, 5.0, 1e-4);
    // An OC1 whose coordinate is no number is absent with the warning, as
    // any atom the reader reads: not placed at the origin as the O.
    std::string overflow;
    for (const std::string& line : lines(PdbBuilder().residue("ALA", 1, {"N", "CA", "C", "OC1"}).text())) {
        std::string record = line;
        if (record.size() > 38 && record.compare(12, 4, " OC1") == 0) record.replace(30, 8, "********");
        overflow += record + "\n";
    }
    Read absent = readPdb(overflow);
    ASSERT_EQ(absent.residues.size(), 1u);
    EXPECT_FALSE(absent.residues[0].hasAtom("O"));
    EXPECT_NE(absent.err.find(": line 4: atom OC1 of residue ALA 1 of chain A has a non-finite coordinate; "
                              "treated as absent"),
              std::string::npos)
        << absent.err;
}

TEST(PdbReaderTest, CoordinatesAreRead) {
    Read r = readPdb(PdbBuilder().residue("ALA", 1, kBackbone).text());
    ATOM ca = r.residues[0].getAtom("CA");  // serial 2
    EXPECT_NEAR(ca.x, 2.0, 1e-4);
    EXPECT_NEAR(ca.y, 4.0, 1e-4);
    EXPECT_NEAR(ca.z, 0.5, 1e-4);
}

TEST(PdbReaderTest, AlternateLocationsKeepFirstPresent) {
    const std::vector<std::string> backbone = {"N", "CA", "C", "O"};
    // Residue 2 holds only B and C alternates; residue 3 A and B.  Atoms are
    // placed at x = serial number, so SER's first CA is at 6, LEU's at 14.
    Read r = readPdb(PdbBuilder()
                         .residue("ALA", 1, backbone)
                         .residue("SER", 2, backbone, 'A', 'B')
                         .residue("SER", 2, backbone, 'A', 'C')
                         .residue("LEU", 3, backbone, 'A', 'A')
                         .residue("LEU", 3, backbone, 'A', 'B')
                         .residue("GLY", 4, backbone)
                         .text());
    ASSERT_EQ(names(r.residues), (std::vector<std::string>{"ALA", "SER", "LEU", "GLY"})) << r.err;
    EXPECT_NEAR(r.residues[1].getAtom("CA").x, 6.0, 1e-4);
    EXPECT_NEAR(r.residues[2].getAtom("CA").x, 14.0, 1e-4);
}

TEST(PdbReaderTest, AlternateResidueTypesKeepTheFirst) {
    // An 'A' PRO and a 'B' SER at position 2: one residue, the PRO, whose CB
    // is serial 9.
    Read r = readPdb(PdbBuilder()
                         .residue("ALA", 1, {"N", "CA", "C", "O"})
                         .residue("PRO", 2, {"N", "CA", "C", "O", "CB", "CG", "CD"}, 'A', 'A')
                         .residue("SER", 2, {"N", "CA", "C", "O", "CB", "OG"}, 'A', 'B')
                         .residue("GLY", 3, {"N", "CA", "C", "O"})
                         .text());
    ASSERT_EQ(names(r.residues), (std::vector<std::string>{"ALA", "PRO", "GLY"})) << r.err;
    EXPECT_NEAR(r.residues[1].getAtom("CB").x, 9.0, 1e-4);
    EXPECT_EQ(r.residues[2].seq, 2);
}

TEST(PdbReaderTest, MissingFile) {
    std::vector<RESIDUE> residues(3);
    CapturedStreams cap;
    EXPECT_EQ(GetConformation("/nonexistent/x.pdb", residues), -1);
    EXPECT_TRUE(residues.empty());
    EXPECT_EQ(cap.err(), "Can not find protein file /nonexistent/x.pdb\n");
}

TEST(PdbReaderTest, ResiduesWithoutCaBeforeTheChainAreSkipped) {
    struct Case {
        const char* what;
        PdbBuilder pdb;
        int first;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"ACE cap numbered 0", PdbBuilder().hetero("ACE", 0, {"C", "O", "CH3"}).residue("THR", 1, kBackbone).residue("ALA", 2, kBackbone),
         1, {"THR", "ALA"}},
        // The first stored residue's number places it, not the cap's.
        {"cap before a chain from 3", PdbBuilder().hetero("ACE", 1, {"C", "O", "CH3"}).residue("THR", 3, kBackbone),
         3, {"", "", "THR"}},
        {"cap numbered like the chain", PdbBuilder().hetero("ACE", 5, {"C", "O", "CH3"}).residue("THR", 5, kBackbone),
         5, {"", "", "", "", "THR"}},
        {"water and cap first", PdbBuilder().hetero("HOH", 900, {"O"}).hetero("ACE", 0, {"C", "O"}).residue("THR", 1, kBackbone),
         1, {"THR"}},
        // Inside the chain, a residue without CA is a gap.
        {"cap, chain, no CA", PdbBuilder().hetero("ACE", 0, {"C", "O"}).residue("THR", 1, kBackbone).residue("SER", 2, {"N", "C"}).residue("ALA", 3, kBackbone),
         1, {"THR", "", "ALA"}},
    };
    for (const Case& c : cases) {
        Read r = readPdb(c.pdb.text());
        EXPECT_EQ(r.first, c.first) << c.what;
        EXPECT_EQ(names(r.residues), c.kept) << c.what;
        // The skipped residues are not counted: the first stored one is 0.
        const std::size_t at = static_cast<std::size_t>(c.first > 1 ? c.first - 1 : 0);
        ASSERT_LT(at, r.residues.size()) << c.what;
        EXPECT_EQ(r.residues[at].seq, 0) << c.what;
        EXPECT_EQ(r.residues[at].arrAtoms[0].res_idx, 0) << c.what;
    }
}

TEST(PdbReaderTest, NoStoredResidueGivesEmptyStructure) {
    // Numbered from 7, but no residue has a CA: no placeholders are left.
    Read noCa = readPdb(PdbBuilder().residue("ALA", 7, {"N", "C", "O"}).hetero("HOH", 8, {"O"}).text());
    EXPECT_TRUE(noCa.residues.empty());
    Read ion = readPdb(PdbBuilder().residue("NA", 3, {"NA"}, 'A', ' ', "HETATM").text());
    EXPECT_TRUE(ion.residues.empty());
    Read empty = readPdb("");
    EXPECT_TRUE(empty.residues.empty());
}

TEST(PdbReaderTest, RealStructures) {
    ensureBallDataPath();
    std::vector<RESIDUE> residues;
    {
        CapturedStreams cap;
        EXPECT_EQ(GetConformation(dataFile("bpti.pdb"), residues), 1);
    }
    ASSERT_EQ(residues.size(), 58u);
    EXPECT_EQ(residues[0].name, "ARG");
    EXPECT_EQ(residues[57].name, "ALA");
    for (const RESIDUE& r : residues) EXPECT_TRUE(r.hasAtom("CA"));

    // A deposited entry with a CRYST1 record; its first chain starts at 5.
    CapturedStreams cap;
    EXPECT_EQ(GetConformation(dataFile("1s40_cryst1.pdb"), residues), 5);
    EXPECT_EQ(residues[3].name, "");
    EXPECT_EQ(residues[4].name, "LYS");
    EXPECT_GT(residues.size(), 100u);
}

// Lactate dehydrogenase 3ldh chain A (Debian's theseus-examples), its ACE
// cap and residues 1-100 with backbone and CB atoms; 21 and 82 are missing.
TEST(PdbReaderTest, RealChainWithAnAceCapReadsAsWithoutTheCap) {
    const std::string text = readFile(dataFile("ldh_3ldh_A_ace_cap.pdb"));
    ASSERT_NE(text.find("HETATM    1  C   ACE A   0"), std::string::npos);
    Read capped = readPdb(text);
    Read bare = readPdb(withoutLinesContaining(text, " ACE "));
    EXPECT_EQ(capped.first, 1);
    EXPECT_EQ(bare.first, 1);
    EXPECT_EQ(firstDifference(capped.residues, bare.residues), "");
    ASSERT_EQ(capped.residues.size(), 100u);
    EXPECT_EQ(capped.residues[0].name, "THR");
    EXPECT_EQ(capped.residues[0].seq, 0);
    EXPECT_EQ(capped.residues[20].name, "");
    EXPECT_EQ(capped.residues[99].name, "ALA");
    EXPECT_EQ(capped.residues[99].seq, 97);
}

// bpti with a water numbered 2001 after its chain, as deposited entries
// number their waters.
TEST(PdbReaderTest, RealChainFollowedByAFarNumberedWaterReadsAsWithoutIt) {
    const std::string text = readFile(dataFile("bpti.pdb"));
    const std::size_t end = text.find("END");
    ASSERT_NE(end, std::string::npos);
    const std::string watered =
        text.substr(0, end) + pdbAtom(2086, "O", "HOH", 'I', 2001, 20.0, 95.0, 3.0, ' ', "HETATM") + text.substr(end);
    Read plain = readPdb(text);
    Read water = readPdb(watered);
    EXPECT_NE(water.err.find(" chains; 59 residues;"), std::string::npos) << water.err;
    EXPECT_EQ(water.first, 1);
    ASSERT_EQ(plain.residues.size(), 58u);
    EXPECT_EQ(firstDifference(water.residues, plain.residues), "");
}

// Nine jumps from -999 to 9999 (10,997 placeholders each) and one from
// -999 to 19 or 20 (1,017 or 1,018): 99,990 placeholders are read, 99,991
// are refused.
TEST(PdbReaderTest, PlaceholderBoundIsTenTimesTheLargestResidueNumber) {
    const std::string chains = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int last : {19, 20}) {
        std::string text;
        for (int i = 0; i < 18; ++i) text += pdbAtom(i + 1, "CA", "ALA", chains[i], i % 2 ? 9999 : -999, i, 0, 0);
        text += pdbAtom(19, "CA", "ALA", 'Z', -999, 0, 0, 0);
        text += pdbAtom(20, "CA", "ALA", 'Z', last, 0, 0, 0);
        Read r = readPdb(text);
        if (last == 19) {
            EXPECT_EQ(r.residues.size(), 99990u + 20u);
            EXPECT_EQ(r.first, -999);
            EXPECT_EQ(r.err.find("placeholders"), std::string::npos);
        } else {
            EXPECT_TRUE(r.residues.empty());
            EXPECT_EQ(r.first, -1);
            EXPECT_NE(r.err.find(": residue ALA 20 of chain Z would bring the empty placeholders for numbering gaps "
                                 "past 99990; decoy skipped\n"),
                      std::string::npos)
                << r.err;
        }
    }
}

// BALL reads lines into a fixed buffer and stops reading the file at a
// longer one; the atoms after it are lost, which costs a warning.
TEST(PdbReaderTest, ALineLongerThanBallReadsIsReported) {
    Read r = readPdb(PdbBuilder()
                         .residue("ALA", 1, kBackbone)
                         .line("REMARK " + std::string(300, 'x'))
                         .residue("GLY", 2, kBackbone)
                         .text());
    EXPECT_EQ(names(r.residues), std::vector<std::string>{"ALA"});
    EXPECT_NE(r.err.find("WARNING: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("decoy.pdb: line 6 is longer than BALL reads; nothing after it was read\n"),
              std::string::npos)
        << r.err;
}

// Secondary-structure records change nothing read: a file reads as it does
// without them.  BALL leaks what it makes of them in some malformed files
// (a sheet record before a matrix record: a fuzzed decoy), which the
// sanitizer build of this test would report.
TEST(PdbReaderTest, SecondaryStructureRecordsAreIgnored) {
    const std::string chain = PdbBuilder().residue("ALA", 1, kBackbone).residue("GLY", 2, kBackbone).text();
    struct Case {
        std::string records, without;
    };
    const std::vector<Case> cases = {
        {"HELIX    1  H1 ALA A    1  GLY A    2  1\n"
         "SHEET    1  S1 2 ALA A   1  GLY A   2  0\n"
         "TURN     1  T1 ALA A   1  GLY A   2\n",
         ""},
        {"SHEET \nMTRIX3\n", "MTRIX3\n"},
        {"HELIX \nMTRIX3\n", "MTRIX3\n"},
        {"TURN  \nMTRIX3\n", "MTRIX3\n"},
    };
    for (const Case& c : cases) {
        const Read with = readPdb(c.records + chain), without = readPdb(c.without + chain);
        EXPECT_EQ(names(with.residues), names(without.residues)) << c.records;
        ASSERT_EQ(with.residues.size(), without.residues.size()) << c.records;
        for (std::size_t k = 0; k < with.residues.size(); ++k)
            EXPECT_EQ(with.residues[k].getAtom("CA").x, without.residues[k].getAtom("CA").x) << c.records;
    }
    EXPECT_EQ(names(readPdb(cases[0].records + chain).residues), (std::vector<std::string>{"ALA", "GLY"}));
}

}  // namespace

// BALL prints "Space Group "Q 99 99 99 " unknown" on standard output, where
// it would land among the result lines.  It reaches standard error as a
// warning naming the file; the structure reads as without the record, and
// standard output is the caller's again once the reader returns.
TEST(PdbReaderTest, WhatBallPrintsWhileReadingGoesToStandardError) {
    ensureBallDataPath();
    const std::string chain = PdbBuilder().residue("ALA", 1, kBackbone).residue("GLY", 2, kBackbone).text();
    TempDir dir;
    const std::string path =
        dir.write("cryst.pdb", "CRYST1   50.000   50.000   50.000  90.00  90.00  90.00 Q 99 99 99     1\n" + chain);
    std::vector<RESIDUE> residues;
    CapturedStreams cap;
    EXPECT_EQ(GetConformation(path, residues), 1);
    std::cout << "after";
    EXPECT_EQ(cap.out(), "after");
    EXPECT_NE(cap.err().find("WARNING: " + path + ": BALL: Space Group \"Q 99 99 99 \" unknown\n"),
              std::string::npos)
        << cap.err();
    EXPECT_EQ(firstDifference(residues, readPdb(chain).residues), "");
}

std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// A coordinate field reading "nan" or "inf" would make a NaN atom, which in
// dDFIRE would make its residue's bounding sphere NaN and drop the pairs of
// the residue's other atoms too; "1.0e30" is finite but overflows the
// single-precision geometry (tarqe_electro would print "Energy= nan").
// Such an atom is absent: the file reads as it does without that line,
// with one warning naming the line.  A residue whose CA goes that way reads
// as missing from the file (a gap), not as the end of the chain.
TEST(PdbReaderTest, AnAtomWithANonFiniteOrHugeCoordinateReadsAsAbsent) {
    // Lines 1-5 ALA 1, 6-11 SER 2 (N CA C O CB CG), 12-15 GLY 3.
    const std::vector<std::string> base = lines(PdbBuilder()
                                                    .residue("ALA", 1, kBackbone)
                                                    .residue("SER", 2, {"N", "CA", "C", "O", "CB", "CG"})
                                                    .residue("GLY", 3, {"N", "CA", "C", "O"})
                                                    .text());
    struct Case {
        const char* what;
        std::vector<int> lines;  // 1-based lines whose coordinate becomes `field`
        int axis;
        std::string field;
        std::vector<int> absent;  // the lines the file reads as without
        std::string warning;      // the first warning, after the file name
        std::size_t warnings;
    };
    const std::string serCB = ": line 10: atom CB of residue SER 2 of chain A has a non-finite coordinate; "
                              "treated as absent\n";
    const std::string serCBHuge = ": line 10: atom CB of residue SER 2 of chain A has a coordinate of magnitude "
                                  "100000 or more; treated as absent\n";
    const Case cases[] = {
        {"x nan", {10}, 0, "     nan", {10}, serCB, 1},
        {"y inf", {10}, 1, "     inf", {10}, serCB, 1},
        {"z -inf", {10}, 2, "    -inf", {10}, serCB, 1},
        {"x NaN", {10}, 0, "     NaN", {10}, serCB, 1},
        {"z beyond single precision", {10}, 2, "   1e300", {10}, serCB, 1},
        {"z 1.0e30", {10}, 2, "  1.0e30", {10}, serCBHuge, 1},
        {"y -1e+30", {10}, 1, "  -1e+30", {10}, serCBHuge, 1},
        {"x 100000, the limit", {10}, 0, "100000.0", {10}, serCBHuge, 1},
        {"x -100000", {10}, 0, "-100000.", {10}, serCBHuge, 1},
        {"CA 1.0e30 mid-chain", {7}, 1, "  1.0e30", {6, 7, 8, 9, 10, 11},
         ": line 7: atom CA of residue SER 2 of chain A has a coordinate of magnitude 100000 or more; treated as "
         "absent\n",
         1},
        {"CA mid-chain", {7}, 0, "     nan", {6, 7, 8, 9, 10, 11},
         ": line 7: atom CA of residue SER 2 of chain A has a non-finite coordinate; treated as absent\n", 1},
        // CG is not kept: nothing to warn about.
        {"every atom of a residue", {6, 7, 8, 9, 10, 11}, 1, "     nan", {6, 7, 8, 9, 10, 11},
         ": line 6: atom N of residue SER 2 of chain A has", 5},
        {"CA of the first residue", {2}, 0, "     inf", {1, 2, 3, 4, 5}, ": line 2: atom CA of residue ALA 1 of", 1},
        {"CA of the last residue", {13}, 0, "     nan", {12, 13, 14, 15}, ": line 13: atom CA of residue GLY 3 of", 1},
        {"side-chain atom", {11}, 0, "     nan", {11}, "", 0},
    };
    for (const Case& c : cases) {
        std::vector<std::string> poisoned = base, without;
        for (int line : c.lines) poisoned[line - 1].replace(30 + 8 * c.axis, 8, c.field);
        for (std::size_t i = 0; i < base.size(); ++i)
            if (std::find(c.absent.begin(), c.absent.end(), static_cast<int>(i) + 1) == c.absent.end())
                without.push_back(base[i]);
        const Read r = readPdb(joined(poisoned)), expected = readPdb(joined(without));
        EXPECT_EQ(r.first, expected.first) << c.what;
        EXPECT_EQ(firstDifference(r.residues, expected.residues), "") << c.what;
        for (const RESIDUE& residue : r.residues)
            for (const ATOM& atom : residue.arrAtoms)
                EXPECT_TRUE(isUsablePosition(atom.x, atom.y, atom.z)) << c.what << ": " << atom.name;
        EXPECT_EQ(testing_support::countOccurrences(r.err, "; treated as absent\n"), c.warnings)
            << c.what << "\n" << r.err;
        if (c.warnings > 0) {
            EXPECT_NE(r.err.find("WARNING: "), std::string::npos) << c.what;
            EXPECT_NE(r.err.find("decoy.pdb" + c.warning), std::string::npos) << c.what << "\n" << r.err;
        }
        EXPECT_EQ(r.err.find("reading stops"), std::string::npos) << c.what << "\n" << r.err;
    }
    // Nothing is lost around the absent CA: SER 2 becomes a placeholder.
    std::vector<std::string> noCA = base;
    noCA[6].replace(30, 8, "     nan");
    EXPECT_EQ(names(readPdb(joined(noCA)).residues), (std::vector<std::string>{"ALA", "", "GLY"}));
    // Just under the limit an atom is kept as it reads.
    std::vector<std::string> far = base;
    far[9].replace(30, 8, "99999.99");
    far[9].replace(38, 8, "-99999.9");
    const Read kept = readPdb(joined(far));
    EXPECT_EQ(kept.err.find("treated as absent"), std::string::npos) << kept.err;
    ASSERT_EQ(kept.residues.size(), 3u);
    const ATOM cb = kept.residues[1].getAtom("CB");
    EXPECT_EQ(cb.x, static_cast<double>(99999.99f));
    EXPECT_EQ(cb.y, static_cast<double>(-99999.9f));
}

// A z cut short by the end of the line ("   2" where "   2.617" was) is no
// number in an ATOM record and in a HETATM record alike.  Reaching BALL a
// second time, padded with blanks, the HETATM record would read its z as 2.
TEST(PdbReaderTest, ACoordinateCutShortReadsAsAbsentInEitherRecord) {
    for (const std::string record : {"ATOM", "HETATM"}) {
        // Lines 1-5 ALA 1, 6-10 MSE 2, 11-14 GLY 3.
        const std::vector<std::string> base = lines(PdbBuilder()
                                                        .residue("ALA", 1, kBackbone)
                                                        .residue("MSE", 2, kBackbone, 'A', ' ', record)
                                                        .residue("GLY", 3, {"N", "CA", "C", "O"})
                                                        .text());
        std::vector<std::string> cut = base, without = base;
        cut[9].resize(50);
        without.erase(without.begin() + 9);
        const Read r = readPdb(joined(cut)), expected = readPdb(joined(without));
        ASSERT_EQ(expected.residues.size(), 3u) << record;
        EXPECT_EQ(firstDifference(r.residues, expected.residues), "") << record;
        EXPECT_NE(r.err.find("decoy.pdb: line 10: atom CB of residue MSE 2 of chain A has a non-finite coordinate; "
                             "treated as absent\n"),
                  std::string::npos)
            << record << "\n" << r.err;
    }
}

// The limit itself, in either direction, is out; NaN and infinities are.
TEST(PdbReaderTest, UsablePositionsAreFiniteAndUnderTheLimit) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    const struct {
        double x, y, z;
        bool usable;
    } cases[] = {
        {0, 0, 0, true},          {99999.99, -99999.99, 1, true}, {1e5, 0, 0, false},   {0, -1e5, 0, false},
        {0, 0, 1.0e30, false},    {-1.0e30, 0, 0, false},         {nan, 0, 0, false},   {0, inf, 0, false},
        {0, 0, -inf, false},      {1e-300, -1e-300, 0, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isUsablePosition(c.x, c.y, c.z), c.usable) << c.x << " " << c.y << " " << c.z;
}

namespace {

// A builder's ATOM records without the END it closes the file with.
std::string recordsOf(const PdbBuilder& pdb) {
    const std::string text = pdb.text();
    return text.substr(0, text.size() - 4);
}

// Prediction servers write the model serial anywhere after the tag
// (`MODEL  1`); BALL reads it from columns 11-14 only and, reading 0 there,
// drops every atom.  Each variant reads the first model of the file, the
// same as its ATOM records alone, whatever its serial and whatever follows.
TEST(PdbReaderTest, AnyModelRecordStartsAModelAndTheFirstIsRead) {
    const std::string first = recordsOf(PdbBuilder().residue("ALA", 1, kBackbone).residue("GLY", 2, kBackbone));
    // Another chain and other places: read with or instead of the first,
    // it changes the residues.
    const std::string second = recordsOf(
        PdbBuilder().residue("SER", 1, kBackbone).residue("THR", 2, kBackbone).residue("VAL", 3, kBackbone).residue(
            "LEU", 4, kBackbone));
    const Read plain = readPdb(first + "END\n");
    ASSERT_EQ(names(plain.residues), (std::vector<std::string>{"ALA", "GLY"}));
    const std::string server = "PFRMAT TS\nTARGET T0999\nAUTHOR 1234-5678-9000\nMETHOD a method\nREMARK a remark\n";
    struct Case {
        const char* what;
        std::string text;
    };
    const Case cases[] = {
        {"standard serial, two models",
         "MODEL        1\n" + first + "ENDMDL\nMODEL        2\n" + second + "ENDMDL\nEND\n"},
        {"server file, one model", server + "MODEL  1\nPARENT N/A\n" + first + "TER\nEND\n"},
        {"server file, two models",
         server + "MODEL  1\nPARENT N/A\n" + first + "TER\nENDMDL\nMODEL  2\nPARENT 1abc_A\n" + second +
             "TER\nENDMDL\nEND\n"},
        {"MODEL 1", "MODEL 1\n" + first + "ENDMDL\nMODEL 2\n" + second + "ENDMDL\n"},
        {"MODEL    1", "MODEL    1\n" + first + "ENDMDL\nMODEL    2\n" + second + "ENDMDL\n"},
        {"no serial", "MODEL\n" + first + "ENDMDL\nMODEL\n" + second + "ENDMDL\n"},
        {"no serial, trailing blanks", "MODEL     \n" + first + "ENDMDL\nMODEL     \n" + second + "ENDMDL\n"},
        {"tab before the serial", "MODEL\t1\n" + first + "ENDMDL\nMODEL\t2\n" + second + "ENDMDL\n"},
        {"serial that is no number", "MODEL  A\n" + first + "ENDMDL\nMODEL  B\n" + second + "ENDMDL\n"},
        // A server's fourth model alone in its file, and models numbered
        // downwards: the first in the file is read.
        {"only model 4", "MODEL        4\n" + first + "ENDMDL\nEND\n"},
        {"models 2 then 1", "MODEL        2\n" + first + "ENDMDL\nMODEL        1\n" + second + "ENDMDL\n"},
        // The end of a model that never began ends nothing.
        {"ENDMDL before any MODEL", "ENDMDL\n" + first + "END\n"},
        // Bonds are not read: a CONECT record BALL cannot parse would end
        // the reading there.
        {"CONECT record", "CONECT\n" + first + "CONECT    1    2\nEND\n"},
    };
    for (const Case& c : cases) {
        const Read r = readPdb(c.text);
        EXPECT_EQ(r.first, 1) << c.what;
        EXPECT_EQ(firstDifference(r.residues, plain.residues), "") << c.what << "\n" << r.err;
        EXPECT_EQ(r.err.find("WARNING"), std::string::npos) << c.what << "\n" << r.err;
    }
}

// A file with ATOM records but no residue the reader keeps says why, in one
// line naming it, before the caller's "Empty Protein file".
TEST(PdbReaderTest, AFileWithNothingKeptSaysWhy) {
    struct Case {
        const char* what;
        std::string text;
        std::string reason;
    };
    const Case cases[] = {
        {"lower-case atom names",
         PdbBuilder().residue("ALA", 1, {"n", "ca", "c", "o"}).residue("GLY", 2, {"n", "ca", "c", "o"}).text(),
         "no atom is named \"CA\" (atom names are read as written: \"ca\" is not \"CA\"); 2 residues read: ALA, "
         "GLY"},
        {"a ligand holding N, CA and C",
         PdbBuilder().hetero("SAH", 1, {"N", "CA", "C", "SD"}).hetero("HOH", 2, {"O"}).text(),
         "no residue with a CA belongs to a protein chain (residues of HETATM records only count inside a chain "
         "of ATOM records); 2 residues read: SAH, HOH"},
        {"nucleic acid",
         PdbBuilder().residue(" DA", 1, {"P", "OP1", "C1'", "N9"}).residue(" DT", 2, {"P", "OP1", "C1'", "N1"}).text(),
         "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 2 residues read: DA, DT"},
        {"a ligand", PdbBuilder().hetero("HEM", 1, {"FE", "NA", "NB", "C1A"}).text(),
         "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 1 residue read: HEM"},
        {"waters", PdbBuilder().hetero("HOH", 1, {"O"}).hetero("HOH", 2, {"O"}).hetero("HOH", 3, {"O"}).text(),
         "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 3 residues read: HOH"},
        {"a cap, then an ion", PdbBuilder().hetero("ACE", 0, {"C", "O", "CH3"}).hetero("NA", 1, {"NA"}).text(),
         "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 2 residues read: ACE, NA"},
        {"atoms after the end of the file",
         "HEADER    A HEADER\nEND\n" + PdbBuilder().residue("ALA", 1, kBackbone).text(),
         "its 5 ATOM and HETATM records all lie outside the first model"},
        {"no atom record", "HEADER    A HEADER ALONE\nEND\n", "the file holds no ATOM or HETATM record"},
        // BALL marks the residue it read last as the record's, read or not:
        // with none read yet, it follows a null pointer (a fuzzed decoy).
        // Counted once, though BALL reads it as an ATOM record too.
        {"a HETATM record BALL cannot read, first", "HETATM" + std::string(55, '7') + "\n",
         "BALL made no residue of its 1 ATOM or HETATM record"},
    };
    for (const Case& c : cases) {
        const Read r = readPdb(c.text);
        EXPECT_TRUE(r.residues.empty()) << c.what;
        EXPECT_NE(r.err.find("WARNING: " + r.path + ": no residue kept: " + c.reason + "\n"), std::string::npos)
            << c.what << "\n" << r.err;
        EXPECT_EQ(testing_support::countOccurrences(r.err, "no residue kept"), 1u) << c.what << "\n" << r.err;
    }
    // A file that keeps a residue gets no such line.
    EXPECT_EQ(readPdb(PdbBuilder().residue("ALA", 1, kBackbone).hetero("HOH", 2, {"O"}).text()).err.find("no residue"),
              std::string::npos);
}

}  // namespace
