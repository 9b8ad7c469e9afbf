// SEQUENCE: one protein's data for the RIVO model and the inference over
// its residue pairs.
//
// A prediction lists the residue pairs of the model's range and mask
// (makeFeatures), scores every listed pair with the two hidden layers of
// logistic units and the linear label scores, with its log partition
// function (CalcPartition), then decodes one label per pair (MAP) and
// prints the report of its sub-function.  The pair energies read the
// results.
//
// A run scores many decoys against one protein, and each decoy's energy
// must be the energy it has alone: a decoy that lacks residues lists other
// pairs, and its pairs' scores can differ (see residueRanges).  So the list,
// the decoded labels and their histogram belong to the decoy being scored
// (predictForDecoy rebuilds them when its residues differ from the last
// decoy's), while the scores of a pair are computed once per run for each
// context some decoy needs and kept in the pair store.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>
#include <vector>

#include "constraints.h"
#include "pair_store.h"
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
    const std::vector<double>& values() const { return values_; }
    void setWidth(int width) { width_ = width; }

private:
    int width_ = 0;
    std::vector<double> values_;
};

class SEQUENCE {
public:
    // `param_mode` non-zero lists both orders of each pair.
    SEQUENCE(int length, RIVO* model, std::string name, int param_mode = 0);

    // Secondary-structure classes and elements (at the first call), then
    // the pair list: separation of at least minSep within the model's range
    // and mask.  The list's decoded labels start at 0.
    void makeFeatures(int minSep);
    // Feature a (0 .. D-1) of listed pair k.
    double getFeatures(int k, int a) const;
    // Output of second-layer unit h / first-layer unit g for listed pair k.
    double GetGateOutput2(int h, int k);
    double GetGateOutput(int g, int k);
    // The label scores and log partition function of every listed pair:
    // taken from the store when a decoy before needed the same pair in the
    // same context, computed otherwise.  A pair's gate values live only
    // while its scores are computed.
    void CalcPartition();
    // Label score y and log partition function of listed pair k.
    double forward(int y, int k) const;
    double logZ(int k) const;
    // Puts label scores of listed pair k in place of the model's (for lists
    // whose scores come from elsewhere); its one-slot decoding follows.
    void setPairScores(int k, const std::vector<double>& scores);

    // Runs the model over the range and mask and decodes by sub-function,
    // with the progress lines and the sub-function's report (5 contact
    // numbers, 7 contact map, 11 the label distribution of every pair on
    // standard output).  The report jobs and the run's first decoy call it.
    void PredictDistances(int subFunction);
    // The prediction for a decoy, from the model's range and mask (the
    // decoy's residues): the run's first decoy prints the progress lines,
    // later ones print nothing and find nothing to do when their range and
    // mask are the last decoy's.  No report; an empty list is no error in
    // either program (a decoy without pairs scores 0).
    void predictForDecoy(int subFunction, bool firstOfRun);
    // Decodes every listed pair; returns the number of pairs labelled 0.
    int MAP(int pass, int quota, int quota2);
    // Per-residue contact numbers on standard output (sub-function 6).
    void PredictContactNumber();
    // The label distribution report: one line "i j p0 .. pY-1 " per pair
    // with separation minSep or more, probabilities in percent.
    void writeDistribution(std::ostream& out, int minSep);

    // The decoded label of the residue pair (i, j) in the current list, as
    // both orders of a pair carry it (the later listed order wins), or 0 for
    // a pair that is not listed.
    int decodedLabel(int i, int j) const;
    // Probability of label y for listed pair k, e^(forward(y, k) - logZ(k)).
    const double* labelProbabilities(int k);

    // Backbone-atom distance cache of the pair energies, one state per
    // ordered residue pair, for the decoy being scored (RIVO::reset clears
    // it).  fillBackboneCache(i, j, ...) marks (i, j) as filled with the
    // residue types given and flags (j, i) as well; condBackbone reads what
    // the cache holds for (i, j): for a filled pair ln(sum over labels of
    // P(y) * cond_all_atom[typeI][a][typeJ][b][y][t]) (-10000 when the sum is
    // not positive), 0 otherwise.  Values are computed when read, from the
    // pair's label probabilities: the same numbers a table of 650 values
    // per pair would hold, without the table.
    bool backboneFlag(int i, int j) const {
        if (i < 0 || j < 0 || i >= seq_length || j >= seq_length) return false;
        return backboneState_[static_cast<std::size_t>(i) * seq_length + j] != -1;
    }
    void fillBackboneCache(int i, int j, int typeI, int typeJ);
    double condBackbone(int kindA, int kindB, int bin, int i, int j);
    // The same in two steps: the cell of (i, j), then its values.
    BackboneCell backboneCell(int i, int j);
    double condBackbone(const BackboneCell& cell, int kindA, int kindB, int bin);
    // The six last-bin values of a filled cell for its residue types (an O
    // against CA, CB, O; a CA, CB, N against an O: see farSlot), computed at
    // the first need for those types; nullptr where condBackbone gives 0 or
    // -10000 whatever the kinds.
    const double* farBackbone(const BackboneCell& cell);
    // The slot of atom kinds (a, b) among those six, -1 for the others.
    static int farSlot(int kindA, int kindB) {
        static const int kSlots[5][5] = {{-1, -1, 0, -1, -1},
                                         {-1, -1, 1, -1, -1},
                                         {2, 3, 4, -1, -1},
                                         {-1, -1, 5, -1, -1},
                                         {-1, -1, -1, -1, -1}};
        return kindA >= 0 && kindA < 5 && kindB >= 0 && kindB < 5 ? kSlots[kindA][kindB] : -1;
    }
    void clearBackboneFills();

    // The scores of listed pair k (CalcPartition must have run).
    const PairRecord& pairRecord(int k) const;

    // Bytes held by the per-protein tables (the pair store above all).
    std::size_t tableBytes() const;

    FeatureRows features;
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
    std::vector<int> pred_label;
    std::vector<int> contact_flag;

private:
    // What a decoy's list is made from; equal keys give equal lists.
    struct ListKey {
        int minSep = -1, start = 0, end = 0, mode = 0;
        std::vector<int> mask;
        bool operator==(const ListKey& o) const {
            return minSep == o.minSep && start == o.start && end == o.end && mode == o.mode && mask == o.mask;
        }
    };
    ListKey currentKey(int minSep) const;
    void predict(int subFunction, bool firstOfRun, bool decoy);
    // Range corrections of a prediction (written back into the model).
    void correctRange();
    // One decoding of the list (MAP's work); `report` prints its line.
    int decode(int pass, int quota, int quota2, bool report);
    void clearStatistics();
    int rangeSize() const;
    // The zero-size messages of the tables an empty list or model leaves
    // empty, those of the list or those of the scoring (the strict build ends the run on them; for a decoy, not on an
    // empty list).
    void reportEmptyTables(bool decoy, bool listTables);

    // Feature a of the residue pair (i, j).
    double featureValue(int i, int j, int a) const;
    const double* pairFeatures(int i, int j);
    // The split of a second-layer sum between its two residues, and what
    // each part depends on beyond its own residue.
    void residueRanges(bool first, int ranges[4]) const;
    void workOutPartDependence();
    // The H per-residue parts of residue r (its first-residue part when
    // `first`) in the given context, computed with the features of the pair
    // (r, partner) or (partner, r) at the first need: their offset in
    // partValues_.
    std::size_t residueParts(bool first, int residue, int context, int partner);
    // Contexts of listed pair k: the partner of the list's first pair of
    // each residue, where the part depends on it; -1 where it does not.
    int contextFirst(int k) const;
    int contextSecond(int k) const;
    // The H second-layer outputs and G first-layer outputs of listed pair k.
    const double* secondLayer(int k);
    void firstLayer(int k, double* out);
    // Scores, log Z and one-slot decoding of listed pair k into a record.
    void scorePair(int k, PairRecord& record);
    static void decodeOnePair(const double* scores, PairKey& key);
    const PairKey& pairKey(int k) const;
    // The record of listed pair k, -1 when it has none.
    int recordId(int k) const;

    PairStore store_;
    std::vector<int> listRecord_;  // record of each listed pair
    ListKey listKey_;              // what the current list was made from
    bool classified_ = false;      // secondary structure worked out
    // Labels 1 .. Y-3 read as 2 (the contact map's decoding).
    bool contactMapLabels_ = false;

    // Per residue, the partner of its first listed pair as first residue /
    // as second residue (-1: none).
    std::vector<int> firstPartner_;
    std::vector<int> secondPartner_;
    // Whether the first / second residue's part reads the other residue.
    int partDependence_ = -1;  // -1 not worked out; bit 1 first, bit 2 second
    std::unordered_map<std::uint64_t, std::size_t> partIndex_;
    std::vector<double> partValues_;

    // The first-to-second-layer weights stored column by column (h-major).
    std::vector<double> linkColumns_;
    // Scratch of one pair's computation.
    int featuresFirst_ = -1, featuresSecond_ = -1;
    std::vector<double> featureBuffer_;
    std::vector<double> secondScratch_;
    std::vector<double> gateScratch_;
    int secondPair_ = -1;

    // Per ordered pair: -1 nothing, -2 flagged by the reverse pair only,
    // else typeI * 20 + typeJ of the fill (400 for types outside 0..19).
    std::vector<std::int16_t> backboneState_;
    // What has been filled since the last clear: nothing, cells of listed
    // pairs only, or other cells as well.
    enum { kNoFills, kFillsListed, kFillsAnywhere } fills_ = kNoFills;
    // Progress lines of CalcPartition (off for the decoys after the first).
    bool reportProgress_ = true;
};
