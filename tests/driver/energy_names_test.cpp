/*
 * Checks energy names against their numbers and the rules weightedEnergy applies per number,
 * including numbers 9 to 11, which take a sum stored on the term instead of the energy passed in.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "energy_names.h"
#include "scoring_function.h"
#include "term_weights.h"

namespace {

TEST(EnergyNamesTest, TableWithoutRegardToCase) {
    // Matching ignores case but nothing else: a trailing space, an empty name or an unlisted name
    // gives 0.
    const std::pair<const char*, int> cases[] = {
        {"dope", 2},          {"DOPE", 2},          {"Dope", 2},          {"dope-back", 3},
        {"bmk", 4},           {"tsp", 5},           {"esp", 6},           {"dopebeta", 7},
        {"DopeX", 8},         {"tarqe_short13", 9}, {"tarqe_short14", 10}, {"tarqe_short15", 11},
        {"tarqe_stiff", 12},  {"tarqe_hb", 13},     {"tarqe_distmap", 14}, {"tarqe_pair", 15},
        {"tarqe_burial", 16}, {"tarqe_electro", 17}, {"tarqe_profile", 18}, {"tarqe_cocn", 19},
        {"tarqe_contact", 20}, {"ddfire", 21},      {"dopePW", 22},       {"esp_new", 23},
        {"dopepw_rama", 24},  {"rivo", 25},         {"RIVOLocal", 26},    {"rivolocal", 26},
        {"", 0},              {"dope ", 0},         {"radius", 0},        {"combined", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(energyNumberOf(c.first), c.second) << "'" << c.first << "'";
    EXPECT_STREQ(energyNameOf(21), "dDFIRE");
    EXPECT_STREQ(energyNameOf(1), "");
}

TEST(TermWeightsTest, RulesByEnergyNumber) {
    struct Case {
        int id;
        double neff, e, expected;
    };
    const double nan = std::nan("");
    // Traced per rule: 4 turns 10 into 14; 7 gives 1.0 at neff 2.0 but keeps 33 at 1.99 or NaN; 25
    // gives 1.0 at neff 1.5 but keeps 60 at 2.0 or NaN; 26 turns 60 into 61 and 6 into 6.1 below
    // neff 2.0; 2 and 21 keep the energy.
    const Case cases[] = {
        {4, 0.0, 10.0, 14.0},    {7, 2.0, 33.0, 1.0},    {7, 1.99, 33.0, 33.0}, {7, nan, 33.0, 33.0},
        {25, 1.5, 60.0, 1.0},    {25, 2.0, 60.0, 60.0},  {25, nan, 60.0, 60.0}, {26, 1.5, 60.0, 61.0},
        {26, 0.0, 6.0, 6.1},     {26, 2.0, 60.0, 60.0},  {2, 9.0, 5.0, 5.0},    {21, 0.0, -3.0, -3.0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(weightedEnergy(nullptr, c.id, c.e, c.neff), c.expected) << c.id << " neff " << c.neff;
}

// For numbers 9 to 11, such a term's sumE13, sumE14 or sumE15 replaces the energy passed in.
struct ShortRangeTerm : ScoringFunction, ShortRangeSums {};

TEST(TermWeightsTest, ShortRangeNumbersTakeTheirStoredSum) {
    ShortRangeTerm term;
    term.sumE13 = 1.5;
    term.sumE14 = -2.0;
    term.sumE15 = 7.25;
    EXPECT_EQ(weightedEnergy(&term, 9, 99.0, 0.0), 1.5);
    EXPECT_EQ(weightedEnergy(&term, 10, 99.0, 0.0), -2.0);
    EXPECT_EQ(weightedEnergy(&term, 11, 99.0, 0.0), 7.25);
    ScoringFunction plain;
    // Without ShortRangeSums, the energy passed in stays.
    EXPECT_EQ(weightedEnergy(&plain, 10, 3.0, 0.0), 3.0);
}

}  // namespace
