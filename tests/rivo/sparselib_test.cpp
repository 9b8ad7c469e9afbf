// The sparse matrices of the RIVO local model: ordering, merging, row
// starts, copies and the compressed forms, on small hand-worked cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "rivo_fixtures.h"
#include "sparselib.h"

using sparselib::CCoorMatrix;
using sparselib::CColMatrix;
using sparselib::CRowMatrix;

namespace {

// An entry is (row, column, value), so vectors of entries compare by row, then column, then value.
typedef std::tuple<unsigned, unsigned, double> Entry;

// Writes directly into slot nnz with no capacity check, so each matrix must be built with room for
// every add. Clearing ordered marks the arrays as needing internal_order again.
template <class T>
void add(CCoorMatrix<T>& m, unsigned row, unsigned col, T value) {
    m.row_index.data[m.nnz] = row;
    m.col_index.data[m.nnz] = col;
    m.values.data[m.nnz] = value;
    ++m.nnz;
    m.ordered = false;
}

// Reads the first nnz slots in storage order, so the result shows exactly what ordering did.
std::vector<Entry> entries(const CCoorMatrix<double>& m) {
    std::vector<Entry> out;
    for (unsigned k = 0; k < m.nnz; ++k) out.emplace_back(m.row_index.data[k], m.col_index.data[k], m.values.data[k]);
    return out;
}

std::vector<unsigned> starts(const sparselib::Vector<unsigned>& v) { return std::vector<unsigned>(v.data, v.data_end); }

// new_dim with the current size keeps both the buffer and its contents. Size 0 releases the buffer
// and sets both pointers to null.
TEST(Sparselib, NewDimKeepsContentsOnlyForTheSameSize) {
    sparselib::Vector<int> v;
    EXPECT_EQ(v.dim, 0u);
    EXPECT_EQ(v.data, nullptr);
    v.new_dim(3);
    v.data[0] = 7, v.data[1] = 8, v.data[2] = 9;
    int* before = v.data;
    v.new_dim(3);
    EXPECT_EQ(v.data, before);
    EXPECT_EQ(v.data[2], 9);
    EXPECT_EQ(v.data_end, v.data + 3);
    v.new_dim(0);
    EXPECT_EQ(v.data, nullptr);
    EXPECT_EQ(v.data_end, nullptr);
}

TEST(Sparselib, OrderingMergesRepeatedEntriesAndIndexesRows) {
    // (2,1,1.5), (0,3,1.0), (2,1,2.0) in a 3 x 4 matrix: two entries remain.
    CCoorMatrix<double> m(3, 4, 5);
    EXPECT_EQ(m.values.data[5], 0.0);  // the zero slot
    add(m, 2, 1, 1.5);
    add(m, 0, 3, 1.0);
    add(m, 2, 1, 2.0);
    m.internal_order();
    // The two (2,1) entries merge into 1.5 + 2.0 = 3.5, and the result is sorted by row, then
    // column. (0,3) lies above the diagonal and (2,1) below it.
    EXPECT_EQ(entries(m), (std::vector<Entry>{Entry(0, 3, 1.0), Entry(2, 1, 3.5)}));
    EXPECT_EQ(m.nnz, 2u);
    EXPECT_EQ(m.upper_nnz, 1u);
    EXPECT_EQ(m.lower_nnz, 1u);
    EXPECT_EQ(m.diag_nnz, 0u);
    EXPECT_TRUE(m.ordered);
    // row_start has rows + 1 entries, and row r occupies row_start[r] up to row_start[r+1]. Row 1
    // is empty, so its start and end are both 1.
    EXPECT_EQ(starts(m.row_start), (std::vector<unsigned>{0, 1, 1, 2}));
}

TEST(Sparselib, QuicksortAndInsertionPassGiveTheSameOrder) {
    // 2..4 entries go through the insertion pass only, more through the
    // quicksort phase as well; shuffled inputs of many sizes, with repeats.
    rivo_fixtures::Lcg rng(3);
    for (unsigned n : {2u, 3u, 4u, 5u, 6u, 9u, 17u, 64u, 300u}) {
        CCoorMatrix<double> m(20, 20, n);
        std::vector<Entry> expected;
        for (unsigned k = 0; k < n; ++k) {
            const unsigned r = static_cast<unsigned>(rng.next(0, 20)), c = static_cast<unsigned>(rng.next(0, 20));
            const double v = static_cast<int>(rng.next(1, 9));  // small integers: sums are exact
            add(m, r, c, v);
            // The reference merges repeats by summing, as internal_order does, then sorts the
            // tuples into row-then-column order.
            auto it = std::find_if(expected.begin(), expected.end(), [&](const Entry& e) {
                return std::get<0>(e) == r && std::get<1>(e) == c;
            });
            if (it == expected.end()) expected.emplace_back(r, c, v);
            else std::get<2>(*it) += v;
        }
        std::sort(expected.begin(), expected.end());
        m.internal_order();
        EXPECT_EQ(entries(m), expected) << n << " entries";
        unsigned diag = 0, lower = 0, upper = 0;
        // A column below the row counts as lower and a column above it as upper, matching the
        // matrix's own counts.
        for (const Entry& e : expected) (std::get<0>(e) == std::get<1>(e) ? diag : std::get<1>(e) < std::get<0>(e) ? lower : upper)++;
        EXPECT_EQ(m.diag_nnz, diag);
        EXPECT_EQ(m.lower_nnz, lower);
        EXPECT_EQ(m.upper_nnz, upper);
        // row_start[r] must equal the number of merged entries in the rows before r. This holds
        // for r up to 20, where the value is the total.
        for (unsigned r = 0; r <= 20; ++r) {
            unsigned first = 0;
            while (first < expected.size() && std::get<0>(expected[first]) < r) ++first;
            EXPECT_EQ(m.row_start.data[r], first) << n << " entries, row " << r;
        }
    }
}

// With no entries, every row start is 0. The row form still keeps one value slot, holding 0, and
// the column form has cols + 1 = 3 starts.
TEST(Sparselib, EmptyMatrixOrdersAndConvertsToEmptyForms) {
    CCoorMatrix<double> m(3, 2, 0);
    m.internal_order();
    EXPECT_EQ(m.nnz, 0u);
    EXPECT_EQ(m.lower_nnz + m.upper_nnz + m.diag_nnz, 0u);
    EXPECT_TRUE(m.ordered);
    EXPECT_EQ(starts(m.row_start), (std::vector<unsigned>{0, 0, 0, 0}));
    CRowMatrix<double> rows;
    rows = m;
    EXPECT_EQ(rows.nnz, 0u);
    ASSERT_EQ(rows.values.dim, 1u);
    EXPECT_EQ(rows.values.data[0], 0.0);
    EXPECT_EQ(starts(rows.row_start), (std::vector<unsigned>{0, 0, 0, 0}));
    CColMatrix<double> cols;
    cols = m;
    EXPECT_EQ(starts(cols.col_start), (std::vector<unsigned>{0, 0, 0}));
}

TEST(Sparselib, AssignmentCopiesAndOrdersTheCopy) {
    CCoorMatrix<double> m(4, 4, 6);
    add(m, 3, 0, 1.0);
    add(m, 1, 1, 2.0);
    add(m, 3, 0, 4.0);
    CCoorMatrix<double> copy;
    // Assignment copies into new arrays and then orders the copy. The two (3,0) entries merge to
    // 5.0 and (1,1) sorts first. max_nnz and the zero slot at index 6 are copied too.
    copy = m;
    EXPECT_TRUE(copy.ordered);
    EXPECT_EQ(entries(copy), (std::vector<Entry>{Entry(1, 1, 2.0), Entry(3, 0, 5.0)}));
    EXPECT_EQ(copy.max_nnz, 6u);
    EXPECT_EQ(copy.values.data[6], 0.0);
    EXPECT_FALSE(m.ordered);  // the source stays as it was
    EXPECT_EQ(m.nnz, 3u);
    EXPECT_NE(copy.row_index.data, m.row_index.data);  // nothing shared
    const CCoorMatrix<double>& same = copy;  // through a reference: a direct copy = copy draws a warning
    copy = same;                             // self-assignment changes nothing
    EXPECT_EQ(entries(copy), (std::vector<Entry>{Entry(1, 1, 2.0), Entry(3, 0, 5.0)}));
}

TEST(Sparselib, CompressedRowsAndColumns) {
    // Three rows: k = 3 entries in row 0, none in row 1, two in row 2,
    // stored out of order.
    CCoorMatrix<double> m(3, 4, 5);
    add(m, 2, 3, 5.0);
    add(m, 0, 2, 1.0);
    add(m, 0, 0, 2.0);
    add(m, 2, 0, 3.0);
    add(m, 0, 3, 4.0);
    CRowMatrix<double> rows;
    rows = m;
    // Row 0 has 3 entries, row 1 none and row 2 two, so the starts are 0,3,3,5. Within each row,
    // values follow column order, and the trailing 0 is the extra slot.
    EXPECT_EQ(starts(rows.row_start), (std::vector<unsigned>{0, 3, 3, 5}));
    EXPECT_EQ(std::vector<unsigned>(rows.col_index.data, rows.col_index.data_end), (std::vector<unsigned>{0, 2, 3, 0, 3}));
    EXPECT_EQ(std::vector<double>(rows.values.data, rows.values.data_end), (std::vector<double>{2, 1, 4, 3, 5, 0}));
    EXPECT_EQ(rows.nnz, 5u);
    EXPECT_EQ(rows.diag_nnz, 1u);   // (0,0)
    EXPECT_EQ(rows.upper_nnz, 3u);  // (0,2) (0,3) (2,3)
    EXPECT_EQ(rows.lower_nnz, 1u);  // (2,0)
    // After the conversion, the source's cursor stands at 5, its entry count.
    EXPECT_EQ(m.cursor, 5u);

    CColMatrix<double> cols;
    cols = m;
    // Column 0 holds rows 0 and 2 with values 2 and 3, column 1 holds nothing, column 2 holds 1,
    // and column 3 holds 4 and 5. The starts are therefore 0,2,2,3,5.
    EXPECT_EQ(starts(cols.col_start), (std::vector<unsigned>{0, 2, 2, 3, 5}));
    EXPECT_EQ(std::vector<unsigned>(cols.row_index.data, cols.row_index.data_end), (std::vector<unsigned>{0, 2, 0, 0, 2}));
    EXPECT_EQ(std::vector<double>(cols.values.data, cols.values.data_end), (std::vector<double>{2, 3, 1, 4, 5, 0}));
    EXPECT_EQ(cols.lower_nnz, 1u);
    EXPECT_EQ(cols.upper_nnz, 3u);
}

// Each value is ten times its key, plus 0 or 1 for the repeated key. A value divided by 10 that
// still equals its key proves each swap moved the value with its key. A single element stays as it
// was.
TEST(Sparselib, QuickSortIMovesValuesWithKeys) {
    unsigned keys[7] = {5, 1, 4, 1, 9, 0, 3};
    double values[7] = {50, 10, 40, 11, 90, 0, 30};
    sparselib::QuickSortI(keys, values, 7, 4);
    EXPECT_EQ(std::vector<unsigned>(keys, keys + 7), (std::vector<unsigned>{0, 1, 1, 3, 4, 5, 9}));
    for (int k = 0; k < 7; ++k) EXPECT_EQ(static_cast<unsigned>(values[k]) / 10, keys[k]);
    unsigned one[1] = {3};
    double v[1] = {1};
    sparselib::QuickSortI(one, v, 1, 4);
    EXPECT_EQ(one[0], 3u);
}

// EXPECT_EXIT runs the call in a child process and expects exit status 1. It matches standard
// error against the pattern, where the parentheses are escaped for the regex.
TEST(SparselibDeathTest, FailedAllocationEndsWithItsMessage) {
    EXPECT_EXIT(sparselib::allocationFailed(123), ::testing::ExitedWithCode(1),
                "\nVector<T>::allocate\\(123\\) FAILED TO ALLOCATE\nin file `sparselib' on line 462\n");
}

}  // namespace
