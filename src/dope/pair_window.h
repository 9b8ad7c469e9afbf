// The residue-pair loop shared by the DOPE and DopeBeta terms: every residue
// with its partners up to `window` positions later in the vector, per-residue
// sums into residueEnergies, and the chain-length scale.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "records.h"

// Scale of a raw pair sum: 0.0015 x 120 up to 109 residue entries, 0.0015 x
// 80 from 110 on (gap placeholders count as entries).
inline double chainLengthScaled(double total, std::size_t entries) {
    return entries > 109 ? total * 0.0015 * 80 : total * 0.0015 * 120;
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
