// strucscore with the energies "dopeX" and "dope-back", end to end on real
// structures.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "dope_fixtures.h"
#include "dope_x_fixtures.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_x_fixtures;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::readFile;
using testing_support::runStrucscore;

namespace {

// The result line strucscore prints for `name` with energy `e`.
std::string resultLine(const std::string& name, double e) {
    // The default stream format prints 6 significant digits, so this matches only if the energy
    // recomputed here prints the same as strucscore's. It also keeps the blank before the newline.
    std::ostringstream out;
    out << name << " Energy= " << e << " \n";
    return out.str();
}

// A prediction file of PSIPRED's horizontal format.
std::string horiz(const std::string& prediction) {
    std::string text = "# PSIPRED HFORMAT\n\n";
    // Each block of up to 60 letters gets a Conf row of '9's of the same length, its Pred row and
    // an empty AA row. For example, 340 letters give six blocks, the last of 340 - 300 = 40
    // letters.
    for (std::size_t k = 0; k < prediction.size(); k += 60)
        text += "Conf: " + std::string(std::min<std::size_t>(60, prediction.size() - k), '9') +
                "\nPred: " + prediction.substr(k, 60) + "\n  AA: \n\n";
    return text;
}

// The PDB file turned by 90 degrees about z and shifted by whole
// angstroms: a rigid motion that the file's three decimals hold exactly.
std::string turnedPdb(const std::string& pdb) {
    std::istringstream in(pdb);
    std::string line, out;
    while (std::getline(in, line)) {
        // Only ATOM/HETATM lines long enough to hold the three 8-column fields at columns 30 to 53
        // are moved; every other line is copied unchanged.
        if ((line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0) && line.size() >= 54) {
            const double x = std::stod(line.substr(30, 8)), y = std::stod(line.substr(38, 8)),
                         z = std::stod(line.substr(46, 8));
            char coordinates[32];
            // (x, y, z) becomes (-y + 10, x - 20, z + 5). For example, (1.234, 5.678, 9.000)
            // becomes (4.322, -18.766, 14.000), with no rounding.
            std::snprintf(coordinates, sizeof coordinates, "%8.3f%8.3f%8.3f", -y + 10.0, x - 20.0, z + 5.0);
            // Replacing exactly 24 characters leaves the columns after the coordinates where they
            // were.
            line.replace(30, 24, coordinates);
        }
        out += line + "\n";
    }
    return out;
}

class StrucscoreDopeX : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests run strucscore in this directory, so the configuration and both structures
        // must sit there under the relative names strucscore looks for.
        dir.write("config/dope-OD.cfg", realConfig(dir, "Minimize CB_CB only = yes\nMinimum CB_CB distance = 6\n"));
        for (const char* name : {"bpti.pdb", "ldh_1a5z_A_backbone.pdb"})
            dir.write(name, readFile(testing_support::dataFile(name)));
    }
    // The energy recomputed in this process from the same files.
    double expected(const std::string& pdb, const std::string& prediction) {
        ScoringByDopeX term;
        {
            // This silences Init's progress messages, which would otherwise reach the test output.
            testing_support::CapturedStreams quiet;
            term.Init(dir.file("config/dope-OD.cfg"));
        }
        std::string seq, ss = prediction;
        // The prediction is padded with blanks to the residue count, as the decoy loop does, so
        // the recomputation sees the same codes.
        const std::vector<RESIDUE> residues = completedStructure(dir.file(pdb), seq, ss);
        return referenceEnergy(term, seq, ss, residues);
    }

    TempDir dir;
};

TEST_F(StrucscoreDopeX, ScoresRealDecoysWithAPrediction) {
    // The LDH chain starts at residue 22; its prediction covers the placeholders too.
    std::string ldh(340, 'C');
    for (int k = 30; k < 45; ++k) ldh[k] = 'H';
    for (int k = 50; k < 56; ++k) ldh[k] = 'E';
    for (int k = 75; k < 81; ++k) ldh[k] = 'E';
    for (int k = 120; k < 150; ++k) ldh[k] = 'H';
    const struct {
        const char* pdb;
        std::string prediction;
    } decoys[] = {{"bpti.pdb", bptiStructure()}, {"ldh_1a5z_A_backbone.pdb", ldh}};
    for (const auto& d : decoys) {
        dir.write("f.horiz", horiz(d.prediction));
        const RunResult r = runStrucscore({"-e", "dopeX", "-s", "f.horiz", d.pdb}, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        const double e = expected(d.pdb, d.prediction);
        // Without this check a run that scored nothing would pass by comparing 0 with 0.
        EXPECT_GT(std::fabs(e), 1.0) << d.pdb;
        // strucscore names the file by the relative path it opened.
        EXPECT_EQ(r.out, resultLine(std::string("./") + d.pdb, e)) << d.pdb;
        EXPECT_NE(r.err.find("DopeX::ReadConfigFile(./config/dope-OD.cfg)\n"), std::string::npos) << r.err;
    }
}

TEST_F(StrucscoreDopeX, RigidMotionLeavesTheEnergy) {
    dir.write("turned.pdb", turnedPdb(readFile(dir.file("bpti.pdb"))));
    dir.write("f.horiz", horiz(bptiStructure()));
    const RunResult original = runStrucscore({"-e", "dopeX", "-s", "f.horiz", "bpti.pdb"}, dir.path());
    const RunResult turned = runStrucscore({"-e", "dopeX", "-s", "f.horiz", "turned.pdb"}, dir.path());
    ASSERT_EQ(turned.status, 0) << turned.err;
    // This guards against a vacuous pass in which the turn changed no coordinates.
    EXPECT_NE(readFile(dir.file("turned.pdb")), readFile(dir.file("bpti.pdb")));
    // Only the part from " Energy=" on is compared, since the file names differ.
    EXPECT_EQ(turned.out.substr(turned.out.find(" Energy=")), original.out.substr(original.out.find(" Energy=")));
}

TEST_F(StrucscoreDopeX, WithoutAPredictionEveryResidueIsCoil) {
    // With no -s file, the expected energy is computed from an empty prediction, which padding
    // turns into blanks that score as coil.
    const RunResult r = runStrucscore({"-e", "dopeX", "bpti.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, resultLine("./bpti.pdb", expected("bpti.pdb", "")));
}

TEST(StrucscoreDopeBack, ScoresZeroThroughTheDecoyLoop) {
    TempDir dir;
    dir.write("bpti.pdb", readFile(testing_support::dataFile("bpti.pdb")));
    std::string classRecord = "ALA CA 1 ALA CA 1";
    // This gives one pair record of residue/atom names followed by 30 values of 1.
    for (int k = 0; k < 30; ++k) classRecord += " 1";
    dir.write("config/ss.par", classRecord + "\n");
    dir.write("config/dope-CB-back.cfg", "Sheet-Sheet parameter file=./config/ss.par\nSheet-Sheet coefficient=2\n"
                                         "Other coefficient=0.5\n");
    const RunResult r = runStrucscore({"-e", "dope-back", "bpti.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./bpti.pdb Energy= 0 \n");
    EXPECT_NE(r.err.find("Dope-Back Reading configuration file ./config/dope-CB-back.cfg\n"
                         "Dope-Back Loading file ./config/ss.par\n"),
              std::string::npos)
        << r.err;
    // The two coefficients the configuration leaves unset show as 1, between Sheet-Sheet 2 and
    // Other 0.5.
    EXPECT_NE(r.err.find("interaction_coeff:2;1;1;0.5\n"), std::string::npos) << r.err;
}

TEST(StrucscoreDopeXBack, MissingConfigurationGivesZeroTotals) {
    TempDir dir;
    dir.write("bpti.pdb", readFile(testing_support::dataFile("bpti.pdb")));
    // No configuration files are written here, and the upper-case name must behave the same. Each
    // run must still succeed and print a zero total.
    for (const char* energy : {"dopeX", "dope-back", "DOPEX"}) {
        const RunResult r = runStrucscore({"-e", energy, "bpti.pdb"}, dir.path());
        EXPECT_EQ(r.status, 0) << energy << r.err;
        EXPECT_EQ(r.out, "./bpti.pdb Energy= 0 \n") << energy;
    }
}

}  // namespace
