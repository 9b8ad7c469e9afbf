#include "sequence.h"

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cstdlib>
#include <iostream>
#include <limits>
#include <new>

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

// acc[r] += sum of WT[a * rows + r] * x[a] over a = 0 .. count-1, for
// r = 0 .. rows-1: the weights of rows r stored column by column.  Each
// row's terms are added in order of a, each product rounded before its sum
// (no fused multiply-add), exactly as accumulateRows adds them; the
// columns only let eight rows share one pass over x.
void accumulateColumns(const double* x, const double* WT, int rows, int count, double* acc) {
    int r = 0;
#if defined(__SSE2__)
    for (; r + 8 <= rows; r += 8) {
        __m128d s0 = _mm_loadu_pd(acc + r), s1 = _mm_loadu_pd(acc + r + 2), s2 = _mm_loadu_pd(acc + r + 4),
                s3 = _mm_loadu_pd(acc + r + 6);
        const double* w = WT + r;
        for (int a = 0; a < count; ++a, w += rows) {
            const __m128d xa = _mm_set1_pd(x[a]);
            s0 = _mm_add_pd(s0, _mm_mul_pd(_mm_loadu_pd(w), xa));
            s1 = _mm_add_pd(s1, _mm_mul_pd(_mm_loadu_pd(w + 2), xa));
            s2 = _mm_add_pd(s2, _mm_mul_pd(_mm_loadu_pd(w + 4), xa));
            s3 = _mm_add_pd(s3, _mm_mul_pd(_mm_loadu_pd(w + 6), xa));
        }
        _mm_storeu_pd(acc + r, s0);
        _mm_storeu_pd(acc + r + 2, s1);
        _mm_storeu_pd(acc + r + 4, s2);
        _mm_storeu_pd(acc + r + 6, s3);
    }
#endif
    for (; r < rows; ++r) {
        double sum = acc[r];
        for (int a = 0; a < count; ++a) sum += WT[static_cast<std::size_t>(a) * rows + r] * x[a];
        acc[r] = sum;
    }
}

}  // namespace

// A table the model does not keep whole (the decoded labels belong to the
// decoy's pair list) still reports a zero size as the model's other tables
// do (and, with strict matrices, ends the run).
static void reportEmptyTable(ScoreMatrixRevision revision, const char* name, int rows, int cols) {
    if (rows != 0 && cols != 0) return;
    ScoreMatrix probe(revision);
    probe.name = name;
    probe.resize(rows, cols);
}

SEQUENCE::SEQUENCE(int length, RIVO* owner, std::string name, int mode)
    : len_contact(length * length),
      seq_length(length),
      param_mode(mode),
      rg_estimate(2.2 * std::pow(static_cast<double>(length), 0.38)),
      model(owner),
      seq_name(std::move(name)) {
    const std::size_t cells = static_cast<std::size_t>(length) * length;
    // Reported as a decoded-label table of the whole protein would be.
    if (length == 0) reportEmptyTable(owner->profile().matrices, "dist_pred", 0, 0);
    pair_index.assign(cells, -1);
    backboneState_.assign(cells, -1);
    store_.reset(length);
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


void SEQUENCE::makeFeatures(int minSep) {
    const int L = seq_length;
    if (!classified_) {
        for (int p = 0; p < L; ++p) {
            const double c = features[p][0], h = features[p][1], e = features[p][2];
            // A tie for the largest value gives strand.
            ss_label[static_cast<std::size_t>(p)] = (c > h && c > e) ? 0 : (h > c && h > e) ? 1 : 2;
        }
        constraints.getSecondaryStructure(L, ss_label.data(),
                                          model->profile().printsSecondaryStructureElements ? &std::cerr : nullptr);
        classified_ = true;
    }
    listKey_ = currentKey(minSep);
    // Fills belong to the list they were made in.
    clearBackboneFills();

    // Only the cells of the last list are set: clearing them is cheaper
    // than clearing all L x L for every decoy of a long protein.
    for (std::size_t k = 0; k < pair_first.size(); ++k) {
        const std::size_t a = static_cast<std::size_t>(pair_first[k]), b = static_cast<std::size_t>(pair_second[k]);
        pair_index[a * L + b] = -1;
        pair_index[b * L + a] = -1;
    }
    const std::vector<int>& mask = model->residue_mask;
    auto enabled = [&](int p) { return static_cast<std::size_t>(p) < mask.size() && mask[p] != 0; };
    const int s0 = listKey_.start, E = listKey_.end;
    // The pairs in list order: (u, c) forward, then with param_mode the
    // reverse pairs (u, i), which reach down to position 0 whatever the
    // range.
    auto scan = [&](auto&& pair) {
        for (int u = s0; u < E - minSep; ++u) {
            if (!enabled(u)) continue;
            for (int c = u + minSep; c < E; ++c)
                if (enabled(c)) pair(u, c, true);
            if (param_mode)
                for (int i = u - minSep; i >= 0; --i)
                    if (enabled(i)) pair(u, i, false);
        }
    };
    // Counted first: the lists of a long protein are sized once, not grown
    // (growing them would double their share of the peak memory).
    std::size_t n = 0;
    scan([&](int, int, bool) { ++n; });
    for (std::vector<int>* list : {&pair_first, &pair_second}) {
        list->clear();
        if (list->capacity() < n) {
            std::vector<int>().swap(*list);
            list->reserve(n);
        }
    }
    scan([&](int first, int second, bool forward) {
        const int k = static_cast<int>(pair_first.size());
        pair_index[static_cast<std::size_t>(first) * L + second] = k;
        // The entry of (second, first) takes the forward pair's number; a
        // reverse pair sets only its own order.
        if (forward) pair_index[static_cast<std::size_t>(second) * L + first] = k;
        pair_first.push_back(first);
        pair_second.push_back(second);
    });
    len_contact = static_cast<int>(n);

    firstPartner_.assign(static_cast<std::size_t>(L), -1);
    secondPartner_.assign(static_cast<std::size_t>(L), -1);
    for (std::size_t k = 0; k < n; ++k) {
        int& first = firstPartner_[static_cast<std::size_t>(pair_first[k])];
        if (first < 0) first = pair_second[k];
        int& second = secondPartner_[static_cast<std::size_t>(pair_second[k])];
        if (second < 0) second = pair_first[k];
    }
    workOutPartDependence();

    for (std::vector<int>* list : {&pred_label, &contact_flag, &listRecord_}) {
        if (list->capacity() < n) std::vector<int>().swap(*list);
        list->assign(n, list == &listRecord_ ? -1 : 0);
    }
    for (int& v : label_histogram) v = 0;
    ++decodeCount;
    contactMapLabels_ = false;
    secondPair_ = -1;
}

SEQUENCE::ListKey SEQUENCE::currentKey(int minSep) const {
    ListKey key;
    key.minSep = minSep;
    key.start = model->range_start > 1 ? model->range_start - 1 : 0;
    key.end = std::min(seq_length, model->range_end);
    key.mode = param_mode;
    key.mask = model->residue_mask;
    return key;
}

double SEQUENCE::featureValue(int i, int j, int a) const {
    const int L = seq_length;
    const int F = model->dim_one_pos;
    const int w = model->window_size;
    const int hw = w / 2;
    const int D = model->dim_features;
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

double SEQUENCE::getFeatures(int k, int a) const {
    return featureValue(pair_first[static_cast<std::size_t>(k)], pair_second[static_cast<std::size_t>(k)], a);
}

const double* SEQUENCE::pairFeatures(int i, int j) {
    if (featuresFirst_ != i || featuresSecond_ != j) {
        const int D = model->dim_features;
        featureBuffer_.resize(static_cast<std::size_t>(D));
        for (int a = 0; a < D; ++a) featureBuffer_[static_cast<std::size_t>(a)] = featureValue(i, j, a);
        featuresFirst_ = i;
        featuresSecond_ = j;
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
//
// It makes a pair's scores depend on which pair of its residues came first
// in the list: a decoy without residue i + 12 gives residue i another first
// partner, and all of residue i's pairs other scores.  Such parts are kept
// per context (the partner they were computed with), so that every decoy
// gets the scores it would get alone.
void SEQUENCE::residueRanges(bool first, int ranges[4]) const {
    const int D = model->dim_features, hw = model->window_size / 2, split = hw + D / 2 - 1;
    if (first) {
        ranges[0] = 0, ranges[1] = hw, ranges[2] = 2 * hw, ranges[3] = split;
    } else {
        ranges[0] = hw, ranges[1] = 2 * hw, ranges[2] = split, ranges[3] = D - 2;
    }
}

void SEQUENCE::workOutPartDependence() {
    const int D = model->dim_features, w = model->window_size, hw = w / 2, F = model->dim_one_pos;
    // Which residue feature a reads, as featureValue decides it: bit 1 the
    // pair's first residue, bit 2 its second.
    auto reads = [&](int a) {
        if (a < 2 * hw) {
            const int own = a < hw ? 1 : 2;
            return param_mode == 1 ? 3 : own;
        }
        if (F > 0 && (a - 2 * hw) / F < w) return 1;
        return a >= D - 4 ? 0 : 2;
    };
    int dependence = 0;
    int ranges[4];
    residueRanges(true, ranges);
    for (int r = 0; r < 4; r += 2)
        for (int a = ranges[r]; a < ranges[r + 1]; ++a)
            if (reads(a) & 2) dependence |= 1;
    residueRanges(false, ranges);
    for (int r = 0; r < 4; r += 2)
        for (int a = ranges[r]; a < ranges[r + 1]; ++a)
            if (reads(a) & 1) dependence |= 2;
    if (dependence != partDependence_) {
        partIndex_.clear();
        partValues_.clear();
        partDependence_ = dependence;
    }
}

int SEQUENCE::contextFirst(int k) const {
    return (partDependence_ & 1) ? firstPartner_[static_cast<std::size_t>(pair_first[static_cast<std::size_t>(k)])] : -1;
}

int SEQUENCE::contextSecond(int k) const {
    return (partDependence_ & 2) ? secondPartner_[static_cast<std::size_t>(pair_second[static_cast<std::size_t>(k)])]
                                 : -1;
}

std::size_t SEQUENCE::residueParts(bool first, int residue, int context, int partner) {
    const std::uint64_t key = (static_cast<std::uint64_t>(first) << 63) |
                              (static_cast<std::uint64_t>(static_cast<std::uint32_t>(residue)) << 32) |
                              static_cast<std::uint32_t>(context + 1);
    const int H = model->num_gates2;
    auto found = partIndex_.find(key);
    if (found == partIndex_.end()) {
        int ranges[4];
        residueRanges(first, ranges);
        const int with = context >= 0 ? context : partner;
        const double* x = first ? pairFeatures(residue, with) : pairFeatures(with, residue);
        const std::size_t at = partValues_.size();
        partValues_.resize(at + static_cast<std::size_t>(H), 0.0);
        const std::size_t D = static_cast<std::size_t>(model->dim_features);
        const double* W = model->weights.data() + model->ifs;
        accumulateRows(x, W, D, H, ranges[0], ranges[1], partValues_.data() + at);
        accumulateRows(x, W, D, H, ranges[2], ranges[3], partValues_.data() + at);
        found = partIndex_.emplace(key, at).first;
    }
    return found->second;
}

const double* SEQUENCE::secondLayer(int k) {
    if (secondPair_ == k) return secondScratch_.data();
    const int i = pair_first[static_cast<std::size_t>(k)], j = pair_second[static_cast<std::size_t>(k)];
    const int H = model->num_gates2, D = model->dim_features;
    // Offsets, not pointers: the second part may grow the parts' storage.
    const std::size_t partA = residueParts(true, i, contextFirst(k), j);
    const std::size_t partB = residueParts(false, j, contextSecond(k), i);
    const double* A = partValues_.data() + partA;
    const double* B = partValues_.data() + partB;
    // The two pair-only features are never cached.
    const double separation = featureValue(i, j, D - 2), relative = featureValue(i, j, D - 1);
    secondScratch_.resize(static_cast<std::size_t>(H));
    const double* W = model->weights.data() + model->ifs;
    for (int h = 0; h < H; ++h) {
        const double* row = W + static_cast<std::size_t>(h) * D;
        const double t = ((A[h] + B[h]) + row[D - 2] * separation) + row[D - 1] * relative;
        secondScratch_[static_cast<std::size_t>(h)] = logistic(t);
    }
    secondPair_ = k;
    return secondScratch_.data();
}

void SEQUENCE::firstLayer(int k, double* out) {
    const int G = model->num_gates, H = model->num_gates2;
    const double* second = secondLayer(k);
    // The first-to-second-layer weights column by column, made at the first
    // pair: every pair of the run reads all G x H of them.
    const std::size_t cells = static_cast<std::size_t>(G) * H;
    if (linkColumns_.size() != cells) {
        linkColumns_.resize(cells);
        const double* W = model->weights.data() + model->gate_link_start;
        for (int g = 0; g < G; ++g)
            for (int h = 0; h < H; ++h)
                linkColumns_[static_cast<std::size_t>(h) * G + g] = W[static_cast<std::size_t>(g) * H + h];
    }
    for (int g = 0; g < G; ++g) out[g] = 0.0;
    accumulateColumns(second, linkColumns_.data(), G, H, out);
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
    return secondLayer(k)[h];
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

void SEQUENCE::scorePair(int k, PairRecord& record) {
    const int G = model->num_gates, Y = model->num_labels;
    gateScratch_.resize(static_cast<std::size_t>(G));
    firstLayer(k, gateScratch_.data());
    const double* W = model->weights.data() + model->gateStart;
    // Each label score adds its gates in order of g; no bias, no
    // normalisation.
    double z = -2e20;
    for (int y = 0; y < Y; ++y) {
        double score = 0.0;
        for (int g = 0; g < G; ++g) score += gateScratch_[static_cast<std::size_t>(g)] * W[static_cast<std::size_t>(y) * G + g];
        record.score[y] = score;
        z = logadd(z, score);
    }
    record.logZ = z;
}

void SEQUENCE::CalcPartition() {
    const bool progress = model->profile().reportsGateProgress && reportProgress_;
    const std::size_t n = pair_first.size();
    listRecord_.assign(n, -1);
    for (std::size_t k = 0; k < n; ++k) {
        const int i = pair_first[k], j = pair_second[k];
        const int a = contextFirst(static_cast<int>(k)), b = contextSecond(static_cast<int>(k));
        int id = store_.find(i, j, a, b);
        if (id < 0) {
            // Before the store takes a new block of records: memory the
            // process cannot have fails here, with the feature file named
            // (ScoringByRIVO), not as whatever allocation fails last or as
            // the system's out-of-memory killer.
            if (store_.size() % PairStore::kBlockRecords == 0 &&
                static_cast<double>(tableBytes()) + PairStore::kBlockRecords * sizeof(PairRecord) >
                    RIVO::availableBytes())
                throw std::bad_alloc();
            PairRecord scored;
            scorePair(static_cast<int>(k), scored);
            id = store_.add(i, j, a, b);
            PairRecord& record = store_[id];
            std::copy(scored.score, scored.score + kPairLabels, record.score);
            record.logZ = scored.logZ;
            decodeOnePair(record.score, store_.key(id));
        }
        listRecord_[k] = id;
        if (progress && k % 10000 == 0)
            std::cerr << " computing gates for item " << k << " / " << len_contact << std::endl;
    }
}

int SEQUENCE::recordId(int k) const {
    if (k < 0 || static_cast<std::size_t>(k) >= listRecord_.size() || listRecord_[static_cast<std::size_t>(k)] < 0)
        return -1;
    return listRecord_[static_cast<std::size_t>(k)];
}

const PairRecord& SEQUENCE::pairRecord(int k) const { return store_[listRecord_[static_cast<std::size_t>(k)]]; }

const PairKey& SEQUENCE::pairKey(int k) const { return store_.key(listRecord_[static_cast<std::size_t>(k)]); }

double SEQUENCE::forward(int y, int k) const {
    const int Y = model->num_labels;
    if (y < 0 || y >= Y || recordId(k) < 0) return outsideAccess(model->profile().matrices, "forward", y, Y, k, len_contact);
    return pairRecord(k).score[y];
}

double SEQUENCE::logZ(int k) const {
    if (recordId(k) < 0) return outsideAccess(model->profile().matrices, "log_z", 0, 1, k, len_contact);
    return pairRecord(k).logZ;
}

void SEQUENCE::setPairScores(int k, const std::vector<double>& scores) {
    const int i = pair_first[static_cast<std::size_t>(k)], j = pair_second[static_cast<std::size_t>(k)];
    // Scores given by hand belong to no context of the model: a context
    // no list can have keeps them apart from the model's own.
    const int id = store_.add(i, j, -2 - k, -2);
    PairRecord& record = store_[id];
    double z = -2e20;
    for (int y = 0; y < kPairLabels; ++y) {
        record.score[y] = y < static_cast<int>(scores.size()) ? scores[static_cast<std::size_t>(y)] : -2e20;
        z = logadd(z, record.score[y]);
    }
    record.logZ = z;
    decodeOnePair(record.score, store_.key(id));
    if (listRecord_.size() < pair_first.size()) listRecord_.resize(pair_first.size(), -1);
    listRecord_[static_cast<std::size_t>(k)] = id;
}

const double* SEQUENCE::labelProbabilities(int k) { return store_.probabilities(listRecord_[static_cast<std::size_t>(k)]); }

int SEQUENCE::decodedLabel(int i, int j) const {
    const int L = seq_length;
    if (i < 0 || j < 0 || i >= L || j >= L) return 0;
    const int k = std::max(pair_index[static_cast<std::size_t>(i) * L + j], pair_index[static_cast<std::size_t>(j) * L + i]);
    if (k < 0 || static_cast<std::size_t>(k) >= pred_label.size()) return 0;
    const int y = pred_label[static_cast<std::size_t>(k)];
    return contactMapLabels_ && y > 0 && y < model->num_labels - 2 ? 2 : y;
}

std::size_t SEQUENCE::tableBytes() const {
    return store_.bytes() + pair_index.capacity() * sizeof(int) + backboneState_.capacity() * sizeof(std::int16_t) +
           (pair_first.capacity() + pair_second.capacity() + listRecord_.capacity() + pred_label.capacity() +
            contact_flag.capacity()) *
               sizeof(int) +
           partValues_.capacity() * sizeof(double) + features.values().capacity() * sizeof(double);
}

void SEQUENCE::fillBackboneCache(int i, int j, int typeI, int typeJ) {
    if (i < 0 || j < 0 || i >= seq_length || j >= seq_length) return;
    const bool typed = typeI >= 0 && typeI < 20 && typeJ >= 0 && typeJ < 20;
    const std::size_t cell = static_cast<std::size_t>(i) * seq_length + j;
    backboneState_[cell] = static_cast<std::int16_t>(typed ? typeI * 20 + typeJ : 400);
    std::int16_t& reverse = backboneState_[static_cast<std::size_t>(j) * seq_length + i];
    if (reverse == -1) reverse = -2;
    fills_ = pair_index[cell] >= 0 && fills_ != kFillsAnywhere ? kFillsListed : kFillsAnywhere;
}

void SEQUENCE::clearBackboneFills() {
    // The pair energies fill listed pairs only (and flag their reverse
    // order): clearing the cells of the list is enough, and cheaper than
    // clearing all L x L for every decoy of a long protein.
    if (fills_ == kFillsListed) {
        for (std::size_t k = 0; k < pair_first.size(); ++k) {
            const std::size_t a = static_cast<std::size_t>(pair_first[k]), b = static_cast<std::size_t>(pair_second[k]);
            backboneState_[a * seq_length + b] = -1;
            backboneState_[b * seq_length + a] = -1;
        }
    } else if (fills_ == kFillsAnywhere) {
        std::fill(backboneState_.begin(), backboneState_.end(), static_cast<std::int16_t>(-1));
    }
    fills_ = kNoFills;
}

namespace {
// The atom-kind pairs of the conditional sum (an O against CA, CB or O; a
// CA, CB or N against an O), whose last-bin values a record keeps.
const int kFarKinds[6][2] = {{0, 2}, {1, 2}, {2, 0}, {2, 1}, {2, 2}, {3, 2}};

double marginal(const double* prob, const double* table, int labels) {
    double q = 0.0;
    for (int y = 0; y < labels; ++y) q += prob[y] * table[y];
    return q > 0 ? std::log(q) : -10000;
}
}  // namespace

BackboneCell SEQUENCE::backboneCell(int i, int j) {
    BackboneCell cell;
    if (i < 0 || j < 0 || i >= seq_length || j >= seq_length) return cell;
    const std::size_t at = static_cast<std::size_t>(i) * seq_length + j;
    cell.state = backboneState_[at];
    cell.record = recordId(pair_index[at]);
    if (cell.state >= 0 && cell.state < 400) cell.table = model->cond_all_atom.typePair(cell.state / 20, cell.state % 20);
    if (cell.record >= 0) {
        cell.scores = &store_[cell.record];
        cell.far = &store_.far(cell.record);
    }
    return cell;
}

double SEQUENCE::condBackbone(int kindA, int kindB, int bin, int i, int j) {
    if (i < 0 || j < 0 || i >= seq_length || j >= seq_length) return 0.0;
    return condBackbone(backboneCell(i, j), kindA, kindB, bin);
}

double SEQUENCE::condBackbone(const BackboneCell& cell, int kindA, int kindB, int bin) {
    if (kindA < 0 || kindA > 4 || kindB < 0 || kindB > 4 || bin < 0 || bin >= CondAllAtomTable::kBins) return 0.0;
    if (cell.state < 0) return 0.0;
    if (!cell.scores || !cell.table) return -10000;
    const int labels = model->num_labels;
    // Most pairs of a decoy lie in the last bin (15 A and more), decoy after
    // decoy: a record keeps the six values of that bin, for the residue
    // types it was last asked with.
    const int slot = bin == CondAllAtomTable::kBins - 1 ? farSlot(kindA, kindB) : -1;
    if (slot < 0)
        return marginal(store_.probabilities(cell.record), cell.table + CondAllAtomTable::kindOffset(kindA, kindB, bin),
                        labels);
    return farBackbone(cell)[slot];
}

const double* SEQUENCE::farBackbone(const BackboneCell& cell) {
    if (cell.state < 0 || !cell.scores || !cell.table) return nullptr;
    FarBackbone& far = *cell.far;
    if (far.types != cell.state) {
        const int labels = model->num_labels;
        const int bin = CondAllAtomTable::kBins - 1;
        const PairRecord& record = *cell.scores;
        // The probabilities are kept from the second pair of residue types
        // on: decoys of other sequences will want them again.
        double computed[kPairLabels];
        const double* prob = computed;
        if (far.types >= 0 || store_.hasProbabilities(cell.record)) {
            prob = store_.probabilities(cell.record);
        } else {
            for (int y = 0; y < labels; ++y) computed[y] = std::exp(record.score[y] - record.logZ);
        }
        // The six sums side by side: each still adds its labels in order
        // (as marginal does), but none waits on another's additions.
        const double* rows[6];
        double q[6];
        for (int s = 0; s < 6; ++s) {
            rows[s] = cell.table + CondAllAtomTable::kindOffset(kFarKinds[s][0], kFarKinds[s][1], bin);
            q[s] = 0.0;
        }
        for (int y = 0; y < labels; ++y)
            for (int s = 0; s < 6; ++s) q[s] += prob[y] * rows[s][y];
        for (int s = 0; s < 6; ++s) far.value[s] = q[s] > 0 ? std::log(q[s]) : -10000;
        far.types = static_cast<std::int16_t>(cell.state);
    }
    return far.value;
}

void SEQUENCE::reportEmptyTables(bool decoy, bool listTables) {
    const ScoreMatrixRevision revision = model->profile().matrices;
    // A decoy without pairs scores 0 in either program; only the model's
    // own sizes can make a table empty that must stop the strict build.
    const bool strict = revision != ScoreMatrixRevision::Strucscore;
    const int pairs = decoy && strict && len_contact == 0 ? 1 : len_contact;
    const int G = model->num_gates, H = model->num_gates2, Y = model->num_labels, L = seq_length;
    if (listTables) {
        reportEmptyTable(revision, "buffer2", H, pairs);
        reportEmptyTable(revision, "isbuffered2", H, pairs);
        return;
    }
    reportEmptyTable(revision, "gates", G, pairs);
    reportEmptyTable(revision, "output_center", H, L);
    reportEmptyTable(revision, "isbuffered_output_center", H, L);
    reportEmptyTable(revision, "output_cofactor", H, L);
    reportEmptyTable(revision, "isbuffered_output_cofactor", H, L);
    reportEmptyTable(revision, "arrVi", Y, pairs);
    reportEmptyTable(revision, "forward", Y + 2, pairs);
}
