// The strucscore program end to end: exit status, standard output and the
// diagnostics users' scripts rely on.
#include <gtest/gtest.h>

#include "test_support.h"

using testing_support::dataFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// Each test gets a fresh TempDir holding only decoy.pdb, copied from the 1s40_cryst1.pdb entry;
// every run uses dir.path() as its working directory, so relative names in the arguments resolve
// there.
class StrucscoreCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("decoy.pdb", readFile(dataFile("1s40_cryst1.pdb")));  // real entry with CRYST1
    }
    TempDir dir;
};

// The directory has no config files, and the run is made both with an explicit -e tarqe_distmap
// and with no -e at all; both must print exactly one result line, with a decoy given on the
// command line shown with a "./" prefix.
TEST_F(StrucscoreCli, RealPdbWithCryst1ScoresWithoutEnvironment) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"-e", "tarqe_distmap", "decoy.pdb"}, std::vector<std::string>{"decoy.pdb"}}) {
        RunResult r = runStrucscore(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "./decoy.pdb Energy= 0 \n") << r.err;
        EXPECT_NE(r.err.find("Protein file: ./decoy.pdb\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("getConformation done.\n"), std::string::npos);
    }
}

// Set-up runs typology, side-chain table, decoy list, BBQ templates in this
// order: a list or directory that ends the run does so after the side-chain
// table was read, and -b fails only once the list is known.
TEST_F(StrucscoreCli, StartupMessagesInOrder) {
    dir.write("models/a_1.pdb", readFile(dataFile("bpti.pdb")));
    dir.write("list", "decoy.pdb\n");
    const std::string typology = "RamaTypology::LoadFromFile(./config/RamaTypology.par)\n";
    const std::string sideChains = "Reading SideChain commFile file ./config/sidechain.comm\n";
    // Each case lists stderr fragments that must appear in this order; anything else may sit
    // between them.
    const struct {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> expected;
    } cases[] = {
        {{"-e", "tarqe_distmap", "decoy.pdb"},
         0,
         {"<e>Energy Function: tarqe_distmap--14\n", "protein: './decoy.pdb' sub-Function=0\n", typology, sideChains,
          "Protein file: ./decoy.pdb\n", "protein data read with ", "getConformation done.\n", "Calculating..."}},
        {{"-e", "tarqe_distmap", "-d", "models", "_"},
         0,
         {typology, sideChains, "Looking up _ files under the directory models\n", "Protein file: a_1.pdb\n"}},
        {{"-d", "models", "zzz"}, 0, {typology, sideChains, "no *.zzz file found under the directory: models\n\r"}},
        {{"-L", "no-such-list"}, 1, {typology, sideChains, "ERROR: cannot open decoy list file no-such-list"}},
        {{"-b", "1", "-L", "list"}, 1, {sideChains, "useBBQ\n", "ERROR: -b needs backbone templates"}},
    };
    for (const auto& c : cases) {
        RunResult r = runStrucscore(c.args, dir.path());
        EXPECT_EQ(r.status, c.status) << c.args[1] << r.err;
        // `at` moves past each match, so the next fragment is searched only after the previous
        // one. For example, a 55-character typology line found at offset 40 starts the next search
        // at 95; a fragment found earlier still fails.
        std::size_t at = 0;
        for (const std::string& piece : c.expected) {
            std::size_t found = r.err.find(piece, at);
            ASSERT_NE(found, std::string::npos) << "missing or out of order: " << piece << "\n" << r.err;
            at = found + piece.size();
        }
    }
}

// A usage error gives status 255, nothing on stdout, and a usage banner whose prefix depends on
// the case. There is no prefix when there are no arguments, "<?>" for -q and for -F 11, and "<:>"
// when -e ends the line without its value.
TEST_F(StrucscoreCli, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string errStart;
    };
    const Case cases[] = {
        {{}, "Usage v2.3: "},
        {{"-q", "decoy.pdb"}, "<?>Usage v2.3: "},
        {{"-F", "11", "decoy.pdb"}, "<?>Usage v2.3: "},
        {{"decoy.pdb", "-e"}, "<:>Usage v2.3: "},
    };
    for (const Case& c : cases) {
        RunResult r = runStrucscore(c.args, dir.path());
        EXPECT_EQ(r.status, 255);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err.compare(0, c.errStart.size(), c.errStart), 0) << r.err;
    }
}

// List mode prints entries exactly as the list names them, in list order, with no "./" prefix.
TEST_F(StrucscoreCli, ListAndDirectoryModes) {
    dir.write("models/a_1.pdb", readFile(dataFile("bpti.pdb")));
    dir.write("models/b_2.pdb", readFile(dataFile("bpti.pdb")));
    dir.write("models/skip.pdb", readFile(dataFile("bpti.pdb")));
    dir.write("list", "decoy.pdb\nmodels/a_1.pdb\n");

    RunResult list = runStrucscore({"-e", "tarqe_distmap", "-L", "list"}, dir.path());
    EXPECT_EQ(list.status, 0);
    EXPECT_EQ(list.out, "decoy.pdb Energy= 0 \nmodels/a_1.pdb Energy= 0 \n");

    // The "_" pattern keeps a_1.pdb and b_2.pdb; skip.pdb has no "_" and must get no line.
    RunResult scan = runStrucscore({"-e", "tarqe_distmap", "-d", "models", "_"}, dir.path());
    EXPECT_EQ(scan.status, 0);
    EXPECT_NE(scan.out.find("a_1.pdb Energy= 0 \n"), std::string::npos);
    EXPECT_NE(scan.out.find("b_2.pdb Energy= 0 \n"), std::string::npos);
    EXPECT_EQ(scan.out.find("skip"), std::string::npos);
    EXPECT_NE(scan.err.find("Looking up _ files under the directory models\n"), std::string::npos);

    // A pattern that matches nothing still gives status 0 and empty stdout; the message really
    // ends in "\n\r".
    RunResult none = runStrucscore({"-d", "models", "zzz"}, dir.path());
    EXPECT_EQ(none.status, 0);
    EXPECT_EQ(none.out, "");
    EXPECT_NE(none.err.find("no *.zzz file found under the directory: models\n\r"), std::string::npos);
}

// A missing list or directory must fail with a nonzero status and name the path on stderr.
TEST_F(StrucscoreCli, UnreadableListOrDirectoryFails) {
    RunResult list = runStrucscore({"-L", "no-such-list"}, dir.path());
    EXPECT_NE(list.status, 0);
    EXPECT_EQ(list.out, "");
    EXPECT_NE(list.err.find("no-such-list"), std::string::npos);

    RunResult scan = runStrucscore({"-d", "no-such-dir", "_"}, dir.path());
    EXPECT_NE(scan.status, 0);
    EXPECT_NE(scan.err.find("no-such-dir"), std::string::npos);

    // A directory is not a list: read as an empty one, it would score nothing with status 0.
    dir.mkdir("models");
    // A directory passed to -L must fail with status 1, and the message carries the system's "Is a
    // directory" text.
    RunResult directory = runStrucscore({"-L", "models"}, dir.path());
    EXPECT_EQ(directory.status, 1);
    EXPECT_EQ(directory.out, "");
    EXPECT_NE(directory.err.find("ERROR: cannot open decoy list file models: Is a directory\n"), std::string::npos)
        << directory.err;
}

// A list entry naming a directory, and an empty one (which names the decoy
// directory itself), say so in every format; the PDB reader said "line 1 is
// longer than BALL reads".  The run goes on to the next decoy.
TEST_F(StrucscoreCli, ADecoyThatIsADirectoryIsNamedAsOne) {
    dir.mkdir("sub");
    dir.write("decoy.simple", readFile(dataFile("bpti.pdb")));
    // The plain layout is a residue-name line followed by "name x y z" atom lines; here the second
    // residue has HN in place of CB.
    dir.write("decoy.plain", "ALA\nN 0 1 0\nCA 0 0 0\nC 1 0 0\nO 1 1 0\nCB 0 0 1\n"
                             "GLY\nN 3 1 0\nCA 3.8 0 0\nC 4 0 0\nO 4 1 0\nHN 3 2 0\n");
    const struct {
        std::vector<std::string> format;
        std::string good;
    } cases[] = {
        {{}, "decoy.pdb"},
        {{"-p", "simple"}, "decoy.simple"},
        {{"-p", "plain"}, "decoy.plain"},
    };
    for (const auto& c : cases) {
        // The list is "sub", then an empty line, then the good decoy. The empty entry resolves to
        // the decoy directory itself, reported as ".//". Only the good decoy may get a result
        // line.
        dir.write("list", "sub\n\n" + c.good + "\n");
        std::vector<std::string> args = {"-e", "tarqe_distmap", "-L", "list"};
        args.insert(args.end(), c.format.begin(), c.format.end());
        RunResult r = runStrucscore(args, dir.path());
        // `format[1]` is the value after -p; an empty `format` runs the default PDB reader.
        const std::string label = c.format.empty() ? "pdb" : c.format[1];
        EXPECT_EQ(r.status, 0) << label << r.err;
        EXPECT_EQ(r.out, c.good + " Energy= 0 \n") << label << r.err;
        EXPECT_NE(r.err.find("Protein file: sub\nERROR: sub: is a directory, not a decoy file\n"),
                  std::string::npos)
            << label << r.err;
        EXPECT_NE(r.err.find("Protein file: \nERROR: .//: is a directory, not a decoy file\n"), std::string::npos)
            << label << r.err;
        // No case may fall through to the PDB reader's line-length message; each must give the
        // directory error instead.
        EXPECT_EQ(r.err.find("longer than BALL reads"), std::string::npos) << label << r.err;
    }
}

TEST_F(StrucscoreCli, ResidueTableWithoutTerms) {
    // Two CA-only residues 3.8 apart: enough to read, but the energy gives no term columns.
    dir.write("small.pdb",
              testing_support::pdbAtom(1, "CA", "ALA", 'A', 1, 0, 0, 0) +
                  testing_support::pdbAtom(2, "CA", "GLY", 'A', 2, 3.8, 0, 0) + "END\n");
    RunResult r = runStrucscore({"-e", "tarqe_distmap", "-l", "1", "small.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // With -l 1 the output is the file name, a "RES#" header, one row per residue index (0 and 1)
    // with no term values, then the total.
    EXPECT_EQ(r.out, "./small.pdb \nRES# \n0 \n1 \nEnergy= 0 \n");
}

TEST_F(StrucscoreCli, EmptyAndMissingDecoysGiveNoResultLine) {
    dir.write("empty.pdb", "");
    // The empty file, the missing file and the real decoy come in that order, so both failures
    // happen before the one decoy that scores.
    dir.write("list", "empty.pdb\nmissing.pdb\ndecoy.pdb\n");
    RunResult r = runStrucscore({"-L", "list"}, dir.path());
    EXPECT_EQ(r.status, 0);
    // Only decoy.pdb gets a result line; the other two are named on stderr alone, and the run
    // still exits 0.
    EXPECT_EQ(r.out, "decoy.pdb Energy= 0 \n");
    EXPECT_NE(r.err.find("Empty Protein file: empty.pdb\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Can not find protein file missing.pdb\n"), std::string::npos);
}

}  // namespace
