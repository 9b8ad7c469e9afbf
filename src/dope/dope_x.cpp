/*
 * Loads and serves DopeX's 21 atom-pair tables. ReadConfigFile applies the key=value settings, and
 * a "Number of bins" key resets every table and the shared residue and atom code maps. Init then
 * reads each table file, in kLoadOrder, into one shared full-size buffer. compactTable copies that
 * buffer into a table sized by the codes registered so far, so the load order fixes both the codes
 * and each table's size. SelectTable maps separation, secondary structure, direction and
 * orientation to a table number. DOPEenergy reads one bin of that table and calcAtomDOPE
 * interpolates a distance in it, with non-positive values scaled by the table's coefficient.
 */
#include "dope_x.h"


#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <set>

#include "config_file.h"
#include "text_lines.h"
#include "tokenizer.h"

const char* const DopeX::kTableNames[kTables] = {
    "EECDis1",         "EECDis2",        "EECDis3",          "EECDis4",          "EECDgt4p_CABp",
    "EECDgt4p_CABap",  "EECDgt4p_CAB0",  "EECDgt4ap_CABp",   "EECDgt4ap_CABap",  "EECDgt4ap_CAB0",
    "AllOtherCDgt4_CAB0", "AllOtherCDgt4_CABp", "AllOtherCDgt4_CABap", "HHCDis1", "HHCDis2",
    "HHCDis3",         "HHCDis4",        "AllOtherCDis1",    "AllOtherCDis2",    "AllOtherCDis3",
    "AllOtherCDis4"};

// Codes only grow while Init runs, so each table later in this list sees at least as many
// registered codes as the tables before it.
const int DopeX::kLoadOrder[kTables] = {0, 1, 2, 3, 13, 14, 15, 16, 17, 18, 19, 20, 4, 5, 6, 7, 8, 9, 11, 12, 10};

namespace {

// Separation-1 tables: loaded (their names take codes) but never looked up.
bool neverUsed(int table) { return table == 0 || table == 13 || table == 17; }

// The table of a run of secondary-structure codes: all strand, any code
// that is not helix, or all helix.
int runTable(std::initializer_list<int> codes, int strand, int other, int helix) {
    // Example: {1, 1, 1} gives strand. {1, 0, 1} is not all strand but holds a non-zero code, so
    // it gives other. Only all-zero codes such as {0, 0, 0} reach helix.
    if (std::all_of(codes.begin(), codes.end(), [](int c) { return c == 1; })) return strand;
    if (std::any_of(codes.begin(), codes.end(), [](int c) { return c != 0; })) return other;
    return helix;
}

// Orientation 1, 2, 0 to the table of that orientation; -1 for any other.
int byOrientation(int orientation, int parallel, int antiparallel, int none) {
    switch (orientation) {
        case 1: return parallel;
        case 2: return antiparallel;
        case 0: return none;
        default: return -1;
    }
}

}  // namespace

const double* DopeXTable::residuePair(int residueCode1, int residueCode2) const {
    // An empty table (file missing or all zero, never used, or allocation refused) rejects every
    // code, so its callers get nullptr and read 0.
    if (cells.empty() || residueCode1 < 0 || residueCode1 >= residues || residueCode2 < 0 ||
        residueCode2 >= residues)
        return nullptr;
    // The block of a residue pair starts at (r1 * residues + r2) * atoms * atoms * bins. With 3
    // residues, 2 atoms and 60 bins, pair (1, 2) starts at 5 * 4 * 60 = 1200.
    return cells.data() + index(residueCode1, residueCode2, 0, 0);
}

const double* DopeXTable::atomPair(const double* block, int atomCode1, int atomCode2) const {
    // A null block, which residuePair returns outside the table, comes back as nullptr, so the two
    // lookups can be chained.
    if (!block || atomCode1 < 0 || atomCode1 >= atoms || atomCode2 < 0 || atomCode2 >= atoms) return nullptr;
    return block + (static_cast<std::size_t>(atomCode1) * atoms + atomCode2) * bins;
}

void DopeXTable::findZeroTails() {
    // An empty table leaves both vectors empty.
    const std::size_t pairs = cells.empty() ? 0 : static_cast<std::size_t>(residues) * residues * atoms * atoms;
    const std::size_t perBlock = static_cast<std::size_t>(atoms) * atoms;
    zeroFrom.assign(pairs, 0);
    blockZeroFrom.assign(pairs == 0 ? 0 : static_cast<std::size_t>(residues) * residues, 0);
    for (std::size_t k = 0; k < pairs; ++k) {
        const double* first = cells.data() + k * bins;
        // tail ends one past the last non-zero bin. With 60 bins and bin 41 the last non-zero one,
        // tail stops at 42, and an all-zero pair gives 0.
        int tail = bins;
        while (tail > 0 && first[tail - 1] == 0.0) --tail;
        zeroFrom[k] = static_cast<unsigned char>(std::min<int>(tail, kNoZeroTail));
        unsigned char& block = blockZeroFrom[k / perBlock];
        // Consecutive runs of perBlock atom pairs form one residue-pair block, so k / perBlock
        // keeps the largest tail over that block.
        block = std::max(block, zeroFrom[k]);
    }
}

DopeX::DopeX() {
    maxAtomCode = 9;
    numBins = 60;
    SetDefConfig();
    // The tables get their storage when Init loads their files.
}

DopeX::~DopeX() = default;

void DopeX::SetDefConfig() {
    SetDefaults();
    espFile = "";
    std::memset(espRows, 0, sizeof espRows);
    for (int t = 0; t < kTables; ++t) {
        tableCoefficients[t] = 1.0;
        tableFiles[t] = " ";
    }
}

void DopeX::resetTables(const std::string& configPath) {
    numBins = numberOfBins;
    for (DopeXTable& table : pairTables) table = DopeXTable();
    residueCodeMap.clear();
    residueNameMap.clear();
    atomCodeMap.clear();
    atomNameMap.clear();
    if (numberOfBins <= 0)
        std::cerr << "DopeX: " << configPath << ": Number of bins " << numberOfBins
                  << " is not positive; DopeX energies are 0" << std::endl;
}

int DopeX::ReadConfigFile(const std::string& path) {
    std::cerr << "DopeX::ReadConfigFile(" << path << ")" << std::endl;
    const bool opened = readKeyValueFile(path, [&](const std::string& key, const std::string& value) {
        // DopeBeta's own keys are tried first, so only a key it rejects can be the ESP file or a
        // table key. A "Number of bins" key resets the tables and codes at the point where it
        // appears.
        if (ApplySetting(key, value)) {
            if (key == "Number of bins") resetTables(path);
        } else if (key == "ESP file") {
            espFile = value;
        } else {
            // Each table name is tried against both key forms, and a key that matches none is
            // ignored without a warning.
            for (int t = 0; t < kTables; ++t) {
                const std::string name = kTableNames[t];
                if (key == name + " parameter file") tableFiles[t] = value;
                else if (key == name + " coefficient") tableCoefficients[t] = parseDoublePrefix(value);
            }
        }
    });
    if (!opened) warnUnopenedFile(path, "DopeX keeps its default settings, which name no table file: its energies are 0");
    return 0;
}

void DopeX::Init(const std::string& path) {
    ReadConfigFile(path);
    std::cerr << "DopeX::Init max_atom_code=" << maxAtomCode << " n_bins=" << numBins
              << " num_bin=" << numberOfBins << std::endl;
    // One full-size table, allocated at the first file that opens, takes
    // every file in turn; what a file filled moves into its compact table.
    double* full = nullptr;
    bool allocationRefused = false;
    std::set<std::string> unopened;  // one line for a file that several tables name
    for (int t : kLoadOrder) {
        // Clearing first means a file that does not open leaves its table empty, even after an
        // earlier Init.
        pairTables[t] = DopeXTable();
        // A file that cannot be opened loads nothing and registers no name.
        std::ifstream in(tableFiles[t].c_str());
        if (!in) {
            // insert(...).second is true only for the first table that names a file, so a missing
            // file shared by several tables warns once.
            if (unopened.insert(tableFiles[t]).second) warnUnopenedFile(tableFiles[t], "the tables that name it stay 0");
            continue;
        }
        // The buffer is allocated only when a file opens, and a refusal is remembered so it is not
        // tried again for every file.
        if (!full && !allocationRefused && numBins > 0) {
            AllocateTable(full, "DopeX: " + path);
            // Refused (a "Number of bins" too large): one warning, and every table reads 0.
            allocationRefused = !full;
        }
        LoadFromStream(in, tableFiles[t], full, false);
        if (full) compactTable(t, full);
    }
    ReleaseMemory(full);

    // Zeroed here as well, so an ESP file that does not open leaves every row 0.
    std::memset(espRows, 0, sizeof espRows);
    std::ifstream esp(espFile.c_str());
    std::cerr << "start loading esp.par files: " << espFile << std::endl;
    if (esp) ReadEspRows(esp);
    else warnUnopenedFile(espFile, "its rows stay 0");
}

void DopeX::compactTable(int t, double* full) {
    DopeXTable& table = pairTables[t];
    // Sizes come from the codes registered so far, capped at the full buffer's slots.
    table.residues = std::min<int>(static_cast<int>(residueCodeMap.size()), kResidueSlots);
    table.atoms = std::min<int>(static_cast<int>(atomCodeMap.size()), maxAtomCode + 1);
    table.bins = numBins;
    const std::size_t count =
        static_cast<std::size_t>(table.residues) * table.residues * table.atoms * table.atoms * numBins;
    // Never-used tables get no cells, but the loop below still zeroes their part of the buffer.
    if (!neverUsed(t)) table.cells = ZeroedCells(count);
    if (table.cells.size() < count && !neverUsed(t))
        std::cerr << "DopeX: cannot allocate table " << kTableNames[t] << "; its energies are 0" << std::endl;
    const std::size_t slots = static_cast<std::size_t>(maxAtomCode) + 1;
    bool filled = false;
    for (int r1 = 0; r1 < table.residues; ++r1)
        for (int r2 = 0; r2 < table.residues; ++r2)
            for (int a1 = 0; a1 < table.atoms; ++a1)
                for (int a2 = 0; a2 < table.atoms; ++a2) {
                    // Only codes registered so far can have been filled.
                    double* from = full + (((r1 * slots + a1) * kResidueSlots + r2) * slots + a2) * numBins;
                    if (!table.cells.empty()) {
                        std::copy(from, from + numBins, table.cells.data() + table.index(r1, r2, a1, a2));
                        filled = filled || std::any_of(from, from + numBins, [](double v) { return v != 0.0; });
                    }
                    // Zeroing what was read, even when nothing was stored, returns the shared
                    // buffer to all zeros, so one file's values cannot appear in the next table.
                    std::fill(from, from + numBins, 0.0);
                }
    // A file without a non-zero value fills nothing: the table reads 0.
    if (!filled) table = DopeXTable();
    // Runs after any reset, so an emptied table also gets empty tail vectors.
    table.findZeroTails();
}

void DopeX::ReadEspRows(std::istream& in) {
    std::memset(espRows, 0, sizeof espRows);
    std::string token;
    int row = 0, column = 0, values[3] = {0, 0, 0};
    // Tokens fill a row three at a time. With "9 1 2 7 0", the first row gets 9, 1, 2, and 7, 0
    // are dropped because their row never completes.
    while (row < kEspRows && in >> token) {
        values[column++] = parseIntPrefix(token);
        if (column < 3) continue;
        std::copy(values, values + 3, espRows[row++]);
        column = 0;
    }
}

int DopeX::SecondaryStructureCode(char letter) {
    switch (letter) {
        case 'H': return 0;
        case 'E': return 1;
        case 'B': return 3;
        case 'G': return 4;
        case 'T': return 5;
        case 'N': return 6;
        default: return 2;
    }
}

int DopeX::SelectTable(int separation, int orientation, int direction, int ss0, int ss1, int ss2, int ss3,
                       int ssEnd) {
    // Unless both ends are strand, the pair goes to the AllOtherCDgt4 tables by orientation. A
    // strand-strand pair goes to the EECDgt4p tables when direction is 1 and the EECDgt4ap tables
    // when it is 2; any other direction scores 0.
    if (separation >= 5) {
        if (ss0 != 1 || ssEnd != 1) return byOrientation(orientation, 11, 12, 10);
        if (direction == 1) return byOrientation(orientation, 4, 5, 6);
        if (direction == 2) return byOrientation(orientation, 7, 8, 9);
        return -1;
    }
    // Separation 3 with codes 0, 0, 0, 0 gives 15 (HHCDis3). Separation 1 and below fall to -1, so
    // the Dis1 tables are never chosen.
    switch (separation) {
        case 2: return runTable({ss0, ss1, ssEnd}, 1, 18, 14);
        case 3: return runTable({ss0, ss1, ss2, ssEnd}, 2, 19, 15);
        case 4: return runTable({ss0, ss1, ss2, ss3, ssEnd}, 3, 20, 16);
        default: return -1;
    }
}

double DopeX::DOPEenergy(int residueCode1, int atomCode1, int residueCode2, int atomCode2, int bin, int separation,
                         int orientation, int direction, int ss0, int ss1, int ss2, int ss3, int ssEnd) const {
    if (bin < 0 || bin >= numBins) return 0.0;
    const int t = SelectTable(separation, orientation, direction, ss0, ss1, ss2, ss3, ssEnd);
    if (t < 0) return 0.0;
    const DopeXTable& table = pairTables[t];
    const double* cells = table.atomPair(table.residuePair(residueCode1, residueCode2), atomCode1, atomCode2);
    const double v = cells && bin < table.bins ? cells[bin] : 0.0;
    // v = 0.3 is returned unchanged, while v = -0.4 with a coefficient of 1.5 gives -0.6.
    return v > 0 ? v : v * tableCoefficients[t];
}

double DopeX::calcAtomDOPE(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                           const std::string& atom2, double distance, int separation, int orientation, int direction,
                           int ss0, int ss1, int ss2, int ss3, int ssEnd) {
    // The comparisons are negated so that a NaN distance also returns 0.
    if (!(distance > 0.0) || !(distance < distanceCutoff) || separation <= 1) return 0.0;
    const int r1 = GetResidueCode(residue1, 0), r2 = GetResidueCode(residue2, 0);
    const int a1 = GetAtomCode(atom1, 0), a2 = GetAtomCode(atom2, 0);
    if (r1 < 0 || r2 < 0 || a1 < 0 || a2 < 0) return 0.0;
    const int t = SelectTable(separation, orientation, direction, ss0, ss1, ss2, ss3, ssEnd);
    if (t < 0) return 0.0;
    const double* cells = pairTables[t].atomPair(pairTables[t].residuePair(r1, r2), a1, a2);
    // The middle of bin k lies at x = k. With a bin width of 0.25, a distance of 2.625 gives x =
    // 10.
    return cells ? interpolate(cells, t, distance) : 0.0;
}
