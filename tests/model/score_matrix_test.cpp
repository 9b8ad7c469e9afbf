/*
 * Tests ScoreMatrix, a rows-by-cols grid of doubles stored row-major in one flat vector, in two
 * revisions. The default revision reports bad indexes on stderr and carries on, while the
 * Rivoscore revision throws ScoreMatrixError. Checks work on the flat index row*cols+col. A column
 * past the row end whose flat index is still in range reaches the next row, a negative flat index
 * returns the default_value cell, and a flat index past the end goes to a scratch cell.
 */
#include <gtest/gtest.h>

#include "score_matrix.h"
#include "test_support.h"

using testing_support::CapturedStreams;

namespace {

TEST(ScoreMatrixTest, ResizeZeroesCells) {
    ScoreMatrix m;
    m.resize(3, 5);
    EXPECT_EQ(m.data.size(), 15u);
    m(2, 4) = 7.0;
    m.Fill(1.5);
    EXPECT_EQ(m.default_value, 1.5);
    // Resizing to the same size still zeroes every cell, including the 7.0 written before Fill.
    m.resize(3, 5);
    for (double v : m.data) EXPECT_EQ(v, 0.0);
}

TEST(ScoreMatrixTest, LastCellIsQuiet) {
    ScoreMatrix m;
    m.resize(3, 5);
    CapturedStreams cap;
    m(2, 4) = 1.0;
    EXPECT_EQ(cap.err(), "");
    EXPECT_EQ(m.data[14], 1.0);
}

TEST(ScoreMatrixTest, ColumnPastRowEndReachesNextRowWithMessage) {
    ScoreMatrix m;
    m.resize(3, 5);
    m.name = "arrVi";
    CapturedStreams cap;
    m(0, 5) = 4.0;
    // The message gives the row against rows and the column against cols. The flat index is 0×5+5
    // = 5, which is cell (1, 0).
    EXPECT_EQ(cap.err(), "ERROR: ScoreMatrix(arrVi)-&op() 0 vs. 3; 5 vs. 5\n");
    EXPECT_EQ(m.data[5], 4.0);  // cell (1, 0)
}

TEST(ScoreMatrixTest, NegativeFlatIndexGivesDefaultValue) {
    ScoreMatrix m;
    m.resize(3, 5);
    CapturedStreams cap;
    // (-1)×5+2 = -3, which is negative, so the reference goes to default_value and no message is
    // printed.
    double& cell = m(-1, 2);
    EXPECT_EQ(&cell, &m.default_value);
    EXPECT_EQ(cap.err(), "");
}

TEST(ScoreMatrixTest, AccessPastEndNeverTouchesOutsideMemory) {
    ScoreMatrix m;
    m.resize(2, 2);
    CapturedStreams cap;
    m(5, 5) = 42.0;   // must not write past the 4 cells
    // The flat index 5×2+5 = 15 is past the 4 cells. The write goes to a scratch cell that reads 0
    // again on the next access.
    EXPECT_EQ(m(7, 0), 0.0);  // the scratch cell reads 0 again
    for (double v : m.data) EXPECT_EQ(v, 0.0);
    ScoreMatrix empty;
    empty(0, 0) = 1.0;  // a matrix without cells
    EXPECT_NE(cap.err().find("ERROR: ScoreMatrix()-&op() 0 vs. 0; 0 vs. 0"), std::string::npos);
}

TEST(ScoreMatrixTest, SetChecksAndStoresInRange) {
    ScoreMatrix m;
    m.resize(2, 3);
    m.name = "q";
    CapturedStreams cap;
    m.set(1, 2, 3.0);
    // set(1, 2) has flat index 5 and is stored. set(2, 0) has flat index 6, past the end. set(-1,
    // 0) has flat index -3 and prints no message, so exactly two lines appear.
    m.set(0, 3, 4.0);   // reported, flat index 3 = cell (1, 0)
    m.set(2, 0, 5.0);   // past the end: reported, nothing stored
    m.set(-1, 0, 6.0);  // negative flat index: nothing stored
    EXPECT_EQ(m.data, (std::vector<double>{0, 0, 0, 4.0, 0, 3.0}));
    EXPECT_EQ(cap.err(), "ERROR: ScoreMatrix(q)-set 0 vs. 2; 3 vs. 3\nERROR: ScoreMatrix(q)-set 2 vs. 2; 0 vs. 3\n");
    EXPECT_EQ(m.default_value, 0.0);
}

TEST(ScoreMatrixTest, ZeroDimensionIsReportedNotRefused) {
    ScoreMatrix m;
    m.name = "arrVi";
    CapturedStreams cap;
    m.resize(0, 7);
    // Rows and cols are kept as given, even though no cells exist.
    EXPECT_EQ(cap.err(), " ERROR: ScoreMatrix(arrVi)-resize()0 rows; 7 cols.\n");
    EXPECT_EQ(m.rows, 0);
    EXPECT_EQ(m.cols, 7);
    EXPECT_TRUE(m.data.empty());
}

TEST(ScoreMatrixTest, CopiesAreIndependent) {
    ScoreMatrix a;
    a.resize(2, 2);
    ScoreMatrix b = a;
    b(0, 0) = 1.0;
    EXPECT_EQ(a(0, 0), 0.0);
}

TEST(ScoreMatrixRivoscoreTest, OutOfRangeEndsTheRun) {
    ScoreMatrix m(ScoreMatrixRevision::Rivoscore);
    m.resize(3, 5);
    m.name = "dist_pred";
    {
        CapturedStreams cap;
        // The Rivoscore revision prints the message after "0 0 0" and throws. A negative flat
        // index throws as well, and in-range cells still work afterwards.
        EXPECT_THROW(m(0, 5), ScoreMatrixError);
        EXPECT_EQ(cap.err(), "0 0 0ERROR: ScoreMatrix(dist_pred)-&op() 0 vs. 3; 5 vs. 5\n");
    }
    {
        CapturedStreams cap;
        EXPECT_THROW(m(-1, 2), ScoreMatrixError);
    }
    m(2, 4) = 1.0;
    EXPECT_EQ(m.data[14], 1.0);
}

TEST(ScoreMatrixRivoscoreTest, ZeroResizeEndsTheRunAndSetIsChecked) {
    ScoreMatrix m(ScoreMatrixRevision::Rivoscore);
    m.name = "arrVi";
    {
        CapturedStreams cap;
        EXPECT_THROW(m.resize(0, 7), ScoreMatrixError);
        EXPECT_EQ(cap.err(), " ERROR: ScoreMatrix(arrVi)-resize() 0 rows; 7 cols.\n");
    }
    m.resize(2, 2);
    CapturedStreams cap;
    // Unlike the default revision, a negative row is reported here, and a column at cols is
    // refused instead of spilling into the next row.
    m.set(-1, 1, 3.0);
    m.set(0, 2, 3.0);
    EXPECT_EQ(m.data, (std::vector<double>(4, 0.0)));
    EXPECT_EQ(cap.err(), "ERROR: ScoreMatrix(arrVi)-set -1 vs. 2; 1 vs. 2\nERROR: ScoreMatrix(arrVi)-set 0 vs. 2; 2 vs. 2\n");
}

}  // namespace
