// Which feature row a residue of a PDB decoy reads when its numbers do not
// rise: the reader stores a residue with an insertion code (52A), or one
// of a second chain that numbers from 1 again, in the next entry, and the
// RIVO terms read row k for the k-th entry.  So such a decoy scores as the
// same atoms numbered 1, 2, ... would.
#include <gtest/gtest.h>

#include "energy_fixtures.h"

using namespace energy_fixtures;
using testing_support::RunResult;

namespace {

const int kLength = 50;

// The RIVO lines of a run: the header, the energies and the confusion
// matrix (the warnings and progress lines left out).
std::string rivoLines(const std::string& err) {
    std::string kept;
    for (const std::string& line : testing_support::lines(err))
        if (line.find(" DPN energy=") != std::string::npos || line.find("| ") != std::string::npos ||
            line.find("RIVOLocal=") != std::string::npos)
            kept += line + "\n";
    return kept;
}

struct Numbering {
    char chain;
    int number;
    char insertion;
};

// The chain's atoms (ALA with N, CA, C, O) with the numbering given per residue.
std::string pdbWith(const std::vector<Point>& ca, const std::vector<Numbering>& numbering) {
    std::string text;
    int serial = 0;
    for (std::size_t r = 0; r < ca.size(); ++r) {
        const std::pair<const char*, Point> atoms[4] = {
            {"N", plus(ca[r], kN)}, {"CA", ca[r]}, {"C", plus(ca[r], kC)}, {"O", plus(ca[r], kO)}};
        for (const auto& atom : atoms) {
            std::string line = testing_support::pdbAtom(++serial, atom.first, "ALA", numbering[r].chain,
                                                        numbering[r].number, atom.second.x, atom.second.y,
                                                        atom.second.z);
            line[26] = numbering[r].insertion;  // column 27
            text += line;
        }
    }
    return text + "END\n";
}

RunResult score(const testing_support::TempDir& dir, const std::string& decoy) {
    return testing_support::runStrucscore({"-e", "RIVO", "-A", "f.pretag", decoy}, dir.path());
}

TEST(RivoEntryRows, InsertionCodesAndSecondChainsReadTheRowsOfTheirEntries) {
    testing_support::TempDir dir;
    writeConstantModelRun(dir, kLength);
    // A model whose prediction depends on the rows: random weights and features.
    using rivo_fixtures::ModelSizes;
    dir.write("config/model.dat", rivo_fixtures::modelFile(ModelSizes(), rivo_fixtures::randomWeights(ModelSizes(), 17)));
    const rivo_fixtures::FeatureValue features = rivo_fixtures::randomFeatures(23);
    dir.write("f.pretag", rivo_fixtures::featureFile(kLength, ModelSizes().perPosition, features));
    const std::vector<Point> chain = compactChain(kLength, 51);

    std::vector<Numbering> consecutive, insertion, twoChains;
    for (int r = 0; r < kLength; ++r) {
        consecutive.push_back({'A', r + 1, ' '});
        // 1 .. 20, 20A, 21 .. 49.
        insertion.push_back({'A', r <= 19 ? r + 1 : r, r == 20 ? 'A' : ' '});
        // Chain A 1 .. 30, chain B 1 .. 20.
        twoChains.push_back({r < 30 ? 'A' : 'B', r < 30 ? r + 1 : r - 29, ' '});
    }
    dir.write("consecutive.pdb", pdbWith(chain, consecutive));
    dir.write("insertion.pdb", pdbWith(chain, insertion));
    dir.write("chains.pdb", pdbWith(chain, twoChains));

    const RunResult base = score(dir, "consecutive.pdb");
    ASSERT_EQ(base.status, 0) << base.err;
    const std::string expected = rivoLines(base.err);
    ASSERT_NE(expected.find(" DPN energy="), std::string::npos) << base.err;
    for (const char* decoy : {"insertion.pdb", "chains.pdb"}) {
        const RunResult r = score(dir, decoy);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(rivoLines(r.err), expected) << decoy;
        EXPECT_EQ(r.out.substr(r.out.find("Energy=")), base.out.substr(base.out.find("Energy="))) << decoy;
    }

    // The rows matter to this model, so the equal energies above say that
    // the same rows were read: with rows 20 and 21 swapped, the consecutive
    // decoy scores otherwise.
    dir.write("f.pretag", rivo_fixtures::featureFile(kLength, ModelSizes().perPosition, [&](int p, int v) {
                  return features(p == 19 ? 20 : p == 20 ? 19 : p, v);
              }));
    const RunResult swapped = score(dir, "consecutive.pdb");
    ASSERT_EQ(swapped.status, 0) << swapped.err;
    EXPECT_NE(rivoLines(swapped.err), expected);
}

}  // namespace
