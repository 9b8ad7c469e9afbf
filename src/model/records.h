// Residue and atom records: the structure model every program works on.
//
// A structure is a std::vector<RESIDUE>.  The PDB reader stores the residue
// numbered r at index r - 1 and fills positions before the first number and
// inside numbering gaps with default-constructed placeholder residues.
#pragma once

#include <map>
#include <string>
#include <vector>

// Atom type indexes, compared by exact name.
enum AtomType { AT_CA = 0, AT_CB = 1, AT_O = 2, AT_N = 3, AT_C = 4, AT_HN = 5, AT_SG = 6 };

// Atom type index of a name: "CA" 0, "CB" 1, "O" 2, "N" 3, "C" 4, "HN" 5, "SG" 6, else -1.
int atomTypeIndex(const std::string& name);

struct ATOM {
    std::string name;
    int name_idx = -1;
    double x = 0.0, y = 0.0, z = 0.0;
    int res_idx = -1;
    int idx = -1;

    ATOM() = default;
    ATOM(const std::string& atomName, int residueIndex);
};

typedef std::map<std::string, int> mapStr2ATOM;

// Start values of a new RESIDUE.  Strucscore: the placeholder record, `seq`
// -1.  FeatureTools: the template reader of the feature tools builds its
// residues from `seq` 0, so the atoms it adds carry `res_idx` 0.
enum class ResidueRevision { Strucscore, FeatureTools };

struct RESIDUE {
    mapStr2ATOM atom_map;
    int freq = 0;
    std::string name;
    int name_idx = -1;
    double phi = 0.0, psi = 0.0;
    int ramaBasin = 0;
    int seq = -1;
    std::vector<ATOM> arrAtoms;
    int atomMap[10];

    RESIDUE();
    explicit RESIDUE(ResidueRevision revision);

    int getAtomIndex(const std::string& atomName) const;
    ATOM getAtom(const std::string& atomName) const;
    ATOM getAtom(int type) const;
    bool hasAtom(const std::string& atomName) const { return atom_map.count(atomName) != 0; }
    // Adds the atom unless one of the same name is present (the first one wins).
    void addAtom(ATOM atom);
    void deleteAtom(const std::string& atomName);
};

// Residue names in type order; entry 20 ("HET") only serves the one-letter alphabet.
extern const std::string arrResidueName[21];
// One-letter codes, index for index with arrResidueName.
extern const char arrResidueLetter[22];

// Residue type index 0..19 of a three-letter name (exact comparison), -1 otherwise.
int residueTypeIndex(const std::string& name);

// One-letter code of a three-letter name; a name outside the 21-name table gives ' '.
char AANameToCode(const std::string& name);
