// The table form of DOPE-PW: configuration, the eight table files, the
// "ESP file" and the strand-ladder lookup no energy calls.
#include <gtest/gtest.h>

#include <sstream>

#include "dope_fixtures.h"
#include "dope_pw.h"
#include "dope_pw_fixtures.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_pw_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Each test gets its own TempDir and DopePW, so configuration, tables and ESP rows never carry
// over between tests.
class DopePWTables : public ::testing::Test {
protected:
    // Reads a configuration text; the standard-error text it wrote.
    std::string configure(const std::string& text) {
        // Both helpers write to the same name pw.cfg, so a second call in one test replaces the
        // earlier configuration text.
        const std::string path = dir.write("pw.cfg", text);
        // The capture is opened before the call and read before it goes out of scope, so the
        // returned text is exactly what that one call wrote to standard error.
        CapturedStreams streams;
        pw.ReadConfigFile(path);
        return streams.err();
    }
    // Init does more than configure: as the later tests show, it also loads the table files and
    // the ESP file named in the configuration.
    std::string init(const std::string& text) {
        const std::string path = dir.write("pw.cfg", text);
        CapturedStreams streams;
        pw.Init(path);
        return streams.err();
    }
    // Value of bin k of a pair in table t (0 when the pair has no cell).
    double cell(int t, const std::string& r1, const std::string& a1, const std::string& r2, const std::string& a2,
                int k) {
        // pairRow yields null when there is no row, for example with no tables allocated or an
        // atom code past the slots.
        const double* row = pw.pairRow(t, pw.GetResidueCode(r1, 0), pw.GetAtomCode(a1, 0), pw.GetResidueCode(r2, 0),
                                       pw.GetAtomCode(a2, 0));
        // A null row reads as 0, so a missing pair and an empty bin cannot be told apart here.
        return row ? row[k] : 0.0;
    }

    TempDir dir;
    DopePW pw;
};

// The index 767999 is the last cell of 20 residues × 8 atoms × 20 × 8 × 30 bins = 768000 cells.
TEST_F(DopePWTables, DefaultsBeforeAnyConfiguration) {
    EXPECT_EQ(pw.maxAtomCode, 7);
    EXPECT_EQ(pw.numBins, 30);
    EXPECT_EQ(pw.maxDistance, 15.0);
    EXPECT_EQ(pw.nonContinuousCutoff, 30.0);
    EXPECT_EQ(pw.energyCoefficient, 1.0);
    EXPECT_TRUE(pw.addBackboneAtoms);
    EXPECT_TRUE(pw.addSideChainAtoms);
    EXPECT_FALSE(pw.addHydrogenAtoms);
    EXPECT_EQ(pw.maxChainDistance, 10000);
    for (int t = 0; t < dope_pw::kTableCount; ++t) {
        EXPECT_EQ(pw.pwCoefficients[t], 1.0);
        EXPECT_FALSE(pw.pwStericOnly[t]);
        ASSERT_NE(pw.pwTables[t], nullptr);
        EXPECT_EQ(pw.pwTables[t][767999], 0.0) << "last cell of a 30-bin table";
    }
}

// Table keys are matched by table name: EE is slot 0, HH slot 1, 0A_ncont slot 5 and 2A_ncont slot
// 7.
TEST_F(DopePWTables, ConfigurationKeys) {
    const std::string err = configure(
        "# comment = ignored\n"
        "   # indented comment = ignored\n"
        "Distance cutoff = 12.5\n"
        "Distance cutoff non-continuous=20\n"
        "Energy coefficient = 2\n"
        "PW_EE_cont_Energy steric_only = yes\n"
        "PW_HH_cont_Energy steric_only = Yes\n"
        "PW_0A_ncont_Energy coefficient = 0.25\n"
        "PW_2A_ncont_Energy parameter file = ./a=b\n"
        "ESP file = esp.txt\n"
        "RAMA DIR = rama\n"
        "Add hydrogen atoms = yes\n"
        "Add backbone atoms = no\n"
        "Minimum chain distance = 3\n"
        "CB_CB coefficient = 0.5\n"
        "PENALTY COEFFICIENT = 1.5\n"
        "BURIAL SPHERE RADIUS = 7\n"
        "RADIAL CONSTRAIN = yes\n"
        "Unknown key = 5\n");
    // Only the path line is printed, so comment lines and the unknown key produce no warning.
    EXPECT_EQ(err, "DopePW::ReadConfigFile(" + dir.file("pw.cfg") + ")\n");
    EXPECT_EQ(pw.maxDistance, 12.5);
    EXPECT_EQ(pw.nonContinuousCutoff, 20.0);
    EXPECT_EQ(pw.energyCoefficient, 2.0);
    EXPECT_TRUE(pw.pwStericOnly[0]);
    // "Yes" with a capital letter leaves the HH flag false.
    EXPECT_FALSE(pw.pwStericOnly[1]) << "only the exact value yes switches on";
    EXPECT_EQ(pw.pwCoefficients[5], 0.25);
    // The value "./a=b" is cut at its second '=' and stored as "./a".
    EXPECT_EQ(pw.pwParameterFiles[7], "./a") << "the value ends at a second '='";
    EXPECT_EQ(pw.espFile, "esp.txt");
    EXPECT_EQ(pw.ramaDir, "rama");
    EXPECT_TRUE(pw.addHydrogenAtoms);
    EXPECT_FALSE(pw.addBackboneAtoms);
    EXPECT_EQ(pw.minChainDistance, 3);
    EXPECT_EQ(pw.cbcbCoefficient, 0.5);
    EXPECT_EQ(pw.penaltyCoefficient, 1.5);
    EXPECT_EQ(pw.burialSphereRadius, 7.0);
    EXPECT_TRUE(pw.radialConstrain);
}

TEST_F(DopePWTables, MissingConfigurationKeepsDefaultsAndStillNamesThePath) {
    CapturedStreams streams;
    pw.Init(dir.file("absent.cfg"));
    EXPECT_EQ(streams.err(), "DopePW::ReadConfigFile(" + dir.file("absent.cfg") + ")\nWarning: cannot open " +
                                 dir.file("absent.cfg") +
                                 "; DOPE-PW keeps its default settings, which name no table file: its energies are 0\n");
    EXPECT_EQ(pw.maxDistance, 15.0);
    // The default string is 449 'E' letters. The strand test below shows that any other letter at
    // a residue turns its ladder energy off.
    EXPECT_EQ(pw.ssString, std::string(449, 'E'));
    EXPECT_TRUE(pw.espTriples.empty());
}

// Names are coded over the eight files together, in table order; a record
// fills only its own ordered pair.
TEST_F(DopePWTables, TableFilesAreReadInIndexOrderWithOneWayStorage) {
    // Trace of the codes: ee.par is read first and names G (0) and A (1), CA (0) and CB (1).
    // cc.par then adds only N, which gets atom code 2.
    const std::string ee = dir.write("ee.par", record("G", "CA", "A", "CB", constantBins(1.0)));
    const std::string cc = dir.write("cc.par", record("A", "N", "G", "CA", constantBins(3.0)) +
                                                   record("A", "CA", "A", "CA", rampBins()));
    init(tableKeys({ee, "", cc}));
    EXPECT_EQ(pw.GetResidueCode("G", 0), 0);
    EXPECT_EQ(pw.GetResidueCode("A", 0), 1);
    EXPECT_EQ(pw.GetAtomCode("CA", 0), 0);
    EXPECT_EQ(pw.GetAtomCode("CB", 0), 1);
    EXPECT_EQ(pw.GetAtomCode("N", 0), 2);
    EXPECT_EQ(cell(0, "G", "CA", "A", "CB", 5), 1.0);
    EXPECT_EQ(cell(0, "A", "CB", "G", "CA", 5), 0.0) << "the mirrored pair stays empty";
    EXPECT_EQ(cell(2, "A", "N", "G", "CA", 29), 3.0);
    // rampBins stores k in bin k, so bin 7 reads 7.
    EXPECT_EQ(cell(2, "A", "CA", "A", "CA", 7), 7.0);
    EXPECT_EQ(cell(1, "A", "CA", "A", "CA", 7), 0.0) << "table 1 had no file";
}

TEST_F(DopePWTables, TwentyBinsReallocateTheTablesBeforeLoading) {
    const std::string cc = dir.write("cc.par", record("A", "CA", "A", "CA", rampBins(20)) +
                                                   record("A", "CB", "A", "CB", constantBins(4.0, 20)));
    // "Number of bins" comes before the table keys so that the reallocation happens before any
    // table file is read.
    init("Number of bins = 20\n" + tableKeys({"", "", cc}));
    EXPECT_EQ(pw.numBins, 20);
    EXPECT_EQ(cell(2, "A", "CA", "A", "CA", 19), 19.0);
    // The CB record reads 4 in bin 0, so each record consumed exactly 20 values.
    EXPECT_EQ(cell(2, "A", "CB", "A", "CB", 0), 4.0) << "the second record starts where 20 values end";
}

// The tables hold 20 residue and 8 atom names; records beyond are skipped.
TEST_F(DopePWTables, RecordsBeyondTheTableSlotsAreSkipped) {
    // There are nine atom names for eight slots. NH takes code 7, the last slot, and OXT takes
    // code 8.
    std::string text;
    const char* atoms[9] = {"N", "CA", "C", "O", "CB", "SG", "HN", "NH", "OXT"};
    for (const char* atom : atoms) text += record("A", atom, "A", atom, constantBins(2.0));
    const std::string ee = dir.write("ee.par", text);
    const std::string err = init(tableKeys({ee}));
    EXPECT_EQ(pw.GetAtomCode("OXT", 0), 8);
    EXPECT_EQ(cell(0, "A", "NH", "A", "NH", 3), 2.0);
    // Atom code 8 has no row, so OXT's record left nothing behind.
    EXPECT_EQ(pw.pairRow(0, 0, 8, 0, 8), nullptr);
    EXPECT_NE(err.find("skipped 1 record beyond the table"), std::string::npos) << err;
}

// With 5000 bins, all eight table pointers stay null.
TEST_F(DopePWTables, BinCountsBeyondTheLimitLeaveNoTables) {
    const std::string err = configure("Number of bins = 5000\n");
    EXPECT_NE(err.find("above 1000"), std::string::npos) << err;
    for (double* table : pw.pwTables) EXPECT_EQ(table, nullptr);
    EXPECT_EQ(pw.pairRow(0, 0, 0, 0, 0), nullptr);
    // Reconfiguring the same object with 0 bins also leaves no row to read.
    configure("Number of bins = 0\n");
    EXPECT_EQ(pw.pairRow(0, 0, 0, 0, 0), nullptr);
}

// As the cases show, a non-numeric token reads as 0 and a decimal keeps only its integer part. A
// row of fewer than three values is dropped.
TEST_F(DopePWTables, EspFileRowsOfThreeIntegers) {
    const struct {
        const char* text;
        std::vector<std::array<int, 3>> rows;
    } cases[] = {
        {"1 2 3\n4 5\n", {{1, 2, 3}}},
        {"1 2 3\n4 5 6\n", {{1, 2, 3}, {4, 5, 6}}},
        {"1 2 3", {}},  // the third token ends the input
        {"x 2.7 -3\n", {{0, 2, -3}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        // A fresh object per case keeps each expectation independent of rows read in earlier
        // cases.
        DopePW fresh;
        std::istringstream in(c.text);
        fresh.ReadEspFile(in);
        EXPECT_EQ(fresh.espTriples, c.rows) << c.text;
    }
    dir.write("esp.txt", "7 8 9\n");
    // Through Init, the ESP file is found by the "ESP file" key.
    init("ESP file = " + dir.file("esp.txt") + "\n");
    ASSERT_EQ(pw.espTriples.size(), 1u);
    EXPECT_EQ(pw.espTriples[0][2], 9);
}

TEST_F(DopePWTables, PropWashEnergyOfTheTableFormIsZero) {
    // Table 6 holds -5 for this pair, yet the table form's PropWashEnergy still returns 0.
    init(tableKeys({"", "", "", "", "", "", dir.write("pw1.par", record("A", "CB", "A", "CB", constantBins(-5.0)))}));
    EXPECT_EQ(pw.PropWashEnergy("A", 0, "CB", "A", 9, "CB", 5.0), 0.0);
}

// DOPEenergy: parallel ladders read PW_0EEp_ncont, antiparallel ones
// PW_0EEap_ncont; attractive values count only where the ladder goes on.
// Values: parallel -2 everywhere, antiparallel -4, coefficients 10 and 100;
// the pair (A CA, A CA) of residues 3 and 8 of a 12-residue chain.
TEST_F(DopePWTables, StrandLadderLookupOfTheTableForm) {
    // ap fills slot 3 (PW_0EEap_ncont) and p fills slot 4 (PW_0EEp_ncont), the same slots the
    // coefficient keys below name.
    const std::string ap = dir.write("ap.par", record("A", "CA", "A", "CA", constantBins(-4.0)) +
                                                   record("A", "CB", "A", "CB", constantBins(3.0)));
    const std::string p = dir.write("p.par", record("A", "CA", "A", "CA", constantBins(-2.0)));
    init(tableKeys({"", "", "", ap, p}) + "PW_0EEap_ncont_Energy coefficient = 100\n"
                                          "PW_0EEp_ncont_Energy coefficient = 10\n");
    const int n = 12;
    pw.SetPairClassSize(n);
    // Residues 3 and 4 share segment 1, while residue 8 is in segment 3. This is what separates
    // the same-segment case from the main pair (3, 8).
    pw.segmentOf = {0, 0, 1, 1, 1, 2, 2, 3, 3, 3, 4, 4};
    // The lambda also marks the next rung of the ladder: for a parallel pair (3, 8) that is (4,
    // 9), for any other class it is (4, 7).
    auto energy = [&](int cls, int neighbourClass, int i, int j, double d, int a = 1, int b = 1) {
        pw.SetPairClassSize(n);
        pw.pairClassAt(i, j) = cls;
        const int step = cls == 1 ? 1 : -1;
        if (i + 1 < n && j + step >= 0 && j + step < n) pw.pairClassAt(i + 1, j + step) = neighbourClass;
        return pw.DOPEenergy("A", i, "CA", "A", j, "CA", d, a, b, n);
    };
    // The parallel value -2 times coefficient 10 gives -20.
    EXPECT_EQ(energy(1, 1, 3, 8, 5.0), -20.0) << "parallel, ladder goes on";
    // The antiparallel value -4 times coefficient 100 gives -400.
    EXPECT_EQ(energy(2, 2, 3, 8, 5.0), -400.0) << "antiparallel, ladder goes on";
    // With the next rung set to class 0, the bridge has no continuation, so the attractive value
    // is not counted.
    EXPECT_EQ(energy(1, 0, 3, 8, 5.0), 0.0) << "lone bridge";
    EXPECT_EQ(energy(1, 1, 3, 8, 0.5), 10.0) << "below the centre of bin 1";
    EXPECT_EQ(energy(1, 1, 3, 8, 15.0), 0.0) << "at the cutoff";
    EXPECT_EQ(energy(1, 1, 3, 8, 5.0, 0, 1), 0.0) << "a != 1";
    EXPECT_EQ(energy(1, 1, 3, 4, 5.0), 0.0) << "same segment";
    EXPECT_EQ(energy(1, 1, 0, 8, 5.0), 0.0) << "chain end";
    EXPECT_EQ(energy(3, 3, 3, 8, 5.0), 0.0) << "class outside 0..2";
    // A non-strand letter at residue 8 alone is enough to give 0. The letter is restored to 'E'
    // right after so the next checks read strands again.
    pw.ssString[8] = 'H';
    EXPECT_EQ(energy(1, 1, 3, 8, 5.0), 0.0) << "not a strand letter";
    pw.ssString[8] = 'E';
    // The pair class at (3, 8) is still 1 from the last lambda call, so the parallel table is
    // read, and it has no CB record.
    EXPECT_EQ(pw.DOPEenergy("A", 3, "CB", "A", 8, "CB", 5.5, 1, 1, n), 0.0) << "the parallel table holds no CB pair";
    pw.pairClassAt(3, 8) = 2;
    // The expected 3.0 is the raw table value, not 3 × 100, and this holds at 5.5 Å.
    EXPECT_EQ(pw.DOPEenergy("A", 3, "CB", "A", 8, "CB", 5.5, 1, 1, n), 3.0) << "repulsive within 6 A";
    EXPECT_EQ(pw.DOPEenergy("A", 3, "CB", "A", 8, "CB", 6.5, 1, 1, n), 0.0) << "repulsive beyond 6 A";
    // The capture starts only here, so it holds only the output of the class-0 call below.
    CapturedStreams streams;
    pw.pairClassAt(3, 8) = 0;
    EXPECT_EQ(pw.DOPEenergy("A", 3, "CA", "A", 8, "CA", 5.0, 1, 1, n), 0.0);
    EXPECT_EQ(streams.err(), "Not found pap. ");
}

}  // namespace
