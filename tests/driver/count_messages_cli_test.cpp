// Messages that count things say "1 record", "1 label", "1 residue lies":
// the singular where the input makes the count 1, the plural above it.
// Each case is a run over the demonstration tables of examples/ with a few
// files of its own written over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "../featuretools/feature_fixtures.h"
#include "test_support.h"

using namespace feature_fixtures;
using testing_support::countOccurrences;
using testing_support::exampleFile;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Case describes one program run and the text its standard error must hold.
struct Case {
    // Label passed to SCOPED_TRACE, so a failed expectation names the case it came from.
    const char* what;
    // Path of the binary to run: STRUCSCORE_BIN or SEQFEAT_BIN.
    const char* program;
    std::vector<std::string> args;
    // Each pair is a path relative to the run directory and that file's full contents. They are
    // written after the config copy, so a path under config/ replaces the demonstration file
    // there.
    std::vector<std::pair<std::string, std::string>> files;  // written over the demonstration run
    // Checked with countOccurrences, so a message printed twice fails just as a missing one does.
    std::vector<std::string> messages;                      // each found once on standard error
};

// The first `residues` residues of the three-ALA decoy (five atoms each).
std::string alaDecoy(int residues) {
    std::string pdb;
    const std::vector<std::string> atoms = testing_support::lines(testing_support::threeAlaDecoy());
    for (int k = 0; k < 5 * residues; ++k) pdb += atoms[static_cast<std::size_t>(k)] + "\n";
    return pdb;
}

// A DOPE-shaped record of 30 values.
std::string record(const std::string& names) {
    // For example, record("ZZZ CA ALA CA") gives "ZZZ CA ALA CA" followed by thirty " 1" tokens
    // and a newline. Appended after the demonstration table, it names a residue beyond the table's
    // 20.
    std::string text = names;
    for (int k = 0; k < 30; ++k) text += " 1";
    return text + "\n";
}

// A RIVO model header of the demonstration sizes with `labels` labels.
std::string rivoHeader(int labels) {
    // Header lines only, with no weights after them. Only num_labels varies, so rivoHeader(1)
    // makes the run report "1 distance label" against the 12 the potential needs.
    return "num_params: 0\nnum_gates: 0\nnum_gates2: 0\nwindow_size: 5\ndim_features: 88\nnum_labels: " +
           std::to_string(labels) + "\ndim_one_pos: 8\n";
}

// The demonstration count file with its first atom-vector line holding the
// single number 7, and the number of that line.
std::pair<std::string, int> dfireWithShortLine() {
    // The demonstration count file, edited below so that only one line changes.
    std::string text = readFile(exampleFile("config/dfire.1"));
    const std::string block = "atom-vector counts\nbin 0:\n";
    // Offset just past "bin 0:\n", which is the first character of the first atom-vector line.
    const std::size_t start = text.find(block) + block.size();
    const int line = 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(start), '\n'));
    // Replaces the line's contents, up to but not including its newline, with "7", so the line
    // holds one integer where the message expects 54.
    return {text.replace(start, text.find('\n', start) - start, "7"), line};
}

// Replaces only the first occurrence of piece. The piece must occur: std::string::replace throws
// std::out_of_range for the npos that find returns otherwise.
std::string replacedOnce(std::string text, const std::string& piece, const std::string& by) {
    return text.replace(text.find(piece), piece.size(), by);
}

// Cases come mostly in pairs: one whose input makes a count 1, expecting the singular wording, and
// one above 1, expecting the plural.
TEST(CountMessages, ACountOfOneReadsSingularAndMoreReadPlural) {
    const std::string seven = " 0.5 0.2 0.3 1.0 0.1 0.1 0.1";  // one RIVO feature row (dim_one_pos 8)
    const std::string three = " 0.5 0.2 0.3";                  // one RIVO local feature row (dim_one_pos 4)
    // The ATOM record follows END, so it lies outside the first model. The plural case appends a
    // second such record to make the count 2.
    const std::string outside = "HEADER    A HEADER\nEND\n" + pdbAtom(1, "CA", "ALA", 'A', 1, 0, 0, 0);
    // The demonstration table names all twenty residues.
    const std::string dope = readFile(exampleFile("config/dope.par"));
    // Shared tail of the DOPE messages. The two-record case derives its text from this one by
    // swapping "1 record" for "2 records", so the two messages differ only there.
    const std::string beyondTable = ": skipped 1 record beyond the table's 20 residues or 37 atoms\n";
    const std::string pastRows = " (residue r reads row r) and is not scored\n";
    // Computed once, ahead of the table, because the case needs both the edited text and the line
    // number its message quotes.
    const std::pair<std::string, int> dfire = dfireWithShortLine();
    // Inputs read by the seqfeat runs under -d data, for protein 1abcA.
    const std::string ss2 = "data/PSIPRED-SS/1abcA.ss2", psp = "data/PSP/1abcA.psp";
    // Common tail of the table-length messages. One line and two lines both fall short of the 21
    // letters, so the whole table goes unused.
    const std::string chemicalUnused = " for the 21 letters ARNDCQEGHILKMFPSTWYVX (the table is not used: a missing or "
                                       "extra line cannot be placed)\n";
    // One entry per run. A case may list several messages, as the RIVO residue cases do: they
    // check the RIVO and RIVO local warnings together.
    const Case cases[] = {
        {"a record of another length", STRUCSCORE_BIN, {"-e", "dopebeta", "three.pdb"},
         {{"config/dCB-analysis.cfg", "Number of bins = 3\nParameter file = ./config/beta.par\n"},
          {"config/beta.par", "ALA CA ALA CA 1\nGLY CA GLY CA 1 2 3\n"}},
         {"WARNING: ./config/beta.par: line 1: record 1 holds 1 value where the table has 3; 1 record of another "
          "length skipped\n"}},
        {"records of another length", STRUCSCORE_BIN, {"-e", "dopebeta", "three.pdb"},
         {{"config/dCB-analysis.cfg", "Number of bins = 3\nParameter file = ./config/beta.par\n"},
          {"config/beta.par", "ALA CA ALA CA 1 2\nGLY CA GLY CA 1 2\nLEU CA LEU CA 1 2 3\n"}},
         {"WARNING: ./config/beta.par: line 1: record 1 holds 2 values where the table has 3; 2 record(s) of another "
          "length skipped\n"}},
        {"a DOPE record naming a 21st residue", STRUCSCORE_BIN, {"three.pdb"},
         {{"config/dope.par", dope + record("ZZZ CA ALA CA")}},
         {"DOPE: ./config/dope.par" + beyondTable}},
        {"DOPE records naming a 21st and a 22nd residue", STRUCSCORE_BIN, {"three.pdb"},
         {{"config/dope.par", dope + record("ZZZ CA ALA CA") + record("ALA CA ZZY CA")}},
         {"DOPE: ./config/dope.par" + replacedOnce(beyondTable, "1 record", "2 records")}},
        {"a DOPE-PW record of residue code 25", STRUCSCORE_BIN, {"-e", "dopePW", "three.pdb"},
         {{"config/dope-PW-analysis/PW_0A_ncont.par", record("0 2 0 2") + record("25 2 0 2")}},
         {"dopePW: ./config/dope-PW-analysis/PW_0A_ncont.par: skipped 1 record with a residue code outside 0..19 or "
          "an atom code outside 0..7\n"}},
        {"an atom record after the end", STRUCSCORE_BIN, {"outside.pdb"}, {{"outside.pdb", outside}},
         {"WARNING: ./outside.pdb: no residue kept: its 1 ATOM or HETATM record lies outside the first model\n"}},
        {"atom records after the end", STRUCSCORE_BIN, {"outside.pdb"},
         {{"outside.pdb", outside + pdbAtom(2, "CA", "ALA", 'A', 2, 3.8, 0, 0)}},
         {"WARNING: ./outside.pdb: no residue kept: its 2 ATOM and HETATM records all lie outside the first "
          "model\n"}},
        {"a RIVO model of one label", STRUCSCORE_BIN, {"-D", "config/rivo-demo.pretag"},
         {{"config/rivo-demo-model.dat", rivoHeader(1)}},
         {"ERROR: ./config/rivo-demo-model.dat: the model has 1 distance label; the RIVO potential needs 12\n"}},
        {"a RIVO feature file of one position", STRUCSCORE_BIN, {"-D", "f.pretag"},
         {{"f.pretag", "1 0 T1#\n" + seven + " 0.4\n"}},
         {"ERROR: f.pretag: line 2: more values than 1 position of 7 (the model's dim_one_pos - 1): the feature file "
          "does not fit the model\n"}},
        {"a RIVO local model of one label", STRUCSCORE_BIN, {"-e", "RIVOLocal", "-A", "f.pretag", "two.pdb"},
         {{"config/modelQVXo1SS.dat", "num_params: 0\nnum_gates: 0\nnum_gates2: 0\nwindow_size: 5\ndim_features: "
                                      "21\nnum_labels: 1\ndim_one_pos: 4\nweights:\n"}},
         {"ERROR: ./config/modelQVXo1SS.dat: the model has 1 label; the RIVO local term needs 100, one per library "
          "fragment\n"}},
        {"a RIVO local feature file of one position", STRUCSCORE_BIN, {"-e", "RIVOLocal", "-A", "f.pretag", "two.pdb"},
         {{"f.pretag_local", "1 0 T1#\n" + three + " 0.4\n"}},
         {"ERROR: f.pretag_local: line 2: more values than 1 position of 3 (the local model's dim_one_pos - 1): the "
          "file does not fit the model\n"}},
        {"a residue past one feature row", STRUCSCORE_BIN, {"-e", "RIVO", "-A", "f.pretag", "two.pdb"},
         {{"f.pretag", "1 0 T1#\n" + seven + "\n"}, {"f.pretag_local", "1 0 T1#\n" + three + "\n"}},
         {"WARNING: RIVO: ./two.pdb: 1 residue lies past the feature file's 1 row" + pastRows,
          "WARNING: RIVO local: ./two.pdb: 1 residue lies past the local feature file's 1 row" + pastRows}},
        {"residues past feature rows", STRUCSCORE_BIN, {"-e", "RIVO", "-A", "f.pretag", "three.pdb"},
         {{"f.pretag", "1 0 T1#\n" + seven + "\n"}, {"f.pretag_local", "2 0 T1#\n" + three + "\n" + three + "\n"}},
         {"WARNING: RIVO: ./three.pdb: 2 residues lie past the feature file's 1 row (residue r reads row r) and are "
          "not scored\n",
          "WARNING: RIVO local: ./three.pdb: 1 residue lies past the local feature file's 2 rows" + pastRows}},
        {"one NewESP parameter", STRUCSCORE_BIN, {"-e", "esp_new", "-P", "config/demo.psp", "three.pdb"},
         {{"config/new_esp.cfg",
           "num_params: 4050\nnum_gates: 30\nwindow_size: 1\ndim_features: 101\nmodel: x\n0.5\n"}},
         {"NewESP: ./config/new_esp.cfg: line 6: 1 parameter read (num_params: 4050); the model needs at least "
          "4050\n"}},
        {"a dDFIRE orientation line of one number", STRUCSCORE_BIN, {"-e", "dDFIRE", "three.pdb"},
         {{"config/dfire.1", dfire.first}},
         {"Error, ./config/dfire.1: line " + std::to_string(dfire.second) + ": 1 integer where 54 are expected\n"}},
        {"one PSSM row", SEQFEAT_BIN, {"-d", "data", "-m", "1"}, {{ss2, ss2File(1)}, {psp, pspFile(1)}},
         {"data/PSP/1abcA.psp: 1 PSSM row, 30 or more needed (protein 1abcA skipped)\n"}},
        {"two PSSM rows", SEQFEAT_BIN, {"-d", "data", "-m", "1"}, {{ss2, ss2File(2)}, {psp, pspFile(2)}},
         {"data/PSP/1abcA.psp: 2 PSSM rows, 30 or more needed (protein 1abcA skipped)\n"}},
        {"one .tor label", SEQFEAT_BIN, {"-d", "data", "-l", "0", "-m", "1"},
         {{ss2, ss2File(30)}, {psp, pspFile(30)}, {"data/TRN/1abcA.tor", torFile(1)}},
         {"data/TRN/1abcA.tor: 1 label for 30 PSSM rows (protein 1abcA skipped)\n"}},
        {"one distance label", SEQFEAT_BIN, {"-d", "data", "-l", "100", "-m", "1"},
         {{ss2, ss2File(30)},
          {psp, pspFile(30)},
          {"data/Distances/1abcA.pdb.dst", "#seqLen=30\n" + testing_support::lines(distanceFile(30))[2] + "\n"}},
         {"data/Distances/1abcA.pdb.dst: 1 label, 30 or more needed (protein 1abcA skipped)\n"}},
        {"a chemical-property line of one character", SEQFEAT_BIN, {"-d", "data", "-c", "1", "-m", "1"},
         {{ss2, ss2File(30)},
          {psp, pspFile(30)},
          {"p.p2.c.k.mat", replacedOnce(chemicalTable(), chemicalLine(0), "7")}},
         {"p.p2.c.k.mat: line 2: chemical-property line cut short (1 character, 100 or more needed) (protein 1abcA "
          "skipped: the chemical-property line of A)\n"}},
        {"a chemical table of one line", SEQFEAT_BIN, {"-d", "data", "-c", "1", "-m", "1"},
         {{ss2, ss2File(30)}, {psp, pspFile(30)}, {"p.p2.c.k.mat", chemicalLine(0) + "\n"}},
         {"p.p2.c.k.mat: 1 chemical-property line" + chemicalUnused}},
        {"a chemical table of two lines", SEQFEAT_BIN, {"-d", "data", "-c", "1", "-m", "1"},
         {{ss2, ss2File(30)}, {psp, pspFile(30)}, {"p.p2.c.k.mat", chemicalLine(0) + "\n" + chemicalLine(1) + "\n"}},
         {"p.p2.c.k.mat: 2 chemical-property lines" + chemicalUnused}},
    };
    // Each case runs in its own fresh temporary directory, so files written for one case never
    // reach another.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        // The demonstration config is copied first, so every table a case does not replace is
        // still found.
        dir.copy(exampleFile("config"), "config");
        // The 2- and 3-residue decoys let a one-row feature file leave 1 residue past it with
        // two.pdb and 2 with three.pdb.
        dir.write("two.pdb", alaDecoy(2));
        dir.write("three.pdb", alaDecoy(3));
        // Empty directories made for every case, whichever program runs.
        dir.mkdir("data/seqfeat");
        dir.mkdir("data/Merge");
        // Written last, so a case's file replaces anything copied or written above at the same
        // path.
        for (const auto& file : c.files) dir.write(file.first, file.second);
        // The temporary directory is the working directory, so relative paths in args and in the
        // expected messages resolve against it.
        const RunResult r = testing_support::runProgram(c.program, c.args, dir.path());
        // Exactly one occurrence is required. On failure the expected message and up to the first
        // 4000 characters of standard error are printed.
        for (const std::string& message : c.messages)
            EXPECT_EQ(countOccurrences(r.err, message), 1u) << message << "\nin:\n" << r.err.substr(0, 4000);
    }
}

}  // namespace
