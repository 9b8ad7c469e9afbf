// Builders shared by the Tarqe tests: hand-made CA traces and synthetic
// ".comm" tables written from a cell function.
#pragma once

#include <unistd.h>

#include <cmath>
#include <functional>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "records.h"

namespace tarqe_fixtures {

// Runs the rest of a scope in another directory (the terms read
// ./config/), and returns to the previous one at its end.
class InDirectory {
public:
    explicit InDirectory(const std::string& dir) {
        char* previous = ::getcwd(nullptr, 0);
        previous_ = previous ? previous : ".";
        std::free(previous);
        if (::chdir(dir.c_str()) != 0) throw std::runtime_error("cannot enter " + dir);
    }
    ~InDirectory() { (void)::chdir(previous_.c_str()); }
    InDirectory(const InDirectory&) = delete;
    InDirectory& operator=(const InDirectory&) = delete;

private:
    std::string previous_;
};

struct Point {
    double x, y, z;
};

// A residue of the given three-letter name with a CA atom at p and, when
// `centroid` is given, an "SG" centroid there.
inline RESIDUE residueAt(const std::string& name, const Point& p, const Point* centroid = nullptr) {
    RESIDUE r;
    r.name = name;
    r.name_idx = residueTypeIndex(name);
    ATOM ca("CA", 0);
    ca.x = p.x;
    ca.y = p.y;
    ca.z = p.z;
    r.addAtom(ca);
    if (centroid) {
        ATOM sg("SG", 0);
        sg.x = centroid->x;
        sg.y = centroid->y;
        sg.z = centroid->z;
        r.addAtom(sg);
    }
    return r;
}

// ALA residues with CA atoms at the given points and no centroid.
inline std::vector<RESIDUE> trace(const std::vector<Point>& points) {
    std::vector<RESIDUE> residues;
    for (const Point& p : points) residues.push_back(residueAt("ALA", p));
    return residues;
}

// Points of an ideal helix about the z axis: radius R, `degrees` of turn and
// `rise` A per residue.  Its bisector at residue k points radially outwards,
// (cos k t, sin k t, 0), so two bisectors k apart have cosine cos(k t).
inline std::vector<Point> helixPoints(int n, double radius, double degrees, double rise) {
    std::vector<Point> points;
    const double t = degrees * M_PI / 180.0;
    for (int k = 0; k < n; ++k) points.push_back({radius * std::cos(k * t), radius * std::sin(k * t), rise * k});
    return points;
}

// A planar zigzag in the x-y plane: CA k at (3 k, 2 (k mod 2), 0).  Its
// bisectors point along +y at odd k and -y at even k: same parity gives
// cosine 1, different parity -1.
inline std::vector<Point> zigzagPoints(int n) {
    std::vector<Point> points;
    for (int k = 0; k < n; ++k) points.push_back({3.0 * k, 2.0 * (k % 2), 0.0});
    return points;
}

inline std::string number(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

inline std::string joined(const std::vector<double>& values) {
    std::string line;
    for (std::size_t k = 0; k < values.size(); ++k) line += (k ? " " : "") + number(values[k]);
    return line + "\n";
}

typedef std::function<double(int a, int b, int bin)> PairCells;

// A CA13/CA14/CA15 file: per residue pair (a, b) one header line, then
// `lines` data lines of `perLine` values cell(a, b, bin).
inline std::string pairTableFile(int lines, int perLine, const PairCells& cell) {
    std::string text;
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 20; ++b) {
            text += "# pair " + std::to_string(a) + " " + std::to_string(b) + "\n";
            for (int line = 0; line < lines; ++line) {
                std::vector<double> values;
                for (int k = 0; k < perLine; ++k) values.push_back(cell(a, b, line * perLine + k));
                text += joined(values);
            }
        }
    return text;
}

inline std::string ca13File(const PairCells& cell) { return pairTableFile(1, 2, cell); }
inline std::string ca14File(const PairCells& cell) { return pairTableFile(3, 8, cell); }
inline std::string ca15File(const PairCells& cell) { return pairTableFile(2, 8, cell); }

typedef std::function<double(int row, int partner, int orientation)> ContactCells;

// A contact3 file: header, the energy blocks of classes 0, 1, 2, then the
// distance blocks of classes 0, 1, 2, two lines between blocks.
inline std::string contact3File(const ContactCells& energy, const ContactCells& distance) {
    std::string text = "# contact energies and distances\n";
    for (int block = 0; block < 6; ++block) {
        if (block > 0) text += "#\n#\n";
        for (int r = 0; r < 20; ++r) {
            std::vector<double> values;
            for (int c = 0; c < 20; ++c) values.push_back(block < 3 ? energy(r, c, block) : distance(r, c, block - 3));
            text += "R" + std::to_string(r) + " " + joined(values);
        }
    }
    return text;
}

typedef std::function<double(int class2, int class1, int class0, int type)> ProfileCells;

// A contact-profile file: per type a header line, nine blocks of nine lines
// (line y of block x holding cells [x][y][0..8]) each followed by a
// separator, and one closing line.
inline std::string profileFile(const ProfileCells& cell) {
    std::string text;
    for (int r = 0; r < 20; ++r) {
        text += "type " + std::to_string(r) + "\n";
        for (int x = 0; x < 9; ++x) {
            for (int y = 0; y < 9; ++y) {
                std::vector<double> values;
                for (int z = 0; z < 9; ++z) values.push_back(cell(x, y, z, r));
                text += joined(values);
            }
            text += "--\n";
        }
        text += "end\n";
    }
    return text;
}

}  // namespace tarqe_fixtures
