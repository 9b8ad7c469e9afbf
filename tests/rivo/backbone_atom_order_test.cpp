// Which atoms of a residue the conditional backbone sum scores: every N,
// CA, O and CB it holds, wherever they stand among the residue's atoms, so
// that the amide hydrogen a CHARMM-style file writes right after N (or any
// other atom) leaves none of them out of the sum.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "energy_fixtures.h"
#include "record_builders.h"
#include "scoring_by_rivo.h"

using namespace energy_fixtures;
using testing_support::CapturedStreams;

namespace {

const int kLength = 50;  // more than 44 residues: the conditional sum runs

// Offsets from the CA of the atoms energy_fixtures does not place.
const Point kCB = {0.3, -1.1, -1.0}, kHN = {-1.6, 1.7, -0.9}, kHA = {0.4, 0.2, 1.1};

// ALA residues over `ca` holding the atoms named in `order`, in that order.
std::vector<RESIDUE> chainWith(const std::vector<Point>& ca, const std::vector<std::string>& order) {
    const std::map<std::string, Point> offsets = {{"N", kN},   {"HN", kHN}, {"NH", kHN}, {"HA", kHA},
                                                  {"CA", {0, 0, 0}}, {"C", kC}, {"O", kO},   {"CB", kCB}};
    std::vector<RESIDUE> residues;
    for (std::size_t r = 0; r < ca.size(); ++r) {
        std::vector<ATOM> atoms;
        for (const std::string& name : order) {
            const Point p = plus(ca[r], offsets.at(name));
            atoms.push_back(testing_support::atomAt(name, p.x, p.y, p.z));
        }
        residues.push_back(testing_support::residueOf("ALA", atoms));
        residues.back().seq = static_cast<int>(r);
    }
    return residues;
}

// A RIVO term loaded with the constant model over kLength rows and the
// backbone table `cond`.
class OrderScoring {
public:
    explicit OrderScoring(const std::string& cond)
        : files_(ModelSizes(), constantScoreWeights(ModelSizes(), risingScores()), kLength, secondaryStructure("C")) {
        files_.dir.write("config/cond_all_atomCa1", cond);
        WorkingDirectory cwd(files_.dir.path());
        CapturedStreams cap;
        term_.Init("./config/rivo.cfg", "f.pretag");
    }
    double energy(std::vector<RESIDUE> residues) {
        CapturedStreams cap;
        return term_.evaluate(residues, 0, -1);
    }

private:
    RivoFiles files_;
    ScoringByRIVO term_;
};

const std::vector<std::vector<std::string>> kOrders = {
    {"N", "CA", "C", "O", "CB"},              // the standard order
    {"N", "HN", "CA", "CB", "C", "O"},        // CHARMM: HN after N, O sixth
    {"N", "CA", "C", "O", "CB", "HN"},        // HN after the other atoms
    {"N", "NH", "CA", "CB", "C", "O"},        // the other name of the amide hydrogen
    {"N", "HN", "HA", "CA", "CB", "C", "O"},  // two atoms before CA: O seventh
    {"HN", "CB", "O", "C", "CA", "N"},        // any order
};

std::string named(const std::vector<std::string>& order) {
    std::string text;
    for (const std::string& name : order) text += name + " ";
    return text;
}

// With the table of ALA O-CA, O-O and N-O (CB pairs have no values and
// score 0), every order scores the energy summed pair by pair from the
// points: the N, CA and O of each residue against the O of the other.
TEST(BackboneAtomOrder, EveryOrderScoresTheIndependentSum) {
    OrderScoring scoring(condTable());
    const std::vector<Point> ca = compactChain(kLength, 7);
    const Expected e = expectedEnergy({&RivoProfile::strucscore(), kLength, kModelTypeUnset, "C"}, ca);
    // Every backbone pair holds an O: the sum is far from 0 only when the
    // O takes part.
    ASSERT_GT(std::fabs(e.condSum), 1.0);
    const double expected = 0.2 * e.pairSum * 0.075 + e.condSum * 0.0015;
    for (const auto& order : kOrders) {
        SCOPED_TRACE(named(order));
        EXPECT_NEAR(scoring.energy(chainWith(ca, order)), expected, 1e-6 * (1 + std::fabs(expected)));
    }
}

// With values for every kind pair (CB-O and O-CB included), the CHARMM
// order scores as the standard one and as HN last; the first five atoms
// of the CHARMM order alone (N, HN, CA, CB, C) score otherwise: the O,
// sixth in that order, takes part.
TEST(BackboneAtomOrder, AmideHydrogenLeavesNoAtomOut) {
    OrderScoring scoring(typedCondTable({0}));
    const std::vector<Point> ca = compactChain(kLength, 11);
    const double standard = scoring.energy(chainWith(ca, kOrders[0]));
    for (const auto& order : kOrders) {
        SCOPED_TRACE(named(order));
        EXPECT_NEAR(scoring.energy(chainWith(ca, order)), standard, 1e-9 * (1 + std::fabs(standard)));
    }
    const double firstFive = scoring.energy(chainWith(ca, {"N", "HN", "CA", "CB", "C"}));
    EXPECT_GT(std::fabs(firstFive - standard), 1e-3);
    // The CB's pairs count too: without them the energy differs.
    EXPECT_GT(std::fabs(scoring.energy(chainWith(ca, {"N", "CA", "C", "O"})) - standard), 1e-3);
}

}  // namespace
