// The four pair lookups of the table form of DOPE-PW, checked against values
// worked out by hand on synthetic tables.
#include <gtest/gtest.h>

#include "dope_fixtures.h"
#include "dope_pw_fixtures.h"
#include "dope_pw_rama.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_pw_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Table t holds +(t + 1) in every bin for the residue "A" pairs and -(t + 1)
// for the "C" pairs (atoms CA and CB alike).  Coefficients: 2, and 3 for
// PW_0EEap_ncont.  Residue codes: A 0, C 1, then D .. L 2 .. 9 from table 0,
// so that "L" exceeds "C" by 8 and "K" by 7.
class RamaLookups : public ::testing::Test {
protected:
    // One file per table. In table t, "A" pairs hold +(t + 1) and "C" pairs hold -(t + 1) in every
    // bin, so no case depends on interpolation and each result is a table value times 0, 1 or a
    // coefficient.
    void SetUp() override {
        std::vector<std::string> files;
        for (int t = 0; t < dope_pw::kTableCount; ++t) {
            const double v = t + 1.0;
            std::string text;
            for (const char* atom : {"CA", "CB"}) {
                text += record("A", atom, "A", atom, constantBins(v));
                text += record("C", atom, "C", atom, constantBins(-v));
            }
            // The zero-valued D..L records exist only so that these letters get codes 2..9 in
            // first-seen order. That makes C (1) to L (9) a gap of 8 and C to K a gap of 7.
            if (t == 0)
                for (const char* letter : {"D", "E", "F", "G", "H", "I", "K", "L"})
                    text += record(letter, "CA", letter, "CA", constantBins(0.0));
            // Cross-residue records for the strand cases; only this table holds them, with the
            // value -v.
            if (t == dope_pw::kEEapNcont)
                for (const char* pair : {"CL", "CK", "LC"})
                    text += record(std::string(1, pair[0]), "CA", std::string(1, pair[1]), "CA", constantBins(-v));
            files.push_back(dir.write("t" + std::to_string(t) + ".par", text));
        }
        // PW_0EEap_ncont gets coefficient 3 and every other table gets 2, so a result shows which
        // table's coefficient was applied.
        std::string config = tableKeys(files);
        for (int t = 0; t < dope_pw::kTableCount; ++t)
            config += std::string(dope_pw::kTableNames[t]) + "_Energy coefficient = " +
                      (t == dope_pw::kEEapNcont ? "3" : "2") + "\n";
        CapturedStreams quiet;
        pw.Init(dir.write("pw.cfg", config));
    }

    TempDir dir;
    DopePW_RAMA pw;
};

// Which of the four lookup methods a case calls.
enum Lookup { kContinuous, kStrand, kZero, kPropWash };

struct Case {
    Lookup lookup;
    int selector;  // ssClass, strandPairType or propWashClass
    const char* res1;
    const char* res2;
    const char* atom;
    double d;
    // Whether either atom of the pair is CB; only DOPE_PW_0 and PropWashEnergy take it.
    bool eitherCB;
    // Sequence separation of the two residues, used by DOPE_PW_0 and PropWashEnergy.
    int separation;
    double expected;
    const char* why;
};

// The cases expect positive values unscaled and only within a distance limit, and negative values
// times the table's coefficient (C C at 7 A: -1 x 2 = -2). Below the centre of bin 1 the result is
// 10. Strand scaling follows the residue-code gap, not the separation: C to L is 8, so -4 x 3 =
// -12; C to K is 7, so -4. With CB, DOPE_PW_0 applies no coefficient and no 10 A limit.
TEST_F(RamaLookups, RulesBySignDistanceSeparationAndCB) {
    const Case cases[] = {
        // DOPE_PW_continuous: class 1 PW_EE_cont (+-1), 0 PW_HH_cont (+-2), 2 PW_CC_cont (+-3).
        {kContinuous, 1, "A", "A", "CA", 5.0, false, 2, 1.0, "repulsive within 6 A"},
        {kContinuous, 1, "A", "A", "CA", 6.0, false, 2, 1.0, "repulsive at 6 A exactly"},
        {kContinuous, 1, "A", "A", "CA", 7.0, false, 2, 0.0, "repulsive beyond 6 A"},
        {kContinuous, 1, "C", "C", "CA", 7.0, false, 2, -2.0, "attractive times 2"},
        {kContinuous, 0, "C", "C", "CA", 3.0, false, 2, -4.0, "helix table"},
        {kContinuous, 2, "A", "A", "CB", 4.0, true, 2, 3.0, "other table"},
        {kContinuous, 3, "A", "A", "CA", 4.0, false, 2, 0.0, "class outside 0..2"},
        {kContinuous, 2, "C", "C", "CA", 0.5, false, 2, 10.0, "below the centre of bin 1"},
        {kContinuous, 2, "C", "C", "CA", 0.0, false, 2, 0.0, "distance 0"},
        {kContinuous, 2, "C", "C", "CA", -1.0, false, 2, 0.0, "negative distance"},
        {kContinuous, 2, "C", "C", "CA", 15.0, false, 2, 0.0, "at the cutoff"},
        // DOPE_PW_strand: 1 PW_0EEp_ncont (+-5), 2 PW_0EEap_ncont (+-4, coefficient 3).
        {kStrand, 1, "C", "C", "CA", 5.0, false, 7, -10.0, "parallel, attractive times 2"},
        {kStrand, 1, "A", "A", "CA", 6.5, false, 7, 0.0, "repulsive beyond 6 A"},
        {kStrand, 2, "A", "A", "CA", 5.5, false, 7, 4.0, "antiparallel repulsive"},
        {kStrand, 2, "C", "C", "CA", 5.0, false, 20, -4.0, "code gap 0: unscaled whatever the separation"},
        {kStrand, 2, "C", "L", "CA", 5.0, false, 3, -12.0, "code gap 8: times 3"},
        {kStrand, 2, "C", "K", "CA", 5.0, false, 3, -4.0, "code gap 7: unscaled"},
        {kStrand, 2, "L", "C", "CA", 5.0, false, 3, -4.0, "code gap -8: unscaled"},
        {kStrand, 0, "C", "C", "CA", 5.0, false, 7, 0.0, "no ladder"},
        {kStrand, 3, "C", "C", "CA", 5.0, false, 7, 0.0, "type outside 0..2"},
        // DOPE_PW_0: PW_0A_ncont (+-6); without CB.
        {kZero, 0, "C", "C", "CA", 5.0, false, 6, 0.0, "attractive, 6 apart"},
        {kZero, 0, "C", "C", "CA", 5.0, false, 7, -12.0, "attractive, 7 apart, times 2"},
        {kZero, 0, "C", "C", "CA", 10.0, false, 7, -12.0, "at 10 A exactly"},
        {kZero, 0, "C", "C", "CA", 10.5, false, 7, 0.0, "beyond 10 A"},
        {kZero, 0, "A", "A", "CA", 4.0, false, 2, 6.0, "repulsive at 4 A"},
        {kZero, 0, "A", "A", "CA", 4.5, false, 9, 0.0, "repulsive beyond 4 A"},
        // ... with a CB: no coefficient.
        {kZero, 0, "C", "C", "CB", 5.0, true, 7, -6.0, "attractive, 7 apart, unscaled"},
        {kZero, 0, "C", "C", "CB", 5.0, true, 6, 0.0, "attractive, 6 apart"},
        {kZero, 0, "C", "C", "CB", 12.0, true, 9, -6.0, "no 10 A limit with a CB"},
        {kZero, 0, "A", "A", "CB", 9.0, true, 7, 0.0, "repulsive beyond 8 A"},
        {kZero, 0, "A", "A", "CB", 6.0, true, 5, 6.0, "repulsive at 6 A, 5 apart"},
        {kZero, 0, "A", "A", "CB", 4.5, true, 4, 0.0, "repulsive beyond 4 A, 4 apart"},
        {kZero, 0, "A", "A", "CB", 4.0, true, 4, 6.0, "repulsive at 4 A, 4 apart"},
        // PropWashEnergy: 1 PW_1A_ncont (+-7), 2 PW_2A_ncont (+-8), 30 A in 1 A bins.
        {kPropWash, 1, "A", "A", "CA", 3.0, false, 7, 7.0, "repulsive within 4 A"},
        {kPropWash, 1, "A", "A", "CA", 1.0, false, 7, 10.0, "below the centre of bin 1 (1.5 A)"},
        {kPropWash, 1, "A", "A", "CA", 1.6, false, 7, 7.0, "just past it"},
        {kPropWash, 2, "C", "C", "CB", 20.0, true, 7, -8.0, "looked up at 20 A"},
        {kPropWash, 2, "C", "C", "CB", 15.0, true, 8, -8.0, "the 15 A cutoff is not this table's"},
        {kPropWash, 2, "C", "C", "CB", 30.0, true, 7, 0.0, "at its cutoff"},
        {kPropWash, 2, "C", "C", "CA", 20.0, false, 7, 0.0, "beyond 10 A without CB"},
        {kPropWash, 2, "C", "C", "CA", 8.0, false, 7, -16.0, "within 10 A without CB: times 2"},
        {kPropWash, 0, "C", "C", "CB", 5.0, true, 7, 0.0, "class 0"},
        {kPropWash, 3, "C", "C", "CB", 5.0, true, 7, 0.0, "class outside 0..2"},
    };
    // The same atom name is passed for both atoms, matching the tables' CA-CA and CB-CB records.
    for (const Case& c : cases) {
        double e = 0.0;
        switch (c.lookup) {
            case kContinuous: e = pw.DOPE_PW_continuous(c.res1, c.atom, c.res2, c.atom, c.d, c.selector); break;
            case kStrand: e = pw.DOPE_PW_strand(c.res1, c.atom, c.res2, c.atom, c.d, c.selector); break;
            case kZero: e = pw.DOPE_PW_0(c.res1, c.atom, c.res2, c.atom, c.d, c.eitherCB, c.separation); break;
            case kPropWash:
                e = pw.PropWashEnergy(c.res1, c.atom, c.res2, c.atom, c.d, c.eitherCB, c.separation, c.selector);
                break;
        }
        // An exact comparison holds because constant bins make every expected value an exact
        // product.
        EXPECT_EQ(e, c.expected) << c.why << " (lookup " << c.lookup << ", selector " << c.selector << ", d "
                                 << c.d << ")";
    }
}

// "ALA" is not one of the table's one-letter names, "XX" no atom name of any record, and " " and
// "Y" appear in no table.
TEST_F(RamaLookups, NamesWithoutACodeGiveZero) {
    EXPECT_EQ(pw.DOPE_PW_continuous("ALA", "CA", "A", "CA", 5.0, 1), 0.0);
    EXPECT_EQ(pw.DOPE_PW_continuous("A", "CA", "A", "XX", 5.0, 1), 0.0);
    // At 0.5 A a coded pair would give 10; without codes even that is 0.
    EXPECT_EQ(pw.DOPE_PW_0("A", "CA", " ", "CA", 0.5, false, 9), 0.0) << "no 10 for a pair without codes";
    EXPECT_EQ(pw.PropWashEnergy("Y", "CB", "A", "CB", 3.0, true, 9, 1), 0.0);
}

// Interpolation between bin centres on a ramp v[k] = -k of PW_CC_cont
// (coefficient 2): the value at d is -(d / 0.5 - 0.5), doubled.
TEST(RamaInterpolation, BetweenBinCentresAndTowardZeroPastTheLastBin) {
    // The ramp sits in the third table, PW_CC_cont, with coefficient 2. At d = 14.9, x = 29.3, so
    // the value is 0.7 x -29 with 0.3 of nothing past the last bin, doubled to -40.6.
    TempDir dir;
    DopePW_RAMA pw;
    const std::string cc = dir.write("cc.par", record("G", "N", "G", "N", bins(30, [](int k) { return -k; })));
    {
        CapturedStreams quiet;
        pw.Init(dir.write("pw.cfg", tableKeys({"", "", cc}) + "PW_CC_cont_Energy coefficient = 2\n"));
    }
    const struct {
        double d, expected;
    } cases[] = {
        {0.74, 10.0},         // x = 0.98, bin 0
        {0.75, -2.0},         // x = 1, bin 1 exactly
        {1.0, -3.0},          // x = 1.5: -(0.5 x 1 + 0.5 x 2) x 2
        {7.3, -28.2},         // x = 14.1
        {14.9, -2 * 0.7 * 29},  // x = 29.3: 0.7 of bin 29, 0.3 of nothing
        {14.99, -2 * 0.52 * 29},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(pw.DOPE_PW_continuous("G", "N", "G", "N", c.d, 2), c.expected, 1e-9) << c.d;
}

// "Number of bins = 20": bins of 15 / 20 = 0.75 A.
TEST(RamaInterpolation, TwentyBinsOfTheCutoff) {
    // With no coefficient line the cases below expect the bare interpolated value: x = 3 / 0.75 -
    // 0.5 = 3.5 gives -3.5.
    TempDir dir;
    DopePW_RAMA pw;
    const std::string cc = dir.write("cc.par", record("G", "N", "G", "N", bins(20, [](int k) { return -k; })));
    {
        CapturedStreams quiet;
        pw.Init(dir.write("pw.cfg", "Number of bins = 20\n" + tableKeys({"", "", cc})));
    }
    EXPECT_NEAR(pw.DOPE_PW_continuous("G", "N", "G", "N", 3.0, 2), -3.5, 1e-12);     // x = 3.5
    EXPECT_NEAR(pw.DOPE_PW_continuous("G", "N", "G", "N", 14.9, 2), -19 * (1 - (14.9 / 0.75 - 0.5 - 19)), 1e-9);
    // x = 1 / 0.75 - 0.5 = 0.83, below bin 1's centre, so the result is 10, as for 0.5 A bins
    // below 0.75 A.
    EXPECT_EQ(pw.DOPE_PW_continuous("G", "N", "G", "N", 1.0, 2), 10.0);               // x = 0.83
}

// The potential's own steps over its state: strand detection and segments.
TEST(RamaState, FindBetaStrandsAndSetContinuity) {
    // A new segment starts wherever the class changes: {2,2,0,0,0,1} gives ids 0,0,1,1,1,2.
    DopePW_RAMA pw;
    pw.state.reset(6);
    pw.state.ssClass = {2, 2, 0, 0, 0, 1};
    pw.SetContinuity(6);
    EXPECT_EQ(pw.state.segmentId, (std::vector<int>{0, 0, 1, 1, 1, 2}));
    pw.state.reset(12);
    // A ladder about pair (3, 9): direction, bonds and facing flags at the neighbouring pairs (2,
    // 10) and (4, 8), and the antiparallel mark at (3, 9) itself.
    pw.state.at(3, 9).bbDirection = 2;
    pw.state.at(2, 10).coHnBond = 1;
    pw.state.at(4, 8).hnCoBond = 1;
    pw.state.at(2, 10).coNhFacing = 1;
    pw.state.at(4, 8).nhCoFacing = 1;
    pw.state.at(3, 9).antiparallelPair = 1;
    // Called with 11, one less than the 12 residues given to reset, the pair gets no strand type.
    pw.FindBetaStrands(11);
    EXPECT_EQ(pw.state.at(3, 9).strandPairType, 0) << "n must be the residues the state holds";
    pw.FindBetaStrands(12);
    EXPECT_EQ(pw.state.at(3, 9).strandPairType, 2);
    // Must run after FindBetaStrands, since only strand detection changed residues 2..4 and 8..10
    // from the class set by reset.
    pw.SetContinuity(12);
    // Classes 2 2 1 1 1 2 2 2 1 1 1 2 (residues 2..4 and 8..10 in the ladder).
    EXPECT_EQ(pw.state.segmentId, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4}));
}

}  // namespace
