// The feature tools' revisions of the shared records: ScoreMatrix's error
// policy and RESIDUE's start values.
#include <gtest/gtest.h>

#include "records.h"
#include "score_matrix.h"
#include "test_support.h"

using testing_support::CapturedStreams;

namespace {

TEST(FeatureToolsScoreMatrix, IndexOutsideTheMatrixStops) {
    ScoreMatrix m(ScoreMatrixRevision::FeatureTools);
    m.resize(10, 10);
    m(9, 9) = 2.0;
    // Cell (9, 9) of the 10 by 10 matrix lands at data[99], which is row * 10 + col, so storage
    // runs row by row.
    EXPECT_EQ(m.data[99], 2.0);
    const struct {
        int row, col;
        const char* message;
    } cases[] = {
        {10, 0, "ERROR: ScoreMatrix 10 vs. 10; 0 vs. 10\n"},
        {0, 10, "ERROR: ScoreMatrix 0 vs. 10; 10 vs. 10\n"},
        {0, -1, "ERROR: ScoreMatrix 0 vs. 10; -1 vs. 10\n"},  // not default_value
        {1, -1, "ERROR: ScoreMatrix 1 vs. 10; -1 vs. 10\n"},  // not cell (0, 9)
        {-1, 5, "ERROR: ScoreMatrix -1 vs. 10; 5 vs. 10\n"},
    };
    for (const auto& c : cases) {
        CapturedStreams cap;
        EXPECT_THROW(m(c.row, c.col), ScoreMatrixError);
        EXPECT_THROW(m.set(c.row, c.col, 1.0), ScoreMatrixError);
        // The read and the set each print the message before throwing, so the captured error holds
        // it twice.
        EXPECT_EQ(cap.err(), std::string(c.message) + c.message);
    }
    // Index (1, -1) would reach data[9] through 1 * 10 - 1 = 9. That cell still reads 0, so the
    // refused set left cell (0, 9) alone.
    EXPECT_EQ(m.data[9], 0.0);
}

TEST(FeatureToolsScoreMatrix, EmptyResizeStops) {
    ScoreMatrix m(ScoreMatrixRevision::FeatureTools);
    CapturedStreams cap;
    EXPECT_THROW(m.resize(0, 5), ScoreMatrixError);
    // A zero row count throws instead of building an empty matrix. Its message starts with a
    // blank.
    EXPECT_EQ(cap.err(), " ERROR: 0 rows; 5 cols.\n");
}

TEST(FeatureToolsResidue, StartsAtSequencePositionZero) {
    RESIDUE tools(ResidueRevision::FeatureTools), placeholder;
    EXPECT_EQ(tools.seq, 0);
    // Only the FeatureTools revision starts seq at 0. A default RESIDUE and the Strucscore
    // revision start at -1.
    EXPECT_EQ(placeholder.seq, -1);
    for (int slot : tools.atomMap) EXPECT_EQ(slot, -1);
    tools.addAtom(ATOM("CA", 5));
    // The added atom's res_idx reads 0, the residue's starting seq.
    EXPECT_EQ(tools.getAtom("CA").res_idx, 0);
    EXPECT_EQ(RESIDUE(ResidueRevision::Strucscore).seq, -1);
}

}  // namespace
