// The inner kernel of dDFIRE's two pair scans: which atoms of a run of
// candidates lie within reach of one atom i, and at what distance.
//
// Walked one residue (some 8 atoms) at a time, with a scalar square root, a
// masked bin and a loop exit that mispredicts at the end of every residue,
// the candidates would cost about 31 instructions each on the LDH set.  The
// candidates of consecutive residues lie next to each other in one array,
// so a scan hands whole runs of residues to one of these kernels.  Every
// path computes the distance as
// sqrt((dx*dx + dy*dy) + dz*dz) from the same differences, lane by lane,
// without a fused multiply-add, so all give the same bits.
#pragma once

#include <vector>

namespace dfire_scan {

// The kernels one machine can run; `Scalar` is the plain form the others
// must match.
enum class ScanPath { Scalar, Sse2, Avx2 };

// Entries a kernel may write beyond those of its candidates: a caller's
// buffers hold to - from + kScanSlack entries.
constexpr int kScanSlack = 4;

// Candidate atoms as separate coordinate arrays.
struct CandidateArrays {
    std::vector<double> x, y, z;
    void push(double px, double py, double pz) {
        x.push_back(px);
        y.push_back(py);
        z.push_back(pz);
    }
    void reserve(std::size_t n) {
        x.reserve(n);
        y.reserve(n);
        z.reserve(n);
    }
    // kScanSlack entries after the last candidate, which the group
    // kernels may read (and ignore).
    void pad() {
        x.resize(x.size() + kScanSlack, 0.0);
        y.resize(y.size() + kScanSlack, 0.0);
        z.resize(z.size() + kScanSlack, 0.0);
    }
};

// Up to four consecutive candidates from `first` on (`count` of them, 1
// to 4).
struct CandidateGroup {
    int first;
    int count;
};

// Writes the groups of candidates [from, to), (to - from + 3) / 4 of them,
// from `groups` on; returns the end of what it wrote.  A caller sizes its
// buffer beforehand: grown by push_back, the vector's end would be stored
// and read back for every group, a chain through memory that makes the
// cutting cost as much as score1's own loop (perf, LDH set), and resizing
// it for each run would zero-fill it first.
CandidateGroup* appendGroups(CandidateGroup* groups, int from, int to);

// An atom i, and the distance below which a pair scores.
struct ScanOrigin {
    double x, y, z;
    double reach;
};

// The candidates k in [from, to) with r < reach, in order: k into `index`,
// the distance r into `distance`; returns their number.  NaN distances do
// not score.  May write up to kScanSlack entries of either array beyond
// to - from (the four-lane kernel stores whole groups, the non-scoring
// lanes behind the scoring ones).
using ScanKernel = int (*)(const CandidateArrays& c, int from, int to, const ScanOrigin& o, int* index,
                           double* distance);

// The kernel of one path (the plain one for a path this build lacks).
ScanKernel scanKernel(ScanPath path);

// As ScanKernel, over the candidates of `count` groups in turn, which may
// lie anywhere in the (padded) arrays.  One call for all of an atom's
// runs: called once per run, the kernels' loop exits would mispredict at
// the end of each (some five runs an atom on the LDH set).
using GroupKernel = int (*)(const CandidateArrays& c, const CandidateGroup* groups, int count, const ScanOrigin& o,
                            int* index, double* distance);
GroupKernel groupKernel(ScanPath path);

// As ScanKernel, but for each scoring pair writes only base[k] plus its
// distance bin (dfire_bins::distanceBin) into `entry`: the distance term
// needs no more, and a second pass over index and distance would cost some
// ten instructions a pair.
using EntryKernel = int (*)(const CandidateArrays& c, const int* base, int from, int to, const ScanOrigin& o,
                            int* entry);

EntryKernel entryKernel(ScanPath path);

// EntryKernel over groups, as GroupKernel (`base` padded as the arrays).
using GroupEntryKernel = int (*)(const CandidateArrays& c, const int* base, const CandidateGroup* groups, int count,
                                 const ScanOrigin& o, int* entry);
GroupEntryKernel groupEntryKernel(ScanPath path);

// The fastest path this machine runs.
ScanPath bestScanPath();

// Whether the processor runs AVX2 code (the one check of the run-time
// choices here and in orientation_terms.h).
bool processorHasAvx2();

// As scanRun, for one residue that may reach beyond `farAway`: the scan of
// the residue ends at the first pair that does not score and lies more than
// `farAway` away (judged on the first axis more than `axisReach` apart, or
// with no such axis, by its distance).
int scanLeaving(const CandidateArrays& c, int from, int to, const ScanOrigin& o, double axisReach, double farAway,
                int* index, double* distance);

// Bounding spheres of residues (the j side) as separate arrays.
struct SphereArrays {
    std::vector<double> x, y, z, radius;
};

// A residue sphere of the i side, and the limits of one scan.
struct NearQuery {
    double x, y, z, radius;
    double reach, far;
    double slack;  // added to the two radii against rounding
};

// The residues k in [from, to) whose sphere may hold an atom within
// `reach` of an atom of the query's sphere, in order, into `residue`, and
// for each whether an atom pair may also lie more than `far` apart (on an
// axis or in distance) into `careful` (1 or 0); returns their number.
// With spread = (radius + radius_k) + slack and d2 the squared distance of
// the centres (NaN passes, careful): near unless d2 > (reach + spread)^2;
// careful unless far - spread > 0 and d2 < (far - spread)^2.  May write up
// to kScanSlack entries beyond to - from.
using NearKernel = int (*)(const SphereArrays& s, int from, int to, const NearQuery& q, int* residue, int* careful);

NearKernel nearKernel(ScanPath path);

// The paths this machine can run, `Scalar` first.
std::vector<ScanPath> supportedScanPaths();

}  // namespace dfire_scan
