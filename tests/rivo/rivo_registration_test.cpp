// The factory rows of the RIVO terms, the weights by neff, and the combined
// energy that a name outside the energy table selects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "../driver/fake_terms.h"
#include "decoy_loop.h"
#include "driver_state.h"
#include "energy_fixtures.h"
#include "factory.h"
#include "scoring_by_rivo.h"
#include "scoring_by_rivo_local.h"
#include "term_weights.h"

using namespace energy_fixtures;
using testing_support::CapturedStreams;

namespace {

void clearRegistry() {
    mScoringFunctionList.clear();
}

TEST(RivoRegistration, FactoryRowsCreateTheRivoTerms) {
    std::unique_ptr<ScoringFunction> rivo(createTerm(25)), local(createTerm(26));
    auto* r = dynamic_cast<ScoringByRIVO*>(rivo.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->termName, "RIVO");
    EXPECT_EQ(&r->profile(), &RivoProfile::strucscore());
    auto* l = dynamic_cast<ScoringByRIVOLocal*>(local.get());
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->termName, "RIVOLocal");
}

TEST(RivoRegistration, WeightsByNeff) {
    // DopeBeta / 33 from neff 2; RIVO / 60 and RIVO local + 1/60 below it;
    // a neff that is not a number satisfies neither test.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int id;
        double neff, expected;
    };
    const Case cases[] = {
        {7, 1.5, 66},  {7, 2.0, 2},  {7, nan, 66},  {25, 1.5, 1.1}, {25, 2.0, 66},
        {25, nan, 66}, {26, 1.99, 67.1}, {26, 2.0, 66}, {26, nan, 66},
    };
    for (const Case& c : cases) EXPECT_NEAR(weightedEnergy(nullptr, c.id, 66.0, c.neff), c.expected, 1e-12) << c.id << " " << c.neff;
}

TEST(RivoRegistration, CombinedEnergyRegistersBmkDopeBetaAndRivo) {
    // BMK comes from its own code: a stand-in of energy 10 here.
    resetDriverState();
    clearRegistry();
    overrideTermCreator(4, [] { return new FakeTerm("BMK", 10.0); });
    testing_support::TempDir dir;
    dir.write("config/rivo.cfg", config("./config/model.dat", "MODEL_TYPE = FREE_MODELING\n"));
    dir.write("config/model.dat", modelFile(ModelSizes(), constantScoreWeights(ModelSizes(), risingScores())));
    dir.write("f.pretag", featureFile(40, ModelSizes().perPosition, secondaryStructure("C", 0.5)));
    const std::vector<Point> chain = compactChain(40, 9);
    dir.write("d.pdb", pdbOf(chain));
    std::string out;
    {
        rivo_fixtures::WorkingDirectory cwd(dir.path());
        settings.energyNumber = 0;
        settings.native = "native.pdb";  // not read by the combined energy
        additional_f = "f.pretag";
        CapturedStreams cap;
        registerEnergyTerms();
        seqs = {"d.pdb"};
        runDecoyLoop(nullptr, nullptr, nullptr);
        out = cap.out();
    }
    ASSERT_EQ(mScoringFunctionList.size(), 3u);
    EXPECT_EQ(mScoringFunctionList[0].second, 4);
    EXPECT_EQ(mScoringFunctionList[1].second, 7);
    EXPECT_EQ(mScoringFunctionList[2].second, 25);
    EXPECT_EQ(mScoringFunctionList[1].first->sequenceNeff, 0.0);  // created before the RIVO term
    EXPECT_DOUBLE_EQ(NEFF, 1.5);
    // BMK x 1.4, DopeBeta 0 (no tables), RIVO / 60 (neff 1.5).
    const Expected e = expectedEnergy({&RivoProfile::strucscore(), 40, kFreeModeling, "C"}, chain);
    char expected[128];
    std::snprintf(expected, sizeof expected, "d.pdb Energy= %.3f #3:40 \n", 14.0 + 0.2 * 0.075 * e.pairSum / 60);
    EXPECT_EQ(out, expected);
    clearTermCreatorOverrides();
    clearRegistry();
    resetDriverState();
}

}  // namespace
