/*
 * Scores a decoy with the BMK hydrogen-bond term. Init loads configuration and tables through
 * TBMKhbond, copies its settings, and copies the per-position helix confidence. evaluate gathers
 * each residue's backbone sites once and fills the oxygen and nitrogen burial vectors from CB
 * counts. It then sums the bond energy of each acceptor with every donor that follows it, and adds
 * a burial penalty scaled by referenceMinimum. HBpenalty reads the burial vectors, so
 * calculateBurial must run before it.
 */
#include "bmk_scoring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "bbq.h"
#include "torsion.h"

namespace {

// 0.0015 x 50, the scale of the hydrogen-bond energy and of its penalty.
constexpr double kScale = 0.0015 * 50;
// Residues predicted as helix take part only with a confidence above this.
constexpr int kMinHelixConfidence = 6;

// The atom of a type, as a copy and as a point; false when the residue
// lacks it.
bool site(const RESIDUE& residue, int type, ATOM& atom, Vec3f& point) {
    const ATOM* held = residue.findAtom(type);
    if (!held) return false;
    // The atom is copied out, so the site does not point into the residue.
    atom = *held;
    point = toVec3f(atom);
    return true;
}

bool site(const RESIDUE& residue, int type, Vec3f& point) {
    ATOM atom;
    return site(residue, type, atom, point);
}

double squaredDistance(const Vec3f& a, const Vec3f& b) {
    const double dx = static_cast<double>(a.x) - b.x, dy = static_cast<double>(a.y) - b.y,
                 dz = static_cast<double>(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

double squaredDistance(const ATOM& a, const ATOM& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

ScoringByBMKHBBond::ScoringByBMKHBBond() {
    termName = "BMK";
    // With every confidence at 0, every helix position is left out of evaluate until Init supplies
    // confidences.
    std::fill(ssConfidence, ssConfidence + kConfidenceSize, 0);
}

int ScoringByBMKHBBond::Init(std::string path, int* confidence) {
    hbond.Init(path);
    minDelta = hbond.minDelta;
    maxDelta = hbond.maxDelta;
    minChainDist = hbond.minChainDist;
    burialMinAtomCount = hbond.burialMinAtomCount;
    burialMaxAtomCount = hbond.burialMaxAtomCount;
    burialSphereRadius = hbond.burialSphereRadius;
    penaltyCoefficient = hbond.penaltyCoefficient;
    energyCoefficient = hbond.energyCoefficient;
    referenceMinimum = hbond.referenceMinimum;
    // Copies the whole array (sizeof ssConfidence bytes), so confidence must hold that many ints;
    // null keeps the zeros.
    if (confidence) std::memcpy(ssConfidence, confidence, sizeof ssConfidence);
    // Returns 1 even when the configuration or a table file could not be opened.
    return 1;
}

int ScoringByBMKHBBond::ssClass(const std::string& secondaryStructure, std::size_t position) {
    // A position past the string counts as other (2); with "HHE", position 5 gives 2.
    if (position >= secondaryStructure.size()) return 2;
    const char c = secondaryStructure[position];
    return c == 'H' ? 0 : c == 'E' ? 1 : 2;
}

int ScoringByBMKHBBond::confidenceAt(std::size_t position) const {
    // Positions beyond the array have confidence 0.
    return position < static_cast<std::size_t>(kConfidenceSize) ? ssConfidence[position] : 0;
}

ScoringByBMKHBBond::Sites ScoringByBMKHBBond::sitesOf(const RESIDUE& residue) {
    Sites s;
    s.seq = residue.seq;
    s.hasO = site(residue, AT_O, s.O, s.o);
    s.hasH = site(residue, AT_HN, s.H, s.h);
    s.hasC = site(residue, AT_C, s.c);
    s.hasCA = site(residue, AT_CA, s.ca);
    s.hasN = site(residue, AT_N, s.n);
    s.hasCB = site(residue, AT_CB, s.cb);
    return s;
}

std::vector<ScoringByBMKHBBond::Sites> ScoringByBMKHBBond::sitesOf(const std::vector<RESIDUE>& residues) {
    std::vector<Sites> sites;
    sites.reserve(residues.size());
    for (const RESIDUE& residue : residues) sites.push_back(sitesOf(residue));
    return sites;
}

double ScoringByBMKHBBond::evaluate(std::string&, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                                    int) {
    const std::size_t n = residues.size();
    // Every decoy starts from zero: no entry may show the previous decoy's value.
    if (residueOutput != 0) residueEnergies.assign(n, 0.0);
    const std::vector<Sites> sites = sitesOf(residues);
    calculateBurial(sites);

    // A residue predicted as helix with low confidence takes no part.
    std::vector<char> takesPart(n);
    std::vector<int> classOf(n);
    for (std::size_t k = 0; k < n; ++k) {
        classOf[k] = ssClass(secondaryStructure, k);
        // 'H' with confidence 7 takes part, while 6 or less does not; 'E' and other positions
        // always take part.
        takesPart[k] = !(classOf[k] == 0 && confidenceAt(k) <= kMinHelixConfidence);
    }
    double sum = 0.0;
    // pos + 1 < n also covers n = 0 without wrapping around.
    for (std::size_t pos = 0; pos + 1 < n; ++pos) {
        if (!takesPart[pos] || !sites[pos].hasO) continue;
        double rowSum = 0.0;
        for (std::size_t i = pos + 1; i < n; ++i) {
            if (!takesPart[i]) continue;
            const double e = bondEnergy(sites[pos], sites[i], true, classOf[pos], classOf[i]);
            rowSum += e;
            sum += e;
        }
        // The per-residue value is scaled by energyCoefficient but not by kScale.
        if (residueOutput != 0) residueEnergies[pos] = energyCoefficient * rowSum;
    }
    // The two parts stay in the term for code that weighs them apart.
    hbondEnergy = sum * energyCoefficient * kScale;
    hbondPenalty = HBpenalty(residues) * kScale;
    // The penalty joins the result only when its coefficient is positive.
    return penaltyCoefficient > 0.0 ? hbondEnergy + hbondPenalty * penaltyCoefficient : hbondEnergy;
}

double ScoringByBMKHBBond::calcResidueBMKHBBond(const RESIDUE& acceptor, const RESIDUE& donor, bool compute,
                                                int acceptorClass, int donorClass) const {
    return bondEnergy(sitesOf(acceptor), sitesOf(donor), compute, acceptorClass, donorClass);
}

double ScoringByBMKHBBond::bondEnergy(const Sites& acceptor, const Sites& donor, bool compute, int acceptorClass,
                                      int donorClass) const {
    // Separation comes from residue numbering, not list positions, so a numbering gap adds to it.
    const int separation = std::abs(acceptor.seq - donor.seq);
    if (separation <= minChainDist) return 0.0;
    // Without its O (or HN) the bond has no end to measure.
    if (!donor.hasH || !acceptor.hasO) return 0.0;
    // Most pairs lie far apart: their squares end the test before a root is taken.
    if (!withinDistance(squaredDistance(acceptor.O, donor.H), maxDelta)) return 0.0;
    const double delta = BBQ::dist(acceptor.O, donor.H);
    // The exact test on the rooted distance; the squared test above only screens.
    if (delta < minDelta || delta > maxDelta) return 0.0;
    if (!acceptor.hasCA || !acceptor.hasC || !donor.hasN) return 0.0;
    double theta = 0.0, psi = 0.0;
    // Coinciding atoms leave a bond vector of zero length and no angle.
    if (!angleDegrees(donor.h - donor.n, donor.h - acceptor.o, theta)) return 0.0;
    if (!angleDegrees(acceptor.o - acceptor.c, acceptor.o - donor.h, psi)) return 0.0;
    const double chi = DihedralAngle(acceptor.ca, acceptor.c, acceptor.o, donor.h);
    // With compute false the pair still passes every geometric test, and 0 is returned whether it
    // passes or not.
    if (!compute) return 0.0;
    return hbond.BMKHBPairEnergy(acceptorClass, donorClass, separation, delta, theta, psi, chi, 0.0, 0.0);
}

void ScoringByBMKHBBond::CalculateBurial(const std::vector<RESIDUE>& residues) { calculateBurial(sitesOf(residues)); }

void ScoringByBMKHBBond::calculateBurial(const std::vector<Sites>& sites) {
    const std::size_t n = sites.size();
    // Reset and resized on each call so that values from a previous structure are not kept.
    oxygenBurial.assign(n, 0.0);
    nitrogenBurial.assign(n, 0.0);
    std::vector<std::size_t> withCB;
    for (std::size_t k = 0; k < n; ++k)
        if (sites[k].hasCB) withCB.push_back(k);
    // Counting stops at this cap: 25 with the defaults 5 and 20.
    const int cap = burialMinAtomCount + burialMaxAtomCount;
    auto burialAround = [&](const Vec3f& atom, std::size_t j) {
        int count = 0;
        for (std::size_t k : withCB) {
            if (count >= cap) break;
            // The residue's own CB does not count toward its burial.
            if (k != j && withinDistance(squaredDistance(sites[k].cb, atom), burialSphereRadius)) ++count;
        }
        if (count <= burialMinAtomCount) return 0.0;
        // With the defaults 5 and 20: 15 neighbours give (15 − 5) / 20 = 0.5, 5 or fewer give 0,
        // and 25 give 1.
        return std::min(1.0, static_cast<double>(count - burialMinAtomCount) / burialMaxAtomCount);
    };
    for (std::size_t j = 0; j < n; ++j) {
        if (sites[j].hasO) oxygenBurial[j] = burialAround(sites[j].o, j);
        if (sites[j].hasN) nitrogenBurial[j] = burialAround(sites[j].n, j);
    }
}

double ScoringByBMKHBBond::HBpenalty(const std::vector<RESIDUE>& residues) {
    // The shortest of the three sizes, so no index runs past a vector of another length.
    const std::size_t n = std::min({residues.size(), oxygenBurial.size(), nitrogenBurial.size()});
    double total = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double b = nitrogenBurial[i] + oxygenBurial[i];
        total += b;
        // Each residue's penalty is subtracted from its entry, which evaluate has already filled.
        if (residueOutput != 0 && i < residueEnergies.size()) residueEnergies[i] -= penaltyCoefficient * b;
    }
    // With referenceMinimum = −4 and a burial total of 3: 3 × −0.5 × −4 = 6.
    return total * -0.5 * referenceMinimum;
}
