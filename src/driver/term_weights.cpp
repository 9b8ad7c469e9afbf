/*
 * Turns each term's raw energy into what it adds to a decoy's total, choosing the rule by energy
 * number; the short-range Tarqe numbers read sums the term stored itself.
 */
#include "term_weights.h"

#include "energy_names.h"
#include "scoring_function.h"

namespace {
// The stored sum of a short-range term; e itself for any other term.
double shortRangeSum(ScoringFunction* term, int id, double e) {
    const auto* sums = dynamic_cast<const ShortRangeSums*>(term);
    if (!sums) return e;
    // Any id other than kTarqeShort13 or kTarqeShort14 reads sumE15.
    return id == kTarqeShort13 ? sums->sumE13 : id == kTarqeShort14 ? sums->sumE14 : sums->sumE15;
}
}  // namespace

double weightedEnergy(ScoringFunction* term, int id, double e, double neff) {
    switch (id) {
        case kTarqeShort13:
        case kTarqeShort14:
        case kTarqeShort15: return shortRangeSum(term, id, e);
        case kBMK: return e + 0.4 * e;
        case kDopeBeta: return neff >= 2.0 ? e / 33.0 : e;
        case kRIVO: return neff < 2.0 ? e / 60.0 : e;
        case kRIVOLocal: return neff < 2.0 ? e + e / 60.0 : e;
        default: return e;
    }
}
