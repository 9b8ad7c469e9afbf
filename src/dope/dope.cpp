/*
 * Holds the DOPE tables: one flat calloc'ed array laid out [residue code][atom code][residue
 * code][atom code][bin], parameter records loaded into it, and interpolated lookups by code, by
 * type index or by name. Names get dense codes in the order loading first meets them. The code of
 * each known residue or atom type is also kept in a small by-type array, which the type lookups
 * and indexByType read. The expected order is InitializeMemory (or AllocateTable), then
 * LoadFromFile or LoadFromStream, then indexByType, then the calcAtomDOPE lookups. The operations
 * that write or free a table drop the indexed copy, and lookups without it fall back to the full
 * table. A residue-level variant stores [20][20][8] cells in the same array and tallies its
 * lookups in a confusion matrix.
 */
#include "dope.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <vector>

#include "records.h"
#include "table_records.h"
#include "text_lines.h"

namespace {

// Bins of the residue-level variant: 8 bins of 1 A from 7 A on.
constexpr int kS8Bins = 8;
// Cells of the residue-level layout: 20 x 20 x 8 = 3,200, which the table must hold before that
// variant stores or reads anything.
constexpr std::size_t kS8Cells = DOPE::kResidueSlots * DOPE::kResidueSlots * kS8Bins;
// Largest table allocated, whatever the bin count: 2^31 cells (16 GB), for
// derived potentials that widen the atom-code range.
constexpr std::size_t kMaxTableCells = std::size_t(1) << 31;

// Registers `name` in a code map pair (next free code = map size).  Returns
// the code and sets `added` when the name is new.
int lookupOrRegister(std::map<std::string, int>& codes, std::map<int, std::string>& names,
                     const std::string& name, int add, bool& added) {
    added = false;
    // Codes are dense from 0 because the next code is the map's size. A name already present
    // returns its old code whatever `add` is. Only add == 1 registers a new name, so a lookup with
    // 0 gives -1 for an unseen name.
    auto it = codes.find(name);
    if (it != codes.end()) return it->second;
    if (add != 1) return -1;
    int code = static_cast<int>(codes.size());
    codes[name] = code;
    names[code] = name;
    added = true;
    return code;
}

}  // namespace

// The residue-level tallies start at zero, and every type maps to code -1 until loading registers
// its name; pairOffset and energyS8 reject -1, so types the file never named score 0.
DOPE::DOPE() {
    std::memset(residueConfusion, 0, sizeof residueConfusion);
    std::memset(residuePairSeen, 0, sizeof residuePairSeen);
    std::memset(residuePairBestBin, 0, sizeof residuePairBestBin);
    std::fill(binEnergySums, binEnergySums + 30, 0.0);
    std::fill(residueCodeByLetter, residueCodeByLetter + 26, -1);
    std::fill(atomCodeByType, atomCodeByType + 7, -1);
}

// Only energyTable is freed here; tables that InitializeMemory or AllocateTable handed to other
// pointers stay with their callers.
DOPE::~DOPE() { ReleaseMemory(energyTable); }

std::size_t DOPE::tableCells() const {
    // The size follows the current numBins and maxAtomCode: with 30 bins and codes 0..36 it is 20
    // * 20 * 37 * 37 * 30 = 16,428,000 cells.
    if (numBins <= 0 || maxAtomCode < 0) return 0;
    const std::size_t atoms = static_cast<std::size_t>(maxAtomCode) + 1;
    return static_cast<std::size_t>(kResidueSlots) * kResidueSlots * atoms * atoms *
           static_cast<std::size_t>(numBins);
}

void DOPE::InitializeMemory(int bins, double*& table, const std::string& source) {
    numBins = bins;
    // Clearing the name maps makes the next load hand out codes from 0 again.
    residueCodeMap.clear();
    residueNameMap.clear();
    atomCodeMap.clear();
    atomNameMap.clear();
    AllocateTable(table, source);
}

void DOPE::AllocateTable(double*& table, const std::string& source) {
    // Set first so every refused or failed allocation leaves the caller a null table, which
    // LoadFromStream and energyByCodes treat as nothing to fill and energy 0.
    table = nullptr;
    const std::size_t cells = tableCells();
    const int bins = numBins;
    // A bin count outside 1..kMaxBins is reported as such before the cell count, computed from the
    // same numBins, is judged; 3000 bins stop here, not at the size check.
    if (bins <= 0) {
        std::cerr << source << ": Number of bins " << bins << " is not positive; its energies are 0" << std::endl;
    } else if (bins > kMaxBins) {
        std::cerr << source << ": Number of bins " << bins << " is above the largest allowed, " << kMaxBins
                  << "; its energies are 0" << std::endl;
    } else if (cells > kMaxTableCells) {
        // A mistyped "Number of bins" must not ask for terabytes.
        std::cerr << source << ": a table of " << countOf(bins, "bin") << " ("
                  << countOf(static_cast<long long>(cells), "cell") << ") is too large; its energies are 0"
                  << std::endl;
    } else if (cells > 0) {
        // calloc hands out pages the system has already zeroed and maps them
        // lazily: start-up does not pay for touching all 131 MB, and a
        // sparse parameter file only makes the pages it fills resident.
        table = static_cast<double*>(std::calloc(cells, sizeof(double)));
        if (!table)
            std::cerr << source << ": cannot allocate a table of " << countOf(static_cast<long long>(cells), "cell")
                      << "; its energies are 0" << std::endl;
    }
    // A fresh table is recorded as untouched so InitializeEnergy can skip zeroing it, and the
    // by-type copy is dropped because the table's shape or contents may have changed.
    untouchedTable_ = table;
    typeCells_.clear();
}

void DOPE::InitializeEnergy(double* table) {
    // A null table has nothing to zero; tableWritten runs before the fill so neither the by-type
    // copy nor the untouched mark outlives the old contents.
    if (!table || table == untouchedTable_) return;
    tableWritten(table);
    std::fill(table, table + tableCells(), 0.0);
}

void DOPE::tableWritten(const double* table) {
    // The by-type copy is cleared whichever table is written, since only a new indexByType makes
    // it current again.
    if (table == untouchedTable_) untouchedTable_ = nullptr;
    typeCells_.clear();
}

void DOPE::ReleaseMemory(double*& table) {
    // Marked before freeing so untouchedTable_ does not go on naming freed memory; the pointer is
    // then reset so a second release frees nothing.
    tableWritten(table);
    std::free(table);
    table = nullptr;
}

int DOPE::GetResidueCode(const std::string& name, int add) {
    bool added = false;
    int code = lookupOrRegister(residueCodeMap, residueNameMap, name, add, added);
    if (added) {
        // Only names residueTypeIndex knows reach the by-letter array; other names keep their code
        // but no type index leads to it.
        int type = residueTypeIndex(name);
        if (type >= 0) residueCodeByLetter[arrResidueLetter[type] - 'A'] = code;
    }
    return code;
}

int DOPE::GetAtomCode(const std::string& name, int add) {
    bool added = false;
    int code = lookupOrRegister(atomCodeMap, atomNameMap, name, add, added);
    if (added) {
        // As for residues: only names atomTypeIndex knows get a by-type entry.
        int type = atomTypeIndex(name);
        if (type >= 0) atomCodeByType[type] = code;
    }
    return code;
}

int DOPE::GetResidueCode(int type) const {
    // Type indices 0..19 go through their one-letter code; a residue whose name was never
    // registered gives -1.
    if (type < 0 || type > 19) return -1;
    return residueCodeByLetter[arrResidueLetter[type] - 'A'];
}

int DOPE::GetAtomCode(int type) const {
    if (type < 0 || type > 6) return -1;
    return atomCodeByType[type];
}

long DOPE::pairOffset(int residueCode1, int atomCode1, int residueCode2, int atomCode2) const {
    // Layout [residue][atom][residue][atom][bin]: with 37 atom codes and 30 bins, residues 1, 0
    // and atoms 2, 3 start at (((1*37+2)*20+0)*37+3)*30 = 865,890.
    if (residueCode1 < 0 || residueCode1 >= kResidueSlots || residueCode2 < 0 || residueCode2 >= kResidueSlots)
        return -1;
    if (atomCode1 < 0 || atomCode1 > maxAtomCode || atomCode2 < 0 || atomCode2 > maxAtomCode) return -1;
    const long atoms = static_cast<long>(maxAtomCode) + 1;
    return (((residueCode1 * atoms + atomCode1) * kResidueSlots + residueCode2) * atoms + atomCode2) * numBins;
}

int DOPE::LoadFromFile(const std::string& path, double* table, bool symmetric) {
    std::ifstream in(path.c_str());
    if (!in) {
        warnUnopenedFile(path, "its table stays 0");
        return 0;
    }
    return LoadFromStream(in, path, table, symmetric);
}

int DOPE::LoadFromStream(std::istream& in, const std::string& path, double* table, bool symmetric) {
    // Without a table (bin count or allocation refused, which was said
    // then) there is nothing to fill.
    if (!table) return 0;
    tableWritten(table);
    TableRecordReader reader(in, path, 4, numBins);
    TableRecord record;
    long skipped = 0;
    // Tables come sorted, so a name mostly repeats the one in its place in
    // the record before: its code (which stays as registered) is taken from
    // there rather than from the name maps (four lookups a record, 4% of
    // the start-up of a full DopeX set).
    std::string lastNames[4];
    int lastCodes[4] = {-1, -1, -1, -1};
    const auto code = [&](int k) {
        if (lastCodes[k] < 0 || record.names[k] != lastNames[k]) {
            // Even positions of a record are residue names and odd ones atom names, matching the
            // order pairOffset indexes.
            lastCodes[k] = k % 2 == 0 ? GetResidueCode(record.names[k], 1) : GetAtomCode(record.names[k], 1);
            lastNames[k] = record.names[k];
        }
        return lastCodes[k];
    };
    while (reader.next(record)) {
        const int c1 = code(0);
        const int a1 = code(1);
        const int c2 = code(2);
        const int a2 = code(3);
        // Every name is registered with add 1 even when its code exceeds the table, so such a
        // record gets -1 here and only counts toward the warning.
        const long first = pairOffset(c1, a1, c2, a2);
        if (first < 0) {
            ++skipped;
            continue;
        }
        std::copy(record.values.begin(), record.values.end(), table + first);
        // Mirrored only when c1 < c2: a pair with equal residue codes, or listed with c1 > c2,
        // fills its own cells alone. The swapped offset cannot be -1, as it reuses codes just
        // accepted.
        if (symmetric && c1 < c2)
            std::copy(record.values.begin(), record.values.end(), table + pairOffset(c2, a2, c1, a1));
    }
    if (skipped > 0)
        std::cerr << "DOPE: " << path << ": skipped " << countOf(skipped, "record") << " beyond the table's "
                  << kResidueSlots << " residues or " << maxAtomCode + 1 << " atoms" << std::endl;
    // Always 0, whether or not records were skipped.
    return 0;
}

double DOPE::interpolate(const double* v, double distance, double cutoff) const {
    // Bin k is centred at 0.25 + 0.5k A: 3.6 A gives x = 6.7, k = 6 and 0.3 * v[6] + 0.7 * v[7].
    // Distances under 0.75 A take v[0], the last bin fades toward 0, and zero, negative or NaN
    // distances score 0.
    if (!(distance > 0.0) || !(distance < cutoff)) return 0.0;
    const double x = (distance - 0.25) * 2.0;
    // Compared before truncating: a cutoff far beyond the table must not
    // turn x into an int it does not fit.
    if (x >= numBins) return 0.0;
    const int k = static_cast<int>(x);
    if (k <= 0) return v[0];
    const double f = x - k;
    const double next = k + 1 < numBins ? v[k + 1] : 0.0;
    return v[k] * (1.0 - f) + next * f;
}

double DOPE::energyByCodes(int residueCode1, int atomCode1, int residueCode2, int atomCode2, double distance,
                           double cutoff) const {
    // Without a table (refused bin count or failed allocation) every pair scores 0.
    if (!energyTable) return 0.0;
    const long first = pairOffset(residueCode1, atomCode1, residueCode2, atomCode2);
    if (first < 0) return 0.0;
    return interpolate(energyTable + first, distance, cutoff);
}

void DOPE::indexByType() {
    typeCells_.clear();
    if (!energyTable || numBins <= 0) return;
    const std::size_t bins = static_cast<std::size_t>(numBins);
    // 20 * 5 * 20 * 5 pairs of numBins cells; the nested loops below write them in the same order
    // energyByTypes indexes them.
    typeCells_.assign(static_cast<std::size_t>(kResidueSlots * kIndexedAtomTypes) * kResidueSlots *
                          kIndexedAtomTypes * bins,
                      0.0);
    // Recorded so lookups ignore the copy if numBins later changes without a new indexByType.
    typeCellBins_ = numBins;
    double* out = typeCells_.data();
    for (int r1 = 0; r1 < kResidueSlots; ++r1)
        for (int a1 = 0; a1 < kIndexedAtomTypes; ++a1)
            for (int r2 = 0; r2 < kResidueSlots; ++r2)
                for (int a2 = 0; a2 < kIndexedAtomTypes; ++a2, out += bins) {
                    // Types without a code (or a code past the table) stay 0,
                    // which is what the lookup by codes gives them.
                    const long first = pairOffset(GetResidueCode(r1), GetAtomCode(a1), GetResidueCode(r2),
                                                  GetAtomCode(a2));
                    if (first >= 0) std::copy(energyTable + first, energyTable + first + numBins, out);
                }
}

double DOPE::energyByTypes(int residueType1, int atomType1, int residueType2, int atomType2, double distance,
                           double cutoff) const {
    const auto indexed = [](int residueType, int atomType) {
        return residueType >= 0 && residueType < kResidueSlots && atomType >= 0 && atomType < kIndexedAtomTypes;
    };
    // The copy serves only while it matches the bin count and both partners lie in its 20 x 5
    // range; residue 2 atom 1 against residue 3 atom 4 is pair ((2*5+1)*20+3)*5+4 = 1119. Atom
    // types 5 and 6 always go through codes.
    if (!typeCells_.empty() && typeCellBins_ == numBins && indexed(residueType1, atomType1) &&
        indexed(residueType2, atomType2)) {
        const std::size_t pair =
            ((static_cast<std::size_t>(residueType1) * kIndexedAtomTypes + atomType1) * kResidueSlots +
             residueType2) * kIndexedAtomTypes + atomType2;
        return interpolate(typeCells_.data() + pair * numBins, distance, cutoff);
    }
    return energyByCodes(GetResidueCode(residueType1), GetAtomCode(atomType1), GetResidueCode(residueType2),
                         GetAtomCode(atomType2), distance, cutoff);
}

double DOPE::energyByNames(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                           const std::string& atom2, double distance, double cutoff) {
    // With add 0, lookups never grow the name maps; an unknown name gives -1 and so energy 0.
    return energyByCodes(GetResidueCode(residue1, 0), GetAtomCode(atom1, 0), GetResidueCode(residue2, 0),
                         GetAtomCode(atom2, 0), distance, cutoff);
}

double DOPE::calcAtomDOPE(int residueType1, int atomType1, int residueType2, int atomType2,
                          double distance) const {
    // maxDistance is the cutoff of every atom-level lookup made through calcAtomDOPE.
    return energyByTypes(residueType1, atomType1, residueType2, atomType2, distance, maxDistance);
}

double DOPE::calcAtomDOPE(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                          const std::string& atom2, double distance) {
    return energyByNames(residue1, atom1, residue2, atom2, distance, maxDistance);
}

// ---------------------------------------------------------------------------
// Residue-level variant.

int DOPE::LoadFromFile_s8(const std::string& path, double* table, bool symmetric) {
    std::ifstream in(path.c_str());
    // Unlike LoadFromFile, an unopened file returns here without a message.
    if (!in) return 0;
    tableWritten(table);
    // The layout needs 3,200 cells; a smaller table (few bins) takes nothing.
    const bool fits = table && tableCells() >= kS8Cells;
    TableRecordReader reader(in, path, 2, kS8Bins);
    TableRecord record;
    while (reader.next(record)) {
        // Names are registered even when the table cannot take them, so codes follow file order
        // either way; with add 1 a code is never negative, so only the upper bound is checked.
        const int c1 = GetResidueCode(record.names[0], 1);
        const int c2 = GetResidueCode(record.names[1], 1);
        if (!fits || c1 >= kResidueSlots || c2 >= kResidueSlots) continue;
        // Layout [residue][residue][8]: residues 3 and 5 start at (3*20+5)*8 = 520.
        std::copy(record.values.begin(), record.values.end(), table + (c1 * kResidueSlots + c2) * kS8Bins);
        if (symmetric && c1 < c2)
            std::copy(record.values.begin(), record.values.end(), table + (c2 * kResidueSlots + c1) * kS8Bins);
    }
    // Printed after every opened file, whether or not any record was stored.
    std::cerr << "Successfully read file: " << path << " with " << kS8Bins << " bins" << std::endl;
    return 0;
}

double DOPE::energyS8(int residueCode1, int residueCode2, double distance) {
    // Nothing is tallied when the distance, a code or the table is rejected.
    if (!(distance > 0.0) || !(distance < maxDistance)) return 0.0;
    if (residueCode1 < 0 || residueCode1 >= kResidueSlots || residueCode2 < 0 || residueCode2 >= kResidueSlots)
        return 0.0;
    if (!energyTable || tableCells() < kS8Cells) return 0.0;
    const double* v = energyTable + (residueCode1 * kResidueSlots + residueCode2) * kS8Bins;
    // Bin b covers 7 + b to 8 + b A: 9.4 A gives x = 2.4, bin 2 and 0.6 * v[2] + 0.4 * v[3]. At x
    // of 8 or more, which needs maxDistance above 15, e stays 0 and the lookup is tallied in bin
    // min(x, 29), truncated.
    const double x = distance - 7.0;
    double e = 0.0;
    int bin = 0;
    if (x < 1.0) {  // below 7 A, or truncating to bin 0
        e = v[0];
    } else if (x >= kS8Bins) {
        bin = static_cast<int>(std::min(x, 29.0));
    } else {
        bin = static_cast<int>(x);
        const double f = x - bin;
        const double next = bin + 1 < kS8Bins ? v[bin + 1] : 0.0;
        e = v[bin] * (1.0 - f) + next * f;
    }
    binEnergySums[bin] += e;
    // The first lookup of a residue pair finds the lowest of its 8 cells (the first on ties) and
    // stores that bin for both orders, so the reversed pair reuses it without a scan.
    if (!residuePairSeen[residueCode1][residueCode2]) {
        double best = 99999.0;
        int bestBin = 0;
        for (int b = 0; b < kS8Bins; ++b)
            if (v[b] < best) {
                best = v[b];
                bestBin = b;
            }
        residuePairSeen[residueCode1][residueCode2] = residuePairSeen[residueCode2][residueCode1] = 1;
        residuePairBestBin[residueCode1][residueCode2] = residuePairBestBin[residueCode2][residueCode1] = bestBin;
    }
    // The row is the pair's best bin and the column the bin this distance fell in, so the diagonal
    // counts lookups at the pair's lowest cell.
    residueConfusion[residuePairBestBin[residueCode1][residueCode2]][bin] += 1;
    return e;
}

double DOPE::calcAtomDOPE_s8(int residueType1, int residueType2, double distance) {
    return energyS8(GetResidueCode(residueType1), GetResidueCode(residueType2), distance);
}

double DOPE::calcAtomDOPE_s8(const std::string& residue1, const std::string& residue2, double distance) {
    return energyS8(GetResidueCode(residue1, 0), GetResidueCode(residue2, 0), distance);
}

void DOPE::printConfusionMatrix_s8() {
    // Prints the 8 x 8 tally with each row's sum and its diagonal's share, then column sums and
    // the first 8 energy sums, and then clears every tally so the next print covers only later
    // lookups.
    std::cerr << "Confusion Matrix for dope" << std::endl;
    long columnSums[kS8Bins] = {0};
    long all = 0;
    for (int r = 0; r < kS8Bins; ++r) {
        long rowSum = 0;
        for (int c = 0; c < kS8Bins; ++c) {
            std::cerr << residueConfusion[r][c] << "\t";
            rowSum += residueConfusion[r][c];
            columnSums[c] += residueConfusion[r][c];
        }
        all += rowSum;
        std::cerr << "| " << rowSum << "\t";
        if (rowSum > 0) std::cerr << 100.0 * residueConfusion[r][r] / rowSum << "%";
        std::cerr << std::endl;
    }
    for (int c = 0; c < kS8Bins; ++c) std::cerr << columnSums[c] << "\t";
    std::cerr << "| " << all << std::endl;
    for (int c = 0; c < kS8Bins; ++c) std::cerr << binEnergySums[c] << "\t";
    std::cerr << std::endl;
    std::memset(residueConfusion, 0, sizeof residueConfusion);
    std::memset(residuePairSeen, 0, sizeof residuePairSeen);
    std::memset(residuePairBestBin, 0, sizeof residuePairBestBin);
    std::fill(binEnergySums, binEnergySums + 30, 0.0);
}

int DOPE::AALetter2Code(char letter) {
    // The range check keeps '\0' away from strchr, which would otherwise match the string's
    // terminator.
    if (letter < 'A' || letter > 'Z') return -1;
    const char* hit = std::strchr(arrResidueLetter, letter);
    // The code is the letter's position in arrResidueLetter.
    return hit ? static_cast<int>(hit - arrResidueLetter) : -1;
}
