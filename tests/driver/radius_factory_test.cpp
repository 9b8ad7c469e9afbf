/*
 * Checks that createTerm(1), with creator overrides cleared, returns a term whose dynamic type is
 * ScoringByRadius.
 */
#include <gtest/gtest.h>

#include <memory>

#include "factory.h"
#include "scoring_by_radius.h"

namespace {

TEST(Factory, EnergyNumberOneCreatesTheRadiusTerm) {
    clearTermCreatorOverrides();
    std::unique_ptr<ScoringFunction> term(createTerm(1));
    ASSERT_NE(nullptr, term);
    EXPECT_NE(nullptr, dynamic_cast<ScoringByRadius*>(term.get()));
}

}  // namespace
