// RIVOLocal: the first-order chain model behind the RIVO local term.
//
// Over N = 100 fragment labels (one per fragment of the fragment library)
// it gives, from a protein's "_local" feature file, an emission factor for
// every residue position and label (logistic gates over a window of
// per-position features, then a linear label score), and from its weights
// a transition factor for every pair of consecutive labels.  The energy of
// a decoy's label path is the sum over the scored positions of
// -ln(P(label) / background frequency of the label).
//
// Files:
//  - model file ("./config/modelQVXo1SS.dat"): up to 8 header lines
//    "key: integer" (num_params:, num_gates:, num_gates2:, window_size:,
//    dim_features:, num_labels:, dim_one_pos:), ended early by a line whose
//    key contains "weights:"; then num_params weights separated by any
//    white space: N (N + 1) transition weights (index (a + 1) N + b weighs
//    label b after label a, a = -1 for the first position), N x num_gates
//    label-gate weights, num_gates x dim_features gate-input weights;
//  - label file ("./config/qvx_label_SS_1.dat"): "num_label: n" and n pairs
//    "index name";
//  - local feature file (the -A file with "_local" appended): "L K name#",
//    then L x (dim_one_pos - 1) values (line ends carry no meaning).
// A file that is missing or that the model cannot use throws
// RivoInputError naming it (the programs end with status 1).
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "rivo_profile.h"
#include "score_matrix.h"
#include "sparselib.h"

class RIVOLocal;

// The labels the local model is built for: one per library fragment.
constexpr int kLocalLabels = 100;

// Per-protein state: features, gate outputs and label scores.
class RIVOLocalSEQUENCE {
public:
    RIVOLocalSEQUENCE() = default;  // the model's own member: Init follows
    RIVOLocalSEQUENCE(int length, RIVOLocal* model);
    RIVOLocalSEQUENCE(const RIVOLocalSEQUENCE&) = delete;
    RIVOLocalSEQUENCE& operator=(const RIVOLocalSEQUENCE&) = delete;

    // Reports itself, sets the model and the length and sizes the arrays.
    void Init(int length, RIVOLocal* model);
    // Row i of `features`: the dim_one_pos values of positions i - w/2 ..
    // i + w/2 (zeros past either end), then 1.0.
    void makeFeatures();
    double* getFeatures(int position);
    // gates(g, i) = logistic(gate-input weights of g . feature row i).
    void ComputeGates();
    double GetGateOutput(int gate, const double* featureRow) const;
    // arrVi(k, i) = sum over g of gates(g, i) x label-gate weight (k, g),
    // for the active labels k.
    void ComputeVi4Sampling();

    // Decoders over the first-order chain of the active labels (no driver
    // calls them).  Scores are logarithms: ComputeScore(from, to, t) is the
    // transition weight of `to` after `from` (-1: the chain's first
    // position) plus the label score of `to` at position t.
    double ComputeScore(int from, int to, int t) const;
    void ComputeForward();
    void ComputeBackward();
    void CalcPartition();
    void ComputeViterbi();
    // decodedLabels[t] = the active label of largest marginal at t.
    void MAP4Sampling();
    // Marginal probability of label k at position t (after the three passes).
    double marginal(int k, int t) const;
    // The labels of marginal above 0.005 at position t as "name(percent), ".
    void printMarginal(int t);
    void ComputeTestAccuracy();

    RIVOLocal* model = nullptr;
    int length = 0;
    std::vector<int> trueLabels;
    std::vector<double> features;          // length x dim_features
    std::vector<double> positionFeatures;  // length x dim_one_pos, bias last
    double partition = 0.0;
    std::vector<int> decodedLabels;
    std::unique_ptr<ScoreMatrix> forward;   // N x L, made on first use
    std::unique_ptr<ScoreMatrix> backward;  // N x L, made on first use
    std::unique_ptr<ScoreMatrix> arrVi;     // (N + 1) x L, made on first use
    ScoreMatrix gates;                      // num_gates x L

private:
    ScoreMatrix& madeOnFirstUse(std::unique_ptr<ScoreMatrix>& m, const char* name, int rows, int cols);
    // log(e^x + e^y) with -1e20 and below standing for "nothing".
    static double logadd(double x, double y);
};

class RIVOLocal {
public:
    explicit RIVOLocal(const RivoProfile& profile = RivoProfile::strucscore());
    RIVOLocal(const RIVOLocal&) = delete;
    RIVOLocal& operator=(const RIVOLocal&) = delete;

    // Reads the model, the label file and the local feature file and
    // prepares the transition and emission factors, with the progress lines
    // on standard error.
    void Initialize(const std::string& modelFile, const std::string& labelFile, const std::string& dataFile,
                    int mode = 1);
    void LoadSamplerData(const std::string& path);
    void ComputeVi4Sampling();

    // The readers proper, on a stream; `source` names it in messages.
    void readModel(std::istream& in, const std::string& source);
    void readLabels(std::istream& in, const std::string& source);
    void readSamplerData(std::istream& in, const std::string& source);

    // Energy of the label path `labels` (one label per decoy position) over
    // positions start .. end: per position -ln(P / backgroundFreq[label])
    // with P the probability of its label given labels[start - 1], the
    // label after it and the features up to it.  0 when start > end.  A
    // range past the local feature file is cut to it, silently (the
    // scoring term warns, naming the decoy); an inactive label gives an
    // infinite or not-a-number energy.
    double Calculate1orderEnergy(std::vector<int>& labels, int start, int end);

    // Decoders and reports (no driver calls them).
    // -ln(stateMatrix(i, k) / backgroundFreq[k]) into residueEnergy(i, k),
    // also written as "%5.1f" on standard error.
    double CaculateResidueEnergy(int i, int k);
    void printVi(int t);
    // Draws a new label path over start .. end from the model given the
    // labels named by `names` around it (forward filtering, backward
    // sampling), into pathLabels.
    void sample1order(std::vector<std::string>& names, int start, int end);
    // The sampler's generator (the drand48 recurrence, own state); its
    // default state draws what an unseeded drand48 draws.
    void seedSampler(unsigned short seed0, unsigned short seed1, unsigned short seed2);
    void print_NormalizeViMatrixO1();
    void print_NormalizeTransitionMatrixO1() {}

    const RivoProfile& profile() const { return *profile_; }
    // Active labels in ascending order.
    int activeCount() const { return static_cast<int>(activeStates.nnz); }

    int num_states = 0;
    int num_labels = 0;
    int num_gates = 0;
    int num_gates2 = 0;
    int dim_one_pos = 0;
    int dim_features = 0;
    int window_size = 0;
    int num_params = 0;
    int testTotal = 0;
    int testCorrect = 0;
    std::vector<double> weights;
    sparselib::CCoorMatrix<int> activeStates;
    sparselib::CCoorMatrix<double> d_sparseMi;
    int* activeStateList = nullptr;
    unsigned* sparseFrom = nullptr;
    unsigned* sparseTo = nullptr;
    sparselib::CRowMatrix<double> sparseRows;
    sparselib::CColMatrix<double> sparseCols;
    int mode = 0;
    int iGateStart = 0;
    int gateWeightStart = 0;
    ScoreMatrix transitionMatrix;  // (N + 1) x N
    ScoreMatrix stateMatrix;       // L x N
    ScoreMatrix forwardMatrix;     // L x N
    std::vector<std::string> labelNames;
    std::map<std::string, int> labelIndex;
    int length = 0;
    RIVOLocalSEQUENCE sequence;
    std::vector<int> pathLabels;
    std::vector<double> forwardNorm;
    std::vector<double> backgroundFreq;
    ScoreMatrix residueEnergy;  // L x N

private:
    void validateSizes(const std::string& source) const;
    // Cuts start .. end to the labels and the local feature file: 0 for an
    // empty range, -1 when a label it reads lies outside the model, else 1.
    int clampRange(const std::vector<int>& labels, int& start, int& end) const;
    // Normalised forward values of start .. end into forwardMatrix.
    void forwardPass(const std::vector<int>& labels, int start, int end);
    // Weights of each label at t given the label after it (if any).
    void closingWeights(int t, int next, bool hasNext, double* w) const;
    void markActive(int label, std::vector<char>& active);

    const RivoProfile* profile_;
    std::vector<double> scratch_;  // N values of one forward row
    unsigned short samplerState_[3] = {0x330E, 0xABCD, 0x1234};
    int nonZeroWeights_ = 0;
};

// The built-in background frequencies of the 100 labels (sum 1.0001).
const std::vector<double>& localBackgroundFrequencies();
