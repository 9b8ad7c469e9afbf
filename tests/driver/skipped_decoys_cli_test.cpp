// A decoy the secondary-structure rule skips gets one line on standard error
// naming it, and no result line; the decoys around it are scored.  Without
// that line, a one-residue decoy would vanish without a word under most
// energies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// bpti's ATOM records from residue `from` to `to`, renumbered by `offset`.
std::string bptiResidues(int from, int to, int offset) {
    std::string out;
    for (const std::string& line : testing_support::lines(readFile(dataFile("bpti.pdb")))) {
        if (line.compare(0, 4, "ATOM") != 0) continue;
        const int number = std::atoi(line.substr(22, 4).c_str());
        if (number < from || number > to) continue;
        char field[8];
        std::snprintf(field, sizeof field, "%4d", number + offset);
        out += line.substr(0, 22) + field + line.substr(26) + "\n";
    }
    return out + "END\n";
}

// One residue of a "simple" decoy, numbered `number`, with its O and CB
// lines written four times over, so that its lines name N, C, O and CB 10
// times: the "simple" rule (10 or more such lines) keeps it, the
// one-residue rule is left to skip it.  (Its N, CA or C written again
// would start a second residue under its number.)
std::string oneSimpleResidue(int number) {
    std::string residue = bptiResidues(1, 1, number - 1);
    residue.resize(residue.size() - 4);  // without the END
    std::string repeated;
    for (const std::string& line : testing_support::lines(residue))
        if (line.compare(12, 4, " O  ") == 0 || line.compare(12, 4, " CB ") == 0) repeated += line + "\n";
    return residue + repeated + repeated + repeated;
}

struct SkipCase {
    const char* label;
    std::vector<std::string> extraArgs;
    std::string decoy;           // the file scored between two whole bpti chains
    std::string expectedReason;  // "" when the decoy is scored
};

TEST(SkippedDecoys, TheSecondaryStructureRuleNamesTheDecoyItSkips) {
    // A 100-letter prediction: a "simple" decoy numbered from 200 has no
    // letter of it; numbered from 50 it has 50.
    const std::string prediction = "Pred: " + std::string(100, 'H') + "\n";
    const std::vector<SkipCase> cases = {
        {"PDB decoy of one residue", {}, bptiResidues(1, 1, 0),
         "WARNING: odd.pdb: decoy skipped: a decoy of 1 residue is not scored\n"},
        // Numbered from 5, the placeholders before it make five entries.
        {"PDB decoy of one residue numbered from 5", {}, bptiResidues(1, 1, 4), ""},
        {"simple decoy past the -s prediction", {"-p", "simple", "-s", "pred.ss2"}, bptiResidues(1, 58, 199),
         "WARNING: odd.pdb: decoy skipped: its first residue is numbered 200, and the secondary-structure "
         "string (100 letters: the -s prediction padded to the decoy's 58 residues) holds no letter past that "
         "number\n"},
        {"simple decoy inside the -s prediction", {"-p", "simple", "-s", "pred.ss2"}, bptiResidues(1, 58, 49), ""},
        {"simple decoy numbered from 200 without -s", {"-p", "simple"}, bptiResidues(1, 58, 199), ""},
        // Numbered 0 or below, a single residue is skipped as well (scored,
        // it would read Energy= 0).
        {"simple decoy of one residue numbered 1", {"-p", "simple"}, oneSimpleResidue(1),
         "WARNING: odd.pdb: decoy skipped: a decoy of 1 residue is not scored\n"},
        {"simple decoy of one residue numbered 0", {"-p", "simple"}, oneSimpleResidue(0),
         "WARNING: odd.pdb: decoy skipped: a decoy of 1 residue is not scored\n"},
        {"simple decoy of one residue numbered -4", {"-p", "simple"}, oneSimpleResidue(-4),
         "WARNING: odd.pdb: decoy skipped: a decoy of 1 residue is not scored\n"},
    };
    for (const SkipCase& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        dir.copy(exampleFile("config"), "config");
        dir.write("pred.horiz", prediction);
        dir.write("before.pdb", bptiResidues(1, 58, 0));
        dir.write("odd.pdb", c.decoy);
        dir.write("after.pdb", bptiResidues(1, 58, 0));
        dir.write("decoys.list", "before.pdb\nodd.pdb\nafter.pdb\n");
        std::vector<std::string> args = {"-e", "tsp", "-L", "decoys.list"};
        args.insert(args.end(), c.extraArgs.begin(), c.extraArgs.end());
        const RunResult r = runStrucscore(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        EXPECT_EQ(countOccurrences(r.out, "before.pdb Energy= "), 1u) << r.out;
        EXPECT_EQ(countOccurrences(r.out, "after.pdb Energy= "), 1u) << r.out;
        if (c.expectedReason.empty()) {
            EXPECT_EQ(countOccurrences(r.out, "odd.pdb Energy= "), 1u) << r.out;
            EXPECT_EQ(r.err.find("decoy skipped"), std::string::npos) << r.err;
        } else {
            EXPECT_EQ(r.out.find("odd.pdb"), std::string::npos) << r.out;
            EXPECT_EQ(countOccurrences(r.err, c.expectedReason), 1u) << r.err.substr(0, 4000);
            EXPECT_EQ(countOccurrences(r.err, "decoy skipped"), 1u);
        }
    }
}

}  // namespace
