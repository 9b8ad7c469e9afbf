#include "term_weights.h"

#include "energy_names.h"
#include "scoring_function.h"

double weightedEnergy(ScoringFunction* /*term*/, int id, double e, double neff) {
    switch (id) {
        case kBMK: return e + 0.4 * e;
        case kDopeBeta: return neff >= 2.0 ? e / 33.0 : e;
        case kRIVO: return neff < 2.0 ? e / 60.0 : e;
        case kRIVOLocal: return neff < 2.0 ? e + e / 60.0 : e;
        default: return e;
    }
}
