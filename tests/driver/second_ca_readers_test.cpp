// A residue that holds a second CA record beside its own: of the records of
// one atom the first in the file is the atom, in every reader (the PDB
// reader through BALL, the "simple" reader and the CA trace of the RMSD
// modes), whatever alternate-location letters they carry.  Should one
// reader take the last, scoring and RMSD would place one residue at two
// positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ca_trace.h"
#include "pdb_reader.h"
#include "structure_formats.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::pdbAtom;
using testing_support::TempDir;

namespace {

struct Atom {
    const char* name;
    double x;
    char altLoc;
};

// SER 2 of chain A with `atoms`, between ALA 1 and GLY 3 of N, CA, C and O
// (their CA at x = 1 and 3).
std::string decoy(const std::vector<Atom>& serine) {
    std::string text;
    int serial = 0;
    for (const char* name : {"N", "CA", "C", "O"})
        text += pdbAtom(++serial, name, "ALA", 'A', 1, std::string(name) == "CA" ? 1.0 : 0.5, 2.0, 3.0);
    for (const Atom& atom : serine) text += pdbAtom(++serial, atom.name, "SER", 'A', 2, atom.x, 2.0, 3.0, atom.altLoc);
    for (const char* name : {"N", "CA", "C", "O"})
        text += pdbAtom(++serial, name, "GLY", 'A', 3, std::string(name) == "CA" ? 3.0 : 3.5, 2.0, 3.0);
    return text + "END\n";
}

// The x of each residue's CA, as each reader reads the file; -1 for a
// residue without CA.
struct Read {
    std::vector<double> pdb, simple, trace;
};

std::vector<double> caX(const std::vector<RESIDUE>& residues) {
    std::vector<double> x;
    for (const RESIDUE& residue : residues) {
        const ATOM* ca = residue.findAtom(AT_CA);
        x.push_back(ca ? ca->x : -1.0);
    }
    return x;
}

Read readAll(const std::string& text) {
    TempDir dir;
    const std::string path = dir.write("decoy.pdb", text);
    Read read;
    CapturedStreams quiet;
    std::vector<RESIDUE> residues;
    GetConformation(path, residues);
    read.pdb = caX(residues);
    int first = 0;
    GetConformationTarqe(path, first, residues);
    read.simple = caX(residues);
    CATrace trace;
    readCATrace(path, trace, true);
    for (int p = 0; p < traceLength(trace); ++p)
        read.trace.push_back(trace.present[static_cast<std::size_t>(p)] ? trace.xyz[3 * static_cast<std::size_t>(p)]
                                                                          : -1.0);
    return read;
}

TEST(SecondCARecord, TheFirstInTheFileIsTheCAInEveryReader) {
    struct Case {
        const char* what;
        std::vector<Atom> serine;
        double ca;  // the x of SER 2's CA
    } cases[] = {
        {"locations A then B", {{"N", 9, ' '}, {"CA", 2, 'A'}, {"CA", 20, 'B'}, {"C", 9, ' '}, {"O", 9, ' '}}, 2},
        {"location B before A", {{"N", 9, ' '}, {"CA", 20, 'B'}, {"CA", 2, 'A'}, {"C", 9, ' '}, {"O", 9, ' '}}, 20},
        {"location B before A, atom by atom",
         {{"N", 9, 'B'}, {"N", 8, 'A'}, {"CA", 20, 'B'}, {"CA", 2, 'A'}, {"C", 9, 'B'}, {"C", 8, 'A'}}, 20},
        {"locations A, B and C after the other atoms",
         {{"N", 9, ' '}, {"C", 9, ' '}, {"O", 9, ' '}, {"CA", 2, 'A'}, {"CA", 20, 'B'}, {"CA", 30, 'C'}}, 2},
        // A CA without a letter, and later one with a letter: the one with
        // a letter is the first location of that atom, still the second CA.
        {"without a letter, then location A", {{"N", 9, ' '}, {"CA", 2, ' '}, {"CA", 20, 'A'}, {"C", 9, ' '}}, 2},
        {"without a letter, then location B after the other atoms",
         {{"N", 9, ' '}, {"CA", 2, ' '}, {"C", 9, ' '}, {"O", 9, ' '}, {"CA", 20, 'B'}, {"CB", 9, ' '}}, 2},
    };
    for (const Case& c : cases) {
        const Read read = readAll(decoy(c.serine));
        const std::vector<double> expected = {1.0, c.ca, 3.0};
        EXPECT_EQ(read.pdb, expected) << c.what << ": PDB reader";
        EXPECT_EQ(read.simple, expected) << c.what << ": \"simple\" reader";
        EXPECT_EQ(read.trace, expected) << c.what << ": CA trace";
    }
}

}  // namespace
