#include "sequence.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "rivo_model.h"

namespace {

double logistic(double t) { return 1.0 / (1.0 + std::exp(-t)); }

// log(e^z + e^s) of two label scores, -2e20 standing for "nothing yet".
double logadd(double z, double s) {
    const double hi = s > z ? s : z;
    const double lo = s > z ? z : s;
    if (lo <= -1e20) return hi;
    const double d = hi - lo;
    if (d > 50) return hi;
    if (d < -50) return lo;
    return lo + std::log(std::exp(d) + 1);
}

// acc[r] += sum of W[r * stride + a] * x[a] over a = from .. to-1, for
// r = 0 .. rows-1.  Each row's terms are added in order of a, exactly as a
// plain loop would; four rows at a time only interleave independent sums.
void accumulateRows(const double* x, const double* W, std::size_t stride, int rows, int from, int to, double* acc) {
    int r = 0;
    for (; r + 4 <= rows; r += 4) {
        const double* w0 = W + static_cast<std::size_t>(r) * stride;
        const double* w1 = w0 + stride;
        const double* w2 = w1 + stride;
        const double* w3 = w2 + stride;
        double s0 = acc[r], s1 = acc[r + 1], s2 = acc[r + 2], s3 = acc[r + 3];
        for (int a = from; a < to; ++a) {
            s0 += w0[a] * x[a];
            s1 += w1[a] * x[a];
            s2 += w2[a] * x[a];
            s3 += w3[a] * x[a];
        }
        acc[r] = s0;
        acc[r + 1] = s1;
        acc[r + 2] = s2;
        acc[r + 3] = s3;
    }
    for (; r < rows; ++r) {
        const double* w = W + static_cast<std::size_t>(r) * stride;
        double sum = acc[r];
        for (int a = from; a < to; ++a) sum += w[a] * x[a];
        acc[r] = sum;
    }
}

}  // namespace

SEQUENCE::SEQUENCE(int length, RIVO* owner, std::string name, int mode)
    : forward(owner->profile().matrices),
      dist_pred(owner->profile().matrices),
      len_contact(length * length),
      seq_length(length),
      param_mode(mode),
      rg_estimate(2.2 * std::pow(static_cast<double>(length), 0.38)),
      model(owner),
      seq_name(std::move(name)),
      isbuffered_output_center(owner->profile().matrices),
      output_center(owner->profile().matrices),
      isbuffered_output_cofactor(owner->profile().matrices),
      output_cofactor(owner->profile().matrices),
      gates(owner->profile().matrices),
      arrVi(owner->profile().matrices) {
    forward.name = "forward";
    dist_pred.name = "dist_pred";
    isbuffered_output_center.name = "isbuffered_output_center";
    output_center.name = "output_center";
    isbuffered_output_cofactor.name = "isbuffered_output_cofactor";
    output_cofactor.name = "output_cofactor";
    gates.name = "gates";
    arrVi.name = "arrVi";

    const std::size_t cells = static_cast<std::size_t>(length) * length;
    dist_pred.resize(length, length);
    // The backbone cache is marked per ordered pair, as the pair energies
    // fill it (backboneFlag, fillBackboneCache).
    backboneState_.assign(cells, -1);
    pair_index.assign(cells, -1);
    ss_label.assign(static_cast<std::size_t>(length), 0);
    for (auto& row : confusion_counts)
        for (int& v : row) v = 0;
    for (auto& row : confusion_energies)
        for (double& v : row) v = 0.0;
    for (int& v : label_histogram) v = 0;
    for (double& v : energy_by_distance) v = 0.0;
    for (double& v : cond_energy_by_distance) v = 0.0;
    for (double& v : cond_energy_by_separation) v = 0.0;
}

void SEQUENCE::resizeTable(ScoreMatrix& m, int rows, int cols, double fill) {
    m.resize(rows, cols);
    m.Fill(fill);
}

// A table that is no longer kept whole still reports a zero size as the
// model's other tables do (and, with strict matrices, ends the run).
static void reportEmptyTable(ScoreMatrixRevision revision, const char* name, int rows, int cols) {
    if (rows != 0 && cols != 0) return;
    ScoreMatrix probe(revision);
    probe.name = name;
    probe.resize(rows, cols);
}

void SEQUENCE::makeFeatures(int minSep) {
    const int L = seq_length;
    for (int p = 0; p < L; ++p) {
        const double c = features[p][0], h = features[p][1], e = features[p][2];
        // A tie for the largest value gives strand.
        ss_label[static_cast<std::size_t>(p)] = (c > h && c > e) ? 0 : (h > c && h > e) ? 1 : 2;
    }
    constraints.getSecondaryStructure(L, ss_label.data(),
                                      model->profile().printsSecondaryStructureElements ? &std::cerr : nullptr);

    const int hw = model->window_size / 2;
    const std::vector<int>& mask = model->residue_mask;
    auto enabled = [&](int p) { return static_cast<std::size_t>(p) < mask.size() && mask[p] != 0; };
    pair_index.assign(static_cast<std::size_t>(L) * L, -1);
    pair_first.clear();
    pair_second.clear();
    window_starts.clear();
    auto addPair = [&](int first, int second) {
        pair_index[static_cast<std::size_t>(first) * L + second] = static_cast<int>(pair_first.size());
        pair_first.push_back(first);
        pair_second.push_back(second);
        window_starts.push_back(first - hw);
        window_starts.push_back(second - hw);
    };
    const int s0 = model->range_start > 1 ? model->range_start - 1 : 0;
    const int E = std::min(L, model->range_end);
    for (int u = s0; u < E - minSep; ++u) {
        if (!enabled(u)) continue;
        for (int c = u + minSep; c < E; ++c) {
            if (!enabled(c)) continue;
            pair_index[static_cast<std::size_t>(c) * L + u] = static_cast<int>(pair_first.size());
            addPair(u, c);
        }
        // Reverse pairs reach down to position 0 whatever the range; the
        // entry of (i, u) keeps the forward pair's number.
        if (param_mode)
            for (int i = u - minSep; i >= 0; --i)
                if (enabled(i)) addPair(u, i);
    }
    len_contact = static_cast<int>(pair_first.size());

    const ScoreMatrixRevision revision = model->profile().matrices;
    reportEmptyTable(revision, "buffer2", model->num_gates2, len_contact);
    reportEmptyTable(revision, "isbuffered2", model->num_gates2, len_contact);
    pred_label.assign(static_cast<std::size_t>(len_contact), 0);
    contact_flag.assign(static_cast<std::size_t>(len_contact), 0);
    bufferedPair_ = -1;
    featuresPair_ = -1;
    labelProb_.clear();
    farBackbone_.clear();
}

double SEQUENCE::getFeatures(int k, int a) const {
    const int L = seq_length;
    const int F = model->dim_one_pos;
    const int w = model->window_size;
    const int hw = w / 2;
    const int D = model->dim_features;
    const int i = pair_first[static_cast<std::size_t>(k)];
    const int j = pair_second[static_cast<std::size_t>(k)];
    if (a < 2 * hw) {
        // Terminal indicators: residue i is the a-th position from the
        // start, residue j the (2 hw - a)-th from the end.
        bool on = (a < hw && a == i) || (a >= hw && L - j == 2 * hw - a);
        if (param_mode == 1) on = on || (a < hw && a == j) || (a >= hw && L - i == 2 * hw - a);
        return on ? 1.0 : 0.0;
    }
    const int b = a - 2 * hw;
    const int q = b / F;
    const int s = b % F;
    if (q < w) {
        const int p = i - hw + q;
        return (p < 0 || p >= L) ? 0.0 : features[p][s];
    }
    if (a >= D - 4) {
        switch (a - (D - 4)) {
            case 0: return 1.0;
            case 1: return rg_estimate / 10;
            case 2: return std::abs(j - i);
            default: return std::fabs((j - i) + 1e-6) / L;
        }
    }
    const int p = j - hw + (q - w);
    return (p < 0 || p >= L) ? 0.0 : features[p][s];
}

const double* SEQUENCE::pairFeatures(int k) {
    if (featuresPair_ != k) {
        const int D = model->dim_features;
        featureBuffer_.resize(static_cast<std::size_t>(D));
        for (int a = 0; a < D; ++a) featureBuffer_[static_cast<std::size_t>(a)] = getFeatures(k, a);
        featuresPair_ = k;
    }
    return featureBuffer_.data();
}

// The split of a second-layer sum between its two residues.  The first
// residue's part covers its terminal indicators and the features up to
// hw + D/2 - 1; with the standard layout that is its window and the first
// value of the second residue's window as well.  That value belongs to the
// other residue but is cached with the first one all the same, so every
// later pair of the first residue reuses the value of the pair that filled
// the cache.  The trained weights were fitted with exactly this split:
// keep it.  It is the one place the split is defined.
void SEQUENCE::residueRanges(bool first, int ranges[4]) const {
    const int D = model->dim_features, hw = model->window_size / 2, split = hw + D / 2 - 1;
    if (first) {
        ranges[0] = 0, ranges[1] = hw, ranges[2] = 2 * hw, ranges[3] = split;
    } else {
        ranges[0] = hw, ranges[1] = 2 * hw, ranges[2] = split, ranges[3] = D - 2;
    }
}

double SEQUENCE::residuePart(bool first, int h, int k) {
    ScoreMatrix& flags = first ? isbuffered_output_center : isbuffered_output_cofactor;
    ScoreMatrix& cache = first ? output_center : output_cofactor;
    const int residue = first ? pair_first[static_cast<std::size_t>(k)] : pair_second[static_cast<std::size_t>(k)];
    const std::size_t cell = static_cast<std::size_t>(h) * seq_length + residue;
    if (flags.data[cell] > 0.5) return cache.data[cell];
    int ranges[4];
    residueRanges(first, ranges);
    const std::size_t D = static_cast<std::size_t>(model->dim_features);
    const double* W = model->weights.data() + model->ifs + static_cast<std::size_t>(h) * D;
    double sum = 0.0;
    accumulateRows(pairFeatures(k), W, D, 1, ranges[0], ranges[1], &sum);
    accumulateRows(pairFeatures(k), W, D, 1, ranges[2], ranges[3], &sum);
    cache.data[cell] = sum;
    flags.data[cell] = 1.0;
    return sum;
}

// All H units' part of one residue at once, for the units not cached yet.
void SEQUENCE::fillResidueParts(bool first, int k) {
    ScoreMatrix& flags = first ? isbuffered_output_center : isbuffered_output_cofactor;
    ScoreMatrix& cache = first ? output_center : output_cofactor;
    const int residue = first ? pair_first[static_cast<std::size_t>(k)] : pair_second[static_cast<std::size_t>(k)];
    const int H = model->num_gates2;
    bool missing = false;
    for (int h = 0; h < H && !missing; ++h) missing = flags.data[static_cast<std::size_t>(h) * seq_length + residue] <= 0.5;
    if (!missing) return;
    int ranges[4];
    residueRanges(first, ranges);
    const std::size_t D = static_cast<std::size_t>(model->dim_features);
    partScratch_.assign(static_cast<std::size_t>(H), 0.0);
    const double* x = pairFeatures(k);
    const double* W = model->weights.data() + model->ifs;
    accumulateRows(x, W, D, H, ranges[0], ranges[1], partScratch_.data());
    accumulateRows(x, W, D, H, ranges[2], ranges[3], partScratch_.data());
    for (int h = 0; h < H; ++h) {
        const std::size_t cell = static_cast<std::size_t>(h) * seq_length + residue;
        if (flags.data[cell] > 0.5) continue;
        cache.data[cell] = partScratch_[static_cast<std::size_t>(h)];
        flags.data[cell] = 1.0;
    }
}

void SEQUENCE::bufferPair(int k) {
    if (bufferedPair_ == k) return;
    const std::size_t H = static_cast<std::size_t>(model->num_gates2);
    buffer2_.assign(H, 0.0);
    isbuffered2_.assign(H, 0);
    bufferedCount_ = 0;
    bufferedPair_ = k;
}

double SEQUENCE::secondLayerUnit(int h, int k) {
    bufferPair(k);
    const std::size_t slot = static_cast<std::size_t>(h);
    if (isbuffered2_[slot]) return buffer2_[slot];
    const int D = model->dim_features;
    const double A = residuePart(true, h, k);
    const double B = residuePart(false, h, k);
    const double* W = model->weights.data() + model->ifs + slot * D;
    // The two pair-only features are never cached.
    const double t = ((A + B) + W[D - 2] * getFeatures(k, D - 2)) + W[D - 1] * getFeatures(k, D - 1);
    buffer2_[slot] = logistic(t);
    isbuffered2_[slot] = 1;
    ++bufferedCount_;
    return buffer2_[slot];
}

const double* SEQUENCE::secondLayer(int k) {
    const int H = model->num_gates2;
    bufferPair(k);
    if (bufferedCount_ < H) {
        fillResidueParts(true, k);
        fillResidueParts(false, k);
        for (int h = 0; h < H; ++h) secondLayerUnit(h, k);
    }
    return buffer2_.data();
}

void SEQUENCE::firstLayer(int k, double* out) {
    const int G = model->num_gates, H = model->num_gates2;
    const double* second = secondLayer(k);
    for (int g = 0; g < G; ++g) out[g] = 0.0;
    accumulateRows(second, model->weights.data() + model->gate_link_start, static_cast<std::size_t>(H), G, 0, H, out);
    for (int g = 0; g < G; ++g) out[g] = logistic(out[g]);
}

namespace {
// Reports an index outside a table the way that table's revision does.
double outsideAccess(ScoreMatrixRevision revision, const char* name, int row, int rows, int col, int cols) {
    ScoreMatrix probe(revision);
    probe.name = name;
    probe.rows = rows;
    probe.cols = cols;
    return probe(row, col);
}
}  // namespace

double SEQUENCE::GetGateOutput2(int h, int k) {
    const int H = model->num_gates2;
    if (h < 0 || h >= H || k < 0 || k >= len_contact)
        return outsideAccess(model->profile().matrices, "buffer2", h, H, k, len_contact);
    return secondLayerUnit(h, k);
}

double SEQUENCE::GetGateOutput(int g, int k) {
    const int G = model->num_gates, H = model->num_gates2;
    if (g < 0 || g >= G || k < 0 || k >= len_contact)
        return outsideAccess(model->profile().matrices, "gates", g, G, k, len_contact);
    double s = 0.0;
    accumulateRows(secondLayer(k), model->weights.data() + model->gate_link_start + static_cast<std::size_t>(g) * H,
                   static_cast<std::size_t>(H), 1, 0, H, &s);
    return logistic(s);
}

void SEQUENCE::ClearBuffer() { bufferedPair_ = -1; }

void SEQUENCE::ComputeGates() {
    const int G = model->num_gates, H = model->num_gates2, L = seq_length;
    resizeTable(gates, G, len_contact, -2e20);
    resizeTable(output_center, H, L, 0.0);
    resizeTable(isbuffered_output_center, H, L, 0.0);
    resizeTable(output_cofactor, H, L, 0.0);
    resizeTable(isbuffered_output_cofactor, H, L, 0.0);
    ClearBuffer();
    featuresPair_ = -1;
    const bool progress = model->profile().reportsGateProgress;
    // Pairs in blocks, so that each gate's row of the table is written in
    // runs rather than one cell per pair.
    const int kBlock = 256;
    std::vector<double> block(static_cast<std::size_t>(kBlock) * G);
    for (int first = 0; first < len_contact; first += kBlock) {
        const int count = std::min(kBlock, len_contact - first);
        for (int n = 0; n < count; ++n) firstLayer(first + n, block.data() + static_cast<std::size_t>(n) * G);
        for (int g = 0; g < G; ++g) {
            double* row = gates.data.data() + static_cast<std::size_t>(g) * len_contact + first;
            for (int n = 0; n < count; ++n) row[n] = block[static_cast<std::size_t>(n) * G + g];
        }
        if (progress)
            for (int k = first; k < first + count; ++k)
                if (k % 10000 == 0) std::cerr << " computing gates for item " << k << " / " << len_contact << std::endl;
    }
}

void SEQUENCE::ComputeVi() {
    const int Y = model->num_labels, G = model->num_gates;
    resizeTable(arrVi, Y, len_contact, -2e20);
    const double* W = model->weights.data() + model->gateStart;
    const std::size_t n = static_cast<std::size_t>(len_contact);
    // Row by row: each score still adds its gates in order of g.
    for (int y = 0; y < Y; ++y) {
        double* score = arrVi.data.data() + static_cast<std::size_t>(y) * n;
        for (std::size_t k = 0; k < n; ++k) score[k] = 0.0;
        for (int g = 0; g < G; ++g) {
            const double w = W[static_cast<std::size_t>(y) * G + g];
            const double* gate = gates.data.data() + static_cast<std::size_t>(g) * n;
            for (std::size_t k = 0; k < n; ++k) score[k] += gate[k] * w;
        }
    }
}

void SEQUENCE::CalcPartition() {
    const int Y = model->num_labels;
    if (forward.rows != Y + 2 || forward.cols != len_contact) forward.resize(Y + 2, len_contact);
    const std::size_t n = static_cast<std::size_t>(len_contact);
    log_z.assign(n, -2e20);
    for (int y = 0; y < Y; ++y) {
        const double* score = arrVi.data.data() + static_cast<std::size_t>(y) * n;
        double* row = forward.data.data() + static_cast<std::size_t>(y) * n;
        for (std::size_t k = 0; k < n; ++k) {
            row[k] = score[k];
            log_z[k] = logadd(log_z[k], score[k]);
        }
    }
    labelProb_.clear();
    farBackbone_.clear();
}

const double* SEQUENCE::labelProbabilities(int k) {
    const int Y = model->num_labels;
    if (labelProb_.empty() && len_contact > 0) {
        labelProb_.resize(static_cast<std::size_t>(len_contact) * Y);
        for (int p = 0; p < len_contact; ++p)
            for (int y = 0; y < Y; ++y)
                labelProb_[static_cast<std::size_t>(p) * Y + y] =
                    std::exp(forward.data[static_cast<std::size_t>(y) * len_contact + p] -
                             log_z[static_cast<std::size_t>(p)]);
    }
    return labelProb_.data() + static_cast<std::size_t>(k) * Y;
}

bool SEQUENCE::backboneFlag(int i, int j) const {
    if (i < 0 || j < 0 || i >= seq_length || j >= seq_length) return false;
    return backboneState_[static_cast<std::size_t>(i) * seq_length + j] != -1;
}

void SEQUENCE::fillBackboneCache(int i, int j, int typeI, int typeJ) {
    if (i < 0 || j < 0 || i >= seq_length || j >= seq_length) return;
    const bool typed = typeI >= 0 && typeI < 20 && typeJ >= 0 && typeJ < 20;
    backboneState_[static_cast<std::size_t>(i) * seq_length + j] =
        static_cast<std::int16_t>(typed ? typeI * 20 + typeJ : 400);
    std::int16_t& reverse = backboneState_[static_cast<std::size_t>(j) * seq_length + i];
    if (reverse == -1) reverse = -2;
}

namespace {
// Slots of the far-bin memo: the atom-kind pairs of the conditional sum
// (an O against CA, CB or O; a CA, CB or N against an O); -1 elsewhere.
int farSlot(int kindA, int kindB) {
    static const int kSlots[5][5] = {{-1, -1, 0, -1, -1},
                                     {-1, -1, 1, -1, -1},
                                     {2, 3, 4, -1, -1},
                                     {-1, -1, 5, -1, -1},
                                     {-1, -1, -1, -1, -1}};
    return kSlots[kindA][kindB];
}
const int kFarSlots = 6;
}  // namespace

double SEQUENCE::condBackbone(int kindA, int kindB, int bin, int i, int j) {
    if (i < 0 || j < 0 || i >= seq_length || j >= seq_length || kindA < 0 || kindA > 4 || kindB < 0 ||
        kindB > 4 || bin < 0 || bin >= CondAllAtomTable::kBins)
        return 0.0;
    const std::size_t cell = static_cast<std::size_t>(i) * seq_length + j;
    const int state = backboneState_[cell];
    if (state < 0) return 0.0;
    const int p = pair_index[cell];
    const double* table = state < 400 ? model->cond_all_atom.labels(state / 20, kindA, state % 20, kindB, bin) : nullptr;
    if (p < 0 || !table) return -10000;
    // Most pairs of a decoy lie in the last bin (15 A and more), decoy after
    // decoy: their values are kept once computed (only one order of a pair
    // is ever filled, so the pair number is the key).
    const int slot = bin == CondAllAtomTable::kBins - 1 ? farSlot(kindA, kindB) : -1;
    double* memo = nullptr;
    if (slot >= 0) {
        if (farBackbone_.empty())
            farBackbone_.assign(static_cast<std::size_t>(len_contact) * kFarSlots, std::numeric_limits<double>::quiet_NaN());
        memo = &farBackbone_[static_cast<std::size_t>(p) * kFarSlots + slot];
        if (!std::isnan(*memo)) return *memo;
    }
    const double* prob = labelProbabilities(p);
    double q = 0.0;
    for (int y = 0; y < model->num_labels; ++y) q += prob[y] * table[y];
    const double value = q > 0 ? std::log(q) : -10000;
    if (memo) *memo = value;
    return value;
}
