// strucscore runs on "plain" and "simple" decoys, and the -Z and -x writers.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "test_support.h"

using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// n residues, each with a full backbone, CA atoms 3.8 Å apart on x.
std::string plainDecoy(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) {
        const double x = 3.8 * i;
        text += "ALA\n";
        text += "N " + std::to_string(x - 1.0) + " 1 0\n";
        text += "CA " + std::to_string(x) + " 0 0\n";
        text += "C " + std::to_string(x + 1.0) + " 1 0\n";
        text += "O " + std::to_string(x + 1.0) + " 2 0\n";
        text += "CB " + std::to_string(x) + " -1 1\n";
    }
    return text;
}

std::string simpleDecoy(int firstNumber, int n) {
    std::string text;
    int serial = 0;
    for (int i = 0; i < n; ++i) {
        const double x = 3.8 * i;
        const int number = firstNumber + i;
        text += pdbAtom(++serial, "N", "GLY", 'A', number, x - 1.0, 1, 0);
        text += pdbAtom(++serial, "CA", "GLY", 'A', number, x, 0, 0);
        text += pdbAtom(++serial, "C", "GLY", 'A', number, x + 1.0, 1, 0);
        text += pdbAtom(++serial, "O", "GLY", 'A', number, x + 1.0, 2, 0);
    }
    return text;
}

// An energy whose term never scores (its decoy form is not overridden), so
// the result line shows the format path alone.
const std::vector<std::string> kZeroEnergy = {"-e", "tarqe_burial"};

std::vector<std::string> args(std::vector<std::string> extra) {
    std::vector<std::string> all = kZeroEnergy;
    all.insert(all.end(), extra.begin(), extra.end());
    return all;
}

TEST(FormatsCli, PlainDecoyIsScored) {
    TempDir dir;
    dir.write("model.txt", plainDecoy(4));
    auto r = runStrucscore(args({"-p", "plain", "model.txt"}), dir.path());
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("./model.txt Energy= 0 \n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("backbone(4)")) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("Calculating...4:4")) << r.err;
    // The typology is loaded at set-up whether or not the file exists.
    EXPECT_NE(std::string::npos, r.err.find("RamaTypology::LoadFromFile(./config/RamaTypology.par)")) << r.err;
}

TEST(FormatsCli, AnyOtherFormatNameMeansPlain) {
    TempDir dir;
    dir.write("model.txt", plainDecoy(2));
    auto r = runStrucscore(args({"-p", "pdb", "model.txt"}), dir.path());
    EXPECT_EQ("./model.txt Energy= 0 \n", r.out);
    EXPECT_NE(std::string::npos, r.err.find("backbone(2)")) << r.err;
}

TEST(FormatsCli, SimpleDecoysAreScoredAboveNineCountedAtoms) {
    TempDir dir;
    dir.write("big", simpleDecoy(1, 4));    // 4 x (N, C, O) = 12 counted lines
    dir.write("small", simpleDecoy(1, 3));  // 9 counted lines: skipped
    dir.write("list", "small\nbig\nmissing\n");
    auto r = runStrucscore(args({"-p", "SIMPLE", "-L", "list"}), dir.path());
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("big Energy= 0 \n", r.out);
    EXPECT_EQ(std::string::npos, r.err.find("Empty Protein file")) << r.err;
}

// A decoy that is read but not scored says so, naming its file: the
// "simple" rule for 9 or fewer N, C, O and CB lines drops CA traces, which
// must not go without a word.
TEST(FormatsCli, DecoysLeftUnscoredAreNamedWithTheReason) {
    TempDir dir;
    dir.write("big", simpleDecoy(1, 4));
    dir.write("small", simpleDecoy(1, 3));
    dir.write("remarks", "REMARK no atom lines\n");
    dir.write("list", "small\nbig\nmissing\nremarks\n");
    auto simple = runStrucscore(args({"-p", "simple", "-L", "list"}), dir.path());
    EXPECT_EQ(0, simple.status) << simple.err;
    EXPECT_EQ("big Energy= 0 \n", simple.out);
    for (const char* expected :
         {"WARNING: small: decoy skipped: 9 lines name N, C, O or CB; a \"simple\" decoy needs 10 or more\n",
          "WARNING: missing: no residue read: the file cannot be opened\n",
          "WARNING: remarks: no residue read: the file holds no ATOM or HETATM record\n"})
        EXPECT_EQ(1u, testing_support::countOccurrences(simple.err, expected)) << expected << "\n" << simple.err;

    dir.write("plain_big", plainDecoy(2));
    dir.write("plain_short", "ALA\nN 1 0 0\nCA 2 0 0\nC 3 0 0\n");
    dir.write("list", "plain_short\nplain_big\n");
    auto plain = runStrucscore(args({"-p", "plain", "-L", "list"}), dir.path());
    EXPECT_EQ(0, plain.status) << plain.err;
    EXPECT_EQ("plain_big Energy= 0 \n", plain.out);
    EXPECT_NE(std::string::npos,
              plain.err.find("WARNING: plain_short: no residue read: no residue has five atom lines (name x y z) after "
                             "its name line\nEmpty Protein file: plain_short\n"))
        << plain.err;
}

TEST(FormatsCli, TraceFileHoldsEveryDecoyAndNothingIsScored) {
    TempDir dir;
    dir.write("a.txt", "ALA\nN 0 0 0\nCA 1.25 -2.5 3\nC 0 0 0\nO 0 0 0\nCB 0 0 0\n"
                       "GLY\nN 0 0 0\nCA 10 20 30\nC 0 0 0\nO 0 0 0\nCB 0 0 0\n");
    dir.write("empty.txt", "");
    dir.write("b.txt", "SER\nCA -0.0004 99.9996 7\nN 0 0 0\nC 0 0 0\nO 0 0 0\nCB 0 0 0\n");
    dir.write("list", "a.txt\nempty.txt\nmissing.txt\nb.txt\n");
    auto r = runStrucscore(args({"-p", "plain", "-L", "list", "-Z", "trace.out"}), dir.path());
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.out);
    EXPECT_EQ(
        "       2     0.000       1       1\n"
        "     1.250    -2.500     3.000\n"
        "    10.000    20.000    30.000\n"
        "       0     0.000       1       1\n"
        "       0     0.000       1       1\n"
        "       1     0.000       1       1\n"
        "    -0.000   100.000     7.000\n",
        readFile(dir.file("trace.out")));
    // Written in place of the emptiness check.
    EXPECT_EQ(std::string::npos, r.err.find("Empty Protein file")) << r.err;
}

TEST(FormatsCli, TraceFileReplacesAnOldOne) {
    TempDir dir;
    dir.write("m.txt", plainDecoy(1));
    dir.write("trace.out", "stale\n");
    auto r = runStrucscore(args({"-p", "plain", "-Z", "trace.out", "m.txt"}), dir.path());
    EXPECT_EQ("       1     0.000       1       1\n"
              "     0.000     0.000     0.000\n",
              readFile(dir.file("trace.out")));
}

TEST(FormatsCli, UnwritableTraceFileFailsBeforeAnyDecoy) {
    TempDir dir;
    dir.write("m.txt", plainDecoy(1));
    auto r = runStrucscore(args({"-p", "plain", "-Z", "no-such-dir/trace.out", "m.txt"}), dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("ERROR: cannot write the CA-trace file no-such-dir/trace.out"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Protein file:"), std::string::npos);
}

TEST(FormatsCli, SequenceFilesAreWrittenUnderTheListedName) {
    TempDir dir;
    dir.mkdir("decoys");
    dir.write("decoys/m1_a", "TRP\nN 0 0 0\nCA 0 0 0\nC 0 0 0\nO 0 0 0\nCB 0 0 0\n" + plainDecoy(1));
    dir.write("decoys/m2_b", "");
    auto r = runStrucscore(args({"-p", "plain", "-x", "1", "-d", "decoys", "m1_"}), dir.path());
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_EQ("", r.out);
    // The file lands in the working directory, named after the entry.
    EXPECT_EQ(">m1_a 2\nWA\n", readFile(dir.file("m1_a.seq")));
    EXPECT_NE(std::string::npos, r.err.find("W--TRP\nA--ALA\n")) << r.err;

    auto empty = runStrucscore(args({"-p", "plain", "-x", "1", "-d", "decoys", "m2_"}), dir.path());
    EXPECT_NE(std::string::npos, empty.err.find("Empty Protein file: m2_b")) << empty.err;
    EXPECT_FALSE(std::ifstream(dir.file("m2_b.seq")).good());
}

TEST(FormatsCli, UnwritableSequenceFileIsReportedAndTheRunGoesOn) {
    TempDir dir;
    dir.mkdir("in/sub");
    dir.write("in/sub/m.txt", plainDecoy(1));
    dir.write("in/n.txt", plainDecoy(2));
    // "sub/m.txt.seq" names a directory that does not exist in the working directory.
    dir.write("list", "sub/m.txt\nn.txt\n");
    auto r = runStrucscore(args({"-p", "plain", "-x", "1", "-L", "list", "-d", "in"}), dir.path());
    EXPECT_EQ(0, r.status) << r.err;
    EXPECT_NE(std::string::npos, r.err.find("sub/m.txt.seq")) << r.err;
    EXPECT_EQ(">n.txt 2\nAA\n", readFile(dir.file("n.txt.seq")));
}

}  // namespace

namespace {

TEST(FormatsCli, RmsdModePrintsOneLinePerDecoyAgainstTheNative) {
    TempDir dir;
    // The native as PDB, the decoys in the "simple" layout: the same chain,
    // and the chain turned by 90 degrees about z and shifted.
    std::string native, turned;
    int serial = 0;
    for (int i = 0; i < 6; ++i) {
        const double x = 3.8 * i, y = (i % 2) * 1.7, z = 0.4 * i * i;
        ++serial;
        native += pdbAtom(serial, "CA", "ALA", 'A', i + 1, x, y, z);
        turned += pdbAtom(serial, "CA", "ALA", 'A', i + 1, -y + 5.0, x - 2.0, z + 1.0);
        for (const char* atom : {"N", "C", "O"}) {
            ++serial;
            native += pdbAtom(serial, atom, "ALA", 'A', i + 1, x + 0.5, y, z + 1.0);
            turned += pdbAtom(serial, atom, "ALA", 'A', i + 1, -y + 5.0, x + 0.5 - 2.0, z + 2.0);
        }
    }
    // The native's residue 7 has a CA it cannot use: warned about each time
    // the native is read.
    std::string unusable = pdbAtom(++serial, "CA", "ALA", 'A', 7, 0.0, 0.0, 0.0);
    unusable.replace(30, 8, "     nan");
    dir.write("native.pdb", native + unusable + "END\n");
    dir.write("same.txt", native);
    dir.write("turned.txt", turned);
    dir.write("list", "same.txt\nturned.txt\n");

    auto r = runStrucscore(args({"-p", "tarqeRMSD", "-n", "native.pdb", "-L", "list"}), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    int count = 0;
    const char* const names[] = {"same.txt ", "turned.txt "};
    while (std::getline(lines, line)) {
        // Each line names its decoy as the list does, as result lines do.
        ASSERT_LT(count, 2) << r.out;
        const std::string name = names[count++];
        ASSERT_EQ(line.compare(0, name.size(), name), 0) << line;
        EXPECT_LT(std::stod(line.substr(name.size())), 1e-3) << line;
    }
    EXPECT_EQ(count, 2) << r.out;
    EXPECT_EQ(r.out.find("Energy="), std::string::npos);
    // The native is read once for the whole run, not once per decoy.
    EXPECT_EQ(testing_support::countOccurrences(r.err, "native.pdb: line 25: atom CA"), 1u) << r.err;

    // Without a native no decoy gets a line; each is named on standard error.
    auto none = runStrucscore(args({"-p", "tarqeRMSD", "-L", "list"}), dir.path());
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_EQ(testing_support::countOccurrences(none.err, "No RMSD for "), 2u) << none.err;
}

}  // namespace
