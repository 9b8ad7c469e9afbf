// What the three structure readers (PDB through BALL, "simple", "plain")
// take from files that hold more than one model, that end without a line
// end, or whose coordinate fields are not numbers.  Each such file must read
// as a reference file does: its first model alone, or the same file with
// the field written "nan" (the atom absent, with the same warning).
#include <gtest/gtest.h>

#include <functional>

#include "pdb_reader.h"
#include "record_builders.h"
#include "server_decoys.h"
#include "structure_formats.h"
#include "test_support.h"

using testing_support::bptiAtoms;
using testing_support::CapturedStreams;
using testing_support::firstDifference;
using testing_support::pdbAtom;
using testing_support::stretchedHalf;
using testing_support::TempDir;

namespace {

// What a reader made of a file: its result, the first residue number it
// reports, the residues and its standard error.
struct Read {
    int result = 0;
    int first = 0;
    std::vector<RESIDUE> residues;
    std::string err;
};

using Reader = std::function<Read(const std::string& path)>;

Read readPdb(const std::string& path) {
    Read r;
    CapturedStreams streams;
    r.result = r.first = GetConformation(path, r.residues);
    r.err = streams.err();
    return r;
}

Read readSimple(const std::string& path) {
    Read r;
    CapturedStreams streams;
    r.result = GetConformationTarqe(path, r.first, r.residues);
    r.err = streams.err();
    return r;
}

Read readPlain(const std::string& path) {
    Read r;
    CapturedStreams streams;
    r.result = GetConformationPlain(path, r.residues);
    r.err = streams.err();
    return r;
}

// Reads `text` and `reference`, written in turn to the same path (the
// warnings name it), and tells how the readings differ ("" when they do not).
std::string differenceFrom(const Reader& read, const std::string& text, const std::string& reference) {
    TempDir dir;
    const Read expected = read(dir.write("decoy", reference));
    const Read r = read(dir.write("decoy", text));
    if (expected.residues.empty()) return "the reference reads as empty";
    std::string why = firstDifference(r.residues, expected.residues);
    if (why.empty() && r.result != expected.result)
        why = "results " + std::to_string(r.result) + " and " + std::to_string(expected.result);
    if (why.empty() && r.first != expected.first)
        why = "first residues " + std::to_string(r.first) + " and " + std::to_string(expected.first);
    if (why.empty() && r.err != expected.err) why = "messages\n" + r.err + "and\n" + expected.err;
    return why;
}

std::string withoutLastLineEnd(std::string text) {
    text.pop_back();
    return text;
}

// Every shape of a file with several models reads as its first model alone,
// in the PDB and the "simple" reader: the first model is bpti, the second
// its first 40 residues stretched.  Read with or instead of the first, the
// second changes residues and places.
TEST(FirstModel, EveryFileShapeReadsAsItsFirstModelInBothReaders) {
    const std::string first = bptiAtoms(), second = stretchedHalf();
    const std::string method = "METHOD ALL-ATOM MODEL, REFINED BY THE ATOM SERVER FROM ITS TEMPLATE\n";
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"standard MODEL records", "MODEL        1\n" + first + "ENDMDL\nMODEL        2\n" + second + "ENDMDL\nEND\n"},
        {"atoms, then a MODEL block", first + "MODEL        2\n" + second + "ENDMDL\nEND\n"},
        {"models separated by ENDMDL only", first + "ENDMDL\n" + second + "ENDMDL\n"},
        {"MODEL followed by digits", "MODEL1\n" + first + "ENDMDL\nMODEL2\n" + second + "ENDMDL\n"},
        {"MODEL records only", "MODEL1\n" + first + "MODEL2\n" + second},
        {"files concatenated after END", first + "END\n" + second + "END\n"},
        {"a stray ENDMDL before MODEL 1", "ENDMDL\nMODEL        1\n" + first + "ENDMDL\nMODEL        2\n" + second},
        {"an empty model first", "MODEL        1\nENDMDL\nMODEL        2\n" + first + "ENDMDL\n"},
        {"server records with ATOM in their words", std::string(testing_support::kServerHeader) + method +
                                                        "REMARK 470 MISSING ATOM\nMODEL  1\nPARENT N/A\n" + first +
                                                        "TER\nENDMDL\nMODEL  2\n" + second + "TER\nENDMDL\nEND\n"},
        {"a server's fourth model alone", "MODEL        4\n" + first + "ENDMDL\nEND\n"},
        {"bare MODEL records", "MODEL\n" + first + "ENDMDL\nMODEL\n" + second + "ENDMDL\n"},
        {"the last line without a line end", withoutLastLineEnd(first)},
        {"models, the last line without a line end", first + "ENDMDL\n" + withoutLastLineEnd(second)},
        {"CR LF line ends", [&] {
             std::string crlf;
             for (const std::string& line : testing_support::lines(first + "END\n" + second)) crlf += line + "\r\n";
             return crlf;
         }()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(differenceFrom(readPdb, c.text, first), "") << "PDB: " << c.what;
        EXPECT_EQ(differenceFrom(readSimple, c.text, first), "") << "simple: " << c.what;
    }
}

// A CA trace whose last line has no line end: BALL alone drops that line
// (40 CA records would read as 39 residues); every reader counts it.
TEST(FirstModel, TheLastLineWithoutALineEndCountsInEveryReader) {
    std::string trace;
    int residues = 0;
    for (const std::string& line : testing_support::lines(bptiAtoms()))
        if (line.compare(12, 4, " CA ") == 0 && ++residues <= 40) trace += line + "\n";
    TempDir dir;
    for (const Reader& read : {Reader(readPdb), Reader(readSimple)})
        EXPECT_EQ(read(dir.write("trace", withoutLastLineEnd(trace))).residues.size(), 40u);

    const std::string plain = "ALA\nN 1 0 0\nCA 2 0 0\nC 3 0 0\nO 4 0 0\nCB 5 0 0\n"
                              "GLY\nN 6 0 0\nCA 7 0 0\nC 8 0 0\nO 9 0 0\nH 10 0 0\n";
    EXPECT_EQ(differenceFrom(readPlain, withoutLastLineEnd(plain), plain), "");
}

// The line of one atom, "nan" in its x field: the reference every
// unreadable variant of the line is compared with.
std::string withField(std::string line, std::size_t firstColumn, const std::string& field) {
    return line.replace(firstColumn - 1, 8, field);
}

// A coordinate that is not a number makes its atom absent, with the warning
// of a "nan" (file, line, atom), in the PDB and "simple" readers: BALL and
// strtod read each of these fields as 0, which would put the atom at the
// origin.
TEST(UnreadableCoordinates, ReadAsNanInThePdbAndSimpleReaders) {
    const auto atom = [](int serial, const char* name, const char* residue, int number) {
        std::string line = pdbAtom(serial, name, residue, 'A', number, serial, 2.0 * serial, 0.5);
        return line.substr(0, line.size() - 1);
    };
    const std::vector<std::string> file = {
        atom(1, "N", "ALA", 1), atom(2, "CA", "ALA", 1), atom(3, "C", "ALA", 1), atom(4, "O", "ALA", 1),
        atom(5, "N", "SER", 2), atom(6, "CA", "SER", 2), atom(7, "C", "SER", 2), atom(8, "O", "SER", 2),
        atom(9, "CB", "SER", 2), atom(10, "N", "GLY", 3), atom(11, "CA", "GLY", 3), atom(12, "C", "GLY", 3)};
    const struct {
        const char* what;
        std::size_t line;  // 0-based
        std::string text;  // the line as the file holds it
        std::string nan;   // the same line with the unreadable field written "nan"
    } cases[] = {
        {"overflow stars in x", 8, withField(file[8], 31, "********"), withField(file[8], 31, "     nan")},
        {"blank y", 8, withField(file[8], 39, "        "), withField(file[8], 39, "     nan")},
        {"a word in z", 3, withField(file[3], 47, "   n/a  "), withField(file[3], 47, "     nan")},
        {"a number run into a word", 3, withField(file[3], 31, "  1.5abc"), withField(file[3], 31, "     nan")},
        // SER 2 without its CA: a placeholder in the PDB reader.
        {"the CA cut inside z", 5, file[5].substr(0, 50), withField(file[5], 47, "     nan")},
        {"a line cut before its coordinates", 9, file[9].substr(0, 27), withField(file[9], 31, "     nan")},
        {"the last line cut inside y", 11, file[11].substr(0, 42), withField(file[11], 39, "     nan")},
        // A "simple" line must hold 54 characters to hold its z field.
        {"z one column short", 0, file[0].substr(0, 53), withField(file[0], 47, "     nan")},
    };
    for (const auto& c : cases) {
        std::vector<std::string> text = file, reference = file;
        text[c.line] = c.text;
        reference[c.line] = c.nan;
        std::string joined, joinedReference;
        for (std::size_t k = 0; k < file.size(); ++k) {
            joined += text[k] + "\n";
            joinedReference += reference[k] + "\n";
        }
        for (const Reader& read : {Reader(readPdb), Reader(readSimple)}) {
            EXPECT_EQ(differenceFrom(read, joined, joinedReference), "") << c.what;
            TempDir dir;
            const Read r = read(dir.write("decoy", joined));
            EXPECT_NE(r.err.find("decoy: line " + std::to_string(c.line + 1) + ": atom "), std::string::npos)
                << c.what << "\n" << r.err;
            EXPECT_EQ(testing_support::countOccurrences(r.err, "has a non-finite coordinate; treated as absent\n"), 1u)
                << c.what << "\n" << r.err;
        }
    }
}

// The same in a "plain" file, whose coordinates are words on a line.
TEST(UnreadableCoordinates, ReadAsNanInThePlainReader) {
    const std::string before = "ALA\nN 1 0 0\nCA 2 0 0\n", after = "\nO 4 0 0\nCB 5 0 0\n";
    for (const char* line : {"C abc 0 0", "C 3 0 1.5x", "C 3 ******** 0", "C 3 0 1,5"}) {
        EXPECT_EQ(differenceFrom(readPlain, before + line + after, before + "C nan 0 0" + after), "") << line;
        TempDir dir;
        const Read r = readPlain(dir.write("decoy", before + line + after));
        ASSERT_EQ(r.residues.size(), 1u) << line;  // the line still counts towards the fifth
        EXPECT_FALSE(r.residues[0].hasAtom("C")) << line;
        EXPECT_NE(r.err.find("decoy: line 4: atom C of residue ALA has a non-finite coordinate; treated as absent\n"),
                  std::string::npos)
            << line << "\n" << r.err;
    }
}

}  // namespace
