// The CA-trace frame every geometric Tarqe term works on: CA and side-chain
// centroid positions, unit bond vectors, bisectors and normals, all in
// single precision and extracted once per evaluation.
#pragma once

#include <cmath>
#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "geometry.h"
#include "records.h"

// Positions of one atom type in residue order, rounded to single
// precision; a residue without the atom has present 0 (and zeros that are
// no position).
struct TarqeAtoms {
    std::vector<Vec3f> at;
    std::vector<char> present;
};

void collectTarqeAtoms(const std::vector<RESIDUE>& residues, int atomType, TarqeAtoms& atoms);

// Which vector of the frame could not be normalised.
enum class FrameDefect {
    None,
    Bond,       // CA k and CA k+1 coincide
    Bisector,   // CA k-1, k, k+1 run straight on
    Normal,     // the chain folds straight back at CA k
};

// The frame of the CA atoms there are.  A vector that needs the CA of a
// residue without one (a gap placeholder) does not exist: it is zero and
// its flag 0, and whatever needs it is not scored (the origin in its place
// would make the energies depend on where the file puts the decoy).
struct TarqeFrame {
    std::vector<Vec3f> ca;        // CA_k (no position where hasCA[k] is 0)
    std::vector<char> hasCA;
    std::vector<Vec3f> unitBond;  // u_k = (CA_k+1 - CA_k) / |...|, k = 0..n-2
    std::vector<char> hasBond;    // CA k and k+1 both there
    std::vector<Vec3f> bisector;  // b_k = (u_k-1 - u_k) / |...|, k = 1..n-2 (ends zero)
    std::vector<Vec3f> normal;    // w_k = (b_k x u_k) / |...|, k = 1..n-2, when asked for
    std::vector<char> hasBisector;  // bonds k-1 and k both there (and so the normal)
    FrameDefect defect = FrameDefect::None;
    int defectAt = -1;            // k of the vector that failed
};

// Builds the frame of `residues`; false (with defect and defectAt set) when
// a vector to normalise (one whose CA atoms are there) is shorter than
// 1e-6.  Normals only `withNormals`.
bool buildTarqeFrame(const std::vector<RESIDUE>& residues, bool withNormals, TarqeFrame& frame);

// One line naming the energy, the decoy and the failed vector (residues
// counted from 1, as PDB numbering does): a degenerate trace scores 0, and
// that 0 must not pass for a plausible energy.
void reportDegenerateTrace(std::ostream& out, const std::string& energyName, const std::string& decoyName,
                           const TarqeFrame& frame);

// buildTarqeFrame for a term scoring a decoy: a degenerate trace also
// writes the line above on standard error.
bool buildTarqeFrameOrReport(const std::vector<RESIDUE>& residues, bool withNormals, const std::string& energyName,
                             const std::string& decoyName, TarqeFrame& frame);

// Character `pos` of a secondary-structure string; a blank past its end.
inline char ssAt(const std::string& ss, std::size_t pos) { return pos < ss.size() ? ss[pos] : ' '; }

// Orientation class of two residues from the cosine of their bisectors:
// 0 parallel (>= 0.5), 1 across (-0.5 up to 0.5), 2 antiparallel (< -0.5).
inline int tarqeOrientationClass(float cosine) { return cosine < -0.5f ? 2 : cosine < 0.5f ? 1 : 0; }

inline float squaredLengthOf(const Vec3f& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float lengthOf(const Vec3f& v) { return std::sqrt(squaredLengthOf(v)); }

// A squared length above which a distance cannot be below `limit`.  Pair
// loops compare squaredLengthOf with it to pass over far pairs (most of
// them) before the exact test, whose outcome it never changes: the 0.1%
// margin covers the rounding of the square root.  Every pair is beyond a
// limit that is not positive.
inline float farBeyond(double limit) {
    if (!(limit > 0.0)) return -1.0f;
    const double margin = limit * 1.001;
    return static_cast<float>(margin * margin);
}
