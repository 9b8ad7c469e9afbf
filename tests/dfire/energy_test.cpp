// The dDFIRE energy of molecules: small cases worked out by hand, random
// molecules against the pair-by-pair definition, and the residue-pair
// matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "ddfire.h"
#include "dfire_fixtures.h"
#include "energy_reference.h"
#include "test_support.h"
#include "vund_molecule.h"

using namespace dfire_fixtures;
using testing_support::CapturedStreams;

namespace {

// Tables filled directly with varied values: kinds and polar types by atom
// name (N and O polar), entries that differ from cell to cell.
dDFIRE syntheticPotential() {
    dDFIRE d;
    vund::ensureTopology();
    for (const Restype& type : vund::PRtype)
        for (const Atomtype& atom : type.atoms) {
            d.tables.iskind[static_cast<std::size_t>(atom.id)] = kindOfName(atom.name);
            d.tables.ispolar[static_cast<std::size_t>(atom.id)] = polarOfName(atom.name);
        }
    for (std::size_t k = 0; k < d.tables.edfire.size(); ++k) d.tables.edfire[k] = 0.05f * std::sin(0.37f * k);
    for (std::size_t k = 0; k < d.tables.edfire_av.size(); ++k) d.tables.edfire_av[k] = 0.02f * std::cos(0.53f * k);
    for (std::size_t k = 0; k < d.tables.edfire_vv.size(); ++k) d.tables.edfire_vv[k] = 0.02f * std::sin(0.91f * k + 1);
    d.pCoefficient = 0.7;
    d.qCoefficient = 0.3;
    d.pqCoefficient = 1.1;
    return d;
}

struct AtomAt {
    const char* name;
    double x, y, z;
};

// Appends a residue (chain given as a character) with the listed atoms placed.
void addResidue(VundMolecule& m, const char* name, std::vector<AtomAt> atoms, char chain = ' ') {
    const int number = m.protein.residueCount + 1;
    m.protein.addRes(name, chain, 0, number);
    for (const AtomAt& a : atoms) m.protein.initAtom(a.name, a.x, a.y, a.z);
}

// Residues of random types along a random walk; most atoms placed near
// their residue, some left out, a few thrown 30 to 40 A away (whose
// residue mark then cuts the scan of that residue short) or at the origin.
std::unique_ptr<VundMolecule> randomMolecule(unsigned seed, int residues, int chains) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(-1.0, 1.0), chance(0.0, 1.0);
    auto m = std::make_unique<VundMolecule>();
    vund::ensureTopology();
    double c[3] = {0, 0, 0};
    for (int r = 0; r < residues; ++r) {
        for (double& v : c) v += 3.8 * unit(rng) / std::sqrt(3.0) * 1.6;
        const Restype& type = vund::PRtype[static_cast<std::size_t>(rng() % 20)];
        const char chain = static_cast<char>('A' + (r * chains) / residues);
        m->protein.addRes(type.name, chain, 0, r + 1);
        for (const Atomtype& atom : type.atoms) {
            const double roll = chance(rng);
            if (roll < 0.12) continue;
            double p[3];
            for (int k = 0; k < 3; ++k) p[k] = c[k] + 2.5 * unit(rng);
            if (roll > 0.97) p[static_cast<int>(rng() % 3)] += 30.0 + 10.0 * chance(rng);
            else if (roll > 0.96) p[0] = p[1] = p[2] = 0.0;
            m->protein.initAtom(atom.name, p[0], p[1], p[2]);
        }
    }
    return m;
}

TEST(DfireEnergy, MatchesThePairByPairDefinition) {
    dDFIRE potential = syntheticPotential();
    for (unsigned seed = 1; seed <= 12; ++seed) {
        SCOPED_TRACE(seed);
        const int residues = 5 + static_cast<int>(seed * 7 % 40);
        const int chains = seed % 3 == 0 ? 2 : 1;
        CapturedStreams quiet;
        auto literal = randomMolecule(seed, residues, chains);
        const double expected = energy_reference::literalEnergy(*literal, potential);
        const double actual = potential.CalcEnergy(randomMolecule(seed, residues, chains), 0);
        // Same pairs added in the same order: equal to the last bit.
        EXPECT_EQ(actual, expected);
        EXPECT_NE(actual, 0.0);
    }
}

// Chains that take turns along the residues (A, B, A, ...): within a
// chain a pair is still taken once, whichever residues lie between.
TEST(DfireEnergy, InterleavedChainsMatchThePairByPairDefinition) {
    dDFIRE potential = syntheticPotential();
    for (unsigned seed = 21; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        CapturedStreams quiet;
        auto interleave = [&] {
            auto m = randomMolecule(seed, 36, 1);
            for (std::size_t r = 0; r < m->protein.residueChains.size(); ++r)
                m->protein.residueChains[r] = (r / (seed - 19)) % 2 ? 'B' : 'A';
            return m;
        };
        auto literal = interleave();
        const double expected = energy_reference::literalEnergy(*literal, potential);
        EXPECT_EQ(potential.CalcEnergy(interleave(), 0), expected);
        EXPECT_NE(expected, 0.0);
    }
}

// A scan from a later start adds, for pairs with an earlier residue, what
// their cells hold from the scan before.
TEST(DfireEnergy, LaterStartReusesTheCellsOfTheScanBefore) {
    dDFIRE potential = syntheticPotential();
    CapturedStreams quiet;
    auto m = randomMolecule(5, 20, 1);
    auto r = randomMolecule(5, 20, 1);
    for (VundMolecule* x : {m.get(), r.get()}) energy_reference::prepare(*x, potential.tables);
    double actual[4] = {0, 0, 0, 0}, expected[4] = {0, 0, 0, 0};
    m->score1(&actual[0], 0, potential.tables);
    m->score2(&actual[1], 0, potential.tables);
    m->score1(&actual[0], 7, potential.tables);
    m->score2(&actual[1], 7, potential.tables);
    ScoreMatrix cells[4];
    energy_reference::literalScore1(*r, potential.tables, 0, cells[0], &expected[0]);
    r->scoredChain = energy_reference::chainOf(*r, 0);
    energy_reference::literalScore2(*r, potential.tables, 0, &cells[1], &expected[1]);
    energy_reference::literalScore1(*r, potential.tables, 7, cells[0], &expected[0]);
    energy_reference::literalScore2(*r, potential.tables, 7, &cells[1], &expected[1]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(actual[k], expected[k]) << k;
}

// The same over several molecules and starts, with chains interleaved in
// blocks: the scored chain's residues after `start` then have cells with
// the other chain's residues before it, which a later start adds between
// the pairs of one atom and the next (each atom's cells, then its pairs, as
// the definition orders them).  Table values of magnitudes from 2^-20 to
// 2^20 make the sums round, so that another order of the same additions
// shows (with values of one magnitude, floats added into a double are
// exact in any order).
TEST(DfireEnergy, LaterStartsAddCellsAndPairsInTheDefinitionsOrder) {
    dDFIRE potential = syntheticPotential();
    for (dDFIRETables::Table* table : {&potential.tables.edfire, &potential.tables.edfire_av, &potential.tables.edfire_vv})
        for (std::size_t k = 0; k < table->size(); ++k)
            (*table)[k] = std::ldexp((*table)[k], static_cast<int>(k * 7 % 41) - 20);
    CapturedStreams quiet;
    for (unsigned seed = 1; seed <= 8; ++seed)
        for (int start : {1, 9, 20}) {
            SCOPED_TRACE(std::to_string(seed) + " from " + std::to_string(start));
            auto interleaved = [&] {
                auto m = randomMolecule(seed, 28, 1);
                const std::size_t block = 2 + seed % 4;
                for (std::size_t r = 0; r < m->protein.residueChains.size(); ++r)
                    m->protein.residueChains[r] = (r / block) % 2 ? 'B' : 'A';
                return m;
            };
            auto m = interleaved();
            auto r = interleaved();
            for (VundMolecule* x : {m.get(), r.get()}) energy_reference::prepare(*x, potential.tables);
            double actual[4] = {0, 0, 0, 0}, expected[4] = {0, 0, 0, 0};
            m->score1(&actual[0], 0, potential.tables);
            m->score2(&actual[1], 0, potential.tables);
            m->score1(&actual[0], start, potential.tables);
            m->score2(&actual[1], start, potential.tables);
            ScoreMatrix cells[4];
            energy_reference::literalScore1(*r, potential.tables, 0, cells[0], &expected[0]);
            r->scoredChain = energy_reference::chainOf(*r, 0);
            energy_reference::literalScore2(*r, potential.tables, 0, &cells[1], &expected[1]);
            energy_reference::literalScore1(*r, potential.tables, start, cells[0], &expected[0]);
            energy_reference::literalScore2(*r, potential.tables, start, &cells[1], &expected[1]);
            for (int k = 0; k < 4; ++k) EXPECT_EQ(actual[k], expected[k]) << k;
        }
}

// With counts by atom name: CA kind 1, N kind 0 (polar 0), O kind 3 (polar 1).
class DfireSmallCases : public ::testing::Test {
protected:
    DfireSmallCases() : counts(countsByAtomName()), loaded(counts) {}
    // Energies from the counts, both orders of a pair added.
    double distanceEnergy(int a, int c, int b) {
        auto count = [&](int bin) { return a == c ? counts.pair(a, c, bin) : counts.pair(a, c, bin) + counts.pair(c, a, bin); };
        return pairEnergy(count(b), count(29), b);
    }
    double av(int polar, int kind, int bin, int angle) { return angleEnergy(&counts.av(polar, kind, bin, 0), angle); }
    double vv(int p, int q, int bin, int angle) {
        return angleEnergy(&counts.vv(std::max(p, q), std::min(p, q), bin, 0), angle);
    }
    double energy(std::unique_ptr<VundMolecule> m) {
        CapturedStreams quiet;
        return loaded.potential.CalcEnergy(std::move(m), 0);
    }
    CountTables counts;
    LoadedPotential loaded;
};

TEST_F(DfireSmallCases, OneResidueScoresZero) {
    auto m = std::make_unique<VundMolecule>();
    addResidue(*m, "ALA", {{"N", 0, 0, 0}, {"CA", 1.46, 0, 0}, {"C", 2, 1.4, 0}, {"O", 3.2, 1.5, 0}, {"CB", 2, -1, 0.5}});
    EXPECT_EQ(energy(std::move(m)), 0.0);
}

// Two CA atoms (not polar) of different residues: bin 29 at 14.74 A, nothing
// at 14.75 A.
TEST_F(DfireSmallCases, DistanceTermEndsAt14_75) {
    const struct {
        double r;
        double expected;
    } cases[] = {{14.74, distanceEnergy(1, 1, 29)}, {14.75, 0.0}, {3.2, distanceEnergy(1, 1, 6)}, {0.49, distanceEnergy(1, 1, 0)}};
    for (const auto& c : cases) {
        auto m = std::make_unique<VundMolecule>();
        addResidue(*m, "GLY", {{"CA", 0, 0, 0}});
        addResidue(*m, "GLY", {{"CA", 0, c.r, 0}});
        EXPECT_NEAR(energy(std::move(m)), c.expected, 1e-7) << c.r;
    }
}

// Two polar atoms 14.8 A apart: no distance energy, but all three
// orientation sums.  N of residue 0 points to its CA (+x), O of residue 1
// to its C (+x as well); the other neighbours are not placed.
TEST_F(DfireSmallCases, OrientationReachesTo15) {
    auto m = std::make_unique<VundMolecule>();
    addResidue(*m, "GLY", {{"N", 0, 0, 0}, {"CA", 1.46, 0, 0}});
    addResidue(*m, "GLY", {{"O", 0, 14.8, 0}, {"C", 1.23, 14.8, 0}});
    // Every pair of the two residues is 14.8 to 14.9 A apart: bin 29, no
    // distance term.  Within a chain the later atom is i; u runs from i to j.
    // O1-N0: u = -y.  O's vector against N: cosine 0, bin 2; N's vector
    // against O: -(u . x) = 0, bin 2; the two vectors are parallel: bin 5.
    const double s1 = av(1, 0, 29, 2) + av(0, 3, 29, 2);
    const double s2 = vv(1, 0, 29, 5);
    // C1-N0: only N has a vector; u = (-1.23, -14.8, 0) / 14.85, -(u . x) = 0.083: bin 3.
    // O1-CA0: only O has one; u = (1.46, -14.8, 0) / 14.87, u . x = 0.098: bin 3.
    const double s0 = av(0, 2, 29, 3) + av(1, 1, 29, 3);
    EXPECT_NEAR(energy(std::move(m)), 0.5 * s0 + 0.5 * s1 + 0.5 * s2, 1e-7);
}

TEST_F(DfireSmallCases, AtomsOfOneResidueNeverInteractButPeptideNeighboursDo) {
    auto single = std::make_unique<VundMolecule>();
    addResidue(*single, "ALA", {{"CA", 0, 0, 0}, {"CB", 0, 1.5, 0}});
    EXPECT_EQ(energy(std::move(single)), 0.0);
    // C of residue 0 and CA of residue 1, 2.4 A apart: distance bin 4.
    auto pair = std::make_unique<VundMolecule>();
    addResidue(*pair, "ALA", {{"C", 0, 0, 0}});
    addResidue(*pair, "ALA", {{"CA", 2.4, 0, 0}});
    EXPECT_NEAR(energy(std::move(pair)), distanceEnergy(2, 1, 4), 1e-7);
}

// An N whose CA was never placed has no direction: its pairs reach the
// orientation sums only through the partner's vector.
TEST_F(DfireSmallCases, PolarAtomWithAnUnplacedNeighbourHasNoVector) {
    auto m = std::make_unique<VundMolecule>();
    addResidue(*m, "GLY", {{"N", 0, 0, 0}});                     // CA absent: no vector
    addResidue(*m, "GLY", {{"O", 5, 0, 0}, {"C", 6.23, 0, 0}});  // O points along +x
    // Distance term: N-O (5 A, bin 10) and N-C (6.23 A, bin 12).  Only O
    // has a vector; O is the later atom, u from O to N is -x: cosine -1, bin 0.
    const double expected = distanceEnergy(0, 3, 10) + distanceEnergy(0, 2, 12) + 0.5 * av(1, 0, 10, 0);
    EXPECT_NEAR(energy(std::move(m)), expected, 1e-7);
}

// A polar atom without bonded neighbours has the zero vector: every cosine
// is 0, angle bin 2.
TEST(DfireEnergy, PolarAtomWithoutNeighboursHasTheZeroVector) {
    dDFIRE potential = syntheticPotential();
    VundMolecule m;
    addResidue(m, "GLY", {{"N", 0, 0, 0}});
    addResidue(m, "GLY", {{"CA", 3, 4, 0}});
    m.protein.initneib();
    m.protein.atoms[0].neighbours.clear();
    m.initcrd();
    m.initcrd(0, 0, 0, 0);
    m.buildvec(potential.tables);
    m.basePolarVectors = m.polarVectors;
    ASSERT_EQ(m.polarIndex[0], 0);
    EXPECT_EQ(m.polarVectors[0].x, 0.0);
    double out[3] = {0, 0, 0};
    m.scoredChain = 32;
    m.score2(out, 0, potential.tables);
    // CA (later, i, no vector) against N (j, zero vector): the vector-atom
    // term of N against CA's kind at 5 A, bin 10, angle bin 2.
    EXPECT_EQ(out[0], static_cast<double>(potential.tables.atomVector(0, 1, 10, 2)));
    EXPECT_EQ(out[1], 0.0);
}

TEST(DfireEnergy, ZeroWeightsLeaveTheDistanceTerm) {
    dDFIRE potential = syntheticPotential();
    potential.pCoefficient = potential.qCoefficient = potential.pqCoefficient = 0.0;
    CapturedStreams quiet;
    auto m = randomMolecule(3, 12, 1);
    const double edist = energy_reference::literalDistanceTerm(*m, potential.tables);
    EXPECT_EQ(potential.CalcEnergy(randomMolecule(3, 12, 1), 0), edist);
}

// Chain A comes first (residue 0): A-A and A-B pairs count, B-B pairs not.
TEST_F(DfireSmallCases, PairsWithinTheSecondChainDoNotCount) {
    auto m = std::make_unique<VundMolecule>();
    addResidue(*m, "GLY", {{"CA", 0, 0, 0}}, 'A');
    addResidue(*m, "GLY", {{"CA", 4, 0, 0}}, 'A');
    addResidue(*m, "GLY", {{"CA", 0, 5, 0}}, 'B');
    addResidue(*m, "GLY", {{"CA", 4, 5, 0}}, 'B');
    // A-A 4 A (bin 8); A-B: 5, sqrt(41) = 6.40 (bin 12) twice, 5; B-B not.
    const double expected = distanceEnergy(1, 1, 8) + 2 * distanceEnergy(1, 1, 10) + 2 * distanceEnergy(1, 1, 12);
    EXPECT_NEAR(energy(std::move(m)), expected, 1e-7);
}

// The residue-pair matrices are residues x residues, not atoms x atoms.
TEST(DfireEnergy, ResiduePairMatricesAreSizedByResidues) {
    dDFIRE potential = syntheticPotential();
    CapturedStreams quiet;
    auto m = randomMolecule(9, 30, 1);
    energy_reference::prepare(*m, potential.tables);
    double out[4] = {0, 0, 0, 0};
    m->score1(&out[0], 0, potential.tables);
    m->score2(&out[1], 0, potential.tables);
    for (const ScoreMatrix* cells : {&m->distanceCells, &m->atomVectorCells, &m->vectorAtomCells, &m->vectorVectorCells}) {
        EXPECT_EQ(cells->rows, 30);
        EXPECT_EQ(cells->cols, 30);
        EXPECT_EQ(cells->data.size(), 900u);
    }
}

TEST(DfireEnergy, EmptyMoleculeScoresZeroAndReportsTheEmptyMatrices) {
    dDFIRE potential = syntheticPotential();
    CapturedStreams captured;
    EXPECT_EQ(potential.CalcEnergy(std::make_unique<VundMolecule>(), 0), 0.0);
    const std::string line = " ERROR: ScoreMatrix()-resize()0 rows; 0 cols.\n";
    EXPECT_EQ(captured.err(), line + line + line + line);
}

TEST(DfireEnergy, CosinesOutsideMinusOneToOneAreReported) {
    VundMolecule m;
    CapturedStreams captured;
    EXPECT_EQ(m.angle2bin(-2.0 / 3.0), 0);
    EXPECT_EQ(m.angle2bin(-0.5), 1);
    EXPECT_EQ(m.angle2bin(0.0), 2);
    EXPECT_EQ(m.angle2bin(1e-9), 3);
    EXPECT_EQ(m.angle2bin(2.0 / 3.0), 4);
    EXPECT_EQ(m.angle2bin(1.000001), 5);
    EXPECT_EQ(captured.err(), "");
    EXPECT_EQ(m.angle2bin(1.1), 5);
    EXPECT_EQ(captured.err(), "Warning, error angle: 1.100000\n");
}

}  // namespace
