// Writers of small RIVO input files in the formats the model reads, a
// second, naive evaluation of the model to check the inference against, and
// a scoped change of the working directory (the model reads its tables
// from ./config/).
#pragma once

#include <unistd.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "rivo_model.h"
#include "sequence.h"
#include "test_support.h"

namespace rivo_fixtures {

struct ModelSizes {
    int gates = 2;        // G
    int gates2 = 3;       // H
    int window = 3;       // w
    int perPosition = 5;  // F (dim_one_pos)
    int labels = 12;      // Y
    int hw() const { return window / 2; }
    int features() const { return 2 * hw() + 2 * window * perPosition + 4; }  // D
    int weightCount() const { return gates * (gates2 + labels) + gates2 * features(); }
    int ifs() const { return gates * (gates2 + labels); }
    int gateLinkStart() const { return gates * labels; }
};

inline std::string number(double v) {
    std::ostringstream out;
    out.precision(17);
    out << v;
    return out.str();
}

// The header lines of a model file (eight lines: the seven sizes and a
// last key), then the weights, ten to a line.
inline std::string modelHeader(const ModelSizes& s, int headerParams = -1) {
    std::ostringstream out;
    out << "num_params: " << (headerParams < 0 ? s.weightCount() : headerParams) << "\n"
        << "num_gates: " << s.gates << "\n"
        << "num_gates2: " << s.gates2 << "\n"
        << "window_size: " << s.window << "\n"
        << "dim_features: " << s.features() << "\n"
        << "num_labels: " << s.labels << "\n"
        << "dim_one_pos: " << s.perPosition << "\n"
        << "trained: 1\n";
    return out.str();
}

inline std::string modelFile(const ModelSizes& s, const std::vector<double>& weights, int headerParams = -1) {
    std::string text = modelHeader(s, headerParams);
    for (std::size_t k = 0; k < weights.size(); ++k) text += number(weights[k]) + ((k % 10 == 9) ? "\n" : " ");
    return text + "\n";
}

// Deterministic values in [lo, hi).
class Lcg {
public:
    explicit Lcg(unsigned seed) : state_(seed) {}
    double next(double lo, double hi) {
        state_ = state_ * 1103515245u + 12345u;
        return lo + (hi - lo) * ((state_ >> 8) & 0xFFFF) / 65536.0;
    }

private:
    unsigned state_;
};

inline std::vector<double> randomWeights(const ModelSizes& s, unsigned seed, double scale = 1.0) {
    Lcg rng(seed);
    std::vector<double> w(static_cast<std::size_t>(s.weightCount()));
    for (double& v : w) v = rng.next(-scale, scale);
    return w;
}

// Feature value v (0 .. F-2) of position p.
typedef std::function<double(int p, int v)> FeatureValue;

// "L 0 name#" and L rows of F - 1 values.
inline std::string featureFile(int length, int perPosition, const FeatureValue& value,
                               const std::string& name = "T1") {
    std::ostringstream out;
    out << length << " 0 " << name << "#\n";
    for (int p = 0; p < length; ++p) {
        for (int v = 0; v < perPosition - 1; ++v) out << " " << number(value(p, v));
        out << "\n";
    }
    return out.str();
}

inline FeatureValue randomFeatures(unsigned seed) {
    return [seed](int p, int v) {
        Lcg rng(seed + 7919u * static_cast<unsigned>(p) + 104729u * static_cast<unsigned>(v));
        rng.next(0, 1);
        return rng.next(0.0, 1.0);
    };
}

inline std::string config(const std::string& modelPath, const std::string& extra = "") {
    return "Parameter file = " + modelPath + "\n" + extra;
}

// The model evaluated from its definition, without any cache: features of
// a pair, the two logistic layers, the label scores and log Z.
struct NaiveModel {
    ModelSizes s;
    std::vector<double> w;
    std::vector<std::vector<double>> rows;  // L rows of F values (bias included)

    NaiveModel(const ModelSizes& sizes, const std::vector<double>& weights, int length, const FeatureValue& value)
        : s(sizes), w(weights) {
        for (int p = 0; p < length; ++p) {
            std::vector<double> row;
            for (int v = 0; v < s.perPosition - 1; ++v) row.push_back(value(p, v));
            row.push_back(1.0);
            rows.push_back(row);
        }
    }

    int length() const { return static_cast<int>(rows.size()); }

    std::vector<double> pairFeatures(int i, int j) const {
        const int hw = s.hw(), F = s.perPosition, L = length();
        std::vector<double> x;
        for (int a = 0; a < hw; ++a) x.push_back(a == i ? 1.0 : 0.0);
        for (int a = hw; a < 2 * hw; ++a) x.push_back(L - j == 2 * hw - a ? 1.0 : 0.0);
        for (int centre : {i, j})
            for (int q = 0; q < s.window; ++q) {
                const int p = centre - hw + q;
                for (int v = 0; v < F; ++v) x.push_back(p < 0 || p >= L ? 0.0 : rows[p][v]);
            }
        const double rg = 2.2 * std::pow(static_cast<double>(L), 0.38);
        x.push_back(1.0);
        x.push_back(rg / 10);
        x.push_back(std::abs(j - i));
        x.push_back(std::fabs(j - i + 1e-6) / L);
        if (static_cast<int>(x.size()) != s.features()) throw std::logic_error("naive feature layout");
        return x;
    }

    std::vector<double> scores(int i, int j) const {
        const std::vector<double> x = pairFeatures(i, j);
        const int D = s.features(), H = s.gates2, G = s.gates;
        std::vector<double> second(static_cast<std::size_t>(H));
        for (int h = 0; h < H; ++h) {
            double t = 0.0;
            for (int a = 0; a < D; ++a) t += w[s.ifs() + h * D + a] * x[a];
            second[h] = 1.0 / (1.0 + std::exp(-t));
        }
        std::vector<double> first(static_cast<std::size_t>(G));
        for (int g = 0; g < G; ++g) {
            double t = 0.0;
            for (int h = 0; h < H; ++h) t += w[s.gateLinkStart() + g * H + h] * second[h];
            first[g] = 1.0 / (1.0 + std::exp(-t));
        }
        std::vector<double> out(static_cast<std::size_t>(s.labels));
        for (int y = 0; y < s.labels; ++y)
            for (int g = 0; g < G; ++g) out[y] += first[g] * w[y * G + g];
        return out;
    }

    std::vector<double> probabilities(int i, int j) const {
        std::vector<double> f = scores(i, j);
        double z = 0.0;
        for (double v : f) z += std::exp(v);
        for (double& v : f) v = std::exp(v) / z;
        return f;
    }
};

// Changes the working directory for its lifetime.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::string& dir) {
        char buffer[4096];
        if (!::getcwd(buffer, sizeof buffer)) throw std::runtime_error("getcwd");
        previous_ = buffer;
        if (::chdir(dir.c_str()) != 0) throw std::runtime_error("chdir " + dir);
    }
    ~WorkingDirectory() {
        if (::chdir(previous_.c_str()) != 0) std::abort();
    }
    WorkingDirectory(const WorkingDirectory&) = delete;
    WorkingDirectory& operator=(const WorkingDirectory&) = delete;

private:
    std::string previous_;
};

// The configuration "config/rivo.cfg", the model "config/model.dat" and
// the feature file "f.pretag" in a temporary directory.
struct RivoFiles {
    RivoFiles(const ModelSizes& sizes, const std::vector<double>& weights, int length, const FeatureValue& value,
              const std::string& extraConfig = "") {
        dir.write("config/rivo.cfg", config("./config/model.dat", extraConfig));
        dir.write("config/model.dat", modelFile(sizes, weights));
        dir.write("f.pretag", featureFile(length, sizes.perPosition, value));
    }
    testing_support::TempDir dir;
};

// A cond_all_atomCa1 line for (a, sa, b, sb) with value(r, c) at label r, bin c.
inline std::string condAllAtomLine(int a, int sa, int b, int sb, const std::function<double(int, int)>& value) {
    std::ostringstream out;
    out << a << " " << sa << " " << b << " " << sb;
    for (int r = 0; r < 12; ++r)
        for (int c = 0; c < 26; ++c) out << " " << number(value(r, c));
    return out.str() + "\n";
}

// A model and a feature file written into a temporary directory and loaded
// from there (with any further files given, such as the tables).
class LoadedModel {
public:
    LoadedModel(const ModelSizes& sizes, const std::vector<double>& weights, int length, const FeatureValue& value,
                const RivoProfile& profile = RivoProfile::strucscore(),
                const std::vector<std::pair<std::string, std::string>>& moreFiles = {})
        : files(sizes, weights, length, value), model(profile) {
        for (const auto& file : moreFiles) files.dir.write(file.first, file.second);
        WorkingDirectory cwd(files.dir.path());
        testing_support::CapturedStreams cap;
        model.Initialize("./config/rivo.cfg", "f.pretag");
    }
    SEQUENCE& seq() { return *model.sequence; }

    // Runs a prediction and returns what it wrote on standard output.
    std::string predict(int subFunction) {
        testing_support::CapturedStreams cap;
        seq().PredictDistances(subFunction);
        err = cap.err();
        return cap.out();
    }

    double probability(int y, int k) { return std::exp(seq().forward(y, k) - seq().logZ(k)); }

    RivoFiles files;
    RIVO model;
    std::string err;
};

}  // namespace rivo_fixtures
