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

// The rule may write a record's names anew: it is given a copy.
int feed(ChainRecords& chain, std::string record) { return chain.next(record); }

// Records of one residue: `atoms` of residue `name` `number` of `chain`.
std::string residue(const std::string& name, int number, const std::vector<std::string>& atoms, char chain = 'A',
                    const std::string& record = "ATOM") {
    // Every record carries serial 1 and the coordinates (1, 2, 3), so the cases here tell residues
    // apart only by their name, number, chain, atom names and record type.
    std::string text;
    for (const std::string& atom : atoms) text += pdbAtom(1, atom, name, chain, number, 1.0, 2.0, 3.0, ' ', record);
    return text;
}

// The HETATM form of residue(), used below for modified residues, caps, ligands, ions and waters.
std::string hetero(const std::string& name, int number, const std::vector<std::string>& atoms, char chain = 'A') {
    return residue(name, number, atoms, chain, "HETATM");
}

// N, CA, C and O. The "lacking N" and "lacking C" cases show that a HETATM residue without N or
// without C stays out of the chain, so this is the form that lets one in.
const std::vector<std::string> kBackbone = {"N", "CA", "C", "O"};

// "NAME number" of every residue of the chain, in file order.
std::vector<std::string> chainOf(const std::string& text) {
    // A fresh rule for each call, so no residue or pending state of one case reaches the next.
    ChainRecords chain;
    std::string line;
    // Splits on '\n' by hand. A last line without '\n' is still fed: find gives npos, substr takes
    // the rest, and from jumps to the end. Text ending in '\n' feeds no empty line, since from
    // then equals size. For example, "A\nB" feeds "A", then "B".
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = text.find('\n', from);
        line = text.substr(from, end - from);
        from = end == std::string::npos ? text.size() : end + 1;
        feed(chain, line);
    }
    // The calls after this rely on finish() having closed the last residue. Whether that residue
    // belongs can depend on what follows it: compare "at the end, the TER follows" (MSE 2 kept)
    // with "at the end without TER" (MSE 2 left out).
    chain.finish();
    std::vector<std::string> out;
    // Indexes 0 to residueCount()-1 cover every residue the rule read, waters and ligands
    // included; inChain keeps those of the chain, in file order.
    for (int k = 0; k < chain.residueCount(); ++k)
        if (chain.inChain(k)) out.push_back(chain.residue(k).name + " " + std::to_string(chain.residue(k).number));
    return out;
}

// Each case is a whole file's records with the "NAME number" list of the residues expected in the
// chain, compared through chainOf.
TEST(ChainRecords, WhichResiduesMakeTheChain) {
    // Four ATOM residues with the full backbone, numbered 1 to 4 in chain A, combined into the
    // cases' files.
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
    // The case's description is streamed into the failure message, so a failing case names itself.
    for (const Case& c : cases) EXPECT_EQ(chainOf(c.text), c.chain) << c.what;
}

// A residue is a run of records of one chain, number and insertion code;
// alternate locations after the first are no records of it.
TEST(ChainRecords, ResiduesAndTheirRecords) {
    // next() returns the index of the residue a record joins, or -1 for a record it does not read:
    // a line that is no atom record, an atom's second location, or a second residue type at a
    // position.
    ChainRecords chain;
    // ca is ALA 5 of chain A. Its copies differ only at index 16 (column 17, the
    // alternate-location letter) or at index 26 (column 27, the insertion code).
    std::string ca = pdbAtom(1, "CA", "ALA", 'A', 5, 1, 2, 3);
    std::string caA = ca, caB = ca, serB = pdbAtom(1, "CA", "SER", 'A', 5, 1, 2, 3, 'B');
    caA[16] = 'A';
    caB[16] = 'B';
    std::string inserted = ca;
    inserted[26] = 'A';
    // A HEADER line is no atom record and gets -1, although it holds a residue name.
    EXPECT_EQ(feed(chain, "HEADER    ALA"), -1);
    // Location 'A' is the first location of the atom, so it starts residue 0 and is seen as a
    // C-alpha.
    EXPECT_EQ(feed(chain, caA), 0);
    EXPECT_TRUE(chain.lastIsCAlpha());
    EXPECT_EQ(feed(chain, caB), -1);   // the atom's second location
    EXPECT_EQ(feed(chain, serB), -1);  // a second residue type at the position
    // Same chain and number, but insertion code 'A' makes another key: residue 1 starts.
    EXPECT_EQ(feed(chain, inserted), 1);
    // Chain B with the same number 5 is another key again, so residue 2 starts; its N is no
    // C-alpha.
    EXPECT_EQ(feed(chain, pdbAtom(1, "N", "ALA", 'B', 5, 1, 2, 3)), 2);
    EXPECT_FALSE(chain.lastIsCAlpha());
    // A further atom of the same key joins residue 2 and starts none.
    EXPECT_EQ(feed(chain, pdbAtom(1, "C", "ALA", 'B', 5, 1, 2, 3)), 2);
    EXPECT_EQ(chain.residue(1).insertion, 'A');
    EXPECT_EQ(chain.residue(2).chain, 'B');
    EXPECT_EQ(chain.residue(2).number, 5);
    // A record cut short before its chain column.
    EXPECT_EQ(feed(chain, "ATOM      9  CA  GLY"), 3);
    // A line too short to reach the chain column leaves the chain as ' ', while the residue name
    // in columns 18-20 is still read.
    EXPECT_EQ(chain.residue(3).chain, ' ');
    EXPECT_EQ(chain.residue(3).name, "GLY");
    chain.finish();
    // The four residues 0 to 3; none of the -1 records added one.
    EXPECT_EQ(chain.residueCount(), 4);
}

// Two residues in a row under one key, as a structure written through a
// format without insertion codes holds 184A and 184: a record without an
// alternate-location letter starts a second residue under the key when its
// residue name differs or it repeats N, CA or C.  Hydrogen names, other
// atoms and located records split nothing.
TEST(ChainRecords, ResiduesInARowUnderOneKey) {
    // GLY and PHE are both numbered 184 in chain E, the way a lost insertion code leaves them. The
    // hydrogens H, HA2 and HA3 among their atoms check that hydrogen names split nothing.
    const std::string gly = residue("GLY", 184, {"N", "H", "CA", "HA2", "HA3", "C", "O"}, 'E');
    const std::string phe = residue("PHE", 184, {"N", "H", "CA", "CB", "C", "O"}, 'E');
    // A record of residue 184 of chain E that carries an alternate-location letter. Such located
    // records split no residue, even where N and CA repeat.
    auto located = [](const std::string& atom, const std::string& name, char altLoc) {
        return pdbAtom(1, atom, name, 'E', 184, 1.0, 2.0, 3.0, altLoc);
    };
    // Each case feeds its file's lines to a fresh rule and lists every residue read, in or out of
    // the chain.
    struct Case {
        const char* what;
        std::string text;
        std::vector<std::string> residues;  // "NAME number repeat", every residue the rule read
    } cases[] = {
        {"another name", gly + phe, {"GLY 184 0", "PHE 184 1"}},
        {"another name, the second without backbone", gly + residue("SER", 184, {"CB", "OG"}, 'E'),
         {"GLY 184 0", "SER 184 1"}},
        {"one name, N repeats", phe + phe, {"PHE 184 0", "PHE 184 1"}},
        {"one name, the residue starting with CA", phe + residue("PHE", 184, {"CA", "N", "C"}, 'E'),
         {"PHE 184 0", "PHE 184 1"}},
        {"one name, C repeats", residue("PHE", 184, {"C", "O"}, 'E') + residue("PHE", 184, {"C"}, 'E'),
         {"PHE 184 0", "PHE 184 1"}},
        {"three in a row", gly + phe + gly, {"GLY 184 0", "PHE 184 1", "GLY 184 2"}},
        {"hydrogen names repeat", residue("ALA", 5, {"N", "H", "CA", "H", "HB", "HB", "C"}, 'E'), {"ALA 5 0"}},
        {"O, CB and OXT repeat", residue("ALA", 5, {"N", "CA", "C", "O", "CB", "O", "CB", "OXT", "OXT"}, 'E'),
         {"ALA 5 0"}},
        {"located records of the atom's second location",
         located("N", "SER", 'A') + located("CA", "SER", 'A') + located("N", "SER", 'B') + located("CA", "SER", 'B'),
         {"SER 184 0"}},
        {"a residue after the run starts a run of its own",
         gly + phe + residue("LEU", 185, kBackbone, 'E') + residue("LEU", 185, kBackbone, 'E'),
         {"GLY 184 0", "PHE 184 1", "LEU 185 0", "LEU 185 1"}},
        {"a key again later is no run", gly + residue("LEU", 185, kBackbone, 'E') + gly,
         {"GLY 184 0", "LEU 185 0", "GLY 184 0"}},
        // A water of the number between the two residues is passed over:
        // the second is second in the run all the same.
        {"a water of the number between them", gly + hetero("HOH", 184, {"O"}, 'E') + phe,
         {"GLY 184 0", "HOH 184 1", "PHE 184 1"}},
        {"a water of another number between them", gly + hetero("HOH", 301, {"O"}, 'E') + phe,
         {"GLY 184 0", "HOH 301 0", "PHE 184 1"}},
        // Hydrogens written after every heavy atom under their residues'
        // keys (Open Babel) start no residue; an amide HN does.
        {"hydrogens after every heavy atom", gly + residue("LEU", 185, kBackbone, 'E') +
                                                 residue("GLY", 184, {"H", "HA2"}, 'E') +
                                                 residue("LEU", 185, {"1HD1", "HG"}, 'E'),
         {"GLY 184 0", "LEU 185 0"}},
        {"an amide HN alone", gly + residue("LEU", 185, kBackbone, 'E') + residue("GLY", 184, {"HN"}, 'E'),
         {"GLY 184 0", "LEU 185 0", "GLY 184 0"}},
    };
    // placeInRun is 0 for a residue that begins its key's run; GLY, PHE, GLY all numbered 184 in a
    // row read 0, 1, 2. The water cases show that a HOH of the same number between them leaves PHE
    // second all the same.
    for (const Case& c : cases) {
        ChainRecords chain;
        for (const std::string& line : testing_support::lines(c.text)) feed(chain, line);
        chain.finish();
        std::vector<std::string> read;
        for (int k = 0; k < chain.residueCount(); ++k)
            read.push_back(chain.residue(k).name + " " + std::to_string(chain.residue(k).number) + " " +
                           std::to_string(chain.residue(k).placeInRun));
        EXPECT_EQ(read, c.residues) << c.what;
    }
}

// A residue type left out at a position, even where the residue's own
// records carry no letter: a program's patch that reads as a later type,
// whether its records come after the residue's first ones or before them.
// pdb2pqr's DISU records (" 1CB" and " 1SG" in columns 13-20) are the
// cysteine's CB and SG, written with the standard names.
TEST(ChainRecords, ResidueTypesLeftOut) {
    // Patch records sit at CYS's position I 5. PAT with location 'X' is a later residue type to
    // leave out. ISU with location 'D' makes columns 17-20 read "DISU", the mark the loop below
    // tests at index 16.
    auto patch = [](const std::string& atom, int serial) { return pdbAtom(serial, atom, "PAT", 'I', 5, 1, 2, 3, 'X'); };
    auto disu = [](const std::string& atom, int serial) { return pdbAtom(serial, atom, "ISU", 'I', 5, 1, 2, 3, 'D'); };
    const std::string cys = residue("CYS", 5, {"N", "CA", "C", "O"}, 'I');
    const std::string gly = residue("GLY", 6, kBackbone, 'I');
    const struct {
        const char* what;
        std::string text;
        // indexes holds what next() returns for each record in order. In the first case: four CYS
        // records give 0, the two PAT records give -1, CYS HN gives 0 and four GLY records give 1,
        // eleven values in all.
        std::vector<int> indexes;
        std::string warning;
    } cases[] = {
        {"after the residue's first records",
         cys + patch("1CB", 5) + patch("1SG", 6) + residue("CYS", 5, {"HN"}, 'I') + gly,
         {0, 0, 0, 0, -1, -1, 0, 1, 1, 1, 1}, "CYS 5 of chain I (not read: PAT)"},
        {"before the residue's own records",
         patch("1CB", 5) + patch("1SG", 6) + cys + residue("CYS", 5, {"HN"}, 'I') + gly,
         {0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2}, "CYS 5 of chain I (not read: PAT)"},
        {"DISU records are the cysteine's CB and SG",
         cys + disu("1CB", 5) + disu("1SG", 6) + residue("CYS", 5, {"HN"}, 'I') + gly,
         {0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, ""},
        {"DISU records before the cysteine's others", disu("1CB", 5) + disu("1SG", 6) + cys + gly,
         {0, 0, 0, 0, 0, 0, 1, 1, 1, 1}, ""},
    };
    // Each line is a copy that next() may rewrite. The DISU test runs before the call, because
    // afterwards those columns hold the rewritten names. The rewritten records are kept to check
    // below.
    for (const auto& c : cases) {
        ChainRecords chain;
        std::vector<int> indexes;
        std::vector<std::string> read;
        for (std::string line : testing_support::lines(c.text)) {
            // compare(16, 4, ...) looks at columns 17-20: the location letter followed by the
            // residue name.
            const bool disuRecord = line.compare(16, 4, "DISU") == 0;
            indexes.push_back(chain.next(line));
            if (disuRecord) read.push_back(line);
        }
        // With the patch first, PAT takes residue 0 and CYS and GLY become 1 and 2. inChain still
        // lists only CYS and GLY, both first in their runs, so a left-out type forms no run with
        // the residue.
        chain.finish();
        EXPECT_EQ(indexes, c.indexes) << c.what;
        std::vector<std::string> inChain;
        for (int k = 0; k < chain.residueCount(); ++k)
            if (chain.inChain(k))
                inChain.push_back(chain.residue(k).name + " " + std::to_string(chain.residue(k).placeInRun));
        EXPECT_EQ(inChain, (std::vector<std::string>{"CYS 0", "GLY 0"})) << c.what;
        // Streams are captured only around warnReading, so nothing fed earlier is compared. The
        // DISU cases expect no warning, since their records are read as the cysteine's own.
        CapturedStreams streams;
        chain.warnReading("d.pdb");
        EXPECT_EQ(streams.err(), c.warning.empty() ? std::string()
                                                   : "WARNING: d.pdb: of alternate residue types at one position "
                                                     "only the first is read: " + c.warning + "\n")
            << c.what;
        // DISU records as the readers then read them: CB and SG of CYS 5.
        for (const std::string& line : read)
            EXPECT_EQ(line.substr(12, 15), line.find("SG") != std::string::npos ? " SG  CYS I   5 " : " CB  CYS I   5 ")
                << c.what;
    }
}

// The warnings of a reading, one line each, naming the decoy; residues
// outside the chain (a ligand sharing its residue's number) go unnamed.
TEST(ChainRecords, ReadingWarningsNameResiduesOfTheChain) {
    // A record with a given alternate-location letter, in chain E unless another chain is given.
    auto located = [](const std::string& atom, const std::string& name, int number, char altLoc, char chain = 'E') {
        return pdbAtom(1, atom, name, chain, number, 1.0, 2.0, 3.0, altLoc);
    };
    // GLY 184 and PHE 184 of chain E, the pair behind most of the run warnings below.
    const std::string gly184 = residue("GLY", 184, kBackbone, 'E'), phe184 = residue("PHE", 184, kBackbone, 'E');
    struct Case {
        const char* what;
        std::string text;
        // The whole stderr text warnReading writes for the case, or "" where it should write
        // nothing.
        std::string err;
    } cases[] = {
        {"nothing to say", residue("ALA", 1, kBackbone) + residue("GLY", 2, kBackbone), ""},
        {"one number", gly184 + phe184,
         "WARNING: d.pdb: E 184: this number is held by two residues in a row (insertion codes lost?); each is "
         "read as a residue of its own\n"},
        {"three numbers, one with an insertion code, one without chain",
         gly184 + phe184 + residue("GLY", 188, {"N", "CA"}, 'E') + residue("LYS", 188, {"N", "CA"}, 'E') +
             residue("ALA", 3, kBackbone, ' ') + residue("GLN", 3, kBackbone, ' ') +
             [] {
                 // The two SER 52 residues of chain B are rewritten with insertion code 'A' at
                 // index 26, so the warning names them "B 52A". The ALA and GLN 3 pair has chain '
                 // ' and is named "3" alone.
                 std::string text;
                 for (const std::string& line : testing_support::lines(residue("SER", 52, kBackbone, 'B') +
                                                                         residue("SER", 52, kBackbone, 'B')))
                     text += line.substr(0, 26) + "A" + line.substr(27) + "\n";
                 return text;
             }(),
         "WARNING: d.pdb: E 184, E 188, 3, B 52A: each of these numbers is held by two residues in a row "
         "(insertion codes lost?); each is read as a residue of its own\n"},
        {"a run of three", gly184 + phe184 + gly184,
         "WARNING: d.pdb: E 184: this number is held by two or more residues in a row (insertion codes lost?); "
         "each is read as a residue of its own\n"},
        {"two numbers", gly184 + phe184 + residue("GLY", 188, {"N", "CA"}, 'E') + residue("LYS", 188, {"N", "CA"}, 'E'),
         "WARNING: d.pdb: E 184, E 188: each of these numbers is held by two residues in a row (insertion codes "
         "lost?); each is read as a residue of its own\n"},
        {"a water of the number between the two", gly184 + hetero("HOH", 184, {"O"}, 'E') + phe184,
         "WARNING: d.pdb: E 184: this number is held by two residues in a row (insertion codes lost?); each is "
         "read as a residue of its own\n"},
        // Records of a later type that come after the next residue began.
        {"a later type after the next residue",
         located("N", "PRO", 2, 'A') + located("CA", "PRO", 2, 'A') + residue("GLY", 3, kBackbone, 'E') +
             located("CA", "SER", 2, 'B') + residue("ALA", 4, kBackbone, 'E'),
         "WARNING: d.pdb: of alternate residue types at one position only the first is read: PRO 2 of chain E "
         "(not read: SER)\n"},
        // The residues read after the first such record are found too.
        {"later types after the next residue, twice",
         located("N", "PRO", 2, 'A') + located("CA", "PRO", 2, 'A') + residue("GLY", 3, kBackbone, 'E') +
             located("CA", "SER", 2, 'B') + located("N", "PRO", 4, 'A') + located("CA", "PRO", 4, 'A') +
             residue("GLY", 5, kBackbone, 'E') + located("CA", "THR", 4, 'B'),
         "WARNING: d.pdb: of alternate residue types at one position only the first is read: PRO 2 of chain E "
         "(not read: SER), PRO 4 of chain E (not read: THR)\n"},
        {"a ligand under its residue's number", gly184 + hetero("SO4", 184, {"S", "O1"}, 'E'), ""},
        {"types left out",
         located("N", "PRO", 2, 'A') + located("CA", "PRO", 2, 'A') + located("N", "SER", 2, 'B') +
             located("CA", "SER", 2, 'B') + located("CA", "THR", 2, 'C') + residue("CYS", 5, kBackbone, 'I') +
             located("1CB", "PAT", 5, 'X', 'I') + residue("ALA", 6, kBackbone, ' ') + located("CA", "GLY", 6, 'B', ' '),
         "WARNING: d.pdb: of alternate residue types at one position only the first is read: PRO 2 of chain E "
         "(not read: SER, THR), CYS 5 of chain I (not read: PAT), ALA 6 (not read: GLY)\n"},
        {"a type left out of a ligand", hetero("SO4", 7, {"S"}) + located("C1", "GOL", 7, 'B', 'A'), ""},
    };
    // finish() closes the reading before warnReading reports on it. The expected texts show run
    // warnings gathered into one line, naming each key once, and left-out types gathered into
    // another.
    for (const Case& c : cases) {
        ChainRecords chain;
        for (const std::string& line : testing_support::lines(c.text)) feed(chain, line);
        chain.finish();
        CapturedStreams streams;
        chain.warnReading("d.pdb");
        EXPECT_EQ(streams.err(), c.err) << c.what;
    }
}

// An atom named CA is calcium only in a residue that is no amino acid; in
// an amino acid it is the C-alpha whatever the element column says.
TEST(ChainRecords, AnAtomNamedCAInAnAminoAcidIsItsCAlpha) {
    // Builds a CA record with an element. pop_back drops the final '\n', resize pads with spaces
    // to 76 characters, and the two letters fill columns 77-78. The result has no line end.
    auto withElement = [](const std::string& name, const std::string& record, const std::string& element) {
        std::string line = pdbAtom(1, "CA", name, 'A', 7, 1.0, 2.0, 3.0, ' ', record);
        line.pop_back();
        line.resize(76, ' ');
        return line + element;
    };
    // cAlpha is what lastIsCAlpha() should report after this single record has been fed.
    const struct {
        std::string line;
        bool cAlpha;
    } cases[] = {
        {withElement("ALA", "ATOM", " C"), true},
        {withElement("ALA", "ATOM", "CA"), true},
        {withElement("HIE", "ATOM", "CA"), true},
        {withElement("MSE", "HETATM", "CA"), true},
        {withElement("UNK", "ATOM", " C"), true},
        {withElement("UNK", "ATOM", "CA"), false},
        {withElement("CA", "HETATM", "CA"), false},
        {withElement("CA", "HETATM", "  "), false},
        {withElement("CAL", "HETATM", "  ").replace(12, 4, "CA  "), false},
        {withElement("ALA", "HETATM", "  ").replace(12, 4, "CA  "), true},
    };
    // By the cases: an amino-acid name (ALA, HIE, MSE) makes the atom the C-alpha whatever its
    // element or name column says. UNK is one only without element CA. The residue names CA and
    // CAL never give a C-alpha.
    for (const auto& c : cases) {
        ChainRecords chain;
        feed(chain, c.line);
        EXPECT_EQ(chain.lastIsCAlpha(), c.cAlpha) << c.line;
    }
}

// Counts the chain's residues that residueTypeIndex places in no known type. The expected text
// names each such name once, in the order UNK (3), SEP (1), "" (1). An empty name is written as
// "". MSE is not counted, and neither is the default RESIDUE().
TEST(ChainRecords, ResiduesOfNoKnownTypeAreNamedOnceWithTheirCounts) {
    // A residue as a reader would store it: its name, its type index from residueTypeIndex, and
    // one CA atom.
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
        // The capture is scoped to this block, so each call's output is compared alone.
        CapturedStreams streams;
        warnResiduesOfNoKnownType("decoy.pdb", chain);
        EXPECT_EQ(streams.err(),
                  "WARNING: decoy.pdb: 5 residues of the chain are no amino acid and are scored as of no known "
                  "type: UNK (3), SEP (1), \"\" (1)\n");
    }
    {
        // With one such residue the wording turns singular: "1 residue ... is ... is scored".
        CapturedStreams streams;
        warnResiduesOfNoKnownType("decoy.pdb", {named("ALA"), named("SEP")});
        EXPECT_EQ(streams.err(),
                  "WARNING: decoy.pdb: 1 residue of the chain is no amino acid and is scored as of no known type: "
                  "SEP (1)\n");
    }
    // ALA, MSE and a default residue give no count, so no line is written at all.
    CapturedStreams streams;
    warnResiduesOfNoKnownType("decoy.pdb", {named("ALA"), named("MSE"), RESIDUE()});
    EXPECT_EQ(streams.err(), "");
}

}  // namespace
