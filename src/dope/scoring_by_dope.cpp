#include "scoring_by_dope.h"

#include <cmath>

#include "bbq.h"
#include "geometry.h"
#include "pair_window.h"

namespace {

// Partners at most this many positions later in the chain are scored.
constexpr std::size_t kDopeWindow = 8;
// The first atom pair farther apart than this ends a residue pair.
constexpr double kResiduePairReach = 25.0;

bool isBackboneOrCB(int type) { return type >= AT_CA && type <= AT_C; }

// Helical region of the hydrogen-bond correction (both bounds strict).
bool isHelical(const RESIDUE& r) { return r.phi > -170.0 && r.phi < 0.0 && r.psi > -120.0 && r.psi < 50.0; }

// Penalty of one donor-acceptor orientation: minus the angular deviation
// when HN(donor)...O(acceptor) is 1.7 to 2.6 A and the deviation exceeds 90.
double donorAcceptorPenalty(const RESIDUE& donor, const RESIDUE& acceptor) {
    // A pair without all four atoms has no geometry to judge: no penalty.
    const ATOM *hn = donor.findAtom(AT_HN), *o = acceptor.findAtom(AT_O);
    const ATOM *donorN = donor.findAtom(AT_N), *acceptorC = acceptor.findAtom(AT_C);
    if (!hn || !o || !donorN || !acceptorC) return 0.0;
    const double d = BBQ::dist(*hn, *o);
    if (!(d > 1.7 && d < 2.6)) return 0.0;
    const Vec3f n = toVec3f(*donorN);
    const Vec3f c = toVec3f(*acceptorC);
    double a = 0.0, b = 0.0;
    // Coinciding atoms leave a bond vector of zero length: that pair has no
    // defined geometry, no penalty.
    if (!angleDegrees(toVec3f(*hn) - n, c - n, a) || !angleDegrees(toVec3f(*o) - c, n - c, b)) return 0.0;
    const double dev = std::sqrt((a - 90.0) * (a - 90.0) + (b - 90.0) * (b - 90.0));
    return dev > 90.0 ? -dev : 0.0;
}

}  // namespace

ScoringByDOPE::ScoringByDOPE() = default;

ScoringByDOPE::~ScoringByDOPE() { dope.ReleaseMemory(dope.energyTable); }

int ScoringByDOPE::Init(std::string path) {
    dope.InitializeMemory(30, dope.energyTable);
    dope.InitializeEnergy(dope.energyTable);
    const int result = dope.LoadFromFile(path, dope.energyTable, true);
    dope.indexByType();
    return result;
}

double ScoringByDOPE::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int) {
    return evaluate(residues);
}

double ScoringByDOPE::evaluate(std::vector<RESIDUE>& residues) { return evaluate(residues, 0, -1); }

double ScoringByDOPE::evaluate(std::vector<RESIDUE>& residues, int, int) {
    if (geometryMode) {
        MassCenter(residues);
        radial(residues);
        burial_ratio(residues);
    }
    double total = sumResiduePairs(residues, kDopeWindow, residueOutput != 0, residueEnergies,
                                   [&](std::size_t i, std::size_t j) {
                                       const double e = calcResidueDOPE(residues[i], residues[j]);
                                       if (!geometryMode) return e;
                                       // Geometry mode keeps repulsive pairs only and counts an
                                       // energy of exactly 10 as 1000.
                                       if (e == 10.0) return 1000.0;
                                       return e > 0.0 ? e : 0.0;
                                   });
    if (geometryMode) {
        if (radialSd < 2.5) radialSd = 2.5;
        if (burialRatio < 0.8 && radialRms < 12.0) total += hbonds(residues);
        total += 100 * burialRatio * radialSd * radialRms;
    }
    return chainLengthScaled(total, residues);
}

double ScoringByDOPE::calcResidueDOPE(const RESIDUE& first, const RESIDUE& second) const {
    double sum = 0.0;
    for (const ATOM& a : first.arrAtoms) {
        if (!isBackboneOrCB(a.name_idx)) continue;
        for (const ATOM& b : second.arrAtoms) {
            if (!isBackboneOrCB(b.name_idx)) continue;
            const double d = BBQ::dist(a, b);
            // Residues this far apart are taken to be out of reach as a
            // whole, judged by the first atom pair alone.
            if (d > kResiduePairReach) return sum;
            sum += dope.calcAtomDOPE(first.name_idx, a.name_idx, second.name_idx, b.name_idx, d);
        }
    }
    return sum;
}

double ScoringByDOPE::hbonds(const std::vector<RESIDUE>& residues) const {
    const int n = static_cast<int>(residues.size());
    double total = 0.0;
    for (int i = 0; i + 3 < n; ++i) {
        for (int j = i + 3; j < n; ++j) {
            const int k = j - i;
            if (k <= 4 && (i < 6 || i > n - 6 || isHelical(residues[i]) || isHelical(residues[j]))) continue;
            total += donorAcceptorPenalty(residues[i], residues[j]);
            total += donorAcceptorPenalty(residues[j], residues[i]);
        }
    }
    return total;
}
