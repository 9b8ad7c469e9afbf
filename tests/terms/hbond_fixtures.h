// Builders shared by the BMK, TSP1, ESP and NewESP tests: residues with a
// reading-order position, a working directory for in-process runs, rigid
// motions and table text.
#pragma once

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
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

// NewESP models.
inline constexpr int kStateWeights = 420;  // 20 x 30 class weights of the gates start here
inline constexpr int kGateWeights = 1020;  // 30 x 101 gate weights start here

// The tiny model: four active gates,
//   gate 0 reads profile column 0 of the residue itself (window offset 2),
//   gate 1 reads only the size feature, with weight 50,
//   gate 2 reads column 3 two positions before, gate 3 minus column 19
//   two positions after;
// class s weighs them 0.1 s, -0.05 s, 0.02 s and -0.03 s.  The other 26
// gates (output 0.5) weigh 0.
inline std::map<int, double> tinyModel() {
    std::map<int, double> p;
    p[kGateWeights + 0 * 101 + 40] = 1.0;
    p[kGateWeights + 1 * 101 + 100] = 50.0;
    p[kGateWeights + 2 * 101 + 3] = 1.0;
    p[kGateWeights + 3 * 101 + 99] = -1.0;
    for (int s = 0; s < 20; ++s) {
        p[kStateWeights + s * 30 + 0] = 0.1 * s;
        p[kStateWeights + s * 30 + 1] = -0.05 * s;
        p[kStateWeights + s * 30 + 2] = 0.02 * s;
        p[kStateWeights + s * 30 + 3] = -0.03 * s;
    }
    return p;
}

// Profile value (percent) of position i, column c.
inline int profileValue(int i, int c) { return (7 * i + 3 * c) % 50 - 10; }

inline std::vector<std::string> profileLines(int length) {
    std::vector<std::string> lines;
    for (int i = 0; i < length; ++i) lines.push_back(numbers(20, [i](int c) { return profileValue(i, c); }));
    return lines;
}

struct ModelText {
    std::string header = "num_params: 4050\nnum_gates: 30\nwindow_size: 5\ndim_features: 101\nnote: 1\n";
    std::map<int, double> params = tinyModel();
    int count = 4050;
    std::function<double(int, int)> reference = [](int, int) { return 0.05; };
    int referenceRows = 19;

    std::string text() const {
        std::string out = header + numbers(count, [this](int k) {
                              auto it = params.find(k);
                              return it == params.end() ? 0.0 : it->second;
                          }) + "\n";
        for (int s = 1; s <= referenceRows; ++s)
            out += std::to_string(s) + " " + numbers(27, [&](int b) { return reference(s, b); }) + "\n";
        return out;
    }
};

// A profile file for -P: three header lines, then per position a line
// whose 20 numbers (4 characters each) start at column 72 of a line of at
// least 150 characters, as PSI-BLAST writes its percentages.
inline std::string pspFile(int length) {
    std::string text = "\nLast position-specific scoring matrix computed\n           A  R  N\n";
    for (int i = 0; i < length; ++i) {
        char prefix[80];
        std::snprintf(prefix, sizeof prefix, "%5d A   %-61s", i + 1, "0 0 0");
        std::string line = prefix;
        for (int c = 0; c < 20; ++c) {
            char number[16];
            std::snprintf(number, sizeof number, "%4d", profileValue(i, c));
            line += number;
        }
        text += line + "  0.51 0.20\n";
    }
    return text;
}

// Configuration files of the four energies under config/ of `dir`, with
// smooth made-up tables, and the side inputs for bpti (58 residues):
// "bpti.horiz" (-s bpti.horiz) and "bpti.psp" (-P bpti.psp).
inline void writeEnergyConfigs(const testing_support::TempDir& dir) {
    dir.write("config/BMKhbond-B.cfg", writeBMKTables(dir, "config", [](int t, int r, int k) {
                  const double x = k / 10.0;
                  return t == 0 ? -(1.0 + r) * std::exp(-(x - 1.1) * (x - 1.1)) : t == 1 ? 0.2 * std::sin(x) : -0.1 * x;
              }) + "PENALTY COEFFICIENT = 0.5\n");
    std::string tsp;
    for (int code = 0; code < 20; ++code)
        tsp += std::string(1, "ARNDCQEGHILKMFPSTWYV"[code]) + " " + numbers(36 * 36, [code](int k) {
                   return std::sin(k / 36 * 0.17) * std::cos(k % 36 * 0.17) + 0.01 * code;
               }) + "\n";
    dir.write("config/tsp1.par", tsp);
    dir.write("config/tsp1-3A.cfg", "Potential mode = 1\nNumber of bins = 36\nParameter file = ./config/tsp1.par\n");
    std::string esp;
    for (int code = 0; code < 20; ++code)
        for (int n = 1; n <= 25; ++n)
            esp += arrResidueName[code] + " " + std::to_string(n) + " " +
                   numbers(27, [&](int b) { return 0.02 * (n - 10) * (code % 5 - 2) + 0.001 * b; }) + "\n";
    dir.write("config/esp_pkwel.par", esp);
    dir.write("config/new_esp.cfg", ModelText().text());
    // Helix, strands and loops, with low confidence on a few helix residues.
    const std::string pred = "CHHHHHHCCCCCCCCCCEEEEEEECCCCEEEEEEECCCCCCCCCCCHHHHHHHHHHCC";
    std::string conf;
    for (std::size_t i = 0; i < pred.size(); ++i) conf += pred[i] == 'H' && i % 4 == 0 ? '5' : '8';
    dir.write("bpti.horiz", "# PSIPRED HFORMAT\n\nConf: " + conf + "\nPred: " + pred + "\n");
    dir.write("bpti.psp", pspFile(58));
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


}  // namespace hbond_fixtures
