// The distance matrix (-M 1) with refinement segments (-S): the value of a
// pair is the CA deviation without superposition over the segment
// positions, counted by the scoring reader's residue entries (placeholders
// for the numbers before a chain's first residue included), not by the
// residues of the file.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// CA atoms of ALA 3..7; residue k is moved by shift[k - 3] along y.
std::string caDecoy(const double (&shift)[5]) {
    std::string text;
    for (int k = 0; k < 5; ++k)
        text += pdbAtom(k + 1, "CA", "ALA", 'A', k + 3, 3.8 * k, 1.5 * (k % 2) + shift[k], 0.5 * k);
    return text + "END\n";
}

TEST(MatrixSegments, DeviationOverTheReadersEntries) {
    TempDir dir;
    const double none[5] = {0, 0, 0, 0, 0};
    // Residue 3 moved by 3 A, residue 6 and 7 by 4 A.
    const double moved[5] = {3, 0, 0, 4, 4};
    dir.write("a.pdb", caDecoy(none));
    dir.write("b.pdb", caDecoy(moved));
    dir.write("list", "a.pdb\nb.pdb\n");
    // One segment, the gap at positions 1 to 3 of the second sequence.
    dir.write("seg.aln", ">target\nABCDEFG\n>decoy\ndropped\nA---AAA\n");
    const auto r = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-S", "seg.aln", "-L", "list"},
                                 dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    // The PDB reader stores residue k at entry k - 1: entries 1 to 3 are
    // the placeholder for residue 2 (no CA, not compared), residue 3 (3 A
    // apart) and residue 4 (0 A): sqrt((9 + 0) / 2) = 2.1213.  (Counted by
    // the file's residues, 1 to 3 would be residues 4, 5 and 6:
    // sqrt(16 / 3) = 2.3094.)
    const std::string matrix = readFile(dir.file("Mx.dat"));
    EXPECT_NE(matrix.find("DIST :      1      2     2.1213\n"), std::string::npos) << matrix;
    EXPECT_NE(matrix.find("DIST :      2      1     2.1213\n"), std::string::npos) << matrix;
    EXPECT_NE(matrix.find("DIST :      1      1     0.0000\n"), std::string::npos) << matrix;
}

}  // namespace
