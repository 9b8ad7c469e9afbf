// strucscore on real chains with records before and after the chain: an
// ACE cap and a far-numbered water change nothing in the score.
#include <gtest/gtest.h>

#include <sstream>

#include "dope_fixtures.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::withoutLinesContaining;

namespace {

const char* const kResidueNames[20] = {"ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE",
                                       "LEU", "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL"};

// Every residue pair scores its CA atoms on the ramp v[k] = k, so any
// residue that is read, dropped or shifted changes the total.
std::string caRampTable() {
    std::string table;
    for (const char* a : kResidueNames)
        for (const char* b : kResidueNames) table += record(a, "CA", b, "CA", rampBins());
    return table;
}

class RealChainCli : public ::testing::Test {
protected:
    void SetUp() override { dir.write("config/dope.par", caRampTable()); }
    // The result lines of scoring `with` and `without`, by name.
    // Scores `with` and `without` in one run and expects the same, non-zero
    // energy for both.
    void expectSameEnergy(const std::string& with, const std::string& without) {
        dir.write("with.pdb", with);
        dir.write("without.pdb", without);
        dir.write("list", "with.pdb\nwithout.pdb\n");
        run = runStrucscore({"-L", "list"}, dir.path());
        ASSERT_EQ(run.status, 0) << run.err;
        std::istringstream lines(run.out);
        std::string withLine, withoutLine;
        std::getline(lines, withLine);
        std::getline(lines, withoutLine);
        ASSERT_EQ(withLine.substr(0, 17), "with.pdb Energy= ") << run.out;
        ASSERT_EQ(withoutLine.substr(0, 20), "without.pdb Energy= ") << run.out;
        EXPECT_EQ(withLine.substr(9), withoutLine.substr(12));
        EXPECT_NE(withLine, "with.pdb Energy= 0 ");
    }
    TempDir dir;
    RunResult run;
};

// Lactate dehydrogenase 3ldh chain A starts with an ACE cap (no CA); the
// chain (98 residues numbered 1-100) scores as without the cap.
TEST_F(RealChainCli, AceCappedChainScoresAsWithoutTheCap) {
    const std::string capped = readFile(dataFile("ldh_3ldh_A_ace_cap.pdb"));
    ASSERT_NE(capped.find(" ACE A   0"), std::string::npos);
    expectSameEnergy(capped, withoutLinesContaining(capped, " ACE "));
    EXPECT_EQ(run.err.find("Empty Protein file"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Calculating...100:100\n"), std::string::npos) << run.err;
    // Positions 21 and 82 are missing from the file: two placeholder lines
    // per decoy, nothing for the cap.
    EXPECT_EQ(countOccurrences(run.err, "ERROR: Empty C at "), 4u) << run.err;
}

// bpti followed by a water numbered 2001 scores as bpti alone: the water's
// number adds no placeholders, which would change the length scale.
TEST_F(RealChainCli, ChainFollowedByAFarNumberedWaterScoresAsWithoutIt) {
    const std::string text = readFile(dataFile("bpti.pdb"));
    const std::size_t end = text.find("END");
    ASSERT_NE(end, std::string::npos);
    expectSameEnergy(text.substr(0, end) + pdbAtom(2086, "O", "HOH", 'I', 2001, 20.0, 95.0, 3.0, ' ', "HETATM") +
                  text.substr(end),
              text);
    EXPECT_EQ(countOccurrences(run.err, "Calculating...58:58\n"), 2u) << run.err;
    EXPECT_EQ(countOccurrences(run.err, "ERROR: Empty C"), 0u) << run.err;
}

}  // namespace
