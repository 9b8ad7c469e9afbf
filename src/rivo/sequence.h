// SEQUENCE: one protein's data for the RIVO model and the inference over
// its residue pairs.
//
// A prediction (PredictDistances) builds the pair list (makeFeatures),
// evaluates the two hidden layers of logistic units (ComputeGates), the
// linear score of every distance label (ComputeVi) and each pair's log
// partition function (CalcPartition), then decodes one label per pair
// (MAP) and prints the report of its sub-function.  The pair energies read
// the results for every decoy of the run.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "constraints.h"
#include "score_matrix.h"

class RIVO;

// Per-position feature values, L rows of dim_one_pos values, readable as
// features[p][v]; value dim_one_pos - 1 of a row is the bias 1.0.
class FeatureRows {
public:
    void assign(int rows, int width) {
        width_ = width;
        values_.assign(static_cast<std::size_t>(rows) * width, 0.0);
    }
    double* operator[](int p) { return values_.data() + static_cast<std::size_t>(p) * width_; }
    const double* operator[](int p) const { return values_.data() + static_cast<std::size_t>(p) * width_; }
    std::vector<double>& values() { return values_; }
    void setWidth(int width) { width_ = width; }

private:
    int width_ = 0;
    std::vector<double> values_;
};

class SEQUENCE {
public:
    // `param_mode` non-zero lists both orders of each pair.
    SEQUENCE(int length, RIVO* model, std::string name, int param_mode = 0);

    // Secondary-structure classes, elements, the pair list (separation of
    // at least minSep within the model's range and mask) and the buffers.
    void makeFeatures(int minSep);
    // Feature a (0 .. D-1) of pair k.
    double getFeatures(int k, int a) const;
    void ComputeGates();
    double GetGateOutput2(int h, int k);
    double GetGateOutput(int g, int k);
    void ComputeVi();
    double ComputeScore(int y, int k) { return arrVi(y, k); }
    void CalcPartition();
    // Forgets the second-layer outputs of the buffered pair.
    void ClearBuffer();

    // Runs the model and decodes by sub-function (reports: 5 contact
    // numbers, 7 contact map, 11 the label distribution of every pair on
    // standard output).
    void PredictDistances(int subFunction);
    // Decodes every pair; returns the number of pairs labelled 0.
    int MAP(int pass, int quota, int quota2);
    // Per-residue contact numbers on standard output (sub-function 6).
    void PredictContactNumber();
    // The label distribution report: one line "i j p0 .. pY-1 " per pair
    // with separation minSep or more, probabilities in percent.
    void writeDistribution(std::ostream& out, int minSep);

    // Probability of label y for pair k, e^(forward(y, k) - log_z[k]),
    // computed for all pairs at the first call after a prediction.
    const double* labelProbabilities(int k);

    // Backbone-atom distance cache of the pair energies, one state per
    // ordered residue pair.  fillBackboneCache(i, j, ...) marks (i, j) as
    // filled with the residue types given and flags (j, i) as well;
    // condBackbone reads what the cache holds for (i, j): for a filled pair
    // ln(sum over labels of P(y) * cond_all_atom[typeI][a][typeJ][b][y][t])
    // (-10000 when the sum is not positive), 0 otherwise.  Values are
    // computed when read, from the pair's label probabilities: the same
    // numbers a table of 650 values per pair would hold, without the table.
    bool backboneFlag(int i, int j) const;
    void fillBackboneCache(int i, int j, int typeI, int typeJ);
    double condBackbone(int kindA, int kindB, int bin, int i, int j);

    FeatureRows features;
    ScoreMatrix forward;
    std::vector<double> log_z;
    ScoreMatrix dist_pred;
    int len_contact;
    std::vector<int> pair_index;
    std::vector<int> pair_second;
    std::vector<int> pair_first;
    std::vector<int> ss_label;
    int confusion_counts[40][40];
    double confusion_energies[40][40];
    int label_histogram[20];
    // Decodings so far: label_histogram changes with each.
    int decodeCount = 0;
    double energy_by_distance[30];
    double cond_energy_by_distance[40];
    double cond_energy_by_separation[99];
    int seq_length;
    int param_mode;
    double rg_estimate;
    Constraints constraints;
    RIVO* model;
    std::string seq_name;
    std::vector<int> window_starts;
    ScoreMatrix isbuffered_output_center;
    ScoreMatrix output_center;
    ScoreMatrix isbuffered_output_cofactor;
    ScoreMatrix output_cofactor;
    std::vector<int> pred_label;
    std::vector<int> contact_flag;
    ScoreMatrix gates;
    ScoreMatrix arrVi;

private:
    // Second-layer outputs of pair k: one unit, or all H of them.
    void bufferPair(int k);
    double secondLayerUnit(int h, int k);
    const double* secondLayer(int k);
    // Terms of the per-residue parts of a second-layer sum, computed with
    // the feature vector of the pair that first needs them.
    // (first: the pair's first residue, else its second.)
    double residuePart(bool first, int h, int k);
    void fillResidueParts(bool first, int k);
    void residueRanges(bool first, int ranges[4]) const;
    // The G first-layer outputs of pair k.
    void firstLayer(int k, double* out);
    const double* pairFeatures(int k);
    void clearStatistics();
    // Resizes a matrix that is created per prediction (reports a zero size).
    void resizeTable(ScoreMatrix& m, int rows, int cols, double fill);
    int rangeSize() const;

    // Outputs of the second hidden layer of one pair at a time: the G
    // first-layer units of a pair share them, and no later step reads them,
    // so one pair's worth replaces a table of H values for every pair.
    int bufferedPair_ = -1;
    std::vector<double> buffer2_;
    std::vector<char> isbuffered2_;
    int bufferedCount_ = 0;
    int featuresPair_ = -1;
    std::vector<double> featureBuffer_;
    std::vector<double> partScratch_;

    std::vector<double> labelProb_;  // Y per pair, pair-major; empty until asked for
    // condBackbone values of the last bin for the kind pairs of the
    // conditional sum, 6 per pair (NaN: not computed yet); empty until asked for.
    std::vector<double> farBackbone_;

    // Per ordered pair: -1 nothing, -2 flagged by the reverse pair only,
    // else typeI * 20 + typeJ of the fill (400 for types outside 0..19).
    std::vector<std::int16_t> backboneState_;
};
