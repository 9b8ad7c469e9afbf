// Residue and atom topology of the molecule model: the 20 standard residue
// types, their heavy atoms in a fixed order, a global numbering of the 167
// atom types and each residue type's covalent bonds.
#pragma once

#include <istream>
#include <string>
#include <vector>

struct Atomtype {
    int id = 0;         // global atom type number (0..166 in the built-in topology)
    std::string name;   // atom name

    // Name matching with a wildcard first character: a pattern "*XY..."
    // compares the characters from the second on, over the shorter of the
    // two lengths less one (at least one character), so "*G1" matches
    // "CG1" and also "CG", but not "CG2".  Without '*' the name must equal
    // the pattern.
    bool isname(const std::string& pattern) const;
};

struct Restype {
    int id = 0;
    std::string name;
    std::vector<std::string> bondAtoms;     // first atom of each bond
    std::vector<std::string> bondPartners;  // second atom of each bond
    std::vector<Atomtype> atoms;            // the residue's atoms in order

    // Position of the first atom of that exact name in `index` and its type
    // id; -1 (index unchanged) when the residue has no such atom.
    int define(const std::string& atom, int& index) const;
    // Appends an atom type numbered by the process-wide counter and the
    // bonds its name implies (backbone names, then remoteness letters:
    // a "G" atom bonds to the "B" atoms, a "D" to the "G" atoms, ...).
    void addatom(const std::string& name);
    // Records a bond between `atom` and every earlier atom matching
    // `pattern` (see Atomtype::isname); nothing when there is none or when
    // `atom` is not in the residue.
    void addneib(const std::string& atom, const std::string& pattern);
};

namespace vund {

// Atom types of the built-in topology.
constexpr int kAtomTypes = 167;
constexpr int kResidueTypes = 20;

// Three-letter names in residue-type order, and their one-letter codes.
extern const char* const rnam3_std[kResidueTypes];
extern const char rnam1_std[kResidueTypes + 1];
// Number of residue types the name lookups search.
extern int nrestype;
// Message level of the molecule model: above 0 prints the unknown-residue,
// unknown-atom and file-reading warnings, above 2 echoes "aa20.int".
extern int DEBUG;
// The residue types, indexed by residue type; empty until built.
extern std::vector<Restype> PRtype;
// Counter that numbers atom types as Restype::addatom creates them.
extern int ia;

// The remoteness letter before `letter` (B before G, G before D, ...), 0
// for a letter outside the side-chain series.
char previousRemoteness(char letter);

// Residue type of a three-letter name ("HSD" and "HSE" are histidines),
// compared exactly; -1 with a warning otherwise.
int resDefine(const std::string& name);
// Residue type of a one-letter code; -1 with a warning otherwise.
int resDefine1(char letter);
// Atom type of an atom of a residue; -1 (with a warning) when either name
// is unknown.  Builds the topology first if it is not there yet.
int defineAtype(const std::string& residue, const std::string& atom);

// Appends the 20 built-in residue types to PRtype; a non-zero flag also
// adds an "HB1" atom to every residue but GLY and ALA.  Type numbers
// continue from `ia`, so this is meant to run once per process.
void initPRtypes0(int flag);
// Mode 0 or 1: initPRtypes0(mode).  Any other mode reads the residue atoms
// from "aa20.int" in the directory named by $DATADIR (an unset variable
// reads as an empty prefix).
void initPRtypes(int mode);
// Builds the built-in topology unless PRtype already holds one.  Every
// caller that needs the topology goes through this, so that loading the
// dDFIRE tables twice in one process never appends a second set of types
// numbered past the tables.
void ensureTopology();

// Reads the "aa20.int" format into `types`, which is first made exactly 20
// entries long: a "RES" line names the current residue, its "ATOM" lines
// append atoms (no bonds), a hydrogen whose second field begins with 'C' is
// skipped, lines starting with '#' are comments.
void readResidueTypes(std::istream& in, std::vector<Restype>& types);

}  // namespace vund
