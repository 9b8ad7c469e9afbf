// How dDFIRE bins a pair, and where a bin's entry lies in each table: the
// distance bins, the angle bins of a cosine and the three table layouts,
// each defined once here.  The tables' reader, the energy, and every path
// of the scan kernels (plain, SSE2, AVX2) call these, so a change of bin
// width, reach, angle bins or layout is made here alone, not in three or
// four copies of the rules written out in SIMD code.
//
// The bin rules take one value (double) or lanes of them (the compiler's
// vector types: __m128d, __m256d or any vector_size type of doubles), and
// give every lane the bits the one-value form gives it.
#pragma once

#include <cmath>
#include <cstddef>
#include <type_traits>
#include <utility>

#include "topology.h"

namespace dfire_bins {

constexpr int kKinds = vund::kAtomTypes;  // 167 atom kinds at most
constexpr int kPolarTypes = 78;
constexpr int kDistanceBins = 30;
constexpr int kAngleBins = 6;

// ---- Distance bins: kDistanceBins bins of 1 / kBinsPerAngstrom (0.5 A)
// from 0; bin b holds [b, b + 1) / kBinsPerAngstrom.

constexpr double kBinsPerAngstrom = 2.0;
// Where the bins end (15 A): a pair at or beyond it has no bin.
constexpr double kBinnedReach = kDistanceBins / kBinsPerAngstrom;

// The centre of bin b (the last, the reference bin, at 14.75 A).
constexpr double binCentre(int b) { return (b + 0.5) / kBinsPerAngstrom; }

// The bin of a distance r below kBinnedReach, truncated toward zero: an int
// for one distance; for lanes, `Bins` (a vector type of as many ints).
template <class Bins = int, class Distance>
[[gnu::always_inline]] inline Bins distanceBin(const Distance& r) {
    if constexpr (std::is_floating_point_v<Distance>)
        return static_cast<Bins>(r * kBinsPerAngstrom);
    else
        return __builtin_convertvector(r * kBinsPerAngstrom, Bins);
}

// ---- Angle bins of a cosine: bin k holds the cosines above exactly k of
// these thresholds, so each bin is closed at its upper end (a cosine of
// exactly 0 is bin 2).

constexpr double kCosineThresholds[kAngleBins - 1] = {-2.0 / 3.0, -1.0 / 3.0, 0.0, 1.0 / 3.0, 2.0 / 3.0};
// A cosine more than this beyond -1 to 1 is not rounding: it is reported.
constexpr double kCosineSlack = 1e-5;

namespace detail {

// The number of thresholds below c: an int for one cosine; for lanes,
// doubles (each comparison's all-ones mask cut down to the bits of 1.0).
template <class Cosine, class Bin, std::size_t... K>
[[gnu::always_inline]] inline void countAbove(const Cosine& c, Bin& bin, std::index_sequence<K...>) {
    if constexpr (std::is_floating_point_v<Cosine>) {
        bin = (... + static_cast<int>(c > kCosineThresholds[K]));
    } else {
        using Mask = decltype(c > c);
        const Mask one = (Mask)(Cosine{} + 1.0);
        bin = (... + (Cosine)((c > kCosineThresholds[K]) & one));
    }
}

}  // namespace detail

// The angle bin of c (0 to 5) into `bin`: an int for one cosine; for
// lanes, doubles 0.0 to 5.0 (the kernels go on computing in doubles).
// Written out, not returned: a 32-byte vector returned by value from code
// built without AVX changes the calling convention.
template <class Cosine, class Bin>
[[gnu::always_inline]] inline void angleBin(const Cosine& c, Bin& bin) {
    detail::countAbove(c, bin, std::make_index_sequence<kAngleBins - 1>());
}

inline int angleBin(double c) {
    int bin;
    angleBin(c, bin);
    return bin;
}

// Whether c lies beyond -1 to 1 by more than rounding (NaN: no): a bool
// for one cosine; for lanes, the comparison's mask OR-ed into `outside`.
inline bool notACosine(double c) { return std::fabs(c) - 1.0 > kCosineSlack; }

template <class Cosine, class Mask>
[[gnu::always_inline]] inline void markNotACosine(const Cosine& c, Mask& outside) {
    const Cosine negativeZero = -Cosine{};
    const Cosine magnitude = (Cosine)((Mask)c & ~(Mask)negativeZero);  // fabs, lane by lane
    outside |= magnitude - 1.0 > kCosineSlack;
}

// ---- Table layouts.  Each entry lies at the sum of its indices times
// these strides.  A scan reads the entries of one atom i from a row start
// (the indices of atom i) plus an offset (the bins and the indices of atom
// j); both are sums of the same strides, so they add up to the entry.

// Distance table: kind of atom i, kind of atom j, distance bin.  The bin
// stride is 1: the scan kernels add a pair's bin to its atom's offset.
struct DistanceStrides {
    static constexpr int kKindI = kKinds * kDistanceBins;
    static constexpr int kKindJ = kDistanceBins;
    static constexpr int kBin = 1;
};

// Atom-vector table: polar type of the atom whose vector is taken, distance
// bin, kind of the other atom, angle bin.  Vector-vector table: polar type
// of atom i, distance bin, polar type of atom j, angle bin.  The distance
// bin comes before the partner: the atoms of one residue have consecutive
// kinds and similar distances, so their entries share cache lines.
struct AtomVectorStrides {
    static constexpr int kAngle = 1;
    static constexpr int kKind = kAngleBins;
    static constexpr int kBin = kKinds * kKind;
    static constexpr int kPolar = kDistanceBins * kBin;
};

struct VectorVectorStrides {
    static constexpr int kAngle = 1;
    static constexpr int kPolarJ = kAngleBins;
    static constexpr int kBin = kPolarTypes * kPolarJ;
    static constexpr int kPolarI = kDistanceBins * kBin;
};

constexpr std::size_t kDistanceEntries = std::size_t(kKinds) * DistanceStrides::kKindI;
constexpr std::size_t kAtomVectorEntries = std::size_t(kPolarTypes) * AtomVectorStrides::kPolar;
constexpr std::size_t kVectorVectorEntries = std::size_t(kPolarTypes) * VectorVectorStrides::kPolarI;

// The row starts of atom i, returned, and the offsets of its pairs,
// written into `offset` (as angleBin writes its bin): for one pair an int or
// std::size_t, for lanes a vector type of doubles (whole numbers, so exact).
// Distance table.
template <class N>
constexpr N distanceRow(const N& kindI) { return kindI * DistanceStrides::kKindI; }
template <class N>
[[gnu::always_inline]] constexpr void distanceOffset(const N& kindJ, const N& bin, N& offset) {
    offset = kindJ * DistanceStrides::kKindJ + bin * DistanceStrides::kBin;
}
// Atom i's vector against atom j: the row of i's polar type.
template <class N>
constexpr N atomVectorRow(const N& polarI) { return polarI * AtomVectorStrides::kPolar; }
template <class N>
[[gnu::always_inline]] constexpr void atomVectorOffset(const N& kindJ, const N& bin, const N& angle, N& offset) {
    offset = bin * AtomVectorStrides::kBin + kindJ * AtomVectorStrides::kKind + angle * AtomVectorStrides::kAngle;
}
// Atom j's vector against atom i: the same table, the row of i's kind.
template <class N>
constexpr N vectorAtomRow(const N& kindI) { return kindI * AtomVectorStrides::kKind; }
template <class N>
[[gnu::always_inline]] constexpr void vectorAtomOffset(const N& polarJ, const N& bin, const N& angle, N& offset) {
    offset = polarJ * AtomVectorStrides::kPolar + bin * AtomVectorStrides::kBin + angle * AtomVectorStrides::kAngle;
}
// The two vectors: the row of i's polar type.
template <class N>
constexpr N vectorVectorRow(const N& polarI) { return polarI * VectorVectorStrides::kPolarI; }
template <class N>
[[gnu::always_inline]] constexpr void vectorVectorOffset(const N& polarJ, const N& bin, const N& angle, N& offset) {
    offset = bin * VectorVectorStrides::kBin + polarJ * VectorVectorStrides::kPolarJ + angle * VectorVectorStrides::kAngle;
}

// Whole entries.
constexpr std::size_t distanceIndex(std::size_t kind1, std::size_t kind2, std::size_t bin) {
    std::size_t offset = 0;
    distanceOffset(kind2, bin, offset);
    return distanceRow(kind1) + offset;
}
constexpr std::size_t atomVectorIndex(std::size_t polar, std::size_t kind, std::size_t bin, std::size_t angle) {
    std::size_t offset = 0;
    atomVectorOffset(kind, bin, angle, offset);
    return atomVectorRow(polar) + offset;
}
constexpr std::size_t vectorVectorIndex(std::size_t polar1, std::size_t polar2, std::size_t bin, std::size_t angle) {
    std::size_t offset = 0;
    vectorVectorOffset(polar2, bin, angle, offset);
    return vectorVectorRow(polar1) + offset;
}

}  // namespace dfire_bins
