#include "pair_scan.h"

#include <algorithm>
#include <cmath>

#include "dfire_bins.h"
#include "masked_choice.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define DFIRE_SCAN_X86 1
#endif

namespace dfire_scan {
namespace {

// The distance of candidate k from atom i.
inline double distanceOf(const CandidateArrays& c, int k, const ScanOrigin& o) {
    const std::size_t at = static_cast<std::size_t>(k);
    const double dx = c.x[at] - o.x, dy = c.y[at] - o.y, dz = c.z[at] - o.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The plain form: one pair at a time, every pair's index and distance
// written, the count advanced only by those that score (no branch on the
// distance, which follows no pattern from pair to pair).
int scanScalar(const CandidateArrays& c, int from, int to, const ScanOrigin& o, int* index, double* distance) {
    int n = 0;
    for (int k = from; k < to; ++k) {
        const double r = distanceOf(c, k, o);
        index[n] = k;
        distance[n] = r;
        n += r < o.reach;
    }
    return n;
}

int entriesScalar(const CandidateArrays& c, const int* base, int from, int to, const ScanOrigin& o, int* entry) {
    int n = 0;
    for (int k = from; k < to; ++k) {
        const double r = distanceOf(c, k, o);
        const bool hit = r < o.reach;
        // The bin of a pair that does not score is not used; masked to 0 so
        // that no distance beyond an int is converted.
        entry[n] = base[k] + dfire_bins::distanceBin(maskedChoice(hit, r, 0.0));
        n += hit;
    }
    return n;
}

int nearScalar(const SphereArrays& s, int from, int to, const NearQuery& q, int* residue, int* careful) {
    int n = 0;
    for (int k = from; k < to; ++k) {
        const std::size_t at = static_cast<std::size_t>(k);
        const double dx = s.x[at] - q.x, dy = s.y[at] - q.y, dz = s.z[at] - q.z;
        const double d2 = dx * dx + dy * dy + dz * dz;
        const double spread = q.radius + s.radius[at] + q.slack;
        const double closest = q.reach + spread;
        const double farthest = q.far - spread;
        residue[n] = k;
        careful[n] = !(farthest > 0.0 && d2 < farthest * farthest);
        n += !(d2 > closest * closest);
    }
    return n;
}

// The plain forms over groups: each group as a run.
template <ScanKernel Run>
int scanGroupsWith(const CandidateArrays& c, const CandidateGroup* groups, int count, const ScanOrigin& o, int* index,
                   double* distance) {
    int n = 0;
    for (int g = 0; g < count; ++g)
        n += Run(c, groups[g].first, groups[g].first + groups[g].count, o, index + n, distance + n);
    return n;
}

template <EntryKernel Run>
int entriesOfGroupsWith(const CandidateArrays& c, const int* base, const CandidateGroup* groups, int count,
                        const ScanOrigin& o, int* entry) {
    int n = 0;
    for (int g = 0; g < count; ++g) n += Run(c, base, groups[g].first, groups[g].first + groups[g].count, o, entry + n);
    return n;
}

#ifdef DFIRE_SCAN_X86

// Two and four ints, the distance bins of two and four lanes.
typedef int Ints2 __attribute__((vector_size(8)));
typedef int Ints4 __attribute__((vector_size(16)));

// The distances of candidates k and k + 1 from atom i at p.
inline __m128d distancesSse2(const CandidateArrays& c, int k, const __m128d (&p)[3]) {
    const __m128d dx = _mm_sub_pd(_mm_loadu_pd(c.x.data() + k), p[0]);
    const __m128d dy = _mm_sub_pd(_mm_loadu_pd(c.y.data() + k), p[1]);
    const __m128d dz = _mm_sub_pd(_mm_loadu_pd(c.z.data() + k), p[2]);
    return _mm_sqrt_pd(_mm_add_pd(_mm_add_pd(_mm_mul_pd(dx, dx), _mm_mul_pd(dy, dy)), _mm_mul_pd(dz, dz)));
}

// Two pairs at a time (SSE2 is part of every x86-64): `store(k, r,
// scoring, n)` stores the pairs k and k + 1, at distances r, from entry n
// on and returns the new count; the last odd pair goes to `tail(k, n)`.
template <class Store, class Tail>
int sse2Run(const CandidateArrays& c, int from, int to, const ScanOrigin& o, Store store, Tail tail) {
    const __m128d p[3] = {_mm_set1_pd(o.x), _mm_set1_pd(o.y), _mm_set1_pd(o.z)};
    const __m128d reach = _mm_set1_pd(o.reach);
    int n = 0;
    int k = from;
    for (; k + 2 <= to; k += 2) {
        const __m128d r = distancesSse2(c, k, p);
        n = store(k, r, _mm_cmplt_pd(r, reach), n);
    }
    return n + tail(k, n);
}

int scanSse2(const CandidateArrays& c, int from, int to, const ScanOrigin& o, int* index, double* distance) {
    return sse2Run(
        c, from, to, o,
        [&](int k, __m128d r, __m128d scoring, int n) {
            const int hit = _mm_movemask_pd(scoring);
            index[n] = k;
            _mm_storel_pd(distance + n, r);
            n += hit & 1;
            index[n] = k + 1;
            _mm_storeh_pd(distance + n, r);
            return n + (hit >> 1);
        },
        [&](int k, int n) { return scanScalar(c, k, to, o, index + n, distance + n); });
}

int entriesSse2(const CandidateArrays& c, const int* base, int from, int to, const ScanOrigin& o, int* entry) {
    return sse2Run(
        c, from, to, o,
        [&](int k, __m128d r, __m128d scoring, int n) {
            const int hit = _mm_movemask_pd(scoring);
            // Lanes that do not score convert 0 (see entriesScalar).
            const Ints2 bins = dfire_bins::distanceBin<Ints2>(_mm_and_pd(scoring, r));
            entry[n] = base[k] + bins[0];
            n += hit & 1;
            entry[n] = base[k + 1] + bins[1];
            return n + (hit >> 1);
        },
        [&](int k, int n) { return entriesScalar(c, base, k, to, o, entry + n); });
}

// Lane tables of the four-lane compress: for each mask of scoring lanes,
// the 32-bit lanes that move the scoring ones, in order, to the front
// (`doubles`: both halves of each double; `ints`: one int per lane), and
// how many there are.
struct CompressTables {
    int doubles[16][8];
    int ints[16][8];
    int count[16];
    constexpr CompressTables() : doubles(), ints(), count() {
        for (int mask = 0; mask < 16; ++mask) {
            int s = 0;
            for (int lane = 0; lane < 4; ++lane) {
                if (!(mask >> lane & 1)) continue;
                doubles[mask][2 * s] = 2 * lane;
                doubles[mask][2 * s + 1] = 2 * lane + 1;
                ints[mask][s] = lane;
                ++s;
            }
            count[mask] = s;
        }
    }
};
constexpr CompressTables kCompress;

// Atom i and the reach in all four lanes, set up once per kernel call: read
// from the ScanOrigin in the loop, they would be loaded again for every
// group, as the compressed stores may alias anything.
struct OriginAvx2 {
    __m256d x, y, z, reach;
    __attribute__((target("avx2"), always_inline)) explicit OriginAvx2(const ScanOrigin& o)
        : x(_mm256_set1_pd(o.x)), y(_mm256_set1_pd(o.y)), z(_mm256_set1_pd(o.z)), reach(_mm256_set1_pd(o.reach)) {}
};

// The distances of four candidates at x, y, z from atom i.
__attribute__((target("avx2"), always_inline)) inline __m256d distancesAvx2(__m256d x, __m256d y, __m256d z,
                                                                           const OriginAvx2& o) {
    const __m256d dx = _mm256_sub_pd(x, o.x);
    const __m256d dy = _mm256_sub_pd(y, o.y);
    const __m256d dz = _mm256_sub_pd(z, o.z);
    return _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz)));
}

// One group of four candidates from k on at x, y, z; `valid` marks the
// lanes that hold candidates.  Stores the scoring ones at entry n of
// `index` and `distance` and returns how many there are.
__attribute__((target("avx2"), always_inline)) inline int scanGroup(int k, __m256d x, __m256d y, __m256d z, int valid,
                                                                   const OriginAvx2& o, int* index, double* distance) {
    const __m256d r = distancesAvx2(x, y, z, o);
    const int hit = _mm256_movemask_pd(_mm256_cmp_pd(r, o.reach, _CMP_LT_OQ)) & valid;
    const __m256i moveDoubles = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kCompress.doubles[hit]));
    const __m256i moveInts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kCompress.ints[hit]));
    const __m256i ks = _mm256_add_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 0, 0, 0, 0));
    _mm256_storeu_pd(distance, _mm256_castsi256_pd(_mm256_permutevar8x32_epi32(_mm256_castpd_si256(r), moveDoubles)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(index), _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(ks, moveInts)));
    return kCompress.count[hit];
}

// Calls group(k, inside, valid, n) for each group of four candidates from
// `from` on, n being the sum of what the calls before returned; returns the
// sum.  `inside` marks the lanes that hold candidates for masked loads
// (see loadLanes), `valid` the same as four bits.  The last, partial group
// is read with masked loads: a scalar tail after the loop would have a trip
// count of 0 to 3 that the branch predictor cannot know, once per run.
template <class Group>
__attribute__((target("avx2"), always_inline)) inline int avx2Groups(int from, int to, Group group) {
    int n = 0;
    int k = from;
    for (; k + 4 <= to; k += 4) n += group(k, _mm256_set1_epi64x(-1), 0xf, n);
    if (k < to)
        n += group(k, _mm256_cmpgt_epi64(_mm256_set1_epi64x(to - k), _mm256_setr_epi64x(0, 1, 2, 3)), (1 << (to - k)) - 1,
                   n);
    return n;
}

// Four doubles from p, of those lanes only that `valid` (four bits) marks:
// a whole group with a plain load.
__attribute__((target("avx2"), always_inline)) inline __m256d loadLanes(const double* p, __m256i inside, int valid) {
    return valid == 0xf ? _mm256_loadu_pd(p) : _mm256_maskload_pd(p, inside);
}

// Four pairs at a time; the scoring ones moved to the front of each group
// by a lane permutation and stored at once.
__attribute__((target("avx2"))) int scanAvx2(const CandidateArrays& c, int from, int to, const ScanOrigin& o,
                                            int* index, double* distance) {
    // The arrays' addresses held apart from `c`: the stores may alias
    // anything, and the vectors' own pointers would be read again each group.
    const double *xs = c.x.data(), *ys = c.y.data(), *zs = c.z.data();
    const OriginAvx2 origin(o);
    return avx2Groups(from, to, [&](int k, __m256i inside, int valid, int n) __attribute__((target("avx2"))) {
        return scanGroup(k, loadLanes(xs + k, inside, valid), loadLanes(ys + k, inside, valid),
                         loadLanes(zs + k, inside, valid), valid, origin, index + n, distance + n);
    });
}

// The entries of one group (see scanGroup): base[k] plus the distance bin.
__attribute__((target("avx2"), always_inline)) inline int entryGroup(__m256d x, __m256d y, __m256d z, __m128i base,
                                                                    int valid, const OriginAvx2& o, int* entry) {
    const __m256d r = distancesAvx2(x, y, z, o);
    const __m256d scoring = _mm256_cmp_pd(r, o.reach, _CMP_LT_OQ);
    const int hit = _mm256_movemask_pd(scoring) & valid;
    // Lanes that do not score convert 0 (see entriesScalar).
    const __m128i bins = (__m128i)dfire_bins::distanceBin<Ints4>(_mm256_and_pd(scoring, r));
    const __m256i entries = _mm256_castsi128_si256(_mm_add_epi32(base, bins));
    const __m256i moveInts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kCompress.ints[hit]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(entry),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(entries, moveInts)));
    return kCompress.count[hit];
}

__attribute__((target("avx2"))) int entriesAvx2(const CandidateArrays& c, const int* base, int from, int to,
                                               const ScanOrigin& o, int* entry) {
    const double *xs = c.x.data(), *ys = c.y.data(), *zs = c.z.data();  // see scanAvx2
    const OriginAvx2 origin(o);
    return avx2Groups(from, to, [&](int k, __m256i inside, int valid, int n) __attribute__((target("avx2"))) {
        const __m128i bases =
            valid == 0xf ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + k))
                         : _mm_maskload_epi32(base + k, _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(
                                                            inside, _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0))));
        return entryGroup(loadLanes(xs + k, inside, valid), loadLanes(ys + k, inside, valid),
                          loadLanes(zs + k, inside, valid), bases, valid, origin, entry + n);
    });
}

// The group kernels: plain loads of four lanes from each group's first
// candidate (the arrays are padded), the lanes beyond its count ignored.
__attribute__((target("avx2"))) int scanGroupsAvx2(const CandidateArrays& c, const CandidateGroup* groups, int count,
                                                  const ScanOrigin& o, int* index, double* distance) {
    const double *xs = c.x.data(), *ys = c.y.data(), *zs = c.z.data();  // see scanAvx2
    const OriginAvx2 origin(o);
    int n = 0;
    for (const CandidateGroup* g = groups; g != groups + count; ++g) {
        const int k = g->first;
        n += scanGroup(k, _mm256_loadu_pd(xs + k), _mm256_loadu_pd(ys + k), _mm256_loadu_pd(zs + k),
                       (1 << g->count) - 1, origin, index + n, distance + n);
    }
    return n;
}

__attribute__((target("avx2"))) int entriesOfGroupsAvx2(const CandidateArrays& c, const int* base,
                                                       const CandidateGroup* groups, int count, const ScanOrigin& o,
                                                       int* entry) {
    const double *xs = c.x.data(), *ys = c.y.data(), *zs = c.z.data();  // see scanAvx2
    const OriginAvx2 origin(o);
    int n = 0;
    for (const CandidateGroup* g = groups; g != groups + count; ++g) {
        const int k = g->first;
        n += entryGroup(_mm256_loadu_pd(xs + k), _mm256_loadu_pd(ys + k), _mm256_loadu_pd(zs + k),
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + k)), (1 << g->count) - 1, origin, entry + n);
    }
    return n;
}

// Four residues from k on (`valid` lanes), compressed as in scanGroup.
__attribute__((target("avx2"), always_inline)) inline int nearGroup(int k, __m256d x, __m256d y, __m256d z,
                                                                   __m256d radius, int valid, const NearQuery& q,
                                                                   int* residue, int* careful) {
    const __m256d dx = _mm256_sub_pd(x, _mm256_set1_pd(q.x));
    const __m256d dy = _mm256_sub_pd(y, _mm256_set1_pd(q.y));
    const __m256d dz = _mm256_sub_pd(z, _mm256_set1_pd(q.z));
    const __m256d d2 = _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy)), _mm256_mul_pd(dz, dz));
    const __m256d spread = _mm256_add_pd(_mm256_add_pd(_mm256_set1_pd(q.radius), radius), _mm256_set1_pd(q.slack));
    const __m256d closest = _mm256_add_pd(_mm256_set1_pd(q.reach), spread);
    const __m256d farthest = _mm256_sub_pd(_mm256_set1_pd(q.far), spread);
    const int beyond = _mm256_movemask_pd(_mm256_cmp_pd(d2, _mm256_mul_pd(closest, closest), _CMP_GT_OQ));
    const __m256d safe = _mm256_and_pd(_mm256_cmp_pd(farthest, _mm256_setzero_pd(), _CMP_GT_OQ),
                                       _mm256_cmp_pd(d2, _mm256_mul_pd(farthest, farthest), _CMP_LT_OQ));
    const int hit = ~beyond & valid;
    const __m256i moveInts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kCompress.ints[hit]));
    // 1 where not safe: the low half of each lane's all-ones mask, plus 1.
    const __m256i unsafe = _mm256_add_epi32(
        _mm256_permutevar8x32_epi32(_mm256_castpd_si256(safe), _mm256_setr_epi32(0, 2, 4, 6, 0, 0, 0, 0)),
        _mm256_set1_epi32(1));
    const __m256i ks = _mm256_add_epi32(_mm256_set1_epi32(k), _mm256_setr_epi32(0, 1, 2, 3, 0, 0, 0, 0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(residue), _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(ks, moveInts)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(careful),
                     _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(unsafe, moveInts)));
    return kCompress.count[hit];
}

// Four residues at a time; run once per residue pair of each scan, some
// 110,000 on a 330-residue chain, with a branch on its outcome, the
// residue-pair test would cost as many instructions as the atom scans.
__attribute__((target("avx2"))) int nearAvx2(const SphereArrays& s, int from, int to, const NearQuery& q,
                                            int* residue, int* careful) {
    const double *xs = s.x.data(), *ys = s.y.data(), *zs = s.z.data(), *rs = s.radius.data();  // see scanAvx2
    return avx2Groups(from, to, [&](int k, __m256i inside, int valid, int n) __attribute__((target("avx2"))) {
        return nearGroup(k, loadLanes(xs + k, inside, valid), loadLanes(ys + k, inside, valid),
                         loadLanes(zs + k, inside, valid), loadLanes(rs + k, inside, valid), valid, q, residue + n,
                         careful + n);
    });
}

#endif

}  // namespace

bool processorHasAvx2() {
#ifdef DFIRE_SCAN_X86
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

ScanKernel scanKernel(ScanPath path) {
    switch (path) {
#ifdef DFIRE_SCAN_X86
        case ScanPath::Sse2:
            return scanSse2;
        case ScanPath::Avx2:
            return scanAvx2;
#endif
        default:
            return scanScalar;
    }
}

EntryKernel entryKernel(ScanPath path) {
    switch (path) {
#ifdef DFIRE_SCAN_X86
        case ScanPath::Sse2:
            return entriesSse2;
        case ScanPath::Avx2:
            return entriesAvx2;
#endif
        default:
            return entriesScalar;
    }
}

CandidateGroup* appendGroups(CandidateGroup* groups, int from, int to) {
    if (from >= to) return groups;
    int k = from;
    for (; k + 4 < to; k += 4) *groups++ = CandidateGroup{k, 4};
    *groups++ = CandidateGroup{k, to - k};
    return groups;
}

GroupKernel groupKernel(ScanPath path) {
    switch (path) {
#ifdef DFIRE_SCAN_X86
        case ScanPath::Sse2:
            return scanGroupsWith<scanSse2>;
        case ScanPath::Avx2:
            return scanGroupsAvx2;
#endif
        default:
            return scanGroupsWith<scanScalar>;
    }
}

GroupEntryKernel groupEntryKernel(ScanPath path) {
    switch (path) {
#ifdef DFIRE_SCAN_X86
        case ScanPath::Sse2:
            return entriesOfGroupsWith<entriesSse2>;
        case ScanPath::Avx2:
            return entriesOfGroupsAvx2;
#endif
        default:
            return entriesOfGroupsWith<entriesScalar>;
    }
}

NearKernel nearKernel(ScanPath path) {
#ifdef DFIRE_SCAN_X86
    if (path == ScanPath::Avx2) return nearAvx2;
#endif
    (void)path;
    return nearScalar;
}

std::vector<ScanPath> supportedScanPaths() {
    std::vector<ScanPath> paths{ScanPath::Scalar};
#ifdef DFIRE_SCAN_X86
    paths.push_back(ScanPath::Sse2);
    if (processorHasAvx2()) paths.push_back(ScanPath::Avx2);
#endif
    return paths;
}

ScanPath bestScanPath() {
    static const ScanPath best = supportedScanPaths().back();
    return best;
}

int scanLeaving(const CandidateArrays& c, int from, int to, const ScanOrigin& o, double axisReach, double farAway,
                int* index, double* distance) {
    int n = 0;
    for (int k = from; k < to; ++k) {
        const double dx = c.x[static_cast<std::size_t>(k)] - o.x;
        const double dy = c.y[static_cast<std::size_t>(k)] - o.y;
        const double dz = c.z[static_cast<std::size_t>(k)] - o.z;
        const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
        const bool hit = r < o.reach;
        index[n] = k;
        distance[n] = r;
        n += hit;
        if (hit) continue;
        // The first axis more than axisReach apart decides; with none, the
        // distance does.
        const double ax = std::fabs(dx), ay = std::fabs(dy), az = std::fabs(dz);
        const double decisive = ax > axisReach ? ax : ay > axisReach ? ay : az > axisReach ? az : r;
        if (decisive > farAway) break;
    }
    return n;
}

}  // namespace dfire_scan
