/*
 * Tests the driver's command-line parsing and the readers of its side inputs: secondary-structure
 * prediction, refinement alignment, profile file and decoy list. parse() builds a C-style argv
 * from strings, runs parseCommandLine with stderr captured, and turns a thrown ExitRequest into
 * the status the run would have ended with. exitStatusOf does the same for calls without
 * arguments. The parser and readers write shared globals (settings, additional_f,
 * mSSConfidenceSeq, refine_segments, seqs), so the fixture resets them around every test and the
 * table tests also reset them per case. Inputs are written into a TempDir, and the stderr echo of
 * each reader is checked as well as what it stored.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "driver_state.h"
#include "options.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

struct Parsed {
    int status = -1;  // -1: parsing finished and the run goes on
    std::string err;
};

// The program name goes in front as argv[0], and argv points into the strings' own buffers, so
// `args` is taken by value and must outlive the call; the trailing nullptr keeps argv[argc] null
// as C expects.
Parsed parse(std::vector<std::string> args) {
    args.insert(args.begin(), "strucscore");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    Parsed p;
    // The capture spans the whole parse, so option echoes and usage text all land in p.err, even
    // when the parse ends by an exit request.
    CapturedStreams cap;
    try {
        // argc counts the real arguments only, not the closing nullptr.
        parseCommandLine(static_cast<int>(args.size()), argv.data());
    } catch (const ExitRequest& e) {
        p.status = e.status;
    }
    p.err = cap.err();
    return p;
}

// Exit status requested by a call, -1 when it returns normally.
int exitStatusOf(void (*call)()) {
    try {
        call();
    } catch (const ExitRequest& e) {
        return e.status;
    }
    return -1;
}

// Resetting in TearDown as well as SetUp keeps a failed test from leaving settings behind for the
// next one.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override { resetDriverState(); }
    void TearDown() override { resetDriverState(); }
};

// Each case gives the arguments, the status expected (255 for usage, 1 for a failure, -1 when
// parsing returns), a piece of stderr that must appear, and a check on the globals. For example,
// "-e rivo -e bmk" ends with energyNumber 4 because the last -e wins, and "-b 7" sets useBBQ to 1
// while "-b x" leaves it 0.
TEST_F(OptionsTest, ArgvTable) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string errHas;
        std::function<bool()> check;
    };
    const Case cases[] = {
        {{}, 255, "Usage v2.3: strucscore -e RIVO", [] { return true; }},
        {{"-q", "x.pdb"}, 255, "<?>Usage v2.3", [] { return true; }},
        {{"-F", "9", "x.pdb"}, 255, "<?>Usage", [] { return true; }},
        {{"-C", "1", "x.pdb"}, 255, "<C>Usage", [] { return true; }},
        {{"x.pdb", "-e"}, 255, "<:>Usage", [] { return true; }},
        {{"1abc.pdb"}, -1, "protein: './1abc.pdb' sub-Function=0\n",
         [] { return settings.protein == "./1abc.pdb" && settings.energyNumber == 2; }},
        // An absolute name is the decoy's name as given, not "./" put before it.
        {{"/data/model.pdb"}, -1, "protein: '/data/model.pdb' sub-Function=0\n",
         [] { return settings.protein == "/data/model.pdb"; }},
        {{"-e", "DOPE", "a.pdb"}, -1, "<e>Energy Function: DOPE--2\n", [] { return settings.energyNumber == 2; }},
        {{"-e", "rivo", "-e", "bmk", "a.pdb"}, -1, "Energy Function: bmk--4", [] { return settings.energyNumber == 4; }},
        {{"-e", "whatever", "a.pdb"}, -1, "Energy Function: whatever--0", [] { return settings.energyNumber == 0; }},
        {{"-d", "models"}, -1, "<d>dir=models\nprotein: '' sub-Function=0",
         [] { return settings.directoryMode && settings.dir == "models" && settings.protein.empty(); }},
        {{"-d", "models", "_"}, -1, "", [] { return settings.protein == "_"; }},
        {{"-b", "0", "a"}, -1, "<b>useBBQ: 0\n", [] { return settings.useBBQ == 0; }},
        {{"-b", "7", "a"}, -1, "useBBQ: 7\n", [] { return settings.useBBQ == 1; }},
        {{"-b", "x", "a"}, -1, "useBBQ: x\n", [] { return settings.useBBQ == 0; }},
        {{"-p", "SIMPLE", "a"}, -1, "", [] { return settings.inputFormat == 2 && !settings.rmsdMode; }},
        {{"-p", "pdb", "a"}, -1, "", [] { return settings.inputFormat == 1; }},
        {{"-p", "tarqermsd", "-p", "plain", "a"}, -1, "",
         [] { return settings.rmsdMode && settings.inputFormat == 1; }},
        {{"-n", "nat.pdb", "a"}, -1, "<n>native=nat.pdb\n", [] { return settings.native == "nat.pdb"; }},
        {{"-M", "1", "-o", "out.dat", "a"}, -1, "", [] { return settings.matrixMode && settings.matrixFile == "out.dat"; }},
        {{"-M", "0", "a"}, -1, "", [] { return !settings.matrixMode && settings.matrixFile == "Mx.dat"; }},
        {{"-x", "2", "-l", "1", "a"}, -1, "", [] { return settings.sequenceOnly && settings.residueTable == 1; }},
        {{"-Z", "trace.txt", "-L", "list", "-T", "t.tgt", "a"}, -1, "",
         [] { return settings.traceOutFile == "trace.txt" && settings.listFile == "list" && settings.targetFile == "t.tgt"; }},
        {{"-A", "f.pretag", "a"}, -1, "", [] { return additional_f == "f.pretag" && additional_f1 == "f.pretag_local"; }},
        {{"-A", "f.pretag", "-a", "g.dat", "a"}, -1, "", [] { return additional_f1 == "g.dat"; }},
        {{"-D", "f.pretag", "a"}, -1, std::string(41, '!') + "\nprotein: './a' sub-Function=11",
         [] { return settings.subFunction == 11 && additional_f == "f.pretag"; }},
        // The job ends the run as -B is parsed (here for want of a configuration).
        {{"-B", "f.pretag", "-s", "never.ss2", "a"}, 1, "<B>", [] { return settings.ssPrediction.empty(); }},
        {{"a.pdb", "b.pdb"}, -1, "", [] { return settings.protein == "./a.pdb"; }},
    };
    // The state is reset per case, because each check reads globals that only this case's parse
    // should have set.
    for (const Case& c : cases) {
        resetDriverState();
        Parsed p = parse(c.args);
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        EXPECT_EQ(p.status, c.status) << label << "\n" << p.err;
        // An empty errHas is always found, so those cases are judged on status and the check
        // alone.
        EXPECT_NE(p.err.find(c.errHas), std::string::npos) << label << "\n" << p.err;
        EXPECT_TRUE(c.check()) << label;
    }
}

// The option echoes end without a newline, so "<l>" and "<M>" run straight into the protein line.
TEST_F(OptionsTest, EchoesShareOneLine) {
    Parsed p = parse({"-l", "1", "-M", "1", "a.pdb"});
    EXPECT_EQ(p.err, "<l><M>protein: './a.pdb' sub-Function=0\n");
}

// Compared character for character, so any edit to the usage text must be made here too.
TEST_F(OptionsTest, UsageTextIsExact) {
    Parsed p = parse({});
    EXPECT_EQ(p.err,
              "Usage v2.3: strucscore -e RIVO [-o outfile] [-d dir] [-p pdbFileType] [-A additional_file] [-T tpl or "
              "tgt file name] [-B pretag_file for contact number] [-F functions] pdb_file\n"
              "\tpdb_file: pdb file of one protein, by default *.pdb format.\n"
              "\t-o outfile: name of the output file, esp. used for generating Maxcluster RMSD matrix\n"
              "\t-d dir: the directory that contains the protein files. strucscore will select every \"_*\" file "
              "under this directory and compute the energy.\n"
              "\t-L file_list: the file need to be processed are contained in the file_list file\n"
              "\t-p pdbFileType: plain or simple. 'plain' means plain format file of one protein, with first column "
              "as atom and column 2, 3, 4 as xyz co-ordinates;\n"
              "\t-A additional_file: extra file needed for some energy. For example, a pretag file is needed for "
              "RIVO.\n"
              "\t\tIt is needed for the combined energy too (BMK + DopeBeta + RIVO), which any -e name outside the "
              "energy table selects.\n"
              "\t-F function: 9 means printing the pairwise CA energy of the protein; \n"
              "\t\t10 means printing the distance energies(at 4-5A, 5-6A, ..., 14-15A, and >15A) of each residue "
              "pair; \n"
              "\t\t11 means printing the distance distribution of each residue pair. Option -A is needed to indicate "
              "the pretag file\n"
              "Examples: \n"
              "\t ./strucscore -e RIVO -A ~/SEQ/1enhA.pretag 2>err 1>Vi_1enhA.dat \n");
}

// The text after the last dot of the whole argument is replaced by "horiz". "run.1/x.ss2" gives
// "run.1/x.horiz" (HHH), but "run.1/xprot" has its last dot in the directory name and so gives
// "run.horiz" (EEE).
TEST_F(OptionsTest, PredictionPathUsesLastDotOfWholeArgument) {
    TempDir dir;
    dir.write("run.1/x.horiz", "Pred: HHH\n");
    dir.write("run.horiz", "Pred: EEE\n");
    readSSPrediction(dir.file("run.1/x.ss2"));
    EXPECT_EQ(settings.ssPrediction, "HHH");
    // Cleared so that the second read is judged on its own result.
    settings.ssPrediction.clear();
    CapturedStreams cap;
    readSSPrediction(dir.file("run.1/xprot"));
    EXPECT_EQ(settings.ssPrediction, "EEE");
}

// The Conf line is trimmed and each of its 120 characters fills one slot. The 'x' at 3 is stored,
// and echoed, as 0, and slot 120, past the digits, stays 0. Both Pred lines join into one
// prediction, while the header and AA lines add nothing.
TEST_F(OptionsTest, PredictionConfidenceAndEcho) {
    TempDir dir;
    std::string conf(120, '7');
    conf[3] = 'x';
    dir.write("p.horiz",
              "# PSIPRED HFORMAT\n\n> header\n  Conf: " + conf + "  \nPred: " + std::string(60, 'H') + "\nPred: " +
                  std::string(60, 'C') + "\n  AA: ignored\n");
    CapturedStreams cap;
    readSSPrediction(dir.file("p.ss2"));
    EXPECT_EQ(settings.ssPrediction, std::string(60, 'H') + std::string(60, 'C'));
    EXPECT_EQ(mSSConfidenceSeq[0], 7);
    EXPECT_EQ(mSSConfidenceSeq[3], 0);
    EXPECT_EQ(mSSConfidenceSeq[119], 7);
    EXPECT_EQ(mSSConfidenceSeq[120], 0);
    std::string digits = conf;
    digits[3] = '0';
    EXPECT_EQ(cap.err(), "Reading ss file " + dir.file("p.ss2") + "\nSS:" + settings.ssPrediction + "\n" + digits +
                             ": Confidence.\n");
}

// Only a line that starts with "Conf: " (after trimming) holds confidence
// digits, read from position 6 on.  Each case is followed by the line
// "Conf: 5", whose digit lands right after the digits the case stored.
TEST_F(OptionsTest, ConfidenceLinesStartWithExactlyConfColonBlank) {
    // Each expected vector ends with the 5 from the "Conf: 5" line that follows.
    const struct {
        std::string line;
        std::vector<int> stored;
    } cases[] = {
        {"Conf: 98", {9, 8, 5}},
        {"  Conf: 98  ", {9, 8, 5}},
        {"Conf:  98", {0, 9, 8, 5}},  // the second blank is a character of its own
        {"Conf:98", {5}},
        {"conf: 98", {5}},
        {"CONF: 98", {5}},
        {"Conf; 98", {5}},
        {"Conf 98", {5}},
        {"XConf: 98", {5}},
        {"Confidence: 98", {5}},
        {"Conf:", {5}},
        {"Pred: 98", {5}},
    };
    for (const auto& c : cases) {
        // Reset per case, or digits stored by the previous case would still fill the slots being
        // compared.
        resetDriverState();
        TempDir dir;
        dir.write("p.horiz", c.line + "\nConf: 5\nPred: " + std::string(8, 'H') + "\n");
        CapturedStreams cap;
        readSSPrediction(dir.file("p.ss2"));
        // One slot past the expected digits is read, and it must be 0, showing nothing else was
        // stored after the 5.
        std::vector<int> stored(mSSConfidenceSeq, mSSConfidenceSeq + c.stored.size() + 1);
        std::vector<int> expected = c.stored;
        expected.push_back(0);
        EXPECT_EQ(stored, expected) << "'" << c.line << "'";
    }
}

// The prediction keeps all 5000 residues, but only kConfidenceSize digits are stored and echoed.
TEST_F(OptionsTest, ConfidenceDigitsStopAtArraySize) {
    TempDir dir;
    dir.write("long.horiz", "Conf: " + std::string(5000, '9') + "\nPred: " + std::string(5000, 'E') + "\n");
    CapturedStreams cap;
    readSSPrediction(dir.file("long.ss2"));
    EXPECT_EQ(settings.ssPrediction.size(), 5000u);
    EXPECT_EQ(mSSConfidenceSeq[kConfidenceSize - 1], 9);
    EXPECT_NE(cap.err().find(std::string(kConfidenceSize, '9') + ": Confidence."), std::string::npos);
    // An echo one digit longer would mean the reader went past the array.
    EXPECT_EQ(cap.err().find(std::string(kConfidenceSize + 1, '9')), std::string::npos);
}

// A missing .horiz file is a warning, not a failure: the run goes on with an empty prediction and
// an empty confidence line.
TEST_F(OptionsTest, MissingPredictionReadsAsEmpty) {
    CapturedStreams cap;
    readSSPrediction("/nonexistent/q.ss2");
    EXPECT_EQ(cap.err(), "Reading ss file /nonexistent/q.ss2\nCan't open file: /nonexistent/q.horiz\n"
                         "WARNING: /nonexistent/q.horiz: the run goes on without the secondary-structure "
                         "prediction (-s)\nSS:\n: Confidence.\n");
}

// Only the record from the second '>' counts, and its first line is dropped. The rest joins into
// "AC--DEF---", and each run of gaps becomes a 0-based inclusive segment: '-' at 2 and 3 gives
// 2-3, and at 7 to 9 gives 7-9. The first is echoed as the insert segment and the last as the last
// segment.
TEST_F(OptionsTest, RefinementSegmentsFromSecondRecord) {
    TempDir dir;
    std::string file = dir.write("aln", ">first\nACDE\nFGHI\nlowercase skipped\n\n>second\ndropped line\nAC--\nDEF---\n");
    CapturedStreams cap;
    readRefinementSegments(file);
    EXPECT_EQ(refine_segments, (std::vector<std::pair<int, int>>{{2, 3}, {7, 9}}));
    const std::string err = cap.err();
    EXPECT_NE(err.find("Refining: AC--DEF---\ninsert segment:2-3\nlast segment:7-9\n"), std::string::npos) << err;
    EXPECT_NE(err.find(">second\nAC--\n"), std::string::npos) << err;  // the dropped line is not echoed
    EXPECT_EQ(err.find("dropped line"), std::string::npos);

    // A missing file warns and leaves the segments empty, so they are cleared first to make that
    // visible.
    refine_segments.clear();
    readRefinementSegments(dir.file("missing"));
    EXPECT_TRUE(refine_segments.empty());
    EXPECT_NE(cap.err().find("Can't open file: " + dir.file("missing") + "\nWARNING: " + dir.file("missing") +
                             ": the run goes on without refinement segments (-S)\nRefining: \n"),
              std::string::npos)
        << cap.err();
}

// The first three lines are skipped as a header, even when one is long. A row needs at least 150
// characters, so the 149-character line is dropped. From column 71 at most 80 characters are kept:
// 155 characters give 80 A's, and 150 give 79 C's.
TEST_F(OptionsTest, ProfileLinesKeepEightyColumnsFrom71) {
    TempDir dir;
    std::string longLine = std::string(71, '.') + std::string(80, 'A') + "tail";
    std::string file = dir.write("psp", "h1\n" + longLine + "\nh3\n" + longLine + "\n" + std::string(149, 'B') +
                                            "\n" + std::string(71, '.') + std::string(79, 'C') + "\n");
    // Starting with "old" shows that the reader replaces the vector rather than appending to it.
    std::vector<std::string> lines = {"old"};
    CapturedStreams cap;
    EXPECT_TRUE(readPSPFile(file, lines));
    EXPECT_EQ(lines, (std::vector<std::string>{std::string(80, 'A'), std::string(79, 'C')}));
    // A file that cannot be opened returns false and still empties the vector.
    EXPECT_FALSE(readPSPFile(dir.file("nope"), lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_NE(cap.err().find("reading psp file: " + dir.file("nope") + "\nCan't open file: " + dir.file("nope") + "\n"),
              std::string::npos);
}

// Every list line becomes an entry, the empty one included, and the last line counts without a
// newline.
TEST_F(OptionsTest, DecoyListSources) {
    TempDir dir;
    dir.write("list", "a.pdb\n\nb.pdb");
    settings.listFile = dir.file("list");
    buildDecoyList();
    EXPECT_EQ(seqs, (std::vector<std::string>{"a.pdb", "", "b.pdb"}));

    resetDriverState();
    // With no list file and no directory mode, the single protein is the whole list.
    settings.protein = "./one.pdb";
    buildDecoyList();
    EXPECT_EQ(seqs, (std::vector<std::string>{"./one.pdb"}));
}

// Side inputs saved with Windows line ends read as with Unix ones: kept,
// the '\r' would end up in the prediction (one residue too many), in the
// alignment record (the last gap not last) and in the decoy names.
TEST_F(OptionsTest, SideInputsWithWindowsLineEndsReadLikeUnixOnes) {
    TempDir dir;
    // Every '\n' becomes "\r\n", so the same text can be read both ways.
    const auto crlf = [](std::string text) {
        std::string out;
        for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
        return out;
    };
    CapturedStreams cap;
    dir.write("p.horiz", crlf("Conf: 98\nPred: HE\n"));
    readSSPrediction(dir.file("p.ss2"));
    EXPECT_EQ(settings.ssPrediction, "HE");
    EXPECT_EQ(std::vector<int>(mSSConfidenceSeq, mSSConfidenceSeq + 3), (std::vector<int>{9, 8, 0}));

    // dir.write returns the path, so the file is written and read in one step. In "AC-DE--" the
    // gaps give 2-2 and 5-6.
    readRefinementSegments(dir.write("aln", crlf(">first\nACDEF\n>second\ndropped\nAC-DE--\n")));
    EXPECT_EQ(refine_segments, (std::vector<std::pair<int, int>>{{2, 2}, {5, 6}}));
    EXPECT_NE(cap.err().find("last segment:5-6\n"), std::string::npos) << cap.err();

    const std::string row = std::string(71, '.') + std::string(80, 'A');
    std::vector<std::string> lines;
    EXPECT_TRUE(readPSPFile(dir.write("psp", crlf("h1\nh2\nh3\n" + row + "\n" + std::string(149, 'B') + "\n")), lines));
    // With the CR the line would reach 150 characters, so stripping it before the length test is
    // what keeps it from counting as a row.
    EXPECT_EQ(lines, std::vector<std::string>{std::string(80, 'A')});  // 149 characters and a CR: not a row

    settings.listFile = dir.write("list", crlf("a.pdb\n\nb.pdb\n"));
    // Without the CR stripped, the names would be "a.pdb\r" and so on.
    buildDecoyList();
    EXPECT_EQ(seqs, (std::vector<std::string>{"a.pdb", "", "b.pdb"}));
}

// Both a missing list and a missing directory end the run with status 1 and name the path in the
// error.
TEST_F(OptionsTest, UnreadableListOrDirectoryIsAFailure) {
    settings.listFile = "/nonexistent/list";
    CapturedStreams cap;
    EXPECT_EQ(exitStatusOf(buildDecoyList), 1);
    EXPECT_NE(cap.err().find("/nonexistent/list"), std::string::npos);

    resetDriverState();
    settings.directoryMode = true;
    settings.dir = "/nonexistent/dir";
    settings.protein = "_";
    EXPECT_EQ(exitStatusOf(buildDecoyList), 1);
    EXPECT_NE(cap.err().find("/nonexistent/dir"), std::string::npos);
}

// Directory entries come in no set order, so they are sorted before comparing.
TEST_F(OptionsTest, DirectoryScan) {
    TempDir dir;
    dir.write("m/a_1.pdb", "");
    dir.write("m/b_2.pdb", "");
    dir.write("m/c.pdb", "");
    settings.directoryMode = true;
    settings.dir = dir.file("m");
    // With "_" only the two names holding an underscore are listed; c.pdb is not.
    settings.protein = "_";
    CapturedStreams cap;
    buildDecoyList();
    std::vector<std::string> sorted = seqs;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"a_1.pdb", "b_2.pdb"}));

    seqs.clear();
    // An empty pattern keeps every entry the directory yields.
    settings.protein = "";
    buildDecoyList();
    EXPECT_EQ(seqs.size(), 5u);  // "." and ".." too

    // When nothing matches, the run ends with status 0, not 1, after a message that ends in
    // "\n\r".
    settings.protein = "zzz";
    EXPECT_EQ(exitStatusOf(buildDecoyList), 0);
    EXPECT_NE(cap.err().find("no *.zzz file found under the directory: " + dir.file("m") + "\n\r"), std::string::npos);
}

}  // namespace
