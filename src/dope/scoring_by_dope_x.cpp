#include "scoring_by_dope_x.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "geometry.h"

namespace {

// Atom pairs at this distance or farther add nothing, whatever the
// potential's own cutoff.
constexpr double kPairLimit = 15.0;
// Slack of the bounding-sphere test against rounding: a residue pair is
// passed over only when every atom pair lies clearly beyond the limit.
constexpr double kSphereSlack = 1e-6;

// The angle of two vectors as angleDegrees measures it, tested against
// thresholds.  The scans test some 500,000 angles per decoy of 330
// residues; the arc cosine is taken only for a cosine within 1e-4 of the
// threshold's (or of -1, where a cosine just past -1 turns into an angle
// of 0), so that every decision is the one the angle itself gives.
float squaredLength(const Vec3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

class AngleTest {
public:
    AngleTest(const Vec3f& a, const Vec3f& b) : AngleTest(a, squaredLength(a), b, squaredLength(b)) {}
    // The same with the squared lengths of a and b given: the scans reuse
    // them over a whole row of partners.
    AngleTest(const Vec3f& a, float aa, const Vec3f& b, float bb) : a_(a), b_(b) {
        const float product = aa * bb;
        if (product > 1e-30f && product < 1e30f) {
            cosine_ = (a.x * b.x + a.y * b.y + a.z * b.z) / std::sqrt(product);
            fast_ = std::fabs(cosine_) < 1.0f - kMargin;
        }
    }
    bool defined() const { return fast_ || measured(); }
    // angle < degrees (cosine: that of `degrees`); false when undefined.
    bool below(double degrees, double cosine) const {
        if (clear(cosine)) return cosine_ > cosine;
        return measured() && angle_ < degrees;
    }
    bool above(double degrees, double cosine) const {
        if (clear(cosine)) return cosine_ < cosine;
        return measured() && angle_ > degrees;
    }

private:
    static constexpr float kMargin = 1e-4f;
    bool clear(double cosine) const { return fast_ && std::fabs(cosine_ - cosine) > kMargin; }
    bool measured() const {
        if (!measuredYet_) {
            defined_ = angleDegrees(a_, b_, angle_);
            measuredYet_ = true;
        }
        return defined_;
    }

    const Vec3f& a_;
    const Vec3f& b_;
    float cosine_ = 0.0f;
    bool fast_ = false;
    mutable bool measuredYet_ = false;
    mutable bool defined_ = false;
    mutable double angle_ = 0.0;
};

// An atom of a residue, from RESIDUE::findAtom: its coordinates when the
// residue holds it.  An absent one has no position: `present` is false and
// its coordinates are NaN, never a point of the frame, so that a reading
// that skipped the test of `present` could meet no distance or angle test.
struct Site {
    double x = std::numeric_limits<double>::quiet_NaN();
    double y = std::numeric_limits<double>::quiet_NaN();
    double z = std::numeric_limits<double>::quiet_NaN();
    bool present = false;

    Site() = default;
    explicit Site(const ATOM* atom) {
        if (!atom) return;
        x = atom->x;
        y = atom->y;
        z = atom->z;
        present = true;
    }
    Vec3f vec() const { return Vec3f(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)); }
};

// to - from; NaN when either atom is absent.
Vec3f bondVector(const Site& to, const Site& from) { return to.vec() - from.vec(); }

// BBQ::dist, inline: the scans measure some million distances per decoy.
inline double squaredDistance(const Site& a, const Site& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}
inline double distance(const Site& a, const Site& b) { return std::sqrt(squaredDistance(a, b)); }

// What the classification reads of one residue.  A direction is there only
// when both its atoms are (hasBackbone, hasSideChain): a residue without CA
// has no side-chain direction, whether it has a CB or not.
struct ClassGeometry {
    Site ca, cb, c, n, hn;
    Vec3f backbone;   // C - N, when hasBackbone
    Vec3f sideChain;  // CB - CA, when hasSideChain
    float backboneLength2, sideChainLength2;  // their squared lengths
    long long position;  // index in the residue vector
    int type;            // ESP row of its sequence letter, -1 for none
    bool hasBackbone;    // C and N present
    bool hasSideChain;   // CB and CA present
    bool cbPartner;      // CB and N present: a partner of the CB scan
};

}  // namespace

ScoringByDopeX::ScoringByDopeX() { termName = "dopeX"; }

int ScoringByDopeX::Init(std::string path) {
    dopeX.Init(path);
    copySwitches(dopeX);
    energyCoefficient = dopeX.energyCoefficient;
    return 1;
}

int ScoringByDopeX::espType(const std::string& sequence, std::size_t k) {
    if (k >= sequence.size()) return -1;
    for (int type = 0; type < 20; ++type)
        if (arrResidueLetter[type] == sequence[k]) return type;
    return -1;
}

long long ScoringByDopeX::classIndex(std::size_t i, std::size_t j) const {
    if (i >= compactIndex_.size() || j >= compactIndex_.size()) return -1;
    const long long p = compactIndex_[i], q = compactIndex_[j];
    return p < 0 || q < 0 ? -1 : p * static_cast<long long>(present_.size()) + q;
}

int ScoringByDopeX::pairDirection(std::size_t i, std::size_t j) const {
    const long long k = classIndex(i, j);
    return k < 0 ? 0 : directions_[static_cast<std::size_t>(k)];
}

int ScoringByDopeX::cabOrientation(std::size_t i, std::size_t j) const {
    const long long k = classIndex(i, j);
    return k < 0 ? 0 : orientations_[static_cast<std::size_t>(k)];
}

double ScoringByDopeX::CalculateBurial(const std::string& sequence, const std::vector<RESIDUE>& residues) {
    // Numbering-gap placeholders (thousands of them in a chain numbered
    // from 1001) take part in nothing: the matrices and the scans cover the
    // residues only.  A residue stored without atoms (a "plain" or "simple"
    // residue) is one of them, with no site: it classifies no pair and
    // counts towards no burial.
    present_.clear();
    compactIndex_.assign(residues.size(), -1);
    for (std::size_t k = 0; k < residues.size(); ++k) {
        if (residues[k].isPlaceholder()) continue;
        compactIndex_[k] = static_cast<int>(present_.size());
        present_.push_back(k);
    }
    const std::size_t m = present_.size();
    directions_.assign(m * m, 0);
    orientations_.assign(m * m, 0);

    std::vector<ClassGeometry> geometry(m);
    for (std::size_t p = 0; p < m; ++p) {
        const RESIDUE& residue = residues[present_[p]];
        ClassGeometry& g = geometry[p];
        g.ca = Site(residue.findAtom(AT_CA));
        g.cb = Site(residue.findAtom(AT_CB));
        g.c = Site(residue.findAtom(AT_C));
        g.n = Site(residue.findAtom(AT_N));
        g.hn = Site(residue.findAtom(AT_HN));
        g.hasBackbone = g.c.present && g.n.present;
        g.hasSideChain = g.cb.present && g.ca.present;
        // NaN without one of the atoms: read only under hasBackbone / hasSideChain.
        g.backbone = bondVector(g.c, g.n);
        g.sideChain = bondVector(g.cb, g.ca);
        g.backboneLength2 = squaredLength(g.backbone);
        g.sideChainLength2 = squaredLength(g.sideChain);
        g.position = static_cast<long long>(present_[p]);
        g.type = espType(sequence, present_[p]);
        g.cbPartner = g.cb.present && g.n.present;
    }
    // Weights and limits come from outside: counted wide, they cannot overflow.
    const long long limit = static_cast<long long>(burialMinAtomCount) + burialMaxAtomCount;
    // Separations count vector positions, placeholders included.
    const auto separation = [](const ClassGeometry& a, const ClassGeometry& b) {
        return a.position > b.position ? a.position - b.position : b.position - a.position;
    };
    double burial = 0.0;

    // Each scan visits every residue of the chain for every residue (some
    // 330,000 partners per decoy of 330 residues), and only a few lie
    // within the burial sphere: the sphere is tested on the squared
    // distance (withinDistance decides exactly as the distance would), and
    // the distances and angles a partner outside it does not need are not
    // taken.
    for (std::size_t i = 0; i < m; ++i) {
        const ClassGeometry& gi = geometry[i];
        const int threshold = espColumn(gi.type, 0);
        unsigned char* orientationRow = orientations_.data() + i * m;
        unsigned char* directionRow = directions_.data() + i * m;
        long long nCB = 0, nBB = 0;

        // Neighbours whose CB lies near this residue's CB (`cb`, present)
        // and points the same way count towards its burial; every partner
        // gets its classes.  The side chains' orientation needs both
        // directions, so both CA atoms; the backbones' both C - N vectors.
        const auto cbScan = [&](const Site& cb) {
            if (!gi.hasBackbone) return;
            for (std::size_t j = 0; j < m; ++j) {
                const ClassGeometry& gj = geometry[j];
                if (separation(gi, gj) < minCBCBDistance) continue;
                if (!gj.cbPartner) continue;
                if (j != i) {
                    // A zero-length vector (coincident atoms) leaves its
                    // angle undefined: that test is not met.
                    const double squaredCB = squaredDistance(gj.cb, cb);
                    if (withinDistance(squaredCB, burialSphereRadius) && gi.hasSideChain && gj.hasSideChain) {
                        const AngleTest sideChains(gi.sideChain, gi.sideChainLength2, gj.sideChain,
                                                   gj.sideChainLength2);
                        if (sideChains.below(90, 0.0)) {
                            orientationRow[j] = 1;
                            if (espColumn(gj.type, 1) == 1) nCB += espColumn(gj.type, 2);
                        } else if (sideChains.defined() && distance(gj.ca, gi.ca) - std::sqrt(squaredCB) > 0) {
                            orientationRow[j] = 2;
                        }
                    }
                    if (gj.hasBackbone) {
                        const AngleTest backbones(gi.backbone, gi.backboneLength2, gj.backbone, gj.backboneLength2);
                        if (backbones.below(60, 0.5)) directionRow[j] = 1;
                        if (backbones.above(120, -0.5)) directionRow[j] = 2;
                    }
                    // Buried enough: the rest of the row stays unclassified.
                    if (nCB >= limit) return;
                }
                if (threshold < nCB) burial += 1.0;
            }
        };

        // Neighbours whose CB lies near this residue's N or O (`atom`,
        // present), closer than their CA and roughly along the C=O or N-H
        // vector.  Without that vector (an O without C) no neighbour counts.
        const auto backboneScan = [&](const Site& atom, bool carbonyl) {
            if (!gi.hn.present || !gi.n.present) return;
            if (carbonyl && !gi.c.present) return;
            const Vec3f bond = carbonyl ? bondVector(atom, gi.c) : bondVector(gi.hn, gi.n);
            const float bondLength2 = squaredLength(bond);
            for (std::size_t j = 0; j < m; ++j) {
                const ClassGeometry& gj = geometry[j];
                if (separation(gi, gj) <= minCBCBDistance) continue;
                if (j == i || !gj.hasSideChain) continue;
                const double squaredCB = squaredDistance(gj.cb, atom);
                if (withinDistance(squaredCB, burialSphereRadius) && std::sqrt(squaredCB) < distance(gj.ca, atom)) {
                    const AngleTest toBond(gj.sideChain, gj.sideChainLength2, bond, bondLength2);
                    if (toBond.below(60, 0.5) || toBond.above(120, -0.5)) nBB += espColumn(gj.type, 2);
                }
                if (nBB >= limit) return;
            }
        };

        for (const ATOM& atom : residues[present_[i]].arrAtoms) {
            if (atom.name == "CB") {
                cbScan(Site(&atom));
            } else if (atom.name == "O" || atom.name == "N") {
                backboneScan(Site(&atom), atom.name == "O");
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

bool ScoringByDopeX::acceptPairEnergy(double& e, bool bothCB, int separation, int orientation, int espType1,
                                      int espType2) const {
    if (!bothCB || separation <= 4) return e > 3.0;
    if (e > 1.0) return true;
    if (e >= 0.0) return false;
    if (separation >= minCBCBDistance && orientation == 1 && espColumn(espType1, 1) == 1 &&
        espColumn(espType2, 1) == 1)
        e *= cbcbCoefficient;
    return true;
}

double ScoringByDopeX::evaluate(std::string& sequence, std::string& secondaryStructure,
                                std::vector<RESIDUE>& residues, int) {
    const double burial = CalculateBurial(sequence, residues);
    prepareResidues(sequence, residues);
    const std::size_t n = residues.size(), m = present_.size();

    // Codes of positions i .. i + 3; a position past the structure is -1,
    // one past the end of a shorter prediction reads as a blank (2).
    ssCodes_.assign(n + 3, -1);
    for (std::size_t k = 0; k < n; ++k)
        ssCodes_[k] = k < secondaryStructure.size() ? DopeX::SecondaryStructureCode(secondaryStructure[k]) : 2;

    // The energies are added one atom pair at a time in the order (i, j,
    // atom of i, atom of j), which keeps the total exact.  A decoy of 330
    // residues has some 50,000 residue pairs, of which a third come near
    // enough to score, with some 190,000 atom pairs in reach: the tests that
    // pass a pair over come first, cheapest first, and what a residue or a
    // residue pair shares is looked up once.  The cells of those pairs lie
    // scattered over the 43 MB of a full table set, and waiting for them
    // would take most of the time: each pair asks for its cells ahead
    // (prefetch) as soon as its distance is known and is added kLookahead
    // pairs later.
    const double width = dopeX.binWidth();
    const double cutoff = dopeX.distanceCutoff;
    // tailSquares[z]: a squared distance above it gives d / width - 0.5 >= z
    // for certain, rounding included (kNoZeroTail: never).
    const auto tailDistance = [width](int z) { return (z + 0.5) * width * (1.0 + 1e-9); };
    double tailSquares[DopeXTable::kNoZeroTail + 1];
    for (int z = 0; z < DopeXTable::kNoZeroTail; ++z) tailSquares[z] = tailDistance(z) * tailDistance(z) * (1.0 + 1e-12);
    tailSquares[DopeXTable::kNoZeroTail] = HUGE_VAL;
    PendingPair pending[kLookahead];
    std::size_t produced = 0, consumed = 0;
    double total = 0.0;
    // Placeholders add nothing: only residues are paired (one without
    // scored atoms is passed over below).
    for (std::size_t p = 0; p < m; ++p) {
        const std::size_t i = present_[p];
        const int codeI = residueCodes_[i];
        const ScoredAtom *aBegin = atoms_.data() + firstAtom_[i], *aEnd = atoms_.data() + firstAtom_[i + 1];
        double partial = 0.0;
        const auto add = [&](const PendingPair& pair) {
            double e = DopeX::interpolateAt(pair.cells, pair.bins, pair.coefficient, pair.binPosition);
            if (!minimizeCBCBOnly ||
                acceptPairEnergy(e, pair.bothCB, pair.separation, pair.orientation, espTypes_[i], pair.espType2))
                partial += e;
        };
        // A residue without a code or without scored atoms adds nothing.
        for (std::size_t q = p + 1; q < m && codeI >= 0 && aBegin != aEnd; ++q) {
            const std::size_t j = present_[q];
            const long long separation = static_cast<long long>(j - i);
            if (separation > maxChainDistance) break;  // separations grow with q
            // Separation 1 scores 0 in the potential; a residue without a
            // code, a pair whose atoms all lie beyond the limit, a pair
            // that selects no table or an empty table add nothing either.
            if (separation < minChainDistance || separation <= 1 || residueCodes_[j] < 0) continue;
            const ScoredAtom *bBegin = atoms_.data() + firstAtom_[j], *bEnd = atoms_.data() + firstAtom_[j + 1];
            if (bBegin == bEnd) continue;
            const double cx = aBegin->x - bBegin->x, cy = aBegin->y - bBegin->y, cz = aBegin->z - bBegin->z;
            const double apart = kPairLimit + reach_[i] + reach_[j] + kSphereSlack;
            if (cx * cx + cy * cy + cz * cz > apart * apart) continue;
            const int sep = static_cast<int>(std::min<long long>(separation, INT_MAX));
            const int orientation = orientations_[p * m + q];
            const int t = DopeX::SelectTable(sep, orientation, directions_[p * m + q], ssCodes_[i], ssCodes_[i + 1],
                                             ssCodes_[i + 2], ssCodes_[i + 3], ssCodes_[j]);
            if (t < 0) continue;
            const DopeXTable& table = dopeX.pairTables[t];
            const double* block = table.residuePair(codeI, residueCodes_[j]);
            if (!block) continue;
            const int atoms = table.atoms, bins = table.bins;
            const double coefficient = dopeX.tableCoefficients[t];
            // Cells past an atom pair's last non-zero value read exactly 0
            // (times a finite coefficient: an infinite one turns 0 into
            // NaN): such pairs are passed over unread.  In the demonstration
            // tables and many trained ones the values end well before the
            // cutoff, and most atom pairs in reach lie in that tail.
            const std::size_t blockIndex = static_cast<std::size_t>(codeI) * table.residues + residueCodes_[j];
            const unsigned char* zeroFrom = nullptr;
            double pairLimit = kPairLimit;
            if (std::isfinite(coefficient) && blockIndex < table.blockZeroFrom.size()) {
                zeroFrom = table.zeroFrom.data() + blockIndex * atoms * atoms;
                const unsigned char blockZero = table.blockZeroFrom[blockIndex];
                // Farther than this, x = d / width - 0.5 >= blockZero for
                // certain, rounding included.
                if (blockZero != DopeXTable::kNoZeroTail) pairLimit = std::min(pairLimit, tailDistance(blockZero));
            }
            if (pairLimit < kPairLimit) {
                const double blockApart = pairLimit + reach_[i] + reach_[j] + kSphereSlack;
                if (cx * cx + cy * cy + cz * cz > blockApart * blockApart) continue;
            }
            // An atom farther than the limit from every atom of j (all lie
            // within reach_[j] of the first) has no pair in reach.
            const double atomApart = pairLimit + reach_[j] + kSphereSlack;

            for (const ScoredAtom* a = aBegin; a != aEnd; ++a) {
                // An atom the table has no code for reads 0 with every partner.
                if (a->code >= atoms) continue;
                const double ax = a->x - bBegin->x, ay = a->y - bBegin->y, az = a->z - bBegin->z;
                if (ax * ax + ay * ay + az * az > atomApart * atomApart) continue;
                const double* row = block + static_cast<std::size_t>(a->code) * atoms * bins;
                const unsigned char* rowZeroFrom =
                    zeroFrom ? zeroFrom + static_cast<std::size_t>(a->code) * atoms : nullptr;
                for (const ScoredAtom* b = bBegin; b != bEnd; ++b) {
                    const double dx = a->x - b->x, dy = a->y - b->y, dz = a->z - b->z;
                    const double squared = dx * dx + dy * dy + dz * dz;
                    if (!(squared < kPairLimit * kPairLimit) || b->code >= atoms) continue;
                    // Most pairs in reach lie clearly in their zero tail:
                    // passed over before the root and the division.
                    if (rowZeroFrom && squared > tailSquares[rowZeroFrom[b->code]]) continue;
                    const double d = std::sqrt(squared);
                    if (!(d < kPairLimit) || !(d > 0.0) || !(d < cutoff)) continue;
                    const double* cells = row + static_cast<std::size_t>(b->code) * bins;
                    const double x = d / width - 0.5;
                    if (rowZeroFrom) {
                        const unsigned char z = rowZeroFrom[b->code];
                        if (z != DopeXTable::kNoZeroTail && x >= z) continue;
                    }
                    __builtin_prefetch(cells + (x < 1.0 ? 0 : x < bins ? static_cast<int>(x) : bins - 1));
                    if (produced - consumed == kLookahead) add(pending[consumed++ % kLookahead]);
                    pending[produced++ % kLookahead] = {cells, x, coefficient, bins, sep, espTypes_[j],
                                                        static_cast<unsigned char>(orientation), a->isCB && b->isCB};
                }
            }
        }
        while (consumed != produced) add(pending[consumed++ % kLookahead]);
        total += partial;
    }

    const double result = total * energyCoefficient;
    if (penaltyCoefficient > 0)
        burialScore = static_cast<int>(std::max<double>(INT_MIN, std::min<double>(INT_MAX, burial)));
    return result;
}
