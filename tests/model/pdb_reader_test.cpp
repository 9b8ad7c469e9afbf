#include <gtest/gtest.h>

#include "ball_setup.h"
#include "pdb_reader.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::dataFile;
using testing_support::pdbAtom;
using testing_support::TempDir;

namespace {

// Builds PDB text residue by residue; coordinates are derived from the
// serial number so every atom is at a distinct, known place.
class PdbBuilder {
public:
    PdbBuilder& residue(const std::string& name, int number, std::vector<std::string> atoms, char chain = 'A',
                        char altLoc = ' ', const std::string& record = "ATOM") {
        for (const std::string& atom : atoms) {
            ++serial_;
            text_ += pdbAtom(serial_, atom, name, chain, number, serial_, 2.0 * serial_, 0.5, altLoc, record);
        }
        return *this;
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
};

Read readPdb(const std::string& text) {
    TempDir dir;
    std::string path = dir.write("decoy.pdb", text);
    Read r;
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

TEST(PdbReaderTest, ZeroOrNegativeFirstNumberHasNoPlaceholder) {
    for (int first : {0, -3}) {
        Read r = readPdb(PdbBuilder().residue("ALA", first, kBackbone).residue("ALA", first + 1, kBackbone).text());
        EXPECT_EQ(r.first, first);
        EXPECT_EQ(r.residues.size(), 2u);
        EXPECT_EQ(r.residues[0].name, "ALA");
    }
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

TEST(PdbReaderTest, StopsAtResidueWithoutCaOrShortName) {
    struct Case {
        const char* what;
        PdbBuilder pdb;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {"trailing water", PdbBuilder().residue("ALA", 1, kBackbone).residue("HOH", 2, {"O"}, 'A', ' ', "HETATM"),
         {"ALA"}},
        {"ion", PdbBuilder().residue("ALA", 1, kBackbone).residue("ZN", 2, {"ZN"}, 'A', ' ', "HETATM").residue("ALA", 3, kBackbone),
         {"ALA"}},
        {"no CA mid-chain",
         PdbBuilder().residue("ALA", 1, kBackbone).residue("SER", 2, {"N", "C", "O"}).residue("ALA", 3, kBackbone),
         {"ALA"}},
    };
    for (const Case& c : cases) {
        Read r = readPdb(c.pdb.text());
        EXPECT_EQ(names(r.residues), c.kept) << c.what;
    }
}

TEST(PdbReaderTest, MissingBackboneAtomsAreCompletedAtOrigin) {
    Read r = readPdb(PdbBuilder()
                         .residue("GLY", 1, {"N", "CA", "C", "O"})
                         .residue("ALA", 2, {"N", "CA", "C", "O"})
                         .residue("SER", 3, {"N", "CA", "O", "CB"})
                         .residue("THR", 4, {"N", "CA", "C", "CB"})
                         .residue("VAL", 5, {"CA", "C", "CB"})
                         .text());
    ASSERT_EQ(r.residues.size(), 5u);
    EXPECT_FALSE(r.residues[0].hasAtom("CB"));
    ATOM cb = r.residues[1].getAtom("CB");
    EXPECT_EQ(cb.name, "CB");
    EXPECT_EQ(cb.x, 0.0);
    EXPECT_EQ(cb.y, 0.0);
    EXPECT_EQ(r.residues[2].getAtom("C").x, 0.0);
    EXPECT_EQ(r.residues[2].getAtom("C").name, "C");
    EXPECT_FALSE(r.residues[3].hasAtom("O"));  // lacking only O keeps lacking it
    EXPECT_TRUE(r.residues[4].hasAtom("N"));   // lacking O and N: an N at the origin, no O
    EXPECT_EQ(r.residues[4].getAtom("N").x, 0.0);
    EXPECT_FALSE(r.residues[4].hasAtom("O"));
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

TEST(PdbReaderTest, NoStoredResidueGivesEmptyStructure) {
    // First residue numbered 7 but without CA: no placeholders survive.
    Read noCa = readPdb(PdbBuilder().residue("ALA", 7, {"N", "C", "O"}).residue("ALA", 8, kBackbone).text());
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

}  // namespace
