// DOPE atom-pair potential: one flat table of energies by (residue, atom) of
// each partner and 0.5 A distance bin, read from a whitespace-separated
// parameter file, looked up with linear interpolation between bins.
//
// Residue and atom codes are handed out in the order names first appear in
// the parameter file (the first residue of the file gets code 0 even if it
// is not ALA).  The scoring terms look energies up by residue and atom type
// index, translated to codes through two small arrays, so the name maps are
// only touched while loading.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

class DOPE {
public:
    // Residue codes the table holds per partner.
    static constexpr int kResidueSlots = 20;
    // Atom types CA, CB, O, N and C: the ones the scoring terms look up.
    static constexpr int kIndexedAtomTypes = 5;

    DOPE();
    ~DOPE();
    // The table is owned through a raw pointer: copies would free it twice.
    DOPE(const DOPE&) = delete;
    DOPE& operator=(const DOPE&) = delete;

    // Largest bin count a table may have: 50 A of 0.5 A bins, twice the
    // farthest atom pair any term scores.  "Number of bins = 3000" would
    // ask for a 13 GB table and then score 0 without a word.
    static constexpr int kMaxBins = 100;

    // Sets numBins, allocates a zero-filled table of the current shape into
    // `table` (the previous one is not released) and restarts the codes.
    // A bin count outside 1..kMaxBins allocates nothing (table = nullptr):
    // every energy is then 0, which one line on standard error says, naming
    // `source` (the configuration that asked for the bins).
    void InitializeMemory(int bins, double*& table, const std::string& source = "DOPE");
    // The allocation of InitializeMemory alone: a zero-filled table of the
    // current shape into `table` (the previous one is not released), with
    // the codes kept.  For potentials that load several tables sharing one
    // set of codes and allocate each only once its file turns out to exist.
    void AllocateTable(double*& table, const std::string& source = "DOPE");
    // Zeroes a table of the current shape.  A table no table operation has
    // written since InitializeMemory handed it out is zero already and is
    // left untouched (writes through the pointer itself are not seen).
    void InitializeEnergy(double* table);
    void ReleaseMemory(double*& table);

    // Reads a parameter file into `table`; returns 0.  Records naming more
    // residues or atoms than the table holds are skipped, with one warning
    // line per file on standard error.
    int LoadFromFile(const std::string& path, double* table, bool symmetric);
    // The same from an open stream; `source` names it in messages.
    int LoadFromStream(std::istream& in, const std::string& source, double* table, bool symmetric);

    int GetResidueCode(const std::string& name, int add);
    int GetAtomCode(const std::string& name, int add);
    int GetResidueCode(int type) const;
    int GetAtomCode(int type) const;

    // Pair energy by residue and atom type index (the form the terms use).
    double calcAtomDOPE(int residueType1, int atomType1, int residueType2, int atomType2,
                        double distance) const;
    // The same from names, without registering them.
    double calcAtomDOPE(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                        const std::string& atom2, double distance);

    // Residue-level variant: [residue 20][residue 20][8] in the same table,
    // with bins of 1 A starting at 7 A and a confusion tally of lookups.
    int LoadFromFile_s8(const std::string& path, double* table, bool symmetric);
    double calcAtomDOPE_s8(int residueType1, int residueType2, double distance);
    double calcAtomDOPE_s8(const std::string& residue1, const std::string& residue2, double distance);
    void printConfusionMatrix_s8();
    // Residue type index of an upper-case one-letter code ('Z' gives 20); -1 otherwise.
    static int AALetter2Code(char letter);

    // Number of cells of a table of the current shape (0 without bins).
    std::size_t tableCells() const;

    // Copies the cells of the twenty residue types and the five backbone/CB
    // atom types out of energyTable into a 2.4 MB block that type lookups
    // then read.  Call it once the table is loaded; the table operations
    // above drop the copy, writes through energyTable itself do not.
    void indexByType();

    int residueConfusion[30][30];
    int residuePairSeen[30][30];
    int residuePairBestBin[30][30];
    double binEnergySums[30];
    int maxAtomCode = 36;
    int numBins = 30;
    double* energyTable = nullptr;
    double maxDistance = 15.0;
    std::map<std::string, int> residueCodeMap;
    std::map<int, std::string> residueNameMap;
    int residueCodeByLetter[26];
    std::map<std::string, int> atomCodeMap;
    std::map<int, std::string> atomNameMap;
    int atomCodeByType[7];

protected:
    // Interpolated energy of a pair at `distance`, 0 at or beyond `cutoff`;
    // shared with DopeBeta, which has its own cutoff.
    double energyByCodes(int residueCode1, int atomCode1, int residueCode2, int atomCode2, double distance,
                         double cutoff) const;
    // Interpolation over the numBins cells starting at `cells`.
    double interpolate(const double* cells, double distance, double cutoff) const;
    double energyByTypes(int residueType1, int atomType1, int residueType2, int atomType2, double distance,
                         double cutoff) const;
    double energyByNames(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                         const std::string& atom2, double distance, double cutoff);

private:
    // Index of a pair's first cell, or -1 when a code lies outside the table.
    long pairOffset(int residueCode1, int atomCode1, int residueCode2, int atomCode2) const;
    double energyS8(int residueCode1, int residueCode2, double distance);

    // Called before a table operation writes `table` (or frees it).
    void tableWritten(const double* table);

    // Table handed out by InitializeMemory that nobody has written to yet:
    // calloc already zeroed it, so InitializeEnergy need not touch 131 MB.
    const double* untouchedTable_ = nullptr;
    // The scoring terms look up some 60,000 atom pairs per decoy, scattered
    // over the 131 MB table, and most of those reads would miss the caches.
    // indexByType() gathers the cells they can reach, [residue type 20][atom
    // type 5][residue type 20][atom type 5][numBins], in one small block.
    std::vector<double> typeCells_;
    int typeCellBins_ = 0;
};
