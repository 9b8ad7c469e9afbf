// Files the RIVO model cannot use end the run with a message naming the
// file and status 1, before anything is predicted.
#include <gtest/gtest.h>

#include "rivo_fixtures.h"
#include "test_support.h"

using namespace rivo_fixtures;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::runStrucscore;

namespace {

// Every helper and expected message below comes from these default sizes. For example, the
// dim_features case expects 36, computed from window_size 3 and dim_one_pos 5 as 2*(3/2) + 2*3*5 +
// 4 = 2 + 30 + 4.
const ModelSizes kSizes;

// A usable model built from seed-1 random weights. Each case starts from this file, so only the
// file a case overwrites is at fault.
std::string validModel() { return modelFile(kSizes, randomWeights(kSizes, 1)); }
// A usable eight-residue feature file with kSizes.perPosition values per residue.
std::string validFeatures() { return featureFile(8, kSizes.perPosition, randomFeatures(1)); }

// The model header with one line replaced (line numbers from 1), then the
// weights the default sizes imply.
std::string headerWith(int line, const std::string& text, int weights = kSizes.weightCount()) {
    // The header is rebuilt line by line, so only the chosen line differs from the valid one.
    std::istringstream in(modelHeader(kSizes));
    std::string out, current;
    // n starts at 1 to match the header's line numbers. A line number beyond the header replaces
    // nothing and leaves the header as it was.
    for (int n = 1; std::getline(in, current); ++n) out += (n == line ? text : current) + "\n";
    for (int k = 0; k < weights; ++k) out += "0.5 ";
    return out + "\n";
}

// One broken file per case. message only has to occur somewhere in standard error, not match it
// whole.
struct Case {
    std::string file;  // file written with `text` ("" removes nothing but writes no such file)
    std::string text;
    std::string message;
};

// Each case must stop both jobs with status 1 and its message, and must leave standard output
// empty.
TEST(RivoValidation, UnusableFilesEndTheRunWithTheirMessage) {
    const std::string D = std::to_string(kSizes.features());
    // The implied weight count as text, used in the messages about missing or surplus weights.
    const std::string W = std::to_string(kSizes.weightCount());
    // The message for a 2000000000-residue protein is given only up to "needs about ". The check
    // is a substring search, so the estimate that follows is not pinned down.
    const Case cases[] = {
        {"config/rivo.cfg", "", "ERROR: ./config/rivo.cfg: cannot open the RIVO configuration file"},
        {"config/rivo.cfg", "MODEL_TYPE = ALIGNMENT\n",
         "ERROR: ./config/rivo.cfg: no \"Parameter file\" setting names the RIVO model file"},
        {"config/rivo.cfg", config("./config/model.dat", "Forbidden Value = high\n"),
         "ERROR: ./config/rivo.cfg: 'Forbidden Value' needs a number, found 'high'"},
        {"config/rivo.cfg", config("./config/other.dat"), "ERROR: ./config/other.dat: cannot open the RIVO model file"},
        {"config/model.dat", headerWith(6, "labels: 12"),
         "ERROR: ./config/model.dat: the model header does not give 'num_labels:'"},
        {"config/model.dat", headerWith(2, "num_gates: many"),
         "ERROR: ./config/model.dat: line 2: 'num_gates:' needs an integer"},
        {"config/model.dat", headerWith(6, "num_labels: 10"),
         "ERROR: ./config/model.dat: the model has 10 distance labels; the RIVO potential needs 12"},
        {"config/model.dat", headerWith(7, "dim_one_pos: 4"),
         "ERROR: ./config/model.dat: dim_one_pos 4: at least 5 values per position are needed"},
        {"config/model.dat", headerWith(5, "dim_features: 37"),
         "ERROR: ./config/model.dat: dim_features 37 does not fit window_size 3 and dim_one_pos 5 "
         "(2*(window_size/2) + 2*window_size*dim_one_pos + 4 = 36)"},
        {"config/model.dat", headerWith(4, "window_size: 0"), "ERROR: ./config/model.dat: window_size 0 must be at least 1"},
        {"config/model.dat", headerWith(2, "num_gates: -2"),
         "ERROR: ./config/model.dat: the numbers of gates must not be negative"},
        {"config/model.dat", headerWith(3, "num_gates2: 2000000000"),
         "ERROR: ./config/model.dat: the model sizes imply more weights than can be held"},
        {"config/model.dat", headerWith(1, "num_params: 5", kSizes.weightCount() - 1),
         "ERROR: ./config/model.dat: line 9: the file ends before weight " + W + " of " + W},
        {"config/model.dat", headerWith(1, "num_params: 5", 4) + "x\n",
         "ERROR: ./config/model.dat: line 10: weight 5 of " + W + " is not a number: 'x'"},
        {"config/model.dat", headerWith(1, "num_params: 5", kSizes.weightCount() + 1),
         "ERROR: ./config/model.dat: line 9: more values than the " + W + " weights the model sizes imply"},
        {"f.pretag", "", "ERROR: f.pretag: the feature file is empty"},
        {"f.pretag", "T0123 8 0#\n", "ERROR: f.pretag: line 1: the first line must start with the length and the label count"},
        {"f.pretag", "8\n", "ERROR: f.pretag: line 1: the first line must start with the length and the label count"},
        {"f.pretag", "0 0 T1#\n", "ERROR: f.pretag: line 1: length 0: no residue to predict"},
        {"f.pretag", "2000000000 0 T1#\n", "ERROR: f.pretag: line 1: a protein of 2000000000 residues needs about "},
        {"f.pretag", featureFile(7, 5, randomFeatures(1)).replace(0, 1, "8"),
         "ERROR: f.pretag: line 8: the file ends before value 1 of position 8"},
        {"f.pretag", "2 0 T1#\n0.1 0.2 0.7 1\n0.5 abc 0.5 1\n",
         "ERROR: f.pretag: line 3: value 2 of position 2 is not a number: 'abc'"},
        {"f.pretag", "2 0 T1#\n0.1 0.2 0.7 1\n0.5 nan 0.5 1\n",
         "ERROR: f.pretag: line 3: value 2 of position 2 is not a number: 'nan'"},
        {"f.pretag", "2 0 T1#\n0.1 0.2 0.7 1 0.5\n0.5 0.5 0.5 1 0.5\n",
         "ERROR: f.pretag: line 3: more values than 2 positions of 4 (the model's dim_one_pos - 1): the feature file "
         "does not fit the model"},
    };
    // A fresh directory with a valid configuration, model and feature file, written before the
    // case's file. This way each case breaks exactly one thing.
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("config/rivo.cfg", config("./config/model.dat"));
        dir.write("config/model.dat", validModel());
        dir.write("f.pretag", validFeatures());
        // Empty text for the configuration means deleting it, which gives the "cannot open" case.
        // An empty f.pretag is still written, which gives the "empty" case.
        if (c.file == "config/rivo.cfg" && c.text.empty())
            ::unlink(dir.file(c.file).c_str());
        else
            dir.write(c.file, c.text);
        // Both jobs must reject the input before predicting, so every case runs under -D and -B
        // alike.
        for (const char* job : {"-D", "-B"}) {
            RunResult r = runStrucscore({job, "f.pretag"}, dir.path());
            // On failure, the expected message and the actual standard error are printed together.
            EXPECT_EQ(r.status, 1) << c.message << "\n" << r.err;
            EXPECT_NE(r.err.find(c.message), std::string::npos) << c.message << "\n" << r.err;
            // An empty standard output shows the run stopped before any prediction was written.
            EXPECT_EQ(r.out, "") << c.message;
        }
    }
}

// The configuration and model are valid and no feature file is written, so the only possible fault
// is opening missing.pretag. The leading newline requires the error to start a line of its own.
TEST(RivoValidation, FeatureFileThatCannotBeOpened) {
    TempDir dir;
    dir.write("config/rivo.cfg", config("./config/model.dat"));
    dir.write("config/model.dat", validModel());
    RunResult r = runStrucscore({"-D", "missing.pretag"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("\nERROR: missing.pretag: cannot open the feature file\n"), std::string::npos) << r.err;
}

}  // namespace

namespace {

// Under a limit on the address space (ulimit -v, as batch systems set),
// a protein whose tables do not fit ends the run with the feature file's
// error line, in both programs, not with an uncaught exception.
TEST(RivoValidation, ProteinTooLongForTheProcessMemory) {
#if defined(__SANITIZE_ADDRESS__)
    // GCC defines __SANITIZE_ADDRESS__, while Clang reports the sanitizer only through
    // __has_feature. Both checks are needed to skip under either compiler.
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#endif
#endif
    // The configuration and model are shared by both lengths; only f.pretag is rewritten per case.
    TempDir dir;
    dir.write("config/rivo.cfg", config("./config/model.dat"));
    dir.write("config/model.dat", validModel());
    struct Case {
        int length;
        const char* limitKb;
    };
    // 9000 residues: the tables of residue pairs alone exceed the limit
    // (found before allocating); 7000: they fit the estimate but not the
    // process (the allocation fails).
    const Case cases[] = {{9000, "700000"}, {7000, "500000"}};
    for (const Case& c : cases) {
        // c.length residues with 5 values per position, the same per-position count the valid
        // files use.
        dir.write("f.pretag", featureFile(c.length, 5, randomFeatures(1)));
        // strucscore's -D job and rivoscore's -F 11 job read the same feature file. Both must
        // report the memory error in the same way.
        const std::vector<std::pair<const char*, std::vector<std::string>>> runs = {
            {STRUCSCORE_BIN, {"-D", "f.pretag"}}, {RIVOSCORE_BIN, {"-F", "11", "-A", "f.pretag"}}};
        for (const auto& run : runs) {
            // The shell sets the limit and then execs the program, with "$0" as the program and
            // "$@" as its options. This puts the limit on the program itself, and the status seen
            // is the program's.
            std::vector<std::string> args = {"-c", std::string("ulimit -v ") + c.limitKb + " && exec \"$0\" \"$@\"",
                                             run.first};
            args.insert(args.end(), run.second.begin(), run.second.end());
            RunResult r = testing_support::runProgram("/bin/sh", args, dir.path());
            // Standard error is cut to 3000 characters so a failing run's output stays readable.
            EXPECT_EQ(r.status, 1) << run.first << " " << c.length << "\n" << r.err.substr(0, 3000);
            EXPECT_EQ(r.out, "");
            EXPECT_NE(r.err.find("\nERROR: f.pretag: "), std::string::npos) << r.err.substr(0, 3000);
            // The error line must mention memory, so a failure for another reason does not pass.
            EXPECT_NE(r.err.find("memory"), std::string::npos) << r.err.substr(0, 3000);
            // No "FATAL" line means the failed allocation was reported as a feature-file error
            // rather than as an uncaught exception.
            EXPECT_EQ(r.err.find("FATAL"), std::string::npos) << r.err.substr(0, 3000);
        }
    }
}

}  // namespace
