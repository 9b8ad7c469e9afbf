// Where a decoy's numbering starts: residue number r reads feature row r
// (entry r - 1 of the decoy), and the RIVO energies of a chain numbered from
// 1 + offset against a feature file with `offset` extra rows before the
// chain's are those of the chain numbered from 1, summed here pair by pair
// by residue place.  Looked up by its order among the residues read, a
// residue would meet the prediction of another (trypsin renumbered by 160:
// DPN energy 6.07 instead of 118.44; by 330: 0), and every leading
// placeholder would add a label-0 position to RIVO local.
#include <gtest/gtest.h>

#include <cstdio>

#include "energy_fixtures.h"
#include "local_fixtures.h"

using namespace energy_fixtures;
using testing_support::RunResult;
using testing_support::runProgram;

namespace {

const int kChain = 50;  // residues: more than 44, so the conditional sum runs

std::string fixed(const char* format, double v) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

// The uniform local model's energy of the chain (labels from the closest
// fragments, positions 3 .. n - 4), unscaled as " RIVOLocal=" prints it.
double localEnergy(const std::vector<Point>& chain) {
    std::vector<std::vector<double>> ca;
    for (const Point& p : chain) ca.push_back({p.x, p.y, p.z});
    std::vector<int> labels = local_fixtures::closestFragments(local_fixtures::distinctFragments(), ca);
    const int n = static_cast<int>(chain.size());
    labels[0] = labels[1] = 0;
    labels[static_cast<std::size_t>(n - 2)] = labels[static_cast<std::size_t>(n - 1)] = 5;
    return local_fixtures::uniformEnergy(labels, 3, n - 4);
}

// An untyped model (no composition rules) that predicts the same label
// distribution for every pair, a feature file of `rows` identical rows and
// the local term's files of as many positions.
struct Files {
    explicit Files(int rows) {
        writeConstantModelRun(dir, rows);
    }
    testing_support::TempDir dir;
};

std::string lineAfter(const std::string& text, const std::string& key) {
    const std::size_t at = text.find(key);
    if (at == std::string::npos) return "(no " + key + ")";
    return text.substr(at, text.find('\n', at) - at);
}

TEST(RivoNumbering, ChainNumberedFromAnywhereScoresByItsPlaces) {
    struct Case {
        int residues, offset;
    };
    // 40 residues numbered from 11 make 50 entries: no conditional sum all
    // the same, as for 40 numbered from 1.
    const Case cases[] = {{kChain, 0}, {kChain, 1}, {kChain, 37}, {kChain, 160}, {40, 10}};
    for (const Case& c : cases) {
        const int offset = c.offset;
        const std::vector<Point> chain = compactChain(c.residues, 21);
        SCOPED_TRACE(std::to_string(c.residues) + " residues numbered from " + std::to_string(1 + offset));
        const int L = c.residues + offset;
        Files files(L);
        files.dir.write("d.pdb", pdbOf(chain, 1 + offset));
        // The chain's pairs at their places: the same pairs, the reference
        // state of an L-residue protein.
        const Expected e = expectedEnergy({&RivoProfile::strucscore(), L, kModelTypeUnset, "C"}, chain);

        const RunResult r = runProgram(STRUCSCORE_BIN, {"-e", "RIVO", "-A", "f.pretag", "d.pdb"}, files.dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(lineAfter(r.err, " DPN energy="), " DPN energy=" + fixed("%.4f", 0.2 * 0.075 * e.pairSum) +
                                                        "; energyB=" + fixed("%.4f", 0.0015 * e.condSum));
        EXPECT_EQ(lineAfter(r.err, " RIVOLocal="), " RIVOLocal=" + fixed("%.4f", localEnergy(chain)));
        EXPECT_EQ(testing_support::countOccurrences(r.err, "WARNING"), 0u) << r.err;

        // rivoscore, whose untyped model returns 0.075 x the pair sum alone.
        files.dir.write("list", "d.pdb\n");
        const Expected er = expectedEnergy({&RivoProfile::rivoscore(), L, kModelTypeUnset, "C"}, chain);
        const RunResult rs = runProgram(RIVOSCORE_BIN, {"-A", "f.pretag", "-L", "list"}, files.dir.path());
        ASSERT_EQ(rs.status, 0) << rs.err;
        const std::string value = fixed("%.3f", 0.075 * er.pairSum);
        EXPECT_EQ(rs.out, "d.pdb 0(RIVO):" + value + " Energy= " + value + "\n");
    }
}

// Residues whose place lies past the feature file's rows are not scored,
// and one warning naming the decoy says how many there are.
TEST(RivoNumbering, ResiduesPastTheFeatureRowsAreNotScored) {
    const std::vector<Point> chain = compactChain(kChain, 22);
    const int L = 40;
    Files files(L);
    files.dir.write("d.pdb", pdbOf(chain));
    const std::vector<Point> inside(chain.begin(), chain.begin() + L);
    const Expected e = expectedEnergy({&RivoProfile::strucscore(), L, kModelTypeUnset, "C"}, inside);
    const RunResult r = runProgram(STRUCSCORE_BIN, {"-e", "RIVO", "-A", "f.pretag", "d.pdb"}, files.dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lineAfter(r.err, " DPN energy="), " DPN energy=" + fixed("%.4f", 0.2 * 0.075 * e.pairSum) +
                                                    lineAfter(lineAfter(r.err, " DPN energy="), "; energyB="));
    EXPECT_EQ(testing_support::countOccurrences(
                  r.err, "WARNING: RIVO: ./d.pdb: 10 residues lie past the feature file's 40 rows"),
              1u)
        << r.err;
}

}  // namespace
