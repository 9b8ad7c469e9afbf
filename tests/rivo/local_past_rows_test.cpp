// Residues of a decoy that lie past the rows of the RIVO local feature
// file: one warning per decoy, naming it and counting those residues as
// the RIVO term counts its own (residue r reads row r; placeholders are no
// residues).
#include <gtest/gtest.h>

#include <iomanip>

#include "energy_fixtures.h"
#include "local_fixtures.h"
#include "record_builders.h"
#include "scoring_by_rivo_local.h"

using namespace local_fixtures;
using testing_support::CapturedStreams;

namespace {

std::string warning(const std::string& decoy, int past, int rows) {
    return "WARNING: RIVO local: " + decoy + ": " + std::to_string(past) +
           (past == 1 ? " residue lies" : " residues lie") + " past the local feature file's " + std::to_string(rows) +
           " rows (residue r reads row r) and " + (past == 1 ? "is" : "are") + " not scored\n";
}

// CA-only ALA residues along a helix (3.8 A steps), with placeholders at
// the entries given.
std::vector<RESIDUE> helixDecoy(int entries, const std::vector<int>& placeholders) {
    std::vector<RESIDUE> residues;
    for (int r = 0; r < entries; ++r) {
        if (std::find(placeholders.begin(), placeholders.end(), r) != placeholders.end()) {
            residues.emplace_back();
            continue;
        }
        const double angle = 1.745 * r;
        residues.push_back(testing_support::residueOf(
            "ALA", {testing_support::atomAt("CA", 2.3 * std::cos(angle), 2.3 * std::sin(angle), 1.5 * r)}));
        residues.back().seq = r;
    }
    return residues;
}

TEST(RivoLocalPastRows, OneWarningNamingTheDecoyCountsTheResiduesPastTheRows) {
    const int rows = 8;
    testing_support::TempDir dir;
    writeLocalTermFiles(dir, uniformModel(), rows);
    ScoringByRIVOLocal term;
    {
        rivo_fixtures::WorkingDirectory cwd(dir.path());
        CapturedStreams quiet;
        term.Init("./config/modelQVXo1SS.dat", "f.pretag_local", "./config/qvx_label_SS_1.dat");
    }
    const struct {
        const char* what;
        int entries;
        std::vector<int> placeholders;
        int past;  // 0: no warning
    } cases[] = {
        {"as long as the file", 8, {}, 0},
        {"one residue more (no scored position past the file)", 9, {}, 1},
        {"three more", 11, {}, 3},
        {"twenty residues", 20, {}, 12},
        {"numbered from 3", 12, {0, 1}, 4},
        {"a gap past the file", 14, {9, 10}, 4},
        {"a gap before the rows end", 10, {3}, 2},
        {"numbered from 10: every residue past", 15, {0, 1, 2, 3, 4, 5, 6, 7, 8}, 6},
        {"shorter, a gap at the last row", 9, {7}, 1},
    };
    for (const auto& c : cases) {
        std::vector<RESIDUE> residues = helixDecoy(c.entries, c.placeholders);
        term.decoyName = "./d.pdb";
        CapturedStreams cap;
        term.evaluate(residues, 0, -1);
        const std::string err = cap.err();
        EXPECT_EQ(testing_support::countOccurrences(err, "WARNING"), c.past > 0 ? 1u : 0u) << c.what << "\n" << err;
        if (c.past > 0) {
            EXPECT_NE(err.find(warning("./d.pdb", c.past, rows)), std::string::npos) << c.what << "\n" << err;
        }
    }
    // Without a name (a term evaluated outside the decoy loop).
    term.decoyName.clear();
    std::vector<RESIDUE> residues = helixDecoy(10, {});
    CapturedStreams cap;
    term.evaluate(residues, 0, -1);
    EXPECT_NE(cap.err().find(warning("decoy", 2, rows)), std::string::npos) << cap.err();
}

// In a run, the two RIVO terms warn alike about the same residues.
TEST(RivoLocalPastRows, RivoAndRivoLocalWarnAlikeInARun) {
    using namespace energy_fixtures;
    testing_support::TempDir dir;
    const int rows = 40;
    writeConstantModelRun(dir, rows);
    dir.write("d.pdb", pdbOf(compactChain(50, 22)));
    const testing_support::RunResult r =
        testing_support::runStrucscore({"-e", "RIVO", "-A", "f.pretag", "d.pdb"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string tail = " residues lie past the feature file's 40 rows (residue r reads row r) and are not scored\n";
    EXPECT_EQ(testing_support::countOccurrences(r.err, "WARNING: RIVO: ./d.pdb: 10" + tail), 1u) << r.err;
    EXPECT_EQ(testing_support::countOccurrences(r.err, warning("./d.pdb", 10, rows)), 1u) << r.err;
    EXPECT_EQ(testing_support::countOccurrences(r.err, "WARNING"), 2u) << r.err;
}

}  // namespace
