// What the bundled examples say on standard error when the run does
// something other than what the command line seems to ask: a name outside
// the energy table, -b 1 over "simple" decoys; and that the example
// commands of the READMEs find every demonstration table they read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>

#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::exampleFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// A copy of examples/ (tables and decoys), as the READMEs' commands run in it.
class BundledExamplesCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir.copy(exampleFile("config"), "config");
        dir.copy(exampleFile("decoys"), "decoys");
    }
    RunResult run(const std::vector<std::string>& args) { return runStrucscore(args, dir.path()); }
    TempDir dir;
};

TEST_F(BundledExamplesCli, AnEnergyNameOutsideTheTableIsNamedBeforeTheCombinedEnergyRuns) {
    const std::string warning =
        "WARNING: -e dope_back: not one of the energy names (dope, dope-back, bmk, tsp, esp, dopebeta, dopeX, "
        "tarqe_short13, tarqe_short14, tarqe_short15, tarqe_stiff, tarqe_hb, tarqe_distmap, tarqe_pair, "
        "tarqe_burial, tarqe_electro, tarqe_profile, tarqe_cocn, tarqe_contact, dDFIRE, dopePW, esp_new, "
        "dopePW_RAMA, RIVO, RIVOLocal); the combined energy (BMK, DopeBeta, RIVO) is scored\n";
    const struct {
        std::vector<std::string> args;
        int status;
        bool warned;
    } cases[] = {
        // Without -A the combined energy cannot run: the name comes first.
        {{"-e", "dope_back", "-d", "decoys", "_"}, 1, true},
        // With it the combined energy is scored, as designed, and a warning
        // says so.
        {{"-e", "dope_back", "-A", "config/rivo-demo.pretag", "-d", "decoys", "_"}, 0, true},
        // A name of the table, in any case, is no mistake; neither is one
        // given to the -D job, which scores no energy.
        {{"-e", "DOPE-BACK", "-d", "decoys", "_"}, 0, false},
        {{"-e", "dope_back", "-D", "config/rivo-demo.pretag"}, 0, false},
    };
    for (const auto& c : cases) {
        const RunResult r = run(c.args);
        SCOPED_TRACE(c.args[1] + " " + c.args[2]);
        EXPECT_EQ(r.status, c.status) << r.err.substr(0, 3000);
        EXPECT_EQ(countOccurrences(r.err, warning), c.warned ? 1u : 0u) << r.err.substr(0, 3000);
        EXPECT_EQ(countOccurrences(r.err, "not one of the energy names"), c.warned ? 1u : 0u);
        if (c.status == 1) {
            EXPECT_LT(r.err.find(warning), r.err.find("ERROR: feature file: none given (option -A)")) << r.err;
        } else if (c.warned) {
            EXPECT_EQ(countOccurrences(r.out, " #3:"), 3u) << r.out;
        }
    }
}

TEST_F(BundledExamplesCli, MinusBOneOverSimpleDecoysSaysOnceThatItIsSwitchedOff) {
    const std::string off = "-b 1 is switched off: \"simple\" decoys (-p simple) are not rebuilt";
    const RunResult asked = run({"-b", "1", "-p", "simple", "-e", "tsp", "-d", "decoys", "_"});
    const RunResult without = run({"-b", "0", "-p", "simple", "-e", "tsp", "-d", "decoys", "_"});
    const RunResult pdb = run({"-b", "1", "-e", "tsp", "-d", "decoys", "_"});
    ASSERT_EQ(asked.status, 0) << asked.err.substr(0, 3000);
    // The switch changes nothing that is scored: the results are -b 0's.
    EXPECT_EQ(asked.out, without.out);
    EXPECT_EQ(countOccurrences(asked.out, "Energy= "), 3u) << asked.out;
    // Once, naming the first decoy as its result line does, after its
    // "Protein file:" line.
    const std::string first = "Protein file: ";
    const std::size_t at = asked.err.find(first);
    ASSERT_NE(at, std::string::npos) << asked.err;
    const std::string name = asked.err.substr(at + first.size(), asked.err.find('\n', at) - at - first.size());
    EXPECT_EQ(countOccurrences(asked.err, off), 1u) << asked.err.substr(0, 3000);
    EXPECT_EQ(countOccurrences(asked.err, "\nWARNING: " + name + ": " + off + ", this one and every later "
                                          "one scored as read\n"),
              1u)
        << asked.err.substr(0, 3000);
    EXPECT_EQ(countOccurrences(without.err, off), 0u);
    EXPECT_EQ(countOccurrences(pdb.err, off), 0u);
}

// The words of every strucscore command in `text` that runs on the bundled
// examples: the inline or shell command written after
// "(cd examples && ../build/bin/strucscore " or "`strucscore ", up to its
// closing bracket or backquote, when a word reads config/ or decoys.  Line
// breaks inside a command are blanks.
std::vector<std::vector<std::string>> exampleCommands(std::string text) {
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::vector<std::vector<std::string>> commands;
    for (const std::string& start : {std::string("(cd examples && ../build/bin/strucscore "), std::string("`strucscore ")})
        for (std::size_t at = text.find(start); at != std::string::npos; at = text.find(start, at + 1)) {
            const std::size_t from = at + start.size();
            const std::size_t end = text.find(start[0] == '(' ? ')' : '`', from);
            std::istringstream words(text.substr(from, end - from));
            std::vector<std::string> args;
            bool onExamples = false;
            for (std::string word; words >> word;) {
                onExamples = onExamples || word.compare(0, 7, "config/") == 0 || word == "decoys";
                args.push_back(word);
            }
            if (onExamples) commands.push_back(args);
        }
    return commands;
}

TEST_F(BundledExamplesCli, TheReadmeExampleCommandsFindEveryDemonstrationTable) {
    std::vector<std::vector<std::string>> commands = exampleCommands(readFile(exampleFile("../README.md")));
    const std::size_t inMainReadme = commands.size();
    for (const auto& c : exampleCommands(readFile(exampleFile("config/README.md")))) commands.push_back(c);
    // The demonstration README names -B with the feature file of -D.
    commands.push_back({"-B", "config/rivo-demo.pretag"});
    // The set-up's two, DopeX's; -b 1, -D, RIVO and RIVO local.
    EXPECT_GE(inMainReadme, 3u);
    ASSERT_GE(commands.size(), 3u + 4u + 1u);
    EXPECT_NE(std::find(commands.begin(), commands.end(),
                        std::vector<std::string>{"-e", "RIVO", "-A", "config/rivo-demo.pretag", "-d", "decoys", "_"}),
              commands.end());
    for (const auto& args : commands) {
        std::string label;
        for (const std::string& a : args) label += a + " ";
        SCOPED_TRACE(label);
        const RunResult r = run(args);
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 3000);
        std::string err = r.err;
        std::transform(err.begin(), err.end(), err.begin(), [](unsigned char ch) { return std::tolower(ch); });
        for (const char* missing : {"cannot open", "can't open", "can not open", " failed!"})
            EXPECT_EQ(err.find(missing), std::string::npos) << missing << "\n" << r.err.substr(0, 3000);
    }
}

}  // namespace
