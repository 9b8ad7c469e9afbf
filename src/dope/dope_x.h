// DopeX: a DOPE atom-pair potential split into 21 tables, chosen per residue
// pair by sequence separation, secondary structure, backbone direction and
// CA-CB orientation, each with a coefficient that scales its negative
// values.  A key=value configuration ("./config/dope-OD.cfg") names the
// table files and a small per-residue-type table (the "ESP file") that the
// burial count of the DopeX term reads.
//
// The table files use DOPE's record format (residue, atom, residue, atom,
// numBins energies) with one-letter residue codes, the form in which the
// term looks residues up.  All 21 share one set of residue and atom codes,
// handed out in the order names first appear over the files in load order.
//
// The configuration holds DopeBeta's keys with its defaults, the ESP file
// and the two keys of every table.
//
// Storage.  The tables are 400 x 10 x 10 x numBins doubles each (403 MB for
// all 21 at the 60 bins a configuration without "Number of bins" keeps),
// nearly all of it for codes the files never name.  Each file in turn is
// loaded into one such table, which all files share, and then copied into
// a compact table over the codes registered so far ([residue 1][residue 2]
// [atom 1][atom 2][numBins]: every cell one residue pair can reach lies in
// one block); the full table is released after the last file.  A table
// whose file is missing or holds no non-zero value keeps no storage and
// reads 0.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "dope.h"
#include "dope_beta.h"
#include "zeroed_cells.h"

// One DopeX table over the codes its file could name.
struct DopeXTable {
    int residues = 0;            // residue codes 0 .. residues - 1
    int atoms = 0;               // atom codes 0 .. atoms - 1
    int bins = 0;
    ZeroedCells cells;           // [residue 1][residue 2][atom 1][atom 2][bin]; empty: reads 0
    // Where the all-zero tail of an atom pair's cells begins, as a bin
    // position: interpolateAt reads exactly 0 (times a finite coefficient)
    // at every x >= that; kNoZeroTail when the tail begins past bin 254.
    // Per atom pair ([residue 1][residue 2][atom 1][atom 2]) and, the
    // largest over its atom pairs, per residue pair ([residue 1][residue 2]).
    static constexpr unsigned char kNoZeroTail = 255;
    std::vector<unsigned char> zeroFrom;
    std::vector<unsigned char> blockZeroFrom;

    bool empty() const { return cells.empty(); }
    // The atoms x atoms x bins cells of a residue pair; nullptr outside the table.
    const double* residuePair(int residueCode1, int residueCode2) const;
    // The bins of an atom pair within a residue-pair block; nullptr outside.
    const double* atomPair(const double* block, int atomCode1, int atomCode2) const;
    // Fills zeroFrom and blockZeroFrom from the cells.
    void findZeroTails();
    // Index of the first bin of a pair whose codes lie inside the table.
    std::size_t index(int residueCode1, int residueCode2, int atomCode1, int atomCode2) const {
        return ((static_cast<std::size_t>(residueCode1) * residues + residueCode2) * atoms * atoms +
                static_cast<std::size_t>(atomCode1) * atoms + atomCode2) * bins;
    }
};

class DopeX : public DOPE, public DopeBetaSettings {
public:
    static constexpr int kTables = 21;
    static constexpr int kEspRows = 21;
    // Table names: "NAME parameter file" and "NAME coefficient" are the keys.
    static const char* const kTableNames[kTables];
    // The order Init loads the tables in, which fixes the codes.
    static const int kLoadOrder[kTables];

    DopeX();
    ~DopeX();

    void SetDefConfig();
    // Writes "DopeX::ReadConfigFile(PATH)" on standard error and applies the
    // file; returns 0.  A missing file leaves the defaults.
    int ReadConfigFile(const std::string& path);
    // Configuration, the 21 table files in load order, then the ESP file.
    void Init(const std::string& path);
    // Rows of three base-10 integers into espRows (all rows zeroed first);
    // an incomplete last row and rows after the 21st are not stored.
    void ReadEspRows(std::istream& in);

    // Secondary-structure code of a prediction letter: H 0, E 1, B 3, G 4,
    // T 5, N 6, anything else 2.
    static int SecondaryStructureCode(char letter);
    // Table number for a residue pair, -1 when the pair scores 0.  ss0..ss3
    // are the codes of the first residue and the three after it, ssEnd that
    // of the second residue.
    static int SelectTable(int separation, int orientation, int direction, int ss0, int ss1, int ss2, int ss3,
                           int ssEnd);

    // Energy of one atom pair.
    double calcAtomDOPE(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                        const std::string& atom2, double distance, int separation, int orientation, int direction,
                        int ss0, int ss1, int ss2, int ss3, int ssEnd);
    // One bin of the selected table with the coefficient rule (a positive
    // value unchanged, any other times the table's coefficient).
    double DOPEenergy(int residueCode1, int atomCode1, int residueCode2, int atomCode2, int bin, int separation,
                      int orientation, int direction, int ss0, int ss1, int ss2, int ss3, int ssEnd) const;
    // Bin width of the binning: the cutoff over "Number of bins".
    double binWidth() const { return distanceCutoff / numberOfBins; }
    // The interpolated energy at `distance` from the numBins cells of an
    // atom pair in table `table`, for 0 < distance < distanceCutoff.
    double interpolate(const double* cells, int table, double distance) const {
        return interpolateAt(cells, pairTables[table].bins, tableCoefficients[table], distance / binWidth() - 0.5);
    }
    // The same at bin position x = distance / binWidth() - 0.5 of `bins`
    // cells, negative values times `coefficient`.  Inline: the DopeX term
    // calls it for every atom pair in reach.
    static double interpolateAt(const double* cells, int bins, double coefficient, double x) {
        const auto adjusted = [coefficient](double v) { return v > 0 ? v : v * coefficient; };
        if (x < 1.0) return bins > 0 ? adjusted(cells[0]) : 0.0;  // truncates to 0 or below
        // Compared before truncating: a bin past the table reads 0, and x
        // must not become an int it does not fit.
        if (!(x < bins)) return 0.0;
        const int k = static_cast<int>(x);
        const double e0 = adjusted(cells[k]);
        const double e1 = k + 1 < bins ? adjusted(cells[k + 1]) : 0.0;
        return e0 * (1 - (x - k)) + e1 * (x - k);
    }

    // The DopeBeta settings (DopeBetaSettings), and:
    std::string espFile;
    // Row r: residue type r (A R N D C Q E G H I L K M F P S T W Y V):
    // burial threshold, flag (1 = takes part), weight.
    int espRows[kEspRows][3];
    DopeXTable pairTables[kTables];
    double tableCoefficients[kTables];
    std::string tableFiles[kTables];

private:
    // "Number of bins": the new shape for every table, codes restarted.
    void resetTables(const std::string& configPath);
    // Copies the cells of the codes registered so far out of a loaded full
    // table (unless the table is never looked up), then zeroes them there.
    void compactTable(int table, double* full);
};
