// strucscore with the DOPE-family energies, end to end.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "dope_fixtures.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::countOccurrences;
using testing_support::runStrucscore;

namespace {

// The three-ALA decoy of the test support: CA atoms 3.8 A apart on a line,
// the other heavy atoms close to their CA.  With ALA CA-CA bins v[k] = k a
// CA pair at d scores 2 d - 0.5: 7.1 + 7.1 + 14.7 = 28.9, times 0.0015 x 120
// = 5.202.
class StrucscoreDope : public ::testing::Test {
protected:
    void SetUp() override { dir.write("decoy.pdb", testing_support::threeAlaDecoy()); }
    // The same decoy in the "plain" format, with the given line end.
    std::string plainDecoy(const std::string& lineEnd) const {
        std::ostringstream out;
        for (int i = 0; i < 3; ++i) {
            const double x = 3.8 * i;
            out << "ALA" << lineEnd << "N " << x - 0.5 << " 1 0" << lineEnd << "CA " << x << " 0 0" << lineEnd << "C "
                << x + 0.5 << " -1 0.3" << lineEnd << "O " << x + 0.5 << " -1.5 1.2" << lineEnd << "CB " << x
                << " 0.5 -1.4" << lineEnd;
        }
        return out.str();
    }
    void writeDope() { dir.write("config/dope.par", record("ALA", "CA", "ALA", "CA", rampBins())); }

    TempDir dir;
};

TEST_F(StrucscoreDope, DefaultEnergyIsDope) {
    writeDope();
    RunResult r = runStrucscore({"decoy.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= 5.202 \n");
    EXPECT_EQ(runStrucscore({"-e", "DOPE", "decoy.pdb"}, dir.path()).out, r.out);
}

TEST_F(StrucscoreDope, PerResidueValuesAddUpToTheUnscaledTotal) {
    writeDope();
    RunResult r = runStrucscore({"-l", "1", "decoy.pdb"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::vector<double> values;
    double total = 0.0;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string first;
        fields >> first;
        if (first == "Energy=") {
            fields >> total;
        } else if (!first.empty() && std::isdigit(static_cast<unsigned char>(first[0]))) {
            double v = 0.0;
            fields >> v;
            values.push_back(v);
        }
    }
    ASSERT_EQ(values.size(), 3u) << r.out;
    EXPECT_NEAR(values[0], 21.8, 1e-9);  // 7.1 + 14.7
    EXPECT_NEAR(values[1], 7.1, 1e-9);
    EXPECT_EQ(values[2], 0.0);
    EXPECT_NEAR((values[0] + values[1] + values[2]) * 0.0015 * 120, total, 1e-9);
}

// DopeBeta with CA-CA 2 everywhere: three pairs, 6 x 0.18 = 1.08.
TEST_F(StrucscoreDope, DopeBetaReadsItsConfiguration) {
    writeDope();
    dir.write("config/beta.par", record("ALA", "CA", "ALA", "CA", constantBins(2.0)));
    dir.write("config/dCB-analysis.cfg", "# demo\nNumber of bins = 30\nParameter file = ./config/beta.par\n");
    RunResult r = runStrucscore({"-e", "dopebeta", "decoy.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= 1.08 \n");
}

TEST_F(StrucscoreDope, MissingConfigurationGivesZeroTotals) {
    for (const char* energy : {"dope", "dopebeta"}) {
        RunResult r = runStrucscore({"-e", energy, "decoy.pdb"}, dir.path());
        EXPECT_EQ(r.status, 0) << energy << r.err;
        EXPECT_EQ(r.out, "./decoy.pdb Energy= 0 \n") << energy;
    }
}

// One "NA" in the third record ends nothing: the CA-CA record after it is
// read (ending the reading there would leave the total at 0), and one
// warning names the record.  The records before it name types the decoy
// does not score (HN, GLY).
TEST_F(StrucscoreDope, ANonNumericValueCostsOnlyItsRecord) {
    std::string broken = record("ALA", "O", "ALA", "O", constantBins(4.0));
    broken.replace(broken.find(" 4 4"), 4, " 4 NA");
    dir.write("config/dope.par", record("ALA", "HN", "ALA", "HN", constantBins(1.0)) +
                                     record("GLY", "CA", "GLY", "CA", constantBins(1.0)) + broken +
                                     record("ALA", "CA", "ALA", "CA", rampBins()));
    RunResult r = runStrucscore({"decoy.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= 5.202 \n");
    EXPECT_EQ(countOccurrences(r.err, "WARNING"), 1u) << r.err;
    EXPECT_NE(r.err.find("WARNING: ./config/dope.par: line 3: record 3: value 2 (\"NA\") is not a number; record skipped\n"),
              std::string::npos)
        << r.err;
}

// A bin count that does not fit the parameter file, or that is out of all
// proportion, scores 0 and says why once, however many decoys follow.
TEST_F(StrucscoreDope, DopeBetaBinCountsThatDoNotFitScoreZeroAndSaySoOnce) {
    dir.write("config/beta.par", record("ALA", "CA", "ALA", "CA", constantBins(2.0)) +
                                     record("GLY", "CA", "GLY", "CA", constantBins(2.0)));
    dir.write("decoys.list", "decoy.pdb\ndecoy.pdb\n");
    const struct {
        const char* bins;
        std::string message;
    } cases[] = {
        {"31", "WARNING: ./config/beta.par: line 1: record 1 holds 30 values where the table has 31; 2 record(s) of "
               "another length skipped\n"},
        {"29", "WARNING: ./config/beta.par: line 1: record 1 holds 30 values where the table has 29; 2 record(s) of "
               "another length skipped\n"},
        {"3000", "DopeBeta: ./config/dCB-analysis.cfg: Number of bins 3000 is above the largest allowed, 100; its "
                 "energies are 0\n"},
    };
    for (const auto& c : cases) {
        dir.write("config/dCB-analysis.cfg",
                  std::string("Number of bins = ") + c.bins + "\nParameter file = ./config/beta.par\n");
        RunResult r = runStrucscore({"-e", "dopebeta", "-L", "decoys.list"}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "decoy.pdb Energy= 0 \ndecoy.pdb Energy= 0 \n") << c.bins;
        EXPECT_EQ(countOccurrences(r.err, c.message), 1u) << c.bins << ":\n" << r.err;
    }
}

// Files saved on Windows: the configuration's parameter file loses its
// '\r' (kept, it would name a file that never opens: 0), and so do a
// "plain" decoy's residue names.
TEST_F(StrucscoreDope, WindowsLineEndsReadLikeUnixOnes) {
    dir.write("config/beta.par", record("ALA", "CA", "ALA", "CA", constantBins(2.0)));
    dir.write("config/dCB-analysis.cfg", "# demo\r\nNumber of bins = 30\r\nParameter file = ./config/beta.par\r\n");
    RunResult r = runStrucscore({"-e", "dopebeta", "decoy.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= 1.08 \n");

    dir.write("config/dope.par", record("ALA", "CA", "ALA", "CA", rampBins()));
    dir.write("decoy.plain", plainDecoy("\r\n"));
    r = runStrucscore({"-p", "plain", "decoy.plain"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./decoy.plain Energy= 5.202 \n");
    EXPECT_NE(r.err.find("backbone(3)"), std::string::npos) << r.err;
}

}  // namespace
