/*
 * Scores a decoy with DopeBeta energies: evaluate passes each residue pair to calcResidueDOPE,
 * which sums table energies over eight ordered backbone/CB atom-type pairs, then scales the total
 * by chain length. Init must run first, since it loads the tables and copies the term's switches.
 * CalculateBurial fills cbBurial and backboneBurial, which CalculatePenalty then compares with
 * per-type thresholds.
 */
#include "scoring_by_dope_beta.h"

#include <algorithm>
#include <cmath>

#include "bbq.h"
#include "geometry.h"
#include "pair_window.h"

namespace {

constexpr std::size_t kDopeBetaWindow = 29;
// calcResidueDOPE stops at the first scored atom pair beyond this distance and returns the sum so
// far, so the remaining atom pairs of that residue pair are not scored.
constexpr double kResiduePairReach = 25.0;

// The eight scored (atom of the first residue, atom of the second) type
// pairs: CA-CA, CB-CA, O-CA, CB-C, C-CB, CB-O, O-O, N-O.
bool isScoredPair(int first, int second) {
    // Order matters: CB of the first residue with CA of the second scores, while CA with CB does
    // not.
    switch (first) {
        case AT_CA: return second == AT_CA;
        case AT_CB: return second == AT_CA || second == AT_C || second == AT_O;
        case AT_O: return second == AT_CA || second == AT_O;
        case AT_N: return second == AT_O;
        case AT_C: return second == AT_CB;
        default: return false;
    }
}

}  // namespace

ScoringByDopeBeta::ScoringByDopeBeta() { termName = "dopebeta"; }

ScoringByDopeBeta::~ScoringByDopeBeta() { dopeBeta.ReleaseMemory(dopeBeta.energyTable); }

int ScoringByDopeBeta::Init(std::string path) {
    dopeBeta.Init(path);
    // Follows dopeBeta.Init so that the switches copied are the ones read from path.
    copySwitches(dopeBeta);
    return 1;
}

double ScoringByDopeBeta::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int k) {
    return evaluate(residues, k, 0);
}

double ScoringByDopeBeta::evaluate(std::vector<RESIDUE>& residues, int, int) {
    const double total = sumResiduePairs(residues, kDopeBetaWindow, residueOutput != 0, residueEnergies,
                                         [&](std::size_t i, std::size_t j) {
                                             // Placeholders and residues of no standard type take no part.
                                             if (residues[i].name_idx < 0 || residues[j].name_idx < 0) return 0.0;
                                             // Separation is j - i, which calcResidueDOPE compares
                                             // with minCBCBDistance.
                                             return calcResidueDOPE(residues[i], residues[j],
                                                                    static_cast<int>(j - i));
                                         });
    return chainLengthScaled(total, residues);
}

double ScoringByDopeBeta::calcResidueDOPE(const RESIDUE& first, const RESIDUE& second, int separation) const {
    // Close neighbours may keep only their repulsive contacts, so that the
    // term does not reward packing that the chain forces anyway.
    const bool repulsiveOnly = minimizeCBCBOnly && separation < minCBCBDistance;
    double sum = 0.0;
    for (const ATOM& a : first.arrAtoms) {
        if (a.name_idx < AT_CA || a.name_idx > AT_C) continue;
        for (const ATOM& b : second.arrAtoms) {
            if (!isScoredPair(a.name_idx, b.name_idx)) continue;
            const double d = BBQ::dist(a, b);
            if (d > kResiduePairReach) return sum;
            const double e = dopeBeta.calcAtomDOPE(first.name_idx, a.name_idx, second.name_idx, b.name_idx, d);
            if (!repulsiveOnly || e > 0.0) sum += e;
        }
    }
    return sum;
}

int ScoringByDopeBeta::PenaltyIndex(int type) {
    // A type outside 0..19, such as the index of an unrecognised name, gets 0, a threshold that
    // any burial count reaches.
    static const int kThreshold[20] = {8, 6, 7, 7, 9, 6, 5, 100, 6, 10, 9, 6, 9, 9, 7, 6, 7, 8, 8, 10};
    return type >= 0 && type < 20 ? kThreshold[type] : 0;
}

int ScoringByDopeBeta::PenaltyIndex(const std::string& name) { return PenaltyIndex(residueTypeIndex(name)); }

void ScoringByDopeBeta::CalculateBurial(const std::vector<RESIDUE>& residues) {
    const std::size_t n = residues.size();
    cbBurial.assign(n + 1, 0.0);
    backboneBurial.assign(n + 1, 0.0);
    const int cap = burialMinAtomCount + burialMaxAtomCount;

    // A residue without CA (a placeholder) has no reference point and is
    // nobody's neighbour.
    std::vector<Vec3f> reference(n, Vec3f(0.0f, 0.0f, 0.0f));
    std::vector<char> hasReference(n, 0);
    for (std::size_t i = 0; i < n; ++i)
        if (const ATOM* ca = residues[i].findAtom(AT_CA)) {
            reference[i] = toVec3f(*ca);
            hasReference[i] = 1;
        }
    // Adds the residues more than five positions from j whose reference
    // point lies within the sphere around `atom`, up to the cap.
    auto countAround = [&](const ATOM& atom, std::size_t j, int count) {
        const Vec3f p = toVec3f(atom);
        for (std::size_t i = 0; i < n && count < cap; ++i) {
            const std::size_t gap = i > j ? i - j : j - i;
            if (gap > 5 && hasReference[i] && (reference[i] - p).getLength() <= burialSphereRadius) ++count;
        }
        return count;
    };
    for (std::size_t j = 0; j < n; ++j) {
        int cb = 0, backbone = 0;
        for (const ATOM& atom : residues[j].arrAtoms) {
            if (atom.name_idx == AT_CB && residues[j].name != "GLY") {
                cb = countAround(atom, j, cb);
            } else if (atom.name_idx == AT_N || atom.name_idx == AT_O) {
                backbone = countAround(atom, j, backbone);
                // Once the CB count is at the cap, the atom scan stops after the next N or O, so
                // later atoms are not counted.
                if (cb >= cap) break;
            }
        }
        cbBurial[j] = cb;
        backboneBurial[j] = backbone;
    }
}

double ScoringByDopeBeta::CalculatePenalty(const std::vector<RESIDUE>& residues) {
    double result = 0.0;
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const double burial = i < cbBurial.size() ? cbBurial[i] : 0.0;
        // Example: a type-0 residue (threshold 8) is penalised with a CB count of 8 but not with
        // 7. Without CalculateBurial, every count is 0.
        if (burial < PenaltyIndex(residues[i].name)) continue;
        result += penaltyCoefficient;
        // Recorded with the sign of the result: a penalty raises the energy.
        if (residueOutput != 0 && i < residueEnergies.size()) residueEnergies[i] += penaltyCoefficient;
    }
    return result;
}

double ScoringByDopeBeta::calcResidueDOPE(const RESIDUE& first, const RESIDUE& second, int, int& offset) {
    // Stays -100 when either residue has no atom named CA. With several, the last CA pair sets it.
    offset = -100;
    for (const ATOM& a : first.arrAtoms) {
        if (a.name != "CA") continue;
        for (const ATOM& b : second.arrAtoms) {
            if (b.name != "CA") continue;
            const double d = BBQ::dist(a, b);
            double bestEnergy = 1000.0, bestDistance = 0.0;
            // Probes 3.0 to 24.5 A in 0.5 A steps, and <= lets a tie take the longer distance.
            for (int probe = 0; probe < 44; ++probe) {
                const double r = 3.0 + 0.5 * probe;
                const double e = dopeBeta.calcAtomDOPE(first.name, "CA", second.name, "CA", r);
                if (e <= bestEnergy) {
                    bestEnergy = e;
                    bestDistance = r;
                }
            }
            // Example: best 5.0 and d 7.2 give |5.0 - 7.2 + 0.5| = 1.7, truncated to 1. Both
            // beyond 17 A give 0.
            offset = bestDistance > 17.0 && d > 17.0 ? 0 : static_cast<int>(std::min(std::fabs(bestDistance - d + 0.5), 1e9));
        }
    }
    return 0.0;
}
