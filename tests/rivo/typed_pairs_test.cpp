// The RIVO energy of decoys with two residue types, a backbone-atom table
// that tells (type a, type b) from (b, a), residues without CA and coil
// residues under the template-based model, summed pair by pair here.
//
// Each residue pair's backbone cache is filled with the pair's residue
// types, first residue first: swapped, an ALA-LEU pair reads the LEU-ALA
// values (1a5z_A of the examples: 523.270 instead of 523.275), which no
// table of one residue type can show.  A pair the template-based model
// leaves out as coil gets no CA-CA energy and no cache fill, with or
// without its CA; its backbone-atom pairs then score the reference term
// alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iomanip>
#include <set>
#include <tuple>

#include "energy_fixtures.h"
#include "scoring_by_rivo.h"

using namespace energy_fixtures;
using testing_support::CapturedStreams;

namespace {

const int kLength = 50;  // over 44: the conditional sum runs; at most 75 for typed models
const int kALA = 0, kLEU = 10;
// Atom kinds of the backbone table.
const int kKindCA = 0, kKindO = 2, kKindN = 3;

// The table's value for residue type a with atom kind sa against type b
// with kind sb, label r, bin c, in percent.  The file stores every line
// for both orders of its residue-atom pairs, so a value belongs to the
// unordered pair {(a, sa), (b, sb)}; ALA's O against LEU's CA and LEU's O
// against ALA's CA are different pairs with different values.
double tableValue(int a, int sa, int b, int sb, int r, int c) {
    if (std::make_pair(a, sa) > std::make_pair(b, sb)) {
        std::swap(a, b);
        std::swap(sa, sb);
    }
    return 0.5 + (3 * a + 5 * sa + 7 * b + 11 * sb + 7 * r + c) % 13;
}

// Lines for every residue-atom pair the conditional sum reads (an O
// against CA, CB or O; CA, CB or N against an O) of ALA and LEU, each
// unordered pair once.
std::string asymmetricTable() {
    const int kinds[6][2] = {{2, 0}, {2, 1}, {2, 2}, {0, 2}, {1, 2}, {3, 2}};
    std::set<std::tuple<int, int, int, int>> written;
    std::string text;
    for (int a : {kALA, kLEU})
        for (int b : {kALA, kLEU})
            for (const auto& k : kinds) {
                std::tuple<int, int, int, int> key(a, k[0], b, k[1]);
                if (std::make_pair(a, k[0]) > std::make_pair(b, k[1])) key = std::make_tuple(b, k[1], a, k[0]);
                if (!written.insert(key).second) continue;
                const int ta = std::get<0>(key), sa = std::get<1>(key), tb = std::get<2>(key), sb = std::get<3>(key);
                text += condAllAtomLine(ta, sa, tb, sb, [&](int r, int c) { return tableValue(ta, sa, tb, sb, r, c); });
            }
    return text;
}

struct Decoy {
    std::vector<Point> ca;
    std::vector<int> types;
    std::vector<bool> hasCA;
};

// Residue i: LEU when i % 3 == 1, else ALA; N, CA (unless left out), C, O.
Decoy makeDecoy(unsigned seed, const std::vector<int>& withoutCA) {
    Decoy d;
    d.ca = compactChain(kLength, seed);
    for (int i = 0; i < kLength; ++i) {
        d.types.push_back(i % 3 == 1 ? kLEU : kALA);
        d.hasCA.push_back(std::find(withoutCA.begin(), withoutCA.end(), i) == withoutCA.end());
    }
    return d;
}

std::vector<RESIDUE> residuesOf(const Decoy& d) {
    std::vector<RESIDUE> residues;
    for (int i = 0; i < kLength; ++i) {
        auto at = [](const char* name, const Point& p) { return testing_support::atomAt(name, p.x, p.y, p.z); };
        std::vector<ATOM> atoms = {at("N", plus(d.ca[i], energy_fixtures::kN))};
        if (d.hasCA[i]) atoms.push_back(at("CA", d.ca[i]));
        atoms.push_back(at("C", plus(d.ca[i], kC)));
        atoms.push_back(at("O", plus(d.ca[i], energy_fixtures::kO)));
        residues.push_back(testing_support::residueOf(d.types[i] == kLEU ? "LEU" : "ALA", atoms));
        residues.back().seq = i;
    }
    return residues;
}

// The same decoy as a "simple" file (PDB columns), without the CA lines
// of the residues that lack it.
std::string simpleFileOf(const Decoy& d) {
    std::string text;
    int serial = 0;
    for (int i = 0; i < kLength; ++i) {
        const std::string name = d.types[i] == kLEU ? "LEU" : "ALA";
        const std::pair<const char*, Point> atoms[4] = {{"N", plus(d.ca[i], energy_fixtures::kN)},
                                                        {"CA", d.ca[i]},
                                                        {"C", plus(d.ca[i], kC)},
                                                        {"O", plus(d.ca[i], energy_fixtures::kO)}};
        for (const auto& atom : atoms) {
            if (!d.hasCA[i] && std::string(atom.first) == "CA") continue;
            text += testing_support::pdbAtom(++serial, atom.first, name, 'A', i + 1, atom.second.x, atom.second.y,
                                             atom.second.z);
        }
    }
    return text + "END\n";
}

struct Case {
    const char* what;
    int modelType;
    std::string ss;
    std::vector<int> withoutCA;
};

// How GoogleTest names a case in its messages.
void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

std::string modelTypeLine(int type) {
    return type == kTemplateBased ? "MODEL_TYPE = TEMPLATED_BASED\n" : type == kFreeModeling ? "MODEL_TYPE = FREE_MODELING\n" : "";
}

struct Sums {
    double pair = 0.0, cond = 0.0;
    // What filling the cache of the pairs left out as coil would add.
    double coilFillChange = 0.0;
    // What reading (b, a) for every mixed pair would add.
    double swapChange = 0.0;
};

// The energy worked out pair by pair, for the constant model (every pair
// predicted 12 apart or more with the distribution of risingScores(),
// every pair decoded to the far label).
Sums expectedSums(const Case& c, const Decoy& d) {
    const std::vector<double> p = softmax(risingScores());
    const bool typed = c.modelType != kModelTypeUnset;
    auto coil = [&](int i) { return c.ss[static_cast<std::size_t>(i) % c.ss.size()] == 'C'; };
    auto leftOut = [&](int i, int j) { return c.modelType == kTemplateBased && (coil(i) || coil(j)); };
    Sums s;
    for (int i = 0; i < kLength; ++i)
        for (int j = i + 12; j < kLength; ++j) {
            if (leftOut(i, j) || !d.hasCA[i] || !d.hasCA[j]) continue;
            const double dd = dist(d.ca[i], d.ca[j]);
            const int y = distanceLabelOf(dd);
            const double ref = j - i <= 21 ? bandLogReference(kLength, j - i, y)
                                           : sphereLogReference(referenceDistance(dd), pairCutoff(kLength),
                                                                expectedRadius(kLength));
            double E = std::min(-std::log(p[y]) + ref, 2.0);
            if (typed) E *= ruleFactor(kLength, y);
            s.pair += E;
        }

    std::vector<Point> present;
    for (int i = 0; i < kLength; ++i)
        if (d.hasCA[i]) present.push_back(d.ca[i]);
    const double rg = radius(present);
    // ln of the label-weighted table value; 0 for a pair whose cache is empty.
    auto marginal = [&](int a, int sa, int b, int sb, int t) {
        double q = 0.0;
        for (int y = 0; y < 12; ++y) q += p[y] * tableValue(a, sa, b, sb, y, t) / 100;
        return std::log(q);
    };
    auto energy = [&](double ref, double v, int t) {
        const double I = ref - v;
        return (I > 2.0 || t == 0) ? 2.0 : I;
    };
    for (int i = 0; i < kLength; ++i)
        for (int j = i + 12; j < kLength; ++j) {
            std::vector<std::pair<int, Point>> A = {{kKindN, plus(d.ca[i], energy_fixtures::kN)}, {kKindO, plus(d.ca[i], energy_fixtures::kO)}};
            std::vector<std::pair<int, Point>> B = {{kKindN, plus(d.ca[j], energy_fixtures::kN)}, {kKindO, plus(d.ca[j], energy_fixtures::kO)}};
            if (d.hasCA[i]) A.push_back({kKindCA, d.ca[i]});
            if (d.hasCA[j]) B.push_back({kKindCA, d.ca[j]});
            for (const auto& a : A)
                for (const auto& b : B) {
                    const bool scored = (a.first == kKindO && (b.first == kKindCA || b.first == kKindO)) ||
                                        ((a.first == kKindCA || a.first == kKindN) && b.first == kKindO);
                    if (!scored) continue;
                    const double dd = dist(a.second, b.second);
                    if (dd < 2.5) continue;
                    const int t = std::min(static_cast<int>(2 * (dd - 2.5)), 25);
                    // Typed models, every pair decoded far: bins 2 .. 4 alone.
                    if (typed && !(t >= 2 && t <= 4)) continue;
                    const double ref = sphereLogReference(dd > 15 ? 15.4 : dd, backboneCutoff(kLength), rg);
                    const double filled = energy(ref, marginal(d.types[i], a.first, d.types[j], b.first, t), t);
                    const double swapped = energy(ref, marginal(d.types[j], a.first, d.types[i], b.first, t), t);
                    if (leftOut(i, j)) {
                        s.cond += energy(ref, 0.0, t);
                        s.coilFillChange += filled - energy(ref, 0.0, t);
                    } else {
                        s.cond += filled;
                        s.swapChange += swapped - filled;
                    }
                }
        }
    return s;
}

// Coil at every fourth and fifth residue of nine, helix and strand between.
const std::string kMixedSS = "HHHCCEEEE";
// Residues without CA: coil ones (3, 12, 21 and 31 in kMixedSS) and 26 (strand).
const std::vector<int> kWithoutCA = {3, 12, 21, 26, 31};

class RivoTypedPairs : public ::testing::TestWithParam<Case> {};

TEST_P(RivoTypedPairs, EnergyIsTheSumOverThePairsWithTheirTypesInOrder) {
    const Case c = GetParam();
    testing_support::TempDir dir;
    writeConstantModelRun(dir, kLength, modelTypeLine(c.modelType), c.ss, 1.0, asymmetricTable());
    ScoringByRIVO term;
    {
        rivo_fixtures::WorkingDirectory cwd(dir.path());
        CapturedStreams quiet;
        term.Init("./config/rivo.cfg", "f.pretag");
    }
    ASSERT_EQ(term.modelType, c.modelType);
    const Decoy d = makeDecoy(41, c.withoutCA);
    std::vector<RESIDUE> residues = residuesOf(d);
    term.startResidue = 1;
    double energy;
    {
        CapturedStreams quiet;
        energy = term.evaluate(residues, 0, -1);
    }
    std::cout << std::defaultfloat << std::setprecision(6);
    std::cerr << std::defaultfloat << std::setprecision(6);

    const Sums s = expectedSums(c, d);
    const double expected = 0.2 * 0.075 * s.pair + 0.0015 * s.cond;
    EXPECT_NEAR(energy, expected, 1e-6 * (1 + std::fabs(expected))) << c.what;
    // The case tells the faults it is about from the right energy.
    EXPECT_GT(std::fabs(0.0015 * s.swapChange), 1e-4) << c.what;
    if (c.modelType == kTemplateBased) {
        EXPECT_GT(std::fabs(0.0015 * s.coilFillChange), 1e-4) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RivoTypedPairs,
    ::testing::Values(Case{"untyped model, every CA", kModelTypeUnset, "C", {}},
                      Case{"untyped model, residues without CA", kModelTypeUnset, kMixedSS, kWithoutCA},
                      Case{"free modelling, residues without CA", kFreeModeling, kMixedSS, kWithoutCA},
                      Case{"template-based, every CA", kTemplateBased, kMixedSS, {}},
                      Case{"template-based, coil residues without CA", kTemplateBased, kMixedSS, kWithoutCA}),
    [](const ::testing::TestParamInfo<Case>& info) { return "case" + std::to_string(info.index); });

// The same through the program, from a "simple" decoy whose coil residues
// lack their CA lines (the "simple" reader keeps such a residue, with its
// N, C and O).
TEST(RivoTypedPairsRun, SimpleDecoyWithoutSomeCALinesUnderTheTemplateBasedModel) {
    const Case c{"template-based, coil residues without CA", kTemplateBased, kMixedSS, kWithoutCA};
    testing_support::TempDir dir;
    writeConstantModelRun(dir, kLength, modelTypeLine(c.modelType), c.ss, 1.0, asymmetricTable());
    const Decoy d = makeDecoy(41, c.withoutCA);
    dir.write("d.simple", simpleFileOf(d));
    const testing_support::RunResult r =
        testing_support::runStrucscore({"-p", "simple", "-e", "RIVO", "-A", "f.pretag", "d.simple"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const std::size_t at = r.err.find(" DPN energy=");
    ASSERT_NE(at, std::string::npos) << r.err;
    char* end = nullptr;
    const double pair = std::strtod(r.err.c_str() + at + 12, &end);
    ASSERT_EQ(std::string(end, 10), "; energyB=") << r.err;
    const double cond = std::strtod(end + 10, nullptr);
    const Sums s = expectedSums(c, d);
    // Printed with 4 decimals.
    EXPECT_NEAR(pair, 0.2 * 0.075 * s.pair, 6e-5) << r.err;
    EXPECT_NEAR(cond, 0.0015 * s.cond, 6e-5) << r.err;
    EXPECT_GT(std::fabs(0.0015 * s.coilFillChange), 2e-4);
}

}  // namespace
