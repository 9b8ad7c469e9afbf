#include <gtest/gtest.h>

#include <cstring>

#include <algorithm>
#include <cmath>
#include <functional>
#include <sstream>

#include "pdb_reader.h"
#include "record_builders.h"
#include "structure_formats.h"
#include "test_support.h"

using testing_support::atomAt;
using testing_support::residueOf;
using testing_support::CapturedStreams;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::TempDir;

namespace {

// ---------------------------------------------------------------- helpers

// A "simple" line is a PDB ATOM line read one column to the right for the
// atom name; pdbAtom writes names of up to three letters from column 14.
std::string simpleLine(const std::string& atom, const std::string& residue, int number, double x = 1.0,
                       double y = 2.0, double z = 3.0) {
    return pdbAtom(1, atom, residue, 'A', number, x, y, z);
}

std::string simpleResidue(const std::string& residue, int number, const std::vector<std::string>& atoms) {
    std::string text;
    for (const std::string& atom : atoms) text += simpleLine(atom, residue, number, number, 10.0 + number, 0.5);
    return text;
}

std::vector<std::string> atomNames(const RESIDUE& residue) {
    std::vector<std::string> names;
    for (const ATOM& atom : residue.arrAtoms) names.push_back(atom.name);
    return names;
}

// What a reader left behind: its result, the first residue number (the
// "simple" reader only), the residues, the reason it gave the caller for
// an empty structure (when asked) and its standard error.
struct Read {
    int result = 0;
    int first = 12345;
    std::vector<RESIDUE> residues;
    std::string why = "not set";
    std::string err;
};

template <typename Reader>
Read readWith(const std::string& content, Reader reader) {
    TempDir dir;
    const std::string path = dir.write("decoy", content);
    Read read;
    CapturedStreams streams;
    read.result = reader(path, read);
    read.err = streams.err();
    return read;
}

Read readSimple(const std::string& content) {
    return readWith(content, [](const std::string& path, Read& r) {
        return GetConformationTarqe(path, r.first, r.residues);
    });
}

// The "simple" reader asked for its reason, as the decoy loop asks, naming
// the decoy `label`; the structure it fills is not empty before.
Read readSimpleWithReason(const std::string& content, const std::string& label = std::string()) {
    return readWith(content, [&label](const std::string& path, Read& r) {
        r.residues.resize(2);
        return GetConformationTarqe(path, r.first, r.residues, &r.why, label);
    });
}

Read readPlain(const std::string& content) {
    return readWith(content, [](const std::string& path, Read& r) { return GetConformationPlain(path, r.residues); });
}

// ------------------------------------------------------------ "simple" reader

TEST(SimpleFormat, TwoResiduesCountOnlyReadAtoms) {
    Read r = readSimple(simpleResidue("ALA", 10, {"N", "CA", "C", "O"}) +
                        simpleResidue("GLY", 11, {"N", "CA", "C", "O"}));
    EXPECT_EQ(6, r.result);  // N, C, O of each residue
    EXPECT_EQ(10, r.first);
    ASSERT_EQ(2u, r.residues.size());
    EXPECT_EQ("ALA", r.residues[0].name);
    EXPECT_EQ(0, r.residues[0].name_idx);
    EXPECT_EQ(0, r.residues[0].seq);
    // The ALA's missing CB stays absent.
    EXPECT_EQ((std::vector<std::string>{"N", "CA", "C", "O"}), atomNames(r.residues[0]));
    EXPECT_EQ("GLY", r.residues[1].name);
    EXPECT_EQ(1, r.residues[1].seq);
    EXPECT_EQ((std::vector<std::string>{"N", "CA", "C", "O"}), atomNames(r.residues[1]));
    // Coordinates come from columns 31-54.
    const ATOM ca = r.residues[1].getAtom("CA");
    EXPECT_DOUBLE_EQ(11.0, ca.x);
    EXPECT_DOUBLE_EQ(21.0, ca.y);
    EXPECT_DOUBLE_EQ(0.5, ca.z);
    // Every atom knows the position of its residue.
    for (const RESIDUE& residue : r.residues)
        for (const ATOM& atom : residue.arrAtoms) EXPECT_EQ(residue.seq, atom.res_idx) << atom.name;
    EXPECT_EQ("", r.err);
}

TEST(SimpleFormat, MissingBackboneAtomsStayAbsent) {
    const std::vector<std::vector<std::string>> cases = {
        {"N", "CA", "C", "CB"}, {"CA", "C", "O", "CB"}, {"CA", "C", "CB"}, {"N", "CA", "O", "CB"}};
    for (const std::vector<std::string>& atoms : cases) {
        // The residue under test comes first and last, so the residue
        // change and the end of input are both walked.
        Read r = readSimple(simpleResidue("SER", 1, atoms) + simpleResidue("SER", 2, {"N", "CA"}) +
                            simpleResidue("SER", 3, atoms));
        ASSERT_EQ(3u, r.residues.size());
        for (std::size_t i : {0u, 2u}) EXPECT_EQ(atoms, atomNames(r.residues[i])) << "residue " << i;
        EXPECT_EQ((std::vector<std::string>{"N", "CA"}), atomNames(r.residues[1]));
        EXPECT_FALSE(r.residues[1].hasAtom(AT_CB));
    }
}

TEST(SimpleFormat, NumberingGapsMakeNoPlaceholders) {
    Read r = readSimple(simpleResidue("ALA", 5, {"CA"}) + simpleResidue("LEU", 7, {"CA"}) +
                        simpleResidue("VAL", 8, {"CA"}));
    ASSERT_EQ(3u, r.residues.size());
    EXPECT_EQ(5, r.first);
    EXPECT_EQ("LEU", r.residues[1].name);
    EXPECT_EQ(2, r.residues[2].seq);
    EXPECT_EQ(0, r.result);  // CA lines are taken but not counted
}

// ATOM records alone take part.  Header lines that hold the word (a
// server's METHOD line, wwPDB REMARK 3 and 470 lines) would become residues
// if every line of 50 or more characters containing ATOM did; a HETATM
// record outside the chain takes no part either.
TEST(SimpleFormat, HeaderLinesNeverTakePart) {
    const std::string atoms = simpleResidue("ALA", 1, {"N", "CA", "C", "O", "CB"}) +
                              simpleResidue("GLY", 2, {"N", "CA", "C", "O"});
    const std::string headers =
        "METHOD ALL-ATOM MODEL, REFINED BY THE ATOM SERVER FROM ITS TEMPLATE          \n"
        "REMARK   3   PROTEIN ATOMS            : 1234                                    \n"
        "REMARK 470 MISSING ATOM                                                         \n"
        "REMARK 470   M RES CSSEQI  ATOMS                                                \n" +
        pdbAtom(9, "O", "HOH", 'A', 3, 9, 9, 9, ' ', "HETATM");
    const Read bare = readSimple(atoms);
    for (const std::string& text : {headers + atoms, atoms + headers}) {
        const Read r = readSimple(text);
        EXPECT_EQ(testing_support::firstDifference(r.residues, bare.residues), "") << text;
        EXPECT_EQ(r.result, bare.result);
        EXPECT_EQ(r.first, 1);
    }
    // An ATOM record shorter than 50 characters takes part too;
    // without its coordinates, its atom is absent (with a warning).
    const Read shortLine = readSimple(atoms + simpleLine("N", "SER", 3).substr(0, 30) + "\n");
    ASSERT_EQ(shortLine.residues.size(), 3u);
    EXPECT_EQ(shortLine.residues[2].name, "SER");
    EXPECT_TRUE(shortLine.residues[2].arrAtoms.empty());
    EXPECT_EQ(shortLine.result, bare.result + 1);
    EXPECT_NE(shortLine.err.find("line 10: atom N of residue SER 3 has a non-finite coordinate"), std::string::npos)
        << shortLine.err;
}

// An alternate-location letter (column 17) is not part of the atom name:
// read as "CA A", the atom would be no CA.  Of an atom's alternate locations
// the first is read, and of alternate residue types at one position the
// first type, as the PDB reader reads them; the lines of the others are not
// taken (nor counted).
TEST(SimpleFormat, AlternateLocationsKeepTheFirst) {
    const auto line = [](const char* atom, const char* residue, int number, double x, char altLoc) {
        return pdbAtom(1, atom, residue, 'A', number, x, 2.0, 3.0, altLoc);
    };
    const std::string alternates =
        line("N", "ALA", 1, 1, ' ') + line("CA", "ALA", 1, 2, 'A') + line("CA", "ALA", 1, 20, 'B') +
        line("C", "ALA", 1, 3, 'B') + line("C", "ALA", 1, 30, 'A') + line("O", "ALA", 1, 4, ' ') +
        line("N", "PRO", 2, 5, 'A') + line("N", "SER", 2, 50, 'B') + line("CA", "SER", 2, 60, 'B') +
        line("CA", "PRO", 2, 6, 'A') + line("CB", "PRO", 2, 7, 'A') + line("CB", "SER", 2, 70, 'B');
    const std::string firstOnly = line("N", "ALA", 1, 1, ' ') + line("CA", "ALA", 1, 2, ' ') +
                                  line("C", "ALA", 1, 3, ' ') + line("O", "ALA", 1, 4, ' ') +
                                  line("N", "PRO", 2, 5, ' ') + line("CA", "PRO", 2, 6, ' ') +
                                  line("CB", "PRO", 2, 7, ' ');
    const Read r = readSimple(alternates), expected = readSimple(firstOnly);
    ASSERT_EQ(expected.residues.size(), 2u);
    EXPECT_EQ(testing_support::firstDifference(r.residues, expected.residues), "");
    EXPECT_EQ(r.result, expected.result);
    EXPECT_EQ(r.result, 5);
    // The PDB reader reads the same atoms from the file.
    TempDir dir;
    std::vector<RESIDUE> pdb;
    CapturedStreams streams;
    GetConformation(dir.write("alternates.pdb", alternates), pdb);
    EXPECT_EQ(testing_support::firstDifference(pdb, expected.residues), "");
}

TEST(SimpleFormat, AtomNamesAreTakenFromColumns14To17) {
    // Written from column 13 as PDB writes four-letter names: the first
    // letter is lost, so "ACB " reads as CB and "HCA " as CA.
    Read r = readSimple(pdbAtom(1, "HCA ", "ALA", 'A', 1, 4, 5, 6) + pdbAtom(2, "ACB ", "ALA", 'A', 1, 7, 8, 9) +
                        simpleLine("CG", "ALA", 1) + simpleLine("HN", "ALA", 1) + simpleLine("NH", "ALA", 1) +
                        simpleLine("O", "ALA", 1) + simpleLine("O", "ALA", 1, 5, 5, 5));
    ASSERT_EQ(1u, r.residues.size());
    EXPECT_EQ((std::vector<std::string>{"CA", "CB", "HN", "NH", "O"}), atomNames(r.residues[0]));
    EXPECT_DOUBLE_EQ(4.0, r.residues[0].getAtom("CA").x);
    EXPECT_DOUBLE_EQ(1.0, r.residues[0].getAtom("O").x);  // the first O wins
    EXPECT_EQ(3, r.result);                               // CB and both O lines
}

TEST(SimpleFormat, MalformedFieldsReadAsZeroOrNaN) {
    // An ATOM record with text where numbers belong.
    std::string garbage(54, ' ');
    garbage.replace(0, 4, "ATOM");
    garbage.replace(13, 2, "CA");
    garbage.replace(17, 3, "ALA");
    garbage[21] = 'A';
    garbage.replace(22, 4, "xx12");  // residue number without leading digits
    garbage.replace(30, 8, "  -1.5zz");  // x: a number run into a word
    garbage.replace(46, 8, "   .2e1");   // z: a number as a whole
    std::string n = simpleLine("N", "ALA", 0);
    // A residue with a usable CA after them: a decoy without one is refused.
    Read r = readSimple(garbage + "\n" + n + simpleLine("CA", "GLY", 1));
    EXPECT_EQ(0, r.first);
    ASSERT_EQ(2u, r.residues.size());  // the first two lines carry residue number 0
    // The CA's x and y are no numbers: the atom is absent, with a warning.
    EXPECT_EQ((std::vector<std::string>{"N"}), atomNames(r.residues[0]));
    EXPECT_EQ((std::vector<std::string>{"CA"}), atomNames(r.residues[1]));
    EXPECT_NE(r.err.find("decoy: line 1: atom CA of residue ALA 0 has a non-finite coordinate"), std::string::npos)
        << r.err;
    EXPECT_EQ(1, r.result);
}

TEST(SimpleFormat, ResidueNumberMinusOneStillStartsAResidue) {
    Read r = readSimple(simpleResidue("ALA", -1, {"N", "CA"}) + simpleResidue("GLY", 0, {"N", "CA"}));
    ASSERT_EQ(2u, r.residues.size());
    EXPECT_EQ("ALA", r.residues[0].name);
    EXPECT_EQ("GLY", r.residues[1].name);
    // -1 is also "no first number yet", so the next line's number is kept.
    EXPECT_EQ(0, r.first);
}

TEST(SimpleFormat, UnknownResidueNamesAndEmptyInputs) {
    Read het = readSimple(simpleResidue("HET", 1, {"CA"}) + simpleResidue("XYZ", 2, {"CA"}));
    ASSERT_EQ(2u, het.residues.size());
    EXPECT_EQ(-1, het.residues[0].name_idx);
    EXPECT_EQ(-1, het.residues[1].name_idx);

    Read none = readSimple("REMARK nothing here\n");
    EXPECT_EQ(-1, none.result);
    EXPECT_EQ(-1, none.first);
    EXPECT_TRUE(none.residues.empty());

    std::vector<RESIDUE> residues(3);
    int first = 7;
    CapturedStreams streams;
    EXPECT_EQ(-1, GetConformationTarqe("/nonexistent/decoy.simple", first, residues));
    EXPECT_EQ(-1, first);
    EXPECT_TRUE(residues.empty());
    EXPECT_EQ("", streams.err());
}

// Residue 52A follows 52 under the same number: a residue of its own, and
// each residue keeps its number and insertion code (column 27).
TEST(SimpleFormat, InsertionCodesSplitResiduesAndNumbersAreKept) {
    std::string inserted = simpleResidue("SER", 52, {"N", "CA", "C"});
    for (std::size_t at = 0; at < inserted.size(); at = inserted.find('\n', at) + 1) inserted[at + 26] = 'A';
    Read r = readSimple(simpleResidue("ALA", 52, {"N", "CA", "C"}) + inserted + simpleResidue("GLY", -3, {"CA"}));
    ASSERT_EQ(3u, r.residues.size());
    const struct {
        const char* name;
        int number;
        char insertion;
    } expected[] = {{"ALA", 52, ' '}, {"SER", 52, 'A'}, {"GLY", -3, ' '}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i].name, r.residues[i].name);
        EXPECT_EQ(expected[i].number, r.residues[i].number);
        EXPECT_EQ(expected[i].insertion, r.residues[i].insertion);
        EXPECT_EQ(static_cast<int>(i), r.residues[i].seq);
    }
    EXPECT_EQ((std::vector<std::string>{"N", "CA", "C"}), atomNames(r.residues[1]));
    EXPECT_EQ(4, r.result);
}

// Read as one chain, the models of an NMR file would make one decoy of all
// of them; only the first is read, ended by ENDMDL or by the next MODEL.
TEST(SimpleFormat, OnlyTheFirstModelIsRead) {
    const std::string first = simpleResidue("ALA", 1, {"N", "CA"}) + simpleResidue("GLY", 2, {"N", "CA"});
    const std::string second = simpleResidue("SER", 1, {"N", "CA"}) + simpleResidue("THR", 2, {"N", "CA"});
    const struct {
        const char* what;
        std::string text;
        std::size_t residues;
    } cases[] = {
        {"ENDMDL", "MODEL        1\n" + first + "ENDMDL\nMODEL        2\n" + second + "ENDMDL\nEND\n", 2},
        {"next MODEL", "MODEL        1\n" + first + "MODEL        2\n" + second + "END\n", 2},
        {"ENDMDL without MODEL", first + "ENDMDL\n" + second, 2},
        {"no model records", first + second, 4},
    };
    for (const auto& c : cases) {
        Read r = readSimple(c.text);
        ASSERT_EQ(c.residues, r.residues.size()) << c.what;
        EXPECT_EQ("ALA", r.residues[0].name) << c.what;
        EXPECT_EQ("GLY", r.residues[1].name) << c.what;
        EXPECT_EQ(static_cast<int>(c.residues), r.result) << c.what;  // one N per residue
    }
}

// A file that yields no residue says why, for the caller's message; the
// reader itself stays silent.
TEST(SimpleFormat, WhyNothingWasRead) {
    const struct {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "the file is empty"},
        {"REMARK 470 MISSING ATOM                                                         \nHEADER ATOM\n",
         "the file holds no ATOM or HETATM record"},
        {"HEADER    NOTHING\nEND\n" + simpleResidue("ALA", 1, {"CA"}),
         "the first model, which ends at line 2, holds no ATOM or HETATM record"},
        // A water is a residue of the first model, though not one of the chain.
        {"MODEL        1\n" + pdbAtom(1, "O", "HOH", 'A', 1, 9, 9, 9, ' ', "HETATM") + "ENDMDL\nMODEL        2\n" +
             simpleResidue("ALA", 1, {"CA"}),
         "no residue belongs to a protein chain (1 residue read: waters, ions, ligands or nucleotides only?)"},
    };
    for (const auto& c : cases) {
        const Read r = readSimpleWithReason(c.text);
        EXPECT_EQ(-1, r.result);
        EXPECT_TRUE(r.residues.empty());
        EXPECT_EQ(c.reason, r.why);
        EXPECT_EQ("", r.err);
    }
    std::vector<RESIDUE> residues;
    int first = 0;
    std::string why;
    CapturedStreams streams;
    EXPECT_EQ(-1, GetConformationTarqe("/nonexistent/decoy.simple", first, residues, &why));
    EXPECT_EQ("the file cannot be opened", why);
    EXPECT_EQ("", streams.err());
}

bool allFinite(const std::vector<RESIDUE>& residues) {
    for (const RESIDUE& residue : residues)
        for (const ATOM& atom : residue.arrAtoms)
            if (!std::isfinite(atom.x) || !std::isfinite(atom.y) || !std::isfinite(atom.z)) return false;
    return true;
}

// An atom whose coordinate reads as NaN or an infinity is absent, with one
// warning naming its line; the line is still taken (it starts its residue
// and counts).  A residue all of whose atoms go keeps its name and no atom.
TEST(SimpleFormat, AtomsWithNonFiniteCoordinatesAreAbsent) {
    std::string beyond = simpleLine("O", "GLY", 3);
    beyond.replace(46, 8, "   1e999");  // past the range of a double
    Read r = readSimple(simpleLine("N", "ALA", 1) + simpleLine("CA", "ALA", 1) + simpleLine("C", "ALA", 1) +
                        simpleLine("O", "ALA", 1) + simpleLine("CB", "ALA", 1, NAN) +
                        simpleLine("N", "SER", 2, 1, INFINITY) + simpleLine("CA", "SER", 2, NAN, NAN, NAN) +
                        simpleLine("C", "SER", 2, 1, 2, -INFINITY) + simpleLine("O", "SER", 2, NAN) +
                        simpleLine("N", "GLY", 3) + simpleLine("CA", "GLY", 3) + simpleLine("C", "GLY", 3) + beyond);
    ASSERT_EQ(3u, r.residues.size());
    EXPECT_EQ((std::vector<std::string>{"N", "CA", "C", "O"}), atomNames(r.residues[0]));
    EXPECT_FALSE(r.residues[0].hasAtom(AT_CB));
    EXPECT_EQ("SER", r.residues[1].name);
    EXPECT_EQ((std::vector<std::string>{}), atomNames(r.residues[1]));
    EXPECT_EQ((std::vector<std::string>{"N", "CA", "C"}), atomNames(r.residues[2]));
    EXPECT_TRUE(allFinite(r.residues));
    EXPECT_EQ(10, r.result);  // N, C, O, CB lines, the absent ones included
    EXPECT_EQ(6u, testing_support::countOccurrences(r.err, "has a non-finite coordinate; treated as absent\n"));
    EXPECT_NE(r.err.find("WARNING: "), std::string::npos);
    EXPECT_NE(r.err.find("decoy: line 5: atom CB of residue ALA 1 has a non-finite coordinate; treated as absent\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("decoy: line 13: atom O of residue GLY 3 has"), std::string::npos) << r.err;
}

// A finite coordinate of 100000 or more in magnitude (1.0e30) overflows the
// single-precision geometry; its atom is absent as a non-finite one is, with
// a warning of its own.  Just under the limit an atom is kept.
TEST(SimpleFormat, AtomsWithHugeCoordinatesAreAbsent) {
    std::string huge = simpleLine("CA", "ALA", 1), limit = simpleLine("CB", "ALA", 1), under = simpleLine("O", "ALA", 1);
    huge.replace(38, 8, "  1.0e30");
    limit.replace(46, 8, " -100000");
    under.replace(30, 8, "99999.99");
    // A residue with a usable CA after it: a decoy without one is refused.
    Read r = readSimple(simpleLine("N", "ALA", 1) + huge + simpleLine("C", "ALA", 1) + under + limit +
                        simpleLine("CA", "GLY", 2));
    ASSERT_EQ(2u, r.residues.size());
    EXPECT_EQ((std::vector<std::string>{"N", "C", "O"}), atomNames(r.residues[0]));
    EXPECT_DOUBLE_EQ(99999.99, r.residues[0].getAtom("O").x);
    EXPECT_EQ(4, r.result);  // the N, C, O and CB lines, the absent CB included
    EXPECT_EQ(2u, testing_support::countOccurrences(r.err, "WARNING"));
    EXPECT_NE(r.err.find("decoy: line 2: atom CA of residue ALA 1 has a coordinate of magnitude 100000 or more; "
                         "treated as absent\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("decoy: line 5: atom CB of residue ALA 1 has a coordinate of magnitude"), std::string::npos)
        << r.err;
}

// ------------------------------------------------------------- "plain" reader

TEST(PlainFormat, ResidueStoredAtItsFifthAtomLine) {
    Read r = readPlain(
        "ALA\n"
        "N 1 2 3\nCA 4 5 6\nC 7 8 9\nO 10 11 12\nCB 13 14 15\n"
        "GLY\n"  // four atom lines only: lost
        "N 0 0 0\nCA 0 0 0\nC 0 0 0\nO 0 0 0\n"
        "SER\n"  // six atom lines: stored with the first five
        "N 1 1 1\nCA 2 2 2\nC 3 3 3\nO 4 4 4\nCB 5 5 5\nOG 6 6 6\n");
    EXPECT_EQ(1, r.result);
    ASSERT_EQ(2u, r.residues.size());
    EXPECT_EQ("ALA", r.residues[0].name);
    EXPECT_EQ(0, r.residues[0].name_idx);
    EXPECT_EQ(0, r.residues[0].seq);
    EXPECT_EQ((std::vector<std::string>{"N", "CA", "C", "O", "CB"}), atomNames(r.residues[0]));
    const ATOM cb = r.residues[0].getAtom("CB");
    EXPECT_DOUBLE_EQ(13.0, cb.x);
    EXPECT_DOUBLE_EQ(14.0, cb.y);
    EXPECT_DOUBLE_EQ(15.0, cb.z);
    EXPECT_EQ("SER", r.residues[1].name);
    EXPECT_EQ(1, r.residues[1].seq);
    EXPECT_EQ(5u, r.residues[1].arrAtoms.size());
    EXPECT_FALSE(r.residues[1].hasAtom("OG"));
    for (const ATOM& atom : r.residues[1].arrAtoms) EXPECT_EQ(1, atom.res_idx);
    EXPECT_EQ("backbone(2)\n", r.err);
}

// C-terminal oxygens as force fields name them read as O and OXT in an
// amino acid that has no O, as in the file written with those names; in
// any other residue they stay as written.
TEST(PlainFormat, CTerminalOxygensUnderForceFieldNames) {
    const std::string reference = "ALA\nN 1 2 3\nCA 4 5 6\nC 7 8 9\nO 10 11 12\nOXT 13 14 15\n";
    for (const char* names : {"OC1 OC2", "OT1 OT2", "O1 O2"}) {
        const std::string first(names, std::strchr(names, ' ')), second(std::strchr(names, ' ') + 1);
        const Read r = readPlain("ALA\nN 1 2 3\nCA 4 5 6\nC 7 8 9\n" + first + " 10 11 12\n" + second +
                                 " 13 14 15\n");
        const Read expected = readPlain(reference);
        ASSERT_EQ(r.residues.size(), 1u) << names;
        EXPECT_EQ(testing_support::firstDifference(r.residues, expected.residues), "") << names;
    }
    const Read other = readPlain("XYZ\nN 1 2 3\nCA 4 5 6\nC 7 8 9\nO1 10 11 12\nO2 13 14 15\n");
    ASSERT_EQ(other.residues.size(), 1u);
    EXPECT_EQ((std::vector<std::string>{"N", "CA", "C", "O1", "O2"}), atomNames(other.residues[0]));
}

TEST(PlainFormat, OtherFieldCountsTabsAndBadNumbers) {
    Read r = readPlain(
        "HET\n"
        "N\t1.5\t-2\t3e1\n"           // tabs separate too
        "CA one two three\n"           // unreadable numbers: the atom is absent
        "C 1 2\n"                      // three fields: ignored
        "O 1 2 3 4\n"                  // five fields: ignored
        "\n"                           // no field: ignored
        "remark: two words\n"          // three fields: ignored
        "  O   7 8 9  \n"
        "CB 1 1 1\nCG 2 2 2\n"
        // A residue with a usable CA: a decoy without one is refused.
        "GLY\nN 0 0 0\nCA 1 0 0\nC 2 0 0\nO 3 0 0\nH 4 0 0\n");
    ASSERT_EQ(2u, r.residues.size());
    EXPECT_EQ("HET", r.residues[0].name);
    EXPECT_EQ(-1, r.residues[0].name_idx);
    EXPECT_EQ((std::vector<std::string>{"N", "O", "CB", "CG"}), atomNames(r.residues[0]));
    const ATOM n = r.residues[0].getAtom("N");
    EXPECT_DOUBLE_EQ(1.5, n.x);
    EXPECT_DOUBLE_EQ(-2.0, n.y);
    EXPECT_DOUBLE_EQ(30.0, n.z);
    EXPECT_NE(r.err.find("line 3: atom CA of residue HET has a non-finite coordinate"), std::string::npos) << r.err;
    EXPECT_DOUBLE_EQ(9.0, r.residues[0].getAtom("O").z);
}

// An atom line whose coordinate reads as NaN or an infinity still counts
// towards the fifth, but adds no atom; one warning names its line.
TEST(PlainFormat, AtomsWithNonFiniteCoordinatesAreAbsent) {
    Read r = readPlain(
        "ALA\n"
        "N 1 2 3\nCA nan 5 6\nC 7 8 9\nO 10 11 12\nCB 13 -inf 1e999\n"
        "GLY\n"
        "N NaN 0 0\nCA 0 infinity 0\nC 0 0 -nan\nO inf 0 0\nCB 0 0 nan\n"
        // A residue with a usable CA: a decoy without one is refused.
        "SER\nN 0 0 0\nCA 1 0 0\nC 2 0 0\nO 3 0 0\nCB 4 0 0\n");
    ASSERT_EQ(3u, r.residues.size());
    EXPECT_EQ((std::vector<std::string>{"N", "C", "O"}), atomNames(r.residues[0]));
    EXPECT_EQ("GLY", r.residues[1].name);
    EXPECT_TRUE(r.residues[1].arrAtoms.empty());
    EXPECT_TRUE(allFinite(r.residues));
    EXPECT_EQ(7u, testing_support::countOccurrences(r.err, "has a non-finite coordinate; treated as absent\n"));
    EXPECT_NE(r.err.find("WARNING: "), std::string::npos);
    EXPECT_NE(r.err.find("decoy: line 3: atom CA of residue ALA has a non-finite coordinate; treated as absent\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("decoy: line 12: atom CB of residue GLY has"), std::string::npos) << r.err;
}

TEST(PlainFormat, AtomsWithHugeCoordinatesAreAbsent) {
    Read r = readPlain(
        "ALA\n"
        "N 1 2 3\nCA 1.0e30 5 6\nC 7 -1e+30 9\nO 99999.99 -99999.99 12\nCB 13 14 100000\n"
        // A residue with a usable CA: a decoy without one is refused.
        "SER\nN 0 0 0\nCA 1 0 0\nC 2 0 0\nO 3 0 0\nCB 4 0 0\n");
    ASSERT_EQ(2u, r.residues.size());
    EXPECT_EQ((std::vector<std::string>{"N", "O"}), atomNames(r.residues[0]));
    EXPECT_DOUBLE_EQ(-99999.99, r.residues[0].getAtom("O").y);
    EXPECT_EQ(3u, testing_support::countOccurrences(r.err, "has a coordinate of magnitude 100000 or more; treated as "
                                                           "absent\n"));
    EXPECT_NE(r.err.find("decoy: line 3: atom CA of residue ALA has a coordinate of magnitude 100000 or more; "
                         "treated as absent\n"),
              std::string::npos)
        << r.err;
}

TEST(PlainFormat, AtomLinesBeforeTheFirstResidueAreIgnored) {
    Read r = readPlain(
        "N 9 9 9\nCA 9 9 9\nC 9 9 9\nO 9 9 9\nCB 9 9 9\nCG 9 9 9\n"
        "LEU\n"
        "N 1 0 0\nCA 2 0 0\nC 3 0 0\nO 4 0 0\nCB 5 0 0\n");
    ASSERT_EQ(1u, r.residues.size());
    EXPECT_EQ("LEU", r.residues[0].name);
    EXPECT_DOUBLE_EQ(1.0, r.residues[0].getAtom("N").x);
    EXPECT_DOUBLE_EQ(5.0, r.residues[0].getAtom("CB").x);
}

TEST(PlainFormat, RepeatedResidueLineDiscardsTheWorkingResidue) {
    // The second "ALA" restarts the atom count, so the residue is stored
    // only once five atoms follow the last residue line.
    Read r = readPlain("ALA\nN 1 0 0\nCA 2 0 0\nC 3 0 0\nALA\nN 4 0 0\nCA 5 0 0\nC 6 0 0\nO 7 0 0\nCB 8 0 0\n");
    ASSERT_EQ(1u, r.residues.size());
    EXPECT_DOUBLE_EQ(4.0, r.residues[0].getAtom("N").x);
}

// The format has no residue numbers: residues are numbered 1, 2, ... in
// the order they are stored.
TEST(PlainFormat, ResiduesAreNumberedFromOne) {
    Read r = readPlain("ALA\nN 1 2 3\nCA 4 5 6\nC 7 8 9\nO 1 1 1\nCB 2 2 2\n"
                       "GLY\nN 0 0 0\nCA 0 0 0\n"
                       "SER\nN 1 1 1\nCA 2 2 2\nC 3 3 3\nO 4 4 4\nCB 5 5 5\n");
    ASSERT_EQ(2u, r.residues.size());
    EXPECT_EQ(1, r.residues[0].number);
    EXPECT_EQ(2, r.residues[1].number);
    EXPECT_EQ(' ', r.residues[1].insertion);
}

TEST(PlainFormat, WhyNothingWasRead) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"", "the file is empty"},
        {"N 1 2 3\nCA 4 5 6\n", "no line holds a residue name alone"},
        {"ALA\nGLY\nremark: no atom\n", "no residue name line is followed by an atom line (name x y z)"},
        {"ALA\nN 1 2 3\nCA 4 5 6\nC 7 8 9\nO 1 1 1\nGLY\nCA 0 0 0\n",
         "no residue has five atom lines (name x y z) after its name line"},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::string path = dir.write("decoy", c.text);
        std::vector<RESIDUE> residues;
        std::string why = "not set";
        CapturedStreams streams;
        EXPECT_EQ(1, GetConformationPlain(path, residues, &why));
        EXPECT_TRUE(residues.empty());
        EXPECT_EQ(c.reason, why) << c.text;
        EXPECT_EQ("backbone(0)\n", streams.err());
    }
    std::vector<RESIDUE> residues;
    std::string why;
    CapturedStreams streams;
    GetConformationPlain("/nonexistent/decoy.plain", residues, &why);
    EXPECT_EQ("the file cannot be opened", why);
}

TEST(PlainFormat, MissingFileReadsAsEmpty) {
    std::vector<RESIDUE> residues(2);
    CapturedStreams streams;
    EXPECT_EQ(1, GetConformationPlain("/nonexistent/decoy.plain", residues));
    EXPECT_TRUE(residues.empty());
    EXPECT_EQ("backbone(0)\n", streams.err());
}

// ------------------------------------------------ decoys without a usable CA

Read readPdb(const std::string& content) {
    return readWith(content, [](const std::string& path, Read& r) {
        r.first = GetConformation(path, r.residues);
        return r.first;
    });
}

// The reason of a reader's "no residue kept" line, and how many such lines
// it gave.
std::string nothingKeptReason(const std::string& err, std::size_t& lines) {
    const std::string mark = ": no residue kept: ";
    std::string reason;
    lines = 0;
    for (const std::string& line : testing_support::lines(err)) {
        const std::size_t at = line.find(mark);
        if (at == std::string::npos) continue;
        ++lines;
        if (line.compare(0, 9, "WARNING: ") == 0) reason = line.substr(at + mark.size());
    }
    return reason;
}

// Residues of three-letter `names`, numbered from 1, each with the atoms
// `atoms` as PDB records; `edit` may rewrite each record.
std::string residuesOf(const std::vector<std::string>& names, const std::vector<std::string>& atoms,
                       const std::function<void(std::string&)>& edit = nullptr) {
    std::string text;
    int serial = 0;
    for (std::size_t k = 0; k < names.size(); ++k)
        for (const std::string& atom : atoms) {
            ++serial;
            std::string line =
                pdbAtom(serial, atom, names[k], 'A', static_cast<int>(k) + 1, 3.8 * k, serial % 3, 0.5 * serial);
            if (edit) edit(line);
            text += line;
        }
    return text;
}

// A chain of which no residue has a usable CA is refused by the "simple"
// reader as the PDB reader refuses it: one line, in the PDB reader's
// words (written out here), no residue, no reason left for the caller to
// print.  A chain with a CA keeps its residues without one.
TEST(NoUsableCA, SimpleDecoyIsRefusedAsThePdbReaderRefusesIt) {
    const std::vector<std::string> backbone = {"N", "CA", "C", "O", "CB"};
    const auto starredCA = [](std::string& line) {
        if (line.compare(12, 4, " CA ") == 0) line.replace(30, 24, std::string(24, '*'));
    };
    const auto lowerCaseCA = [](std::string& line) {
        if (line.compare(12, 4, " CA ") == 0) line.replace(12, 4, " ca ");
    };
    const std::string water = "HETATM  999  O   HOH A 101       1.000   2.000   3.000  1.00  0.00\n";
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {residuesOf({"ALA", "GLY", "SER"}, backbone, starredCA),
         "no CA atom has a usable coordinate; 3 residues read: ALA, GLY, SER"},
        {residuesOf({"ALA", "GLY"}, {"N", "C", "O", "CB"}),
         "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 2 residues read: ALA, GLY"},
        {residuesOf({"ALA", "GLY"}, backbone, lowerCaseCA),
         "no atom is named \"CA\" (atom names are read as written: \"ca\" is not \"CA\"); 2 residues read: ALA, "
         "GLY"},
        {residuesOf({"ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU"}, {"N", "C", "O"}),
         "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 7 residues read: ALA, ARG, "
         "ASN, ASP, CYS, GLN, ..."},
        {residuesOf({"ALA", "ALA"}, backbone, starredCA) + water,
         "no CA atom has a usable coordinate; 3 residues read: ALA, HOH"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        std::size_t lines = 0;
        const Read pdb = readPdb(c.text);
        EXPECT_EQ(nothingKeptReason(pdb.err, lines), c.reason) << pdb.err;
        EXPECT_EQ(lines, 1u);

        const Read simple = readSimpleWithReason(c.text, "model.pdb");
        EXPECT_EQ(simple.result, -1);
        EXPECT_TRUE(simple.residues.empty());
        EXPECT_EQ(simple.first, -1);
        EXPECT_EQ(simple.why, "");  // reported already
        EXPECT_EQ(nothingKeptReason(simple.err, lines), c.reason) << simple.err;
        EXPECT_EQ(lines, 1u);
        EXPECT_NE(simple.err.find("WARNING: model.pdb: no residue kept: "), std::string::npos) << simple.err;
    }

    // One residue with a usable CA keeps the others, with and without one.
    std::string oneCA = residuesOf({"ALA", "GLY", "SER"}, backbone, [](std::string& line) {
        if (line.compare(12, 4, " CA ") == 0 && line.compare(22, 4, "   2") != 0)
            line.replace(30, 24, std::string(24, '*'));
    });
    const Read simple = readSimple(oneCA);
    ASSERT_EQ(simple.residues.size(), 3u);
    EXPECT_FALSE(simple.residues[0].hasAtom("CA"));
    EXPECT_TRUE(simple.residues[1].hasAtom("CA"));
    EXPECT_EQ(simple.result, 12);  // N, C, O and CB of each
    EXPECT_EQ(simple.err.find("no residue kept"), std::string::npos) << simple.err;
}

// The "plain" reader refuses a decoy none of whose stored residues has a
// usable CA, in the same words; "backbone(0)" follows, and the caller
// reports the decoy empty.  A residue with a CA keeps the others.
TEST(NoUsableCA, PlainDecoyIsRefusedAsThePdbReaderRefusesIt) {
    const struct {
        const char* text;
        const char* reason;
    } cases[] = {
        {"ALA\nN nan 0 0\nCA ******** 1 2\nC x 0 0\nO 1 inf 2\nCB 1 2 1e999\n"
         "GLY\nN 1 2 3\nCA 1.0e30 0 0\nC 1 2 3\nO 1 2 3\nH 1 2 3\n",
         "no CA atom has a usable coordinate; 2 residues read: ALA, GLY"},
        {"ALA\nN 1 2 3\nC 1 2 3\nO 1 2 3\nCB 1 2 3\nH 1 2 3\n",
         "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 1 residue read: ALA"},
        {"ALA\nN 1 2 3\nca 1 2 3\nC 1 2 3\nO 1 2 3\nCB 1 2 3\n",
         "no atom is named \"CA\" (atom names are read as written: \"ca\" is not \"CA\"); 1 residue read: ALA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        TempDir dir;
        const std::string path = dir.write("decoy", c.text);
        std::vector<RESIDUE> residues(2);
        std::string why = "not set";
        CapturedStreams streams;
        EXPECT_EQ(GetConformationPlain(path, residues, &why, "model.txt"), 1);
        EXPECT_TRUE(residues.empty());
        EXPECT_EQ(why, "");  // reported already
        std::size_t lines = 0;
        EXPECT_EQ(nothingKeptReason(streams.err(), lines), c.reason) << streams.err();
        EXPECT_EQ(lines, 1u);
        EXPECT_NE(streams.err().find("WARNING: model.txt: no residue kept: "), std::string::npos);
        EXPECT_NE(streams.err().find("backbone(0)\n"), std::string::npos) << streams.err();
    }
    const Read kept = readPlain("ALA\nN 1 2 3\nCA nan 2 3\nC 1 2 3\nO 1 2 3\nCB 1 2 3\n"
                                "GLY\nN 1 2 3\nCA 1 2 3\nC 1 2 3\nO 1 2 3\nH 1 2 3\n");
    ASSERT_EQ(kept.residues.size(), 2u);
    EXPECT_FALSE(kept.residues[0].hasAtom("CA"));
    EXPECT_EQ(kept.err.find("no residue kept"), std::string::npos) << kept.err;
}

// -------------------------------------------------------------- trace writer

RESIDUE residueWithCA(const std::string& name, double x, double y, double z) {
    return residueOf(name, {ATOM("N", 0), atomAt("CA", x, y, z)});
}

TEST(TraceFormat, BlockLayout) {
    std::vector<RESIDUE> residues = {residueWithCA("ALA", 1.5, -2.25, 10.0), RESIDUE(),
                                     residueWithCA("GLY", -123.4567, 0.0004, 1234.5)};
    RESIDUE noCA;
    noCA.name = "SER";
    noCA.addAtom(ATOM("N", 3));
    residues.push_back(noCA);
    std::ostringstream out;
    writeTarqeFormat(out, 0.0, residues);
    // widths 8, 10, 8, 8 in the header; three 10-wide numbers per line.
    EXPECT_EQ(
        "       4     0.000       1       1\n"
        "     1.500    -2.250    10.000\n"
        "     0.000     0.000     0.000\n"
        "  -123.457     0.000  1234.500\n"
        "     0.000     0.000     0.000\n",
        out.str());
}

TEST(TraceFormat, BlocksAppendAndTheStreamFormatIsKept) {
    std::ostringstream out;
    std::vector<RESIDUE> none;
    writeTarqeFormat(out, -7.25, none);
    writeTarqeFormat(out, 12.3456, {residueWithCA("ALA", 0.5, 0.5, 0.5)});
    out << 1.5;
    EXPECT_EQ(
        "       0    -7.250       1       1\n"
        "       1    12.346       1       1\n"
        "     0.500     0.500     0.500\n"
        "1.5",
        out.str());
}

// ---------------------------------------------------------- sequence files

std::vector<RESIDUE> namedResidues(const std::vector<std::string>& names) {
    std::vector<RESIDUE> residues;
    for (const std::string& name : names) {
        RESIDUE residue;
        residue.name = name;
        residues.push_back(residue);
    }
    return residues;
}

TEST(SequenceFile, LettersPlaceholdersAndEcho) {
    TempDir dir;
    // Two placeholders, as a PDB decoy numbered from 3 has.
    const std::string name = dir.file("decoy.pdb");
    CapturedStreams streams;
    GenerateSequenceFile(name, namedResidues({"", "", "ALA", "HET", "XYZ", "TRP"}));
    EXPECT_EQ(">" + name + " 6\n  AZ W\n", readFile(name + ".seq"));
    EXPECT_EQ(" --\n --\nA--ALA\nZ--HET\n --XYZ\nW--TRP\n", streams.err());
}

TEST(SequenceFile, ReplacesAnOldFile) {
    TempDir dir;
    const std::string name = dir.file("d");
    dir.write("d.seq", "old content that is longer than the new one\n");
    CapturedStreams streams;
    GenerateSequenceFile(name, namedResidues({"GLY"}));
    EXPECT_EQ(">" + name + " 1\nG\n", readFile(name + ".seq"));
}

TEST(SequenceFile, LongNamesAreWrittenWhole) {
    TempDir dir;
    std::string sub;
    for (int i = 0; i < 3; ++i) sub += std::string(120, 'a' + i) + "/";
    dir.mkdir(sub);
    const std::string name = dir.file(sub + std::string(200, 'z'));
    ASSERT_GT(name.size(), 500u);
    CapturedStreams streams;
    GenerateSequenceFile(name, namedResidues({"VAL", "LYS"}));
    EXPECT_EQ(">" + name + " 2\nVK\n", readFile(name + ".seq"));
}

TEST(SequenceFile, FileThatCannotBeCreatedIsReported) {
    TempDir dir;
    const std::string name = dir.file("no-such-dir/decoy");
    CapturedStreams streams;
    GenerateSequenceFile(name, namedResidues({"ALA"}));
    EXPECT_NE(std::string::npos, streams.err().find(name + ".seq")) << streams.err();
    EXPECT_EQ(0u, streams.out().size());
}

}  // namespace
