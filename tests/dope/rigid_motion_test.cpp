// The DOPE and DopeBeta energies of a real structure do not change under a
// rigid rotation and translation of its coordinates.
#include <gtest/gtest.h>

#include <cmath>

#include "completion.h"
#include "dope_fixtures.h"
#include "pdb_reader.h"
#include "record_builders.h"
#include "scoring_by_dope.h"
#include "scoring_by_dope_beta.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;
using testing_support::moveRigidly;

namespace {

// A smooth well for every residue pair, CA-CA, CB-CB, N-O and O-CA, with
// a small residue-dependent offset so that the sequence matters.
std::string wellTable() {
    std::string table;
    const char* pairs[4][2] = {{"CA", "CA"}, {"CB", "CB"}, {"N", "O"}, {"O", "CA"}};
    for (int i = 0; i < 20; ++i)
        for (int j = i; j < 20; ++j)
            for (const auto& p : pairs)
                table += record(arrResidueName[i], p[0], arrResidueName[j], p[1], bins(30, [&](int k) {
                                    const double t = (k - 10.0) / 4.0;
                                    return t * t - 1.0 + 0.01 * (i - j);
                                }));
    return table;
}

std::vector<RESIDUE> completed(std::vector<RESIDUE> residues) {
    std::string seq, ss;
    AddHN2backbone(residues, "bpti", seq, ss, 0, nullptr);
    return residues;
}

TEST(RigidMotion, EnergiesOfARealStructureAreUnchanged) {
    TempDir dir;
    const std::string table = dir.write("well.par", wellTable());
    std::vector<RESIDUE> original;
    {
        CapturedStreams quiet;
        ASSERT_GT(GetConformation(testing_support::dataFile("bpti.pdb"), original), -1);
    }
    ASSERT_GT(original.size(), 50u);
    std::vector<RESIDUE> moved = original;
    testing_support::moveRigidly(moved);
    ASSERT_GT(std::fabs(moved[10].arrAtoms[0].x - original[10].arrAtoms[0].x), 1.0);
    const std::vector<RESIDUE> a = completed(original), b = completed(moved);

    ScoringByDOPE dope;
    dope.Init(table);
    ScoringByDopeBeta dopeBeta;
    dopeBeta.Init(dir.write("beta.cfg", "Number of bins = 30\nParameter file = " + table + "\n"));
    std::string seq, ss;
    for (ScoringFunction* term : {static_cast<ScoringFunction*>(&dope), static_cast<ScoringFunction*>(&dopeBeta)}) {
        std::vector<RESIDUE> first = a, second = b;
        const double e1 = term->evaluate(seq, ss, first, 0), e2 = term->evaluate(seq, ss, second, 0);
        EXPECT_GT(std::fabs(e1), 1.0) << term->termName;
        // Six significant digits, the precision of the result line.
        EXPECT_NEAR(e1, e2, 1e-6 * std::fabs(e1)) << term->termName;
    }
}

}  // namespace
