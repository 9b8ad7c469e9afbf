// The residue-pair loop shared by the DOPE and DopeBeta terms: every residue
// with its partners up to `window` positions later in the vector, per-residue
// sums into residueEnergies, and the chain-length scale.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "records.h"

// Scale of a raw pair sum: 0.0015 x 120 for a chain spanning up to 109
// entries, 0.0015 x 80 from 110 on.  The span runs from the chain's first
// residue to its last (inner gaps count): counted from entry 0, the
// placeholders before a chain numbered from 61 or later would change
// bpti's dope energy from -15.94 to -10.62.
inline double chainLengthScaled(double total, const std::vector<RESIDUE>& residues) {
    return chainExtent(residues).span() > 109 ? total * 0.0015 * 80 : total * 0.0015 * 120;
}

// Sums pairEnergy(i, j) over 0 <= i < j <= i + window, j < N.  With
// `perResidue`, residueEnergies gets N entries, entry i holding residue i's
// unscaled sum over its later partners (so the entries add up to the
// returned total) and the last entry 0.
template <typename PairEnergy>
double sumResiduePairs(const std::vector<RESIDUE>& residues, std::size_t window, bool perResidue,
                       std::vector<double>& residueEnergies, PairEnergy pairEnergy) {
    const std::size_t n = residues.size();
    if (perResidue) residueEnergies.assign(n, 0.0);
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double partial = 0.0;
        const std::size_t last = std::min(i + window, n - 1);
        for (std::size_t j = i + 1; j <= last; ++j) partial += pairEnergy(i, j);
        if (perResidue) residueEnergies[i] = partial;
        total += partial;
    }
    return total;
}
