// Builders shared by the BMK, TSP1, ESP and NewESP tests: residues with a
// reading-order position, a working directory for in-process runs, rigid
// motions and table text.
#pragma once

#include <unistd.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "record_builders.h"
#include "records.h"
#include "test_support.h"

namespace hbond_fixtures {

using testing_support::atomAt;

// A residue named `name` at reading-order position `seq` with `atoms`.
inline RESIDUE residueAt(const std::string& name, int seq, const std::vector<ATOM>& atoms) {
    RESIDUE residue = testing_support::residueOf(name, {});
    residue.seq = seq;
    for (const ATOM& atom : atoms) residue.addAtom(atom);
    return residue;
}

// A residue with only a CA atom.
inline RESIDUE caOnly(const std::string& name, double x, double y = 0.0, double z = 0.0) {
    return residueAt(name, 0, {atomAt("CA", x, y, z)});
}

// n numbers "f(0) f(1) ..." separated by blanks, full precision.
template <typename F>
std::string numbers(int n, F f) {
    std::ostringstream out;
    out.precision(17);
    for (int k = 0; k < n; ++k) out << (k ? " " : "") << f(k);
    return out.str();
}

inline std::string repeated(int n, double value) {
    return numbers(n, [value](int) { return value; });
}

// The twelve BMK table files under `folder` of `dir`, bin k of row r of
// table t (0 delta, 1 chi, 2 theta, 3 psi) holding value(t, r, k); returns
// the configuration lines that name them.
inline std::string writeBMKTables(const testing_support::TempDir& dir, const std::string& folder,
                                  const std::function<double(int, int, int)>& value) {
    const char* tables[4] = {"DELTA", "CHI", "THETA", "PSI"};
    const char* rows[3] = {"HELIX", "STRAND", "OTHER"};
    const int bins[4] = {32, 72, 36, 36};
    std::string config;
    for (int t = 0; t < 4; ++t)
        for (int r = 0; r < 3; ++r) {
            const std::string name = folder + "/" + tables[t] + "-" + rows[r] + ".par";
            const std::string path =
                dir.write(name, numbers(bins[t], [&](int k) { return value(t, r, k); }) + "\n");
            config += std::string(tables[t]) + " " + rows[r] + " FILE = " + path + "\n";
        }
    return config;
}

// Runs the process in `dir` for its lifetime (the terms read ./config/).
class WorkingDir {
public:
    explicit WorkingDir(const std::string& dir) {
        char buffer[4096];
        if (!::getcwd(buffer, sizeof buffer)) throw std::runtime_error("getcwd failed");
        previous_ = buffer;
        if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir failed: " + dir);
    }
    ~WorkingDir() {
        if (::chdir(previous_.c_str()) != 0) std::abort();
    }
    WorkingDir(const WorkingDir&) = delete;
    WorkingDir& operator=(const WorkingDir&) = delete;

private:
    std::string previous_;
};

// Rotation by 2.3 rad about (3, -1, 2) (Rodrigues), then a shift of
// (-31.5, 8.25, 54): every coordinate changes, every distance and angle
// stays.  Atoms at the origin stand for atoms the reader could not place
// and stay where they are.
inline void moveRigidly(std::vector<RESIDUE>& residues) {
    const double norm = std::sqrt(14.0);
    const double ux = 3 / norm, uy = -1 / norm, uz = 2 / norm, c = std::cos(2.3), s = std::sin(2.3);
    const double r[3][3] = {{c + ux * ux * (1 - c), ux * uy * (1 - c) - uz * s, ux * uz * (1 - c) + uy * s},
                            {uy * ux * (1 - c) + uz * s, c + uy * uy * (1 - c), uy * uz * (1 - c) - ux * s},
                            {uz * ux * (1 - c) - uy * s, uz * uy * (1 - c) + ux * s, c + uz * uz * (1 - c)}};
    const double shift[3] = {-31.5, 8.25, 54.0};
    for (RESIDUE& residue : residues)
        for (ATOM& a : residue.arrAtoms) {
            if (a.x == 0.0 && a.y == 0.0 && a.z == 0.0) continue;
            const double p[3] = {a.x, a.y, a.z};
            double* out[3] = {&a.x, &a.y, &a.z};
            for (int k = 0; k < 3; ++k) *out[k] = r[k][0] * p[0] + r[k][1] * p[1] + r[k][2] * p[2] + shift[k];
        }
}

}  // namespace hbond_fixtures
