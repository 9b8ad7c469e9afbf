// strucscore with the DOPE-family energies, end to end.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>

#include "dope_fixtures.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::runStrucscore;

namespace {

// Three ALA residues with CA atoms 3.8 A apart on a line, the other heavy
// atoms close to their CA.  With ALA CA-CA bins v[k] = k a CA pair at d
// scores 2 d - 0.5: 7.1 + 7.1 + 14.7 = 28.9, times 0.0015 x 120 = 5.202.
class StrucscoreDope : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pdb;
        int serial = 1;
        for (int i = 0; i < 3; ++i) {
            const double x = 3.8 * i;
            const struct {
                const char* name;
                double dx, dy, dz;
            } atoms[] = {{"N", -0.5, 1.0, 0}, {"CA", 0, 0, 0}, {"C", 0.5, -1.0, 0.3}, {"O", 0.5, -1.5, 1.2},
                         {"CB", 0, 0.5, -1.4}};
            for (const auto& a : atoms)
                pdb += testing_support::pdbAtom(serial++, a.name, "ALA", 'A', i + 1, x + a.dx, a.dy, a.dz);
        }
        dir.write("decoy.pdb", pdb);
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

}  // namespace
