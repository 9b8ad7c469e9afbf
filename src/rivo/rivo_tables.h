// The residue-pair tables of the RIVO model: "config/table14" and the
// conditional backbone-atom distance table "config/cond_all_atomCa1".
#pragma once

#include <cstdlib>
#include <istream>
#include <memory>
#include <string>
#include <vector>

// Residue names in the row order of table14 (one-letter order ACDEFGHIKLMNPQRSTVWY).
extern const char* const arrResidueNames[20];

// table14[a][b][e]: 20 x 20 residue pairs of 15 entries; entries 0..12 are
// the file's first 13 numbers, 13 the sum of the first five, 14 the 14th
// number / 100.  Pairs no line names stay 0.
class Table14 {
public:
    static constexpr int kEntries = 15;
    Table14() : cells_(20 * 20 * kEntries, 0.0) {}
    double at(int a, int b, int e) const { return cells_[index(a, b, e)]; }
    double& at(int a, int b, int e) { return cells_[index(a, b, e)]; }
    void clear() { cells_.assign(cells_.size(), 0.0); }

private:
    static std::size_t index(int a, int b, int e) { return (static_cast<std::size_t>(a) * 20 + b) * kEntries + e; }
    std::vector<double> cells_;
};

// cond_all_atom[a][sa][b][sb][r][c]: residue types a, b (0..19, residue type
// order), backbone-atom kinds sa, sb (0..4), CA-CA distance label r (0..11)
// and backbone distance bin c (0..25); values are the file's / 100.
//
// 3,120,000 cells (25 MB).  The cells are allocated, zeroed by the system
// and so resident only where a line was stored, when the first line is
// stored; an empty table reads 0 everywhere.
class CondAllAtomTable {
public:
    static constexpr int kTypes = 20, kKinds = 5, kLabels = 12, kBins = 26;
    static constexpr std::size_t kCells =
        static_cast<std::size_t>(kTypes) * kKinds * kTypes * kKinds * kLabels * kBins;

    double at(int a, int sa, int b, int sb, int r, int c) const {
        return cells_ ? cells_.get()[index(a, sa, b, sb, r, c)] : 0.0;
    }
    // Stores 312 values (r-major) for (a, sa, b, sb) and (b, sb, a, sa).
    void storePair(int a, int sa, int b, int sb, const double* values);
    bool empty() const { return !cells_; }
    void clear() { cells_.reset(); }

    // The 12 label values of one bin, contiguous (nullptr for an empty
    // table): the backbone cache sums over labels for one bin at a time.
    const double* labels(int a, int sa, int b, int sb, int c) const {
        return cells_ ? cells_.get() + index(a, sa, b, sb, 0, c) : nullptr;
    }
    // The same in two steps, for the many atom pairs of one residue pair:
    // the cells of residue types (a, b) (nullptr for an empty table), then
    // the labels of kinds (sa, sb) in bin c from there.
    const double* typePair(int a, int b) const { return cells_ ? cells_.get() + index(a, 0, b, 0, 0, 0) : nullptr; }
    static std::size_t kindOffset(int sa, int sb, int c) {
        return ((static_cast<std::size_t>(sa) * kTypes * kKinds + sb) * kBins + c) * kLabels;
    }

    // Bin-major: the labels of one bin lie side by side.
    static std::size_t index(int a, int sa, int b, int sb, int r, int c) {
        return ((((static_cast<std::size_t>(a) * kKinds + sa) * kTypes + b) * kKinds + sb) * kBins + c) * kLabels + r;
    }

private:
    struct FreeCells {
        void operator()(double* p) const { std::free(p); }
    };
    std::unique_ptr<double, FreeCells> cells_;
};

// Readers: each line of the stream, "source" naming it in warnings.  A line
// that does not hold what its format needs is skipped with a warning on
// standard error; names outside the table read as ALA (table14), index
// quadruples outside their ranges are not stored (cond_all_atom).
void readTable14(std::istream& in, const std::string& source, Table14& table);
void readCondAllAtom(std::istream& in, const std::string& source, CondAllAtomTable& table);
