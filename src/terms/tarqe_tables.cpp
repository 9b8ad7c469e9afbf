#include "tarqe_tables.h"
#include "text_lines.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <vector>

#include "tokenizer.h"

const int arrTarqeResidueCode[25] = {
    1,   // A
    -1,  // B
    3,   // C
    9,   // D
    13,  // E
    17,  // F
    0,   // G
    16,  // H
    6,   // I
    -1,  // J
    12,  // K
    11,  // L
    8,   // M
    10,  // N
    -1,  // O
    7,   // P
    14,  // Q
    15,  // R
    2,   // S
    5,   // T
    -1,  // U
    4,   // V
    19,  // W
    -1,  // X
    18,  // Y
};

int tarqeResidueCode(char letter) {
    if (letter < 'A' || letter > 'Y') return -1;
    return arrTarqeResidueCode[letter - 'A'];
}

std::vector<int> tarqeResidueCodes(const std::string& sequence, std::size_t n) {
    std::vector<int> codes(n, -1);
    for (std::size_t k = 0; k < n && k < sequence.size(); ++k) codes[k] = tarqeResidueCode(sequence[k]);
    return codes;
}

namespace {

// Bin of v on a 1-A grid whose bin 0 ends at 1.5 and whose last bin starts
// at last + 0.5.  Written with negated comparisons so that a NaN distance
// lands in bin 0 instead of reaching the integer conversion.
int unitBin(double v, int last) {
    if (!(v > 1.0)) return 0;
    if (v >= last + 1.0) return last;
    return static_cast<int>(std::floor(v + 0.5)) - 1;
}

}  // namespace

int tarqeE14Bin(double x) { return unitBin(x + 12.0, 23); }

int tarqeE15Bin(double d) { return unitBin(d, 15); }

namespace {

constexpr std::size_t kTypes = 20;
constexpr std::size_t kProfileCounts = 9;

// Maps the k-th cell in file order to its place in the table's storage.
typedef std::size_t (*CellAddress)(std::size_t);

std::size_t sameOrder(std::size_t k) { return k; }

// The profile file lists cell [x][y][z][r] for each type r in turn (x, y, z
// running inside it), while the table stores the type innermost.
std::size_t profileAddress(std::size_t k) {
    const std::size_t perType = kProfileCounts * kProfileCounts * kProfileCounts;
    return (k % perType) * kTypes + k / perType;
}

// The contact file lists six blocks of 20 rows x 20 partner types: the
// energies of orientation classes 0, 1, 2, then the distances of the same
// classes (table rows 20..39), each class in the innermost slot.
std::size_t contact3Address(std::size_t k) {
    const std::size_t block = k / (kTypes * kTypes);
    const std::size_t row = (k / kTypes) % kTypes;
    const std::size_t partner = k % kTypes;
    return ((block / 3) * kTypes + row) * kTypes * 3 + partner * 3 + block % 3;
}

// Walks a table's cells in file order.
class CellCursor {
public:
    CellCursor(double* cells, std::size_t count, CellAddress address)
        : cells_(cells), count_(count), address_(address) {}

    // Stores the numbers of fields[first], fields[first + 1], ... from the
    // current cell on: at most `limit` of them, and none past the last cell.
    void store(const std::vector<std::string>& fields, std::size_t first, std::size_t limit) const {
        std::size_t k = position_;
        for (std::size_t f = first; f < fields.size() && f - first < limit && k < count_; ++f, ++k)
            cells_[address_(k)] = parseDoublePrefix(fields[f]);
    }
    void advance(std::size_t cells) { position_ += cells; }
    void moveTo(std::size_t cell) { position_ = cell; }

private:
    double* cells_;
    std::size_t count_;
    CellAddress address_;
    std::size_t position_ = 0;
};

// A file made of `groups` repetitions of one group of lines; each entry of
// `lines` is the cell count of a data line, or 0 for a line read and ignored
// (header or separator).
struct LineGroups {
    std::vector<std::size_t> lines;
    std::size_t groups;
    CellAddress address;
};

LineGroups groupsOf(CommLayout layout) {
    switch (layout) {
        case CommLayout::CA13: return {{0, 2}, kTypes * kTypes, sameOrder};
        case CommLayout::CA14: return {{0, 8, 8, 8}, kTypes * kTypes, sameOrder};
        case CommLayout::CA15: return {{0, 8, 8}, kTypes * kTypes, sameOrder};
        case CommLayout::ContactProfile: {
            std::vector<std::size_t> lines{0};
            for (std::size_t x = 0; x < kProfileCounts; ++x) {
                lines.insert(lines.end(), kProfileCounts, kProfileCounts);
                lines.push_back(0);
            }
            lines.push_back(0);
            return {lines, kTypes, profileAddress};
        }
        case CommLayout::Contact3: break;
    }
    return {{}, 0, sameOrder};
}

std::vector<std::string> fields(const std::string& line) { return strtokenizer(line, " ").tokens; }

// Every data line holds the cells of its place in the layout; a line with
// fewer fields than cells is skipped but still takes its place.
void readLineGroups(std::istream& in, const LineGroups& layout, CellCursor& cursor) {
    const std::size_t total = layout.lines.size() * layout.groups;
    std::string line;
    for (std::size_t index = 0; index < total && getTextLine(in, line); ++index) {
        const std::size_t width = layout.lines[index % layout.lines.size()];
        if (width == 0) continue;
        const std::vector<std::string> values = fields(line);
        if (values.size() >= width) cursor.store(values, 0, values.size());
        cursor.advance(width);
    }
}

// Rows are lines of a label and at least 20 values; shorter lines inside a
// block are skipped without taking a row, and values past the 20th are
// ignored.
void readContact3(std::istream& in, CellCursor& cursor) {
    std::string line;
    if (!getTextLine(in, line)) return;  // header
    for (std::size_t block = 0; block < 6; ++block) {
        std::size_t rows = 0;
        while (rows < kTypes && getTextLine(in, line)) {
            const std::vector<std::string> values = fields(line);
            if (values.size() < kTypes + 1) continue;
            cursor.moveTo((block * kTypes + rows) * kTypes);
            cursor.store(values, 1, kTypes);
            ++rows;
        }
        if (block < 5)
            for (int skipped = 0; skipped < 2; ++skipped) getTextLine(in, line);
    }
}

}  // namespace

std::size_t commLayoutCells(CommLayout layout) {
    switch (layout) {
        case CommLayout::CA13: return kTypes * kTypes * 2;
        case CommLayout::CA14: return kTypes * kTypes * 24;
        case CommLayout::CA15: return kTypes * kTypes * 16;
        case CommLayout::ContactProfile: return kProfileCounts * kProfileCounts * kProfileCounts * kTypes;
        case CommLayout::Contact3: return 2 * kTypes * kTypes * 3;
    }
    return 0;
}

void readCommTable(std::istream& in, CommLayout layout, double* cells) {
    if (layout == CommLayout::Contact3) {
        CellCursor cursor(cells, commLayoutCells(layout), contact3Address);
        readContact3(in, cursor);
        return;
    }
    const LineGroups groups = groupsOf(layout);
    CellCursor cursor(cells, commLayoutCells(layout), groups.address);
    readLineGroups(in, groups, cursor);
}

void readCommFile(const std::string& path, const std::string& announce, CommLayout layout, double* cells) {
    if (!announce.empty()) std::cerr << announce << path << std::endl;
    std::ifstream in(path);
    if (!in) {
        warnUnopenedFile(path, "its table stays 0");
        return;
    }
    readCommTable(in, layout, cells);
}
