// The RIVO scoring term: when it predicts, what it hands the model, and
// its tables of separations and residue letters.
#include <gtest/gtest.h>

#include "rivo_fixtures.h"
#include "scoring_by_rivo.h"

using namespace rivo_fixtures;
using testing_support::CapturedStreams;

namespace {

// Fixture that writes one set of RIVO input files per test, which each test's term then reads
// through init.
class ScoringByRivoTest : public ::testing::Test {
protected:
    ScoringByRivoTest() : files(ModelSizes(), randomWeights(ModelSizes(), 5), 9, [](int, int v) { return v == 3 ? 1.5 : 0.2; }) {}

    // Init runs inside the files' directory so that the relative paths "./config/rivo.cfg" and
    // "f.pretag" resolve. Standard output is kept in out and standard error is returned, so a test
    // can check either one.
    std::string init(ScoringByRIVO& term) {
        WorkingDirectory cwd(files.dir.path());
        CapturedStreams cap;
        term.Init("./config/rivo.cfg", "f.pretag");
        out = cap.out();
        return cap.err();
    }

    RivoFiles files;
    std::string out;
};

// Builds n ALA residues numbered from 0. The residue at index placeholder stays
// default-constructed with no name, so it is a gap in the decoy. The default of -1 matches no
// index.
std::vector<RESIDUE> decoy(int n, int placeholder = -1) {
    std::vector<RESIDUE> residues(static_cast<std::size_t>(n));
    for (int r = 0; r < n; ++r)
        if (r != placeholder) {
            residues[r].name = "ALA";
            residues[r].name_idx = 0;
            residues[r].seq = r;
        }
    return residues;
}

// A default term has no start and end, so Init loads the model and features but does not run the
// prediction.
TEST_F(ScoringByRivoTest, WithoutARangeInitLoadsButDoesNotPredict) {
    ScoringByRIVO term;
    EXPECT_EQ(term.termName, "RIVO");
    EXPECT_EQ(term.subFunction, 4);
    init(term);
    EXPECT_FALSE(term.predicted);
    EXPECT_EQ(term.rivo.sequence->len_contact, 81);  // no pair list yet
    EXPECT_DOUBLE_EQ(term.sequenceNeff, 2.5);
    EXPECT_EQ(term.modelType, 0);
}

TEST_F(ScoringByRivoTest, WhenInitPredicts) {
    struct Case {
        const RivoProfile* profile;
        int start, end, subFunction;
        bool predicts;
    };
    // Each row sets a range, a mask of 900 ones and a sub-function, then checks whether Init
    // predicts. The rows show that profile matters as well: start and end -1 with sub-function 12
    // predicts under rivoscore but not under strucscore.
    const Case cases[] = {
        {&RivoProfile::strucscore(), 1, 9999, 4, true},  {&RivoProfile::strucscore(), 0, -1, 4, false},
        {&RivoProfile::strucscore(), 0, -1, 11, true},   {&RivoProfile::strucscore(), -1, -1, 12, false},
        {&RivoProfile::rivoscore(), -1, -1, 12, true},   {&RivoProfile::rivoscore(), 0, -1, 11, true},
        {&RivoProfile::rivoscore(), 1, 9, 3, true},
    };
    for (const Case& c : cases) {
        ScoringByRIVO term(*c.profile);
        term.startResidue = c.start;
        term.endResidue = c.end;
        term.residueMask.assign(900, 1);
        term.subFunction = c.subFunction;
        init(term);
        EXPECT_EQ(term.predicted, c.predicts) << c.start << " " << c.end << " " << c.subFunction;
    }
}

TEST_F(ScoringByRivoTest, RangeAndMaskReachTheModel) {
    ScoringByRIVO term;
    term.startResidue = 2;
    term.endResidue = 8;
    term.residueMask = {1, 1, 1, 0, 1, 1, 1, 1, 1};
    term.subFunction = 3;
    init(term);
    ASSERT_TRUE(term.predicted);
    // Range 2 .. 8 (first residue 1, counted from 0) without residue 3.
    SEQUENCE& seq = *term.rivo.sequence;
    // Range 2..8 is indices 1..7, and sub-function 3 needs a separation of 6. So (1,7) is the only
    // pair, and the masked index 3 is not part of it.
    ASSERT_EQ(seq.len_contact, 1);
    EXPECT_EQ(seq.pair_first[0], 1);
    EXPECT_EQ(seq.pair_second[0], 7);
}

// Init had no range, so the first evaluate predicts. startResidue is set after Init, and end -1
// makes evaluate take the end from the decoy's 9 residues.
TEST_F(ScoringByRivoTest, FirstEvaluationPredictsFromTheDecoysResidues) {
    ScoringByRIVO term;
    term.subFunction = 3;
    init(term);
    term.startResidue = 1;
    std::vector<RESIDUE> residues = decoy(9, 2);
    CapturedStreams cap;
    EXPECT_EQ(term.evaluate(residues, 0, -1), 0.0);
    EXPECT_TRUE(term.predicted);
    EXPECT_EQ(term.endResidue, 9);
    EXPECT_EQ(term.rivo.range_start, 1);
    EXPECT_EQ(term.rivo.range_end, 9);
    // Pairs 6 apart or more, without the placeholder at position 2.
    SEQUENCE& seq = *term.rivo.sequence;
    // Indices 0..8 hold six pairs 6 apart or more. The placeholder at index 2 removes (2,8), which
    // leaves 5, and pair_index at row 2, column 8 is -1.
    EXPECT_EQ(seq.len_contact, 5);
    EXPECT_EQ(seq.pair_index[2 * 9 + 8], -1);

    // A later decoy gets the pairs of its own range and residues: 1 .. 5
    // holds no pair 6 apart.
    std::vector<RESIDUE> longer = decoy(12);
    // An end argument of 5 replaces endResidue. Indices 0..4 are at most 4 apart, so no pair
    // remains.
    term.evaluate(longer, 0, 5);
    EXPECT_EQ(term.endResidue, 5);
    EXPECT_EQ(term.rivo.range_end, 5);
    EXPECT_EQ(seq.len_contact, 0);
    // And the whole of a complete one: (0,6) (0,7) (0,8) (1,7) (1,8) (2,8).
    term.evaluate(longer, 0, -1);
    EXPECT_EQ(seq.len_contact, 6);
    // The complete decoy brings back (2,8) as the sixth pair, index 5. This shows that each
    // evaluate rebuilds the pair list instead of keeping the first one.
    EXPECT_EQ(seq.pair_index[2 * 9 + 8], 5);
}

TEST_F(ScoringByRivoTest, DecoyShorterThanTheFeatureFileMasksTheRest) {
    ScoringByRIVO term;
    term.subFunction = 3;
    init(term);
    std::vector<RESIDUE> residues = decoy(7);
    CapturedStreams cap;
    term.evaluate(residues, 0, -1);
    // The mask has 7 entries for 9 positions (the range stays 1 .. 9, as
    // the term's start is -1): positions 7 and 8 take part in no pair.
    SEQUENCE& seq = *term.rivo.sequence;
    // Of indices 0..6, only (0,6) is 6 apart.
    ASSERT_EQ(seq.len_contact, 1);
    EXPECT_EQ(seq.pair_first[0], 0);
    EXPECT_EQ(seq.pair_second[0], 6);
}

// Under strucscore, sub-function 5 has separation -1 in the table below. An empty decoy then
// scores 0 and prints nothing to standard output.
TEST_F(ScoringByRivoTest, ReportJobsScoreNothing) {
    ScoringByRIVO term;
    term.startResidue = 1;
    term.endResidue = 9999;
    term.subFunction = 5;
    init(term);
    std::vector<RESIDUE> none;
    CapturedStreams cap;
    EXPECT_EQ(term.evaluate(none, 0, -1), 0.0);
    EXPECT_EQ(cap.out(), "");
}

// Some separations depend on the residue count. Sub-function 4 gives 6 at 84 residues and 7 at 85,
// and 11 gives 9 at 65 and 12 at 66. Under strucscore, -1 marks sub-functions with no separation,
// and -3 gets 9 under both profiles.
TEST(ScoringByRivoTables, MinimumSeparationBySubFunction) {
    struct Case {
        int subFunction, residues, strucscore, rivoscore;
    };
    const Case cases[] = {
        {4, 84, 6, 6},   {4, 85, 7, 7},    {3, 200, 6, 6},  {9, 10, 6, 6},   {10, 10, 6, 6},
        {0, 100, 6, 12}, {7, 50, 6, 9},    {5, 100, -1, 12}, {6, 10, -1, 9}, {8, 70, -1, 12},
        {11, 65, 9, 9},  {11, 66, 12, 12}, {-3, 10, 9, 9},  {12, 300, 12, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScoringByRIVO::minimumSeparation(RivoProfile::strucscore(), c.subFunction, c.residues), c.strucscore)
            << c.subFunction << " " << c.residues;
        EXPECT_EQ(ScoringByRIVO::minimumSeparation(RivoProfile::rivoscore(), c.subFunction, c.residues), c.rivoscore)
            << c.subFunction << " " << c.residues;
    }
}

// An offset from 'A' maps to its position in the 21-letter string. The five letters not in the
// string, and offsets outside 0..25, give -1.
TEST(ScoringByRivoTables, ResidueIndexOfLetters) {
    const std::string alphabet = "ARNDCQEGHILKMFPSTWYVZ";
    for (int k = 0; k < 21; ++k) EXPECT_EQ(ScoringByRIVO::ResidueIndex(alphabet[k] - 'A'), k);
    for (char c : std::string("BJOUX")) EXPECT_EQ(ScoringByRIVO::ResidueIndex(c - 'A'), -1);
    EXPECT_EQ(ScoringByRIVO::ResidueIndex(-1), -1);
    EXPECT_EQ(ScoringByRIVO::ResidueIndex(26), -1);
}

}  // namespace
