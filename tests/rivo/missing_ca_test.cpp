// A residue the reader stored without its CA (the "plain" and "simple"
// formats keep one; the PDB reader makes it a gap) has no CA-CA energy, but
// its backbone atoms are scored against the model's marginals for its
// residue type.  Were the backbone cache filled only by the CA-CA energy,
// such a residue's atom pairs would meet an empty cell and score the
// reference term alone: on 1a5z_A as a "simple" decoy with residue 120's CA
// removed, MET and LEU there would give the same energyB (18.3187).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "energy_fixtures.h"
#include "local_fixtures.h"

using namespace energy_fixtures;
using testing_support::RunResult;

namespace {

const int kLength = 50;  // more than 44 residues: the conditional sum runs
const int kChanged = 20;  // the residue whose CA is removed

// The chain as a "simple" decoy: ALA residues with N, CA, C, O and CB,
// residue kChanged named `name`, without its CA line when `withoutCA`.
std::string simpleDecoy(const std::vector<Point>& ca, const std::string& name, bool withoutCA) {
    const Point kCB = {0.3, -1.1, -1.0};
    std::string text;
    int serial = 0;
    for (std::size_t r = 0; r < ca.size(); ++r) {
        const int number = static_cast<int>(r) + 1;
        const std::string residue = number == kChanged ? name : "ALA";
        const std::pair<const char*, Point> atoms[5] = {{"N", plus(ca[r], kN)},
                                                        {"CA", ca[r]},
                                                        {"C", plus(ca[r], kC)},
                                                        {"O", plus(ca[r], kO)},
                                                        {"CB", plus(ca[r], kCB)}};
        for (const auto& atom : atoms) {
            if (withoutCA && number == kChanged && std::string(atom.first) == "CA") continue;
            text += testing_support::pdbAtom(++serial, atom.first, residue, 'A', number, atom.second.x,
                                             atom.second.y, atom.second.z);
        }
    }
    return text + "END\n";
}

double energyB(const std::string& err) {
    const std::size_t at = err.find("; energyB=");
    return at == std::string::npos ? 0.0 : std::strtod(err.c_str() + at + 10, nullptr);
}

TEST(RivoMissingCA, ResidueTypeStillChangesTheBackboneAtomEnergy) {
    testing_support::TempDir dir;
    // Backbone values that depend on the residue types (ALA, LEU).
    writeConstantModelRun(dir, kLength, "", "C", 1.0, typedCondTable({0, 10}));
    const std::vector<Point> chain = compactChain(kLength, 31);
    double e[2][2];  // [without CA][LEU]
    for (int withoutCA = 0; withoutCA < 2; ++withoutCA)
        for (int leu = 0; leu < 2; ++leu) {
            dir.write("d.simple", simpleDecoy(chain, leu ? "LEU" : "ALA", withoutCA != 0));
            const RunResult rivo =
                testing_support::runStrucscore({"-p", "simple", "-e", "RIVO", "-A", "f.pretag", "d.simple"},
                                               dir.path());
            ASSERT_EQ(rivo.status, 0) << rivo.err;
            ASSERT_NE(rivo.err.find("; energyB="), std::string::npos) << rivo.err;
            e[withoutCA][leu] = energyB(rivo.err);
        }
    // The table tells the types apart with the CA there ...
    EXPECT_NE(e[0][0], e[0][1]);
    // ... and without it: the residue's N, O and CB pairs are still scored
    // against its type's marginals.
    EXPECT_NE(e[1][0], e[1][1]);
}

// A residue of no known type among the pairs: its pairs get no CA-CA
// energy (the model's tables are by residue type), and its backbone-atom
// pairs, without marginals to meet, the reference term alone; the other
// pairs score as usual.  Summed here pair by pair.
TEST(RivoUnknownType, PairsOfAnUnknownResidue) {
    testing_support::TempDir dir;
    writeConstantModelRun(dir, kLength);
    const std::vector<Point> chain = compactChain(kLength, 32);
    // Residue kChanged renamed UNK.
    std::string text;
    for (const std::string& line : testing_support::lines(pdbOf(chain))) {
        std::string renamed = line;
        if (line.compare(0, 4, "ATOM") == 0 && std::atoi(line.substr(22, 4).c_str()) == kChanged)
            renamed.replace(17, 3, "UNK");
        text += renamed + "\n";
    }
    dir.write("d.pdb", text);
    const Expected e =
        expectedEnergy({&RivoProfile::strucscore(), kLength, kModelTypeUnset, "C"}, chain, {kChanged - 1});
    const RunResult r = testing_support::runStrucscore({"-e", "RIVO", "-A", "f.pretag", "d.pdb"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    char expected[128];
    std::snprintf(expected, sizeof expected, " DPN energy=%.4f; energyB=%.4f\n", 0.2 * 0.075 * e.pairSum,
                  0.0015 * e.condSum);
    EXPECT_NE(r.err.find(expected), std::string::npos) << expected << r.err;
}

}  // namespace
