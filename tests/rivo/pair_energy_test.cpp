// The RIVO pair energies against a model that predicts one known
// distribution for every pair: labels, reference states, caps, the
// composition rules, the conditional backbone energy and the statistics.
#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>

#include "energy_fixtures.h"
#include "sequence.h"

using namespace energy_fixtures;
using testing_support::CapturedStreams;
using testing_support::countOccurrences;

namespace {

// A loaded model over L residues of secondary structure `ss`, predicted
// for every pair 6 apart or more (sub-function 3); every pair is decoded to
// the most likely label of `scores`.
struct ConstantModel {
    explicit ConstantModel(int L, const std::string& ss = "C", const std::vector<double>& scores = risingScores(),
                           const RivoProfile& profile = RivoProfile::strucscore(),
                           const std::vector<std::pair<std::string, std::string>>& files = {}, double neffColumn = 1.0)
        : length(L),
          p(softmax(scores)),
          loaded(ModelSizes(), constantScoreWeights(ModelSizes(), scores), L, secondaryStructure(ss, neffColumn),
                 profile, files) {
        loaded.predict(3);
    }
    RIVO& rivo() { return loaded.model; }
    SEQUENCE& seq() { return loaded.seq(); }
    double energy(int i, int j, double d, int s = 4, int typeI = 0, int typeJ = 0) {
        return rivo().CalculatePairEnergyS12(i, j, d, 0.0, s, typeI, typeJ);
    }
    // -ln P(y) + ref, capped: the energy before the composition rules.
    double capped(int y, double ref) { return std::min(-std::log(p[static_cast<std::size_t>(y)]) + ref, rivo().forbidden_value); }
    double sphereEnergy(double d) {
        return capped(distanceLabelOf(d), sphereLogReference(referenceDistance(d), pairCutoff(length), expectedRadius(length)));
    }

    int length;
    std::vector<double> p;
    LoadedModel loaded;
};

// A distance of each label.
double distanceOf(int y) { return y == 0 ? 4.5 : y == 11 ? 16.0 : y + 4.5; }

TEST(PairEnergyLabels, DistanceLabelBoundaries) {
    const std::pair<double, int> cases[] = {
        {2.0, 11}, {2.01, 0}, {4.99, 0}, {5.0, 1},  {7.5, 3},   {14.99, 10}, {15.0, 11},
        {0.0, 11}, {-3, 11},  {1e300, 11}, {std::numeric_limits<double>::quiet_NaN(), 11},
    };
    for (const auto& c : cases) EXPECT_EQ(RIVO::distanceLabel(c.first, 12), c.second) << c.first;
}

TEST(PairEnergyReference, SphereDensityTailCacheAndRadius) {
    ConstantModel m(100);
    RIVO& rivo = m.rivo();
    const double rg = expectedRadius(100);
    // The protein's expected radius (flag 0), whatever rg is passed.
    EXPECT_NEAR(rivo.logReferenceState(10.0, 99.0, 15.2, 0), sphereLogReference(10.0, 15.2, rg), 1e-12);
    EXPECT_NEAR(rivo.logReferenceState(15.4, 99.0, 15.2, 0), sphereLogReference(15.4, 15.2, rg), 1e-12);
    // The given radius (flag 1).
    EXPECT_NEAR(rivo.logReferenceState(6.3, 11.0, 14.0, 1), sphereLogReference(6.3, 14.0, 11.0), 1e-12);
    // Flag 0 caches per 0.05 A: 10.01 A reads the entry of 10.0 A.
    EXPECT_EQ(rivo.logReferenceState(10.01, 0, 15.2, 0), rivo.logReferenceState(10.0, 0, 15.2, 0));
    EXPECT_EQ(rivo.ref_cache[2 * 200], rivo.logReferenceState(10.0, 0, 15.2, 0));
    rivo.ref_cache[2 * 160] = 42.0;  // entry of 8.0 A
    EXPECT_EQ(rivo.logReferenceState(8.0, 0, 15.2, 0), 42.0);
    // A cached 0 is an empty entry: computed again, and stored.
    rivo.ref_cache[2 * 160] = 0.0;
    EXPECT_NEAR(rivo.logReferenceState(8.0, 0, 15.2, 0), sphereLogReference(8.0, 15.2, rg), 1e-12);
    EXPECT_NE(rivo.ref_cache[2 * 160], 0.0);
    // Flag 1 neither reads nor writes the cache.
    rivo.ref_cache[2 * 120] = 42.0;  // 6.0 A
    EXPECT_NEAR(rivo.logReferenceState(6.0, 11.0, 14.0, 1), sphereLogReference(6.0, 14.0, 11.0), 1e-12);
    EXPECT_EQ(rivo.ref_cache[2 * 120], 42.0);
}

TEST(PairEnergyReference, UndefinedReferenceIsCappedWithOneWarningPerDecoy) {
    ConstantModel m(100);
    RIVO& rivo = m.rivo();
    CapturedStreams cap;
    // A radius of 0 (all CA atoms missing) and one too small for the cutoff.
    EXPECT_EQ(rivo.logReferenceState(5.0, 0.0, 14.0, 1), std::numeric_limits<double>::infinity());
    EXPECT_EQ(rivo.logReferenceState(15.4, 2.0, 14.0, 1), std::numeric_limits<double>::infinity());
    EXPECT_EQ(countOccurrences(cap.err(), "WARNING: RIVO reference state undefined"), 1u) << cap.err();
    rivo.reset(-1, -1, {});  // the next decoy
    rivo.logReferenceState(5.0, 0.0, 14.0, 1);
    EXPECT_EQ(countOccurrences(cap.err(), "WARNING: RIVO reference state undefined"), 2u);
    // A pair scored against it gets the forbidden value (its cache is not
    // filled: it reads 0, and the reference alone counts).
    EXPECT_EQ(rivo.CalculateConditionalPairEnergyS12(0, 40, 5.2, 0.0, 3, 0, 0, 2, 0), rivo.forbidden_value);
}

TEST(PairEnergy, SphereReferenceBandTableAndCap) {
    ConstantModel m(100);
    // Separation 22 and more: the sphere at the reference distance.
    for (double d : {3.0, 4.5, 7.9, 12.0, 14.99, 16.0, 40.0})
        EXPECT_NEAR(m.energy(10, 40, d), m.sphereEnergy(d), 1e-12) << d;
    EXPECT_NEAR(m.energy(10, 32, 9.5), m.sphereEnergy(9.5), 1e-12);  // separation 22
    // Separation 21 (L = 100): band table 1, row 15.
    for (double d : {4.5, 9.5, 16.0})
        EXPECT_NEAR(m.energy(10, 31, d), m.capped(distanceLabelOf(d), bandLogReference(100, 21, distanceLabelOf(d))), 1e-12);
    // Separation 6 of a short protein: band 0, row 0, a row given as data.
    ConstantModel small(40);
    EXPECT_NEAR(small.energy(0, 6, 9.2), small.capped(5, std::log(0.31484)), 1e-12);
    // The bands change between 65 and 66 residues (and between 119/120,
    // 199/200).
    for (int L : {65, 66, 119, 120, 199, 200}) {
        ConstantModel band(L);
        for (int sep : {6, 13, 21})
            EXPECT_NEAR(band.energy(2, 2 + sep, 9.5), band.capped(5, bandLogReference(L, sep, 5)), 1e-12)
                << "L " << L << " separation " << sep;
    }
    // The cap: a forbidden value below every energy.
    m.rivo().forbidden_value = -5.0;
    EXPECT_EQ(m.energy(10, 40, 9.5), -5.0);
}

TEST(PairEnergy, SubFunctionThreeReferencesFarPairsByTheDecoyRadius) {
    // Beyond 14 A the reference distance is max(1.28 rg, 14.5), taken
    // unrounded; the sphere itself keeps the protein's expected radius.
    ConstantModel m(150);
    RIVO& rivo = m.rivo();
    const double cutoff = pairCutoff(150), R = expectedRadius(150);
    struct Case {
        double d, rg, reference;
    };
    const Case cases[] = {
        {16.0, 11.5, 1.28 * 11.5},  // 14.72: the density below the cutoff
        {16.0, 5.0, 14.5},          // 6.4: the floor
        {14.5, 0.0, 14.5},
        {13.0, 11.5, 13.0},         // 14 A or less: d itself
        {30.0, 30.0, 1.28 * 30.0},  // beyond the cutoff: the tail
    };
    for (const Case& c : cases) {
        const double ref = sphereLogReference(c.reference, cutoff, R);
        EXPECT_NEAR(rivo.CalculatePairEnergyS12(0, 40, c.d, c.rg, 3, 0, 0), m.capped(distanceLabelOf(c.d), ref), 1e-12)
            << "d " << c.d << " rg " << c.rg;
    }
    // 14.72 and 14.5 lie in different reference bins: the radius counts.
    EXPECT_NE(rivo.CalculatePairEnergyS12(0, 40, 16.0, 11.5, 3, 0, 0), rivo.CalculatePairEnergyS12(0, 40, 16.0, 5.0, 3, 0, 0));
}

TEST(PairEnergy, EarlyZeros) {
    // Residues 10 and 21 in one helix: 0 (separation 11); 0 and 30 apart
    // in two helices count.
    ConstantModel helix(60, std::string(25, 'H') + "CCCCC" + std::string(30, 'H'));
    helix.rivo().model_type = kFreeModeling;
    EXPECT_EQ(helix.energy(10, 21, 9.5), 0.0);
    EXPECT_NE(helix.energy(10, 22, 16.0), 0.0);  // separation 12: the limit is 11
    // Model type 1: a coil residue gives 0; with type 2 it counts.
    ConstantModel mixed(60, "HHHHHCCCCC");
    mixed.rivo().model_type = kTemplateBased;
    EXPECT_EQ(mixed.energy(0, 45, 16.0), 0.0);  // 45 is coil
    EXPECT_NE(mixed.energy(0, 40, 16.0), 0.0);  // both helix
    mixed.rivo().model_type = kFreeModeling;
    EXPECT_NE(mixed.energy(0, 45, 16.0), 0.0);
    // Pairs the model does not predict, and positions past the feature file.
    ConstantModel m(30);
    EXPECT_EQ(m.energy(3, 7, 9.5), 0.0);   // 4 apart: not in the pair list
    EXPECT_EQ(m.energy(3, 30, 9.5), 0.0);  // position 30 of 30
    EXPECT_EQ(m.energy(40, 3, 9.5), 0.0);
    m.rivo().model_type = kAlignment;
    EXPECT_EQ(m.energy(45, 3, 9.5), 0.0);  // no label read past the end
}

TEST(PairEnergy, CompositionRulesByLengthAndLabel) {
    // Every pair decodes to the most likely label; the factor applied to
    // the capped energy of a pair in label y, worked out from the rules:
    //  - scores rising to label 11: only h11 is non-zero, so
    //    (h5+h6+h7)/pairs = 0, (h8+h9+h10)/L = 0 and the label-11 ratio is 0;
    //  - scores peaking at label 9: (h8+h9+h10)/L and the label-11 ratio
    //    are large, (h5+h6+h7) = 0;
    //  - scores peaking at label 6: (h5+h6+h7)/pairs = 100 %.
    std::vector<double> peak9(12, 0.0), peak6(12, 0.0);
    peak9[9] = 2.0;
    peak6[6] = 2.0;
    struct Case {
        int L;
        const std::vector<double>* scores;
        int factors[12];
    };
    const std::vector<double> rising = risingScores();
    const Case cases[] = {
        //                 y: 0  1   2  3  4   5   6   7   8   9 10  11
        {40, &rising, {0, -1, -1, 0, 0, -1, -1, -1, -1, -1, 0, 1}},
        {44, &rising, {0, -1, -1, 0, 0, -1, -1, -1, -1, -1, 0, 1}},
        {45, &rising, {0, 1, 1, 0, 0, -1, -1, -1, -1, -1, 0, 1}},   // labels 1, 2 keep E from 45
        {46, &rising, {0, 1, 1, 0, 0, -1, -1, -1, 0, 0, 0, -1}},    // 8, 9 dropped and 11 negated from 46
        {49, &rising, {0, 1, 1, 0, 0, -1, -1, -1, 0, 0, 0, -1}},
        {50, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1}},       // 5 .. 7 not negated from 50
        {59, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, -1}},
        {60, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, -1}},       // 10 kept from 60
        {89, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, -1}},
        {90, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},        // 11 kept from 90
        {100, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {145, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {146, &rising, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // 146 .. 299: no rule
        {200, &rising, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {299, &rising, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {300, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {350, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {400, &rising, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {401, &rising, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},  // beyond 400: no rule
        {60, &peak9, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},    // r >= 0.03 but L <= 65
        {65, &peak9, {0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 1, 1}},
        {66, &peak9, {0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {100, &peak9, {0, 1, 1, 0, 0, 0, 0, 0, 1, 1, 1, 1}},
        {49, &peak6, {0, 1, 1, 0, 0, -1, -1, -1, 0, 0, 0, -1}},
        {50, &peak6, {0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 0, -1}},
        {60, &peak6, {0, 1, 1, 0, 0, 1, 1, 1, 0, 0, 1, -1}},
    };
    for (const Case& c : cases) {
        ConstantModel m(c.L, "C", *c.scores);
        for (int type : {kModelTypeUnset, kFreeModeling}) {
            m.rivo().model_type = type;
            for (int y = 0; y < 12; ++y) {
                const double d = distanceOf(y);
                const double E0 = m.sphereEnergy(d);
                const double expected = type == kModelTypeUnset ? E0 : c.factors[y] * E0;
                EXPECT_NEAR(m.energy(0, 25, d), expected, 1e-12) << "L " << c.L << " type " << type << " label " << y;
            }
        }
    }
}

TEST(PairEnergy, NegativeNeffUsesTable14) {
    // ALA (type 0) and TRP (type 17) sit in rows 0 and 18 of table14.
    std::string line = "ALA TRP";
    for (int k = 1; k <= 13; ++k) line += " " + std::to_string(k % 4 == 0 ? 0 : k);
    line += " 250\n";
    ConstantModel m(100, "C", risingScores(), RivoProfile::strucscore(), {{"config/table14", line}}, -5.0);
    ASSERT_LT(m.rivo().neff, 0);
    const double rg = expectedRadius(100);
    // 9.5 A: w = 9, element 6 = t7 = 7; 16 A: w = 15, element 12 = t13 = 13;
    // 7.2 A: w = 7, element 4 = t5 = 5; 11.0 A: element 8 = t9 = 9; 10.0:
    // element 7 = t8 = 0 gives 10.
    const std::pair<double, double> cases[] = {{9.5, 7}, {16.0, 13}, {7.2, 5}, {11.0, 9}};
    for (const auto& c : cases) {
        const double ref = sphereLogReference(referenceDistance(c.first), 15.2, rg);
        EXPECT_NEAR(m.energy(0, 30, c.first, 4, 0, 17), std::min(ref - std::log(c.second), 10.0), 1e-12) << c.first;
        EXPECT_NEAR(m.energy(0, 30, c.first, 4, 17, 0), std::min(ref - std::log(c.second), 10.0), 1e-12);
    }
    EXPECT_EQ(m.energy(0, 30, 10.0, 4, 0, 17), 10.0);
    EXPECT_EQ(m.energy(0, 30, 10.0, 4, 0, 3), 10.0);  // no line: 0
    // rivoscore's model has no table14.
    ConstantModel r(100, "C", risingScores(), RivoProfile::rivoscore(), {{"config/table14", line}}, -5.0);
    EXPECT_NEAR(r.energy(0, 30, 9.5, 4, 0, 17), r.sphereEnergy(9.5), 1e-12);
}

TEST(PairEnergy, RivoscoreRescalesFarPairsOfUntypedModels) {
    // Label 11 likely: -ln P(11) is small and the tail reference negative,
    // so the energy at 15.4 A is negative; a higher cap keeps it positive.
    std::vector<double> scores(12, 0.0);
    scores[11] = 4.0;
    ConstantModel m(100, "C", scores, RivoProfile::rivoscore());
    const double E = m.sphereEnergy(16.0);
    ASSERT_LT(E, 0);
    const std::pair<double, double> negative[] = {{16.0, E / 10}, {17.9, E / 10}, {18.0, E / 20},
                                                  {24.9, E / 20}, {25.0, 0.01},    {15.9, E}};
    for (const auto& c : negative) EXPECT_NEAR(m.energy(0, 30, c.first, 4), c.second, 1e-12) << c.first;
    std::vector<double> unlikely(12, 0.0);
    unlikely[0] = 4.0;
    ConstantModel u(100, "C", unlikely, RivoProfile::rivoscore());
    u.rivo().forbidden_value = 50;
    const double F = u.sphereEnergy(16.0);
    ASSERT_GT(F, 0);
    const std::pair<double, double> positive[] = {{16.0, F * 1.02}, {18.0, F * 1.05}, {21.9, F * 1.05}, {22.0, F * 1.1}};
    for (const auto& c : positive) EXPECT_NEAR(u.energy(0, 30, c.first, 4), c.second, 1e-12) << c.first;
    // Far pairs are left out of the statistics; strucscore does not rescale.
    EXPECT_EQ(u.seq().energy_by_distance[15], 0.0);
    ConstantModel s(100, "C", unlikely);
    s.rivo().forbidden_value = 50;
    EXPECT_NEAR(s.energy(0, 30, 22.0, 4), F, 1e-12);
    EXPECT_NEAR(s.seq().energy_by_distance[15], F, 1e-12);
}

TEST(PairEnergyStatistics, ConfusionTablesCountsAndTheirReport) {
    ConstantModel m(100);
    RIVO& rivo = m.rivo();
    rivo.reset(1, 100, std::vector<int>(100, 1));
    const double e1 = m.energy(0, 30, 4.5);   // label 0, decoded 11
    const double e2 = m.energy(1, 40, 16.0);  // label 11
    const double e3 = m.energy(2, 50, 3.0);   // label 0
    SEQUENCE& seq = m.seq();
    EXPECT_EQ(seq.confusion_counts[11][0], 2);
    EXPECT_EQ(seq.confusion_counts[11][11], 1);
    EXPECT_NEAR(seq.confusion_energies[11][0], e1 + e3, 1e-12);
    EXPECT_EQ(rivo.energy_pair_count, 2);
    EXPECT_EQ(rivo.decoded_pair_count, 0);  // decoded 11: not a distance label
    EXPECT_NEAR(seq.energy_by_distance[4], e1 + e3, 1e-12);  // 4.5 A and 3 A (referenced at 4)
    EXPECT_NEAR(seq.energy_by_distance[15], e2, 1e-12);
    // A decoded label of 5: |d - 9.5| counts; a decoded -1 counts nowhere.
    seq.pred_label[seq.pair_index[3 * 100 + 60]] = 5;
    seq.pred_label[seq.pair_index[4 * 100 + 60]] = -1;
    m.energy(3, 60, 8.25);
    m.energy(4, 60, 8.25);
    EXPECT_EQ(rivo.decoded_pair_count, 1);
    EXPECT_NEAR(rivo.decoded_error_sum, 1.25, 1e-12);
    EXPECT_EQ(seq.confusion_counts[5][4], 1);

    CapturedStreams cap;
    rivo.range_start = 1;
    rivo.range_end = 9999;
    rivo.printConfusionMatrix(0.0);
    char expected[512];
    double column0 = e1 + e3, column11 = e2, column4 = seq.confusion_energies[5][4];
    std::snprintf(expected, sizeof expected,
                  "\nConfusion Matrix: min(9999,100)-1+1=100\n%6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f %6.2f "
                  "%6.2f %6.2f %6.2f | %6.2f\n!",
                  column0, 0.0, 0.0, 0.0, column4, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, column11, column0 + column4 + column11);
    EXPECT_EQ(cap.err(), expected);
    EXPECT_EQ(seq.energy_by_distance[4], 0.0);
    EXPECT_EQ(rivo.decoded_pair_count, 0);
    EXPECT_EQ(rivo.decoded_error_sum, 0.0);
    EXPECT_EQ(seq.confusion_counts[11][0], 2);  // cleared by reset, not here
    rivo.reset(1, 100, {});
    EXPECT_EQ(seq.confusion_counts[11][0], 0);
}

TEST(PairEnergyBackboneCache, FillSetsTheErrorFormatAndDependsOnSubFunction) {
    struct Case {
        const RivoProfile* profile;
        int subFunction;
        double weight;
        bool fills;
    };
    const Case cases[] = {
        {&RivoProfile::strucscore(), 4, 1.0, true},  {&RivoProfile::strucscore(), 9, 1.0, false},
        {&RivoProfile::strucscore(), 12, 1.0, true}, {&RivoProfile::rivoscore(), 12, 1.0, false},
        {&RivoProfile::rivoscore(), 4, 1.0, true},   {&RivoProfile::strucscore(), 4, 0.0, false},
    };
    for (const Case& c : cases) {
        ConstantModel m(40, "C", risingScores(), *c.profile);
        m.rivo().conditional_backbone_weight = c.weight;
        CapturedStreams cap;
        std::cerr << std::defaultfloat << std::setprecision(6);
        m.energy(0, 20, 9.0, c.subFunction);
        EXPECT_EQ(m.seq().backboneFlag(0, 20), c.fills) << c.subFunction;
        EXPECT_EQ(m.seq().backboneFlag(20, 0), c.fills);
        std::cerr << 1.5;
        const bool fixed4 = c.fills && c.profile == &RivoProfile::strucscore();
        EXPECT_EQ(cap.err(), fixed4 ? "1.5000" : "1.5") << c.subFunction;
        std::cerr << std::defaultfloat << std::setprecision(6);
    }
}

TEST(ConditionalPairEnergy, BinsReferenceCacheAndCaps) {
    // cond_all_atomCa1: ALA-ALA O against CA holds c(r, t) = 2 + t percent
    // for every label: the pair's backbone probability in bin t is
    // (2 + t) / 100 whatever the prediction.
    const std::string table = condAllAtomLine(0, 2, 0, 0, [](int, int t) { return 2.0 + t; });
    ConstantModel m(100, "C", risingScores(), RivoProfile::strucscore(), {{"config/cond_all_atomCa1", table}});
    RIVO& rivo = m.rivo();
    rivo.forbidden_value = 50;
    m.energy(0, 30, 9.0, 4);  // fills the pair's cache
    const double rg = 12.0;
    auto cond = [&](double d) { return rivo.CalculateConditionalPairEnergyS12(0, 30, d, rg, 4, 0, 0, 2, 0); };
    auto expected = [&](double d, int t) {
        return sphereLogReference(d > 15 ? 15.4 : d, backboneCutoff(100), rg) - std::log((2.0 + t) / 100);
    };
    rivo.model_type = kModelTypeUnset;  // no bin rule
    EXPECT_EQ(cond(2.4), 0.0);
    EXPECT_EQ(cond(2.7), 50.0);  // bin 0 with a cached value: the cap
    for (double d : {3.1, 5.2, 9.9, 14.2, 15.0, 17.0, 30.0}) {
        const int t = std::min(static_cast<int>(2 * (d - 2.5)), 25);
        EXPECT_NEAR(cond(d), expected(d, t), 1e-12) << d;
    }
    // A cache holding no probability (kinds without a line) gives 0; a pair
    // whose cache was never filled reads 0 and gives the reference alone.
    EXPECT_EQ(rivo.CalculateConditionalPairEnergyS12(0, 30, 9.9, rg, 4, 0, 0, 3, 3), 0.0);
    EXPECT_NEAR(rivo.CalculateConditionalPairEnergyS12(1, 31, 9.9, rg, 4, 0, 0, 2, 0),
                sphereLogReference(9.9, backboneCutoff(100), rg), 1e-12);
    EXPECT_EQ(rivo.CalculateConditionalPairEnergyS12(0, 3, 9.9, rg, 4, 0, 0, 2, 0), 0.0);    // not in the pair list
    EXPECT_EQ(rivo.CalculateConditionalPairEnergyS12(0, 130, 9.9, rg, 4, 0, 0, 2, 0), 0.0);  // past the end
    // The cap.
    rivo.forbidden_value = 1.0;
    EXPECT_EQ(cond(9.9), std::min(expected(9.9, 14), 1.0));
    // A negative cap bounds the missing value's 0 as well.
    rivo.forbidden_value = -1.0;
    EXPECT_EQ(rivo.CalculateConditionalPairEnergyS12(0, 30, 9.9, rg, 4, 0, 0, 3, 3), -1.0);
    EXPECT_EQ(cond(9.9), std::min(expected(9.9, 14), -1.0));
    rivo.forbidden_value = 50;

    // Typed models drop bins by the decoded labels (every pair decoded to
    // 11 here): bins 0, 1, 5, 6, 7 .. 11 (no label 5-7), 12 .. 24; bin 25
    // counts for L > 75; bins 2, 3 and 4 always count.
    rivo.model_type = kFreeModeling;
    EXPECT_EQ(cond(2.7), 0.0);
    for (double d : {3.6, 4.1, 4.9}) EXPECT_NEAR(cond(d), expected(d, static_cast<int>(2 * (d - 2.5))), 1e-12) << d;
    for (double d : {3.0, 5.2, 6.1, 9.9, 14.2}) EXPECT_EQ(cond(d), 0.0) << d;
    EXPECT_NEAR(cond(17.0), expected(17.0, 25), 1e-12);
    // Sub-function 10 keeps every bin.
    EXPECT_NEAR(rivo.CalculateConditionalPairEnergyS12(0, 30, 9.9, rg, 10, 0, 0, 2, 0), expected(9.9, 14), 1e-12);
}

TEST(ConditionalPairEnergy, OneElementAndAlignmentModels) {
    // Residues 10 and 21 of one helix: the pair energy gives 0 (11 apart)
    // but the conditional one does not (its limit is 9); 10 and 19 are 0.
    ConstantModel helix(60, std::string(30, 'H') + std::string(30, 'C'));
    RIVO& rivo = helix.rivo();
    rivo.forbidden_value = 50;
    EXPECT_EQ(helix.energy(10, 21, 9.5), 0.0);
    EXPECT_NE(rivo.CalculateConditionalPairEnergyS12(10, 21, 16.0, 12.0, 3, 0, 0, 2, 0), 0.0);
    EXPECT_EQ(rivo.CalculateConditionalPairEnergyS12(10, 19, 16.0, 12.0, 3, 0, 0, 2, 0), 0.0);
    // Model type 1: a coil residue's conditional energy is still computed
    // (from an unfilled cache); model type 3 gives 0.
    rivo.model_type = kTemplateBased;
    EXPECT_EQ(helix.energy(10, 40, 16.0), 0.0);
    EXPECT_NE(rivo.CalculateConditionalPairEnergyS12(10, 40, 16.0, 12.0, 10, 0, 0, 2, 0), 0.0);
    rivo.model_type = kAlignment;
    EXPECT_EQ(rivo.CalculateConditionalPairEnergyS12(10, 40, 16.0, 12.0, 10, 0, 0, 2, 0), 0.0);
}

}  // namespace
