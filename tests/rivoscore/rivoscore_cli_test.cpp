// rivoscore's command line, list handling and the -F 11 job.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "../rivo/rivo_fixtures.h"
#include "test_support.h"

using namespace rivo_fixtures;
using testing_support::RunResult;
using testing_support::pdbAtom;
using testing_support::runProgram;
using testing_support::runStrucscore;

namespace {

RunResult runRivoscore(const std::vector<std::string>& args, const std::string& dir) {
    return runProgram(RIVOSCORE_BIN, args, dir);
}

const std::string kUsage =
    "Usage v2.3: rivoscore [-d dir] [-A feature_file] [-L list_file]\n"
    "\t-d dir: the directory that contains the protein files. Default is the current directory.\n"
    "\t-L list_file: this file lists the decoy files in the dir defined in the -d option.\n"
    "\t-A feature_file: it is the *.rivo file generated for RIVO.\n"
    "Examples: \n"
    "\t ./rivoscore -A ~/SEQ/1enhA.rivo -L list_1enhA 2>err 1>1enhA.res\n";

std::string smallDecoy(int residues) {
    std::string pdb;
    int serial = 1;
    for (int r = 0; r < residues; ++r)
        for (const char* atom : {"N", "CA", "C", "O"}) {
            pdb += pdbAtom(serial, atom, "ALA", 'A', r + 1, 3.8 * r + 0.2 * serial, 0.5 * (r % 2), 0.1 * serial);
            ++serial;
        }
    return pdb + "END\n";
}

class RivoscoreCli : public ::testing::Test {
protected:
    RivoscoreCli()
        : files(ModelSizes(), randomWeights(ModelSizes(), 4), 20, randomFeatures(6)) {
        files.dir.write("decoys/a.pdb", smallDecoy(20));
        files.dir.write("decoys/b.pdb", smallDecoy(20));
        files.dir.mkdir("decoys/sub");
        files.dir.write("list", "a.pdb\n\nb.pdb\nsub\nmissing.pdb");
    }
    RunResult run(const std::vector<std::string>& args) { return runRivoscore(args, files.dir.path()); }
    RivoFiles files;
};

TEST_F(RivoscoreCli, CommandLines) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errStart;  // what standard error starts with
    };
    const Case cases[] = {
        {{}, 255, kUsage},
        {{"-x", "1"}, 255, "<?>" + kUsage},
        {{"-A", "f.pretag", "-d"}, 255, "<A><:>" + kUsage},
        {{"-F", "9", "-q"}, 255, "<F><?>" + kUsage},
        {{"-d", "decoys", "-L", "list", "-A", "f.pretag"}, 0, "<d>dir=decoys\n<L><A>list\nParameter file=./config/model.dat\n"},
        {{"-A", "f.pretag"}, 1, "<A>\nERROR: no decoy list given (-L list_file)\n"},
        {{"-A", "f.pretag", "-L", "nolist"},
         1,
         "<A><L>nolist\nERROR: cannot open the decoy list file nolist: No such file or directory\n"},
        // A directory is not a list: read as an empty one, it would score nothing with status 0.
        {{"-A", "f.pretag", "-L", "decoys"},
         1,
         "<A><L>decoys\nERROR: cannot open the decoy list file decoys: Is a directory\n"},
        {{"-L", "list", "-d", "decoys"}, 1, "<L><d>dir=decoys\nlist\nParameter file="},
        {{"-F", "11"}, 1, "<F>\n### sub_func=11==11\nParameter file="},
        {{"-F", "abc", "-A", "f.pretag", "-L", "list", "-d", "decoys"}, 0, "<F><A><L><d>dir=decoys\nlist\n"},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << label << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << label << "\n" << r.err;
        if (c.status != 0) {
            EXPECT_EQ(r.out, "") << label;
        }
    }
    EXPECT_NE(run({"-F", "11"}).err.find("\nERROR: feature file: none given (option -A)\n"), std::string::npos);
}

TEST_F(RivoscoreCli, ListLinesInOrderWithEmptyDirectoryAndMissingEntries) {
    RunResult r = run({"-d", "decoys", "-L", "list", "-A", "f.pretag"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string& err = r.err;
    const std::size_t a = err.find("Protein file: a.pdb\n");
    const std::size_t empty = err.find(
        "Protein file: \nERROR: decoys/: is a directory, not a decoy file\nEmpty Protein file: decoys/\n");
    const std::size_t b = err.find("Protein file: b.pdb\n");
    const std::size_t sub = err.find(
        "Protein file: sub\nERROR: sub: is a directory, not a decoy file\nEmpty Protein file: sub\n");
    const std::size_t missing =
        err.find("Protein file: missing.pdb\nCan not find protein file missing.pdb\nEmpty Protein file: "
                 "missing.pdb\n");
    ASSERT_NE(a, std::string::npos) << err;
    ASSERT_NE(empty, std::string::npos) << err;
    ASSERT_NE(b, std::string::npos) << err;
    ASSERT_NE(sub, std::string::npos) << err;
    ASSERT_NE(missing, std::string::npos) << err;
    EXPECT_TRUE(a < empty && empty < b && b < sub && sub < missing);
    // The readable decoys reach the reader; a list ending in a line end adds no entry.
    EXPECT_NE(err.find("protein data read with 1 chains; 20 residues; 80 atoms\n", a), std::string::npos);
    files.dir.write("list2", "a.pdb\n");
    RunResult once = run({"-d", "decoys", "-L", "list2", "-A", "f.pretag"});
    EXPECT_EQ(once.err.find("Empty Protein file"), std::string::npos) << once.err;
    // A list written on Windows names the same files.
    files.dir.write("list3", "a.pdb\r\nb.pdb\r\n");
    RunResult crlf = run({"-d", "decoys", "-L", "list3", "-A", "f.pretag"});
    EXPECT_EQ(crlf.err.find("Empty Protein file"), std::string::npos) << crlf.err;
    EXPECT_NE(crlf.err.find("Protein file: b.pdb\n"), std::string::npos) << crlf.err;
}

TEST_F(RivoscoreCli, UnreadableDecoyIsReportedEmpty) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    files.dir.write("decoys/locked.pdb", smallDecoy(9));
    ::chmod(files.dir.file("decoys/locked.pdb").c_str(), 0);
    files.dir.write("list3", "locked.pdb\n");
    RunResult r = run({"-d", "decoys", "-L", "list3", "-A", "f.pretag"});
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Protein file: locked.pdb\nERROR: locked.pdb: cannot be read: Permission denied\n"
                         "Empty Protein file: locked.pdb\n"),
              std::string::npos)
        << r.err;
}

// What BALL prints while it reads a decoy (an unknown space group in its
// CRYST1 record) goes to standard error: standard output holds the result
// lines alone, and the decoy scores as without the record.
TEST_F(RivoscoreCli, WhatBallPrintsLeavesStandardOutputToResults) {
    files.dir.write("decoys/cryst.pdb",
                    "CRYST1   50.000   50.000   50.000  90.00  90.00  90.00 Q 99 99 99     1\n" + smallDecoy(20));
    files.dir.write("list4", "cryst.pdb\na.pdb\n");
    RunResult r = run({"-d", "decoys", "-L", "list4", "-A", "f.pretag"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t cut = r.out.find('\n') + 1;
    const std::string first = r.out.substr(0, cut), second = r.out.substr(cut);
    ASSERT_EQ(first.compare(0, 10, "cryst.pdb "), 0) << r.out;
    ASSERT_EQ(second.compare(0, 6, "a.pdb "), 0) << r.out;
    EXPECT_EQ(first.substr(10), second.substr(6)) << r.out;
    EXPECT_NE(r.err.find("WARNING: cryst.pdb: BALL: Space Group \"Q 99 99 99 \" unknown\n"), std::string::npos)
        << r.err;
}

// An absolute list name is read and named as given (put after the
// directory, "decoys//tmp/...", it would never be found); relative names
// are read under -d's directory (or ./) and named as listed.
TEST_F(RivoscoreCli, AbsoluteListNamesAreReadAsGiven) {
    const std::string absolute = files.dir.file("decoys/a.pdb");
    ASSERT_EQ(absolute[0], '/');
    files.dir.write("abs_list", absolute + "\nb.pdb\n");
    files.dir.write("rel_list", "decoys/b.pdb\n" + absolute + "\n");
    const struct {
        std::vector<std::string> args;
        std::string first, second;  // the names of the two result lines
    } cases[] = {
        {{"-d", "decoys", "-L", "abs_list", "-A", "f.pretag"}, absolute, "b.pdb"},
        {{"-L", "rel_list", "-A", "f.pretag"}, "decoys/b.pdb", absolute},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("Empty Protein file"), std::string::npos) << r.err;
        const std::size_t cut = r.out.find('\n') + 1;
        const std::string first = r.out.substr(0, cut), second = r.out.substr(cut);
        ASSERT_EQ(first.compare(0, c.first.size() + 1, c.first + " "), 0) << r.out;
        ASSERT_EQ(second.compare(0, c.second.size() + 1, c.second + " "), 0) << r.out;
        // The same decoy twice: the same energies after the name.
        EXPECT_EQ(first.substr(c.first.size()), second.substr(c.second.size())) << r.out;
        EXPECT_NE(first.find(" Energy= "), std::string::npos) << r.out;
    }
}

TEST_F(RivoscoreCli, DistributionJobMatchesStrucscore) {
    RunResult r = run({"-d", "nowhere", "-L", "nolist", "-F", "11", "-A", "f.pretag"});
    ASSERT_EQ(r.status, 0) << r.err;
    RunResult strucscore = runStrucscore({"-D", "f.pretag"}, files.dir.path());
    ASSERT_EQ(strucscore.status, 0) << strucscore.err;
    EXPECT_EQ(r.out, strucscore.out);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 105);  // 20 residues, pairs 6 apart or more
    EXPECT_NE(r.err.find("\n### sub_func=11==11\n"), std::string::npos);
    EXPECT_NE(r.err.find("  --------- Got len_contact=105; num_labels=12\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Params:"), std::string::npos);
    EXPECT_EQ(r.err.find("Protein file"), std::string::npos);
}

TEST(RivoscoreStrictTables, DecoyWithoutPairsScoresZeroAndTheRunGoesOn) {
    // A decoy of three residues lists no pair 12 apart: it scores 0, and
    // the decoys after it are scored as they are alone.
    RivoFiles files(ModelSizes(), randomWeights(ModelSizes(), 4), 20, randomFeatures(6));
    files.dir.write("decoys/tiny.pdb", smallDecoy(3));
    files.dir.write("decoys/a.pdb", smallDecoy(20));
    files.dir.write("both", "tiny.pdb\na.pdb\n");
    files.dir.write("one", "a.pdb\n");
    RunResult both = runRivoscore({"-d", "decoys", "-L", "both", "-A", "f.pretag"}, files.dir.path());
    RunResult alone = runRivoscore({"-d", "decoys", "-L", "one", "-A", "f.pretag"}, files.dir.path());
    ASSERT_EQ(both.status, 0) << both.err;
    ASSERT_EQ(alone.status, 0) << alone.err;
    EXPECT_EQ(both.out, "tiny.pdb 0(RIVO):0.000 Energy= 0.000\n" + alone.out);
    EXPECT_EQ(both.err.find("FATAL"), std::string::npos) << both.err;
}

TEST(RivoscoreStrictTables, ModelWithoutSecondLayerEndsTheRunAfterTheBegunLine) {
    // No second-layer unit: the prediction's tables are empty, which the
    // strict build does not go on with.  The result line already begun is
    // ended first.
    ModelSizes s;
    s.gates2 = 0;
    RivoFiles files(s, randomWeights(s, 4), 20, randomFeatures(6));
    files.dir.write("decoys/a.pdb", smallDecoy(20));
    files.dir.write("list", "a.pdb\n");
    RunResult r = runRivoscore({"-d", "decoys", "-L", "list", "-A", "f.pretag"}, files.dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "a.pdb \n");
    const std::string stop = " ERROR: ScoreMatrix(buffer2)-resize() 0 rows; 36 cols.\nFATAL: uncaught exception!\n";
    ASSERT_GE(r.err.size(), stop.size()) << r.err;
    EXPECT_EQ(r.err.substr(r.err.size() - stop.size()), stop) << r.err;
}

TEST(RivoscoreStrictTables, ProteinWithoutPairsEndsTheDistributionJob) {
    // Five residues have no pair 6 apart: rivoscore's empty tables end the
    // run, where strucscore prints an empty report.
    RivoFiles files(ModelSizes(), randomWeights(ModelSizes(), 4), 5, randomFeatures(6));
    RunResult r = runRivoscore({"-F", "11", "-A", "f.pretag"}, files.dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("\n ERROR: ScoreMatrix(buffer2)-resize() 3 rows; 0 cols.\nFATAL: uncaught exception!\n"),
              std::string::npos)
        << r.err;
    RunResult strucscore = runStrucscore({"-D", "f.pretag"}, files.dir.path());
    EXPECT_EQ(strucscore.status, 0);
    EXPECT_EQ(strucscore.out, "");
}

}  // namespace
