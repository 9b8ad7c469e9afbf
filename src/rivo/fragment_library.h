// The fragment library of the RIVO local term: 100 five-residue CA
// fragments, and the search for the fragment closest to a window of a
// decoy (least RMSD after optimal superposition).
//
// File ("./config/lib_100_z_5.txt"): 20 header lines, skipped; then the
// 500 points (fragment by fragment, five points each), one line "x y z"
// per point.  Lines whose first character is "*" or whose fourth is "-"
// separate fragments and are skipped wherever they stand, as are blank
// lines; anything after the 500th point is not read.
#pragma once

#include <istream>
#include <limits>
#include <string>
#include <vector>

class FragmentLibrary {
public:
    static constexpr int kFragments = 100;
    static constexpr int kPoints = 5;
    static constexpr int kHeaderLines = 20;
    static constexpr int kDistances = kPoints * (kPoints - 1) / 2;

    // Throws RivoInputError ("file: line N: what") for a point line without
    // three numbers and for a library of fewer than 500 points.
    void read(std::istream& in, const std::string& source);

    // Index of the fragment closest to the five points (x, y, z each, 15
    // values): least RMSD after superposition, the smaller index on ties,
    // 0 when no RMSD is below 10000.  `hint`, a likely answer (the label
    // of the window before), only speeds the search up.
    int closest(const double* points, int hint = 0) const;
    // RMSD of fragment f superposed on the five points (the structure
    // model's superposition).
    double rmsd(int f, const double* points) const;

    // The points as read: fragment f, point t at (f * 5 + t) * 3.
    std::vector<double> points;

private:
    // Per fragment its points about their centre, and their sum of squares.
    std::vector<double> centred_;
    std::vector<double> norms_;
    // Per fragment the distances between its points.
    std::vector<double> distances_;
};

// Smallest mean squared deviation of two centred lists of five points
// after the best rotation (reflections excluded), to about 1e-6 A^2: the
// fast first pass of the fragment search.  `a` and `b` hold x, y, z per point;
// aNorm and bNorm are their sums of squares.
// The search stops once the deviation is known to exceed `stopAbove`, and
// then returns a lower bound above it.
double superposedSquaredDeviation(const double* a, double aNorm, const double* b, double bNorm,
                                  double stopAbove = std::numeric_limits<double>::infinity());
