// sparselib: dense vectors and sparse matrices of the RIVO local model.
//
// A coordinate-format matrix (CCoorMatrix) collects entries in any order
// and sorts, merges and indexes them with internal_order; it converts into
// compressed-row (CRowMatrix) and compressed-column (CColMatrix) form.
// Indices are unsigned 32-bit, counted from 0.  Users write entries into the
// arrays themselves; nothing checks capacities or bounds (the local model
// sizes its matrices so that neither can be exceeded).
//
// A failed array allocation prints its message and ends the program with
// status 1.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <new>

namespace sparselib {

// Reports a failed allocation of `count` elements and ends the program.
[[noreturn]] inline void allocationFailed(unsigned count) {
    std::cerr << "\nVector<T>::allocate(" << count << ") FAILED TO ALLOCATE"
              << "\nin file `sparselib' on line " << 462 << std::endl;
    std::exit(1);
}

// A dense array owning its elements; `data` and `data_end` are null when empty.
template <class T>
class Vector {
public:
    Vector() = default;
    Vector(const Vector& other) { *this = other; }
    Vector& operator=(const Vector& other) {
        if (this == &other) return *this;
        new_dim(other.dim);
        std::copy(other.data, other.data_end, data);
        return *this;
    }
    virtual ~Vector() { release(); }

    // Re-dimensions to n elements: the same n keeps the contents, another n
    // gives a fresh array whose contents are unspecified.
    void new_dim(unsigned n) {
        if (n == dim) return;
        release();
        dim = n;
        if (n == 0) return;
        data = new (std::nothrow) T[n];
        if (!data) allocationFailed(n);
        data_end = data + n;
    }

    unsigned dim = 0;
    T* data = nullptr;
    T* data_end = nullptr;

private:
    void release() {
        delete[] data;
        dim = 0;
        data = nullptr;
        data_end = nullptr;
    }
};

// Sorting of parallel arrays by a key, without recursion: a quicksort over
// ranges longer than `cutoff` (median of three, an explicit stack of 32
// pending ranges, the larger part pushed) and a final straight insertion
// pass.  `less(a, b)` compares the keys of entries a and b, `swap(a, b)`
// exchanges the entries in every array.
template <class Less, class Swap>
void sortEntries(unsigned n, unsigned cutoff, Less less, Swap swap) {
    if (n < 2) return;
    if (n > cutoff) {
        long stack[64];
        int top = 0;
        long lo = 0, hi = static_cast<long>(n) - 1;
        for (;;) {
            const long mid = (lo + hi) / 2;
            if (less(mid, lo)) swap(mid, lo);
            if (less(hi, mid)) {
                swap(hi, mid);
                if (less(mid, lo)) swap(mid, lo);
            }
            // The pivot moves with the swaps: keep its position.
            long pivot = mid;
            long i = lo + 1, j = hi - 1;
            for (;;) {
                while (less(i, pivot)) ++i;
                while (less(pivot, j)) --j;
                if (i < j) {
                    if (pivot == i) pivot = j;
                    else if (pivot == j) pivot = i;
                    swap(i, j);
                    ++i;
                    --j;
                } else if (i == j) {
                    ++i;
                    --j;
                    break;
                }
                if (j < i) break;
            }
            const bool left = j - lo > static_cast<long>(cutoff);
            const bool right = hi - i > static_cast<long>(cutoff);
            if (left && right) {
                // The larger part waits, the smaller goes on (right waits on a tie).
                if (j - lo > hi - i) {
                    stack[top++] = lo, stack[top++] = j;
                    lo = i;
                } else {
                    stack[top++] = i, stack[top++] = hi;
                    hi = j;
                }
            } else if (left) {
                hi = j;
            } else if (right) {
                lo = i;
            } else {
                if (top == 0) break;
                hi = stack[--top];
                lo = stack[--top];
            }
        }
    }
    for (unsigned k = 1; k < n; ++k)
        for (unsigned m = k; m > 0 && !less(m - 1, m); --m) swap(m - 1, m);
}

// Sorts the first n keys ascending, each value moving with its key.
inline void QuickSortI(unsigned* keys, double* values, unsigned n, unsigned cutoff) {
    sortEntries(
        n, cutoff, [&](long a, long b) { return keys[a] < keys[b]; },
        [&](long a, long b) {
            std::swap(keys[a], keys[b]);
            std::swap(values[a], values[b]);
        });
}

// Fields common to the three matrix forms (one base instance per form).
template <class Derived>
class Sparse {
public:
    virtual ~Sparse() = default;

    // The empty state: all counts 0, ordered.
    void clearCounts() {
        nrows = ncols = min_size = max_size = nnz = max_nnz = 0;
        lower_nnz = upper_nnz = diag_nnz = 0;
        ordered = true;
    }
    void setShape(unsigned rows, unsigned cols) {
        nrows = rows;
        ncols = cols;
        min_size = std::min(rows, cols);
        max_size = std::max(rows, cols);
    }
    // Counts an entry (row, col) as lower, upper or diagonal.
    void countEntry(unsigned row, unsigned col) {
        if (col < row) ++lower_nnz;
        else if (row < col) ++upper_nnz;
        else ++diag_nnz;
    }

    unsigned nrows = 0;
    unsigned ncols = 0;
    unsigned min_size = 0;
    unsigned max_size = 0;
    unsigned nnz = 0;
    unsigned max_nnz = 0;
    unsigned lower_nnz = 0;
    unsigned upper_nnz = 0;
    unsigned diag_nnz = 0;
    bool ordered = true;
};

// Coordinate format: entry k is (row_index[k], col_index[k], values[k]) for
// k < nnz; values has a zero slot at max_nnz.  Add an entry by writing
// element nnz of the three arrays, then ++nnz and ordered = false.
template <class T>
class CCoorMatrix : public Sparse<CCoorMatrix<T>> {
public:
    CCoorMatrix() = default;
    CCoorMatrix(unsigned rows, unsigned cols, unsigned capacity) { dimension(rows, cols, capacity); }
    CCoorMatrix(const CCoorMatrix& other) { *this = other; }
    ~CCoorMatrix() override { this->clearCounts(); }

    CCoorMatrix& operator=(const CCoorMatrix& other) {
        if (this == &other) return *this;
        dimension(other.nrows, other.ncols, other.max_nnz);
        this->nnz = other.nnz;
        this->ordered = other.ordered;
        copyLeading(row_index, other.row_index);
        copyLeading(col_index, other.col_index);
        copyLeading(row_start, other.row_start);
        copyLeading(values, other.values);
        if (!this->ordered) internal_order();
        return *this;
    }

    // Sorts the entries by (row, column), merges repeated pairs into one
    // entry holding the sum of their values, counts lower, upper and
    // diagonal entries and fills row_start.
    void internal_order() {
        const unsigned n = this->nnz;
        auto less = [&](long a, long b) {
            return row_index.data[a] < row_index.data[b] ||
                   (row_index.data[a] == row_index.data[b] && col_index.data[a] < col_index.data[b]);
        };
        auto swap = [&](long a, long b) {
            std::swap(row_index.data[a], row_index.data[b]);
            std::swap(col_index.data[a], col_index.data[b]);
            std::swap(values.data[a], values.data[b]);
        };
        sortEntries(n, 4, less, swap);

        this->lower_nnz = this->upper_nnz = this->diag_nnz = 0;
        unsigned kept = 0;
        for (unsigned k = 0; k < n; ++k) {
            if (kept > 0 && row_index.data[kept - 1] == row_index.data[k] &&
                col_index.data[kept - 1] == col_index.data[k]) {
                values.data[kept - 1] += values.data[k];
                continue;
            }
            row_index.data[kept] = row_index.data[k];
            col_index.data[kept] = col_index.data[k];
            values.data[kept] = values.data[k];
            this->countEntry(row_index.data[kept], col_index.data[kept]);
            ++kept;
        }
        this->nnz = kept;
        this->ordered = true;

        unsigned k = 0;
        for (unsigned r = 0; r <= this->nrows && r < row_start.dim; ++r) {
            while (k < kept && row_index.data[k] < r) ++k;
            row_start.data[r] = k;
        }
    }

    Vector<unsigned int> row_index;
    Vector<unsigned int> col_index;
    Vector<unsigned int> row_start;
    Vector<T> values;
    // Position of the conversions' walk over the entries.
    mutable unsigned cursor = 0;

private:
    void dimension(unsigned rows, unsigned cols, unsigned capacity) {
        this->clearCounts();
        this->setShape(rows, cols);
        this->max_nnz = capacity;
        values.new_dim(capacity + 1);
        values.data[capacity] = T();
        row_index.new_dim(capacity);
        col_index.new_dim(capacity);
        row_start.new_dim(rows + 1);
    }
    template <class U>
    static void copyLeading(Vector<U>& to, const Vector<U>& from) {
        const unsigned count = std::min(to.dim, from.dim);
        std::copy(from.data, from.data + count, to.data);
    }
};

// Compressed form of a coordinate matrix: `major` is the row of an entry
// (CRowMatrix) or its column (CColMatrix), `minor` the other index.
template <class Derived>
class CompressedMatrix : public Sparse<Derived> {
public:
    ~CompressedMatrix() override { this->clearCounts(); }

protected:
    // Builds starts[0..majorCount] and the minor indices, each major slice
    // sorted by minor index; entries are not merged.
    void compress(const CCoorMatrix<double>& source, bool byRow, Vector<unsigned int>& starts,
                  Vector<unsigned int>& minor) {
        const unsigned m = source.nnz;
        this->clearCounts();
        this->setShape(source.nrows, source.ncols);
        this->max_nnz = this->nnz = m;
        const unsigned majorCount = byRow ? source.nrows : source.ncols;
        values.new_dim(m + 1);
        std::fill(values.data, values.data_end, 0.0);
        minor.new_dim(m);
        std::fill(minor.data, minor.data_end, 0u);
        starts.new_dim(majorCount + 1);
        std::fill(starts.data, starts.data_end, 0u);
        const unsigned* majorOf = byRow ? source.row_index.data : source.col_index.data;
        const unsigned* minorOf = byRow ? source.col_index.data : source.row_index.data;
        for (unsigned k = 0; k < m; ++k) ++starts.data[majorOf[k]];
        for (unsigned r = 1; r <= majorCount; ++r) starts.data[r] += starts.data[r - 1];
        for (source.cursor = 0; source.cursor < m; ++source.cursor) {
            const unsigned k = source.cursor;
            const unsigned p = --starts.data[majorOf[k]];
            values.data[p] = source.values.data[k];
            minor.data[p] = minorOf[k];
        }
        for (unsigned r = 0; r < majorCount; ++r) {
            const unsigned first = starts.data[r], count = starts.data[r + 1] - first;
            QuickSortI(minor.data + first, values.data + first, count, 4);
            for (unsigned p = first; p < first + count; ++p) {
                const unsigned row = byRow ? r : minor.data[p], col = byRow ? minor.data[p] : r;
                this->countEntry(row, col);
            }
        }
        this->nnz = starts.data[majorCount];
    }

public:
    Vector<double> values;
};

template <class T>
class CRowMatrix;

// Compressed rows: row r holds positions row_start[r] .. row_start[r + 1] - 1.
template <>
class CRowMatrix<double> : public CompressedMatrix<CRowMatrix<double>> {
public:
    CRowMatrix& operator=(const CCoorMatrix<double>& source) {
        compress(source, true, row_start, col_index);
        return *this;
    }
    Vector<unsigned int> row_start;
    Vector<unsigned int> col_index;
};

template <class T>
class CColMatrix;

// Compressed columns: column c holds positions col_start[c] .. col_start[c + 1] - 1.
template <>
class CColMatrix<double> : public CompressedMatrix<CColMatrix<double>> {
public:
    CColMatrix& operator=(const CCoorMatrix<double>& source) {
        compress(source, false, col_start, row_index);
        return *this;
    }
    Vector<unsigned int> col_start;
    Vector<unsigned int> row_index;
};

}  // namespace sparselib
