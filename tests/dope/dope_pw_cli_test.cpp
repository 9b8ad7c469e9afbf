// strucscore with the two DOPE-PW energies, end to end, and their energies
// under a rigid motion of a real structure.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "completion.h"
#include "dope_fixtures.h"
#include "dope_pw_fixtures.h"
#include "factory.h"
#include "pdb_reader.h"
#include "record_builders.h"
#include "scoring_by_dope_pw.h"
#include "scoring_by_dope_pw_rama.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_pw_fixtures;
using testing_support::CapturedStreams;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::moveRigidly;
using testing_support::runStrucscore;

namespace {

// Energy number 22 must build the pair-list form (ScoringByDopePW) and 24 the table form
// (ScoringByDopePW_RAMA); the ASSERTs stop the test before the name checks if either cast fails.
TEST(DopePWFactory, EnergyNumbers22And24) {
    // Runs with no term-creator override in place, so the casts below check what createTerm builds
    // for these two numbers.
    clearTermCreatorOverrides();
    std::unique_ptr<ScoringFunction> list(createTerm(22)), rama(createTerm(24));
    ASSERT_NE(dynamic_cast<ScoringByDopePW*>(list.get()), nullptr);
    ASSERT_NE(dynamic_cast<ScoringByDopePW_RAMA*>(rama.get()), nullptr);
    EXPECT_EQ(list->termName, "dopePW");
    EXPECT_EQ(rama->termName, "dopePW_RAMA");
}

// Six ALA residues with their CA atoms 3 A apart along x and the other
// backbone atoms beside them: no hydrogen bond, one segment of class 2.
// Tables hold only CA-CA, v[k] = -k:
//   dopePW_RAMA (pairs 2 apart or more, up to 10 A in one segment): 2 apart
//     (6 A) -11.5 four times, 3 apart (9 A) -17.5 three times: -98.5;
//   dopePW (pairs 3 apart or more, to 15 A): 3 apart -17.5 three times, 4
//     apart (12 A) -23.5 twice, 5 apart (15 A) nothing: -99.5.
class StrucscoreDopePW : public ::testing::Test {
protected:
    // Atom serial numbers run 1..30 without restarting per residue. Every atom sits at a fixed
    // offset from its residue's CA at x = 3i, so CA(i)-CA(j) is exactly 3|i - j| A: 6, 9, 12 and
    // 15 A for residues 2, 3, 4 and 5 apart.
    void SetUp() override {
        std::string pdb;
        int serial = 1;
        for (int i = 0; i < 6; ++i) {
            const double x = 3.0 * i;
            const struct {
                const char* name;
                double dx, dy, dz;
            } atoms[] = {{"N", -0.6, 1.1, 0.4}, {"CA", 0, 0, 0}, {"C", 0.7, 0.9, -0.8}, {"O", 0.4, 1.4, -1.9},
                         {"CB", 0.2, -1.4, 0.5}};
            for (const auto& a : atoms)
                pdb += testing_support::pdbAtom(serial++, a.name, "ALA", 'A', i + 1, x + a.dx, a.dy, a.dz);
        }
        // Only the structure is written here; tests that need tables call writeTables, so
        // MissingConfigurationScoresZero runs with no config directory at all.
        dir.write("decoy.pdb", pdb);
    }
    void writeTables() {
        // bins(30, ...) gives v[k] = -k for k = 0..29. At 6 A with 0.5 A bins the position is 6 /
        // 0.5 - 0.5 = 11.5, halfway between -11 and -12, hence -11.5; 9 A gives -17.5 and 12 A
        // gives -23.5.
        const std::vector<double> ramp = bins(30, [](int k) { return -k; });
        dir.write("config/rama-cc.par", record("A", "CA", "A", "CA", ramp));
        // The two empty entries leave the first two tables out, so the ramp lands only in the
        // third table named by tableKeys.
        dir.write("config/dope-PW-RAMA.cfg", tableKeys({"", "", "./config/rama-cc.par"}));
        // The same CA-CA pair of ALA in the integer-code format: residue code 0 and atom code 2,
        // the codes the rigid-motion test also uses for A and CA.
        dir.write("config/list-cc.par", listRecord(0, 2, 0, 2, ramp));
        dir.write("config/dope-PW-analysis.cfg", tableKeys({"", "", "./config/list-cc.par"}));
    }

    // A fresh directory per test; runStrucscore runs inside it, so the relative ./config paths
    // resolve there.
    TempDir dir;
};

TEST_F(StrucscoreDopePW, TablesInsideTheResultLine) {
    writeTables();
    RunResult rama = runStrucscore({"-e", "dopePW_RAMA", "decoy.pdb"}, dir.path());
    EXPECT_EQ(rama.status, 0) << rama.err;
    // Row r lists the pairs (1, r) .. (r - 2, r), and its last value is the pair two apart. Row 5
    // is (1,5) at 12 A, beyond 10 A, so 0; then (2,5) at -17.5 and (3,5) at -11.5. The total is 4
    // x -11.5 + 3 x -17.5 = -98.5.
    EXPECT_EQ(rama.out, "./decoy.pdb " + pairTableHead(6) + pairTableRow(3, {-11.5}) +
                            pairTableRow(4, {-17.5, -11.5}) + pairTableRow(5, {0.0, -17.5, -11.5}) +
                            pairTableRow(6, {0.0, 0.0, -17.5, -11.5}) + "Energy= -98.5 \n");
    // The class string, one digit per residue and all 2 here, must appear on two consecutive lines
    // of the trace on stderr.
    EXPECT_NE(rama.err.find("\n222222\n222222\n"), std::string::npos);
    // The name is given in upper case; the test expects it to select the pair-list energy all the
    // same.
    RunResult list = runStrucscore({"-e", "DOPEPW", "decoy.pdb"}, dir.path());
    EXPECT_EQ(list.status, 0) << list.err;
    // Pairs two apart are left out, hence the trailing 0 of every row. (1,6) lies at 15 A, the
    // cutoff, and adds nothing. The total is 3 x -17.5 + 2 x -23.5 = -99.5.
    EXPECT_EQ(list.out, "./decoy.pdb " + pairTableHead(6) + pairTableRow(3, {0.0}) + pairTableRow(4, {-17.5, 0.0}) +
                            pairTableRow(5, {-23.5, -17.5, 0.0}) + pairTableRow(6, {0.0, -23.5, -17.5, 0.0}) +
                            "Energy= -99.5 \n");
    EXPECT_NE(list.err.find("nactivepairs="), std::string::npos);
}

// writeTables is not called, yet each energy must still exit with status 0 and print a zero total.
TEST_F(StrucscoreDopePW, MissingConfigurationScoresZero) {
    for (const char* energy : {"dopePW", "dopePW_RAMA"}) {
        RunResult r = runStrucscore({"-e", energy, "decoy.pdb"}, dir.path());
        EXPECT_EQ(r.status, 0) << energy << r.err;
        EXPECT_NE(r.out.find("\nEnergy= 0 \n"), std::string::npos) << energy << r.out;
    }
}

// Two real chains of 300 residues and more, with numbering gaps, scored
// with the demonstration tables: one table per decoy, rows numbered by
// position up to the last residue number.
TEST(StrucscoreDopePWReal, GappedChainsWithTheDemonstrationTables) {
    TempDir dir;
    dir.copy(testing_support::exampleFile("config"), "config");
    const char* files[] = {"ldh_1a5z_A_backbone.pdb", "trypsin_1a0j_A_backbone.pdb"};
    std::string list;
    std::vector<std::size_t> lengths;
    // Each decoy's length is read with the same reader strucscore uses, with its output captured.
    // The vector counts gap placeholders as well, so the length is the position count up to the
    // last residue number.
    for (const char* file : files) {
        dir.copy(testing_support::dataFile(file), file);
        list += std::string(file) + "\n";
        std::vector<RESIDUE> residues;
        CapturedStreams quiet;
        GetConformation(testing_support::dataFile(file), residues);
        lengths.push_back(residues.size());
    }
    dir.write("decoys.list", list);
    // Guards the premise that at least the first chain has 300 residues or more.
    ASSERT_GE(lengths[0], 300u);
    for (const char* energy : {"dopePW", "dopePW_RAMA"}) {
        RunResult r = runStrucscore({"-e", energy, "-L", "decoys.list"}, dir.path());
        ASSERT_EQ(r.status, 0) << energy << r.err.substr(0, 2000);
        const std::vector<std::string> out = lines(r.out);
        std::size_t line = 0;
        for (std::size_t d = 0; d < 2; ++d) {
            ASSERT_LT(line, out.size());
            EXPECT_EQ(out[line].substr(0, out[line].find(' ')), files[d]);
            EXPECT_NE(out[line].find("target length=" + std::to_string(lengths[d])), std::string::npos) << out[line];
            // For n positions the table takes n lines: the header, the column numbers and rows
            // 3..n. Six residues give 2 + 4 = 6 lines, then the Energy line.
            line += lengths[d];  // the header, the column numbers and lengths - 2 rows
            ASSERT_LT(line, out.size());
            EXPECT_EQ(out[line].compare(0, 8, "Energy= "), 0) << energy << ": " << out[line];
            // A magnitude above 10 shows the tables contributed rather than an empty configuration
            // scoring zero.
            EXPECT_GT(std::fabs(std::stod(out[line].substr(8))), 10.0) << energy << ": " << out[line];
            ++line;
        }
        // Nothing may follow the second decoy's Energy line.
        EXPECT_EQ(line, out.size());
    }
}

// Smooth wells for every residue pair: CA-CA, CB-CB and N-O in all eight
// tables of both forms, depth varying with the residues and the table.
double well(int table, int r1, int r2, double r) {
    // t is zero at r = 5.5 + 0.1 x table, where the second term reaches its minimum of -1. The
    // -0.02(r1 - r2) and -0.1 x table shifts make the values differ with residue order and table,
    // so a lookup of the wrong pair or table changes the sum.
    const double t = (r - 5.5 - 0.1 * table) / 1.5;
    return 3.0 * std::exp(-r) + (t * t - 1.0) * std::exp(-t * t / 4) - 0.02 * (r1 - r2) - 0.1 * table;
}

TEST(DopePWRigidMotion, EnergiesOfARealStructureAreUnchanged) {
    TempDir dir;
    const char letters[] = "ARNDCQEGHILKMFPSTWYV";
    const struct {
        const char *name1, *name2;
        int code1, code2;
    } atoms[] = {{"CA", "CA", 2, 2}, {"CB", "CB", 3, 3}, {"N", "O", 0, 7}};
    std::vector<std::string> ramaFiles, listFiles;
    for (int t = 0; t < 8; ++t) {
        // The rama tables 0..5 use 0.5 A bins and 6..7 use 1 A bins; the list tables switch after
        // table 2. Bin k is sampled at its centre, (k + 0.5) x width.
        const double width = t < 6 ? 0.5 : 1.0, listWidth = t < 3 ? 0.5 : 1.0;
        std::string rama, pairList;
        for (int r1 = 0; r1 < 20; ++r1)
            for (int r2 = 0; r2 < 20; ++r2)
                for (const auto& a : atoms) {
                    rama += record(std::string(1, letters[r1]), a.name1, std::string(1, letters[r2]), a.name2,
                                   bins(30, [&](int k) { return well(t, r1, r2, (k + 0.5) * width); }));
                    pairList += listRecord(r1, a.code1, r2, a.code2,
                                           bins(30, [&](int k) { return well(t, r1, r2, (k + 0.5) * listWidth); }));
                }
        ramaFiles.push_back(dir.write("rama" + std::to_string(t) + ".par", rama));
        listFiles.push_back(dir.write("list" + std::to_string(t) + ".par", pairList));
    }
    ScoringByDopePW_RAMA rama;
    ScoringByDopePW pairList;
    std::vector<RESIDUE> original;
    {
        CapturedStreams quiet;
        // Both terms read all eight files through their configurations; the reads' output is
        // captured.
        rama.Init(dir.write("rama.cfg", tableKeys(ramaFiles)));
        pairList.Init(dir.write("list.cfg", tableKeys(listFiles)));
        ASSERT_GT(GetConformation(testing_support::dataFile("bpti.pdb"), original), -1);
    }
    std::vector<RESIDUE> moved = original;
    // Only coordinates move, so every distance, and with it every table lookup, should stay the
    // same up to rounding.
    moveRigidly(moved);
    std::string seq1, seq2, ss1, ss2;
    AddHN2backbone(original, "bpti", seq1, ss1, 0, nullptr);
    // Each copy gets its own HN atoms, sequence and secondary-structure strings from the same
    // routine, so any difference between e1 and e2 comes from the coordinates alone.
    AddHN2backbone(moved, "bpti", seq2, ss2, 0, nullptr);
    for (ScoringFunction* term : {static_cast<ScoringFunction*>(&rama), static_cast<ScoringFunction*>(&pairList)}) {
        // Each term scores fresh copies, so the second term gets the same input as the first
        // whatever evaluate does to its residues.
        std::vector<RESIDUE> first = original, second = moved;
        CapturedStreams quiet;
        const double e1 = term->evaluate(seq1, ss1, first, 0), e2 = term->evaluate(seq2, ss2, second, 0);
        EXPECT_GT(std::fabs(e1), 10.0) << term->termName;
        // The tolerance is relative: 1e-6 of |e1|, because only floating-point rounding from the
        // motion is expected.
        EXPECT_NEAR(e1, e2, 1e-6 * std::fabs(e1)) << term->termName;
    }
}

}  // namespace
