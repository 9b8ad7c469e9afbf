#include "rivo_tables.h"

#include <iostream>
#include <new>
#include <sstream>

#include "rivo_input.h"

const char* const arrResidueNames[20] = {"ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS", "ILE", "LYS", "LEU",
                                         "MET", "ASN", "PRO", "GLN", "ARG", "SER", "THR", "VAL", "TRP", "TYR"};

namespace {

int table14Index(const std::string& name) {
    for (int k = 0; k < 20; ++k)
        if (name == arrResidueNames[k]) return k;
    return 0;
}

void skipLine(const std::string& source, int line, const std::string& why) {
    std::cerr << "WARNING: " << source << ": line " << line << ": " << why << "; line skipped" << std::endl;
}

// Reads `count` numbers of a line's fields starting at `first`; false when
// the line has fewer or one is not a number.
bool numbers(const std::vector<std::string>& fields, std::size_t first, std::size_t count, double* out) {
    if (fields.size() < first + count) return false;
    for (std::size_t k = 0; k < count; ++k)
        if (!parseFiniteDouble(fields[first + k], out[k])) return false;
    return true;
}

std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    std::string field;
    while (in >> field) fields.push_back(field);
    return fields;
}

}  // namespace

void CondAllAtomTable::storePair(int a, int sa, int b, int sb, const double* values) {
    if (!cells_) {
        // calloc: pages the file never touches stay untouched (a file
        // naming a few residue types costs a few MB, not 25).
        cells_.reset(static_cast<double*>(std::calloc(kCells, sizeof(double))));
        if (!cells_) throw std::bad_alloc();
    }
    double* cells = cells_.get();
    for (int r = 0; r < kLabels; ++r)
        for (int c = 0; c < kBins; ++c) {
            const double v = values[r * kBins + c];
            cells[index(a, sa, b, sb, r, c)] = v;
            cells[index(b, sb, a, sa, r, c)] = v;
        }
}

void readTable14(std::istream& in, const std::string& source, Table14& table) {
    std::string line;
    int lineNumber = 0;
    double t[14];
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty()) continue;
        if (!numbers(fields, 2, 14, t)) {
            skipLine(source, lineNumber, "expected two residue names and 14 numbers");
            continue;
        }
        const int a = table14Index(fields[0]);
        const int b = table14Index(fields[1]);
        double sum = 0.0;
        for (int k = 0; k < 5; ++k) sum += t[k];
        for (int pass = 0; pass < 2; ++pass) {
            const int x = pass == 0 ? a : b;
            const int y = pass == 0 ? b : a;
            for (int e = 0; e < 13; ++e) table.at(x, y, e) = t[e];
            table.at(x, y, 13) = sum;
            table.at(x, y, 14) = t[13] / 100;
        }
    }
}

void readCondAllAtom(std::istream& in, const std::string& source, CondAllAtomTable& table) {
    const std::size_t kValues = CondAllAtomTable::kLabels * CondAllAtomTable::kBins;
    std::vector<double> values(kValues);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> fields = fieldsOf(line);
        if (fields.empty()) continue;
        int index[4];
        bool ok = fields.size() >= 4;
        for (int k = 0; ok && k < 4; ++k) ok = parseWholeInt(fields[k], index[k]);
        if (!ok || !numbers(fields, 4, kValues, values.data())) {
            skipLine(source, lineNumber, "expected four indexes and 312 numbers");
            continue;
        }
        const int a = index[0], sa = index[1], b = index[2], sb = index[3];
        if (a < 0 || a >= CondAllAtomTable::kTypes || b < 0 || b >= CondAllAtomTable::kTypes || sa < 0 ||
            sa >= CondAllAtomTable::kKinds || sb < 0 || sb >= CondAllAtomTable::kKinds)
            continue;
        for (double& v : values) v /= 100;
        table.storePair(a, sa, b, sb, values.data());
    }
}
