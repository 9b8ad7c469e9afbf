#include "scoring_by_dope_x.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "bbq.h"
#include "geometry.h"

namespace {

// Atom pairs at this distance or farther add nothing, whatever the
// potential's own cutoff.
constexpr double kPairLimit = 15.0;
// Slack of the bounding-sphere test against rounding: a residue pair is
// passed over only when every atom pair lies clearly beyond the limit.
constexpr double kSphereSlack = 1e-6;

bool atOrigin(const ATOM& atom) { return atom.x == 0.0 && atom.y == 0.0 && atom.z == 0.0; }

// What the classification reads of one residue.
struct ClassGeometry {
    ATOM ca, cb, c, n, o, hn;
    Vec3f backbone;   // C - N
    Vec3f sideChain;  // CB - CA
    int type;         // ESP row of its sequence letter, -1 for none
};

}  // namespace

ScoringByDopeX::ScoringByDopeX() { termName = "dopeX"; }

int ScoringByDopeX::Init(std::string path) {
    dopeX.Init(path);
    minimizeCBCBOnly = dopeX.minimizeCBCBOnly;
    minChainDistance = dopeX.minChainDistance;
    maxChainDistance = dopeX.maxChainDistance;
    minCBCBDistance = dopeX.minCBCBDistance;
    energyCoefficient = dopeX.energyCoefficient;
    cbcbCoefficient = dopeX.cbcbCoefficient;
    burialRenormalization = dopeX.burialRenormalization;
    penaltyCoefficient = dopeX.penaltyCoefficient;
    burialSphereRadius = dopeX.burialSphereRadius;
    burialMinAtomCount = dopeX.burialMinAtomCount;
    burialMaxAtomCount = dopeX.burialMaxAtomCount;
    return 1;
}

int ScoringByDopeX::espType(const std::string& sequence, std::size_t k) {
    if (k >= sequence.size()) return -1;
    for (int type = 0; type < 20; ++type)
        if (arrResidueLetter[type] == sequence[k]) return type;
    return -1;
}

int ScoringByDopeX::pairDirection(std::size_t i, std::size_t j) const {
    return i < classified_ && j < classified_ ? directions_[i * classified_ + j] : 0;
}

int ScoringByDopeX::cabOrientation(std::size_t i, std::size_t j) const {
    return i < classified_ && j < classified_ ? orientations_[i * classified_ + j] : 0;
}

double ScoringByDopeX::CalculateBurial(const std::string& sequence, const std::vector<RESIDUE>& residues) {
    const std::size_t n = residues.size();
    classified_ = n;
    directions_.assign(n * n, 0);
    orientations_.assign(n * n, 0);

    std::vector<ClassGeometry> geometry(n);
    for (std::size_t k = 0; k < n; ++k) {
        ClassGeometry& g = geometry[k];
        g.ca = residues[k].getAtom("CA");
        g.cb = residues[k].getAtom("CB");
        g.c = residues[k].getAtom("C");
        g.n = residues[k].getAtom("N");
        g.o = residues[k].getAtom("O");
        g.hn = residues[k].getAtom("HN");
        g.backbone = toVec3f(g.c) - toVec3f(g.n);
        g.sideChain = toVec3f(g.cb) - toVec3f(g.ca);
        g.type = espType(sequence, k);
    }
    // Weights and limits come from outside: counted wide, they cannot overflow.
    const long long limit = static_cast<long long>(burialMinAtomCount) + burialMaxAtomCount;
    const auto separation = [](std::size_t i, std::size_t j) {
        return static_cast<long long>(i > j ? i - j : j - i);
    };
    double burial = 0.0;

    for (std::size_t i = 0; i < n; ++i) {
        const ClassGeometry& gi = geometry[i];
        long long nCB = 0, nBB = 0;

        // Neighbours whose CB lies near this residue's CB and points the
        // same way count towards its burial; every partner gets its classes.
        const auto cbScan = [&](const ATOM& cb) {
            if (atOrigin(gi.c) || atOrigin(gi.n)) return;
            const Vec3f sideChain = toVec3f(cb) - toVec3f(gi.ca);
            for (std::size_t j = 0; j < n; ++j) {
                if (separation(i, j) < minCBCBDistance) continue;
                const ClassGeometry& gj = geometry[j];
                if (atOrigin(gj.cb) || atOrigin(gj.n)) continue;
                if (j != i) {
                    const double dCA = BBQ::dist(gj.ca, gi.ca);
                    const double dCB = BBQ::dist(gj.cb, cb);
                    // A zero-length vector (coincident atoms) leaves its
                    // angle undefined: that test is not met.
                    double backboneAngle = 0.0, sideChainAngle = 0.0;
                    const bool backboneDefined = angleDegrees(gi.backbone, gj.backbone, backboneAngle);
                    const bool sideChainDefined = angleDegrees(sideChain, gj.sideChain, sideChainAngle);
                    unsigned char& orientation = orientations_[i * n + j];
                    if (sideChainDefined && dCB <= burialSphereRadius) {
                        if (sideChainAngle < 90) {
                            orientation = 1;
                            if (espColumn(gj.type, 1) == 1) nCB += espColumn(gj.type, 2);
                        } else if (dCA - dCB > 0) {
                            orientation = 2;
                        }
                    }
                    if (backboneDefined && backboneAngle < 60) directions_[i * n + j] = 1;
                    if (backboneDefined && backboneAngle > 120) directions_[i * n + j] = 2;
                    // Buried enough: the rest of the row stays unclassified.
                    if (nCB >= limit) return;
                }
                if (espColumn(gi.type, 0) < nCB) burial += 1.0;
            }
        };

        // Neighbours whose CB lies near this residue's N or O, closer than
        // their CA and roughly along the C=O or N-H vector.
        const auto backboneScan = [&](const ATOM& atom) {
            if ((gi.hn.name.empty() && atOrigin(gi.hn)) || (gi.n.name.empty() && atOrigin(gi.n))) return;
            const Vec3f bond = atom.name == "O" ? toVec3f(gi.o) - toVec3f(gi.c) : toVec3f(gi.hn) - toVec3f(gi.n);
            for (std::size_t j = 0; j < n; ++j) {
                if (separation(i, j) <= minCBCBDistance) continue;
                const ClassGeometry& gj = geometry[j];
                if (j == i || gj.cb.name.empty()) continue;
                const double d1 = BBQ::dist(gj.ca, atom);
                const double d2 = BBQ::dist(gj.cb, atom);
                double angle = 0.0;
                if (angleDegrees(gj.sideChain, bond, angle) && d2 <= burialSphereRadius && d2 < d1 &&
                    (angle < 60 || angle > 120))
                    nBB += espColumn(gj.type, 2);
                if (nBB >= limit) return;
            }
        };

        for (const ATOM& atom : residues[i].arrAtoms) {
            if (atom.name == "CB") {
                cbScan(atom);
            } else if (atom.name == "O" || atom.name == "N") {
                backboneScan(atom);
                if (nCB >= limit) break;
            }
        }
        if (nBB > 14) burial += 1.0;
    }
    return burial;
}

void ScoringByDopeX::prepareResidues(const std::string& sequence, const std::vector<RESIDUE>& residues) {
    const std::size_t n = residues.size();
    residueCodes_.assign(n, -1);
    espTypes_.assign(n, -1);
    atoms_.clear();
    firstAtom_.assign(1, 0);
    reach_.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < sequence.size()) residueCodes_[i] = dopeX.GetResidueCode(std::string(1, sequence[i]), 0);
        espTypes_[i] = espType(sequence, i);
        for (const ATOM& atom : residues[i].arrAtoms) {
            if (atom.name == "HN" || atom.name == "SG") continue;
            const int code = dopeX.GetAtomCode(atom.name, 0);
            if (code < 0) continue;
            atoms_.push_back({atom.x, atom.y, atom.z, code, atom.name == "CB"});
        }
        firstAtom_.push_back(atoms_.size());
        const ScoredAtom* first = atoms_.data() + firstAtom_[i];
        for (std::size_t k = firstAtom_[i]; k < firstAtom_[i + 1]; ++k) {
            const double dx = atoms_[k].x - first->x, dy = atoms_[k].y - first->y, dz = atoms_[k].z - first->z;
            reach_[i] = std::max(reach_[i], std::sqrt(dx * dx + dy * dy + dz * dz));
        }
    }
}

bool ScoringByDopeX::acceptPairEnergy(double& e, bool bothCB, int separation, std::size_t i, std::size_t j) const {
    if (!minimizeCBCBOnly) return true;
    if (!bothCB || separation <= 4) return e > 3.0;
    if (e > 1.0) return true;
    if (e >= 0.0) return false;
    if (separation >= minCBCBDistance && cabOrientation(i, j) == 1 && espColumn(espTypes_[i], 1) == 1 &&
        espColumn(espTypes_[j], 1) == 1)
        e *= cbcbCoefficient;
    return true;
}

double ScoringByDopeX::evaluate(std::string& sequence, std::string& secondaryStructure,
                                std::vector<RESIDUE>& residues, int) {
    const double burial = CalculateBurial(sequence, residues);
    prepareResidues(sequence, residues);
    const std::size_t n = residues.size();

    // Codes of positions i .. i + 3; a position past the structure is -1,
    // one past the end of a shorter prediction reads as a blank (2).
    ssCodes_.assign(n + 3, -1);
    for (std::size_t k = 0; k < n; ++k)
        ssCodes_[k] = k < secondaryStructure.size() ? DopeX::SecondaryStructureCode(secondaryStructure[k]) : 2;

    double total = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double partial = 0.0;
        for (std::size_t j = i + 1; j < n; ++j) {
            const long long separation = static_cast<long long>(j - i);
            if (separation < minChainDistance || separation > maxChainDistance) continue;
            // Separation 1 scores 0 in the potential; a residue without a
            // code, a pair that selects no table or an empty table, and a
            // pair whose atoms all lie beyond the limit add nothing either.
            if (separation <= 1 || residueCodes_[i] < 0 || residueCodes_[j] < 0) continue;
            const int sep = static_cast<int>(std::min<long long>(separation, INT_MAX));
            const int t = DopeX::SelectTable(sep, cabOrientation(i, j), pairDirection(i, j), ssCodes_[i],
                                             ssCodes_[i + 1], ssCodes_[i + 2], ssCodes_[i + 3], ssCodes_[j]);
            if (t < 0) continue;
            const DopeXTable& table = dopeX.pairTables[t];
            const double* block = table.residuePair(residueCodes_[i], residueCodes_[j]);
            if (!block) continue;
            const ScoredAtom *a = atoms_.data() + firstAtom_[i], *aEnd = atoms_.data() + firstAtom_[i + 1];
            const ScoredAtom *bBegin = atoms_.data() + firstAtom_[j], *bEnd = atoms_.data() + firstAtom_[j + 1];
            if (a == aEnd || bBegin == bEnd) continue;
            const double cx = a->x - bBegin->x, cy = a->y - bBegin->y, cz = a->z - bBegin->z;
            const double apart = kPairLimit + reach_[i] + reach_[j] + kSphereSlack;
            if (cx * cx + cy * cy + cz * cz > apart * apart) continue;

            for (; a != aEnd; ++a)
                for (const ScoredAtom* b = bBegin; b != bEnd; ++b) {
                    const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
                    const double squared = dx * dx + dy * dy + dz * dz;
                    if (!(squared < kPairLimit * kPairLimit)) continue;
                    const double d = std::sqrt(squared);
                    if (!(d < kPairLimit) || !(d > 0.0) || !(d < dopeX.distanceCutoff)) continue;
                    const double* cells = table.atomPair(block, a->code, b->code);
                    if (!cells) continue;
                    double e = dopeX.interpolate(cells, t, d);
                    if (acceptPairEnergy(e, a->isCB && b->isCB, sep, i, j)) partial += e;
                }
        }
        total += partial;
    }

    const double result = total * energyCoefficient;
    if (penaltyCoefficient > 0)
        burialScore = static_cast<int>(std::max<double>(INT_MIN, std::min<double>(INT_MAX, burial)));
    return result;
}
