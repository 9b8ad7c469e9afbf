// The per-pair work of dDFIRE's orientation sums: for each scoring pair of
// an atom i, the direction from i to j, up to three cosines (i's vector
// against that direction, j's vector against it, the two vectors against
// each other), their angle bins and the table entries they select.
//
// Two forms compute the same entries bit for bit: a plain loop, and,
// chosen at run time on machines with AVX2, a loop over blocks of four
// pairs written with the compiler's vector types.  Division, multiplication,
// addition, negation and comparison are exact per lane, and the blocks keep
// the plain loop's order of operations, so each lane gets the plain loop's
// bits.  FMA is never enabled: a fused multiply-add would round once where
// the plain loop rounds twice.
//
// Why: the plain loop divides three times per pair, one pair after
// another, and branches on whether atom j has a vector, which follows no
// pattern.  The blocks divide four pairs per instruction and mask the
// entries of a pair whose atom j has no vector instead.  On the 225 LDH
// chains, with all of an atom's pairs in one list, the orientation scan
// (pair finding included) takes 612 ms instead of 754 ms (least of eight
// interleaved runs).
#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "ddfire.h"
#include "dfire_bins.h"
#include "vund_molecule.h"

namespace dfire_orientation {

constexpr double kVectorFloor = 1e-8;

// Per scoring pair: the table entries of its three terms, as offsets into
// the rows of atom i (-1: the pair has no such term).
struct OrientationTerms {
    int atomVector, vectorAtom, vectorVector;
};

// The rows of atom i in the orientation tables (see score2): each entry is
// asked for from memory as soon as it is known.
struct OrientationRows {
    const float* av;
    const float* va;
    const float* vv;
};

// Writes the diagnostic for a cosine outside -1 to 1 by more than rounding.
void warnIfNoCosine(double c);

// Angle bin of a cosine (see dfire_bins.h), with the diagnostic.
inline int binOfCosine(double c) {
    if (__builtin_expect(dfire_bins::notACosine(c), 0)) warnIfNoCosine(c);
    return dfire_bins::angleBin(c);
}

// The scoring pairs of atom i as the pair scans leave them: pair m is
// candidate index[m] (of `atoms`, at x, y, z) at distance[m] from atom i at
// (ox, oy, oz).  Its direction is the candidate's coordinates less atom
// i's, its distance bin that of the distance.  Read in place: copied into a
// list of pairs first, some 30 million 48-byte records over the LDH set
// would be written and read back, about 2% of the run.
template <class Atom>
struct ScanPairs {
    const int* index;
    const double* distance;
    const double *x, *y, *z;
    const Atom* atoms;
    double ox, oy, oz;
};

// What the loops read of pair m: from a list of pairs (each with `j`
// pointing at an atom with kind, polar type and vector index, the
// difference dx, dy, dz from atom i, the distance r and the distance bin),
// or from ScanPairs.
template <class Pair>
inline const auto& pairAtom(const Pair* p, int m) { return *p[m].j; }
template <class Pair>
inline double pairDx(const Pair* p, int m) { return p[m].dx; }
template <class Pair>
inline double pairDy(const Pair* p, int m) { return p[m].dy; }
template <class Pair>
inline double pairDz(const Pair* p, int m) { return p[m].dz; }
template <class Pair>
inline double pairDistance(const Pair* p, int m) { return p[m].r; }
template <class Pair>
inline int pairBin(const Pair* p, int m) { return p[m].bin; }
template <class Pair>
inline const Pair* pairsFrom(const Pair* p, int m) { return p + m; }

template <class Atom>
inline const Atom& pairAtom(const ScanPairs<Atom>& p, int m) { return p.atoms[p.index[m]]; }
template <class Atom>
inline double pairDx(const ScanPairs<Atom>& p, int m) { return p.x[p.index[m]] - p.ox; }
template <class Atom>
inline double pairDy(const ScanPairs<Atom>& p, int m) { return p.y[p.index[m]] - p.oy; }
template <class Atom>
inline double pairDz(const ScanPairs<Atom>& p, int m) { return p.z[p.index[m]] - p.oz; }
template <class Atom>
inline double pairDistance(const ScanPairs<Atom>& p, int m) { return p.distance[m]; }
template <class Atom>
inline int pairBin(const ScanPairs<Atom>& p, int m) { return dfire_bins::distanceBin(p.distance[m]); }
template <class Atom>
inline ScanPairs<Atom> pairsFrom(ScanPairs<Atom> p, int m) {
    p.index += m;
    p.distance += m;
    return p;
}

// The plain loop: the entries of the n pairs, in order, into `out`; atom
// i's vector is `vecI` when `IHasVector`.  Diagnostics come out pair by pair,
// each pair's three cosines in this order.  It still branches on whether
// atom j has a vector: worked out with a zero vector and masked, as the
// blocks do, the short per-residue lists take about 5% more of the
// orientation scan's time (809 against 764 ms, least of six runs).
template <bool IHasVector, class Pairs>
void orientationTermsPlain(const Pairs& pairs, int n, const Xvec& vecI, const std::vector<Xvec>& polarVectors,
                           const OrientationRows& rows, OrientationTerms* out) {
    for (int m = 0; m < n; ++m) {
        const auto* j = &pairAtom(pairs, m);
        const int bin = pairBin(pairs, m);
        const double len = std::max(pairDistance(pairs, m), kVectorFloor);
        const double ux = pairDx(pairs, m) / len, uy = pairDy(pairs, m) / len, uz = pairDz(pairs, m) / len;
        OrientationTerms& t = out[m];
        t.atomVector = t.vectorAtom = t.vectorVector = -1;
        if (IHasVector) {
            dfire_bins::atomVectorOffset(j->kind, bin, binOfCosine(ux * vecI.x + uy * vecI.y + uz * vecI.z), t.atomVector);
            __builtin_prefetch(rows.av + t.atomVector);
        }
        if (j->vector >= 0) {
            const Xvec& vecJ = polarVectors[static_cast<std::size_t>(j->vector)];
            dfire_bins::vectorAtomOffset(j->polar, bin, binOfCosine(-(ux * vecJ.x + uy * vecJ.y + uz * vecJ.z)),
                                         t.vectorAtom);
            __builtin_prefetch(rows.va + t.vectorAtom);
            if (IHasVector) {
                dfire_bins::vectorVectorOffset(j->polar, bin,
                                               binOfCosine(vecI.x * vecJ.x + vecI.y * vecJ.y + vecI.z * vecJ.z),
                                               t.vectorVector);
                __builtin_prefetch(rows.vv + t.vectorVector);
            }
        }
    }
}

// Four lanes of doubles, of their comparison masks, of ints.
typedef double Doubles4 __attribute__((vector_size(32)));
typedef decltype(Doubles4{} > Doubles4{}) Masks4;
typedef int Ints4 __attribute__((vector_size(16)));

// The blocks: four pairs at a time, the rest by the plain loop.  A block
// with a cosine that needs a diagnostic is done again by the plain loop,
// so that the messages come out exactly as it writes them.
template <bool IHasVector, class Pairs>
[[gnu::always_inline]] inline void orientationTermsBlocks(const Pairs& pairs, int n, const Xvec& vecI,
                                                          const std::vector<Xvec>& polarVectors,
                                                          const OrientationRows& rows, OrientationTerms* out) {
    static const Xvec none;  // the vector of an atom without one: masked below
    const Xvec* vectors = polarVectors.data();
    const Doubles4 floor = {kVectorFloor, kVectorFloor, kVectorFloor, kVectorFloor};
    const Doubles4 vix = {vecI.x, vecI.x, vecI.x, vecI.x};
    const Doubles4 viy = {vecI.y, vecI.y, vecI.y, vecI.y};
    const Doubles4 viz = {vecI.z, vecI.z, vecI.z, vecI.z};
    int m = 0;
    for (; m + 4 <= n; m += 4) {
        const auto& j0 = pairAtom(pairs, m);
        const auto& j1 = pairAtom(pairs, m + 1);
        const auto& j2 = pairAtom(pairs, m + 2);
        const auto& j3 = pairAtom(pairs, m + 3);
        const Doubles4 dx = {pairDx(pairs, m), pairDx(pairs, m + 1), pairDx(pairs, m + 2), pairDx(pairs, m + 3)};
        const Doubles4 dy = {pairDy(pairs, m), pairDy(pairs, m + 1), pairDy(pairs, m + 2), pairDy(pairs, m + 3)};
        const Doubles4 dz = {pairDz(pairs, m), pairDz(pairs, m + 1), pairDz(pairs, m + 2), pairDz(pairs, m + 3)};
        const Doubles4 r = {pairDistance(pairs, m), pairDistance(pairs, m + 1), pairDistance(pairs, m + 2),
                            pairDistance(pairs, m + 3)};
        const Ints4 vec = {j0.vector, j1.vector, j2.vector, j3.vector};
        const Ints4 binInt = {pairBin(pairs, m), pairBin(pairs, m + 1), pairBin(pairs, m + 2), pairBin(pairs, m + 3)};
        const Ints4 polarInt = {j0.polar, j1.polar, j2.polar, j3.polar};
        const Doubles4 bin = __builtin_convertvector(binInt, Doubles4);
        const Doubles4 polar = __builtin_convertvector(polarInt, Doubles4);
        const Xvec& v0 = j0.vector >= 0 ? vectors[j0.vector] : none;
        const Xvec& v1 = j1.vector >= 0 ? vectors[j1.vector] : none;
        const Xvec& v2 = j2.vector >= 0 ? vectors[j2.vector] : none;
        const Xvec& v3 = j3.vector >= 0 ? vectors[j3.vector] : none;
        const Doubles4 vjx = {v0.x, v1.x, v2.x, v3.x};
        const Doubles4 vjy = {v0.y, v1.y, v2.y, v3.y};
        const Doubles4 vjz = {v0.z, v1.z, v2.z, v3.z};
        // std::max(r, floor), NaN kept.
        const Doubles4 len = r < floor ? floor : r;
        const Doubles4 ux = dx / len, uy = dy / len, uz = dz / len;
        const Doubles4 cosJ = -(ux * vjx + uy * vjy + uz * vjz);
        Masks4 warn = {0, 0, 0, 0};
        dfire_bins::markNotACosine(cosJ, warn);
        Doubles4 angle, offset;
        dfire_bins::angleBin(cosJ, angle);
        // An atom j without a vector: all index bits set, i.e. -1.
        const Ints4 absent = vec >> 31;
        dfire_bins::vectorAtomOffset(polar, bin, angle, offset);
        const Ints4 vectorAtom = __builtin_convertvector(offset, Ints4) | absent;
        Ints4 atomVector = {-1, -1, -1, -1}, vectorVector = {-1, -1, -1, -1};
        if (IHasVector) {
            const Ints4 kindInt = {j0.kind, j1.kind, j2.kind, j3.kind};
            const Doubles4 kind = __builtin_convertvector(kindInt, Doubles4);
            const Doubles4 cosI = ux * vix + uy * viy + uz * viz;
            const Doubles4 cosIJ = vix * vjx + viy * vjy + viz * vjz;
            dfire_bins::markNotACosine(cosI, warn);
            dfire_bins::markNotACosine(cosIJ, warn);
            dfire_bins::angleBin(cosI, angle);
            dfire_bins::atomVectorOffset(kind, bin, angle, offset);
            atomVector = __builtin_convertvector(offset, Ints4);
            dfire_bins::angleBin(cosIJ, angle);
            dfire_bins::vectorVectorOffset(polar, bin, angle, offset);
            vectorVector = __builtin_convertvector(offset, Ints4) | absent;
        }
        if (__builtin_expect((warn[0] | warn[1] | warn[2] | warn[3]) != 0, 0)) {
            orientationTermsPlain<IHasVector>(pairsFrom(pairs, m), 4, vecI, polarVectors, rows, out + m);
            continue;
        }
        // An absent term asks for entry 0, which costs less than a branch.
        const Ints4 zero = {0, 0, 0, 0};
        const Ints4 va = vectorAtom < zero ? zero : vectorAtom;
        for (int k = 0; k < 4; ++k) __builtin_prefetch(rows.va + va[k]);
        if (IHasVector) {
            const Ints4 vv = vectorVector < zero ? zero : vectorVector;
            for (int k = 0; k < 4; ++k) {
                __builtin_prefetch(rows.av + atomVector[k]);
                __builtin_prefetch(rows.vv + vv[k]);
            }
        }
        for (int k = 0; k < 4; ++k) out[m + k] = OrientationTerms{atomVector[k], vectorAtom[k], vectorVector[k]};
    }
    // The last pairs, fewer than four: the per-residue lists of the scan
    // are mostly that short, and a block padded with copies of its last
    // pair costs more than the plain loop on them.
    orientationTermsPlain<IHasVector>(pairsFrom(pairs, m), n - m, vecI, polarVectors, rows, out + m);
}

// The ways of computing the entries; each gives the same bits.  The block
// body built for plain x86-64 (two lanes per operation) ran slower than the
// plain loop on the LDH set (2.94 s against 2.72 s), so without AVX2 the
// plain loop runs.
enum class OrientationPath { Plain, Avx2 };

// Whether this machine can run `path`.
bool supports(OrientationPath path);
// The fastest path this machine runs.
OrientationPath fastestPath();

template <bool IHasVector, class Pairs>
__attribute__((target("avx2"))) void orientationTermsAvx2(const Pairs& pairs, int n, const Xvec& vecI,
                                                           const std::vector<Xvec>& polarVectors,
                                                           const OrientationRows& rows, OrientationTerms* out) {
    orientationTermsBlocks<IHasVector>(pairs, n, vecI, polarVectors, rows, out);
}

// The entries of n pairs by `path` (which the machine must support).
template <bool IHasVector, class Pairs>
inline void orientationTermsBy(OrientationPath path, const Pairs& pairs, int n, const Xvec& vecI,
                               const std::vector<Xvec>& polarVectors, const OrientationRows& rows,
                               OrientationTerms* out) {
    if (path == OrientationPath::Avx2)
        orientationTermsAvx2<IHasVector>(pairs, n, vecI, polarVectors, rows, out);
    else
        orientationTermsPlain<IHasVector>(pairs, n, vecI, polarVectors, rows, out);
}

}  // namespace dfire_orientation
