// Decoding of the label scores into one distance label per pair, and the
// prediction reports.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <iostream>

#include "rivo_input.h"
#include "rivo_model.h"
#include "sequence.h"

namespace {

// The product is taken in long long, so n * n of a long range cannot wrap. For example, 50000 *
// 50000 = 2.5e9 becomes INT_MAX.
int clampedProduct(long long a, long long b) {
    const long long v = a * b;
    return v > INT_MAX ? INT_MAX : static_cast<int>(v);
}

// ln(e^a + e^b + ...) as the decoding defines it; scores beyond the range
// of exp are shifted first so that a huge score cannot turn into infinity.
double logMass(const double* f, int count) {
    double top = f[0];
    for (int k = 1; k < count; ++k) top = std::max(top, f[k]);
    // Only a top score above 700 shifts, because e^709 is near the largest double. For example,
    // scores 800 and 799 give 800 + ln(1 + e^-1) ≈ 800.313.
    const double shift = top > 700 ? top : 0.0;
    double sum = 0.0;
    for (int k = 0; k < count; ++k) sum += std::exp(f[k] - shift);
    return shift + std::log(sum);
}

// The pairs (of `pairs`, in list order) held by `slots` slots that start at
// -9999: each pair takes the first slot whose score is at most its own, so a
// later pair with an equal score goes in front.  Equivalent to ranking by
// score, ties to the later pair, among scores of at least -9999.
std::vector<int> keptByQuota(const std::vector<int>& pairs, int slots, const std::vector<double>& scores) {
    std::vector<int> order;
    for (std::size_t n = 0; n < pairs.size(); ++n)
        if (scores[n] >= -9999.0) order.push_back(static_cast<int>(n));
    // Higher score first; among equal scores, the larger index first. For example, scores {3, 5,
    // 3} with two slots keep indices 1 and 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        if (scores[static_cast<std::size_t>(a)] != scores[static_cast<std::size_t>(b)])
            return scores[static_cast<std::size_t>(a)] > scores[static_cast<std::size_t>(b)];
        return a > b;
    });
    // A negative slot count keeps nothing, and resize here only ever shortens.
    if (order.size() > static_cast<std::size_t>(std::max(slots, 0))) order.resize(static_cast<std::size_t>(slots));
    std::vector<int> kept;
    for (int n : order) kept.push_back(pairs[static_cast<std::size_t>(n)]);
    return kept;
}

}  // namespace

void SEQUENCE::clearStatistics() {
    // At most 40 rows and columns are cleared, however many labels the model has.
    const int Y = std::min(model->num_labels, 40);
    for (int a = 0; a < Y; ++a)
        for (int b = 0; b < Y; ++b) {
            confusion_counts[a][b] = 0;
            confusion_energies[a][b] = 0.0;
        }
}

// Both range ends are 1-based and inclusive. For example, start 1, end 100 and length 80 give 80.
int SEQUENCE::rangeSize() const { return std::min(seq_length, model->range_end) - model->range_start + 1; }

void SEQUENCE::writeDistribution(std::ostream& out, int minSep) {
    const int L = seq_length, Y = model->num_labels;
    out << std::fixed << std::setprecision(4);
    for (int i = 0; i < L - minSep; ++i)
        for (int j = i + minSep; j < L; ++j) {
            // pair_index maps an ordered pair to its position in the pair list, or -1 when the
            // pair is not listed.
            const int k = pair_index[static_cast<std::size_t>(i) * L + j];
            if (k == -1) continue;
            const PairRecord& record = pairRecord(k);
            out << i << ' ' << j << ' ';
            // Each label's probability is printed as a percentage.
            for (int y = 0; y < Y; ++y) out << 100 * std::exp(record.score[y] - record.logZ) << ' ';
            out << '\n';
        }
    out.flush();
}

// A negative start becomes 1 and an end below 1 becomes the sequence length; the model's own
// fields are overwritten.
void SEQUENCE::correctRange() {
    if (model->range_start < 0) model->range_start = 1;
    if (model->range_end < 1) model->range_end = seq_length;
}

void SEQUENCE::PredictDistances(int subFunction) { predict(subFunction, true, false); }

void SEQUENCE::predictForDecoy(int subFunction, bool firstOfRun) { predict(subFunction, firstOfRun, true); }

void SEQUENCE::predict(int subFunction, bool firstOfRun, bool decoy) {
    const RivoProfile& profile = model->profile();
    if (profile.fullDecoding) {
        // In full decoding only subfunctions 0 to 11 do anything, and 6 only prints contact
        // numbers on the first decoy.
        if (subFunction < 0 || subFunction > 11) return;
        if (subFunction == 6) {
            if (firstOfRun) PredictContactNumber();
            return;
        }
    }
    // Subfunction 4 lists pairs at least 12 apart; every other subfunction lists pairs at least 6
    // apart.
    const int minSep = subFunction == 4 ? 12 : 6;
    const int L = seq_length, Y = model->num_labels;
    // A decoy with the last decoy's range and residues has the last
    // decoy's list, scores and labels.
    const bool build = firstOfRun || !(currentKey(minSep) == listKey_);
    if (firstOfRun) std::cerr << "Making features..." << std::endl;
    if (build) makeFeatures(minSep);
    if (firstOfRun) {
        reportEmptyTables(decoy, true);
        if (profile.fullDecoding)
            std::cerr << "\t--------- Got len_contact=" << len_contact << std::endl;
        else
            std::cerr << "  --------- Got len_contact=" << len_contact << "; num_labels=" << Y << std::endl;
        reportEmptyTables(decoy, false);
    }
    if (build) {
        // Only the first decoy's partition reports progress, and reporting is turned back on
        // afterwards.
        reportProgress_ = firstOfRun;
        CalcPartition();
        reportProgress_ = true;
    }

    if (!profile.fullDecoding && subFunction == 11) {
        if (firstOfRun && !decoy) writeDistribution(std::cout, minSep);
        return;
    }
    correctRange();
    const int n = rangeSize();

    if (!profile.fullDecoding) {
        // The quota is the whole list, so the single one-slot pass never cuts contacts.
        if (build && len_contact > 0) decode(0, len_contact, -1, firstOfRun);
        clearStatistics();
        return;
    }

    // The defaults are a quota of the whole list, one one-slot pass and no limit on far labels.
    int quota = len_contact, passes = 1, quota2 = -1;
    bool decodes = len_contact > 0;
    switch (subFunction) {
        case 11:
            if (firstOfRun && !decoy) writeDistribution(std::cout, minSep);
            return;
        case 0:
            // Subfunctions 0 and 1 keep n/5 or n/10 contacts; for example, n = 123 keeps 24 or 12.
            // They may need a second, two-slot pass.
            quota = n / 5;
            passes = 2;
            decodes = quota > 0;
            break;
        case 1:
            quota = n / 10;
            passes = 2;
            decodes = quota > 0;
            break;
        case 2:
            quota = 5;
            passes = 2;
            decodes = true;
            break;
        case 7:
            quota = n;
            // Subfunction 7 also caps far labels at n*n/5; for example, n = 100 gives 2000.
            quota2 = clampedProduct(n, n) / 5;
            decodes = n > 0;
            break;
        default:
            break;
    }
    if (build && decodes)
        for (int pass = 0; pass < passes; ++pass)
            if (decode(pass, quota, quota2, firstOfRun) >= quota) break;
    clearStatistics();
    contactMapLabels_ = subFunction == 7;
    // The reports below print only for the first decoy of a run, outside decoy scoring, and only
    // for subfunctions 5 and 7.
    if (!firstOfRun || decoy || (subFunction != 5 && subFunction != 7)) return;

    if (subFunction == 5) {
        std::vector<int> c8(static_cast<std::size_t>(L), 0), c14(static_cast<std::size_t>(L), 0);
        for (int k = 0; k < len_contact; ++k) {
            const int a = pair_first[static_cast<std::size_t>(k)], b = pair_second[static_cast<std::size_t>(k)];
            const int y = pred_label[static_cast<std::size_t>(k)];
            // A flagged pair counts toward <8A. An unflagged pair below the last label counts
            // toward <14A. Each pair adds to both of its residues.
            if (contact_flag[static_cast<std::size_t>(k)] == 1) {
                ++c8[static_cast<std::size_t>(a)];
                ++c8[static_cast<std::size_t>(b)];
            } else if (y < Y - 1) {
                ++c14[static_cast<std::size_t>(a)];
                ++c14[static_cast<std::size_t>(b)];
            }
        }
        std::cerr << formatted("\n>Prediction of Contact Number %s (length of sequence=%d)\n", seq_name.c_str(), L)
                  << ">residueNo\t<8A\t<14A\n";
        for (int r = 1; r <= L; ++r)
            std::cerr << formatted(">%9d%9d%9d\n", r, c8[static_cast<std::size_t>(r - 1)],
                                   c14[static_cast<std::size_t>(r - 1)]);
        std::cerr.flush();
    } else {
        const std::vector<int>& mask = model->residue_mask;
        // A residue is printed only where the mask holds a non-zero entry for it; positions past
        // the mask are left out.
        auto enabled = [&](int p) { return static_cast<std::size_t>(p) < mask.size() && mask[p] != 0; };
        std::cerr << formatted("\n>Prediction of ContactMap %s (length of sequence=%d)\n", seq_name.c_str(), L);
        for (int i = 0; i < L - 1; ++i) {
            if (!enabled(i)) continue;
            std::cerr << formatted(">%3d", i);
            for (int j = 0; j < L; ++j)
                if (enabled(j)) std::cerr << formatted(" %4.0f", j >= i + 6 ? static_cast<double>(decodedLabel(i, j)) : 99.0);
            std::cerr << '\n';
        }
        std::cerr.flush();
    }
}

// The decoding of a pair on its own, with one slot: its best label (the
// first of equal scores) and whether the mass of the labels below 8 A
// reaches the best score.  A pass with one slot reads this; other passes
// and the quotas start from it.
void SEQUENCE::decodeOnePair(const double* f, PairKey& key) {
    // The strict < keeps the first of equal scores.
    double best = -99999.0;
    int label = 0;
    for (int y = 0; y < kPairLabels; ++y)
        if (best < f[y]) {
            best = f[y];
            label = y;
        }
    key.label = static_cast<std::int8_t>(label);
    // Labels 0 to 3 are the ones counted as below 8 A. For example, those four scores at 1.0 with
    // a best of 2.0 give ln(4e) ≈ 2.386 ≥ 2, so the flag is 1.
    key.contact = logMass(f, 4) >= best ? 1 : 0;
}

int SEQUENCE::MAP(int pass, int quota, int quota2) { return decode(pass, quota, quota2, true); }

int SEQUENCE::decode(int pass, int quota, int quota2, bool report) {
    const int Y = model->num_labels;
    // The histogram has Y + 1 cells: one per label, and a last cell for flagged pairs.
    for (int& v : label_histogram) v = 0;
    ++decodeCount;
    std::vector<int> contacts, far;
    const int slotCount = std::max(pass, 0) + 1;
    std::vector<double> slotScore(static_cast<std::size_t>(slotCount));
    std::vector<int> slotLabel(static_cast<std::size_t>(slotCount));
    // Pairs are visited from the end, so contacts and far hold indices in descending order. As a
    // result, keptByQuota's tie rule favours the smaller index.
    for (int k = len_contact - 1; k >= 0; --k) {
        const PairKey& key = pairKey(k);
        int label = key.label;
        if (slotCount > 1) {
            // The pass + 1 best labels: each label takes the first slot
            // whose score is below its own, so ties keep the lower label in
            // front; label 0 among them wins.
            std::fill(slotScore.begin(), slotScore.end(), -99999.0);
            std::fill(slotLabel.begin(), slotLabel.end(), 0);
            for (int y = 0; y < Y; ++y) {
                const double score = pairRecord(k).score[y];
                int s = 0;
                while (s < slotCount && !(slotScore[static_cast<std::size_t>(s)] < score)) ++s;
                if (s == slotCount) continue;
                for (int t = slotCount - 1; t > s; --t) {
                    slotScore[static_cast<std::size_t>(t)] = slotScore[static_cast<std::size_t>(t - 1)];
                    slotLabel[static_cast<std::size_t>(t)] = slotLabel[static_cast<std::size_t>(t - 1)];
                }
                slotScore[static_cast<std::size_t>(s)] = score;
                slotLabel[static_cast<std::size_t>(s)] = y;
            }
            label = slotLabel[0];
            if (label != 0 && std::find(slotLabel.begin(), slotLabel.end(), 0) != slotLabel.end()) label = 0;
        }
        // The first slot holds the best score whatever the pass.
        if (key.contact) {
            ++label_histogram[Y];
            contact_flag[static_cast<std::size_t>(k)] = 1;
        }
        pred_label[static_cast<std::size_t>(k)] = label;
        if (label == 0) contacts.push_back(k);
        if (label == Y - 1) far.push_back(k);
        ++label_histogram[label];
    }

    if (report) {
        std::cerr << " ** ** Found " << contacts.size() << " contacts, need " << quota << " and " << far.size()
                  << " noncontacts, needed " << quota2 << ".";
        std::cerr << " ** ** Others:";
        for (int y = 0; y <= Y - 2; ++y) std::cerr << label_histogram[y] << ", ";
        std::cerr << label_histogram[Y] << std::endl;
    }

    int found = static_cast<int>(contacts.size());
    // When more pairs took label 0 than the quota allows, all of them drop to label 1 and only the
    // quota best by label-0 score return to 0. For example, 30 contacts with quota 24 leave the 6
    // lowest at label 1.
    if (quota < found) {
        std::vector<double> scores;
        for (int k : contacts) scores.push_back(pairRecord(k).score[0]);
        for (int k : contacts) pred_label[static_cast<std::size_t>(k)] = 1;
        for (int k : keptByQuota(contacts, quota, scores)) pred_label[static_cast<std::size_t>(k)] = 0;
        found = quota;
    }
    // Far pairs beyond quota2 get -1 rather than another label.
    if (quota2 > 0) {
        std::vector<double> scores;
        for (int k : far) scores.push_back(pairRecord(k).score[Y - 1]);
        for (int k : far) pred_label[static_cast<std::size_t>(k)] = -1;
        for (int k : keptByQuota(far, quota2, scores)) pred_label[static_cast<std::size_t>(k)] = Y - 1;
    }
    // Returns the count of contacts kept, which predict compares with the quota to stop its
    // passes.
    return found;
}

void SEQUENCE::PredictContactNumber() {
    const int L = seq_length, Y = model->num_labels;
    std::cerr << "Making features..." << std::endl;
    // Uses minimum separation 6, as predict does for every subfunction but 4.
    makeFeatures(6);
    reportEmptyTables(false, true);
    std::cerr << "\t--------- Got len_contact=" << len_contact << std::endl;
    reportEmptyTables(false, false);
    CalcPartition();

    int s = model->range_start, e = model->range_end;
    if (s < 0) s = 1;
    if (e < 1) e = L;
    const int n = std::min(L, e) - s + 1;
    // One one-slot pass runs, with quota n * n clamped to INT_MAX.
    MAP(0, clampedProduct(n, n), -1);
    clearStatistics();

    // lo is the 0-based index of the range start; hi is the 1-based end, used as an exclusive
    // bound.
    const int lo = s > 1 ? s - 1 : 0;
    const int hi = std::min(e, L);
    std::vector<int> value(static_cast<std::size_t>(L), 0);
    for (int c = 0; c < L; ++c) {
        std::cerr << " ===== " << c << " :: ";
        auto side = [&](int from, int to, const char* mark) {
            // m starts at 7, so only labels below 7 are taken. It only moves down, ending at the
            // smallest label met on that side, or 7.
            int m = 7;
            for (int x = from; x < to; ++x) {
                const int k = pair_index[static_cast<std::size_t>(c) * L + x];
                if (k < 0 || pred_label[static_cast<std::size_t>(k)] >= m) continue;
                m = pred_label[static_cast<std::size_t>(k)];
                if (m < Y - 1) std::cerr << "(" << x << "," << Y - m - 1 << ")" << mark;
            }
            return m;
        };
        const int m1 = side(lo, c, "-");
        const int m2 = side(c, hi, "=");
        std::cerr << std::endl;
        // The value is (Y-1 - m1) + (Y-1 - m2); for example, Y = 12, m1 = 2 and m2 = 7 give 9 + 4
        // = 13.
        value[static_cast<std::size_t>(c)] = (2 * Y - 2) - m1 - m2;
    }
    std::cout << formatted("\n>Prediction of Contact Number %s (length of sequence=%d:%d-%d)\n", seq_name.c_str(), L,
                           s, e)
              << ">residueNo\t<8A\n";
    for (int r = 1; r <= L; ++r) std::cout << formatted(">%9d%9d\n", r, value[static_cast<std::size_t>(r - 1)]);
    std::cout.flush();
}
