// dopepw_ac: the pair-list form of the DOPE-PW potential behind the "dopePW"
// energy.  Every atom pair of residues at least three apart is sorted into
// one of eight tables (dope_pw_common.h) by its residues' backbone geometry
// and read at its distance; the tables come from integer-coded files named
// by a key=value configuration.
//
// Codes: residues A 0, R 1, N 2, D 3, C 4, Q 5, E 6, G 7, H 8, I 9, L 10,
// K 11, M 12, F 13, P 14, S 15, T 16, W 17, Y 18, V 19 (by the letter of the
// sequence); atoms N 0, HN 1, CA 2, CB 3, C 6, O 7 (codes 4 and 5, "HA2" and
// "HA1", go to no atom of a structure).  A table holds [residue 1: 20]
// [residue 2: 20][atom 1: 8][atom 2: 8][bin: 30]; bin k of table t covers
// k w to (k + 1) w, w = cutoff of t / 30, and is read at its centre.
//
// Per structure: set_system_for_dopepw lists the atoms, pre_dopepw_calc
// codes them, counts the scored pairs and classifies every residue pair,
// calc_dopepw_energy sums the pair energies and prints the residue-pair
// table.  Residues are addressed by their position in the residue vector
// throughout, so gap placeholders change no pairing.  Memory grows with the
// atoms and the residue pairs, not with the atom pairs: nothing is stored per
// atom pair.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "dope_pw_backbone.h"
#include "dope_pw_common.h"
#include "records.h"

class dopepw_ac {
public:
    static constexpr int kBins = 30;
    static constexpr int kResidueCodes = 20;
    static constexpr int kAtomCodes = 8;
    // Doubles of one table, and the strides of its layout.
    static constexpr std::size_t kTableCells = 768000;
    static constexpr std::size_t kResidue1Stride = 38400;
    static constexpr std::size_t kResidue2Stride = 1920;
    static constexpr std::size_t kAtom1Stride = 240;
    static constexpr std::size_t kAtom2Stride = 30;
    // Atom name of each atom code, and letter of residue code r at r + 1.
    static const char* const dopecodetolet[kAtomCodes];
    static const char* const aacodetoonelet[kResidueCodes + 1];

    dopepw_ac();

    // Reads the configuration and the eight table files; returns 0.  Progress
    // lines go to standard error; with "DEBUG2" on, table 0 is listed on
    // standard output.
    int init_dopepw(const char* path);
    // Applies the settings of a configuration stream; the table files it
    // names go to files[0..7].
    void ReadSettings(std::istream& in, std::string files[dope_pw::kTableCount]);
    // Reads records of 34 tokens (residue code 1, atom code 1, residue code 2,
    // atom code 2, 30 values) into table t until the input ends or a record
    // cannot be read in full (which stores nothing of it; a warning naming
    // `source` says which, table_records.h).  Records with a code outside
    // the tables are skipped, with one line on standard error naming
    // `source`.  Returns the number of records stored.
    long LoadTable(std::istream& in, int t, const std::string& source);

    // Lists the atoms of the structure (all but "SG"; each atom's idx field
    // gets its list position); `flags` is not used.  Returns 0.
    int set_system_for_dopepw(bool* flags, std::vector<RESIDUE>* structure, std::string letters);
    // Codes the atoms, counts the pairs, classifies the residue pairs; returns 0.
    int pre_dopepw_calc();
    // Pair energies into *out and the residue-pair table on standard output; returns 0.
    int calc_dopepw_energy(double* out);
    // Releases the table and the per-structure arrays; returns 0.
    int finish_dopepw();
    // "%s:%s(%i) %s:%s(%i) %i %i" of atoms k and l on standard output: residue
    // name, atom name and atom code of each, then their residue positions + 1.
    void print_pair_data(int k, int l);

    static int atomCodeOf(const std::string& name);
    // Residue code of a sequence letter; -1 for B, J, O, U, X, Z and any non-letter.
    static int residueCodeOf(char letter);
    // Table index of residue pair (i, j), j >= i + 3, after pre_dopepw_calc; -1 otherwise.
    int pairTable(int i, int j) const;
    // Energy of an atom pair of table t whose row starts at `row`, d apart,
    // `cbPair` when either atom is a CB, `separation` residues apart: the
    // binning and the rules of the table's class.
    double pairEnergy(int t, const double* row, double d, bool cbPair, int separation) const;
    // The same in two steps, so that the cells of many pairs can be found
    // before any is read (the tables are too large for the caches).
    struct BinRead {
        int bin = 0;             // b = floor(x); 0 also for x below 0
        double fraction = 0.0;   // x - b
    };
    // False when the pair scores nothing (beyond its table's cutoff or the
    // 10 A reach of a side-chain class pair without CB, d <= 0).
    bool locate(int t, double d, bool cbPair, BinRead& read) const;
    double energyAt(int t, const double* row, const BinRead& read, double d, bool cbPair, int separation) const;

    // Backbone hydrogen bonds found over all structures of the run.
    double hbond_count = 0.0;
    bool unclassified = true;
    std::vector<ATOM*> atom_list;
    int natoms = 0;
    std::string sequence;
    std::vector<RESIDUE>* residues = nullptr;
    int nres = 0;
    // Atom pairs of residues more than two apart: all of them (update pairs),
    // and those without an "HN" (active pairs, whose energies make the total).
    long long nactivepairs = 0;
    long long nupdatepairs = 0;
    // The eight tables, one after the other (empty until init_dopepw).
    ZeroedCells table;
    // Per entry of atom_list: atom code (-1 for other names), residue position.
    std::vector<int> atom_code;
    std::vector<int> atom_residue;
    // Residue-pair flags, ss_class and segment of the current structure.
    BackboneState pairs;
    bool debug = false;
    bool debug2 = false;
    // Settings of init_dopepw.
    int numbins[dope_pw::kTableCount];
    double distancecutoffs[dope_pw::kTableCount];
    double coeffs[dope_pw::kTableCount];
    double binsizes[dope_pw::kTableCount];

private:
    void dumpFirstTable() const;
    // Table index of each residue pair (i, j >= i + 3), nres x nres cells.
    std::vector<signed char> residuePairTable_;
};
