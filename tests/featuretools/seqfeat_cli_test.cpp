// seqfeat end to end: feature files and training files from the per-tool
// files of a data folder, the skip rules, usage and exit statuses.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "feature_fixtures.h"
#include "test_support.h"

using namespace feature_fixtures;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Fixture with a fresh temporary folder per test. Paths given to seqfeat, such as "-d data", are
// relative to that folder, as the expected file locations show.
class Seqfeat : public ::testing::Test {
protected:
    // The usage text says the output folders must already exist, so seqfeat and Merge are made up
    // front for every test.
    void SetUp() override {
        dir.mkdir("data/seqfeat");
        dir.mkdir("data/Merge");
    }
    // Passes the temporary folder's path to the runner along with the arguments, so output files
    // land under dir.
    RunResult run(const std::vector<std::string>& args) {
        return testing_support::runProgram(SEQFEAT_BIN, args, dir.path());
    }
    // PSSM, HHM and Q3/Q8 files of one protein of `length` residues.
    void writeProtein(const std::string& name, int length = 30) {
        dir.write("data/PSP/" + name + ".psp", pspFile(length));
        dir.write("data/HMM/" + name + ".hhm", hhmFile(length));
        dir.write("data/PSIPRED-SS/" + name + ".ss2", ss2File(length));
    }
    // Reads back the per-sequence feature file; "pretag" matches seqfeat's default extension when
    // -f is not given.
    std::string feature(const std::string& name, const std::string& format = "pretag") {
        return readFile(dir.file("data/seqfeat/" + name + "." + format));
    }

    TempDir dir;
};

// Each case runs seqfeat on the same single protein, found by scanning for .ss2 files since no -L
// is given, and compares the whole feature file. Going by the cases, the Layout fields follow -s,
// -H, the -m choice (1 for -m 1, 2 for -m 0) and -c. Out-of-range -s 5 and -H 3 give the plain
// layout.
TEST_F(Seqfeat, FeatureFileLayoutPerOptions) {
    writeProtein("1abcA");
    dir.write("data/q8_output/1abca", q8File(30));  // five-character name: fifth letter in lower case
    // The chemical table sits at the top of the temporary folder and is only needed by the -c 1
    // case.
    dir.write("p.p2.c.k.mat", chemicalTable());
    const struct {
        std::vector<std::string> options;
        Layout layout;
    } cases[] = {
        {{"-m", "1"}, {0, 0, 1, false}},
        {{"-m", "0"}, {0, 0, 2, false}},
        {{"-s", "1", "-H", "1", "-m", "1"}, {1, 1, 1, false}},
        {{"-s", "2", "-H", "2", "-c", "1"}, {2, 2, 2, true}},
        {{"-H", "3", "-s", "5", "-m", "1"}, {0, 0, 1, false}},  // both read and checked, nothing added
    };
    for (const auto& c : cases) {
        RunResult r = run(withOptions({"-d", "data"}, c.options));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Total sequence added: 1\n");
        // Header fields are residue count, label count (0 without -l) and the name with a trailing
        // '#'.
        EXPECT_EQ(feature("1abcA"), "30 0 1abcA#\n" + expectedRows(30, c.layout)) << testing::PrintToString(c.options);
    }
    // Row 0 of the Q3 + neff + PSSM layout, written out: two blanks between
    // the neff and the first matrix value.
    EXPECT_EQ(expectedRow(0, {1, 1, 1, false}),
              "0.000 0.100 0.200 0.000000  -1.250 -0.625 0.000 0.625 1.250 -0.750 -0.125 0.500 1.125 -0.875 -0.250 "
              "0.375 1.000 -1.000 -0.375 0.250 0.875 -1.125 -0.500 0.125\n");
}

// With only the .ss8 file present, the run still succeeds with Q8 columns. Meanwhile stderr names
// the path without the extension.
TEST_F(Seqfeat, Q8FileFallsBackToTheSs8Name) {
    writeProtein("1abc_");
    dir.write("data/q8_output/1abc_.ss8", q8File(30));
    RunResult r = run({"-d", "data", "-s", "2", "-m", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_CONTAINS(r.err, "ss_file=data/q8_output/1abc_\n");
    EXPECT_EQ(feature("1abc_"), "30 0 1abc_#\n" + expectedRows(30, {2, 0, 1, false}));
}

// The RIVO loader reads the two header integers, keeps the rest of the
// line, then takes its per-position count of values across white space and
// value 3 of each position as the neff.
TEST_F(Seqfeat, NeffIsValueThreeOfEachRowForTheRivoLoader) {
    writeProtein("1abcA");
    // Pairs of -H value and values per row: -H 1 gives 3 Q3 + 1 neff + 20 PSSM = 24; -H 2 adds 20
    // profile columns for 44. Index 3 is the neff because Q3 comes first.
    for (const auto& c : {std::make_pair("1", 24), std::make_pair("2", 44)}) {
        RunResult r = run({"-d", "data", "-s", "1", "-H", c.first, "-m", "1"});
        ASSERT_EQ(r.status, 0) << r.err;
        std::istringstream in(feature("1abcA"));
        // labels starts at -1 so a failed read cannot pass as the expected 0.
        int length = 0, labels = -1;
        std::string name;
        in >> length >> labels;
        // getline keeps the blank after the label count, hence the leading space in the expected
        // name.
        std::getline(in, name);
        EXPECT_EQ(length, 30);
        EXPECT_EQ(labels, 0);
        EXPECT_EQ(name, " 1abcA#");
        double sum = 0.0;
        for (int p = 0; p < length; ++p) {
            std::vector<double> values(c.second);
            for (double& v : values) ASSERT_TRUE(in >> v) << "position " << p;
            EXPECT_EQ(values[3], 0.25 * p);
            sum += values[3];
        }
        double extra;
        EXPECT_FALSE(in >> extra);  // exactly 30 x the row's values
        // Mean neff check: 0.25 × (0 + … + 29) = 108.75, and 108.75 / 30 = 3.625 = 0.25 × 29 / 2.
        EXPECT_DOUBLE_EQ(sum / length + 1.0, 0.25 * 29 / 2 + 1.0);
    }
}

// Label column is chosen by -l 1, the second extra field given to torLine. The comment and blank
// lines at the top are skipped. Going by the expected text, "x7" and "H3" become 7 and 3, while
// both "d0" and "-1" become 100.
TEST_F(Seqfeat, TrainingFileWithTorLabels) {
    writeProtein("1abcA");
    const std::vector<std::pair<std::string, std::string>> labels = {
        {"d0", "100"}, {"-1", "100"}, {"x7", "7"}, {"12", "12"}, {"H3", "3"}};
    std::string tor = "# residue labels\n\n";
    std::string expected;
    for (int j = 0; j < 30; ++j) {
        const auto& label = labels[j % labels.size()];
        tor += torLine(j, {"first", label.first}) + "\n";
        expected += label.second + "\n";
    }
    dir.write("data/TRN/1abcA.tor", tor);
    dir.write("list", "1abcA\n");
    RunResult r = run({"-d", "data", "-L", "list", "-l", "1", "-m", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // With labels, the header's second field becomes 30, one label per residue, and the labels
    // follow the feature rows.
    EXPECT_EQ(readFile(dir.file("data/Merge/qvx_train.dat")),
              "3\n30 30 1abcA#\n" + expectedRows(30, {0, 0, 1, false}) + expected);
}

// -l 100 attaches distance labels. The "#seqLen=30" line is consumed, while "# model 1" is copied
// into the output and counted, giving 31 labels for 30 residues.
TEST_F(Seqfeat, TrainingFileWithDistanceLabels) {
    writeProtein("1abcA");
    std::string dst = "#seqLen=30\n# model 1\n\n";
    std::string expected = "# model 1\n";
    for (int k = 0; k < 30; ++k) {
        dst += fmt("%.1f", 5.2 + k) + ",0\t0 " + std::to_string(10 + k) + " 17 x\n";
        // Worked row for k = 0: "5.2,0\t0 10 17 x" becomes "5.200000 9 16", with the distance
        // printed at six decimals and both integers lowered by one.
        expected += fmt("%.6f", 5.2 + k) + " " + std::to_string(9 + k) + " 16\n";
    }
    dir.write("data/Distances/1abcA.pdb.dst", dst);
    dir.write("data/center_dist.dat", "# centres\n1 2\n");
    RunResult r = run({"-d", "data", "-l", "100", "-r", "1", "-m", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Total sequence added: 1\n");
    // One scanned name: (1 + 1) / 9 = 0.
    EXPECT_EQ(readFile(dir.file("data/Merge/qvx_train.dat")),
              "0\n30 31 1abcA#\n" + expectedRows(30, {0, 0, 1, false}) + expected);
    // A bad centre file is only reported; the training file is still written.
    EXPECT_CONTAINS(r.err, "Bad center file: data/center_dist.dat");
    EXPECT_CONTAINS(r.err, "#seqLen=30:30\n# model 1:30\n");
    EXPECT_CONTAINS(r.err, "distance file data/Distances/1abcA.pdb.dst has 30 residue and 31 dists\n");
}

// Each case breaks one input of an otherwise valid protein and expects it to be skipped. Where the
// message is empty, the skip is silent.
TEST_F(Seqfeat, SkipRules) {
    std::string tor;
    // Label lines with a single extra field, so -l 1 finds no label column.
    for (int j = 0; j < 30; ++j) tor += torLine(j, {"5"}) + "\n";
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::function<void(TempDir&)> files;
        std::string message;
    } cases[] = {
        {"no PSSM file", {"-m", "1"}, [](TempDir& d) { std::remove(d.file("data/PSP/1abcA.psp").c_str()); },
         "Can't open file: data/PSP/1abcA.psp\n"},
        {"29 PSSM rows", {"-m", "1"}, [](TempDir& d) { d.write("data/PSP/1abcA.psp", pspFile(29)); }, ""},
        {"HMM shorter", {"-H", "1"}, [](TempDir& d) { d.write("data/HMM/1abcA.hhm", hhmFile(29)); },
         "HMM file is: data/HMM/1abcA.hhm.\n##length of PSP(30) != length of the HMM(29)\n"},
        {"no HMM file", {"-H", "2"}, [](TempDir& d) { std::remove(d.file("data/HMM/1abcA.hhm").c_str()); },
         "##length of PSP(30) != length of the HMM(0)\n"},
        {"SS shorter", {"-s", "1"}, [](TempDir& d) { d.write("data/PSIPRED-SS/1abcA.ss2", ss2File(29)); },
         "ERROR: SS and PSP size not match:30 vs. 29\n"},
        {"no Q8 file", {"-s", "2"}, [](TempDir&) {},
         "Can't open file: data/q8_output/1abca\nERROR: SS and PSP size not match:30 vs. 0\n"},
        {"no labels", {"-l", "0"}, [](TempDir& d) { d.write("data/TRN/1abcA.tor", "# none\n"); },
         "Empty TRN file: data/TRN/1abcA.tor\n"},
        {"tor line without field 4", {"-l", "0"}, [](TempDir& d) { d.write("data/TRN/1abcA.tor", "1 A 2 3\n"); },
         "Bad TRN file: data/TRN/1abcA.tor at line #1"},
        {"tor line with one field", {"-l", "0"}, [](TempDir& d) { d.write("data/TRN/1abcA.tor", "1\n"); },
         "Bad TRN file: data/TRN/1abcA.tor.trn"},
        {"tor line without the label column", {"-l", "1"},
         [&tor](TempDir& d) { d.write("data/TRN/1abcA.tor", "#\n" + tor); },
         "Bad TRN file: data/TRN/1abcA.tor at line #2"},  // the "#" line counts
        {"too few labels", {"-l", "0"},
         [&tor](TempDir& d) { d.write("data/TRN/1abcA.tor", tor.substr(0, tor.rfind('\n', tor.size() - 2) + 1)); },
         ""},
        {"distance file without its length", {"-l", "100"},
         [](TempDir& d) { d.write("data/Distances/1abcA.pdb.dst", "1 0 0 1 7 x\n"); },
         "\t## psp file has 30 residues\n"},
        {"short distance line", {"-l", "100"},
         [](TempDir& d) { d.write("data/Distances/1abcA.pdb.dst", "#seqLen=30\n1 0 0 1 7\n"); },
         "Bad Distance file: data/Distances/1abcA.pdb.dst"},
        {"letter outside the alphabet", {"-c", "1"},
         [](TempDir& d) { std::string t = pspFile(30); t[t.find("    3 N") + 6] = 'J'; d.write("data/PSP/1abcA.psp", t); },
         "Chemical: J-1; 21 (protein 1abcA skipped"},
    };
    // Written once, as no case removes the chemical table.
    dir.write("p.p2.c.k.mat", chemicalTable());
    for (const auto& c : cases) {
        // Rewriting the protein first undoes whatever the previous case broke. TRN and Distances
        // files from earlier cases are left behind, so each case that needs one writes its own.
        writeProtein("1abcA");
        c.files(dir);
        // Seeding the output lets expectSkipped tell an untouched file from a rewritten one.
        dir.write("data/seqfeat/1abcA.pretag", "earlier run\n");
        dir.write("list", "1abcA");
        // A skipped protein leaves the file of an earlier run alone.
        expectSkipped(run(withOptions({"-d", "data", "-L", "list"}, c.options)), dir.file("data/seqfeat/1abcA.pretag"),
                      c.what, c.message);
    }
}

// A short line inserted just before PSSM row 5 must vanish, so the output equals the unmodified
// layout.
TEST_F(Seqfeat, ShortLinesBetweenPssmRowsAreDropped) {
    writeProtein("1abcA");
    std::string psp = pspFile(30);
    // pssmRow(5) locates row 5 inside the generated file, so the insertion falls between rows 4
    // and 5.
    psp.insert(psp.find(pssmRow(5)), "short line\n");
    dir.write("data/PSP/1abcA.psp", psp);
    ASSERT_EQ(run({"-d", "data", "-m", "1"}).status, 0);
    EXPECT_EQ(feature("1abcA"), "30 0 1abcA#\n" + expectedRows(30, {0, 0, 1, false}));
}

// Exact usage text expected on stderr, byte for byte, including blanks before line breaks.
const char* const kUsage =
    "seqfeat -d <data dir> [-s SecondaryStructure] [-m useScoreMatrix] [-c useChemical] [-l labelCol] [-o "
    "output_file] [-O output_dir] [-f output_format] [-L list_file] [-H addNeff] [-M matrix_file [-C center_file] "
    "[-G gdt-cutoff]]\n"
    "   Please Note that we assume the existence of the output directory (-O, or Merge with -l 0 or more), TRN, "
    "PSIPRED-SS, and PSP directories under <data dir>.\n"
    "   This Program reads *.tor file from TRN dir, *.ss2 file from PSIPRED-SS dir, and *.psp file from PSP dir, \n"
    "   and merging them into one <name>.pretag file per sequence under <data dir>/seqfeat (-O and -f change the "
    "folder and the extension), or with -l 0 or more into one training file under <data dir>/Merge (-o). \n"
    "-l : use labelCol. It specifies which column starting from col#13 in the trn file is used as the "
    "label(13+labelCol)\n"
    "\t  is the actual column used. If labelCol is set to 100, we'll attach the distances file from the Distances "
    "directory as labels.\n"
    "\t-1: we generate a pretag file to seqfeat folder for each sequence without the distances.\n"
    "-s SecondaryStructure: 0-no secondary structure(default); 1-add Q3; 2-add Q8\n"
    "-m useScoreMatrix: use score matrix instead of profile\n"
    "-c useChemical: 0 for not using chemical properties; 1 for use them. Default is 0\n"
    "-L list_file: read file from the list instead of search all the *.ss2 file from the data dir to get the list\n"
    "-f output_format: the extension of the per-sequence feature files, pretag by default\n"
    "-O output_dir: the sub-folder of the data dir that takes the per-sequence feature files, seqfeat by default\n"
    "-o output_file: Indicates the output file name in the sub-folder named Merge under the data dir specified "
    "(with -l 0 or more; qvx_train.dat by default)\n"
    "-H addNeff: 2-add HHPred's neff and profile(20 columns) into the pretag file; 1-add HHPred's neff value into the "
    "pretag file; 0-no neff. Default value is 0.\n"
    "-M matrix_file: given the maxcluster's matrix_file and center_file under the data dir, we write for the k-th "
    "center the file res.L<k> in the working directory with the list\n"
    "\tof decoys and their gdt from the centroid of the cluster\n"
    "Example: ./seqfeat -d longlist/ -s 2 -H 1 -L longlist/l400_c5350pc30res2Chain5488 -m 1 -c 1 -l 100\n";

// Each option seqfeat reads is echoed to stderr as its letter in angle brackets before it is
// handled. "<?>" marks an unknown option and "<:>" a missing argument. Usage alone exits 0;
// argument errors exit 255.
TEST_F(Seqfeat, UsageAndExitStatuses) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {{}, 0, kUsage},
        {{"-m"}, 0, kUsage},
        {{"-I", "x"}, 255, std::string("<?>") + kUsage},  // tmplfeat's -I is not seqfeat's
        {{"-d", "data", "-G"}, 255, std::string("<d>model_dir=data/\n<:>") + kUsage},
        {{"-d", "data", "-M", "matrix"}, 255, "<d>model_dir=data/\n<M>-M matrix_file needs -C center_file\n"},
        {{"-d", "data", "-l", "2", "-o", "x/y"}, 1, "<d>model_dir=data/\n<l><o>Can't open file: data/Merge/x/y\n"},
        {{"-d", "data"}, 0,
         "<d>model_dir=data/\ncouldn't open directory\nno ss2 file found under the directory: data/PSIPRED-SS/\n"},
    };
    for (const auto& c : cases) {
        RunResult r = run(c.args);
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
        // stdout stays empty in every case, because usage and errors go to stderr only.
        EXPECT_EQ(r.out, "") << testing::PrintToString(c.args);
    }
}

}  // namespace
