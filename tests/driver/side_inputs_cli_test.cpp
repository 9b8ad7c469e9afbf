// strucscore's side inputs and tables, end to end: a file an option or a
// configuration names that cannot be opened, and command-line words the
// run does not use, are named on standard error; the run goes on, with the
// status and result lines it gives without them.
#include <gtest/gtest.h>

#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::threeAlaDecoy;
using testing_support::threeAlaRampTable;

namespace {

std::string joined(const std::vector<std::string>& words) {
    std::string text;
    for (const std::string& w : words) text += w + " ";
    return text;
}

// Each run with an unreadable side input or unused words against the same
// run without them: the same status and result lines, and one line naming
// what was not read or used.
TEST(SideInputsCli, UnreadableInputsAndUnusedWordsAreNamedAndChangeNoResult) {
    TempDir dir;
    dir.write("config/dope.par", threeAlaRampTable());
    dir.write("decoy.pdb", threeAlaDecoy());
    dir.write("models/a_1.pdb", threeAlaDecoy());
    dir.write("list", "decoy.pdb\n");
    dir.mkdir("adir.horiz");
    const struct {
        std::vector<std::string> args, without;
        std::string named;
    } cases[] = {
        {{"-s", "absent.ss2", "decoy.pdb"},
         {"decoy.pdb"},
         "Can't open file: absent.horiz\nWARNING: absent.horiz: the run goes on without the secondary-structure "
         "prediction (-s)\n"},
        {{"-S", "absent.aln", "decoy.pdb"},
         {"decoy.pdb"},
         "Can't open file: absent.aln\nWARNING: absent.aln: the run goes on without refinement segments (-S)\n"},
        {{"-P", "absent.psp", "decoy.pdb"},
         {"decoy.pdb"},
         "Can't open file: absent.psp\nWARNING: absent.psp: the run goes on without profile lines (-P)\n"},
        // A directory opens like a file and then reads as empty.
        {{"-s", "adir.ss2", "decoy.pdb"},
         {"decoy.pdb"},
         "Can't open file: adir.horiz\nWARNING: adir.horiz: the run goes on without the secondary-structure "
         "prediction (-s)\n"},
        {{"-S", "models", "decoy.pdb"},
         {"decoy.pdb"},
         "Can't open file: models\nWARNING: models: the run goes on without refinement segments (-S)\n"},
        {{"decoy.pdb", "other.pdb", "-l", "0", "third"},
         {"decoy.pdb"},
         "WARNING: one decoy is scored, './decoy.pdb'; ignored: 'other.pdb' 'third'\n"},
        {{"-d", "models", "_", "x"}, {"-d", "models", "_"}, "WARNING: -d takes one name pattern, '_'; ignored: 'x'\n"},
        {{"-L", "list", "a.pdb"}, {"-L", "list"}, "WARNING: the decoys are those of the list list; ignored: 'a.pdb'\n"},
    };
    for (const auto& c : cases) {
        const RunResult r = runStrucscore(c.args, dir.path());
        const RunResult plain = runStrucscore(c.without, dir.path());
        EXPECT_EQ(r.status, 0) << joined(c.args) << r.err;
        EXPECT_EQ(plain.status, 0) << plain.err;
        EXPECT_EQ(r.out, plain.out) << joined(c.args);
        EXPECT_NE(r.out.find("Energy= 5.202 \n"), std::string::npos) << joined(c.args) << r.out;
        EXPECT_EQ(countOccurrences(r.err, c.named), 1u) << joined(c.args) << r.err;
        EXPECT_EQ(countOccurrences(plain.err, "WARNING"), 0u) << plain.err;
    }
}

// Every energy whose table or configuration cannot be opened names the
// file once and scores as it does with that file empty.  `files` are
// written into config/ first (a configuration naming a table that is not
// there); `empty` is the missing file, written empty for the comparison.
TEST(MissingTablesCli, EachFileThatCannotBeOpenedIsNamedOnce) {
    const std::string settings = "keeps its default settings, which name no ";
    const struct {
        std::string energy;
        std::vector<std::pair<std::string, std::string>> files;
        std::string empty;
        std::vector<std::string> named;
    } cases[] = {
        {"dope", {}, "dope.par", {"./config/dope.par; its table stays 0"}},
        {"dopebeta", {}, "dCB-analysis.cfg",
         {"./config/dCB-analysis.cfg; DopeBeta " + settings + "parameter file: its energies are 0"}},
        {"dopebeta",
         {{"dCB-analysis.cfg", "Number of bins = 30\nParameter file = ./config/beta.par\n"}},
         "beta.par",
         {"./config/beta.par; its table stays 0"}},
        {"tsp", {}, "tsp1-3A.cfg", {"./config/tsp1-3A.cfg; TSP1 " + settings + "parameter file: its energies are 0"}},
        {"tsp", {{"tsp1-3A.cfg", "Parameter file = ./config/tsp.par\n"}}, "tsp.par",
         {"./config/tsp.par; TSP1 energies are 0"}},
        {"dopeX", {}, "dope-OD.cfg", {"./config/dope-OD.cfg; DopeX " + settings + "table file: its energies are 0"}},
        // A file two tables name is named once; the ESP rows have their own.
        {"dopeX",
         {{"dope-OD.cfg", "Number of bins = 30\nEECDis2 parameter file = ./config/x.par\n"
                          "HHCDis2 parameter file = ./config/x.par\nESP file = ./config/esp.par\n"},
          {"esp.par", "1 1 1\n"}},
         "x.par",
         {"./config/x.par; the tables that name it stay 0"}},
        {"dopeX",
         {{"dope-OD.cfg", "Number of bins = 30\nESP file = ./config/esp.par\n"}},
         "esp.par",
         {"./config/esp.par; its rows stay 0"}},
        {"dopePW", {}, "dope-PW-analysis.cfg",
         {"./config/dope-PW-analysis.cfg; DOPE-PW " + settings + "table file: its energies are 0"}},
        {"dopePW",
         {{"dope-PW-analysis.cfg", "PW_HH_cont_Energy parameter file = ./config/hh.par\n"}},
         "hh.par",
         {"./config/hh.par; its table stays 0"}},
        {"dopePW_RAMA", {}, "dope-PW-RAMA.cfg",
         {"./config/dope-PW-RAMA.cfg; DOPE-PW " + settings + "table file: its energies are 0"}},
        {"dopePW_RAMA",
         {{"dope-PW-RAMA.cfg", "Number of bins = 30\nPW_CC_cont_Energy parameter file = ./config/cc.par\n"}},
         "cc.par",
         {"./config/cc.par; its table stays 0"}},
        {"dope-back", {}, "dope-CB-back.cfg",
         {"./config/dope-CB-back.cfg; Dope-Back " + settings + "class file"}},
        {"bmk", {}, "BMKhbond-B.cfg", {"./config/BMKhbond-B.cfg; BMK keeps its default settings and table file names"}},
    };
    for (const auto& c : cases) {
        TempDir dir;
        dir.write("decoy.pdb", readFile(dataFile("bpti.pdb")));
        dir.write("config/sidechain.comm", readFile(exampleFile("config/sidechain.comm")));
        for (const auto& file : c.files) dir.write("config/" + file.first, file.second);
        const std::vector<std::string> args = {"-e", c.energy, "decoy.pdb"};
        const RunResult missing = runStrucscore(args, dir.path());
        dir.write("config/" + c.empty, "");
        const RunResult empty = runStrucscore(args, dir.path());
        EXPECT_EQ(missing.status, 0) << c.energy << missing.err;
        EXPECT_EQ(missing.out, empty.out) << c.energy << " without " << c.empty;
        const std::string total = "Energy= 0 \n";
        EXPECT_EQ(missing.out.rfind(total), missing.out.size() - total.size()) << c.energy << " without " << c.empty;
        for (const std::string& line : c.named)
            EXPECT_EQ(countOccurrences(missing.err, "\nWarning: cannot open " + line + "\n"), 1u)
                << c.energy << " without " << c.empty << "\n" << missing.err;
        EXPECT_EQ(countOccurrences(empty.err, "cannot open ./config/" + c.empty), 0u) << empty.err;
    }
}

// The tables of the whole start-up: the side-chain centroids of every run,
// and the RIVO model's two optional tables next to a working model (the
// demonstration set), whose MODEL_TYPE left empty is an unknown value.
TEST(MissingTablesCli, SideChainsAndRivoTablesAreNamedAndScoreAsEmptyOnes) {
    TempDir dir;
    dir.write("decoy.pdb", readFile(exampleFile("decoys/1a5z_A.pdb")));
    for (const char* name : {"rivo-demo-model.dat", "rivo-demo.pretag", "rivo-demo.pretag_local", "modelQVXo1SS.dat",
                             "qvx_label_SS_1.dat", "lib_100_z_5.txt", "dCB-analysis.cfg", "dCB-demo.par"})
        dir.write(std::string("config/") + name, readFile(exampleFile(std::string("config/") + name)));
    dir.write("config/rivo.cfg", "Parameter file = ./config/rivo-demo-model.dat\nMODEL_TYPE =\n");
    const std::vector<std::string> args = {"-e", "RIVO", "-A", "config/rivo-demo.pretag", "decoy.pdb"};
    const RunResult missing = runStrucscore(args, dir.path());
    for (const char* name : {"sidechain.comm", "table14", "cond_all_atomCa1"}) dir.write(std::string("config/") + name, "");
    dir.write("config/rivo.cfg", "Parameter file = ./config/rivo-demo-model.dat\n");
    const RunResult empty = runStrucscore(args, dir.path());
    EXPECT_EQ(missing.status, 0) << missing.err;
    EXPECT_EQ(empty.status, 0) << empty.err;
    EXPECT_EQ(missing.out, empty.out);
    EXPECT_NE(missing.out.find("Energy= "), std::string::npos) << missing.out;
    for (const std::string line :
         {"Warning: cannot open ./config/sidechain.comm; no side-chain centroids are placed\n",
          "Warning: cannot open config/table14; its table stays 0\n",
          "Warning: cannot open config/cond_all_atomCa1; its table stays 0\n",
          "WARNING: ./config/rivo.cfg: line 2: MODEL_TYPE '' is not one of TEMPLATED_BASED, FREE_MODELING, "
          "ALIGNMENT; the model stays untyped\n"}) {
        EXPECT_EQ(countOccurrences(missing.err, line), 1u) << line << missing.err;
        EXPECT_EQ(countOccurrences(empty.err, line), 0u) << line;
    }
}

}  // namespace
