// The per-pair entries of the orientation sums: every way of computing them
// this machine runs, against a pair-by-pair computation written here from
// the table layout, on ragged pair counts, atoms with and without vectors,
// cosines on the bin thresholds and at the edge of the range message, and
// NaN and infinite geometry.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "orientation_terms.h"
#include "test_support.h"

using namespace dfire_orientation;
using testing_support::CapturedStreams;

namespace {

struct Atom {
    int kind, polar, vector;
};

struct Pair {
    const Atom* j;
    double dx, dy, dz, r;
    int bin;
};

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Tables of the real size, so that every entry asked for lies inside them.
struct Tables {
    std::vector<float> av = std::vector<float>(dDFIRETables::avIndex(dDFIRETables::kPolarTypes, 0, 0, 0));
    std::vector<float> vv = std::vector<float>(dDFIRETables::vvIndex(dDFIRETables::kPolarTypes, 0, 0, 0));
    OrientationRows rowsOf(int kindI, int polarI) const {
        return OrientationRows{av.data() + dDFIRETables::avIndex(polarI, 0, 0, 0),
                               av.data() + dDFIRETables::avIndex(0, kindI, 0, 0),
                               vv.data() + dDFIRETables::vvIndex(polarI, 0, 0, 0)};
    }
};

// The angle bin: how many of the five thresholds the cosine lies above.
int angleBin(double c) {
    int bin = 0;
    for (double t : {-2.0 / 3.0, -1.0 / 3.0, 0.0, 1.0 / 3.0, 2.0 / 3.0}) bin += c > t;
    return bin;
}

double dot(double ax, double ay, double az, const Xvec& b) {
    double sum = ax * b.x;
    sum += ay * b.y;
    return sum + az * b.z;
}

// The entries one pair should get, as offsets from the rows of an atom i
// of kind kindI and polar type polarI (vector vecI when iHasVector).
OrientationTerms expectedTerms(const Pair& p, bool iHasVector, int kindI, int polarI, const Xvec& vecI,
                               const std::vector<Xvec>& vectors) {
    const double len = p.r < 1e-8 ? 1e-8 : p.r;
    const double ux = p.dx / len, uy = p.dy / len, uz = p.dz / len;
    OrientationTerms t{-1, -1, -1};
    const std::size_t avRow = dDFIRETables::avIndex(polarI, 0, 0, 0);
    const std::size_t vaRow = dDFIRETables::avIndex(0, kindI, 0, 0);
    const std::size_t vvRow = dDFIRETables::vvIndex(polarI, 0, 0, 0);
    if (iHasVector)
        t.atomVector = static_cast<int>(dDFIRETables::avIndex(polarI, p.j->kind, p.bin, angleBin(dot(ux, uy, uz, vecI))) - avRow);
    if (p.j->vector >= 0) {
        const Xvec& vecJ = vectors[static_cast<std::size_t>(p.j->vector)];
        t.vectorAtom = static_cast<int>(dDFIRETables::avIndex(p.j->polar, kindI, p.bin, angleBin(-dot(ux, uy, uz, vecJ))) - vaRow);
        if (iHasVector)
            t.vectorVector =
                static_cast<int>(dDFIRETables::vvIndex(polarI, p.j->polar, p.bin, angleBin(dot(vecI.x, vecI.y, vecI.z, vecJ))) - vvRow);
    }
    return t;
}

std::vector<OrientationPath> supportedPaths() {
    std::vector<OrientationPath> paths;
    for (OrientationPath path : {OrientationPath::Plain, OrientationPath::Avx2})
        if (supports(path)) paths.push_back(path);
    return paths;
}

const char* nameOf(OrientationPath path) { return path == OrientationPath::Avx2 ? "avx2" : "plain"; }

// The entries and the messages of one path over the pairs.
struct Outcome {
    std::vector<OrientationTerms> terms;
    std::string messages;
};

Outcome run(OrientationPath path, bool iHasVector, const std::vector<Pair>& pairs, const Xvec& vecI,
            const std::vector<Xvec>& vectors, const OrientationRows& rows) {
    Outcome o;
    // One spare entry after the pairs: nothing may be written there.
    o.terms.assign(pairs.size() + 1, OrientationTerms{7, 7, 7});
    CapturedStreams captured;
    const int n = static_cast<int>(pairs.size());
    if (iHasVector)
        orientationTermsBy<true>(path, pairs.data(), n, vecI, vectors, rows, o.terms.data());
    else
        orientationTermsBy<false>(path, pairs.data(), n, vecI, vectors, rows, o.terms.data());
    o.messages = captured.err();
    return o;
}

void expectSame(const OrientationTerms& a, const OrientationTerms& b, const std::string& where) {
    EXPECT_EQ(a.atomVector, b.atomVector) << where;
    EXPECT_EQ(a.vectorAtom, b.vectorAtom) << where;
    EXPECT_EQ(a.vectorVector, b.vectorVector) << where;
}

// Unit vectors in random directions, the first few along the axes.
std::vector<Xvec> someVectors(std::mt19937& rng) {
    std::vector<Xvec> v = {{1, 0, 0}, {0, -1, 0}, {0, 0, 1}};
    std::normal_distribution<double> normal;
    for (int k = 0; k < 9; ++k) {
        const double x = normal(rng), y = normal(rng), z = normal(rng);
        const double len = std::sqrt(x * x + y * y + z * z);
        v.push_back(Xvec{x / len, y / len, z / len});
    }
    return v;
}

TEST(OrientationTerms, EveryPathMatchesThePairByPairEntriesOnRaggedLists) {
    std::mt19937 rng(11);
    const std::vector<Xvec> vectors = someVectors(rng);
    std::vector<Atom> atoms;
    for (int k = 0; k < 40; ++k)
        atoms.push_back(Atom{k * 4 % dDFIRETables::kKinds, k % 7 == 0 ? dDFIRETables::kPolarTypes - 1 : k % 13,
                             k % 3 == 0 ? -1 : k % static_cast<int>(vectors.size())});
    const Tables tables;
    std::uniform_real_distribution<double> coord(-15.0, 15.0);
    std::uniform_int_distribution<int> pick(0, static_cast<int>(atoms.size()) - 1), bin(0, dDFIRETables::kDistanceBins - 1);
    for (OrientationPath path : supportedPaths())
        for (int n = 0; n <= 13; ++n)
            for (bool iHasVector : {true, false}) {
                std::vector<Pair> pairs;
                for (int m = 0; m < n; ++m) {
                    Pair p{&atoms[static_cast<std::size_t>(pick(rng))], coord(rng), coord(rng), coord(rng), 0.0, bin(rng)};
                    p.r = std::sqrt(p.dx * p.dx + p.dy * p.dy + p.dz * p.dz);
                    pairs.push_back(p);
                }
                const int kindI = 166, polarI = iHasVector ? 57 : 0;
                const Xvec vecI = iHasVector ? vectors[4] : Xvec();
                const Outcome o = run(path, iHasVector, pairs, vecI, vectors, tables.rowsOf(kindI, polarI));
                const std::string where = std::string(nameOf(path)) + " n=" + std::to_string(n);
                for (int m = 0; m < n; ++m)
                    expectSame(o.terms[static_cast<std::size_t>(m)],
                               expectedTerms(pairs[static_cast<std::size_t>(m)], iHasVector, kindI, polarI, vecI, vectors),
                               where + " pair " + std::to_string(m));
                expectSame(o.terms[static_cast<std::size_t>(n)], OrientationTerms{7, 7, 7}, where + " past the end");
                EXPECT_EQ(o.messages, "") << where;
            }
}

// Cosines exactly on each threshold belong to the bin below it; the next
// double up belongs to the bin above.  With i's vector along x, a pair at
// distance 1 whose x difference is c has that cosine exactly; j's vector
// along -x gives the same cosine for j's term.
TEST(OrientationTerms, CosinesOnTheThresholdsFallInTheLowerBin) {
    struct Case {
        double cosine;
        int bin;
    };
    const std::vector<Case> cases = {
        {-1.0, 0},
        {-2.0 / 3.0, 0},
        {std::nextafter(-2.0 / 3.0, 1.0), 1},
        {-1.0 / 3.0, 1},
        {std::nextafter(-1.0 / 3.0, 1.0), 2},
        {0.0, 2},
        {-0.0, 2},
        {std::nextafter(0.0, 1.0), 3},
        {1.0 / 3.0, 3},
        {std::nextafter(1.0 / 3.0, 1.0), 4},
        {2.0 / 3.0, 4},
        {std::nextafter(2.0 / 3.0, 1.0), 5},
        {1.0, 5},
    };
    const std::vector<Xvec> vectors = {{-1.0, 0.0, 0.0}};
    const Atom withVector{3, 2, 0}, without{5, 1, -1};
    const Tables tables;
    const int kindI = 10, polarI = 4;
    const Xvec vecI{1.0, 0.0, 0.0};
    std::vector<Pair> pairs;
    for (const Case& c : cases) {
        pairs.push_back(Pair{&withVector, c.cosine, 0.0, 0.0, 1.0, 7});
        pairs.push_back(Pair{&without, c.cosine, 0.0, 0.0, 1.0, 7});
    }
    for (OrientationPath path : supportedPaths()) {
        const Outcome o = run(path, true, pairs, vecI, vectors, tables.rowsOf(kindI, polarI));
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::string where = std::string(nameOf(path)) + " cosine " + std::to_string(cases[k].cosine);
            // i's vector against kind 3 and 5 at distance bin 7; j's vector
            // (polar type 2) against kind 10; the two vectors opposite: bin 0.
            const int bin = cases[k].bin;
            expectSame(o.terms[2 * k], OrientationTerms{(7 * 167 + 3) * 6 + bin, (2 * 30 + 7) * 167 * 6 + bin, 7 * 78 * 6 + 2 * 6},
                       where);
            expectSame(o.terms[2 * k + 1], OrientationTerms{(7 * 167 + 5) * 6 + bin, -1, -1}, where + " (no vector)");
        }
        EXPECT_EQ(o.messages, "");
    }
}

// A cosine more than 1e-5 beyond -1 or 1 is reported, pair by pair, each
// pair's cosines in the order i's term, j's term, both vectors; 1.00001 is
// the first double whose excess over 1 is above 1e-5.
TEST(OrientationTerms, CosinesBeyondTheRangeAreReportedInPairOrder) {
    const double edge = std::nextafter(1.00001, 0.0);
    ASSERT_FALSE(std::fabs(edge) - 1.0 > 1e-5);
    ASSERT_TRUE(std::fabs(1.00001) - 1.0 > 1e-5);
    const std::vector<Xvec> vectors = {{1.0, 0.0, 0.0}, {1.00002, 0.0, 0.0}};
    const Atom plainJ{1, 0, -1}, alongX{2, 1, 0}, longer{3, 2, 1};
    const Tables tables;
    const Xvec vecI{1.0, 0.0, 0.0};
    const std::vector<Pair> pairs = {
        {&plainJ, 0.5, 0.0, 0.0, 1.0, 0},      // nothing
        {&plainJ, edge, 0.0, 0.0, 1.0, 0},     // just inside: nothing
        {&plainJ, -1.00001, 0.0, 0.0, 1.0, 0}, // i's term
        {&alongX, 0.2, 0.0, 0.0, 1.0, 0},      // nothing
        {&alongX, 1.00003, 0.0, 0.0, 1.0, 0},  // i's term, then j's (negated)
        {&longer, 0.5, 0.0, 0.0, 1.0, 0},      // both vectors only
        {&plainJ, 0.1, 0.0, 0.0, 1.0, 0},      // nothing
        {&plainJ, 0.1, 0.0, 0.0, 1.0, 0},
        {&plainJ, 0.1, 0.0, 0.0, 1.0, 0},
        {&alongX, 1.00004, 0.0, 0.0, 1.0, 0},  // in the plain tail
    };
    const std::string withVector =
        "Warning, error angle: -1.000010\n"
        "Warning, error angle: 1.000030\n"
        "Warning, error angle: -1.000030\n"
        "Warning, error angle: 1.000020\n"
        "Warning, error angle: 1.000040\n"
        "Warning, error angle: -1.000040\n";
    const std::string withoutVector =
        "Warning, error angle: -1.000030\n"
        "Warning, error angle: -1.000040\n";
    for (OrientationPath path : supportedPaths()) {
        const Outcome o = run(path, true, pairs, vecI, vectors, tables.rowsOf(0, 0));
        EXPECT_EQ(o.messages, withVector) << nameOf(path);
        const Outcome without = run(path, false, pairs, Xvec(), vectors, tables.rowsOf(0, 0));
        EXPECT_EQ(without.messages, withoutVector) << nameOf(path);
        for (std::size_t k = 0; k < pairs.size(); ++k) {
            expectSame(o.terms[k], expectedTerms(pairs[k], true, 0, 0, vecI, vectors), nameOf(path));
            expectSame(without.terms[k], expectedTerms(pairs[k], false, 0, 0, Xvec(), vectors), nameOf(path));
        }
    }
}

// NaN and infinite differences or distances, and distances below the
// floor: every path gives the plain loop's entries and messages.
TEST(OrientationTerms, NaNAndInfiniteGeometryMatchThePlainLoop) {
    const std::vector<Xvec> vectors = {{0.6, 0.8, 0.0}, {0.0, 0.0, 1.0}};
    const Atom a{4, 3, 0}, b{6, 5, -1}, c{8, 7, 1};
    const Tables tables;
    const Xvec vecI{0.0, 0.6, -0.8};
    std::vector<Pair> pairs;
    const double odd[] = {kNaN, kInf, -kInf, 0.0, -0.0, 1e-9, 1e300, -1e300, 3.0};
    const Atom* js[] = {&a, &b, &c};
    int k = 0;
    for (double x : odd)
        for (double r : {kNaN, kInf, 0.0, 1e-12, 2.0})
            pairs.push_back(Pair{js[k++ % 3], x, 1.0, odd[static_cast<std::size_t>(k) % 9], r, k % 30});
    for (bool iHasVector : {true, false}) {
        const Outcome plain = run(OrientationPath::Plain, iHasVector, pairs, vecI, vectors, tables.rowsOf(2, 9));
        EXPECT_NE(plain.messages, "");  // infinite cosines are reported
        for (std::size_t m = 0; m < pairs.size(); ++m)
            expectSame(plain.terms[m], expectedTerms(pairs[m], iHasVector, 2, 9, vecI, vectors), "plain");
        for (OrientationPath path : supportedPaths()) {
            const Outcome o = run(path, iHasVector, pairs, vecI, vectors, tables.rowsOf(2, 9));
            EXPECT_EQ(o.messages, plain.messages) << nameOf(path);
            for (std::size_t m = 0; m < pairs.size(); ++m) expectSame(o.terms[m], plain.terms[m], nameOf(path));
        }
    }
}

// The pairs as the scans leave them (candidate indices into coordinate
// arrays, distances, atom i's position) give the entries of the same pairs
// written out as differences, on every path: candidates out of order and
// repeated, a block after the first redone for its message, the tail.
TEST(OrientationTerms, ScanPairsGiveTheEntriesOfTheSamePairsWrittenOut) {
    std::mt19937 rng(5);
    const std::vector<Xvec> vectors = someVectors(rng);
    const Xvec origin{3.25, -7.5, 11.0};
    std::vector<Atom> atoms;
    std::vector<double> x, y, z;
    std::uniform_real_distribution<double> coord(-12.0, 12.0);
    for (int k = 0; k < 30; ++k) {
        atoms.push_back(Atom{(k * 7) % dDFIRETables::kKinds, k % 11, k % 4 == 0 ? -1 : k % static_cast<int>(vectors.size())});
        x.push_back(origin.x + coord(rng));
        y.push_back(origin.y + coord(rng));
        z.push_back(origin.z + coord(rng));
    }
    // Candidate 0 lies 2 A from atom i along i's vector (vectors[0], the x
    // axis); given as 1 A away, its cosine is 2, which is reported.
    x[0] = origin.x + 2.0;
    y[0] = origin.y;
    z[0] = origin.z;
    const Tables tables;
    std::uniform_int_distribution<int> pick(1, static_cast<int>(atoms.size()) - 1);
    for (OrientationPath path : supportedPaths())
        for (int n = 0; n <= 13; ++n)
            for (bool iHasVector : {true, false}) {
                std::vector<int> index;
                std::vector<double> distance;
                std::vector<Pair> written;
                for (int m = 0; m < n; ++m) {
                    const int k = m == 5 ? 0 : pick(rng);
                    const std::size_t at = static_cast<std::size_t>(k);
                    const double dx = x[at] - origin.x, dy = y[at] - origin.y, dz = z[at] - origin.z;
                    const double r = m == 5 ? 1.0 : std::sqrt((dx * dx + dy * dy) + dz * dz);
                    index.push_back(k);
                    distance.push_back(r);
                    written.push_back(Pair{&atoms[at], dx, dy, dz, r, static_cast<int>(2.0 * r)});
                }
                const ScanPairs<Atom> pairs{index.data(), distance.data(), x.data(), y.data(), z.data(),
                                            atoms.data(), origin.x,        origin.y, origin.z};
                const Xvec vecI = iHasVector ? vectors[0] : Xvec();
                const OrientationRows rows = tables.rowsOf(100, iHasVector ? 3 : 0);
                std::vector<OrientationTerms> terms(static_cast<std::size_t>(n) + 1, OrientationTerms{7, 7, 7});
                CapturedStreams captured;
                if (iHasVector)
                    orientationTermsBy<true>(path, pairs, n, vecI, vectors, rows, terms.data());
                else
                    orientationTermsBy<false>(path, pairs, n, vecI, vectors, rows, terms.data());
                const std::string messages = captured.err();
                const Outcome expected = run(OrientationPath::Plain, iHasVector, written, vecI, vectors, rows);
                const std::string where = std::string(nameOf(path)) + " n=" + std::to_string(n) +
                                          (iHasVector ? " with" : " without") + " a vector";
                EXPECT_EQ(messages, expected.messages) << where;
                if (iHasVector && n > 5) {
                    EXPECT_EQ(messages, "Warning, error angle: 2.000000\n") << where;
                }
                for (int m = 0; m <= n; ++m)
                    expectSame(terms[static_cast<std::size_t>(m)], expected.terms[static_cast<std::size_t>(m)],
                               where + " pair " + std::to_string(m));
            }
}

TEST(OrientationTerms, ThePlainLoopRunsEverywhereAndTheFastestIsSupported) {
    EXPECT_TRUE(supports(OrientationPath::Plain));
    EXPECT_TRUE(supports(fastestPath()));
}

}  // namespace
