// The dDFIRE energy of a molecule: the distance term (score1), the three
// orientation sums (score2) and the polar-atom direction vectors they use.
//
// Both pair scans visit, for every scored atom i, the atoms j of the other
// residues in index order.  A residue j whose atom lies more than 25 A away
// (on one axis, or in distance) is left at that atom: the rest of its atoms
// are skipped.  That rule only ever cuts the scan of one residue short.
// The scans drop, for each residue i, the residues j whose bounding spheres
// keep every atom pair beyond the cutoff, which cannot change any sum; the
// residues whose spheres also keep every pair within 25 A need no watch for
// the rule and are scanned four atoms at a time (pair_scan.h); the others
// are tested per atom i, and scanned with the watch only where atom i may
// be that far from one of their atoms.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <optional>
#include <utility>

#include "ddfire.h"
#include "dfire_bins.h"
#include "dfire_text.h"
#include "orientation_terms.h"
#include "pair_scan.h"
#include "vund_molecule.h"

using dfire_scan::CandidateArrays;
using dfire_scan::ScanOrigin;

namespace {

using dfire_orientation::binOfCosine;
using dfire_orientation::kVectorFloor;
using dfire_orientation::OrientationRows;
using dfire_orientation::OrientationTerms;

const char* const kPolarAtomsWarning = "Warning, Error polar atoms";

// Slack of the bounding-sphere test against rounding.
constexpr double kSphereSlack = 1e-3;

bool takesPartType(int type) { return type >= 0 && type < vund::kAtomTypes; }

int chainOf(const VundProtein& protein, int r) {
    return static_cast<std::size_t>(r) < protein.residueChains.size()
               ? protein.residueChains[static_cast<std::size_t>(r)]
               : 32;
}

// A cell of a residue-pair matrix; outside the matrix the matrix's own
// access rules apply (message and scratch cell).
inline double& cellAt(ScoreMatrix& m, int row, int col) {
    if (__builtin_expect(row >= 0 && col >= 0 && row < m.rows && col < m.cols, 1))
        return m.data[static_cast<std::size_t>(row) * m.cols + col];
    return m(row, col);
}

}  // namespace

// Named, so that VundMolecule can take the atoms built once for both scans.
namespace dfire_scan {

// One atom that takes part, with what the pair loops read of it.
struct PackedAtom {
    double x, y, z;  // opCoords (the j side of a pair)
    int index;       // atom index
    int kind;
    int polar;       // polar type, -1 when not polar
    int vector;      // index into polarVectors, -1 when none
};

// The atoms that take part (coordinates known, type in the tables), grouped
// by residue, with a bounding sphere per residue around their positions in
// `coords` (the i side) and in `opCoords` (the j side).
struct ResidueAtoms {
    std::vector<int> first;  // per residue, into `atoms`; residueCount + 1 entries
    std::vector<PackedAtom> atoms;
    std::vector<int> vectorFirst;  // the same for the atoms that have a polar vector
    std::vector<PackedAtom> vectorAtoms;
    // The j-side coordinates of `atoms` and of `vectorAtoms`, for the scan
    // kernels.
    CandidateArrays atomArrays, vectorArrays;
    // Per atom, where its kind's entries start in a row of the distance
    // table; the entry kernels add the bin, which has stride 1.
    std::vector<int> distanceBase;
    static_assert(dfire_bins::DistanceStrides::kBin == 1);
    std::vector<Xvec> centre, opCentre;
    std::vector<double> radius, opRadius;
    dfire_scan::SphereArrays opSpheres;  // opCentre and opRadius, for the near-residue kernel

    ResidueAtoms(const VundMolecule& m, const dDFIRETables& tables, const std::vector<int>* polarIndex) {
        const VundProtein& p = m.protein;
        const int residues = p.residueCount;
        // Sized for every atom up front: grown one push at a time, the
        // copies and the end pointers' round trips through memory showed
        // in the profile.
        const std::size_t most = p.atoms.size() + dfire_scan::kScanSlack;
        atoms.reserve(most);
        atomArrays.reserve(most);
        distanceBase.reserve(most);
        if (polarIndex) {
            vectorAtoms.reserve(most);
            vectorArrays.reserve(most);
        }
        first.reserve(static_cast<std::size_t>(std::max(residues, 0)) + 1);
        vectorFirst.reserve(static_cast<std::size_t>(std::max(residues, 0)) + 1);
        first.assign(1, 0);
        vectorFirst.assign(1, 0);
        centre.resize(static_cast<std::size_t>(residues));
        opCentre.resize(static_cast<std::size_t>(residues));
        radius.assign(static_cast<std::size_t>(residues), 0.0);
        opRadius.assign(static_cast<std::size_t>(residues), 0.0);
        for (int r = 0; r < residues; ++r) {
            const std::size_t from = atoms.size();
            for (int i = p.residueFirstAtom[static_cast<std::size_t>(r)];
                 i < p.residueFirstAtom[static_cast<std::size_t>(r) + 1]; ++i) {
                const std::size_t k = static_cast<std::size_t>(i);
                const int type = p.atoms[k].type;
                if (m.missing[k] || !takesPartType(type)) continue;
                const Xvec& o = m.opCoords[k];
                const int vector = polarIndex ? (*polarIndex)[k] : -1;
                atoms.push_back(PackedAtom{o.x, o.y, o.z, i, tables.kind(type), tables.polar(type), vector});
                atomArrays.push(o.x, o.y, o.z);
                int base = 0;
                dfire_bins::distanceOffset(atoms.back().kind, 0, base);
                distanceBase.push_back(base);
                if (vector >= 0) {
                    vectorAtoms.push_back(atoms.back());
                    vectorArrays.push(o.x, o.y, o.z);
                }
            }
            first.push_back(static_cast<int>(atoms.size()));
            vectorFirst.push_back(static_cast<int>(vectorAtoms.size()));
            sphere(m.coords, from, centre[static_cast<std::size_t>(r)], radius[static_cast<std::size_t>(r)]);
            sphere(m.opCoords, from, opCentre[static_cast<std::size_t>(r)], opRadius[static_cast<std::size_t>(r)]);
            const Xvec& c = opCentre[static_cast<std::size_t>(r)];
            opSpheres.x.push_back(c.x);
            opSpheres.y.push_back(c.y);
            opSpheres.z.push_back(c.z);
            opSpheres.radius.push_back(opRadius[static_cast<std::size_t>(r)]);
        }
        atomArrays.pad();
        vectorArrays.pad();
        distanceBase.resize(distanceBase.size() + dfire_scan::kScanSlack, 0);
    }

    int count(int r) const { return first[static_cast<std::size_t>(r) + 1] - first[static_cast<std::size_t>(r)]; }

    // The j-side sphere of residue rj: its centre and the squared
    // distances from it within which an atom of the i side may reach an
    // atom of rj (`closest2`) and beyond which none of rj's atoms may lie
    // more than `far` away (`safe2`, negative when no point is that safe).
    void sphereLimits(int rj, double reach, double far, double& closest2, double& safe2) const {
        const double rad = opRadius[static_cast<std::size_t>(rj)];
        const double closest = reach + rad + kSphereSlack;
        closest2 = closest * closest;
        const double farthest = far - rad - kSphereSlack;
        safe2 = farthest > 0.0 ? farthest * farthest : -1.0;
    }

private:
    void sphere(const std::vector<Xvec>& xyz, std::size_t from, Xvec& c, double& rad) const {
        const std::size_t to = atoms.size();
        if (to == from) return;
        for (std::size_t k = from; k < to; ++k) {
            const Xvec& v = xyz[static_cast<std::size_t>(atoms[k].index)];
            c.x += v.x;
            c.y += v.y;
            c.z += v.z;
        }
        const double n = static_cast<double>(to - from);
        c.x /= n;
        c.y /= n;
        c.z /= n;
        double far2 = 0.0;
        for (std::size_t k = from; k < to; ++k) {
            const Xvec& v = xyz[static_cast<std::size_t>(atoms[k].index)];
            const double d2 = (v.x - c.x) * (v.x - c.x) + (v.y - c.y) * (v.y - c.y) + (v.z - c.z) * (v.z - c.z);
            if (!(d2 <= far2)) far2 = d2;
        }
        rad = std::sqrt(far2);
    }
};

}  // namespace dfire_scan

namespace {

using dfire_scan::PackedAtom;
using dfire_scan::ResidueAtoms;

// A residue to scan for the atoms of one residue i, whether its scan must
// watch for atoms more than 25 A away, and its sphere's limits (see
// ResidueAtoms::sphereLimits).
struct NearResidue {
    int residue;
    bool careful;
    double closest2, safe2;
};

// Limits of one scan.
struct ScanLimits {
    double reach;      // a pair scores below this distance
    double axisReach;  // per-axis test of a pair that does not score
    double farAway;    // beyond this a pair ends its residue's scan
};

// The residues that residue ri must scan from residue `start` on: those
// whose spheres may hold an atom pair within reach (every other pair is at
// least `reach` apart), each marked careful unless no pair can be more
// than `far` apart on an axis or in distance either (then the scan need
// not watch for that).  Within ri's own chain only the residues after ri
// (`after`), or before it, take part: a pair is taken once.
class NearResidues {
public:
    // Where the run of residues of one chain around each residue begins
    // and ends, and each residue's sphere limits for `lim` (the same for
    // every residue i: computed per residue pair, they would cost a third
    // of this class's time).
    NearResidues(const VundProtein& protein, const ResidueAtoms& part, const ScanLimits& lim)
        : part_(part), lim_(lim) {
        const int residues = protein.residueCount;
        const std::size_t n = static_cast<std::size_t>(std::max(residues, 0));
        blockFirst_.resize(n);
        blockEnd_.resize(n);
        chain_.resize(n);
        closest2_.resize(n);
        safe2_.resize(n);
        for (int r = 0; r < residues; ++r) {
            const std::size_t at = static_cast<std::size_t>(r);
            chain_[at] = chainOf(protein, r);
            blockFirst_[at] = r > 0 && chain_[at - 1] == chain_[at] ? blockFirst_[at - 1] : r;
            part.sphereLimits(r, lim.reach, lim.farAway, closest2_[at], safe2_[at]);
        }
        for (int r = residues - 1; r >= 0; --r) {
            const std::size_t at = static_cast<std::size_t>(r);
            blockEnd_[at] = r + 1 < residues && chain_[at + 1] == chain_[at] ? blockEnd_[at + 1] : r + 1;
        }
    }

    // The most pairs an atom of ri can have with the residues found, which
    // are the first `count` entries of `near` (grown as needed, never
    // shrunk: resized for each residue i, it would be zero-filled each time).
    int collect(int ri, int start, bool after, std::vector<NearResidue>& near, int& count) {
        count = 0;
        const int residues = static_cast<int>(chain_.size());
        const int from = std::max(start, 0);
        if (from >= residues) return 0;
        if (residue_.size() < static_cast<std::size_t>(residues + dfire_scan::kScanSlack)) {
            residue_.resize(static_cast<std::size_t>(residues + dfire_scan::kScanSlack));
            careful_.resize(residue_.size());
        }
        const int chainI = chain_[static_cast<std::size_t>(ri)];
        // The residues of ri's chain next to it on the side that does not
        // take part are not tested at all (half the residue pairs of a
        // one-chain molecule); any others of the chain are dropped below.
        const int skipFrom = after ? std::max(blockFirst_[static_cast<std::size_t>(ri)], from) : ri;
        const int skipTo = after ? ri + 1 : blockEnd_[static_cast<std::size_t>(ri)];
        const Xvec& c = part_.centre[static_cast<std::size_t>(ri)];
        const dfire_scan::NearQuery q{c.x,        c.y,          c.z, part_.radius[static_cast<std::size_t>(ri)],
                                      lim_.reach, lim_.farAway, kSphereSlack};
        int n = 0;
        if (from < skipFrom) n = kernel_(part_.opSpheres, from, skipFrom, q, residue_.data(), careful_.data());
        if (std::max(from, skipTo) < residues)
            n += kernel_(part_.opSpheres, std::max(from, skipTo), residues, q, residue_.data() + n, careful_.data() + n);
        // Written through a pointer (see appendGroups).
        if (near.size() < static_cast<std::size_t>(n)) near.resize(static_cast<std::size_t>(n));
        NearResidue* out = near.data();
        int bound = 0;
        for (int m = 0; m < n; ++m) {
            const int rj = residue_[static_cast<std::size_t>(m)];
            const std::size_t at = static_cast<std::size_t>(rj);
            if ((after ? rj <= ri : rj >= ri) && chain_[at] == chainI) continue;
            const int atoms = part_.count(rj);
            if (atoms == 0) continue;
            *out++ = NearResidue{rj, careful_[static_cast<std::size_t>(m)] != 0, closest2_[at], safe2_[at]};
            bound += atoms;
        }
        count = static_cast<int>(out - near.data());
        return bound;
    }

private:
    const ResidueAtoms& part_;
    const ScanLimits& lim_;
    std::vector<int> residue_, careful_;
    std::vector<int> blockFirst_, blockEnd_, chain_;
    std::vector<double> closest2_, safe2_;
    dfire_scan::NearKernel kernel_ = dfire_scan::nearKernel(dfire_scan::bestScanPath());
};

// The scoring pairs of atom i with one residue j: `count` consecutive
// entries of the atom's list.
struct PairSegment {
    int residue;
    int count;
};

// The scoring pairs of the atoms of one residue i, found run by run.
// The residues that the residue-pair test passes without a watch for
// leaving (on a 330-residue chain nearly all of them) are scanned whole for
// every atom i, four candidates at a time: prepared once per residue i as
// one list of groups of four (residues next to each other in the index lie
// next to each other in the arrays and share groups), scanned by one kernel
// call per atom (one call per run of residues would cost a mispredicted loop
// exit each, some five an atom).  Tested per atom, about a fifth of those
// residues would drop out as beyond reach, but the test and the branch on
// it cost more than scanning their atoms (ten LDH chains: 67 million
// instructions in the scans themselves without the test, against 100
// million with it, and fewer mispredictions).  The residues that need the
// watch are tested against each atom: for atom i alone they mostly lie
// well within 25 A, and only the rest get the scan that watches for
// leaving.  With `separate` (the residue-pair cells are kept), each
// residue is a run of its own.
class PairFinder {
public:
    PairFinder(const ScanLimits& lim, std::vector<int>& index, std::vector<double>& distance)
        : lim_(lim), index_(index), distance_(distance), kernel_(dfire_scan::scanKernel(dfire_scan::bestScanPath())),
          entryKernel_(dfire_scan::entryKernel(dfire_scan::bestScanPath())),
          groupKernel_(dfire_scan::groupKernel(dfire_scan::bestScanPath())),
          groupEntryKernel_(dfire_scan::groupEntryKernel(dfire_scan::bestScanPath())) {}

    // The residues to scan for residue i: the `count` of `near`, whose
    // atoms are grouped by `firsts`; with `separate`, each residue its own
    // run, so that each residue's pairs can be counted.
    void prepare(const NearResidue* near, int count, const std::vector<int>& firsts, bool separate) {
        runs_.clear();
        // At most one group per four candidates plus one per stretch (per
        // residue): sized once per molecule.
        const std::size_t most = static_cast<std::size_t>(firsts.back()) + firsts.size();
        if (groups_.size() < most) groups_.resize(most);
        groupCount_ = 0;
        // Consecutive residues make one stretch of candidates, cut into
        // groups of four as a whole (per residue, the cutting loop's exit
        // mispredicted for each residue).
        int stretchFrom = 0, stretchTo = 0;
        auto endStretch = [&] {
            if (stretchTo == stretchFrom) return;
            groupCount_ = static_cast<int>(
                dfire_scan::appendGroups(groups_.data() + groupCount_, stretchFrom, stretchTo) - groups_.data());
            runs_.back().to = groupCount_;
            stretchFrom = stretchTo = 0;
        };
        for (int m = 0; m < count; ++m) {
            const NearResidue& nr = near[m];
            const int from = firsts[static_cast<std::size_t>(nr.residue)];
            const int to = firsts[static_cast<std::size_t>(nr.residue) + 1];
            if (from == to) continue;
            if (nr.careful || separate) {
                endStretch();
                runs_.push_back(Run{from, to, nr.residue, nr.careful, false, nr.closest2, nr.safe2});
                continue;
            }
            if (from == stretchTo && stretchTo > stretchFrom) {
                stretchTo = to;
                continue;
            }
            endStretch();
            if (runs_.empty() || !runs_.back().grouped)
                runs_.push_back(Run{groupCount_, 0, nr.residue, false, true, 0.0, 0.0});
            stretchFrom = from;
            stretchTo = to;
        }
        endStretch();
    }

    // The pairs of the atom at `pi` with the prepared runs, whose atoms are
    // `arrays`; with `segments`, the count of each residue's pairs (when
    // prepared `separate`).  Returns the number of pairs, whose candidate
    // indices and distances are in `index` and `distance`.
    int find(const Xvec& pi, const ResidueAtoms& part, const CandidateArrays& arrays,
             std::vector<PairSegment>* segments) const {
        const ScanOrigin origin{pi.x, pi.y, pi.z, lim_.reach};
        return walk(pi, part, segments, [&](const Run& run, bool leaving, int found) {
            int* index = index_.data() + found;
            double* distance = distance_.data() + found;
            if (run.grouped) return groupKernel_(arrays, groups_.data() + run.from, run.to - run.from, origin, index, distance);
            return leaving ? dfire_scan::scanLeaving(arrays, run.from, run.to, origin, lim_.axisReach, lim_.farAway,
                                                     index, distance)
                           : kernel_(arrays, run.from, run.to, origin, index, distance);
        });
    }

    // The same, as entries base[k] + distance bin of the pairs in `entry`.
    int findEntries(const Xvec& pi, const ResidueAtoms& part, const CandidateArrays& arrays, const int* base,
                    std::vector<PairSegment>* segments, int* entry) const {
        const ScanOrigin origin{pi.x, pi.y, pi.z, lim_.reach};
        return walk(pi, part, segments, [&](const Run& run, bool leaving, int found) {
            if (run.grouped)
                return groupEntryKernel_(arrays, base, groups_.data() + run.from, run.to - run.from, origin, entry + found);
            if (!leaving) return entryKernel_(arrays, base, run.from, run.to, origin, entry + found);
            const int n = dfire_scan::scanLeaving(arrays, run.from, run.to, origin, lim_.axisReach, lim_.farAway,
                                                  index_.data(), distance_.data());
            for (int m = 0; m < n; ++m)
                entry[found + m] =
                    base[index_[static_cast<std::size_t>(m)]] + dfire_bins::distanceBin(distance_[static_cast<std::size_t>(m)]);
            return n;
        });
    }

private:
    // Calls scan(run, leaving, found) for each run the atom at `pi`
    // may reach, which stores the run's pairs from entry `found` on and
    // returns their number; returns the total.
    template <class Scan>
    int walk(const Xvec& pi, const ResidueAtoms& part, std::vector<PairSegment>* segments, Scan scan) const {
        int found = 0;
        for (const Run& run : runs_) {
            bool leaving = false;
            if (run.careful) {
                const Xvec& b = part.opCentre[static_cast<std::size_t>(run.residue)];
                const double dx = b.x - pi.x, dy = b.y - pi.y, dz = b.z - pi.z;
                const double d2 = dx * dx + dy * dy + dz * dz;
                if (!(d2 <= run.closest2)) continue;
                leaving = !(d2 < run.safe2);
            }
            const int n = scan(run, leaving, found);
            found += n;
            if (segments && n > 0) segments->push_back(PairSegment{run.residue, n});
        }
        return found;
    }

    // Candidates [from, to) of one residue; or when `grouped`, the groups
    // [from, to) of `groups_`, of residues that need no watch for leaving.
    struct Run {
        int from, to;
        int residue;
        bool careful;
        bool grouped;
        double closest2, safe2;
    };

    const ScanLimits& lim_;
    std::vector<int>& index_;
    std::vector<double>& distance_;
    std::vector<Run> runs_;
    dfire_scan::ScanKernel kernel_;
    dfire_scan::EntryKernel entryKernel_;
    dfire_scan::GroupKernel groupKernel_;
    dfire_scan::GroupEntryKernel groupEntryKernel_;
    std::vector<dfire_scan::CandidateGroup> groups_;  // the first groupCount_ in use
    int groupCount_ = 0;
};

// `sum` plus the row entries of n pairs, in order.  A function of its own so
// that the sum stays in a register: inlined into score1's loop it would be
// kept in memory, and each addition would wait for the one before through
// a store and a load.
[[gnu::noinline]] double addEntries(double sum, const float* row, const int* entries, int n) {
    for (int m = 0; m < n; ++m) sum += row[entries[m]];
    return sum;
}

// The scoring pairs of one atom i, as the orientation scan finds them.
using OrientationPairs = dfire_orientation::ScanPairs<PackedAtom>;

// The orientation terms of atom i (vector `vecI` when `IHasVector`) for the
// n scoring pairs of atom i, all its pairs at once, in the same order, each
// entry asked for as soon as it is known (see score2 and
// orientation_terms.h).  Short lists take the plain loop inline: one
// residue's list (about three pairs on the LDH set) costs about 5% more of
// the scan's time through the block path's call, while all of an atom's
// pairs at once (about 50) take some 20% less.
template <bool IHasVector>
void orientationTerms(const OrientationPairs& pairs, int n, const Xvec& vecI, const std::vector<Xvec>& polarVectors,
                      const OrientationRows& rows, OrientationTerms* scored) {
    constexpr int kShortList = 8;
    static const dfire_orientation::OrientationPath path = dfire_orientation::fastestPath();
    if (n < kShortList)
        dfire_orientation::orientationTermsPlain<IHasVector>(pairs, n, vecI, polarVectors, rows, scored);
    else
        dfire_orientation::orientationTermsBy<IHasVector>(path, pairs, n, vecI, polarVectors, rows, scored);
}

// Adds the orientation terms of n pairs of an atom i with a vector
// (`IHasVector`) or without, in order, to the sums s0, s1, s2 in `out`.  A
// function of its own for the reason of addEntries.  With a vector, every
// pair has i's term, and a pair whose atom j has a vector has all three;
// without, every pair (atom j always has one) has j's term alone.  A term
// that does not apply is not added: adding +0.0 changes no sum (none is
// ever -0.0: each starts at +0.0, and a sum of two numbers only rounds to
// -0.0 when both are).  The entries were asked for an atom earlier (see
// score1), so the reads mostly hit the cache: reading all three entries
// of every pair without a branch, which pays while the reads miss it,
// costs more here.
template <bool IHasVector>
[[gnu::noinline]] void addOrientationEntries(double* out, const OrientationRows& rows, const OrientationTerms* t, int n) {
    double s0 = out[0], s1 = out[1], s2 = out[2];
    for (int m = 0; m < n; ++m) {
        if (!IHasVector) {
            s0 += rows.va[t[m].vectorAtom];
        } else if (t[m].vectorVector >= 0) {
            s1 += static_cast<double>(rows.av[t[m].atomVector]) + static_cast<double>(rows.va[t[m].vectorAtom]);
            s2 += rows.vv[t[m].vectorVector];
        } else {
            s0 += rows.av[t[m].atomVector];
        }
    }
    out[0] = s0;
    out[1] = s1;
    out[2] = s2;
}

// The rows of one atom i, and whether it has a vector.
struct AtomRows {
    OrientationRows rows;
    bool hasVector;
};

// The entries of one atom i whose sum waits while the next atom's pairs are
// found.  Two buffers: an atom's entries are written into `next()`; `wait`
// adds the entries that waited (through `add`) and makes these the waiting
// ones.  The buffers are its own and grow only through `reserve`, which adds
// the waiting entries first: they cannot move while waiting.  What still
// waits when the sum goes out of scope is added then.
template <class Entry, class Rows, class Add>
class DeferredSum {
public:
    explicit DeferredSum(Add add) : add_(std::move(add)) {}
    ~DeferredSum() { flush(); }
    DeferredSum(const DeferredSum&) = delete;
    DeferredSum& operator=(const DeferredSum&) = delete;

    // Room for n entries in next(), and in each buffer after it.
    void reserve(std::size_t n) {
        if (buffers_[0].size() >= n) return;
        flush();
        for (std::vector<Entry>& b : buffers_) b.resize(n);
    }
    Entry* next() { return buffers_[1 - waiting_].data(); }
    // The first n entries of next() wait, read with `rows`.
    void wait(int n, const Rows& rows) {
        flush();
        waiting_ = 1 - waiting_;
        n_ = n;
        rows_ = rows;
        pending_ = true;
    }
    // Adds the waiting entries now.
    void flush() {
        if (!pending_) return;
        pending_ = false;
        add_(buffers_[waiting_].data(), n_, rows_);
    }

private:
    Add add_;
    std::vector<Entry> buffers_[2];
    int waiting_ = 1;  // the buffer of the waiting entries
    int n_ = 0;
    Rows rows_{};
    bool pending_ = false;
};

template <class Entry, class Rows, class Add>
DeferredSum<Entry, Rows, Add> deferredSum(Add add) {
    return DeferredSum<Entry, Rows, Add>(std::move(add));
}

// The derived coordinate lists must match the atoms (initcrd and
// initcrd(op, ...) have run); otherwise nothing is scored.
bool coordinatesReady(const VundMolecule& m) {
    const std::size_t n = m.protein.atoms.size();
    return m.missing.size() == n && m.coords.size() == n && m.opCoords.size() == n &&
           static_cast<int>(m.protein.residueFirstAtom.size()) == m.protein.residueCount + 1 &&
           (m.protein.residueCount == 0 || m.protein.residueFirstAtom.back() == static_cast<int>(n));
}

}  // namespace

int VundMolecule::angle2bin(double c) const { return binOfCosine(c); }

int VundMolecule::buildvec(const dDFIRETables& tables) {
    const std::size_t n = protein.atoms.size();
    polarIndex.assign(n, -1);
    polarVectors.clear();
    int warnings = 0;
    if (missing.size() != n || opCoords.size() != n) return warnings;
    auto known = [&](int k) { return k >= 0 && static_cast<std::size_t>(k) < n && !missing[static_cast<std::size_t>(k)]; };
    for (std::size_t i = 0; i < n; ++i) {
        const VundAtom& atom = protein.atoms[i];
        if (missing[i] || !takesPartType(atom.type) || tables.polar(atom.type) < 0) continue;
        if (atom.neighbours.size() > 2) {
            vund::diagnostics() << kPolarAtomsWarning;
            ++warnings;
        }
        Xvec v;
        bool complete = true;
        for (int nb : atom.neighbours) {
            if (!known(nb)) {
                polarVectors.push_back(Xvec());
                complete = false;
                break;
            }
            const Xvec& a = opCoords[i];
            const Xvec& b = opCoords[static_cast<std::size_t>(nb)];
            const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
            const double len = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), kVectorFloor);
            v.x += dx / len;
            v.y += dy / len;
            v.z += dz / len;
        }
        if (!complete) continue;
        polarIndex[i] = static_cast<int>(polarVectors.size());
        const double len = std::max(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), kVectorFloor);
        polarVectors.push_back(Xvec{v.x / len, v.y / len, v.z / len});
    }
    return warnings;
}

// Both scans below follow one plan per atom i: first every atom of each
// residue j it scans is looked at without branching on its distance (the
// distances are unpredictable, and mispredicted branches would keep the
// table reads from overlapping), collecting the table entries of the pairs
// that score, residue after residue, each entry asked for from memory as
// soon as it is known; then those are added in pair order, exactly as one
// pair at a time would add them, and each residue pair's cells keep its
// last values.
// On a 330-residue chain some 86,000 of the orientation scan's 1.1 million
// table reads miss a 1 MB cache (cachegrind); read while the entries are
// still being found (a residue's few pairs at a time), they would wait one
// after another; asked for ahead, they mostly arrive while the rest of the
// atom's pairs are found (the LDH set: dDFIRE's CPU time over the bare read
// +113% against +151%, with the sums kept in registers).  The sum of atom i
// waits until atom i + 1's entries are asked for: added right after its own
// are asked for, it would still wait on the last of them (the two sums'
// share of the run 4.3% against 6.0%).  The sums stay in the definition's
// order: a waiting sum is added before anything else the next atom adds.

void VundMolecule::score1(double* out, int start, const dDFIRETables& tables, const ResidueAtoms* shared) {
    const int residues = protein.residueCount;
    const bool keep = keepsCells(start);
    if (start == 0 && (keep || residues == 0)) distanceCells.resize(residues, residues);
    if (residues == 0) return;
    scoredChain = chainOf(protein, 0);
    if (!coordinatesReady(*this)) return;
    std::optional<ResidueAtoms> own;
    const ResidueAtoms& part = shared ? *shared : own.emplace(*this, tables, nullptr);
    // A pair counts below 14.75 A (and below the cutoff); the bins end at 15 A.
    const ScanLimits lim{std::min({cutoff, binCutoff - 0.25, dfire_bins::kBinnedReach}), cutoff,
                         cutoff + 10.0};
    std::vector<NearResidue> near;
    NearResidues nearResidues(protein, part, lim);
    std::vector<int> index;
    std::vector<double> distance;
    std::vector<PairSegment> segments;
    PairFinder finder(lim, index, distance);
    // Atom i's entries are added once atom i + 1's are found (see above).
    auto deferred = deferredSum<int, const float*>(
        [&](const int* entries, int n, const float* row) { out[0] = addEntries(out[0], row, entries, n); });
    for (int ri = 0; ri < residues; ++ri) {
        const int chainI = chainOf(protein, ri);
        if (chainI != scoredChain || part.count(ri) == 0) continue;
        // Within a chain a pair is taken once, with the earlier atom as i.
        int nearCount = 0;
        const int bound = ri >= start ? nearResidues.collect(ri, start, true, near, nearCount) : 0;
        // The kernels may write a few entries beyond the candidates.
        if (index.size() < static_cast<std::size_t>(bound + dfire_scan::kScanSlack)) {
            deferred.reserve(static_cast<std::size_t>(bound + dfire_scan::kScanSlack));
            index.resize(static_cast<std::size_t>(bound + dfire_scan::kScanSlack));
            distance.resize(static_cast<std::size_t>(bound + dfire_scan::kScanSlack));
        }
        finder.prepare(near.data(), nearCount, part.first, keep);
        for (int k = part.first[static_cast<std::size_t>(ri)]; k < part.first[static_cast<std::size_t>(ri) + 1]; ++k) {
            const PackedAtom& atomI = part.atoms[static_cast<std::size_t>(k)];
            // Pairs with a residue before `start` keep the value their cell
            // holds, added after the atom before's entries.
            if (start > 0) deferred.flush();
            for (int rj = 0; rj < residues && (ri < start || rj < start); ++rj) {
                const int atomsOfRj = protein.residueFirstAtom[static_cast<std::size_t>(rj) + 1] -
                                      protein.residueFirstAtom[static_cast<std::size_t>(rj)];
                for (int j = 0; j < atomsOfRj; ++j) out[0] += cellAt(distanceCells, ri, rj);
            }
            const Xvec& pi = coords[static_cast<std::size_t>(atomI.index)];
            const float* row = tables.edfire.data() + dfire_bins::distanceRow<std::size_t>(atomI.kind);
            // All of atom i's pairs first, then their energies (see above).
            segments.clear();
            int* scored = deferred.next();
            const int found = finder.findEntries(pi, part, part.atomArrays, part.distanceBase.data(),
                                                 keep ? &segments : nullptr, scored);
            for (int m = 0; m < found; ++m) __builtin_prefetch(row + scored[m]);
            if (keep) {
                const int* e = scored;
                for (const PairSegment& seg : segments) {
                    e += seg.count;
                    cellAt(distanceCells, ri, seg.residue) = row[e[-1]];
                }
            }
            deferred.wait(found, row);
        }
    }
    deferred.flush();
}

void VundMolecule::score2(double* out, int start, const dDFIRETables& tables, const ResidueAtoms* shared) {
    const int residues = protein.residueCount;
    const bool keep = keepsCells(start);
    if (start == 0 && (keep || residues == 0)) {
        atomVectorCells.resize(residues, residues);
        vectorAtomCells.resize(residues, residues);
        vectorVectorCells.resize(residues, residues);
    }
    if (!shared) buildvec(tables);
    if (residues == 0 || !coordinatesReady(*this)) return;
    std::optional<ResidueAtoms> own;
    const ResidueAtoms& part = shared ? *shared : own.emplace(*this, tables, &polarIndex);
    // A pair counts below the cutoff; the bins end at 15 A.
    const ScanLimits lim{std::min(cutoff, dfire_bins::kBinnedReach), cutoff + 0.5, cutoff + 10.5};
    std::vector<NearResidue> near;
    NearResidues nearResidues(protein, part, lim);
    std::vector<int> index;
    std::vector<double> distance;
    std::vector<PairSegment> segments;
    PairFinder finder(lim, index, distance), vectorFinder(lim, index, distance);
    // Atom i's terms are added once atom i + 1's are found (see score1).
    auto deferred =
        deferredSum<OrientationTerms, AtomRows>([&](const OrientationTerms* terms, int n, const AtomRows& atom) {
            if (atom.hasVector)
                addOrientationEntries<true>(out, atom.rows, terms, n);
            else
                addOrientationEntries<false>(out, atom.rows, terms, n);
        });
    // The untransformed vectors (CalcEnergy copies them before scoring); a
    // caller that did not falls back to the current ones.
    const std::vector<Xvec>& baseVectors =
        basePolarVectors.size() == polarVectors.size() ? basePolarVectors : polarVectors;
    const Xvec noVector;

    // The sums a pair adds from its cells: s1 and s2 when both atoms have a
    // vector, s0 when one has.
    auto addCells = [&](int ri, int rj, bool iHasVector, bool jHasVector) {
        if (iHasVector && jHasVector) {
            out[1] += cellAt(atomVectorCells, ri, rj) + cellAt(vectorAtomCells, ri, rj);
            out[2] += cellAt(vectorVectorCells, ri, rj);
        } else if (iHasVector) {
            out[0] += cellAt(atomVectorCells, ri, rj);
        } else if (jHasVector) {
            out[0] += cellAt(vectorAtomCells, ri, rj);
        }
    };

    for (int ri = 0; ri < residues; ++ri) {
        const int chainI = chainOf(protein, ri);
        if (chainI != scoredChain || part.count(ri) == 0) continue;
        // Within a chain a pair is taken once, with the later atom as i.
        int nearCount = 0;
        const int bound = ri >= start ? nearResidues.collect(ri, start, false, near, nearCount) : 0;
        if (index.size() < static_cast<std::size_t>(bound + dfire_scan::kScanSlack)) {
            deferred.reserve(static_cast<std::size_t>(bound));
            // The kernels may write a few entries beyond the candidates.
            index.resize(static_cast<std::size_t>(bound + dfire_scan::kScanSlack));
            distance.resize(static_cast<std::size_t>(bound + dfire_scan::kScanSlack));
        }
        finder.prepare(near.data(), nearCount, part.first, keep);
        vectorFinder.prepare(near.data(), nearCount, part.vectorFirst, keep);
        for (int k = part.first[static_cast<std::size_t>(ri)]; k < part.first[static_cast<std::size_t>(ri) + 1]; ++k) {
            const PackedAtom& atomI = part.atoms[static_cast<std::size_t>(k)];
            const int vi = atomI.vector;
            // The cells of pairs with a residue before `start` come after
            // the atom before's terms.
            if (start > 0) deferred.flush();
            for (int rj = 0; rj < residues && (ri < start || rj < start); ++rj)
                for (int j = protein.residueFirstAtom[static_cast<std::size_t>(rj)];
                     j < protein.residueFirstAtom[static_cast<std::size_t>(rj) + 1]; ++j) {
                    const int vj = polarIndex[static_cast<std::size_t>(j)];
                    if (vi >= 0 || vj >= 0) addCells(ri, rj, vi >= 0, vj >= 0);
                }
            const Xvec& pi = coords[static_cast<std::size_t>(atomI.index)];
            const bool iHasVector = vi >= 0;
            const Xvec& vecI = iHasVector ? baseVectors[static_cast<std::size_t>(vi)] : noVector;
            // Table rows of i's vector against each kind and each polar
            // type; each polar type's vector against i's kind is read from
            // the first of them with i's kind as the partner.
            const OrientationRows rows{
                tables.edfire_av.data() + (iHasVector ? dfire_bins::atomVectorRow<std::size_t>(atomI.polar) : 0),
                tables.edfire_av.data() + dfire_bins::vectorAtomRow<std::size_t>(atomI.kind),
                tables.edfire_vv.data() + (iHasVector ? dfire_bins::vectorVectorRow<std::size_t>(atomI.polar) : 0)};
            // An atom without a vector pairs only with atoms that have one.
            const std::vector<PackedAtom>& candidates = iHasVector ? part.atoms : part.vectorAtoms;
            const CandidateArrays& arrays = iHasVector ? part.atomArrays : part.vectorArrays;
            // All of atom i's pairs first, then their values (see above).
            segments.clear();
            OrientationTerms* scored = deferred.next();
            const int found = (iHasVector ? finder : vectorFinder).find(pi, part, arrays, keep ? &segments : nullptr);
            const OrientationPairs pairs{index.data(),     distance.data(), arrays.x.data(), arrays.y.data(),
                                         arrays.z.data(),  candidates.data(), pi.x,         pi.y,
                                         pi.z};
            if (iHasVector)
                orientationTerms<true>(pairs, found, vecI, polarVectors, rows, scored);
            else
                orientationTerms<false>(pairs, found, vecI, polarVectors, rows, scored);
            deferred.wait(found, AtomRows{rows, iHasVector});
            if (!keep) continue;
            // Each cell keeps the value of the last pair that set it.
            const OrientationTerms* t = scored;
            for (const PairSegment& seg : segments) {
                int lastAv = -1, lastVa = -1, lastVv = -1;
                for (int m = 0; m < seg.count; ++m) {
                    lastAv = t[m].atomVector >= 0 ? t[m].atomVector : lastAv;
                    lastVa = t[m].vectorAtom >= 0 ? t[m].vectorAtom : lastVa;
                    lastVv = t[m].vectorVector >= 0 ? t[m].vectorVector : lastVv;
                }
                t += seg.count;
                if (lastAv >= 0) cellAt(atomVectorCells, ri, seg.residue) = rows.av[lastAv];
                if (lastVa >= 0) cellAt(vectorAtomCells, ri, seg.residue) = rows.va[lastVa];
                if (lastVv >= 0) cellAt(vectorVectorCells, ri, seg.residue) = rows.vv[lastVv];
            }
        }
    }
    deferred.flush();
}

std::array<double, 4> dDFIRE::score(VundMolecule& molecule, int start) {
    // Matrix messages (no residue) go straight to standard error; nothing
    // else is written then, so holding the rest keeps the order.
    vund::HeldDiagnostics held;
    molecule.protein.initneib();
    molecule.initcrd();
    molecule.initcrd(0, 0, 0, 0);
    const int polarWarnings = molecule.buildvec(tables);
    molecule.basePolarVectors = molecule.polarVectors;
    // The molecule is destroyed after this one scan, so nothing reads
    // the residue-pair cells of a scan from scratch.
    molecule.keepCells = false;
    // The atoms both scans read, built once (with the vectors, which score2
    // would otherwise build again from the same coordinates).
    std::optional<ResidueAtoms> part;
    if (molecule.protein.residueCount > 0 && coordinatesReady(molecule))
        part.emplace(molecule, tables, &molecule.polarIndex);
    const ResidueAtoms* shared = part ? &*part : nullptr;
    std::array<double, 4> result = {0.0, 0.0, 0.0, 0.0};
    molecule.score1(&result[0], start, tables, shared);
    // score2 building the vectors again repeats their messages: kept, so
    // that the output stays what the two scans on their own write.
    if (shared)
        for (int k = 0; k < polarWarnings; ++k) vund::diagnostics() << kPolarAtomsWarning;
    molecule.score2(&result[1], start, tables, shared);
    return result;
}

double dDFIRE::CalcEnergy(std::unique_ptr<VundMolecule> molecule, int start) {
    if (!molecule) return 0.0;
    const std::array<double, 4> result = score(*molecule, start);
    molecule.reset();
    return result[0] + pCoefficient * result[1] + qCoefficient * result[2] + pqCoefficient * result[3];
}
