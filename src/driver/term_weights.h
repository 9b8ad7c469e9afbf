// How much each term's energy counts in a decoy's total.
#pragma once

class ScoringFunction;

// The energy e returned by `term` (registered as energy number `id`),
// adjusted by the number's rule: BMK x1.4; DopeBeta /33 when neff >= 2;
// RIVO /60 and RIVO local +1/60 when neff < 2; the short-range Tarqe
// numbers take the term's stored partial sum.  A neff that is not a number
// satisfies neither comparison.
double weightedEnergy(ScoringFunction* term, int id, double e, double neff);
