// The RIVO local model: loading and its checks, active labels, transition
// and emission factors, and the energy of a label path against a second,
// unnormalised evaluation.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "local_fixtures.h"
#include "rivo_input.h"

using namespace local_fixtures;
using testing_support::CapturedStreams;

namespace {

// Multiples of 1/8, exact in binary: a compiler that evaluates the
// expression fused where it can fold it (clang does) gets the same values
// as the file written from it.
double featureValue(int p, int v) { return 0.125 * ((p * 7 + v * 3) % 11) - 0.5; }

// Transitions among all labels, gates that follow the features.
LocalWeights randomModel(unsigned seed, const LocalSizes& sizes = LocalSizes()) {
    LocalWeights m(sizes);
    rivo_fixtures::Lcg rng(seed);
    for (double& w : m.w) w = rng.next(-0.8, 0.8);
    return m;
}

const double* bg() { return localBackgroundFrequencies().data(); }

TEST(RivoLocalModel, ActiveLabelsAndTransitionFactors) {
    LocalWeights m{LocalSizes()};
    m.transition(-1, 3) = 0.5;  // activates 3 (no earlier label)
    m.transition(4, 7) = -1.0;  // activates 7, then 4
    m.transition(7, 7) = 0.0;   // activates nothing
    m.labelGate(9, 0) = 2.0;    // gate weights activate nothing
    m.gateInput(1, 2) = 0.3;
    LoadedLocalModel loaded(m, 6, featureValue);
    RIVOLocal& model = loaded.model;
    ASSERT_EQ(model.activeCount(), 3);
    EXPECT_EQ(std::vector<int>(model.activeStateList, model.activeStateList + 3), (std::vector<int>{3, 4, 7}));
    EXPECT_EQ(model.num_states, 100);
    EXPECT_EQ(model.iGateStart, 10100);
    EXPECT_EQ(model.gateWeightStart, 10300);
    EXPECT_EQ(model.d_sparseMi.nnz, 0u);
    const ScoreMatrix& T = model.transitionMatrix;
    ASSERT_EQ(T.rows, 101);
    ASSERT_EQ(T.cols, 100);
    for (int b = 0; b < 100; ++b) {
        EXPECT_EQ(T.data[0 * 100 + b], 0.0);                            // row of "no label before"
        EXPECT_EQ(T.data[1 * 100 + b], 0.0);                            // label 0: inactive
        EXPECT_EQ(T.data[4 * 100 + b], 1.0);                            // label 3: exp(0) everywhere
        EXPECT_EQ(T.data[5 * 100 + b], b == 7 ? std::exp(-1.0) : 1.0);  // label 4
        EXPECT_EQ(T.data[8 * 100 + b], 1.0);                            // label 7
    }
    // Emission factors only for active labels.
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(model.stateMatrix.data[i * 100 + 9], 0.0);
        EXPECT_EQ(model.stateMatrix.data[i * 100 + 3], 1.0);  // label 3 has no gate weights
    }

    const std::string& err = loaded.err;
    const char* lines[] = {
        "\n^_^ :-) Model file(./config/modelQVXo1SS.dat)\n",
        "\nnum_params:::::10320\nnum_gates:::::2\nnum_gates2:::::0\nwindow_size:::::3\ndim_features:::::10\n"
        "num_labels:::::100\ndim_one_pos:::::3\n1order QVXSampler with num_states=100; iGateStart=10100\n9:::9K1\n",
        "\n100label file(./config/qvx_label_SS_1.dat): num_label:100\n",
        "\n Compute Transition Matrix 4\niGateStart:=10100 d_sparseMi:=0\nRIVOLocalSEQUENCE::Init(6)\n"
        "LoadSamplerData(f.pretag_local): 6\n Compute State Matrix -- \n ComputeVi with 3 states...\n",
    };
    for (const char* line : lines) EXPECT_NE(err.find(line), std::string::npos) << line << "\n---\n" << err;
    EXPECT_EQ(err.find("0.002 0.0096 0.0416 "), 0u) << err;  // the background table comes first
}

TEST(RivoLocalModel, FeatureRowsAndEmissionFactorsFollowTheDefinition) {
    LocalWeights m = randomModel(5);
    const int L = 7;
    LoadedLocalModel loaded(m, L, featureValue);
    RIVOLocal& model = loaded.model;
    // Row of position 0, window 3: position -1 (zeros), 0 and 1, each with
    // its bias, then the final 1.0.
    const double* row = model.sequence.getFeatures(0);
    const std::vector<double> expected = {0, 0, 0, featureValue(0, 0), featureValue(0, 1), 1.0, featureValue(1, 0),
                                          featureValue(1, 1), 1.0, 1.0};
    EXPECT_EQ(std::vector<double>(row, row + 10), expected);
    const double* last = model.sequence.getFeatures(L - 1);
    EXPECT_EQ(std::vector<double>(last + 6, last + 10), (std::vector<double>{0, 0, 0, 1.0}));
    int checked = 0;
    for (int i = 0; i < L; ++i)
        for (int k : {0, 17, 99}) {
            EXPECT_NEAR(model.stateMatrix.data[i * 100 + k], std::exp(naiveLabelScore(m, featureValue, L, i, k)), 1e-12)
                << i << " " << k;
            ++checked;
        }
    EXPECT_EQ(checked, 21);
}

// The energy from its definition, without the forward normalisation: the
// unnormalised forward values a(t, k), then per position the probability
// of its label given the label after it.
double naiveEnergy(RIVOLocal& model, const std::vector<int>& y, int start, int end) {
    const int N = 100, n = static_cast<int>(y.size());
    auto T = [&](int row, int col) { return model.transitionMatrix.data[row * N + col]; };
    auto S = [&](int t, int k) { return model.stateMatrix.data[t * N + k]; };
    std::vector<std::vector<double>> a(static_cast<std::size_t>(end + 1), std::vector<double>(N, 0.0));
    for (int t = start; t <= end; ++t)
        for (int k = 0; k < N; ++k) {
            double p = 0.0;
            if (t == 0) p = 1.0;
            else if (t == start) p = T(y[start - 1] + 1, k);
            else
                for (int j = 0; j < N; ++j) p += a[t - 1][j] * T(j + 1, k);
            a[t][k] = p * S(t, k);
        }
    double E = 0.0;
    for (int t = start; t <= end; ++t) {
        double num = 0.0, den = 0.0;
        for (int k = 0; k < N; ++k) {
            const double w = t == n - 1 ? a[t][k] : a[t][k] * T(k + 1, y[t + 1]);
            den += w;
            if (k == y[t]) num = w;
        }
        E -= std::log(num / den / bg()[y[t]]);
    }
    return E;
}

TEST(RivoLocalModel, PathEnergyMatchesTheUnnormalisedDefinition) {
    LocalWeights m = randomModel(8);
    LoadedLocalModel loaded(m, 8, featureValue);
    RIVOLocal& model = loaded.model;
    ASSERT_EQ(model.activeCount(), 100);
    const std::vector<int> y = {12, 4, 99, 0, 37, 37, 5, 61};
    struct Case {
        int start, end;
    };
    // Inside the path, from its first position (emissions alone), up to its
    // last (no label after), and a single position.
    const Case cases[] = {{1, 5}, {0, 7}, {3, 7}, {2, 2}, {0, 0}};
    for (const Case& c : cases) {
        std::vector<int> labels = y;
        EXPECT_NEAR(model.Calculate1orderEnergy(labels, c.start, c.end), naiveEnergy(model, y, c.start, c.end), 1e-9)
            << c.start << ".." << c.end;
    }
    std::vector<int> labels = y;
    EXPECT_EQ(model.Calculate1orderEnergy(labels, 5, 4), 0.0);
    // forwardNorm keeps each position's sum before normalisation.
    model.Calculate1orderEnergy(labels, 0, 0);
    double z = 0.0;
    for (int k = 0; k < 100; ++k) z += model.stateMatrix.data[k];
    EXPECT_NEAR(model.forwardNorm[0], z, 1e-12 * z);
}

TEST(RivoLocalModel, UniformModelEnergyIsItsClosedForm) {
    // Every transition weight equal (all labels active, every factor e^0.5)
    // and no gate weight: every label is equally likely at every position,
    // so a position with label y contributes -ln((1/100) / bg[y]).
    LocalWeights m{LocalSizes()};
    for (int a = -1; a < 100; ++a)
        for (int b = 0; b < 100; ++b) m.transition(a, b) = 0.5;
    LoadedLocalModel loaded(m, 9, featureValue);
    std::vector<int> y = {0, 0, 4, 13, 88, 4, 2, 5, 5};
    double expected = 0.0;
    for (int t = 3; t <= 5; ++t) expected += std::log(100 * bg()[y[t]]);
    EXPECT_NEAR(loaded.model.Calculate1orderEnergy(y, 3, 5), expected, 1e-9);
    // log(100 * 0.0382) + log(100 * 0.0298) + log(100 * 0.1023)
    EXPECT_NEAR(expected, 1.340250 + 1.091923 + 2.325325, 1e-5);
}

TEST(RivoLocalModel, InactiveLabelsGiveNoFiniteEnergy) {
    LocalWeights m{LocalSizes()};
    m.transition(2, 3) = 1.0;  // labels 2 and 3 only
    m.transition(3, 2) = 1.0;
    LoadedLocalModel loaded(m, 6, featureValue);
    std::vector<int> inactiveInside = {2, 3, 2, 50, 3, 2};
    EXPECT_TRUE(std::isinf(loaded.model.Calculate1orderEnergy(inactiveInside, 1, 4)));
    std::vector<int> inactiveBefore = {2, 50, 2, 3, 3, 2};
    EXPECT_TRUE(std::isnan(loaded.model.Calculate1orderEnergy(inactiveBefore, 2, 4)));
    std::vector<int> outside = {2, 3, -1, 3, 3, 2};
    EXPECT_TRUE(std::isinf(loaded.model.Calculate1orderEnergy(outside, 3, 4)));  // labels[start - 1] = -1
    std::vector<int> active = {2, 3, 2, 3, 3, 2};
    EXPECT_TRUE(std::isfinite(loaded.model.Calculate1orderEnergy(active, 1, 4)));
}

// The model cuts the range silently: the scoring term, which knows the
// decoy, warns once per decoy, naming it (local_past_rows_test.cpp).
TEST(RivoLocalModel, RangePastTheLocalFileIsCut) {
    LocalWeights m = randomModel(3);
    LoadedLocalModel loaded(m, 8, featureValue);
    std::vector<int> labels(14, 7);
    labels[9] = 40;
    CapturedStreams cap;
    const double cut = loaded.model.Calculate1orderEnergy(labels, 3, 10);
    EXPECT_EQ(cap.err(), "");
    std::vector<int> same = labels;
    EXPECT_EQ(cut, loaded.model.Calculate1orderEnergy(same, 3, 7));
    EXPECT_NEAR(cut, naiveEnergy(loaded.model, labels, 3, 7), 1e-9);
}

// ---------------------------------------------------------------------------
// Loading checks

std::string loadError(const std::string& model, const std::string& labels, const std::string& features,
                      const RivoProfile& profile = RivoProfile::strucscore()) {
    testing_support::TempDir dir;
    if (!model.empty()) dir.write("config/modelQVXo1SS.dat", model);
    if (!labels.empty()) dir.write("config/qvx_label_SS_1.dat", labels);
    if (!features.empty()) dir.write("f.pretag_local", features);
    rivo_fixtures::WorkingDirectory cwd(dir.path());
    CapturedStreams cap;
    RIVOLocal local(profile);
    try {
        local.Initialize("./config/modelQVXo1SS.dat", "./config/qvx_label_SS_1.dat", "f.pretag_local");
    } catch (const RivoInputError& e) {
        return e.what();
    }
    return "";
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::logic_error("no " + from);
    return text.replace(at, from.size(), to);
}

TEST(RivoLocalLoading, UnusableFilesAreReportedWithTheirNames) {
    const LocalWeights m = randomModel(2);
    const std::string model = localModelFile(m), labels = labelFile(),
                      features = localFeatureFile(5, 3, featureValue);
    const std::string M = "ERROR: ./config/modelQVXo1SS.dat: ";
    const std::string F = "ERROR: f.pretag_local: ";
    struct Case {
        std::string model, labels, features, message;
    };
    std::string nineHeaderLines = replaced(model, "weights:\n", "trained: 1\nmore: 2\nweights:\n");
    const Case cases[] = {
        {model, labels, features, ""},
        {"", labels, features, M + "cannot open the RIVO local model file"},
        {model, "", features, "ERROR: ./config/qvx_label_SS_1.dat: cannot open the RIVO local label file"},
        {model, labels, "", F + "cannot open the RIVO local feature file"},
        {replaced(model, "num_labels: 100", "num_labels: 12"), labels, features,
         M + "the model has 12 labels; the RIVO local term needs 100, one per library fragment"},
        {replaced(model, "dim_features: 10", "dim_features: 11"), labels, features,
         M + "dim_features 11 does not fit window_size 3 and dim_one_pos 3 (window_size*dim_one_pos + 1 = 10)"},
        {replaced(model, "num_params: 10320", "num_params: 10319"), labels, features,
         M + "num_params 10319 does not fit the sizes (N*(N+1) + N*num_gates + num_gates*dim_features = 10320)"},
        {replaced(model, "window_size: 3\n", ""), labels, features, M + "the model header does not give 'window_size:'"},
        {replaced(model, "num_gates: 2", "num_gates: two"), labels, features, M + "line 2: 'num_gates:' needs an integer"},
        {replaced(model, "dim_one_pos: 3", "dim_one_pos: 1"), labels, features,
         M + "dim_one_pos 1: at least one value per position and the bias are needed"},
        {model.substr(0, model.size() - 40), labels, features, M + "line 1040: the file ends before weight 10319 of 10320"},
        {replaced(model, "weights:\n", "weights:\nx "), labels, features, M + "line 9: weight 1 of 10320 is not a number: 'x'"},
        {model + "1.5\n", labels, features, M + "line 1042: more values than the 10320 weights of num_params"},
        {nineHeaderLines, labels, features, M + "line 9: weight 1 of 10320 is not a number: 'more:'"},
        {replaced(model, "num_gates2: 0", "num_gates2: 0 " + std::string(10300, 'x')), labels, features,
         M + "line 3: a header line longer than 10239 characters"},
        // A count the file does not hold.
        {model, "num_label: 101\n", features,
         "ERROR: ./config/qvx_label_SS_1.dat: line 1: the file ends before the index of label pair 1"},
        {model, "num_label: -1\n", features,
         "ERROR: ./config/qvx_label_SS_1.dat: line 1: num_label: -1 is not a count of labels"},
        {model, "num_label: 2\n0 a\nb c\n", features,
         "ERROR: ./config/qvx_label_SS_1.dat: line 3: the index of label pair 2 is not an integer: 'b'"},
        {model, "num_label: 2\n0 a\n1\n", features,
         "ERROR: ./config/qvx_label_SS_1.dat: line 3: the file ends before the name of label pair 2"},
        {model, labels, "0 0 x#\n", F + "line 1: length 0: no residue"},
        {model, labels, "five 0 x#\n1 2\n", F + "line 1: the first line must start with the residue count"},
        {model, labels, "3 0 x#\n1 2 3 4 5\n", F + "line 2: the file ends before value 2 of position 3"},
        {model, labels, "2 0 x#\n1 2 3 4 5\n", F + "line 2: more values than 2 positions of 2 (the local model's "
                                                   "dim_one_pos - 1): the file does not fit the model"},
    };
    for (const Case& c : cases) EXPECT_EQ(loadError(c.model, c.labels, c.features), c.message);
}

TEST(RivoLocalLoading, HeaderKeysInAnyOrderUnknownKeysAndTheEndOfTheHeader) {
    const LocalWeights m = randomModel(4);
    const std::string model = localModelFile(m, "");  // no marker: eight lines, then the weights
    std::string shuffled = "dim_one_pos: 3\nnum_labels: 100\nnotes: 7\nnum_params: 10320\nnum_gates: 2\n"
                           "window_size: 3\ndim_features: 10\nnum_gates2: 0\n";
    shuffled += model.substr(model.find("num_labels") + 16 + std::string("dim_one_pos: 3\n").size());
    RIVOLocal local;
    CapturedStreams cap;
    std::istringstream in(shuffled);
    local.readModel(in, "m.dat");
    EXPECT_EQ(local.weights, m.w);
    EXPECT_EQ(local.window_size, 3);
    EXPECT_NE(cap.err().find("\nnotes:::::7\nnum_params:::::10320\n"), std::string::npos) << cap.err();

    // Any key holding "weights:" ends the header, whatever follows it.
    RIVOLocal marked;
    std::istringstream in2(replaced(localModelFile(m), "weights:", "#trained_weights: 12 13"));
    marked.readModel(in2, "m.dat");
    EXPECT_EQ(marked.weights, m.w);
}

TEST(RivoLocalLoading, LabelFileRules) {
    RIVOLocal local;
    local.num_states = 100;
    CapturedStreams cap;
    // An index of n or more is skipped; a name given twice keeps its first
    // index in labelIndex while labelNames takes both.
    std::istringstream in("num_label: 4\n0 helix 1 strand\n7 far 2 helix\n");
    local.readLabels(in, "l.dat");
    EXPECT_EQ(local.labelNames, (std::vector<std::string>{"helix", "strand", "helix", ""}));
    EXPECT_EQ(local.labelIndex.size(), 2u);
    EXPECT_EQ(local.labelIndex.at("helix"), 0);
    EXPECT_EQ(cap.err(), "100label file(l.dat): num_label:4\n");
    // More names than the model has labels: read, with a warning (the
    // names play no part in the energy).
    RIVOLocal many;
    many.num_states = 3;
    CapturedStreams cap3;
    std::istringstream in3("num_label: 5\n0 a 1 b 2 c 3 d 4 e\n");
    many.readLabels(in3, "l.dat");
    EXPECT_EQ(many.labelNames, (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    EXPECT_NE(cap3.err().find("WARNING: l.dat: num_label: 5 names for a model of 3 labels"), std::string::npos)
        << cap3.err();
    // Another key: nothing more is read.
    RIVOLocal other;
    std::istringstream in2("labels: 3\nnot even numbers here\n");
    other.readLabels(in2, "l.dat");
    EXPECT_TRUE(other.labelNames.empty());
}

TEST(RivoLocalLoading, LocalFeatureValuesAreCountedNotTakenByLine) {
    LocalWeights m = randomModel(6);
    testing_support::TempDir dir;
    // Two values per position, spread over the lines at random.
    dir.write("f.pretag_local", "3 0 name#\n 0.5\n0.25 -1 2\n\n 3 4.5 \n");
    RIVOLocal local;
    local.num_labels = local.num_states = 100;
    local.dim_one_pos = 3;
    local.window_size = 3;
    local.dim_features = 10;
    local.weights = m.w;
    CapturedStreams cap;
    local.LoadSamplerData(dir.file("f.pretag_local"));
    EXPECT_EQ(local.length, 3);
    EXPECT_EQ(local.sequence.positionFeatures, (std::vector<double>{0.5, 0.25, 1, -1, 2, 1, 3, 4.5, 1}));
}

TEST(RivoLocalLoading, RivoscoreModelLine) {
    LocalWeights m = randomModel(1);
    LoadedLocalModel loaded(m, 5, featureValue, RivoProfile::rivoscore());
    EXPECT_NE(loaded.err.find("\n   Model file(./config/modelQVXo1SS.dat)\n"), std::string::npos);
    EXPECT_EQ(loaded.err.find("^_^"), std::string::npos);
}

}  // namespace
