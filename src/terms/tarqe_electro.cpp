/*
 * Scores the two Tarqe terms declared here. Burial is always 0. Electro gathers side-chain
 * centroids (AT_SG) once, flags the charged residues that have one, and sums a screened 1/r over
 * flagged pairs.
 */
#include "tarqe_electro.h"

#include <cmath>

#include "tarqe_frame.h"

namespace {

bool isCharged(const std::string& name) {
    return name == "ASP" || name == "GLU" || name == "LYS" || name == "ARG";
}

}  // namespace

double ScoringByTarqeBurial::evaluate(std::vector<RESIDUE>&) { return 0.0; }

double ScoringByTarqeElectro::evaluate(std::string& sequence, std::string&, std::vector<RESIDUE>& residues, int) {
    return evaluate(sequence, residues);
}

double ScoringByTarqeElectro::evaluate(std::string&, std::vector<RESIDUE>& residues) {
    const std::size_t n = residues.size();
    if (n <= 4) return 0.0;
    TarqeAtoms centroid;
    collectTarqeAtoms(residues, AT_SG, centroid);
    // Decided once per residue, not once per pair.
    std::vector<char> takesPart(n);
    for (std::size_t k = 0; k < n; ++k) takesPart[k] = centroid.present[k] && isCharged(residues[k].name);
    double energy = 0.0;
    // p runs from 1 to n-4 and q from p+6 to n-2; for n = 10 the pairs are (1,7), (1,8) and (2,8).
    for (std::size_t p = 1; p + 4 <= n; ++p) {
        if (!takesPart[p]) continue;
        for (std::size_t q = p + 6; q + 2 <= n; ++q) {
            if (!takesPart[q]) continue;
            const double r = lengthOf(centroid.at[q] - centroid.at[p]);
            // Coinciding centroids add nothing instead of dividing by zero.
            if (r != 0.0) energy += std::exp(-r / 15.0) / r;
        }
    }
    return energy;
}
