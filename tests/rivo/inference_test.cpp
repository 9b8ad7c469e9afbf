// The RIVO model's pairwise inference, end to end from files written in
// the model's formats, against hand-computed values and a naive evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "rivo_fixtures.h"
#include "rivo_model.h"
#include "sequence.h"
#include "test_support.h"

using namespace rivo_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {


TEST(RivoInference, AllZeroModelGivesEveryLabelOneTwelfth) {
    ModelSizes s;
    LoadedModel m(s, std::vector<double>(static_cast<std::size_t>(s.weightCount()), 0.0), 8, randomFeatures(3));
    // Pairs at separation 6 or more of 8 residues: (0,6) (0,7) (1,7).
    // Every label score is 0, so each probability is 1/12 = 8.3333 %.
    std::string row = "";
    for (int y = 0; y < 12; ++y) row += "8.3333 ";
    EXPECT_EQ(m.predict(11), "0 6 " + row + "\n0 7 " + row + "\n1 7 " + row + "\n");
    EXPECT_EQ(m.seq().len_contact, 3);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(m.seq().logZ(k), std::log(12.0), 1e-12);
}

// Weights of one unit on the feature just before the split of its sum
// (feature hw + D/2 - 2, the first value of the second residue's window)
// are zeroed here: that feature is cached with the first residue, a case of
// its own below.
std::vector<double> weightsWithoutSplitFeature(const ModelSizes& s, unsigned seed) {
    std::vector<double> w = randomWeights(s, seed);
    const int split = s.hw() + s.features() / 2 - 1;
    for (int h = 0; h < s.gates2; ++h) w[s.ifs() + h * s.features() + split - 1] = 0.0;
    return w;
}

TEST(RivoInference, NonUniformModelMatchesNaiveEvaluation) {
    ModelSizes s;
    s.gates = 3;
    s.gates2 = 4;
    s.window = 5;
    s.perPosition = 6;
    const int L = 13;
    const std::vector<double> w = weightsWithoutSplitFeature(s, 11);
    const FeatureValue value = randomFeatures(5);
    LoadedModel m(s, w, L, value);
    m.predict(11);
    const NaiveModel naive = NaiveModel(s, w, L, value);
    SEQUENCE& seq = m.seq();
    ASSERT_EQ(seq.len_contact, (L - 6) * (L - 5) / 2);
    double spread = 0.0;
    for (int k = 0; k < seq.len_contact; ++k) {
        const std::vector<double> expected = naive.probabilities(seq.pair_first[k], seq.pair_second[k]);
        for (int y = 0; y < 12; ++y) {
            EXPECT_NEAR(m.probability(y, k), expected[y], 1e-12) << "pair " << k << " label " << y;
            spread = std::max(spread, std::fabs(expected[y] - 1.0 / 12));
        }
    }
    EXPECT_GT(spread, 0.01);  // the model is far from uniform
}

TEST(RivoInference, FeatureBeforeTheSplitIsCachedWithTheFirstResidue) {
    ModelSizes s;
    s.gates = 1;
    s.gates2 = 1;
    const int L = 10;
    // Only unit 0's weight on feature split - 1 (value 0 of the second
    // residue's window, position j - hw) is non-zero.
    std::vector<double> w(static_cast<std::size_t>(s.weightCount()), 0.0);
    const int split = s.hw() + s.features() / 2 - 1;
    w[s.ifs() + split - 1] = 1.0;
    LoadedModel m(s, w, L, [](int p, int v) { return v == 0 ? 0.1 * p : 0.5; });
    m.predict(11);
    SEQUENCE& seq = m.seq();
    auto unit = [&](int i, int j) { return seq.GetGateOutput2(0, seq.pair_index[i * L + j]); };
    auto logistic = [](double t) { return 1.0 / (1.0 + std::exp(-t)); };
    // (0, 6) is residue 0's first pair: its part holds position 5's value,
    // and every later pair of residue 0 reuses it.
    EXPECT_DOUBLE_EQ(unit(0, 6), logistic(0.5));
    EXPECT_DOUBLE_EQ(unit(0, 9), logistic(0.5));
    // Residue 1's first pair is (1, 7): position 6.
    EXPECT_DOUBLE_EQ(unit(1, 7), logistic(0.6));
    EXPECT_DOUBLE_EQ(unit(1, 9), logistic(0.6));
}

TEST(RivoInference, NoSecondLayerGivesHalfFromEveryFirstLayerUnit) {
    ModelSizes s;
    s.gates2 = 0;
    CapturedStreams cap;
    LoadedModel m(s, randomWeights(s, 2), 8, randomFeatures(1));
    m.predict(11);
    for (int k = 0; k < m.seq().len_contact; ++k)
        for (int g = 0; g < s.gates; ++g) EXPECT_EQ(m.seq().GetGateOutput(g, k), 0.5);
    // The empty second-layer tables are reported and the prediction goes on.
    EXPECT_NE(m.err.find(" ERROR: ScoreMatrix(buffer2)-resize()0 rows; 3 cols."), std::string::npos) << m.err;
}

TEST(RivoInference, EqualScoresGiveLogZOfScorePlusLogLabels) {
    ModelSizes s;
    std::vector<double> w(static_cast<std::size_t>(s.weightCount()), 0.0);
    for (int k = 0; k < s.gateLinkStart(); ++k) w[k] = 0.75;
    LoadedModel m(s, w, 8, randomFeatures(4));
    m.predict(11);
    // Every gate is logistic(0) = 0.5, so every label scores 2 * 0.5 * 0.75.
    for (int k = 0; k < m.seq().len_contact; ++k) {
        EXPECT_DOUBLE_EQ(m.seq().forward(5, k), 0.75);
        EXPECT_NEAR(m.seq().logZ(k), 0.75 + std::log(12.0), 1e-12);
    }
}

TEST(RivoInference, RivoscoreProfileEndsTheRunOnAnEmptyPairList) {
    ModelSizes s;
    const std::vector<double> w(static_cast<std::size_t>(s.weightCount()), 0.0);
    LoadedModel strucscore(s, w, 5, randomFeatures(1));
    EXPECT_EQ(strucscore.predict(11), "");  // no pair 6 apart in 5 residues
    EXPECT_NE(strucscore.err.find("ScoreMatrix(buffer2)-resize()3 rows; 0 cols."), std::string::npos);

    LoadedModel rivoscore(s, w, 5, randomFeatures(1), RivoProfile::rivoscore());
    CapturedStreams cap;
    EXPECT_THROW(rivoscore.seq().PredictDistances(11), ScoreMatrixError);
    EXPECT_NE(cap.err().find(" ERROR: ScoreMatrix(buffer2)-resize() 3 rows; 0 cols."), std::string::npos);
}

// A model filled by hand (no files) for the pair list and feature layout.
struct HandModel {
    explicit HandModel(int length, int window = 3, int perPosition = 5) {
        model.window_size = window;
        model.dim_one_pos = perPosition;
        model.dim_features = 2 * (window / 2) + 2 * window * perPosition + 4;
        model.num_labels = 12;
        model.num_gates2 = 1;
        model.range_start = 1;
        model.range_end = length;
        model.residue_mask.assign(static_cast<std::size_t>(length), 1);
        model.sequence.reset(new SEQUENCE(length, &model, " hand#"));
        model.sequence->features.assign(length, perPosition);
        for (int p = 0; p < length; ++p)
            for (int v = 0; v < perPosition; ++v) model.sequence->features[p][v] = 1 + p + 0.01 * v;
    }
    std::vector<std::pair<int, int>> pairs(int minSep) {
        CapturedStreams cap;
        model.sequence->makeFeatures(minSep);
        std::vector<std::pair<int, int>> out;
        for (int k = 0; k < model.sequence->len_contact; ++k)
            out.emplace_back(model.sequence->pair_first[k], model.sequence->pair_second[k]);
        return out;
    }
    RIVO model;
};

TEST(RivoInference, PairListsByLengthSeparationMaskRangeAndMode) {
    typedef std::vector<std::pair<int, int>> Pairs;
    struct Case {
        int length, minSep, rangeStart, rangeEnd, paramMode;
        std::vector<int> masked;
        Pairs expected;
    };
    const Case cases[] = {
        {10, 6, 1, 10, 0, {}, {{0, 6}, {0, 7}, {0, 8}, {0, 9}, {1, 7}, {1, 8}, {1, 9}, {2, 8}, {2, 9}, {3, 9}}},
        // Both orders asked for, but u stops at 3 and 3 - 6 < 0: no reverse pair.
        {10, 6, 1, 10, 1, {}, {{0, 6}, {0, 7}, {0, 8}, {0, 9}, {1, 7}, {1, 8}, {1, 9}, {2, 8}, {2, 9}, {3, 9}}},
        {10, 6, 1, 10, 0, {0, 8}, {{1, 7}, {1, 9}, {2, 9}, {3, 9}}},
        {10, 2, 3, 8, 0, {}, {{2, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 5}, {3, 6}, {3, 7}, {4, 6}, {4, 7}, {5, 7}}},
        // A negative start counts from the first residue; an end past L stops at L.
        {8, 6, -5, 99, 0, {}, {{0, 6}, {0, 7}, {1, 7}}},
        {8, 6, 1, 0, 0, {}, {}},
        // Reverse pairs (u, i) follow u's forward pairs, down to position 0.
        {14, 6, 1, 14, 1, {}, {{0, 6},  {0, 7},  {0, 8},  {0, 9},  {0, 10}, {0, 11}, {0, 12}, {0, 13}, {1, 7},
                               {1, 8},  {1, 9},  {1, 10}, {1, 11}, {1, 12}, {1, 13}, {2, 8},  {2, 9},  {2, 10},
                               {2, 11}, {2, 12}, {2, 13}, {3, 9},  {3, 10}, {3, 11}, {3, 12}, {3, 13}, {4, 10},
                               {4, 11}, {4, 12}, {4, 13}, {5, 11}, {5, 12}, {5, 13}, {6, 12}, {6, 13}, {6, 0},
                               {7, 13}, {7, 1},  {7, 0}}},
        // ... whatever the range.
        {14, 6, 7, 14, 1, {}, {{6, 12}, {6, 13}, {6, 0}, {7, 13}, {7, 1}, {7, 0}}},
    };
    for (const Case& c : cases) {
        HandModel hand(c.length);
        hand.model.range_start = c.rangeStart;
        hand.model.range_end = c.rangeEnd;
        hand.model.sequence->param_mode = c.paramMode;
        for (int p : c.masked) hand.model.residue_mask[p] = 0;
        EXPECT_EQ(hand.pairs(c.minSep), c.expected) << "L=" << c.length << " minSep=" << c.minSep;
    }
}

TEST(RivoInference, PairIndexOfForwardAndReversePairs) {
    HandModel ten(10);
    ten.pairs(6);
    EXPECT_EQ(ten.model.sequence->pair_index[9 * 10 + 3], 9);  // (3, 9) seen from 9
    EXPECT_EQ(ten.model.sequence->pair_index[3 * 10 + 9], 9);
    EXPECT_EQ(ten.model.sequence->pair_index[3 * 10 + 8], -1);

    HandModel twenty(20);
    twenty.model.sequence->param_mode = 1;
    const auto pairs = twenty.pairs(6);
    SEQUENCE& seq = *twenty.model.sequence;
    // Residue 6's forward pairs (6,12) .. (6,19) are followed by (6,0).
    const int first = seq.pair_index[6 * 20 + 12];
    for (int c = 12; c < 20; ++c) EXPECT_EQ(pairs[first + c - 12], std::make_pair(6, c));
    EXPECT_EQ(pairs[first + 8], std::make_pair(6, 0));
    EXPECT_EQ(seq.pair_index[6 * 20 + 0], first + 8);
    EXPECT_EQ(seq.pair_index[0 * 20 + 6], 0);  // keeps the forward pair (0, 6)
}

TEST(RivoInference, FeatureLayoutOfAPairAtTheChainStart) {
    HandModel hand(25, 15, 5);  // hw = 7, D = 14 + 150 + 4 = 168
    hand.pairs(20);
    const SEQUENCE& seq = *hand.model.sequence;
    ASSERT_EQ(seq.pair_first[0], 0);
    ASSERT_EQ(seq.pair_second[0], 20);
    const int D = 168;
    EXPECT_EQ(seq.getFeatures(0, 0), 1.0);  // residue 0 is position 0 from the start
    for (int a = 1; a < 7; ++a) EXPECT_EQ(seq.getFeatures(0, a), 0.0);
    // Residue 20 of 25 is the 5th from the end: indicator 14 - 5 = 9.
    for (int a = 7; a < 14; ++a) EXPECT_EQ(seq.getFeatures(0, a), a == 9 ? 1.0 : 0.0) << a;
    // Window of residue 0: positions -7 .. -1 are all zero (bias included),
    // position 0 starts at feature 14 + 7 * 5.
    for (int a = 14; a < 14 + 35; ++a) EXPECT_EQ(seq.getFeatures(0, a), 0.0) << a;
    EXPECT_EQ(seq.getFeatures(0, 49), 1.0);
    EXPECT_EQ(seq.getFeatures(0, 53), 1.04);
    // Window of residue 20 starts at position 13.
    EXPECT_EQ(seq.getFeatures(0, 14 + 75), 14.0);
    EXPECT_EQ(seq.getFeatures(0, D - 4), 1.0);
    EXPECT_DOUBLE_EQ(seq.getFeatures(0, D - 3), 2.2 * std::pow(25.0, 0.38) / 10);
    EXPECT_EQ(seq.getFeatures(0, D - 2), 20.0);
    EXPECT_DOUBLE_EQ(seq.getFeatures(0, D - 1), (20 + 1e-6) / 25);
}

TEST(RivoInference, SecondaryStructureClassesAndElementsFromTheFeatures) {
    HandModel hand(6);
    // Coil, helix, strand columns: ties for the largest value give strand.
    const double rows[6][3] = {{0.6, 0.2, 0.2}, {0.1, 0.8, 0.1}, {0.2, 0.7, 0.1},
                               {0.4, 0.4, 0.2}, {0.2, 0.2, 0.6}, {0.5, 0.5, 0.0}};
    for (int p = 0; p < 6; ++p)
        for (int v = 0; v < 3; ++v) hand.model.sequence->features[p][v] = rows[p][v];
    CapturedStreams cap;
    hand.model.sequence->makeFeatures(1);
    EXPECT_EQ(hand.model.sequence->ss_label, (std::vector<int>{0, 1, 1, 2, 2, 2}));
    EXPECT_EQ(cap.err(), "-1C:100H:100H:0B:0B:0B:\n");
    EXPECT_EQ(hand.model.sequence->constraints.getSSIdx(4), 0);
}

}  // namespace
