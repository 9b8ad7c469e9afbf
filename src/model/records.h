// Residue and atom records: the structure model every program works on.
//
// A structure is a std::vector<RESIDUE>.  The PDB reader stores the residue
// numbered r at index r - 1 and fills positions before the first number and
// inside numbering gaps with default-constructed placeholder residues.
//
// Presence: a residue holds exactly the atoms that have a position, those
// the file gave and those completion or BBQ could place.  An atom the file
// lacks is not made up (at the origin or anywhere), and a placeholder holds
// no atom at all.  So presence is what the residue holds, asked with
// hasAtom or findAtom, never a test of coordinates: an atom that the file
// itself places at (0, 0, 0) is a real atom.  getAtom of an atom the
// residue lacks gives a stand-in whose present() is false; its coordinates
// (0, 0, 0) are no position and must not enter any geometry (the origin is
// an arbitrary point of the file's frame: a decoy moved rigidly would score
// differently).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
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

    // True for an atom a residue holds (every stored atom has a name),
    // false for the stand-in getAtom returns for an absent atom.
    bool present() const { return !name.empty(); }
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
    // The residue's number and insertion code as its file gives them (PDB
    // columns 23-26 and 27; a "plain" file has no numbers, so there the
    // position plus one).  A placeholder has neither: its values mean
    // nothing.  Structures are compared residue by residue through these
    // (rmsd.h), not through the entry: the entry of a residue depends on
    // the reader and on where the numbering starts.
    int number = 0;
    char insertion = ' ';
    // 0, or 1, 2, ... for the second, third, ... residue in a row under its
    // number and code (insertion codes lost: ChainRecords); a "plain"
    // residue and a placeholder hold 0.
    int placeInRun = 0;
    std::vector<ATOM> arrAtoms;
    int atomMap[10];

    RESIDUE();
    explicit RESIDUE(ResidueRevision revision);

    int getAtomIndex(const std::string& atomName) const;
    // A copy of the atom; for an absent atom a stand-in with an empty name,
    // present() false and coordinates (0, 0, 0) that are no position.
    ATOM getAtom(const std::string& atomName) const;
    ATOM getAtom(int type) const;
    bool hasAtom(const std::string& atomName) const { return atom_map.count(atomName) != 0; }
    // Whether the residue holds the atom of a type index (AT_CA ... AT_SG).
    bool hasAtom(int type) const { return type >= 0 && type < 10 && atomMap[type] >= 0; }
    // The held atom, or nullptr when absent: for loops that must not copy.
    const ATOM* findAtom(int type) const;
    const ATOM* findAtom(const std::string& atomName) const;
    // A gap placeholder: an entry no reader stored a residue in (a number
    // the PDB file skips, before its first residue or inside the chain), the
    // record as constructed, without name or atoms.  The one test of "gap"
    // for every reader and term.  A residue the reader did store keeps its
    // name and type even when it holds no CA, or no atom at all (a "plain"
    // or "simple" residue whose atom lines were all unusable): whether an
    // atom is there is asked of hasAtom / findAtom, not of this.
    bool isPlaceholder() const { return name.empty() && arrAtoms.empty(); }
    // Adds the atom unless one of the same name is present (the first one
    // wins).  An atom without a name is not stored: presence is told by the
    // name (ATOM::present).
    void addAtom(ATOM atom);
    void deleteAtom(const std::string& atomName);
};

// Where a structure's chain lies among its entries.  The PDB reader puts
// residue r at entry r - 1, so a chain numbered from 101 starts after 100
// empty placeholders.  A rule that goes by the chain's length, or a loop
// that leaves out residues by their place in the chain (its first two, its
// last one), counts from `first` up to `end`, never from entry 0 or up to
// the vector's size: counted from entry 0, where a decoy's numbering starts
// would change its energy (the Tarqe contact profile of a chain numbered
// from 2, the RIVO local positions of one numbered from 101).
struct ChainExtent {
    std::size_t first = 0;     // entry of the first residue that is not a placeholder
    std::size_t end = 0;       // one past the entry of the last such residue
    std::size_t residues = 0;  // residues between them, placeholders not counted
    // Entries from the first residue to the last, inner gaps included: for a
    // chain numbered from 1, every entry.
    std::size_t span() const { return end - first; }
};

// The extent of the first `limit` entries of `residues` (all of them by
// default); an empty one (first = end = 0) when every entry is a
// placeholder.
ChainExtent chainExtent(const std::vector<RESIDUE>& residues, std::size_t limit = static_cast<std::size_t>(-1));

// Residue names in type order; entry 20 ("HET") only serves the one-letter alphabet.
extern const std::string arrResidueName[21];
// One-letter codes, index for index with arrResidueName.
extern const char arrResidueLetter[22];

// Residue type index 0..19 of a three-letter name (exact comparison), -1 otherwise.
int residueTypeIndex(const std::string& name);
// A three-letter name as one number: for a switch over names, or to match
// a name against several as numbers.
constexpr std::uint32_t packedName(char a, char b, char c) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(a)) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b)) << 8 | static_cast<unsigned char>(c);
}
constexpr std::uint32_t packedName(const char (&name)[4]) { return packedName(name[0], name[1], name[2]); }

// One-letter code of a three-letter name; a name outside the 21-name table gives ' '.
char AANameToCode(const std::string& name);

// A three- or four-character name as one number: for a switch over names,
// or to match a name against a table of names as numbers.
constexpr std::uint32_t packedName(char a, char b, char c, char d) {
    return packedName(a, b, c) << 8 | static_cast<unsigned char>(d);
}
constexpr std::uint32_t packedName(const char (&name)[5]) { return packedName(name[0], name[1], name[2], name[3]); }

// Residue names as structure-preparation and simulation programs write
// them for the twenty amino acids, each read as its amino acid:
// - protonation states and force-field forms: HID, HIE, HIP, HSD, HSE,
//   HSP, HISD, HISE, HISH, HISA, HISB, HIS1, HIS2 as HIS; CYX, CYM, CYS1,
//   CYS2, CYSH as CYS; ASH, ASPH, ASPP as ASP; GLH, GLUH, GLUP as GLU; LYN,
//   LSN, LYSH, LYSN as LYS; TYM as TYR; ARGN as ARG; ASN1 as ASN (AMBER,
//   CHARMM, GROMOS and OPLS-AA as GROMACS names them);
// - pdb2pqr's PARSE names: CSS as CYS (a disulfide cysteine; wwPDB's CSS,
//   S-mercaptocysteine, reads as CYS too), CY-, AS0, GL0, HI+, LY0, TY-,
//   AR0;
// - the terminal residues of GROMACS' AMBER force fields: NALA ... NVAL
//   and CALA ... CVAL (with NHID, CHIE, NCYX, ... of the forms above).
// Any other name is returned as it is (MSE stays MSE).  Every reader
// stores residues under this name, so that the energies know their type.
std::string standardResidueName(const std::string& name);

// One of the 20 amino acids (by its standard name), or selenomethionine.
bool isAminoAcidName(const std::string& standardName);
// isAminoAcidName of standardResidueName(name), without making the name.
bool readsAsAminoAcid(const std::string& name);

// A name for comparing the residues of two structures that pair in an RMSD:
// equal for residues of the same amino acid (the names above as theirs,
// MSE as MET), 0 for a residue of unknown type (UNK, no name), which
// compares with anything.
std::uint32_t residueNameCode(const std::string& name);

// C-terminal oxygens under the names force fields give them: OC1/OC2
// (AMBER, OPLS), OT1/OT2 (CHARMM), O1/O2 (GROMOS), standing for O and OXT.
enum class OxygenRole { None, O, OXT };
inline OxygenRole terminalOxygenRole(std::string_view atomName) {
    if (atomName.size() < 2 || atomName.size() > 3 || atomName[0] != 'O') return OxygenRole::None;
    if (atomName == "OC1" || atomName == "OT1" || atomName == "O1") return OxygenRole::O;
    if (atomName == "OC2" || atomName == "OT2" || atomName == "O2") return OxygenRole::OXT;
    return OxygenRole::None;
}

// The name under which an amino acid holds an atom read as `atomName`: a
// C-terminal oxygen under a force-field name is its O (OXT) while the
// residue holds none (`holdsO`, `holdsOXT`), and is not held (empty) when
// it does; any other atom keeps its name.  The one rule of every reader,
// dDFIRE's molecule included.
std::string_view heldAtomName(std::string_view atomName, bool holdsO, bool holdsOXT);

// Which of a residue's O and OXT were read under a force-field name: the
// residue's own O (OXT), written after it, takes its place.  One per
// residue, cleared with it.
struct MappedOxygens {
    bool o = false, oxt = false;
};

// Whether a reader that keeps the names `keep` passes (nullptr: every
// name) reads an atom named `atomName` of a residue (an amino acid when
// `aminoAcid`): an atom of a kept name, or in an amino acid a C-terminal
// oxygen under a force-field name, which addReadAtom renames.  A reader asks
// before it builds the atom, so that it builds none it leaves out.  (Asked
// for every atom of every decoy: inline, so that `keep` is called directly.)
inline bool isReadAtomName(const std::string& atomName, bool aminoAcid, bool (*keep)(const std::string&)) {
    return !keep || keep(atomName) || (aminoAcid && terminalOxygenRole(atomName) != OxygenRole::None);
}

// Adds an atom read from a file to `residue` (an amino acid when
// `aminoAcid`) under the name heldAtomName gives it, unless `keep` (nullptr:
// every name) leaves that name out; an O or OXT takes the place of one
// `mapped` from a force-field name.  Any other atom is added as
// RESIDUE::addAtom adds it (the first of a name wins).  The reader passes
// only atoms it reads (isReadAtomName, with the same `keep`).
void addReadAtom(RESIDUE& residue, ATOM atom, bool aminoAcid, MappedOxygens& mapped,
                 bool (*keep)(const std::string&) = nullptr);
