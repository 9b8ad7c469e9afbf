// Writers of the RIVO local term's input files (model, label file, "_local"
// feature file, fragment library) and decoys built from CA points.
#pragma once

#include <cmath>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "rivo_fixtures.h"
#include "rmsd.h"
#include "test_support.h"

namespace local_fixtures {

using rivo_fixtures::number;

const int kN = 100;  // fragment labels

struct LocalSizes {
    int gates = 2;
    int window = 3;
    int perPosition = 3;  // dim_one_pos, the bias included
    int features() const { return window * perPosition + 1; }
    int iGateStart() const { return kN * (kN + 1); }
    int gateWeightStart() const { return iGateStart() + kN * gates; }
    int weightCount() const { return gateWeightStart() + gates * features(); }
};

// Weights: transition(a, b) for label b after a (a = -1: first position),
// labelGate(k, g) and gateInput(g, f).
struct LocalWeights {
    explicit LocalWeights(const LocalSizes& sizes) : s(sizes), w(static_cast<std::size_t>(sizes.weightCount()), 0.0) {}
    double& transition(int a, int b) { return w[static_cast<std::size_t>((a + 1) * kN + b)]; }
    double& labelGate(int k, int g) { return w[static_cast<std::size_t>(s.iGateStart() + k * s.gates + g)]; }
    double& gateInput(int g, int f) { return w[static_cast<std::size_t>(s.gateWeightStart() + g * s.features() + f)]; }
    LocalSizes s;
    std::vector<double> w;
};

// Header lines (the seven sizes and a "weights:" marker), then the weights.
inline std::string localModelFile(const LocalWeights& m, const std::string& marker = "weights:") {
    std::ostringstream out;
    out << "num_params: " << m.s.weightCount() << "\n"
        << "num_gates: " << m.s.gates << "\n"
        << "num_gates2: 0\n"
        << "window_size: " << m.s.window << "\n"
        << "dim_features: " << m.s.features() << "\n"
        << "num_labels: " << kN << "\n"
        << "dim_one_pos: " << m.s.perPosition << "\n";
    if (!marker.empty()) out << marker << "\n";
    for (std::size_t k = 0; k < m.w.size(); ++k) out << number(m.w[k]) << ((k % 10 == 9) ? "\n" : " ");
    return out.str() + "\n";
}

inline std::string labelFile(int n = kN) {
    std::string text = "num_label: " + std::to_string(n) + "\n";
    for (int k = 0; k < n; ++k) text += std::to_string(k) + " L" + std::to_string(k) + "\n";
    return text;
}

// "L 0 name#" and L rows of perPosition - 1 values.
inline std::string localFeatureFile(int length, int perPosition, const std::function<double(int, int)>& value) {
    std::ostringstream out;
    out << length << " 0 local#\n";
    for (int p = 0; p < length; ++p) {
        for (int v = 0; v < perPosition - 1; ++v) out << " " << number(value(p, v));
        out << "\n";
    }
    return out.str();
}

typedef std::vector<std::vector<double>> Fragment;  // five points x, y, z

// Five CA points 3.8 A apart: bond angles theta (degrees) at points 1..3
// and dihedrals tau at the two inner bonds.
inline Fragment caFragment(double t1, double t2, double t3, double d1, double d2) {
    const double rad = std::acos(-1.0) / 180;
    Fragment p = {{0, 0, 0}, {3.8, 0, 0}};
    p.push_back({3.8 - 3.8 * std::cos(t1 * rad), 3.8 * std::sin(t1 * rad), 0});
    const double thetas[2] = {t2, t3}, taus[2] = {d1, d2};
    for (int k = 0; k < 2; ++k) {
        const std::vector<double>&a = p[k], &b = p[k + 1], &c = p[k + 2];
        double bc[3], ab[3], n[3], m[3];
        for (int i = 0; i < 3; ++i) bc[i] = c[i] - b[i], ab[i] = b[i] - a[i];
        const double lbc = std::sqrt(bc[0] * bc[0] + bc[1] * bc[1] + bc[2] * bc[2]);
        for (double& v : bc) v /= lbc;
        n[0] = ab[1] * bc[2] - ab[2] * bc[1], n[1] = ab[2] * bc[0] - ab[0] * bc[2], n[2] = ab[0] * bc[1] - ab[1] * bc[0];
        const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        for (double& v : n) v /= ln;
        m[0] = n[1] * bc[2] - n[2] * bc[1], m[1] = n[2] * bc[0] - n[0] * bc[2], m[2] = n[0] * bc[1] - n[1] * bc[0];
        const double th = thetas[k] * rad, ta = taus[k] * rad;
        const double d[3] = {-3.8 * std::cos(th), 3.8 * std::sin(th) * std::cos(ta), 3.8 * std::sin(th) * std::sin(ta)};
        std::vector<double> q(3);
        for (int i = 0; i < 3; ++i) q[i] = c[i] + d[0] * bc[i] + d[1] * m[i] + d[2] * n[i];
        p.push_back(q);
    }
    return p;
}

// 100 distinct fragments: f spreads its angles over the space.
inline std::vector<Fragment> distinctFragments() {
    std::vector<Fragment> out;
    for (int f = 0; f < kN; ++f)
        out.push_back(caFragment(85 + (f * 37) % 65, 85 + (f * 53) % 65, 85 + (f * 19) % 65, -180 + (f * 71) % 360,
                                 -180 + (f * 113) % 360));
    return out;
}

// The library file: 20 header lines, then per fragment a "*" separator and
// five point lines ("%8.3f" each, so no "-" stands fourth).
inline std::string libraryFile(const std::vector<Fragment>& fragments) {
    std::string text;
    for (int k = 0; k < 20; ++k) text += "header line " + std::to_string(k) + "\n";
    char line[128];
    for (std::size_t f = 0; f < fragments.size(); ++f) {
        text += "* fragment " + std::to_string(f) + "\n";
        for (const std::vector<double>& p : fragments[f]) {
            std::snprintf(line, sizeof line, "%8.3f %8.3f %8.3f\n", p[0], p[1], p[2]);
            text += line;
        }
    }
    return text;
}

// Points as the library holds them (rounded to the file's 3 decimals).
inline Fragment rounded(const Fragment& f) {
    Fragment out = f;
    for (auto& p : out)
        for (double& v : p) v = std::round(v * 1000) / 1000;
    return out;
}

// RMSD of two five-point lists (x, y, z each) by the structure model's
// superposition.
inline double modelRMSD(const double* a, const double* b) {
    double ca[15], cb[15];
    double* pa[5];
    double* pb[5];
    for (int k = 0; k < 15; ++k) ca[k] = a[k], cb[k] = b[k];
    for (int t = 0; t < 5; ++t) pa[t] = ca + 3 * t, pb[t] = cb + 3 * t;
    double result = kNoRMSD;
    RMSD(pa, pb, 5, &result);
    return result;
}

inline void flatten(const Fragment& f, double* out) {
    for (int t = 0; t < 5; ++t)
        for (int x = 0; x < 3; ++x) out[3 * t + x] = f[t][x];
}

// The fragment of least RMSD to each window of five consecutive points
// (positions 2 .. n - 3), found by trying every fragment.
inline std::vector<int> closestFragments(const std::vector<Fragment>& library, const std::vector<std::vector<double>>& ca) {
    std::vector<int> labels(ca.size(), -1);
    for (std::size_t i = 2; i + 2 < ca.size(); ++i) {
        double window[15];
        for (int t = 0; t < 5; ++t)
            for (int x = 0; x < 3; ++x) window[3 * t + x] = ca[i - 2 + t][x];
        double best = kNoRMSD;
        for (std::size_t f = 0; f < library.size(); ++f) {
            double points[15];
            flatten(rounded(library[f]), points);
            const double r = modelRMSD(points, window);
            if (r < best) best = r, labels[i] = static_cast<int>(f);
        }
    }
    return labels;
}

}  // namespace local_fixtures

#include "rivo_local.h"

namespace local_fixtures {

// Model, label and "_local" files in a temporary directory, loaded into a
// RIVOLocal from there; `err` keeps what the loading wrote.
class LoadedLocalModel {
public:
    LoadedLocalModel(const LocalWeights& weights, int length, const std::function<double(int, int)>& value,
                     const RivoProfile& profile = RivoProfile::strucscore())
        : model(profile) {
        dir.write("config/modelQVXo1SS.dat", localModelFile(weights));
        dir.write("config/qvx_label_SS_1.dat", labelFile());
        dir.write("f.pretag_local", localFeatureFile(length, weights.s.perPosition, value));
        rivo_fixtures::WorkingDirectory cwd(dir.path());
        // The streams' number formats outlive a test (the RIVO terms set
        // them for the rest of a run): start from the defaults.
        std::cerr << std::defaultfloat << std::setprecision(6);
        testing_support::CapturedStreams cap;
        model.Initialize("./config/modelQVXo1SS.dat", "./config/qvx_label_SS_1.dat", "f.pretag_local");
        err = cap.err();
    }
    testing_support::TempDir dir;
    RIVOLocal model;
    std::string err;
};

inline double logistic(double t) { return 1.0 / (1.0 + std::exp(-t)); }

// The label score of label k at position i, from the definition: window
// rows of the feature values (zeros past the ends, bias 1.0 per position,
// a final 1.0), logistic gates, label-gate weights.
inline double naiveLabelScore(LocalWeights& m, const std::function<double(int, int)>& value, int length, int i,
                              int k) {
    const int F = m.s.perPosition, h = m.s.window / 2;
    std::vector<double> row;
    for (int j = 0; j < m.s.window; ++j) {
        const int p = i + j - h;
        for (int v = 0; v < F; ++v) row.push_back(p < 0 || p >= length ? 0.0 : v == F - 1 ? 1.0 : value(p, v));
    }
    row.push_back(1.0);
    double score = 0.0;
    for (int g = 0; g < m.s.gates; ++g) {
        double s = 0.0;
        for (int f = 0; f < m.s.features(); ++f) s += row[static_cast<std::size_t>(f)] * m.gateInput(g, f);
        score += logistic(s) * m.labelGate(k, g);
    }
    return score;
}

}  // namespace local_fixtures

namespace local_fixtures {

// Every transition weight 0.5 and no gate weight: every label equally
// likely everywhere.
inline LocalWeights uniformModel() {
    LocalWeights m{LocalSizes()};
    for (int a = -1; a < kN; ++a)
        for (int b = 0; b < kN; ++b) m.transition(a, b) = 0.5;
    return m;
}

// The uniform model's energy of a label path over positions from .. to:
// each position contributes -ln((1/100) / bg[label]).
inline double uniformEnergy(const std::vector<int>& labels, int from, int to) {
    double e = 0.0;
    for (int t = from; t <= to; ++t) e += std::log(kN * localBackgroundFrequencies()[static_cast<std::size_t>(labels[t])]);
    return e;
}

// The local term's files in `dir`: library, model, labels and the
// "_local" companion of f.pretag over `length` positions.
inline void writeLocalTermFiles(const testing_support::TempDir& dir, const LocalWeights& m, int length) {
    dir.write("config/lib_100_z_5.txt", libraryFile(distinctFragments()));
    dir.write("config/modelQVXo1SS.dat", localModelFile(m));
    dir.write("config/qvx_label_SS_1.dat", labelFile());
    dir.write("f.pretag_local",
              localFeatureFile(length, m.s.perPosition, [](int p, int v) { return 0.1 * ((p + v) % 7); }));
}

}  // namespace local_fixtures
