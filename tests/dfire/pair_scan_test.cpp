// The kernels of the dDFIRE pair scans: every path this machine runs
// against a one-pair-at-a-time loop written here, on ragged runs, NaN and
// infinite coordinates and pairs exactly at the reach; and the scan that
// leaves a residue at the first far atom.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "pair_scan.h"

using namespace dfire_scan;

namespace {

struct Found {
    std::vector<int> index;
    std::vector<double> distance;
};

// The pairs with r < reach, one at a time with a branch.
Found reference(const CandidateArrays& c, int from, int to, const ScanOrigin& o) {
    Found f;
    for (int k = from; k < to; ++k) {
        const double dx = c.x[k] - o.x, dy = c.y[k] - o.y, dz = c.z[k] - o.z;
        const double r = std::sqrt((dx * dx + dy * dy) + dz * dz);
        if (r < o.reach) {
            f.index.push_back(k);
            f.distance.push_back(r);
        }
    }
    return f;
}

const char* nameOf(ScanPath p) { return p == ScanPath::Scalar ? "scalar" : p == ScanPath::Sse2 ? "sse2" : "avx2"; }

// Runs one path; checks it writes nothing beyond to - from + kScanSlack
// entries.
Found run(ScanPath path, const CandidateArrays& c, int from, int to, const ScanOrigin& o) {
    const int room = to - from + kScanSlack;
    const double mark = -7.0;
    std::vector<int> index(static_cast<std::size_t>(room) + 8, -7);
    std::vector<double> distance(static_cast<std::size_t>(room) + 8, mark);
    const int n = scanKernel(path)(c, from, to, o, index.data(), distance.data());
    for (std::size_t k = static_cast<std::size_t>(room); k < index.size(); ++k) {
        EXPECT_EQ(index[k], -7) << nameOf(path) << " wrote past its room at " << k;
        EXPECT_EQ(distance[k], mark) << nameOf(path) << " wrote past its room at " << k;
    }
    Found f;
    f.index.assign(index.begin(), index.begin() + n);
    f.distance.assign(distance.begin(), distance.begin() + n);
    return f;
}

// The entries form of the same scan: base[k] plus the distance bin.
std::vector<int> runEntries(ScanPath path, const CandidateArrays& c, const std::vector<int>& base, int from, int to,
                            const ScanOrigin& o) {
    const int room = to - from + kScanSlack;
    std::vector<int> entry(static_cast<std::size_t>(room) + 8, -7);
    const int n = entryKernel(path)(c, base.data(), from, to, o, entry.data());
    for (std::size_t k = static_cast<std::size_t>(room); k < entry.size(); ++k)
        EXPECT_EQ(entry[k], -7) << nameOf(path) << " wrote past its room at " << k;
    return std::vector<int>(entry.begin(), entry.begin() + n);
}

std::vector<int> entriesOf(const Found& f, const std::vector<int>& base) {
    std::vector<int> e;
    for (std::size_t m = 0; m < f.index.size(); ++m)
        e.push_back(base[static_cast<std::size_t>(f.index[m])] + static_cast<int>(2.0 * f.distance[m]));
    return e;
}

void expectSame(const Found& expected, const Found& actual, ScanPath path) {
    ASSERT_EQ(expected.index, actual.index) << nameOf(path);
    for (std::size_t m = 0; m < expected.distance.size(); ++m) {
        // Bit for bit: the sums use these distances.
        EXPECT_EQ(std::memcmp(&expected.distance[m], &actual.distance[m], sizeof(double)), 0)
            << nameOf(path) << " pair " << m << ": " << expected.distance[m] << " vs " << actual.distance[m];
    }
}

TEST(DfirePairScan, TheMachineRunsThePlainAndTheTwoLanePath) {
    const std::vector<ScanPath> paths = supportedScanPaths();
    ASSERT_GE(paths.size(), 1u);
    EXPECT_EQ(paths.front(), ScanPath::Scalar);
#if defined(__x86_64__)
    EXPECT_NE(std::find(paths.begin(), paths.end(), ScanPath::Sse2), paths.end());
#endif
}

TEST(DfirePairScan, EveryPathFindsThePairsOfTheSimpleLoopOnRaggedRuns) {
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(-20.0, 20.0);
    CandidateArrays c;
    std::vector<int> base;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 61; ++k) {
        base.push_back(static_cast<int>(rng() % 5000));
        double p[3] = {coord(rng), coord(rng), coord(rng)};
        // Some coordinates unusable: NaN and infinities never score.
        if (k % 13 == 5) p[k % 3] = nan;
        if (k % 17 == 3) p[(k + 1) % 3] = k % 2 ? inf : -inf;
        c.push(p[0], p[1], p[2]);
    }
    const ScanOrigin origins[] = {{0.5, -1.0, 2.0, 14.75}, {3.0, 3.0, 3.0, 15.0}, {nan, 0.0, 0.0, 15.0},
                                  {inf, 0.0, 0.0, 15.0}, {0.0, 0.0, 0.0, 0.0}};
    for (const ScanOrigin& o : origins)
        for (int from = 0; from < 9; ++from)
            for (int to = from; to <= 61; to += 1 + (to > 20 ? 7 : 0)) {
                const Found expected = reference(c, from, to, o);
                for (ScanPath path : supportedScanPaths()) {
                    SCOPED_TRACE(testing::Message() << nameOf(path) << " [" << from << ", " << to << ")");
                    expectSame(expected, run(path, c, from, to, o), path);
                    EXPECT_EQ(runEntries(path, c, base, from, to, o), entriesOf(expected, base));
                }
            }
}

// Candidates along each axis (where r is the coordinate itself) at the
// reach exactly, one ulp inside and outside, and at a bin edge and one ulp
// below it: r < reach decides whether a pair scores, (int)(2 r) its bin.
TEST(DfirePairScan, PairsAtTheReachAndAtBinEdges) {
    const double reach = 14.75;
    struct Point {
        double d;
        int bin;  // -1: does not score
    };
    const Point points[] = {{reach, -1},
                            {std::nextafter(reach, 0.0), 29},
                            {std::nextafter(reach, 100.0), -1},
                            {0.0, 0},
                            {7.0, 14},
                            {std::nextafter(7.0, 0.0), 13},
                            {0.5, 1},
                            {std::nextafter(0.5, 0.0), 0},
                            {14.5, 29},
                            {15.0, -1}};
    CandidateArrays c;
    std::vector<int> expected, expectedEntries;
    for (const Point& p : points)
        for (int axis = 0; axis < 3; ++axis) {
            if (p.bin >= 0) {
                expected.push_back(static_cast<int>(c.x.size()));
                expectedEntries.push_back(100 + p.bin);
            }
            c.push(axis == 0 ? p.d : 0.0, axis == 1 ? -p.d : 0.0, axis == 2 ? p.d : 0.0);
        }
    const ScanOrigin o{0, 0, 0, reach};
    const int count = static_cast<int>(c.x.size());
    const std::vector<int> base(c.x.size(), 100);
    for (ScanPath path : supportedScanPaths()) {
        EXPECT_EQ(run(path, c, 0, count, o).index, expected) << nameOf(path);
        EXPECT_EQ(runEntries(path, c, base, 0, count, o), expectedEntries) << nameOf(path);
    }
}

// One residue's scan with the leave rule, reach 15, axis test 15.5, leave
// beyond 25.5 (the orientation scan's limits).
TEST(DfirePairScan, TheLeavingScanStopsAtTheFirstFarAtom) {
    struct Case {
        const char* what;
        std::vector<std::array<double, 3>> atoms;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {"no far atom: every close one scores", {{1, 0, 0}, {20, 0, 0}, {0, 2, 0}}, {0, 2}},
        {"beyond 25.5 on x: the rest is left", {{1, 0, 0}, {26, 0, 0}, {0, 2, 0}}, {0}},
        {"the first far axis decides: x at 16 keeps the scan though r > 25.5", {{16, 20, 0}, {0, 2, 0}}, {1}},
        {"the first far axis decides: y beyond 25.5 leaves", {{1, 26, 0}, {0, 2, 0}}, {}},
        {"no axis beyond 15.5, distance beyond 25.5: leaves", {{15, 15, 15}, {0, 2, 0}}, {}},
        {"no axis beyond 15.5, distance below 25.5: stays", {{15, 15, 0}, {0, 2, 0}}, {1}},
        {"a NaN atom neither scores nor leaves", {{std::nan(""), 0, 0}, {0, 2, 0}}, {1}},
        {"an infinite axis leaves", {{0, 0, -std::numeric_limits<double>::infinity()}, {0, 2, 0}}, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.what);
        CandidateArrays c;
        c.push(99, 99, 99);  // before the run: never looked at
        for (const auto& a : t.atoms) c.push(a[0], a[1], a[2]);
        std::vector<int> index(t.atoms.size());
        std::vector<double> distance(t.atoms.size());
        const int n = scanLeaving(c, 1, static_cast<int>(c.x.size()), ScanOrigin{0, 0, 0, 15.0}, 15.5, 25.5,
                                  index.data(), distance.data());
        std::vector<int> found(index.begin(), index.begin() + n);
        for (int& k : found) --k;
        EXPECT_EQ(found, t.expected);
    }
}

}  // namespace

namespace {

// The residue-pair test of every path against the rule written out: spread
// = (radius + radius_k) + slack; near unless d2 > (reach + spread)^2;
// careful unless far - spread > 0 and d2 < (far - spread)^2.
TEST(DfirePairScan, EveryPathFindsTheNearResiduesOfTheRule) {
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coord(-40.0, 40.0), rad(0.0, 9.0);
    SphereArrays s;
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (int k = 0; k < 47; ++k) {
        s.x.push_back(k % 11 == 4 ? nan : coord(rng));
        s.y.push_back(k % 13 == 6 ? inf : coord(rng));
        s.z.push_back(coord(rng));
        s.radius.push_back(k % 9 == 2 ? nan : rad(rng));
    }
    // A sphere just touching the reach: centres 14.75 + 1 + 2 + 0.001 apart.
    s.x.push_back(17.751);
    s.y.push_back(0.0);
    s.z.push_back(0.0);
    s.radius.push_back(2.0);
    const int count = static_cast<int>(s.x.size());
    const NearQuery queries[] = {{0.0, 0.0, 0.0, 1.0, 14.75, 24.75, 1e-3},
                                 {5.0, -3.0, 8.0, 4.0, 15.0, 25.5, 1e-3},
                                 {nan, 0.0, 0.0, 1.0, 15.0, 25.5, 1e-3}};
    for (const NearQuery& q : queries)
        for (int from = 0; from < 6; ++from)
            // Every end up to 13, then every sixth, and always the last
            // (the sphere touching the reach is the last of the arrays).
            for (int to = from; to <= count;
                 to = to == count ? count + 1 : std::min(count, to + 1 + (to > 12 ? 5 : 0))) {
                std::vector<int> expectedResidue, expectedCareful;
                for (int k = from; k < to; ++k) {
                    const double dx = s.x[k] - q.x, dy = s.y[k] - q.y, dz = s.z[k] - q.z;
                    const double d2 = (dx * dx + dy * dy) + dz * dz;
                    const double spread = (q.radius + s.radius[k]) + q.slack;
                    if (d2 > (q.reach + spread) * (q.reach + spread)) continue;
                    expectedResidue.push_back(k);
                    const double farthest = q.far - spread;
                    expectedCareful.push_back(farthest > 0.0 && d2 < farthest * farthest ? 0 : 1);
                }
                for (ScanPath path : supportedScanPaths()) {
                    SCOPED_TRACE(testing::Message() << nameOf(path) << " [" << from << ", " << to << ")");
                    const std::size_t room = static_cast<std::size_t>(to - from + kScanSlack);
                    std::vector<int> residue(room, -1), careful(room, -1);
                    const int n = nearKernel(path)(s, from, to, q, residue.data(), careful.data());
                    EXPECT_EQ(std::vector<int>(residue.begin(), residue.begin() + n), expectedResidue);
                    EXPECT_EQ(std::vector<int>(careful.begin(), careful.begin() + n), expectedCareful);
                }
            }
}

}  // namespace

namespace {

// The group kernels of every path against the simple loop over the same
// candidates: groups of 1 to 4 candidates anywhere in the padded arrays, in
// any order, and appendGroups cutting runs into groups of four.
TEST(DfirePairScan, EveryPathScansGroupsAsTheirCandidatesInTurn) {
    // Appended behind what is there; a run of a multiple of four ends in a
    // whole group, an empty run adds none.
    std::vector<CandidateGroup> cut(8, CandidateGroup{-1, -1});
    CandidateGroup* end = appendGroups(cut.data(), 3, 13);
    ASSERT_EQ(end - cut.data(), 3);
    end = appendGroups(end, 20, 28);
    end = appendGroups(end, 5, 5);
    end = appendGroups(end, 30, 31);
    ASSERT_EQ(end - cut.data(), 6);
    const std::vector<std::pair<int, int>> expected{{3, 4}, {7, 4}, {11, 2}, {20, 4}, {24, 4}, {30, 1}, {-1, -1}};
    for (std::size_t g = 0; g < expected.size(); ++g) {
        EXPECT_EQ(cut[g].first, expected[g].first) << g;
        EXPECT_EQ(cut[g].count, expected[g].second) << g;
    }

    std::mt19937 rng(17);
    std::uniform_real_distribution<double> coord(-20.0, 20.0);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    CandidateArrays c;
    std::vector<int> base;
    for (int k = 0; k < 40; ++k) {
        c.push(k % 7 == 3 ? nan : coord(rng), k % 9 == 5 ? -inf : coord(rng), coord(rng));
        base.push_back(static_cast<int>(rng() % 3000));
    }
    c.pad();
    base.resize(base.size() + kScanSlack, 0);
    for (int trial = 0; trial < 60; ++trial) {
        std::vector<CandidateGroup> groups;
        const int count = static_cast<int>(rng() % 12);
        for (int g = 0; g < count; ++g) {
            const int n = 1 + static_cast<int>(rng() % 4);
            groups.push_back(CandidateGroup{static_cast<int>(rng() % static_cast<unsigned>(41 - n)), n});
        }
        // Up to the last candidate, whose group reads into the padding.
        if (trial % 5 == 0) groups.push_back(CandidateGroup{39, 1});
        const ScanOrigin o{coord(rng) / 2, coord(rng) / 2, coord(rng) / 2, 14.75};
        Found expected;
        int candidates = 0;
        for (const CandidateGroup& g : groups) {
            const Found part = reference(c, g.first, g.first + g.count, o);
            expected.index.insert(expected.index.end(), part.index.begin(), part.index.end());
            expected.distance.insert(expected.distance.end(), part.distance.begin(), part.distance.end());
            candidates += g.count;
        }
        for (ScanPath path : supportedScanPaths()) {
            SCOPED_TRACE(testing::Message() << nameOf(path) << " trial " << trial);
            const std::size_t room = static_cast<std::size_t>(candidates + kScanSlack);
            std::vector<int> index(room + 8, -7), entry(room + 8, -7);
            std::vector<double> distance(room + 8, -7.0);
            const int n = groupKernel(path)(c, groups.data(), static_cast<int>(groups.size()), o, index.data(),
                                            distance.data());
            Found f;
            f.index.assign(index.begin(), index.begin() + n);
            f.distance.assign(distance.begin(), distance.begin() + n);
            expectSame(expected, f, path);
            const int m = groupEntryKernel(path)(c, base.data(), groups.data(), static_cast<int>(groups.size()), o,
                                                 entry.data());
            EXPECT_EQ(std::vector<int>(entry.begin(), entry.begin() + m), entriesOf(expected, base));
            for (std::size_t k = room; k < index.size(); ++k) {
                EXPECT_EQ(index[k], -7);
                EXPECT_EQ(distance[k], -7.0);
                EXPECT_EQ(entry[k], -7);
            }
        }
    }
}

}  // namespace
