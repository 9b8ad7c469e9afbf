/*
 * Implements ScoreMatrix resizing, element access, filling and setting, with each operation
 * branching on the revision chosen at construction. Strucscore reports bad indexes and falls back
 * to the flat index row * cols + col. Rivoscore and FeatureTools refuse them by throwing
 * ScoreMatrixError. Fill also sets default_value, which Strucscore access returns for a negative
 * flat index.
 */
#include "score_matrix.h"

#include <iostream>
#include <sstream>

// Op already ends in a space; only an op starting with '&' (element access) gets the Rivoscore
// prefix.
void ScoreMatrix::reportAccess(const char* op, int row, int col) const {
    std::ostringstream msg;
    // rivoscore's element access prints three spare fields (always zero) first.
    if (revision_ == ScoreMatrixRevision::Rivoscore && op[0] == '&') msg << 0 << ' ' << 0 << ' ' << 0.0;
    msg << "ERROR: ScoreMatrix(" << name << ")-" << op << row << " vs. " << rows << "; " << col
        << " vs. " << cols;
    std::cerr << msg.str() << std::endl;
}

// Static, so tables of this shape held outside a ScoreMatrix can use the same check.
void ScoreMatrix::checkFeatureToolsIndex(int row, int col, int rows, int cols) {
    if (row >= 0 && row < rows && col >= 0 && col < cols) return;
    std::cerr << "ERROR: ScoreMatrix " << row << " vs. " << rows << "; " << col << " vs. " << cols << std::endl;
    throw ScoreMatrixError("ScoreMatrix: index out of range");
}

void ScoreMatrix::resize(int r, int c) {
    if (revision_ == ScoreMatrixRevision::FeatureTools && (r <= 0 || c <= 0)) {
        std::cerr << " ERROR: " << r << " rows; " << c << " cols." << std::endl;
        throw ScoreMatrixError("ScoreMatrix: empty resize");
    }
    if (revision_ == ScoreMatrixRevision::Rivoscore) {
        if (r <= 0 || c <= 0) {
            std::cerr << " ERROR: ScoreMatrix(" << name << ")-resize() " << r << " rows; " << c
                      << " cols." << std::endl;
            throw ScoreMatrixError("ScoreMatrix(" + name + "): empty resize");
        }
    } else if (r == 0 || c == 0) {
        std::cerr << " ERROR: ScoreMatrix(" << name << ")-resize()" << r << " rows; " << c
                  << " cols." << std::endl;
    }
    rows = r;
    cols = c;
    // A negative dimension is as good as none: the matrix then has no cells.
    long long cells = (r > 0 && c > 0) ? static_cast<long long>(r) * c : 0;
    // Assign zeroes every cell, so a resize always discards the old contents.
    data.assign(static_cast<std::size_t>(cells), 0.0);
}

double& ScoreMatrix::operator()(int row, int col) {
    if (revision_ == ScoreMatrixRevision::FeatureTools) {
        checkFeatureToolsIndex(row, col, rows, cols);
        return data[static_cast<std::size_t>(row) * cols + col];
    }
    if (revision_ == ScoreMatrixRevision::Rivoscore) {
        if (row < 0 || row >= rows || col < 0 || col >= cols) {
            reportAccess("&op() ", row, col);
            throw ScoreMatrixError("ScoreMatrix(" + name + "): index out of range");
        }
        return data[static_cast<std::size_t>(row) * cols + col];
    }
    // Example for a 3x5 matrix: (1,5) is reported, then k=10 reads cell (2,0); (2,5) gives k=15,
    // the scratch cell; (-1,2) gives k=-3, default_value, with no report.
    if (row >= rows || col >= cols) reportAccess("&op() ", row, col);
    long long k = static_cast<long long>(row) * cols + col;
    if (k < 0) return default_value;
    if (k >= static_cast<long long>(data.size())) {
        // Reset on each use, so a value written through one bad access is never read by the next.
        scratch_ = 0.0;
        return scratch_;
    }
    return data[static_cast<std::size_t>(k)];
}

void ScoreMatrix::Fill(double value) {
    default_value = value;
    for (double& cell : data) cell = value;
}

void ScoreMatrix::set(int row, int col, double value) {
    if (revision_ == ScoreMatrixRevision::FeatureTools) {
        (*this)(row, col) = value;
        return;
    }
    if (revision_ == ScoreMatrixRevision::Rivoscore) {
        if (row < 0 || row >= rows || col < 0 || col >= cols) {
            // Unlike Rivoscore operator(), set only reports and ignores the write.
            reportAccess("set ", row, col);
            return;
        }
        data[static_cast<std::size_t>(row) * cols + col] = value;
        return;
    }
    if (row >= rows || col >= cols) reportAccess("set ", row, col);
    long long k = static_cast<long long>(row) * cols + col;
    // A write outside data is dropped, not sent to default_value or the scratch cell.
    if (k < 0 || k >= static_cast<long long>(data.size())) return;
    data[static_cast<std::size_t>(k)] = value;
}
