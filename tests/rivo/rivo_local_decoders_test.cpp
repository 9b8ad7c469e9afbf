// Decoders of the RIVO local model on a chain of two active labels and four
// positions, against the enumeration of all 16 label paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "local_fixtures.h"

using namespace local_fixtures;
using testing_support::CapturedStreams;

namespace {

// Checks the RIVO local model's decoders against brute force: with only labels 3 and 8 active over
// four positions, the fixture lists all 16 label paths and scores each one directly. Each label's
// per-position score is computed once, from the fixture weights and the made-up linear feature
// function `featureValue`. The partition, marginals, per-position MAP labels, Viterbi path and
// first-order sampler are each compared with sums or maxima over those paths. Energies, normalised
// emissions, accuracy counts and printed reports are also checked against the same scores.
double featureValue(int p, int v) { return 0.3 * p - 0.5 * v + 0.1; }

const int kLength = 4;
const int kLabels[2] = {3, 8};

class LocalDecoders : public ::testing::Test {
protected:
    // `m` is declared before `loaded`, so `weights(m)` fills it before the loaded model reads it.
    // Only labels 3 and 8 are scored; every other row of `score` stays zero.
    LocalDecoders() : m(sizes()), loaded(weights(m), kLength, featureValue) {
        for (int t = 0; t < kLength; ++t)
            for (int k : kLabels) score[k][t] = naiveLabelScore(m, featureValue, kLength, t, k);
    }
    static LocalSizes sizes() {
        LocalSizes s;
        s.gates = 1;
        return s;
    }
    static LocalWeights& weights(LocalWeights& w) {
        // Only transitions into and between 3 and 8 carry weight, so these are the two active
        // labels the enumeration covers.
        w.transition(-1, 3) = 0.2, w.transition(-1, 8) = -0.4;
        w.transition(3, 3) = 0.7, w.transition(3, 8) = -0.3;
        w.transition(8, 3) = 0.1, w.transition(8, 8) = 0.9;
        w.labelGate(3, 0) = 1.5, w.labelGate(8, 0) = -0.5;
        for (int f = 0; f < w.s.features(); ++f) w.gateInput(0, f) = 0.2 * f - 0.6;
        return w;
    }
    // Log-score of a path by the definition: first-position weight, then
    // transition weights, plus the label scores.
    double pathScore(const int* y) {
        double s = m.transition(-1, y[0]) + score[y[0]][0];
        for (int t = 1; t < kLength; ++t) s += m.transition(y[t - 1], y[t]) + score[y[t]][t];
        return s;
    }
    template <class F>
    void forEachPath(F f) {
        for (int code = 0; code < 16; ++code) {
            int y[kLength];
            // Bit t of `code` picks the label at position t: code 5 (binary 0101) gives 8, 3, 8,
            // 3.
            for (int t = 0; t < kLength; ++t) y[t] = kLabels[(code >> t) & 1];
            f(y);
        }
    }

    LocalWeights m;
    LoadedLocalModel loaded;
    double score[100][kLength] = {};
};

TEST_F(LocalDecoders, ScoresPartitionAndMarginalsMatchTheEnumeration) {
    RIVOLocalSEQUENCE& seq = loaded.model.sequence;
    EXPECT_NEAR(seq.ComputeScore(-1, 3, 0), m.transition(-1, 3) + score[3][0], 1e-12);
    EXPECT_NEAR(seq.ComputeScore(8, 3, 2), m.transition(8, 3) + score[3][2], 1e-12);
    seq.ComputeForward();
    seq.ComputeBackward();
    seq.CalcPartition();
    // Each path adds e^score to Z and to the marginal of every (label, position) it passes
    // through.
    double Z = 0.0, marginal[100][kLength] = {};
    forEachPath([&](const int* y) {
        const double w = std::exp(pathScore(y));
        Z += w;
        for (int t = 0; t < kLength; ++t) marginal[y[t]][t] += w;
    });
    EXPECT_NEAR(seq.partition, std::log(Z), 1e-10);
    for (int t = 0; t < kLength; ++t) {
        for (int k : kLabels) EXPECT_NEAR(seq.marginal(k, t), marginal[k][t] / Z, 1e-10) << k << " at " << t;
        EXPECT_EQ(seq.marginal(0, t), 0.0);  // an inactive label
    }
    // The most likely label per position.
    seq.MAP4Sampling();
    for (int t = 0; t < kLength; ++t)
        EXPECT_EQ(seq.decodedLabels[t], marginal[3][t] >= marginal[8][t] ? 3 : 8) << t;
}

TEST_F(LocalDecoders, ViterbiFindsTheBestPath) {
    RIVOLocalSEQUENCE& seq = loaded.model.sequence;
    double best = -1e300;
    std::vector<int> bestPath;
    forEachPath([&](const int* y) {
        const double s = pathScore(y);
        // The strict `>` keeps the earliest path in code order when scores tie.
        if (s > best) best = s, bestPath.assign(y, y + kLength);
    });
    seq.ComputeViterbi();
    EXPECT_EQ(seq.decodedLabels, bestPath);
}

TEST_F(LocalDecoders, SamplerDrawsByTheConditionalProbabilities) {
    RIVOLocal& model = loaded.model;
    // Position 2 between labels 3 (before) and 8 (after): label k has
    // weight e^(w(3,k) + score(k, 2) + w(k,8)).
    const double w3 = std::exp(m.transition(3, 3) + score[3][2] + m.transition(3, 8));
    // Only the terms that touch position 2 change with its label, so everything else cancels in
    // the ratio.
    const double w8 = std::exp(m.transition(3, 8) + score[8][2] + m.transition(8, 8));
    const double p3 = w3 / (w3 + w8);
    model.seedSampler(7, 8, 9);
    int threes = 0;
    const int draws = 4000;
    std::vector<int> first;
    for (int n = 0; n < draws; ++n) {
        std::vector<std::string> names = {"L3", "L3", "L3", "L8"};
        // Position 2 is redrawn with label 3 before it and label 8 after it.
        model.sample1order(names, 2, 2);
        if (model.pathLabels[2] == 3) ++threes;
        if (n < 20) first.push_back(model.pathLabels[2]);
        ASSERT_TRUE(model.pathLabels[2] == 3 || model.pathLabels[2] == 8);
    }
    // With 4000 draws the standard deviation is at most sqrt(0.25/4000) ≈ 0.008, so 0.03 allows
    // almost four of them.
    EXPECT_NEAR(static_cast<double>(threes) / draws, p3, 0.03);
    // A seed gives the same draws again.
    model.seedSampler(7, 8, 9);
    for (int x : first) {
        std::vector<std::string> names = {"L3", "L3", "L3", "L8"};
        model.sample1order(names, 2, 2);
        EXPECT_EQ(model.pathLabels[2], x);
    }
    // A name the label file does not hold leaves nothing to draw from.
    std::vector<std::string> unknown = {"L3", "nope", "L3", "L8"};
    model.sample1order(unknown, 2, 2);
    // The test expects the unknown name's position to be left at -1.
    EXPECT_EQ(model.pathLabels[1], -1);
}

TEST_F(LocalDecoders, ResidueEnergiesNormalisedEmissionsAndAccuracy) {
    RIVOLocal& model = loaded.model;
    const double bg3 = localBackgroundFrequencies()[3];
    {
        CapturedStreams cap;
        const double e = model.CaculateResidueEnergy(1, 3);
        // The energy is -ln of the emission factor over label 3's background frequency, and it is
        // printed as "%5.1f" with no newline.
        EXPECT_NEAR(e, -std::log(std::exp(score[3][1]) / bg3), 1e-12);
        EXPECT_EQ(model.residueEnergy.data[1 * 100 + 3], e);
        char text[32];
        std::snprintf(text, sizeof text, "%5.1f", e);
        EXPECT_EQ(cap.err(), text);
    }
    {
        CapturedStreams cap;
        // Position 4 is one past the last of the four rows, so it yields NaN and the quoted range
        // error.
        EXPECT_TRUE(std::isnan(model.CaculateResidueEnergy(kLength, 3)));
        EXPECT_EQ(cap.err(), "ERROR: ScoreMatrix(residueEnergy)-set 4 vs. 4; 3 vs. 100\n");
    }
    {
        CapturedStreams cap;
        model.print_NormalizeViMatrixO1();
        for (int t = 0; t < kLength; ++t) {
            const double e3 = std::exp(score[3][t]), e8 = std::exp(score[8][t]);
            EXPECT_NEAR(model.stateMatrix.data[t * 100 + 3], e3 / (e3 + e8), 1e-12);
        }
        std::string labels;
        // The expected printed line covers only positions 2 and 3, each as the label with the
        // larger score.
        for (int t = 2; t < kLength; ++t) labels += score[3][t] >= score[8][t] ? "   3" : "   8";
        EXPECT_EQ(cap.err(), "***************** Vi matrix *********************\n" + labels + "\n");
    }
    RIVOLocalSEQUENCE& seq = model.sequence;
    seq.trueLabels = {3, 8, 8, 3};
    seq.decodedLabels = {3, 8, 3, 3};
    seq.ComputeTestAccuracy();
    EXPECT_EQ(model.testTotal, 4);
    // Only position 2 differs (8 against 3), which gives 3 correct out of 4.
    EXPECT_EQ(model.testCorrect, 3);
}

TEST_F(LocalDecoders, MarginalReport) {
    CapturedStreams cap;
    loaded.model.printVi(1);
    const double m3 = loaded.model.sequence.marginal(3, 1), m8 = loaded.model.sequence.marginal(8, 1);
    char part[64];
    std::string listed;
    for (int k : kLabels) {
        std::snprintf(part, sizeof part, "L%d(%5.2f), ", k, 100 * (k == 3 ? m3 : m8));
        listed += part;
    }
    // `printVi(1)` writes the list for position 1 twice to standard output, each active label with
    // its marginal as a percentage.
    EXPECT_EQ(cap.out(), listed + listed);
    EXPECT_EQ(cap.err(), "100 -- 1: \n\t\t2order: \n");
}

}  // namespace
