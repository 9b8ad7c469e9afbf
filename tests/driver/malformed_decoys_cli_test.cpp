// Malformed PDB decoys in a run over several: each costs at most its own
// result and one line on standard error, never the run.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::pdbAtom;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::threeAlaDecoy;

namespace {

class MalformedDecoys : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("good.pdb", threeAlaDecoy());
        dir.write("config/dope.par", testing_support::threeAlaRampTable());
    }
    // Scores bad.pdb first (the first file BALL reads is where such a file
    // can crash it) and then the good decoy, in one run.
    RunResult runWith(const std::string& bad) {
        dir.write("bad.pdb", bad);
        dir.write("decoys.list", "bad.pdb\ngood.pdb\n");
        return runStrucscore({"-L", "decoys.list"}, dir.path());
    }
    static std::string goodLine() { return std::string("good.pdb Energy= ") + testing_support::kThreeAlaRampEnergy + " \n"; }

    TempDir dir;
};

// Records that end before the chain or number, or hold control bytes in
// their columns, make BALL follow a null chain (segmentation fault) or throw
// (a tab in the insertion-code column) as they stand.  Padded and cleaned,
// each reads as one residue ALA, which a run does not score (one residue).
// A NUL byte in the first 4 KiB makes the file binary, refused before it is
// read (UnreadableFormats tests that); past them, the record is read.
TEST_F(MalformedDecoys, ShortRecordsAndControlBytesAreReadNotFatal) {
    std::string nulChain = "ATOM      1  CA  ALA A   1      1.000   2.000   3.000  1.00  0.00\n";
    nulChain[21] = '\0';
    std::string remarks;
    while (remarks.size() <= 4096) remarks += "REMARK   1 A HEADER OF REMARKS BEFORE THE RECORDS\n";
    const std::string records[] = {
        "ATOM      1  CA  ALA\n",
        "ATOM      1  CA BALA\n",
        "ATOM      1  CA  ALA A   1\n",
        "ATOM      1  CA  ALA A   1\t\n",
        remarks + nulChain,
        "HETATM    1  CA  ALA\x01\x7f  1\n",
    };
    for (const std::string& record : records) {
        RunResult r = runWith(record);
        EXPECT_EQ(r.status, 0) << record << r.err;
        EXPECT_EQ(r.out, goodLine()) << record << r.err;
        EXPECT_EQ(r.err.find("FATAL"), std::string::npos) << r.err;
        EXPECT_EQ(countOccurrences(r.err, "getConformation done."), 2u) << record << r.err;
    }
}

// "MTRIX1   2" (a second transformation matrix without a first) still makes
// BALL throw.  That decoy is reported empty with one line naming the file,
// the line BALL was reading and BALL's words; the run goes on.
TEST_F(MalformedDecoys, AnExceptionInBallCostsOnlyItsDecoy) {
    const std::string decoy = threeAlaDecoy();
    const std::size_t third = decoy.find('\n', decoy.find('\n') + 1) + 1;
    const struct {
        std::string file;
        const char* line;
    } cases[] = {{"MTRIX1   2\n" + decoy, "line 1"},
                 {decoy.substr(0, third) + "MTRIX1   2\n" + decoy.substr(third), "line 3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        RunResult r = runWith(c.file);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, goodLine());
        EXPECT_NE(r.err.find(std::string("ERROR: bad.pdb: ") + c.line +
                             ": BALL cannot read this file: IndexOverflow: the given index was too "
                             "large: 1 (size = 1)\nEmpty Protein file: bad.pdb\n"),
                  std::string::npos)
            << r.err;
        EXPECT_EQ(r.err.find("FATAL"), std::string::npos) << r.err;
    }
}

// Residue numbers jumping between -999 and 9999 over chains A, B, ...: every
// pair asks for 10,997 placeholders, so 50 records asked for 274,975.  The
// tenth pair passes 99,990 (ten times the largest number a chain holds).
TEST_F(MalformedDecoys, PlaceholdersBeyondTheBoundRefuseTheDecoy) {
    const std::string chains = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwx";
    std::string bad;
    for (int i = 0; i < 50; ++i) bad += pdbAtom(i + 1, "CA", "ALA", chains[i], i % 2 ? 9999 : -999, i, 0, 0);
    RunResult r = runWith(bad);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, goodLine());
    EXPECT_NE(r.err.find("ERROR: bad.pdb: residue ALA 9999 of chain T would bring the empty placeholders for "
                         "numbering gaps past 99990; decoy skipped\nEmpty Protein file: bad.pdb\n"),
              std::string::npos)
        << r.err;
}

// A residue of the chain without CA is read as a numbering gap, and the
// chain goes on after it: no word, as for a number the file skips.
// Stopping there would score the decoy over what comes before.
TEST_F(MalformedDecoys, AResidueWithoutCAIsAGapAndTheChainGoesOn) {
    std::string noca30;
    int serial = 0;
    for (int number = 1; number <= 31; ++number)
        for (const char* atom : {"N", "CA", "C", "O"})
            if (number != 30 || std::string(atom) != "CA")
                noca30 += pdbAtom(++serial, atom, "GLY", 'A', number, 3.8 * number, 0.5 * (number % 2), 0);
    dir.write("noca30.pdb", noca30);
    dir.write("decoys.list", "noca30.pdb\ngood.pdb\n");
    RunResult r = runStrucscore({"-L", "decoys.list"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "noca30.pdb Energy= 0 \n" + goodLine());
    EXPECT_NE(r.err.find("Calculating...31:31\n"), std::string::npos) << r.err;
    EXPECT_EQ(countOccurrences(r.err, "WARNING"), 0u) << r.err;
}

// A CRYST1 record naming a space group BALL does not know makes BALL print,
// which must not land on standard output between the result lines.
// Standard output holds the two result lines alone, BALL's words go to
// standard error, and the decoy scores as without the record.
TEST_F(MalformedDecoys, WhatBallPrintsLeavesStandardOutputToResults) {
    RunResult r = runWith("CRYST1   50.000   50.000   50.000  90.00  90.00  90.00 Q 99 99 99     1\n" + threeAlaDecoy());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("bad.pdb Energy= ") + testing_support::kThreeAlaRampEnergy + " \n" + goodLine());
    EXPECT_NE(r.err.find("WARNING: bad.pdb: BALL: Space Group \"Q 99 99 99 \" unknown\n"), std::string::npos)
        << r.err;
}

// A coordinate field reading "nan" would put a NaN atom into the energies.
// The atom is absent, with one warning naming its line; with its CA gone,
// residue 2 reads as a numbering gap and the other two score: their CA pair
// 7.6 A apart gives 2 x 7.6 - 0.5 = 14.7, times 0.0015 x 120 = 2.646.
TEST_F(MalformedDecoys, AnAtomWithANonFiniteCoordinateIsAbsent) {
    std::string bad = threeAlaDecoy();
    const std::size_t line7 = bad.find(pdbAtom(7, "CA", "ALA", 'A', 2, 3.8, 0, 0));
    ASSERT_NE(line7, std::string::npos);
    bad.replace(line7 + 30, 8, "     nan");
    RunResult r = runWith(bad);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "bad.pdb Energy= 2.646 \n" + goodLine());
    EXPECT_NE(r.err.find("WARNING: bad.pdb: line 7: atom CA of residue ALA 2 of chain A has a non-finite "
                         "coordinate; treated as absent\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(countOccurrences(r.err, "WARNING"), 1u) << r.err;
}

// The same decoy saved with Windows line ends scores the same.
TEST_F(MalformedDecoys, WindowsLineEndsScoreLikeUnixOnes) {
    std::string crlf;
    for (char c : threeAlaDecoy()) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    dir.write("crlf.pdb", crlf);
    RunResult r = runStrucscore({"crlf.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("./crlf.pdb Energy= ") + testing_support::kThreeAlaRampEnergy + " \n");
}

}  // namespace
