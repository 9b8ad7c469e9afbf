// The Tarqe electrostatic and burial terms.
#include <gtest/gtest.h>

#include <cmath>

#include "tarqe_electro.h"
#include "tarqe_fixtures.h"

using namespace tarqe_fixtures;

namespace {

// n residues of the given names (cycled), CA atoms on a zigzag, centroids
// 2 A above their CA.
std::vector<RESIDUE> decoy(int n, const std::vector<std::string>& names) {
    const std::vector<Point> ca = zigzagPoints(n);
    std::vector<RESIDUE> residues;
    for (int k = 0; k < n; ++k) {
        const Point sg = {ca[k].x, ca[k].y, 2.0};
        residues.push_back(residueAt(names[k % names.size()], ca[k], &sg));
    }
    return residues;
}

double electro(std::vector<RESIDUE> residues) {
    ScoringByTarqeElectro term;
    std::string seq, ss;
    return term.evaluate(seq, ss, residues, 0);  // the decoy form scores
}

// Residues 1 and 7 charged, 18 A apart along the zigzag's x axis (CA k at
// x = 3 k, y = 2 (k mod 2)): exp(-18 / 15) / 18 = 0.0167327.
TEST(TarqeElectro, CandidatePairsByChainLength) {
    std::vector<std::string> names(9, "ALA");
    names[1] = "ASP";
    names[7] = "LYS";
    const double one = std::exp(-18.0 / 15.0) / 18.0;
    EXPECT_EQ(electro(decoy(4, names)), 0.0);
    EXPECT_EQ(electro(decoy(8, names)), 0.0);  // q = 7 lies past n - 2
    EXPECT_NEAR(electro(decoy(9, names)), one, 1e-7);
    names.resize(12, "ALA");
    EXPECT_NEAR(electro(decoy(12, names)), one, 1e-7);
}

// Signs are not used (ASP-GLU and LYS-ARG count like ASP-LYS); HIS and CYS
// never take part; coinciding centroids and missing centroids add nothing.
TEST(TarqeElectro, WhichPairsCount) {
    const double one = std::exp(-18.0 / 15.0) / 18.0;
    const struct {
        const char* first;
        const char* second;
        double energy;
    } cases[] = {{"ASP", "GLU", one}, {"LYS", "ARG", one}, {"GLU", "LYS", one},
                 {"HIS", "ASP", 0.0}, {"CYS", "LYS", 0.0}, {"ASP", "SER", 0.0}};
    for (const auto& c : cases) {
        std::vector<std::string> names(9, "ALA");
        names[1] = c.first;
        names[7] = c.second;
        EXPECT_NEAR(electro(decoy(9, names)), c.energy, 1e-7) << c.first << "-" << c.second;
    }
    std::vector<std::string> names(9, "ALA");
    names[1] = "ASP";
    names[7] = "ARG";
    std::vector<RESIDUE> residues = decoy(9, names);
    residues[7].arrAtoms[residues[7].atomMap[AT_SG]] = residues[1].arrAtoms[residues[1].atomMap[AT_SG]];
    EXPECT_EQ(electro(residues), 0.0);
    residues = decoy(9, names);
    residues[1].deleteAtom("SG");
    EXPECT_EQ(electro(residues), 0.0);
}

// Residues 1, 2 and 8 charged in 10: pairs (1,8) sqrt(21^2 + 2^2) A and
// (2,8) 18 A apart.
TEST(TarqeElectro, SumsEveryPair) {
    std::vector<std::string> names(10, "ALA");
    names[1] = names[2] = "GLU";
    names[8] = "ARG";
    const double r21 = std::sqrt(21.0 * 21.0 + 2.0 * 2.0);
    const double expected = std::exp(-r21 / 15.0) / r21 + std::exp(-18.0 / 15.0) / 18.0;
    EXPECT_NEAR(electro(decoy(10, names)), expected, 1e-7);
}

TEST(TarqeBurial, ScoresZero) {
    ScoringByTarqeBurial term;
    std::vector<RESIDUE> residues = decoy(12, {"LEU", "ASP"});
    std::string seq = "LDLDLDLDLDLD", ss;
    EXPECT_EQ(term.evaluate(residues), 0.0);
    EXPECT_EQ(term.evaluate(seq, ss, residues, 0), 0.0);
}

}  // namespace
