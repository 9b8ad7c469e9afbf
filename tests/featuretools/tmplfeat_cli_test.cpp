// tmplfeat end to end: feature files and training files from template
// files, the skip rules, usage and exit statuses.
#include <gtest/gtest.h>

#include <functional>

#include "feature_fixtures.h"
#include "test_support.h"

using namespace feature_fixtures;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Fixture for the end-to-end tests. Each test gets its own TempDir, and the program runs with that
// directory as its working directory. So "data", "list" and "p.p2.c.k.mat" all resolve inside it,
// and no test sees another test's files.
class Tmplfeat : public ::testing::Test {
protected:
    // The tool expects its output folders to exist already: seqfeat for feature files and Merge
    // for training files. Without these two folders every write fails with "Can't open file", as
    // UnwritableOutputs shows.
    void SetUp() override {
        dir.mkdir("data/seqfeat");
        dir.mkdir("data/Merge");
    }
    // Runs the built binary with dir.path() as the working directory and returns its exit status,
    // stdout and stderr for the assertions.
    RunResult run(const std::vector<std::string>& args) {
        return testing_support::runProgram(TMPLFEAT_BIN, args, dir.path());
    }
    // Writes into the default input folder with the .tpl suffix, because that is what the scan
    // looks for when neither -I nor a suffix argument is given.
    void writeTemplate(const std::string& name, const TemplateParts& parts = TemplateParts()) {
        dir.write("data/PDB25_TEMPLATE/" + name + ".tpl", templateFile(parts));
    }
    // Reads from the default output place: the seqfeat folder and the pretag extension.
    std::string feature(const std::string& name) { return readFile(dir.file("data/seqfeat/" + name + ".pretag")); }

    TempDir dir;
};

// Row 0 of the fixture, written out from its PSSM line: scores -10 -5 0 5
// 10 -6 -1 4 9 -7 -2 3 8 -8 -3 2 7 -9 -4 1 over 8; percentages -3 (taken
// as 0) 7 14 21 28 35 42 49 56 3 10 17 24 31 38 45 52 59 6 13 over 100.
const std::string kPssmRow0 =
    " -1.250 -0.625 0.000 0.625 1.250 -0.750 -0.125 0.500 1.125 -0.875 -0.250 0.375 1.000 -1.000 -0.375 0.250 "
    "0.875 -1.125 -0.500 0.125";
// Row 0 of the profile as written with -m 2. Negative percentages are written as 0.000.
const std::string kProfileRow0 =
    " 0.000 0.070 0.140 0.210 0.280 0.350 0.420 0.490 0.560 0.030 0.100 0.170 0.240 0.310 0.380 0.450 0.520 "
    "0.590 0.060 0.130";

// Each option set must give the header "30 0 1abcA#" followed by 30 rows in the shape described by
// the case's Layout. Row 0 is also checked against text written by hand, so a fault shared with
// expectedRows cannot hide.
TEST_F(Tmplfeat, FeatureFileLayoutPerOptions) {
    // Twenty " 0.000000" fields. This is the same shape as converted HHM text: one value followed
    // by twenty zero probabilities.
    std::string zeros;
    for (int c = 0; c < 20; ++c) zeros += " 0.000000";
    // Each case holds the command-line options, the Layout passed to expectedRows, whether the
    // template carries Q8 rows, and the text expected at the start of row 0.
    const struct {
        std::vector<std::string> options;
        Layout layout;
        bool q8;
        std::string row0;  // written out by hand
    } cases[] = {
        {{"-m", "1"}, {0, 0, 1, false}, false, kPssmRow0 + "\n"},
        {{"-m", "2"}, {0, 0, 2, false}, false, kProfileRow0 + "\n"},
        {{"-m", "3"}, {0, 0, 0, false}, false, "\n"},
        {{"-s", "1", "-H", "1", "-m", "1", "-c", "1"},
         {1, 2, 1, true},
         false,
         "0.000 0.100 0.200 0.000000" + zeros + " " + kPssmRow0 + " " + chemicalLine(0) + "\n"},
        {{"-s", "2", "-H", "5"}, {2, 2, 0, false}, true,
         "0.000 0.250 0.500 0.750 1.000 0.125 0.375 0.625 0.000000" + zeros + " \n"},
        {{"-s", "3", "-m", "1"}, {0, 0, 1, false}, false, kPssmRow0 + "\n"},
    };
    // Each case rewrites the template and the chemical table, and the run overwrites 1abcA.pretag.
    // The cases therefore do not depend on their order.
    for (const auto& c : cases) {
        TemplateParts parts;
        parts.q8 = c.q8;
        // Only the "-s 2" case needs the template's Q8 rows.
        writeTemplate("1abcA", parts);
        // The chemical table goes into the working directory, not under data. That is where the
        // tool opens it: the error in MissingChemicalTableSkipsTheProtein names the bare file.
        dir.write("p.p2.c.k.mat", chemicalTable());
        RunResult r = run(withOptions({"-d", "data"}, c.options));
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Total sequence added: 1\n");
        const std::string file = feature("1abcA");
        // PrintToString of the options names the failing case in the test output.
        EXPECT_EQ(file, "30 0 1abcA#\n" + expectedRows(30, c.layout)) << testing::PrintToString(c.options);
        // Offset 12 skips the header: "30 0 1abcA#" is 11 characters plus its line end.
        EXPECT_EQ(file.substr(12, c.row0.size()), c.row0);
    }
}

// A directory scan returns "1abcA." for 1abcA.tpl. The trace shows that "p_name" and the output
// path both use "1abcA", without the dot.
TEST_F(Tmplfeat, ScanEntryKeepsItsDotUntilTheNameIsUsed) {
    writeTemplate("1abcA");
    RunResult r = run({"-d", "data", "-m", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Exact stderr trace. The option letters are echoed as they are parsed, then come the scan,
    // the merge count and nLabelCol=-1 (no -l was given).
    EXPECT_CONTAINS(r.err, "<d>model_dir=data/\n<m>Looking up *tpl files under the directory data/PDB25_TEMPLATE\n"
                                 "Found 1 files.\nMerging 1 sequences....\nnLabelCol=-1\n0---------0-----------------"
                                 "  -1\np_name is 1abcA\n Output to data/seqfeat/1abcA.pretag\n30 with 0 labels\n");
    EXPECT_TRUE(fileExists(dir.file("data/seqfeat/1abcA.pretag")));
}

// "-d data/" already ends in a slash and is used as it stands. "tgt" is the suffix argument, and
// -I, -O and -f move the input folder, the output folder and the extension.
TEST_F(Tmplfeat, FoldersSuffixAndFormatFromTheOptions) {
    dir.write("data/TPL/2xyzB.tgt", templateFile(TemplateParts()));
    // RIVO must be created here, because SetUp creates only seqfeat and Merge.
    dir.mkdir("data/RIVO");
    RunResult r = run({"-m", "1", "-d", "data/", "-I", "TPL", "tgt", "-O", "RIVO", "-f", "rivo"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("data/RIVO/2xyzB.rivo")), "30 0 2xyzB#\n" + expectedRows(30, {0, 0, 1, false}));
}

// An empty -d gives an empty model_dir, so every folder is looked up relative to the working
// directory. That is why seqfeat is created here at the top level.
TEST_F(Tmplfeat, EmptyDataFolderIsTheWorkingDirectory) {
    dir.write("PDB25_TEMPLATE/1abcA.tpl", templateFile(TemplateParts()));
    dir.mkdir("seqfeat");
    RunResult r = run({"-d", "", "-m", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_CONTAINS(r.err, "<d>model_dir=\n");
    EXPECT_EQ(readFile(dir.file("seqfeat/1abcA.pretag")), "30 0 1abcA#\n" + expectedRows(30, {0, 0, 1, false}));
}

// Training file: count line from the list size, records with distance labels.
TEST_F(Tmplfeat, TrainingFileWithStructureLabels) {
    writeTemplate("1abcA");
    std::string list = "1abcA\n";
    // Nine lines are added after "1abcA\n", and each ends with a line end. That makes 10 lines,
    // and the final line end adds an empty entry, so the list has 11 entries.
    for (int k = 1; k < 10; ++k) list += "absent" + std::to_string(k) + "\n";  // 10 lines, 11 entries
    dir.write("list", list);
    std::string labels;
    const std::vector<std::string> expected = expectedDistanceLabels(30, {3, 29});
    for (const std::string& l : expected) labels += l + "\n";
    ASSERT_EQ(expected[0], "#Gap:3");
    ASSERT_EQ(expected[1], "#Gap:29");
    ASSERT_EQ(expected[2], "9.000000 0 6");
    // The expected record is the length, the label count, the name with "#", the rows for Layout
    // {1, 2, 1, false}, and then one line per label.
    const std::string record =
        "30 " + std::to_string(expected.size()) + " 1abcA#\n" + expectedRows(30, {1, 2, 1, false}) + labels;
    // Each pair is the -l value and the expected count line. With -l 5 the count is entries + 1:
    // 11 + 1 = 12. With -l 100 it is (11 + 1) / 9 = 1. The one record is the same in both runs.
    for (const auto& c : {std::make_pair("5", "12\n"), std::make_pair("100", "1\n")}) {
        RunResult r = run({"-d", "data", "-L", "list", "-s", "1", "-H", "1", "-m", "1", "-l", c.first});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Total sequence added: 1\n");
        EXPECT_EQ(readFile(dir.file("data/Merge/qvx_train.dat")), c.second + record);
        // The last named entry in the list was still tried, so missing templates do not stop the
        // loop.
        EXPECT_CONTAINS(r.err, "Can't open file: data/PDB25_TEMPLATE/absent9.tpl\n");
    }
}

// The count line with "-l 100" is (entries + 1) / 9: 16 entries give 1
// (where / 8 would give 2), 17 give 2 (where entries / 9 would give 1).
TEST_F(Tmplfeat, CountLineOfADistanceTrainingFile) {
    writeTemplate("1abcA");
    for (const auto& c : {std::make_pair(16, "1\n"), std::make_pair(17, "2\n")}) {
        std::string list = "1abcA";
        // With no final line end the list has exactly c.first entries. So 16 gives (16 + 1) / 9 =
        // 1 and 17 gives 18 / 9 = 2.
        for (int k = 1; k < c.first; ++k) list += "\nabsent" + std::to_string(k);  // no final line end
        dir.write("list", list);
        RunResult r = run({"-d", "data", "-L", "list", "-m", "1", "-l", "100"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "Total sequence added: 1\n");
        const std::string training = readFile(dir.file("data/Merge/qvx_train.dat"));
        // Only the count line is compared; the record after it is checked elsewhere.
        EXPECT_EQ(training.substr(0, training.find('\n') + 1), c.second) << c.first << " entries";
        // The last list entry, absent(c.first - 1), was reached.
        EXPECT_CONTAINS(r.err, "Can't open file: data/PDB25_TEMPLATE/absent" + std::to_string(c.first - 1) + ".tpl\n");
    }
}

TEST_F(Tmplfeat, DistanceLabelBoundsAndGlycine) {
    // Positions 0 and 6 at 15.9 A are labelled, 1 and 7 at 16.0 A are not;
    // 0 and 5 are never.  The glycine's CB is not read.
    std::string block = "//////////// Features\nheader line\n";
    // Row i gets x = 100·i, except rows 5, 6 and 7, which sit near the start. Only the pairs named
    // above come anywhere near the bound.
    for (int i = 0; i < 40; ++i) {
        const double x = i == 6 ? 15.9 : i == 7 ? 16.0 : i == 5 ? 2.0 : 100.0 * i;
        // Residue numbers are printed as 1 to 40. Row 0 is the only glycine; the rest are alanine.
        block += fmt("%4.0f", i + 1) + (i == 0 ? " G" : " A") + " - 0 0 0 0 0 0" + fmt(" %.3f 0 0 9 9 9", x) + "\n";
    }
    TemplateParts parts;
    // The template's own Features block is left out, so the hand-made block is the only one the
    // tool reads.
    parts.structure = false;
    dir.write("data/PDB25_TEMPLATE/1abcA.tpl", templateFile(parts) + block + "\n");
    dir.write("list", "1abcA");
    // "-l 0" asks for a training file, and that path is the one that reads distances.
    RunResult r = run({"-d", "data", "-L", "list", "-l", "0"});
    EXPECT_EQ(r.out, "Total sequence added: 0\n");  // only one label: too few
    // The message counts the residues read and the single distance kept.
    EXPECT_CONTAINS(r.err, "\tthere are 40 residues and 1 dists; Rg=");
}

TEST_F(Tmplfeat, SkipRules) {
    std::string shortSsRow = ss2Row(0);
    // ss2Row(0) with its last space-separated field cut off.
    shortSsRow = shortSsRow.substr(0, shortSsRow.rfind(' '));  // five fields
    // Each case holds a label, the options, a builder for its template text and the expected
    // stderr message. The builder runs inside the loop. Only the Q3 case captures, taking
    // shortSsRow by reference.
    const struct {
        const char* what;
        std::vector<std::string> options;
        std::function<std::string()> file;
        std::string message;
    } cases[] = {
        {"29 PSSM rows", {"-m", "1"}, [] { TemplateParts p; p.length = 29; p.gaps = {}; return templateFile(p); }, ""},
        {"HMM shorter", {"-H", "1"}, [] { TemplateParts p; p.hhmLength = 29; return templateFile(p); },
         "##length of PSP(30) != length of the HMM(29)\n"},
        {"SS shorter", {"-s", "1"}, [] { TemplateParts p; p.ssLength = 29; return templateFile(p); },
         "ERROR: SS and PSP size not match:30 vs. 29\n"},
        {"SS required", {"-s", "4"}, [] { TemplateParts p; p.ssLength = 0; return templateFile(p); },
         "ERROR: SS and PSP size not match:30 vs. 0\n"},
        {"Q3 row of five fields", {"-s", "1"},
         [&] { std::string t = templateFile(TemplateParts()); return t.replace(t.find(ss2Row(0)), ss2Row(0).size(), shortSsRow); },
         shortSsRow + ": Invalid 1abcA.tpl with only 5 Columns!\n"},
        {"PSSM row of 43 fields", {"-m", "1"},
         [] { std::string t = templateFile(TemplateParts()); return t.replace(t.find(" 0.33\n"), 5, ""); },
         "Invalid 1abcA.psp with 43 Columns! at row 0(total)\n"},
        {"letter outside the chemical table", {"-c", "1"},
         [] { std::string t = templateFile(TemplateParts()); t[t.find("    2 R") + 6] = 'B'; return t; },
         "Chemical: B-1; 21 (protein 1abcA skipped: no chemical-property line for this residue)\n"},
        {"Q8 row of nine fields", {"-s", "2"},
         [] { TemplateParts p; p.q8 = true; std::string t = templateFile(p); return t.replace(t.find(q8Row(2)), q8Row(2).size(), "3 N H 1 2 3 4 5 6"); },
         "3 N H 1 2 3 4 5 6: Invalid 1abcA.tpl with only 9 Columns!\n"},
        // One value short of number, letter, class and eight values.
        {"Q8 row of ten fields", {"-s", "2"},
         [] { TemplateParts p; p.q8 = true; std::string t = templateFile(p); return t.replace(t.find(q8Row(2)), q8Row(2).size(), "3 N H 1 2 3 4 5 6 7"); },
         "3 N H 1 2 3 4 5 6 7: Invalid 1abcA.tpl with only 10 Columns!\n"},
        // A "#" line ends the block (it is long enough to be a row): ten rows.
        {"'#' line in the SS block", {"-s", "1"},
         [] { std::string t = templateFile(TemplateParts()); return t.insert(t.find(ss2Row(10)), "# a remark, not a row\n"); },
         "ERROR: SS and PSP size not match:30 vs. 10\n"},
    };
    // Written once, for the "-c 1" case. None of the cases removes it.
    dir.write("p.p2.c.k.mat", chemicalTable());
    for (const auto& c : cases) {
        // Before each run the pretag gets known content, so no case can be judged by a file an
        // earlier case produced.
        dir.write("data/seqfeat/1abcA.pretag", "earlier run\n");
        dir.write("data/PDB25_TEMPLATE/1abcA.tpl", c.file());
        expectSkipped(run(withOptions({"-d", "data"}, c.options)), dir.file("data/seqfeat/1abcA.pretag"), c.what,
                      c.message);
    }
}

// With "-c 1" and no chemical table, the residue lookup finds no line, so the protein is skipped
// and no pretag file is created.
TEST_F(Tmplfeat, MissingChemicalTableSkipsTheProtein) {
    writeTemplate("1abcA");
    RunResult r = run({"-d", "data", "-c", "1"});
    EXPECT_EQ(r.out, "Total sequence added: 0\n");
    EXPECT_CONTAINS(r.err, "Can't open file: p.p2.c.k.mat\n");
    EXPECT_CONTAINS(r.err, "Chemical: A0; 0 (protein 1abcA skipped");
    EXPECT_FALSE(fileExists(dir.file("data/seqfeat/1abcA.pretag")));
}

TEST_F(Tmplfeat, StructureBlockWithoutResiduesSkipsOnlyThatProtein) {
    TemplateParts empty;
    empty.length = 30;
    empty.structure = false;
    // The Features header is followed straight away by a blank line, so this template gives no
    // distances at all.
    dir.write("data/PDB25_TEMPLATE/1empA.tpl", templateFile(empty) + "//////////// Features\nheader\n\n");
    writeTemplate("1abcA");
    dir.write("list", "1empA\n1abcA\n");
    // "-l 3" writes a training file, so both list entries are read for distances.
    RunResult r = run({"-d", "data", "-L", "list", "-l", "3"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Total sequence added: 1\n");
    EXPECT_CONTAINS(r.err, "Empty distance file\n");
    // The list "1empA\n1abcA\n" has 3 entries, counting the empty one after the final line end.
    // The count line is 3 + 1 = 4, even though only one protein was written.
    EXPECT_EQ(readFile(dir.file("data/Merge/qvx_train.dat")).substr(0, 5), "4\n30 ");
}

// Whether the Features block is present must not change the -m 2 feature rows. Both names are five
// characters long, so substr(12) skips each header.
TEST_F(Tmplfeat, FeaturesBlockIgnoredPerSequence) {
    TemplateParts without;
    without.structure = false;
    dir.write("data/PDB25_TEMPLATE/1abcA.tpl", templateFile(without));
    dir.write("data/PDB25_TEMPLATE/1abcB.tpl", templateFile(TemplateParts()));
    ASSERT_EQ(run({"-d", "data", "-m", "2"}).status, 0);
    EXPECT_EQ(feature("1abcA").substr(12), feature("1abcB").substr(12));
}

TEST_F(Tmplfeat, UnwritableOutputs) {
    writeTemplate("1abcA");
    writeTemplate("1abcB");
    // The training file's folder is missing: nothing is read at all.
    RunResult r = run({"-d", "data", "-l", "0", "-o", "none/train.dat"});
    EXPECT_EQ(r.status, 1);
    EXPECT_CONTAINS(r.err, "Can't open file: data/Merge/none/train.dat\n");
    EXPECT_NOT_CONTAINS(r.err, "Merging");
    // One feature file cannot be created: the other is written, the run
    // ends with status 1 and counts only what was written.
    dir.mkdir("data/seqfeat/1abcA.pretag");
    r = run({"-d", "data", "-m", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Total sequence added: 1\n");
    EXPECT_CONTAINS(r.err, "Can't open file: data/seqfeat/1abcA.pretag\n");
    EXPECT_EQ(feature("1abcB"), "30 0 1abcB#\n" + expectedRows(30, {0, 0, 1, false}));
}

// The exact usage text on stderr, printed after any echoed option letters.
const char* const kUsage =
    "tmplfeat -d <data dir> [-s SecondaryStructure] [-m useScoreMatrix] [-c useChemical] [-l labelCol] [-o "
    "output_file] [-O output_dir] [-I input_dir] [-f output_format][-L list_file] [-H addNeff] suffix\n"
    "   Please Note that we assume the existence of the output directory (-O, or Merge with -l 0 or more) and "
    "PDB25_TEMPLATE directories under <data dir>.\n"
    "   This Program reads *.tpl file from PDB25_TEMPLATE dir (-I changes the folder) and merging them into one "
    "<name>.pretag file per template under <data dir>/seqfeat (-O and -f change the folder and the extension), or "
    "with -l 0 or more into one training file under <data dir>/Merge (-o). \n"
    "-l : use labelCol. It specifies which column starting from col#13 in the trn file is used as the "
    "label(13+labelCol)\n"
    "\t  is the actual column used. If labelCol is set to 100, we'll attach the distances file from the Distances "
    "directory as labels.\n"
    "\t-1: we generate a pretag file to seqfeat folder for each sequence without the distances.\n"
    "-s SecondaryStructure: 0-no secondary structure(default); 1-add Q3; 2-add Q8\n"
    "-m useScoreMatrix: use score matrix (1), profile(2), skip blast file(0)\n"
    "-c useChemical: 0 for not using chemical properties; 1 for use them. Default is 0\n"
    "-L list_file: read file from the list instead of search all the *.tpl file from the data dir to get the list\n"
    "-f output_format: the extension of the per-template feature files, pretag by default\n"
    "-O output_dir: the sub-folder of the data dir that takes the per-template feature files, seqfeat by default\n"
    "-I input_dir: the sub-folder of the data dir that holds the templates, PDB25_TEMPLATE by default\n"
    "-o output_file: Indicates the output file name in the sub-folder named Merge under the data dir specified "
    "(with -l 0 or more; qvx_train.dat by default)\n"
    "-H addNeff: 1-add HHPred's neff value into the pretag file; 0-no neff. Default value is 0.\n"
    "Example: ./tmplfeat -d longlist/ -s 2 -H 1 -L longlist/l400_c5350pc30res2Chain5488 -m 1 -c 1 -l 100\n"
    "\t./tmplfeat -d longlist/ -s 2 -H 1 -L longlist/l400_c5350pc30res2Chain5488 -m 1 -c 1 -l 100 -I TPL -O RIVO -f "
    "rivo tgt #read from the TPL subfolder for *.tgt files and output file with .rivo suffix to RIVO subfolder\n";

// Exit statuses by case. No arguments, or "-d" with no value, print the usage with status 0. An
// unknown option gives "<?>" and status 255. A missing value after other options gives "<:>" and
// status 255. "-r 1" is echoed and the run continues. A list file that is missing still reports
// zero added sequences, with status 0.
TEST_F(Tmplfeat, UsageAndExitStatuses) {
    const struct {
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string out;
    } cases[] = {
        {{}, 0, kUsage, ""},
        {{"-d"}, 0, kUsage, ""},
        {{"-x", "1"}, 255, std::string("<?>") + kUsage, ""},
        {{"-m", "1", "-d"}, 255, std::string("<m><:>") + kUsage, ""},
        {{"-d", "data", "-r", "1"}, 0,
         "<d>model_dir=data/\n<r>Looking up *tpl files under the directory data/PDB25_TEMPLATE\nFound 0 files.\n"
         "no tpl file found under the directory: data/PDB25_TEMPLATE\n",
         ""},
        {{"-d", "data", "-L", "absent"}, 0,
         "<d>model_dir=data/\n<L>Can't open file: absent\nMerging 0 sequences....\nnLabelCol=-1\n",
         "Total sequence added: 0\n"},
    };
    // Created empty, so the "-r" case finds 0 files instead of failing to open the directory.
    dir.mkdir("data/PDB25_TEMPLATE");
    for (const auto& c : cases) {
        RunResult r = run(c.args);
        // Every expectation names the failing argument list.
        EXPECT_EQ(r.status, c.status) << testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.err) << testing::PrintToString(c.args);
        EXPECT_EQ(r.out, c.out) << testing::PrintToString(c.args);
    }
}

}  // namespace
