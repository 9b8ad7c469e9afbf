// The DopeBeta potential (configuration, table) and its scoring term.
#include <gtest/gtest.h>

#include <numeric>

#include "dope_fixtures.h"
#include "scoring_by_dope_beta.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

constexpr int ALA = 0;
constexpr double kShortScale = 0.0015 * 120;
constexpr double kLongScale = 0.0015 * 80;

class DopeBetaConfig : public ::testing::Test {
protected:
    // Writes the configuration (and, when given, the parameter file it names
    // as "beta.par") and initialises the potential from it.
    void init(const std::string& config, const std::string& table = "") {
        if (!table.empty()) dir.write("beta.par", table);
        dopeBeta.Init(dir.write("dCB-analysis.cfg", config));
    }
    std::string parameterLine() const { return "Parameter file = " + dir.file("beta.par") + "\n"; }
    double caCA(double d) const { return dopeBeta.calcAtomDOPE(ALA, AT_CA, ALA, AT_CA, d); }

    TempDir dir;
    DopeBeta dopeBeta;
};

TEST_F(DopeBetaConfig, DefaultsWithoutAFile) {
    dopeBeta.Init(dir.file("absent.cfg"));
    EXPECT_EQ(dopeBeta.distanceCutoff, 15.0);
    EXPECT_EQ(dopeBeta.numberOfBins, 30);
    EXPECT_EQ(dopeBeta.parameterFile, "");
    EXPECT_TRUE(dopeBeta.addSideChainAtoms);
    EXPECT_FALSE(dopeBeta.minimizeCBCBOnly);
    EXPECT_EQ(dopeBeta.minChainDistance, 1);
    EXPECT_EQ(dopeBeta.maxChainDistance, 10000);
    EXPECT_EQ(dopeBeta.minCBCBDistance, 1);
    EXPECT_EQ(dopeBeta.penaltyCoefficient, 0.0);
    EXPECT_EQ(dopeBeta.burialSphereRadius, 7.0);
    EXPECT_EQ(dopeBeta.burialMinAtomCount, 5);
    EXPECT_EQ(dopeBeta.burialMaxAtomCount, 20);
    EXPECT_EQ(caCA(4.0), 0.0);
}

TEST_F(DopeBetaConfig, ValuesSwitchesAndTheirQuirks) {
    init("  Distance cutoff  =  12.5  \n"
         "Minimum CB_CB distance = 3abc\n"
         "Energy coefficient = abc\n"
         "Minimize CB_CB only = yes\n"
         "Add bonded atoms = Yes\n"
         "ANALYSIS = yes\n"
         "ANALYSIS = no\n"
         "FIX CONSENSUS = yes\r\n"
         "BURIAL SPHERE RADIUS = 9.5\r\n"
         "DOPE FIX DIR = fix=dir\n"
         "   # Maximum chain distance = 7\n"
         "maximum chain distance = 8\n"
         "Minimum chain distance\t= 4\n"
         "PENALTY COEFFICIENT = 0.25\n"
         "BURIAL MIN ATOM COUNT = 2\n"
         "BURIAL MAX ATOM COUNT = 4");  // last line without a line end
    EXPECT_EQ(dopeBeta.distanceCutoff, 12.5);
    EXPECT_EQ(dopeBeta.minCBCBDistance, 3);
    EXPECT_EQ(dopeBeta.energyCoefficient, 0.0);
    EXPECT_TRUE(dopeBeta.minimizeCBCBOnly);
    EXPECT_FALSE(dopeBeta.addBondedAtoms);   // "Yes" is not "yes"
    EXPECT_FALSE(dopeBeta.analysis);         // a later "no" clears it
    EXPECT_TRUE(dopeBeta.fixConsensus);      // a CR LF line end reads like LF
    EXPECT_EQ(dopeBeta.burialSphereRadius, 9.5);
    EXPECT_EQ(dopeBeta.dopeFixDir, "fix");
    EXPECT_EQ(dopeBeta.maxChainDistance, 10000);  // comment and lower-case key
    EXPECT_EQ(dopeBeta.minChainDistance, 1);      // key ends with a tab
    EXPECT_EQ(dopeBeta.penaltyCoefficient, 0.25);
    EXPECT_EQ(dopeBeta.burialMinAtomCount, 2);
    EXPECT_EQ(dopeBeta.burialMaxAtomCount, 4);
}

TEST_F(DopeBetaConfig, FileNameLosesTheCarriageReturnOfACRLFLineEnd) {
    init("Parameter file = beta.par\r\n");
    EXPECT_EQ(dopeBeta.parameterFile, "beta.par");
}

// 40 bins: distance 16 A (x = 31.5) lies between bins 31 and 32.
TEST_F(DopeBetaConfig, FortyBinsLoadFortyValueRecords) {
    init("Number of bins = 40\nDistance cutoff = 20\n" + parameterLine(),
         record("ALA", "CA", "ALA", "CA", rampBins(40)));
    EXPECT_EQ(dopeBeta.numBins, 40);
    EXPECT_NEAR(caCA(16.0), 31.5, 1e-12);
    EXPECT_NEAR(caCA(19.9), 0.7 * 39, 1e-9);  // x = 39.3: last bin fades to zero
    EXPECT_EQ(caCA(20.0), 0.0);
}

TEST_F(DopeBetaConfig, ThirtyValueRecordsUnderFortyBinsAreSkippedNotMisread) {
    CapturedStreams streams;
    init("Number of bins = 40\nDistance cutoff = 20\n" + parameterLine(),
         record("ALA", "CA", "ALA", "CA", rampBins(30)) + record("ALA", "CA", "ALA", "CA", rampBins(30)));
    EXPECT_EQ(caCA(5.0), 0.0);
    EXPECT_NE(streams.err().find(dir.file("beta.par") + ": line 1: record 1 holds 30 values where the table has 40"),
              std::string::npos)
        << streams.err();
}

TEST_F(DopeBetaConfig, CutoffBeyondTheTableGivesZeroPastTheLastBin) {
    init("Distance cutoff = 1e300\nNumber of bins = 30\n" + parameterLine(),
         record("ALA", "CA", "ALA", "CA", rampBins()));
    EXPECT_NEAR(caCA(5.0), 9.5, 1e-12);
    EXPECT_NEAR(caCA(15.0), 0.5 * 29, 1e-12);  // x = 29.5, still inside bin 29's reach
    EXPECT_EQ(caCA(15.5), 0.0);                // x = 30.5
    EXPECT_EQ(caCA(1e200), 0.0);
}

// Reading "Number of bins" is what allocates; a configuration without it
// still gets the default 30-bin table rather than loading into nothing.
TEST_F(DopeBetaConfig, WithoutNumberOfBinsTheDefaultTableIsUsed) {
    init("Distance cutoff = 15\n" + parameterLine(), record("ALA", "CA", "ALA", "CA", rampBins()));
    ASSERT_NE(dopeBeta.energyTable, nullptr);
    EXPECT_EQ(dopeBeta.numBins, 30);
    EXPECT_NEAR(caCA(5.0), 9.5, 1e-12);
}

TEST_F(DopeBetaConfig, NumberOfBinsLineWithoutEqualsIsSkipped) {
    init("Number of bins 0\n" + parameterLine(), record("ALA", "CA", "ALA", "CA", rampBins()));
    EXPECT_NEAR(caCA(5.0), 9.5, 1e-12);
}

TEST_F(DopeBetaConfig, NonPositiveNumberOfBinsScoresZeroWithAWarning) {
    for (const char* bins : {"0", "-5", "none"}) {
        DopeBeta potential;
        dir.write("beta.par", record("ALA", "CA", "ALA", "CA", rampBins()));
        const std::string cfg =
            dir.write("bins.cfg", std::string("Number of bins = ") + bins + "\n" + parameterLine());
        CapturedStreams streams;
        potential.Init(cfg);
        EXPECT_EQ(potential.energyTable, nullptr);
        for (double d : {0.1, 0.5, 5.0, 14.9})
            EXPECT_EQ(potential.calcAtomDOPE(ALA, AT_CA, ALA, AT_CA, d), 0.0) << bins << " bins, d = " << d;
        EXPECT_NE(streams.err().find("Number of bins"), std::string::npos) << streams.err();
    }
}

TEST_F(DopeBetaConfig, AbsurdNumberOfBinsIsRefusedNotAllocated) {
    CapturedStreams streams;
    init("Number of bins = 2000000000\n" + parameterLine(), record("ALA", "CA", "ALA", "CA", rampBins()));
    EXPECT_EQ(dopeBeta.energyTable, nullptr);
    EXPECT_EQ(caCA(5.0), 0.0);
    EXPECT_NE(streams.err().find("Number of bins 2000000000 is above the largest allowed, 100"), std::string::npos)
        << streams.err();
}

TEST_F(DopeBetaConfig, NumberOfBinsGivenTwiceRestartsTheTable) {
    init("Number of bins = 20\nNumber of bins = 30\n" + parameterLine(), record("ALA", "CA", "ALA", "CA", rampBins()));
    EXPECT_EQ(dopeBeta.numBins, 30);
    EXPECT_NEAR(caCA(5.0), 9.5, 1e-12);
}

// ---------------------------------------------------------------------------
// The term.

class DopeBetaTerm : public ::testing::Test {
protected:
    void init(const std::string& table, const std::string& extra = "") {
        dir.write("beta.par", table);
        term.Init(dir.write("dCB-analysis.cfg", "Number of bins = 30\nParameter file = " + dir.file("beta.par") +
                                                    "\n" + extra));
    }
    TempDir dir;
    ScoringByDopeBeta term;
};

TEST_F(DopeBetaTerm, InitCopiesTheSettingsAndReturnsOne) {
    EXPECT_EQ(term.termName, "dopebeta");
    EXPECT_EQ(term.Init(dir.write("c.cfg", "Minimize CB_CB only = yes\nMinimum CB_CB distance = 3\n"
                                           "PENALTY COEFFICIENT = 2\nBURIAL MIN ATOM COUNT = 7\n")),
              1);
    EXPECT_TRUE(term.minimizeCBCBOnly);
    EXPECT_EQ(term.minCBCBDistance, 3);
    EXPECT_EQ(term.penaltyCoefficient, 2.0);
    EXPECT_EQ(term.burialMinAtomCount, 7);
}

// With a power of two per atom-type pair, the sum shows which eight were scored.
TEST_F(DopeBetaTerm, ScoresOnlyTheEightTypePairs) {
    init(typePairBitTable());
    // CA-CA 2^0, CB-CA 2^5, O-CA 2^10, CB-C 2^9, C-CB 2^21, CB-O 2^7, O-O 2^12, N-O 2^17.
    const double expected = 1 + 32 + 1024 + 512 + 2097152 + 128 + 4096 + 131072;
    EXPECT_NEAR(term.calcResidueDOPE(residue("ALA", residueAtoms()), residue("ALA", residueAtoms(5.0)), 1), expected,
                1e-6);
}

// CA-CA -1 and O-O +2 everywhere; residues 3.8 A apart on a line.
TEST_F(DopeBetaTerm, MinimizeCBCBOnlyKeepsRepulsiveEnergiesOfCloseNeighbours) {
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 4; ++i) chain.push_back(residue("ALA", {{"CA", 3.8 * i, 0, 0}, {"O", 3.8 * i, 1.2, 0}}));
    const std::string table = record("ALA", "CA", "ALA", "CA", constantBins(-1.0)) +
                              record("ALA", "O", "ALA", "O", constantBins(2.0));
    init(table);
    // Six pairs of 1 each.
    EXPECT_NEAR(term.evaluate(chain, 0, 0), 6.0 * kShortScale, 1e-9);
    ScoringByDopeBeta minimizing;
    minimizing.Init(dir.write("min.cfg", "Number of bins = 30\nParameter file = " + dir.file("beta.par") +
                                             "\nMinimize CB_CB only = yes\nMinimum CB_CB distance = 3\n"));
    // Separations 1 and 2 (five pairs) keep +2 only; the separation-3 pair counts fully.
    EXPECT_NEAR(minimizing.evaluate(chain, 0, 0), (5 * 2.0 + 1.0) * kShortScale, 1e-9);
}

// Residue 0 and residue 29 or 30, everything between a placeholder.
TEST_F(DopeBetaTerm, PartnersUpTo29PositionsLaterAndPlaceholdersStillCount) {
    init(record("ALA", "CA", "ALA", "CA", constantBins(1.0)));
    std::vector<RESIDUE> chain(31);
    chain[0] = alaCA(0.0);
    chain[29] = alaCA(5.0);
    chain[30] = alaCA(0.0, 5.0);
    term.residueOutput = 1;
    std::string seq, ss;
    // (0,29) and (29,30) count; (0,30) lies outside the window.
    EXPECT_NEAR(term.evaluate(seq, ss, chain, 0), 2.0 * kShortScale, 1e-12);
    ASSERT_EQ(term.residueEnergies.size(), 31u);
    EXPECT_NEAR(term.residueEnergies[0], 1.0, 1e-12);
    EXPECT_NEAR(term.residueEnergies[29], 1.0, 1e-12);
    EXPECT_EQ(term.residueEnergies[30], 0.0);
    EXPECT_NEAR(std::accumulate(term.residueEnergies.begin(), term.residueEnergies.end(), 0.0), 2.0, 1e-12);
}

// By the chain's span from its first residue, as DOPE's.
TEST_F(DopeBetaTerm, ChainLengthScaleChangesFrom109To110Entries) {
    init(record("ALA", "CA", "ALA", "CA", rampBins()));
    for (std::size_t n : {0u, 1u, 109u, 110u}) {
        for (std::size_t before : {0u, 150u}) {
            std::vector<RESIDUE> chain(before);
            if (n >= 1) chain.push_back(alaCA(0.0));
            if (n >= 2) chain.push_back(alaCA(5.0));
            chain.resize(before + n);
            if (n > 2) chain.back() = alaCA(1000.0);
            const double raw = n >= 2 ? 9.5 : 0.0;
            EXPECT_NEAR(term.evaluate(chain, 0, 0), raw * (n <= 109 ? kShortScale : kLongScale), 1e-12)
                << n << " entries from the first residue, " << before << " placeholders before it";
        }
    }
}

TEST_F(DopeBetaTerm, FirstTypedPairBeyond25AngstromEndsTheResiduePair) {
    init(record("ALA", "CA", "ALA", "CA", rampBins()));
    const RESIDUE first = alaCA(0.0);
    // N-CA is not one of the eight pairs: the far N is passed over, not a stop.
    EXPECT_NEAR(term.calcResidueDOPE(first, residue("ALA", {{"N", 40, 0, 0}, {"CA", 5, 0, 0}}), 1), 9.5, 1e-12);
    // O-CA is one of them: at 40 A it ends the pair before CA-CA (5 A) is seen.
    const RESIDUE second = alaCA(40.0);
    EXPECT_EQ(term.calcResidueDOPE(residue("ALA", {{"O", 0, 0, 0}, {"CA", 35, 0, 0}}), second, 1), 0.0);
    EXPECT_NEAR(term.calcResidueDOPE(residue("ALA", {{"CA", 35, 0, 0}, {"O", 0, 0, 0}}), second, 1), 9.5, 1e-12);
}

TEST_F(DopeBetaTerm, MissingConfigurationScoresZero) {
    term.Init(dir.file("absent.cfg"));
    std::vector<RESIDUE> chain{alaCA(0.0), alaCA(5.0)};
    EXPECT_EQ(term.evaluate(chain, 0, 0), 0.0);
    EXPECT_EQ(term.evaluate(chain), 0.0);  // the residue form is the base's
}

// ---------------------------------------------------------------------------
// Burial, penalty and distance offset.

TEST(DopeBetaBurial, PenaltyThresholds) {
    EXPECT_EQ(ScoringByDopeBeta::PenaltyIndex(0), 8);
    EXPECT_EQ(ScoringByDopeBeta::PenaltyIndex(7), 100);
    EXPECT_EQ(ScoringByDopeBeta::PenaltyIndex(19), 10);
    EXPECT_EQ(ScoringByDopeBeta::PenaltyIndex(20), 0);
    EXPECT_EQ(ScoringByDopeBeta::PenaltyIndex(-1), 0);
    EXPECT_EQ(ScoringByDopeBeta::PenaltyIndex("GLU"), 5);
    EXPECT_EQ(ScoringByDopeBeta::PenaltyIndex("HET"), 0);
}

// CA atoms 10 A apart on the x axis; residue 0's CB sits next to the CA of
// residues 6, 7 and 8 in turn (all more than five positions away).
TEST(DopeBetaBurial, CountsDistantResiduesAroundCBAndBackboneUpToTheCap) {
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 9; ++i) chain.push_back(residue("ALA", {{"CA", 10.0 * i, 50, 0}}));
    // The three CA atoms 6..8 are gathered near (0, 0, 0).
    for (int i = 6; i < 9; ++i) chain[i] = residue("ALA", {{"CA", 0.5 * (i - 6), 0, 0}});
    chain[0] = residue("ALA", {{"CA", 0, 50, 0}, {"CB", 0, 1, 0}, {"N", 0, -1, 0}, {"O", 100, 0, 0}});
    chain[1] = residue("GLY", {{"CA", 10, 50, 0}, {"CB", 0, 1, 0}});  // glycine: CB not counted
    chain[5] = residue("ALA", {{"CB", 0, 0, 1}});                      // gap to 6..8 below 6
    ScoringByDopeBeta term;
    term.burialSphereRadius = 7.0;
    term.burialMinAtomCount = 1;
    term.burialMaxAtomCount = 1;  // cap 2
    term.CalculateBurial(chain);
    ASSERT_EQ(term.cbBurial.size(), 10u);
    EXPECT_EQ(term.cbBurial[0], 2.0);  // three in reach, capped
    EXPECT_EQ(term.backboneBurial[0], 2.0);
    EXPECT_EQ(term.cbBurial[1], 0.0);
    EXPECT_EQ(term.cbBurial[5], 0.0);
    EXPECT_EQ(term.backboneBurial[9], 0.0);

    term.penaltyCoefficient = 0.5;
    term.residueOutput = 1;
    term.residueEnergies.assign(9, 0.0);
    // No residue reaches its threshold (ALA 8, GLY 100); residue 0 at 8 does.
    EXPECT_EQ(term.CalculatePenalty(chain), 0.0);
    term.cbBurial[0] = 8.0;
    EXPECT_EQ(term.CalculatePenalty(chain), 0.5);
    EXPECT_EQ(term.residueEnergies[0], 0.5);
}

// Only residues more than five positions away count: one atom of residue 6
// sits on the CA of residue 6 + offset, every other CA is 100 A from it.
TEST(DopeBetaBurial, OnlyResiduesMoreThanFivePositionsAwayCount) {
    const struct {
        const char* atom;
        int offset;
        double cb, backbone;
    } cases[] = {
        {"CB", 6, 1, 0}, {"CB", -6, 1, 0}, {"CB", 5, 0, 0}, {"CB", -5, 0, 0},
        {"N", 6, 0, 1},  {"O", -6, 0, 1},  {"N", 5, 0, 0},  {"O", -5, 0, 0},
    };
    for (const auto& c : cases) {
        std::vector<RESIDUE> chain;
        for (int i = 0; i < 13; ++i) chain.push_back(alaCA(100.0 * i));
        chain[6] = residue("ALA", {{"CA", 600, 50, 0}, {c.atom, 100.0 * (6 + c.offset), 0, 0.5}});
        ScoringByDopeBeta term;
        term.burialSphereRadius = 7.0;
        term.burialMinAtomCount = 10;
        term.burialMaxAtomCount = 10;
        term.CalculateBurial(chain);
        EXPECT_EQ(term.cbBurial[6], c.cb) << c.atom << " " << c.offset;
        EXPECT_EQ(term.backboneBurial[6], c.backbone) << c.atom << " " << c.offset;
    }
}

// A residue without CA (a placeholder) is nobody's neighbour, even for an
// atom next to the origin.
TEST(DopeBetaBurial, PlaceholdersAreNoNeighbours) {
    std::vector<RESIDUE> chain(13);
    chain[0] = residue("ALA", {{"CA", 0, 0, 3}, {"CB", 0, 0, 1.5}, {"N", 0.5, 0, 0}});
    chain[12] = residue("ALA", {{"CA", 0, 1.0, 0}});  // a CA at the origin's side counts
    ScoringByDopeBeta term;
    term.burialSphereRadius = 7.0;
    term.burialMinAtomCount = 10;
    term.burialMaxAtomCount = 10;
    term.CalculateBurial(chain);
    EXPECT_EQ(term.cbBurial[0], 1.0);
    EXPECT_EQ(term.backboneBurial[0], 1.0);
}

// CA-CA well with its minimum at 6 A (probe energies -99.75 there), or an
// all-positive table whose lowest value lies beyond the cutoff (24.5 A).
TEST(DopeBetaOffset, DistanceFromTheLowestEnergyProbe) {
    TempDir dir;
    ScoringByDopeBeta well, positive;
    dir.write("well.par", record("ALA", "CA", "ALA", "CA", bins(30, [](int k) { return (k - 11.5) * (k - 11.5) - 100; })));
    dir.write("pos.par", record("ALA", "CA", "ALA", "CA", constantBins(1.0)));
    well.Init(dir.write("w.cfg", "Number of bins = 30\nParameter file = " + dir.file("well.par") + "\n"));
    positive.Init(dir.write("p.cfg", "Number of bins = 30\nParameter file = " + dir.file("pos.par") + "\n"));
    int offset = 0;
    EXPECT_EQ(well.calcResidueDOPE(alaCA(0), alaCA(8.0), 1, offset), 0.0);
    EXPECT_EQ(offset, 1);  // |6 - 8 + 0.5|
    positive.calcResidueDOPE(alaCA(0), alaCA(10.0), 1, offset);
    EXPECT_EQ(offset, 15);  // |24.5 - 10 + 0.5|
    positive.calcResidueDOPE(alaCA(0), alaCA(20.0), 1, offset);
    EXPECT_EQ(offset, 0);  // both beyond 17
    positive.calcResidueDOPE(residue("ALA", {{"CB", 0, 0, 0}}), alaCA(20.0), 1, offset);
    EXPECT_EQ(offset, -100);  // no CA pair
}

}  // namespace
