// A RIVO model whose prediction is the same distribution for every pair,
// and the reference state of a sphere written from the textbook density, so
// that the pair energies can be worked out independently.
#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "band_ref.h"
#include "local_fixtures.h"
#include "record_builders.h"
#include "rivo_fixtures.h"
#include "rivo_model.h"
#include "rivo_profile.h"

namespace energy_fixtures {

using namespace rivo_fixtures;

// Weights that give every pair the label scores `scores`: with no feature
// and no link weight every hidden unit outputs 1/2, so label y scores
// 1/2 x (its weight on gate 0).
inline std::vector<double> constantScoreWeights(const ModelSizes& s, const std::vector<double>& scores) {
    std::vector<double> w(static_cast<std::size_t>(s.weightCount()), 0.0);
    for (int y = 0; y < s.labels; ++y) w[static_cast<std::size_t>(y * s.gates)] = 2 * scores[static_cast<std::size_t>(y)];
    return w;
}

inline std::vector<double> softmax(const std::vector<double>& scores) {
    double z = 0.0;
    for (double s : scores) z += std::exp(s);
    std::vector<double> p;
    for (double s : scores) p.push_back(std::exp(s) / z);
    return p;
}

// Label scores whose most likely label is 11 (the far one).
inline std::vector<double> risingScores() {
    std::vector<double> s;
    for (int y = 0; y < 12; ++y) s.push_back(0.15 * y);
    return s;
}

// Feature rows with the secondary-structure class `ss[p]` ('C', 'H' or
// 'E') at each position, and the neff value `neffColumn`.
inline FeatureValue secondaryStructure(const std::string& ss, double neffColumn = 1.0) {
    return [ss, neffColumn](int p, int v) -> double {
        if (v == 3) return neffColumn;
        if (v > 3) return 0.0;
        const char c = ss[static_cast<std::size_t>(p) % ss.size()];
        const int cls = c == 'H' ? 1 : c == 'E' ? 2 : 0;
        return v == cls ? 0.8 : 0.1;
    };
}

// Expected radius of gyration of an L-residue protein.
inline double expectedRadius(int L) { return 2.2 * std::pow(static_cast<double>(L), 0.38); }

// The distance r between two random points of a sphere of radius R has the
// density 3 r^2 / R^3 - 9 r^3 / (4 R^4) + 3 r^5 / (16 R^6) and the
// distribution r^3 / R^3 - 9 r^4 / (16 R^4) + r^6 / (32 R^6).  A sphere
// with radius of gyration rg has R = rg sqrt(5/3).
inline double sphereLogReference(double d, double cutoff, double rg) {
    const double R = rg * std::sqrt(5.0 / 3.0);
    if (d > cutoff) {
        const double c = cutoff;
        return std::log(1 - (std::pow(c / R, 3) - 9 * std::pow(c, 4) / (16 * std::pow(R, 4)) +
                             std::pow(c, 6) / (32 * std::pow(R, 6))));
    }
    return std::log(3 * d * d / std::pow(R, 3) - 9 * std::pow(d, 3) / (4 * std::pow(R, 4)) +
                    3 * std::pow(d, 5) / (16 * std::pow(R, 6)));
}

// The CA-CA reference distance of the decoy loop's sub-functions (not 3):
// whole angstroms, 4 below 4 A, 15.4 from 15 A.
inline double referenceDistance(double d) { return d >= 15 ? 15.4 : d < 4 ? 4.0 : std::floor(d); }

inline double pairCutoff(int L) { return L < 70 ? 14.2 : L <= 89 ? 14.4 : L <= 119 ? 15.2 : 14.8; }
inline double backboneCutoff(int L) { return L < 70 ? 14.0 : L <= 94 ? 14.6 : 15.2; }

inline int distanceLabelOf(double d) {
    if (d > 2 && d < 5) return 0;
    if (d >= 5 && d < 15) return static_cast<int>(d) - 4;
    return 11;
}

// ln of the built-in reference of label y at separation sep (6 .. 21).
inline double bandLogReference(int L, int sep, int y) {
    const int band = L <= 65 ? 0 : L <= 119 ? 1 : L <= 199 ? 2 : 3;
    return std::log(bandReferenceTable(band)[static_cast<std::size_t>(sep - 6)][static_cast<std::size_t>(y)]);
}

struct Point {
    double x, y, z;
};

inline double dist(const Point& a, const Point& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// A compact chain: CA atoms 3.8 A apart inside a ball of radius 11, none
// closer than 4 A to an earlier one, so the pairs spread over all labels.
inline std::vector<Point> compactChain(int n, unsigned seed) {
    Lcg rng(seed);
    std::vector<Point> ca = {{0, 0, 0}};
    int failures = 0;
    for (long attempt = 0; static_cast<int>(ca.size()) < n; ++attempt) {
        if (attempt > 10000000) throw std::logic_error("no compact chain");
        // A walk that has run into a corner steps back.
        if (failures > 200 && ca.size() > 1) {
            ca.pop_back();
            failures = 0;
        }
        const double u = rng.next(-1, 1), phi = rng.next(0, 6.283185307179586);
        const double s = std::sqrt(1 - u * u);
        const Point& last = ca.back();
        const Point next = {last.x + 3.8 * s * std::cos(phi), last.y + 3.8 * s * std::sin(phi), last.z + 3.8 * u};
        bool clash = std::sqrt(next.x * next.x + next.y * next.y + next.z * next.z) > 11;
        for (std::size_t k = 0; k + 1 < ca.size(); ++k) clash = clash || dist(ca[k], next) < 4.0;
        if (clash) {
            ++failures;
            continue;
        }
        ca.push_back(next);
        failures = 0;
    }
    // To the 3 decimals of a PDB file, so that a decoy written there and
    // read back has these very points.
    for (Point& p : ca) p = {std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000, std::round(p.z * 1000) / 1000};
    return ca;
}

// Backbone atoms of a residue: offsets from its CA.
const Point kN = {-1.0, 0.8, -0.5}, kC = {1.2, -0.4, 0.3}, kO = {1.0, 1.5, 0.8};
inline Point plus(const Point& a, const Point& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

// ALA residues with N, CA, C and O, numbered from 1 (seq = index).
inline std::vector<RESIDUE> decoyOf(const std::vector<Point>& ca) {
    std::vector<RESIDUE> residues;
    for (std::size_t r = 0; r < ca.size(); ++r) {
        auto at = [&](const char* name, const Point& p) { return testing_support::atomAt(name, p.x, p.y, p.z); };
        residues.push_back(testing_support::residueOf("ALA", {at("N", plus(ca[r], kN)), at("CA", ca[r]), at("C", plus(ca[r], kC)),
                                             at("O", plus(ca[r], kO))}));
        residues.back().seq = static_cast<int>(r);
    }
    return residues;
}

// The decoy as PDB text: ALA residues numbered from `firstNumber` (1 by
// default) with N, CA, C, O.
inline std::string pdbOf(const std::vector<Point>& ca, int firstNumber = 1) {
    std::string text;
    int serial = 0;
    for (std::size_t r = 0; r < ca.size(); ++r) {
        const std::pair<const char*, Point> atoms[4] = {
            {"N", plus(ca[r], kN)}, {"CA", ca[r]}, {"C", plus(ca[r], kC)}, {"O", plus(ca[r], kO)}};
        for (const auto& atom : atoms)
            text += testing_support::pdbAtom(++serial, atom.first, "ALA", 'A', static_cast<int>(r) + firstNumber, atom.second.x,
                                             atom.second.y, atom.second.z);
    }
    return text + "END\n";
}

inline double radius(const std::vector<Point>& ca) {
    double s = 0.0;
    for (std::size_t i = 0; i < ca.size(); ++i)
        for (std::size_t j = 0; j < i; ++j) s += dist(ca[i], ca[j]) * dist(ca[i], ca[j]);
    return std::sqrt(s / (ca.size() * (ca.size() - 1.0)));
}

// Factor of the composition rule for a pair in label y of a protein of L
// residues (at most 145, where the rule applies), every pair decoded to
// label 11: no pair is decoded to 0 .. 10, so every ratio of the rule is 0.
inline int ruleFactor(int L, int y) {
    if (L > 145) throw std::logic_error("no composition rule worked out beyond 145 residues");
    switch (y) {
        case 1:
        case 2: return L <= 44 ? -1 : 1;
        case 5:
        case 6:
        case 7: return L <= 49 ? -1 : 0;
        case 8:
        case 9: return L <= 45 ? -1 : 0;
        case 10: return L <= 59 ? 0 : 1;
        case 11: return L >= 46 && L <= 89 ? -1 : 1;
        default: return 0;  // labels 0, 3 and 4
    }
}

// The backbone-atom table: ALA-ALA O-CA, O-O and N-O hold 2 + t percent in
// bin t for every label, so a filled pair's probability is (2 + t) / 100.
inline std::string condTable() {
    auto f = [](int, int t) { return 2.0 + t; };
    return condAllAtomLine(0, 2, 0, 0, f) + condAllAtomLine(0, 2, 0, 2, f) + condAllAtomLine(0, 3, 0, 2, f);
}

// cond_all_atomCa1 lines whose values depend on both residue types and both
// atom kinds, for every pair of the residue types given (ALA 0, GLY 7, LEU 10
// ...), the six kind pairs of the conditional sum.
inline std::string typedCondTable(const std::vector<int>& types) {
    std::string text;
    const int kinds[6][2] = {{2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}, {3, 2}};
    for (int a : types)
        for (int b : types)
            for (const auto& k : kinds)
                text += condAllAtomLine(a, k[0], b, k[1], [&](int r, int c) {
                    return 0.5 + (a * 3 + b * 5 + k[0] + 2 * k[1] + r * 7 + c) % 13;
                });
    return text;
}

// The files of a strucscore -e RIVO run in `dir`: a configuration with the
// `modelType` line ("" for an untyped model), the model predicting
// risingScores() for every pair, a feature file "f.pretag" of `rows` rows
// with secondary structure `ss` and neff column `neffColumn`, the backbone
// table `cond`, and the uniform RIVO local model's files of as many rows.
inline void writeConstantModelRun(const testing_support::TempDir& dir, int rows, const std::string& modelType = "",
                                  const std::string& ss = "C", double neffColumn = 1.0,
                                  const std::string& cond = condTable()) {
    dir.write("config/rivo.cfg", config("./config/model.dat", modelType));
    dir.write("config/model.dat", modelFile(ModelSizes(), constantScoreWeights(ModelSizes(), risingScores())));
    dir.write("f.pretag", featureFile(rows, ModelSizes().perPosition, secondaryStructure(ss, neffColumn)));
    dir.write("config/cond_all_atomCa1", cond);
    local_fixtures::writeLocalTermFiles(dir, local_fixtures::uniformModel(), rows);
}

struct Scenario {
    const RivoProfile* profile;
    int length;
    int modelType;
    std::string ss;
};

// How a test names a scenario (for GoogleTest's messages).
inline void PrintTo(const Scenario& c, std::ostream* out) {
    *out << (c.profile == &RivoProfile::rivoscore() ? "rivoscore" : "strucscore") << ", " << c.length
         << " residues, model type " << c.modelType << ", secondary structure " << c.ss;
}

// What the energy must be, pair by pair.
struct Expected {
    double pairSum = 0.0, condSum = 0.0;
    std::vector<double> residueSums;
};

// `unknown`: residues of no known type (UNK): their pairs get no CA-CA
// energy, and their backbone-atom pairs, without marginals, the reference
// term alone.
inline Expected expectedEnergy(const Scenario& c, const std::vector<Point>& ca, const std::vector<int>& unknown = {}) {
    auto isUnknown = [&](int i) { return std::find(unknown.begin(), unknown.end(), i) != unknown.end(); };
    const int L = c.length, n = static_cast<int>(ca.size());
    const std::vector<double> p = softmax(risingScores());
    const bool rivoscore = c.profile == &RivoProfile::rivoscore();
    const bool typed = c.modelType != kModelTypeUnset;
    auto coil = [&](int i) { return c.ss[static_cast<std::size_t>(i) % c.ss.size()] == 'C'; };
    Expected e;
    e.residueSums.assign(static_cast<std::size_t>(n), 0.0);
    const int H = 6;  // sub-function 4, at most 84 residues
    for (int i = 0; i < n; ++i)
        for (int j = i + H; j < n; ++j) {
            // The prediction lists pairs 12 apart or more.
            if (j - i < 12) continue;
            if (c.modelType == kAlignment && (coil(i) || coil(j))) continue;
            if (isUnknown(i) || isUnknown(j)) continue;
            const double d = dist(ca[i], ca[j]);
            const int y = distanceLabelOf(d);
            const double ref = j - i <= 21 ? bandLogReference(L, j - i, y)
                                           : sphereLogReference(referenceDistance(d), pairCutoff(L), expectedRadius(L));
            double E = std::min(-std::log(p[y]) + ref, 2.0);
            if (rivoscore && !typed && d >= 16)
                E = E >= 0 ? (d < 18 ? E * 1.02 : d < 22 ? E * 1.05 : E * 1.1) : (d < 18 ? E / 10 : d < 25 ? E / 20 : 0.01);
            else if (typed)
                E *= ruleFactor(L, y);
            e.pairSum += E;
            e.residueSums[static_cast<std::size_t>(i)] += E;
        }
    if (n <= 44 || c.modelType == kAlignment || (rivoscore && !typed)) return e;
    // Typed models, every pair decoded far: none in 5 .. 7 drops bins 7 .. 11,
    // none in 0 .. 4 or 7 .. 10 drops bin 25 up to 75 residues.
    if (typed && L > 75) throw std::logic_error("backbone bins of typed models worked out up to 75 residues");
    const double rg = radius(ca);
    std::vector<double> condSums(static_cast<std::size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = i + 12; j < n; ++j) {
            // N, CA and O of i against O of j; O of i against CA and O of j.
            const Point oi = plus(ca[i], kO), oj = plus(ca[j], kO);
            const std::pair<Point, Point> atoms[4] = {
                {plus(ca[i], kN), oj}, {ca[i], oj}, {oi, ca[j]}, {oi, oj}};
            for (const auto& pair : atoms) {
                const double d = dist(pair.first, pair.second);
                if (d < 2.5) continue;
                const int t = std::min(static_cast<int>(2 * (d - 2.5)), 25);
                // Typed models keep bins 2 .. 4 alone (bins 0, 1, 5, 6 and
                // 12 .. 24 are always dropped).
                if (typed && !(t >= 2 && t <= 4)) continue;
                const double marginal = isUnknown(i) || isUnknown(j) ? 0.0 : std::log((2.0 + t) / 100);
                const double I = sphereLogReference(d > 15 ? 15.4 : d, backboneCutoff(L), rg) - marginal;
                const double E = (I > 2.0 || t == 0) ? 2.0 : I;
                e.condSum += E;
                condSums[static_cast<std::size_t>(i)] += E;
            }
        }
    e.residueSums = condSums;  // the conditional sum replaces the pair sum
    return e;
}

}  // namespace energy_fixtures
