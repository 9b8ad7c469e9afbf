/*
 * Parses the RIVO model's two residue-pair tables from text streams, one line per pair.
 * readTable14 turns two residue names and 14 numbers into 15 entries, and readCondAllAtom turns
 * four indexes and 312 numbers into one pair's values scaled by 1/100. Both store every pair in
 * both orders, so lookups need not order the residues. A malformed line is reported on standard
 * error and skipped. A later line for the same pair overwrites the earlier one.
 */
#include "rivo_tables.h"
#include "text_lines.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <new>
#include <sstream>

#include "rivo_input.h"

const char* const arrResidueNames[20] = {"ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS", "ILE", "LYS", "LEU",
                                         "MET", "ASN", "PRO", "GLN", "ARG", "SER", "THR", "VAL", "TRP", "TYR"};

namespace {

// A linear search over the 20 names; an unknown name gives 0, so its line overwrites an ALA pair.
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
    // The two name fields are not checked here, and fields past first + count are ignored.
    if (fields.size() < first + count) return false;
    for (std::size_t k = 0; k < count; ++k)
        if (!parseFiniteDouble(fields[first + k], out[k])) return false;
    return true;
}

// One whitespace-separated number at p (which moves past it); false when
// the field is missing or not wholly a finite number.
bool scanNumber(const char*& p, double& value) {
    while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
    if (!*p) return false;
    char* end = nullptr;
    value = std::strtod(p, &end);
    // The number must end at a separator or at the line's end, so "1.5x" is rejected; strtod
    // accepts "inf" and "nan", which isfinite then rejects.
    if (end == p || !(*end == '\0' || *end == ' ' || *end == '\t' || *end == '\r') || !std::isfinite(value))
        return false;
    p = end;
    return true;
}

// The field is scanned as a number first so that it obeys the same separator rules, and then its
// text must also pass parseWholeInt.
bool scanInt(const char*& p, int& value) {
    double v = 0.0;
    const char* start = p;
    if (!scanNumber(p, v)) return false;
    std::string text(start, p);
    // scanNumber skipped the leading blanks after start, so they are trimmed before the integer
    // check.
    text.erase(0, text.find_first_not_of(" \t\r"));
    return parseWholeInt(text, value);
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
    // The input is r-major (values[r * 26 + c]) and the cells are bin-major (c * 12 + r). For
    // example, r = 1, c = 2 reads values[28] and writes offset 25 of each block. When a == b and
    // sa == sb, both pointers name the same block.
    double* forward = cells_.get() + index(a, sa, b, sb, 0, 0);
    double* reverse = cells_.get() + index(b, sb, a, sa, 0, 0);
    for (int c = 0; c < kBins; ++c)
        for (int r = 0; r < kLabels; ++r) {
            const double v = values[r * kBins + c];
            forward[c * kLabels + r] = v;
            reverse[c * kLabels + r] = v;
        }
}

void readTable14(std::istream& in, const std::string& source, Table14& table) {
    std::string line;
    int lineNumber = 0;
    double t[14];
    while (getTextLine(in, line)) {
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
        // Entry 13 is the sum of the first five numbers, and entry 14 is the last number / 100
        // (250 gives 2.5). When a == b, the second pass rewrites the same cells.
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
    while (getTextLine(in, line)) {
        ++lineNumber;
        // Numbers are scanned in place: the table has some 1.6 million.
        const char* p = line.c_str();
        while (*p == ' ' || *p == '\t' || *p == '\r') ++p;
        // A blank line is skipped without a warning but still counts toward the line numbers in
        // warnings.
        if (!*p) continue;
        int index[4];
        bool ok = true;
        for (int k = 0; ok && k < 4; ++k) ok = scanInt(p, index[k]);
        // kValues is 12 x 26 = 312; any numbers after these are ignored.
        for (std::size_t k = 0; ok && k < kValues; ++k) ok = scanNumber(p, values[k]);
        if (!ok) {
            skipLine(source, lineNumber, "expected four indexes and 312 numbers");
            continue;
        }
        const int a = index[0], sa = index[1], b = index[2], sb = index[3];
        if (a < 0 || a >= CondAllAtomTable::kTypes || b < 0 || b >= CondAllAtomTable::kTypes || sa < 0 ||
            sa >= CondAllAtomTable::kKinds || sb < 0 || sb >= CondAllAtomTable::kKinds) {
            skipLine(source, lineNumber,
                     "index out of range (residue types 0 to 19, atom kinds 0 to 4: " + std::to_string(a) + " " +
                         std::to_string(sa) + " " + std::to_string(b) + " " + std::to_string(sb) + ")");
            continue;
        }
        // The scaling happens only after the indexes pass the check, and each accepted line
        // overwrites all 312 reused values first.
        for (double& v : values) v /= 100;
        table.storePair(a, sa, b, sb, values.data());
    }
}
