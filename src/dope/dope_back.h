// DopeBack: DOPE-style atom-pair distance energies that also depend on the
// secondary-structure classes of the two residues.  Ten tables, one per
// unordered pair of four classes (sheet 1, sheet 2, helix, other), are
// filled from four class-pair files named by a key=value configuration
// ("./config/dope-CB-back.cfg").
//
// Classes as the files write them: 1 and 2 sheet, 3 other, 4 helix; a pair
// energy is asked for with the same numbering, where 5 and 6 also mean
// other.  Residue codes follow the order in which the files first name a
// residue (DOPE's code maps); atom codes are fixed by the atom-selection
// switches (GetDOPEcode) and cached per residue code.
#pragma once

#include <istream>
#include <string>

#include "dope.h"

class DopeBack : public DOPE {
public:
    // Atom codes per partner: backbone 0-3, centroid 4, HN 5, CB 6, side chain 7-15.
    static constexpr int kAtomSlots = 16;
    // The class-pair tables, numbered like the interaction types:
    // 0 (1,1), 1 (1,2), 2 (2,2)            sheet-sheet
    // 3 (1,4), 4 (2,4)                     sheet-helix
    // 5 (4,4)                              helix-helix
    // 6 (1,3), 7 (2,3), 8 (4,3), 9 (3,3)   other (in 8 the helix partner comes first)
    static constexpr int kClassTables = 10;
    // The four class-pair files: sheet-sheet, sheet-helix, helix-helix, other.
    enum FileNumber { kSheetSheetFile = 0, kSheetHelixFile = 1, kHelixHelixFile = 2, kOtherFile = 3 };

    DopeBack();
    ~DopeBack();

    void SetDefConfig();
    // Table shape: `bins` bins per cell.  The tables themselves are
    // allocated when a file first stores a record in them (245 MB for all
    // ten at 30 bins); a table no file fills reads 0 everywhere.
    void InitializeMemory(int bins);
    void InitializeEnergy();
    void ReleaseMemory();
    void Resize(int bins);

    // Writes "Dope-Back Reading configuration file PATH" on standard error,
    // then applies the file (keys and values taken untrimmed).  A missing
    // file changes nothing.
    void ReadConfigFile(const std::string& path);
    // Reads one class-pair file into the tables of that file; true when it
    // stopped on a format error (reported on standard error).  A file that
    // cannot be opened is reported with " failed!" and loads nothing.
    bool LoadFromFile(const std::string& path, int fileNumber);
    bool LoadFromStream(std::istream& in, int fileNumber);
    // Configuration, then the files of the class groups whose coefficient is not 0.
    void Init(const std::string& path);

    // The atom code of a name by the selection switches; -1 when not selected.
    int GetDOPEcode(int residueCode, const std::string& atomName) const;
    // GetDOPEcode through a cache keyed "NAME_residueCode" in the atom-code
    // map; with add 0 a name not yet cached gives -1.
    using DOPE::GetAtomCode;
    int GetAtomCode(int residueCode, const std::string& atomName, int add);

    // The interaction type (0..9) of two classes in file numbering, -1 when
    // either class belongs to no group.
    static int InteractionType(int class1, int class2);

    // Bin `bin` of the table of a class pair; classes count from 0 here
    // (file class minus 1).  0 for any code, class or bin outside the tables.
    double PairEnergyFromTable(int residueCode1, int class1, int atomCode1, int residueCode2, int class2,
                               int atomCode2, int bin) const;
    // The pair energy of two atoms, 0 unless the classes belong to
    // `interactionType` and the separation lies in the chain-distance window.
    double PairEnergy(const std::string& residue1, int class1, const std::string& atom1,
                      const std::string& residue2, int class2, const std::string& atom2, int seqSeparation,
                      double distance, int interactionType);
    // PairEnergy after the interaction-type test, from codes.
    double PairEnergyByCodes(int residueCode1, int class1, int atomCode1, int residueCode2, int class2,
                             int atomCode2, int seqSeparation, double distance) const;

    double energyCoefficient;
    double sheetSheetCoefficient;
    double sheetHelixCoefficient;
    double helixHelixCoefficient;
    double otherCoefficient;
    bool addBondedAtoms;
    bool useDistanceMatrix;
    int tableBins = 0;
    // Owned; nullptr until a record is stored (reads as 0).
    double* classTables[kClassTables] = {};
    // Codes of ALA..VAL, taken at construction before any name is
    // registered, so all -1 (see GetDOPEcode).
    int residueCodes[20];
    double distanceCutoff;
    int numberOfBins;
    std::string sheetSheetFile;
    std::string sheetHelixFile;
    std::string helixHelixFile;
    std::string otherFile;
    std::string backboneDependentCentroidFile;
    bool addBackboneAtoms;
    bool addHydrogenAtoms;
    bool addSideChainCentroids;
    bool addBackboneDependentCentroids;
    bool addSideChainAtoms;
    bool addBetaCarbonsOnly;
    int minChainDistance;
    int maxChainDistance;
    bool updateAtomCodes;

private:
    // First cell of a pair in a table, or -1 when a code lies outside it.
    long cellOffset(int residueCode1, int atomCode1, int residueCode2, int atomCode2) const;
    // The table of a record of `fileNumber` with file classes (c1, c2) and
    // whether its partners are stored swapped: 1 stored, 0 skipped, -1 a
    // format error.
    static int recordTable(int fileNumber, int class1, int class2, int& table, bool& swapped);

    bool allocationRefused_ = false;
};
