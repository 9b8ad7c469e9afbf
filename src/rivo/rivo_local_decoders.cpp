// Decoders of the RIVO local model: log-space forward and backward passes,
// the partition function, Viterbi and maximum-marginal decoding, marginal
// reports, per-position energies and a path sampler.  No driver calls them;
// they work on the first-order chain of the active labels with the dense
// transition weights (the sparse transition index stays empty).
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>

#include "rivo_input.h"
#include "rivo_local.h"

namespace {
// "Nothing yet" of the log-space tables.
const double kNone = -2e20;
}  // namespace

// Takes m as the larger and s as the smaller value and returns m + log(1 + e^(s-m)). Any s at or
// below -1e20, kNone included, counts as nothing, so an accumulator that starts at kNone just
// takes the first term. A gap above 50 returns m, since e^-50 no longer changes a double. Example:
// x = y = 0 gives 0 + log 2 = 0.693.
double RIVOLocalSEQUENCE::logadd(double x, double y) {
    const double m = x > y ? x : y, s = x > y ? y : x;
    if (s <= -1e20) return m;
    if (m - s > 50) return m;
    return s + std::log(std::exp(m - s) + 1);
}

// The transition weight sits at (from + 1) N + c, so from = -1 reads the start row: from -1, to 3
// gives weights[3] + arrVi(3, t). arrVi is label-major with `length` columns. Out-of-range
// indices, or an arrVi not yet made, give kNone, which logadd treats as nothing.
double RIVOLocalSEQUENCE::ComputeScore(int from, int to, int t) const {
    const int N = model->num_states;
    if (from < -1 || from >= N || to < 0 || to >= N || t < 0 || t >= length || !arrVi) return kNone;
    const int c = (model->mode == 2 || model->mode == 4) ? to % N : to;
    return model->weights[static_cast<std::size_t>(from + 1) * N + c] +
           arrVi->data[static_cast<std::size_t>(to) * length + t];
}

// f(b, t) is the log of the summed exponentiated scores of all active-label paths from 0 that end
// in b at t. Inactive rows stay kNone, and the work is A x A per position.
void RIVOLocalSEQUENCE::ComputeForward() {
    const int N = model->num_states, L = length, A = model->activeCount();
    const int* active = model->activeStateList;
    ScoreMatrix& f = madeOnFirstUse(forward, "forward", N, L);
    f.Fill(kNone);
    for (int n = 0; n < A; ++n) f.data[static_cast<std::size_t>(active[n]) * L] = ComputeScore(-1, active[n], 0);
    for (int t = 1; t < L; ++t)
        for (int nb = 0; nb < A; ++nb) {
            const int b = active[nb];
            double acc = kNone;
            for (int na = 0; na < A; ++na) {
                const int a = active[na];
                acc = logadd(acc, ComputeScore(a, b, t) + f.data[static_cast<std::size_t>(a) * L + t - 1]);
            }
            f.data[static_cast<std::size_t>(b) * L + t] = acc;
        }
}

// g(a, t) is the log of the summed exponentiated scores of all continuations after position t,
// given label a at t. The last column is 0 (log 1), so f + g at each cell covers whole paths.
void RIVOLocalSEQUENCE::ComputeBackward() {
    const int N = model->num_states, L = length, A = model->activeCount();
    const int* active = model->activeStateList;
    ScoreMatrix& g = madeOnFirstUse(backward, "backward", N, L);
    g.Fill(kNone);
    for (int n = 0; n < A; ++n) g.data[static_cast<std::size_t>(active[n]) * L + L - 1] = 0.0;
    for (int t = L - 2; t >= 0; --t)
        for (int na = 0; na < A; ++na) {
            const int a = active[na];
            double acc = kNone;
            for (int nb = 0; nb < A; ++nb) {
                const int b = active[nb];
                acc = logadd(acc, ComputeScore(a, b, t + 1) + g.data[static_cast<std::size_t>(b) * L + t + 1]);
            }
            g.data[static_cast<std::size_t>(a) * L + t] = acc;
        }
}

// Log-sum of the last forward column. It needs ComputeForward first, otherwise it stays kNone.
// Inactive rows hold kNone and add nothing.
void RIVOLocalSEQUENCE::CalcPartition() {
    partition = kNone;
    if (!forward) return;
    for (int k = 0; k < model->num_states; ++k)
        partition = logadd(partition, forward->data[static_cast<std::size_t>(k) * length + length - 1]);
}

// Same recurrence as ComputeForward with max in place of logadd, and traceback keeps the best
// predecessor. Because the comparison is strict, ties keep the predecessor that comes first in
// active order. decodedLabels must already hold `length` entries.
void RIVOLocalSEQUENCE::ComputeViterbi() {
    const int N = model->num_states, L = length, A = model->activeCount();
    const int* active = model->activeStateList;
    if (A == 0) return;
    ScoreMatrix best(model->profile().matrices), traceback(model->profile().matrices);
    best.name = "best";
    traceback.name = "traceback";
    best.resize(N, L);
    best.Fill(kNone);
    traceback.resize(N, L);
    traceback.Fill(-1);
    auto at = [L](int k, int t) { return static_cast<std::size_t>(k) * L + t; };
    for (int n = 0; n < A; ++n) best.data[at(active[n], 0)] = ComputeScore(-1, active[n], 0);
    for (int t = 1; t < L; ++t)
        for (int na = 0; na < A; ++na)
            for (int nb = 0; nb < A; ++nb) {
                const int a = active[na], b = active[nb];
                const double s = ComputeScore(a, b, t) + best.data[at(a, t - 1)];
                if (s > best.data[at(b, t)]) {
                    best.data[at(b, t)] = s;
                    traceback.data[at(b, t)] = a;
                }
            }
    // The best final label. Ties keep the earlier active label.
    int state = active[0];
    for (int n = 1; n < A; ++n)
        if (best.data[at(active[n], L - 1)] > best.data[at(state, L - 1)]) state = active[n];
    // The -1 in traceback stops the walk if a predecessor was never set.
    for (int t = L - 1; t >= 0 && state >= 0; --t) {
        decodedLabels[static_cast<std::size_t>(t)] = state % N;
        state = static_cast<int>(traceback.data[at(state, t)]);
    }
}

// exp(f + g - log Z). It gives 0 before the passes or outside the table.
double RIVOLocalSEQUENCE::marginal(int k, int t) const {
    if (!forward || !backward || k < 0 || k >= model->num_states || t < 0 || t >= length) return 0.0;
    const std::size_t cell = static_cast<std::size_t>(k) * length + t;
    return std::exp(forward->data[cell] + backward->data[cell] - partition);
}

// Z is the same for every label at a position, so comparing f + g without it picks the same label.
// The n == 0 test makes sure some active label is taken even when every value is kNone.
void RIVOLocalSEQUENCE::MAP4Sampling() {
    ComputeForward();
    ComputeBackward();
    CalcPartition();
    const int A = model->activeCount(), L = length;
    const int* active = model->activeStateList;
    if (A == 0) return;
    for (int t = 0; t < L; ++t) {
        int label = active[0];
        double top = kNone;
        for (int n = 0; n < A; ++n) {
            const std::size_t cell = static_cast<std::size_t>(active[n]) * L + t;
            const double v = forward->data[cell] + backward->data[cell];
            if (n == 0 || v > top) {
                top = v;
                label = active[n];
            }
        }
        decodedLabels[static_cast<std::size_t>(t)] = label % model->num_states;
    }
}

// Runs all three passes again on each call, so each printed position costs the full forward and
// backward work.
void RIVOLocalSEQUENCE::printMarginal(int t) {
    ComputeForward();
    ComputeBackward();
    CalcPartition();
    const int N = model->num_states;
    // Falls back to the label number when it has no name.
    auto name = [&](int k) {
        const std::vector<std::string>& names = model->labelNames;
        return static_cast<std::size_t>(k) < names.size() && !names[static_cast<std::size_t>(k)].empty()
                   ? names[static_cast<std::size_t>(k)]
                   : std::to_string(k);
    };
    auto list = [&](double threshold) {
        for (int k = 0; k < N; ++k) {
            const double m = marginal(k, t);
            // A marginal of 0.1234 is written as "name(12.34), ".
            if (m > threshold) std::cout << formatted("%s(%5.2f), ", name(k).c_str(), 100 * m);
        }
    };
    std::cerr << N << " -- " << t << ": ";
    list(0.005);
    std::cerr << "\n\t\t2order: ";
    list(0.01);
    std::cerr << std::endl;
}

// Counts add up over calls. Both label vectors must hold `length` entries.
void RIVOLocalSEQUENCE::ComputeTestAccuracy() {
    model->testTotal += length;
    for (int t = 0; t < length; ++t)
        if (decodedLabels[static_cast<std::size_t>(t)] == trueLabels[static_cast<std::size_t>(t)]) ++model->testCorrect;
}

double RIVOLocal::CaculateResidueEnergy(int i, int k) {
    const int N = num_states;
    if (i < 0 || i >= length || k < 0 || k >= N) {
        residueEnergy.set(i, k, 0.0);  // reports the position outside the table
        return std::numeric_limits<double>::quiet_NaN();
    }
    const std::size_t cell = static_cast<std::size_t>(i) * N + k;
    const double e = -std::log(stateMatrix.data[cell] / backgroundFreq[static_cast<std::size_t>(k)]);
    residueEnergy.data[cell] = e;
    std::cerr << formatted("%5.1f", e);
    return e;
}

void RIVOLocal::printVi(int t) { sequence.printMarginal(t); }

// These three values are the 48-bit state that erand48 advances in sample1order.
void RIVOLocal::seedSampler(unsigned short seed0, unsigned short seed1, unsigned short seed2) {
    samplerState_[0] = seed0;
    samplerState_[1] = seed1;
    samplerState_[2] = seed2;
}

// Names map to label indices, with unknown names giving -1. Names past the end of pathLabels are
// ignored, and labels past the end of names keep their old values.
void RIVOLocal::sample1order(std::vector<std::string>& names, int start, int end) {
    const int N = num_states;
    for (std::size_t t = 0; t < pathLabels.size(); ++t) {
        if (t >= names.size()) break;
        auto it = labelIndex.find(names[t]);
        pathLabels[t] = it == labelIndex.end() ? -1 : it->second;
    }
    const int n = static_cast<int>(pathLabels.size());
    if (clampRange(pathLabels, start, end) <= 0) return;
    forwardPass(pathLabels, start, end);
    double* w = scratch_.data();
    // Sampling runs backwards from end, so each position is drawn given the label already fixed
    // after it, starting with the label after `end`. When end is the last position there is no
    // such label.
    int next = end < n - 1 ? pathLabels[static_cast<std::size_t>(end + 1)] : -1;
    for (int t = end; t >= start; --t) {
        closingWeights(t, next, t != n - 1, w);
        double total = 0.0;
        for (int k = 0; k < N; ++k) total += w[k];
        // Roulette draw. With weights 0.2, 0.5, 0.3 and a target of 0.6, the running sum 0.2 then
        // 0.7 passes 0.6, so label 1 is picked.
        const double target = erand48(samplerState_) * total;
        int picked = -1;
        double running = 0.0;
        for (int k = 0; k < N && picked < 0; ++k) {
            running += w[k];
            if (running > target) picked = k;
        }
        // This happens when the total is zero or not a number, since the running sum never exceeds
        // the target. Positions below t then keep their earlier labels.
        if (picked < 0) {
            std::cerr << "WARNING: in viterbi:sample1order(seq, start, end), no new state resampled for position " << t
                      << std::endl;
            return;
        }
        pathLabels[static_cast<std::size_t>(t)] = picked;
        next = picked;
    }
}

// Rewrites stateMatrix rows in place as distributions, so later readers of stateMatrix see the
// normalised values.
void RIVOLocal::print_NormalizeViMatrixO1() {
    const int N = num_states;
    std::cerr << "***************** Vi matrix *********************" << std::endl;
    for (int i = 0; i < length; ++i) {
        double* row = stateMatrix.data.data() + static_cast<std::size_t>(i) * N;
        double sum = 0.0;
        for (int k = 0; k < N; ++k) sum += row[k];
        // A row without an active label has nothing to normalise.
        if (sum != 0)
            for (int k = 0; k < N; ++k) row[k] /= sum;
        // The first two rows are normalised but their top label is not printed.
        if (i < 2) continue;
        int top = 0;
        // Ties go to the lowest label index.
        for (int k = 1; k < N; ++k)
            if (row[k] > row[top]) top = k;
        std::cerr << formatted("%4d", top);
    }
    std::cerr << std::endl;
}
