// The RIVO pair energies of a decoy's residue pairs against the protein's
// predicted distance-label distributions, with their reference state and
// per-decoy statistics.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <limits>

#include "bbq.h"
#include "records.h"
#include "rivo_input.h"
#include "rivo_model.h"
#include "sequence.h"

namespace {

// sqrt(5/3): the radius of the sphere whose radius of gyration is 1.
const double kSphereRadiusPerRg = 1.2909944487358056;

// Row of table14 (named residue order ACDEFGHIKLMNPQRSTVWY) of a residue
// type (alphabetical three-letter order); ALA for a type outside 0..19, as
// the table reads an unknown name.
int table14Row(int type) {
    static const std::vector<int> rows = [] {
        std::vector<int> r(20, 0);
        for (int t = 0; t < 20; ++t)
            for (int k = 0; k < 20; ++k)
                if (arrResidueName[t] == arrResidueNames[k]) r[static_cast<std::size_t>(t)] = k;
        return r;
    }();
    return type >= 0 && type < 20 ? rows[static_cast<std::size_t>(type)] : 0;
}

// An integer of a value already known to lie well inside the int range.
int truncated(double v) { return static_cast<int>(std::trunc(v)); }

}  // namespace

bool RIVO::pairPredicted(int i, int j) const {
    const int L = sequence->seq_length;
    return i >= 0 && j >= 0 && i < L && j < L && sequence->pair_index[static_cast<std::size_t>(i) * L + j] >= 0;
}

double RIVO::undefinedReference(double d, double radius) {
    if (!referenceWarned_) {
        std::cerr << "WARNING: RIVO reference state undefined at distance " << d << " for a sphere of radius "
                  << radius << ": such pairs get the forbidden value " << forbidden_value << std::endl;
        referenceWarned_ = true;
    }
    return std::numeric_limits<double>::infinity();
}

double RIVO::logReferenceState(double d, double rg, double cutoff, int flag) {
    const double g = std::trunc(20 * d);
    const bool cached = flag == 0 && g >= 0 && g < static_cast<double>(ref_cache.size() / 2);
    const std::size_t slot = cached ? 2 * static_cast<std::size_t>(g) : 0;
    // A cached 0 counts as missing: 0 is the empty entry.
    if (cached && ref_cache[slot] != 0.0) return ref_cache[slot];
    const double R = (flag == 0 ? sequence->rg_estimate : rg) * kSphereRadiusPerRg;
    double argument;
    if (d > cutoff) {
        // Probability that two random points of the sphere lie farther
        // apart than the cutoff.
        const double x = cutoff / R;
        argument = 1 - x * x * x * (x * x * x - 18 * x + 32) / 32;
    } else {
        // Density of the distance between two random points of the sphere.
        const double R3 = R * R * R;
        argument = 3 * d * d * (d - 2 * R) * (d - 2 * R) * (d + 4 * R) / (16 * R3 * R3);
    }
    // A sphere smaller than the cutoff or a radius of 0 leaves no density.
    if (!(argument > 0) || !std::isfinite(argument)) return undefinedReference(d, R);
    const double value = std::log(argument);
    if (cached) ref_cache[slot] = value;
    return value;
}

// The length-and-composition rule of the pair energy: per label, the energy
// kept, negated or dropped by the protein's length and its decoded labels.
double RIVO::compositionRule(int y, double E) const {
    const SEQUENCE& seq = *sequence;
    const int L = seq.seq_length;
    const int* h = seq.label_histogram;
    switch (y) {
        case 0:
        case 3:
        case 4: return 0.0;
        case 1:
        case 2: return L <= 44 ? -E : E;
        case 5:
        case 6:
        case 7:
            if (L <= 49) return -E;
            if ((h[5] + h[6] + h[7]) * 100.0 / seq.len_contact < 0.5) return 0.0;
            return E;
        case 8:
        case 9: {
            const double r = (h[8] + h[9] + h[10]) * 100.0 / L;
            if (r < 0.03) return L <= 45 ? -E : 0.0;
            return L > 65 ? E : 0.0;
        }
        case 10: return L <= 59 ? 0.0 : E;
        case 11: {
            const double r = (h[0] + h[1] + h[2] + h[3] + h[4] + h[7] + h[8] + h[9] + h[10]) * 100.0 / L;
            return (r < 1 && L >= 46 && L <= 89) ? -E : E;
        }
        default: return E;
    }
}

// The pairs the pair energy gives 0 before it looks at their distance:
// both residues in one helix or one strand, or a coil residue under the
// template-based and alignment models.
bool RIVO::pairEnergyExcludes(int i, int j) const {
    const SEQUENCE& seq = *sequence;
    const int L = seq.seq_length;
    const int element = seq.constraints.getSSIdx(i);
    if (element >= 0 && element == seq.constraints.getSSIdx(j) && std::abs(i - j) <= 11) return true;
    const bool inside = i >= 0 && j >= 0 && i < L && j < L;
    return (model_type == kTemplateBased || model_type == kAlignment) && inside &&
           (seq.ss_label[static_cast<std::size_t>(i)] == 0 || seq.ss_label[static_cast<std::size_t>(j)] == 0);
}

void RIVO::fillPairBackbone(int i, int j, int s, int typeI, int typeJ) {
    SEQUENCE& seq = *sequence;
    const bool fills = s != 9 && !(s == 12 && profile_->skipsBackboneCacheForSubFunction12);
    if (!fills || !(conditional_backbone_weight > 0) || !pairPredicted(i, j) || seq.backboneFlag(i, j)) return;
    if (profile_->backboneFillSetsErrorFormat) {
        saveErrorFormat();
        std::cerr << std::fixed << std::setprecision(4);
    }
    seq.fillBackboneCache(i, j, typeI, typeJ);
}

void RIVO::backboneWithoutDistance(int i, int j, int s, int typeI, int typeJ) {
    if (!pairEnergyExcludes(i, j)) fillPairBackbone(i, j, s, typeI, typeJ);
}

double RIVO::CalculatePairEnergyS12(int i, int j, double d, double rg, int s, int typeI, int typeJ) {
    SEQUENCE& seq = *sequence;
    const int L = seq.seq_length;
    const int separation = std::abs(i - j);
    if (pairEnergyExcludes(i, j)) return 0.0;
    // Positions past the feature file give 0 below: their labels are never read.
    const bool inside = i >= 0 && j >= 0 && i < L && j < L;
    const int y = distanceLabel(d, num_labels);
    if (y == 0 && profile_->countsContactPairs) ++energy_pair_count;
    if (!inside) return 0.0;
    const std::size_t cell = static_cast<std::size_t>(i) * L + j;
    const int p = seq.pair_index[cell];
    if (p < 0) return 0.0;

    fillPairBackbone(i, j, s, typeI, typeJ);

    // The decoded label of the pair, for the statistics.  A pair without
    // one (-1, dropped by a quota) counts nowhere.
    const int u = seq.decodedLabel(i, j);
    const int tabled = std::min(num_labels, 40);
    const bool inTable = u >= 0 && u < tabled && y >= 0 && y < tabled;
    if (inTable) ++seq.confusion_counts[u][y];
    if (u >= 0 && u <= 10) {
        ++decoded_pair_count;
        decoded_error_sum += std::fabs(d - (u + 4.5));
    }

    // Reference distance and its whole-angstrom bin.
    double dRef;
    int w;
    if (s == 3) {
        dRef = d;
        if (d > 14) {
            const double far = 1.28 * rg;
            dRef = far > 14.5 ? far : 14.5;  // a NaN radius takes 14.5
        }
        // Kept inside the reference cache (distances below entries / 20).
        dRef = std::min(dRef, (static_cast<double>(ref_cache.size() / 2) - 1) / 20.0);
        if (!(dRef >= 4)) {
            dRef = 3.0;
            w = 3;
        } else {
            w = truncated(dRef);
        }
    } else if (d >= 15) {
        dRef = 15.4;
        w = 15;
    } else if (!(d >= 4)) {
        dRef = 4.0;
        w = 4;
    } else {
        w = truncated(d);
        dRef = w;
    }

    double ref;
    if (separation >= 6 && separation <= 21) {
        const int band = L <= 65 ? 0 : L <= 119 ? 1 : L <= 199 ? 2 : 3;
        ref = band_ref[static_cast<std::size_t>(band)](separation - 6, y);
    } else {
        const double cutoff = L < 70 ? 14.2 : L <= 89 ? 14.4 : L <= 119 ? 15.2 : 14.8;
        ref = logReferenceState(dRef, rg, cutoff, 0);
    }

    const PairRecord& scores = seq.pairRecord(p);
    double E = scores.logZ - scores.score[y] + ref;
    E = std::min(E, forbidden_value);

    if (neff < 0 && profile_->table14ForNegativeNeff && std::isfinite(ref)) {
        const int element14 = std::min(std::max(y == 12 ? 12 : w - 3, 0), 12);
        const double v = table14.at(table14Row(typeI), table14Row(typeJ), element14);
        E = v > 0 ? std::min(ref - std::log(v), 10.0) : 10.0;
    }

    if (profile_->rescalesUntypedFarPairs && model_type == kModelTypeUnset && d >= 16) {
        if (E >= 0) return d < 18 ? E * 1.02 : d < 22 ? E * 1.05 : E * 1.1;
        return d < 18 ? E / 10 : d < 25 ? E / 20 : 0.01;
    }

    if (model_type != kModelTypeUnset && (L <= 145 || (L >= 300 && L <= 400))) E = compositionRule(y, E);

    if (inTable) seq.confusion_energies[u][y] += E;
    seq.energy_by_distance[std::min(std::max(w, 0), 29)] += E;
    return E;
}

// Whether the composition of the decoded labels drops a bin's conditional
// energy (typed models).
bool RIVO::binIgnoredByRule(int t) const {
    const SEQUENCE& seq = *sequence;
    const int* h = seq.label_histogram;
    if (t <= 1 || t == 5 || t == 6 || (t >= 12 && t <= 24)) return true;
    if (t >= 7 && t <= 11) return (h[5] + h[6] + h[7]) * 100.0 / seq.len_contact < 0.5;
    if (t == 25)
        return (h[0] + h[1] + h[2] + h[3] + h[4] + h[7] + h[8] + h[9] + h[10]) == 0 && seq.seq_length <= 75;
    return false;
}

RIVO::ConditionalPair RIVO::conditionalPair(int i, int j) {
    SEQUENCE& seq = *sequence;
    const int L = seq.seq_length;
    ConditionalPair pair;
    pair.i = i;
    pair.j = j;
    pair.separation = std::abs(i - j);
    const int element = seq.constraints.getSSIdx(i);
    if (element >= 0 && element == seq.constraints.getSSIdx(j) && pair.separation <= 9) return pair;
    if (!pairPredicted(i, j)) return pair;
    if (model_type == kAlignment &&
        (seq.ss_label[static_cast<std::size_t>(i)] == 0 || seq.ss_label[static_cast<std::size_t>(j)] == 0))
        return pair;
    pair.scored = true;
    pair.cutoff = L < 70 ? 14.0 : L <= 94 ? 14.6 : 15.2;
    pair.backbone = seq.backboneCell(i, j);
    // The bins the composition rule drops, worked out once per decoding.
    if (ignoredBins_.empty() || ignoredBinsDecoding_ != seq.decodeCount) {
        ignoredBinsDecoding_ = seq.decodeCount;
        ignoredBins_.resize(CondAllAtomTable::kBins);
        for (int b = 0; b < CondAllAtomTable::kBins; ++b) ignoredBins_[static_cast<std::size_t>(b)] = binIgnoredByRule(b);
    }
    pair.ignoredBins = ignoredBins_.data();
    return pair;
}

// The body of conditionalAtomEnergy, inlined into the conditional sum's
// loop over atom pairs (its hottest path).
[[gnu::always_inline]] inline double RIVO::conditionalEnergy(const ConditionalPair& pair, double d, double rg, int s,
                                                               int a, int b) {
    if (!pair.scored || !(d >= 2.5)) return 0.0;
    SEQUENCE& seq = *sequence;
    const double bin = std::trunc(2 * (d - 2.5));
    const int t = bin <= 0 ? 0 : bin > 24 ? 25 : static_cast<int>(bin);
    // A bin the composition rule drops scores 0 whatever the cache and the
    // reference hold: neither is computed.
    if (model_type > 0 && s != 10 && pair.ignoredBins[t]) return 0.0;

    double dRef = d;
    int w2;
    if (d > 15) {
        dRef = 15.4;
        w2 = 27;
    } else {
        w2 = truncated(2 * (d - 1.5));
    }
    if (t == CondAllAtomTable::kBins - 1 && !pair.farLooked) {
        pair.farBackbone = seq.farBackbone(pair.backbone);
        pair.farLooked = true;
    }
    const int farSlot = t == CondAllAtomTable::kBins - 1 && pair.farBackbone ? SEQUENCE::farSlot(a, b) : -1;
    const double v = farSlot >= 0 ? pair.farBackbone[farSlot] : seq.condBackbone(pair.backbone, a, b, t);
    // A cached value of -1000 or less is missing: no information, I = 0,
    // which the cap still bounds (a negative forbidden value caps it).
    double E = 0.0 > forbidden_value ? forbidden_value : 0.0;
    if (v > -1000) {
        // Every pair beyond 15 A is referenced at 15.4 A with the decoy's
        // radius: one value per decoy.
        double ref;
        if (d > 15) {
            if (!(farReferenceRadius_ == rg)) {
                farReference_ = logReferenceState(dRef, rg, pair.cutoff, 1);
                farReferenceRadius_ = rg;
            }
            ref = farReference_;
        } else {
            ref = logReferenceState(dRef, rg, pair.cutoff, 1);
        }
        const double I = ref - v;
        E = (I > forbidden_value || t == 0) ? forbidden_value : I;
    }
    seq.cond_energy_by_distance[std::min(std::max(w2, 0), 39)] += E;
    seq.cond_energy_by_separation[std::min(pair.separation, 95)] += E;
    return E;
}

double RIVO::conditionalAtomEnergy(const ConditionalPair& pair, double d, double rg, int s, int a, int b) {
    return conditionalEnergy(pair, d, rg, s, a, b);
}

void RIVO::addConditionalAtomPairs(const ConditionalPair& pair, const ATOM* const* atomsA, int countA,
                                   const ATOM* const* atomsB, int countB, double rg, int s, double& sum) {
    for (int x = 0; x < countA; ++x) {
        const ATOM& A = *atomsA[x];
        for (int z = 0; z < countB; ++z) {
            const ATOM& B = *atomsB[z];
            if (!conditionalKinds(A.name_idx, B.name_idx)) continue;
            sum += conditionalEnergy(pair, BBQ::dist(A, B), rg, s, A.name_idx, B.name_idx);
        }
    }
}

double RIVO::CalculateConditionalPairEnergyS12(int i, int j, double d, double rg, int s, int, int, int a, int b) {
    return conditionalAtomEnergy(conditionalPair(i, j), d, rg, s, a, b);
}

void RIVO::printConfusionMatrix(double) {
    SEQUENCE& seq = *sequence;
    const int L = seq.seq_length;
    const int tabled = std::min(num_labels, 40);
    std::string text = formatted("\nConfusion Matrix: min(%d,%d)-%d+1=%d\n", range_end, L, range_start,
                                 std::min(L, range_end) - range_start + 1);
    double total = 0.0;
    for (int y = 0; y < tabled; ++y) {
        double column = 0.0;
        for (int u = 0; u < tabled; ++u) column += seq.confusion_energies[u][y];
        text += formatted("%6.2f ", column);
        total += column;
    }
    text += formatted("| %6.2f\n!", total);
    std::cerr << text;
    std::cerr.flush();
    for (double& v : seq.energy_by_distance) v = 0.0;
    for (double& v : seq.cond_energy_by_distance) v = 0.0;
    for (double& v : seq.cond_energy_by_separation) v = 0.0;
    decoded_pair_count = 0;
    decoded_error_sum = 0.0;
}
