// Which records of a coordinate file are residues of its protein chain.
//
// Every structure reader asks here (the PDB reader through BALL, the
// "simple" reader and the CA traces of the RMSD modes), so that the three
// take the same residues from the same file: a residue without CA, a
// ligand after the chain, waters written as ATOM records or a nucleic acid
// before the protein are the same thing to each of them.
//
// The rule, residue by residue (a residue is a run of ATOM or HETATM
// records of one chain identifier, number and insertion code):
// - A residue with an ATOM record belongs to the chain when it holds a
//   C-alpha, or when its name is an amino acid (isAminoAcidName).  An amino
//   acid without CA belongs, with its CA absent, and the chain goes on after
//   it.
// - A residue of HETATM records only belongs to the chain when it holds N,
//   a C-alpha and C and lies inside the chain: a residue of ATOM records of
//   the same chain follows it (a selenomethionine between two residues), or
//   the chain's TER record follows it directly (the last residue of a
//   chain), with nothing but such residues and C-terminal caps (a residue
//   holding N and no CA: NH2, NME) between.  One that first appears after
//   its chain's TER is a ligand, whatever its atoms are named (SAH and free
//   amino acids hold N, CA and C), unless a residue of ATOM records of that
//   chain still follows it.
// - Everything else (waters, ions, caps such as ACE and NME, ligands,
//   nucleotides) is passed over.  It ends nothing: a chain after it is
//   still read.
// - Of the alternate locations of an atom only the first is read, and of
//   alternate residue types at one position only the first type
//   (FirstAlternates; a record with an alternate-location letter whose
//   residue name differs from that of the residue being read is of a later
//   type too): later ones are no records of the residue, and the types
//   left out are named (warnReading).
// - Two residues in a row under one key: a record without an
//   alternate-location letter whose key is that of the residue being read
//   starts a second residue under that key when its residue name differs,
//   or when it repeats the residue's N, CA or C.  A structure written
//   through a format without insertion codes (GROMACS' .gro) holds 184A and
//   184 as two residues numbered 184 in a row; read as one, the second lost
//   its N, CA and C (the first atom of a name wins) or was taken for an
//   alternate type.  Repeated hydrogen names split nothing: files repeat
//   them.  Such residues are named (warnReading).
// The caller passes only the records of the model it reads
// (FirstModelFilter); which residue a record belongs to is known at once,
// whether that residue is in the chain once what follows it has been read.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "pdb_records.h"
#include "records.h"

// The amino-acid name of a residue written with a force-field name of its
// protonation state (HID, HIE, HIP, HSD, HSE, HSP as HIS; CYX and CYM as
// CYS; ASH as ASP; GLH as GLU; LYN as LYS), as molecular-dynamics and
// refinement programs write them; any other name as it is.  Every reader
// stores residues under this name, so that the energies know their type.
std::string standardResidueName(const std::string& name);

// C-terminal oxygens under the names force fields give them: OC1/OC2
// (AMBER, OPLS), OT1/OT2 (CHARMM), O1/O2 (GROMOS).
enum class TerminalOxygen { None, O, OXT };
TerminalOxygen terminalOxygenOf(std::string_view atomName);

// Adds an atom read from a file to `residue` (an amino acid when
// `aminoAcid`), a C-terminal oxygen under a force-field name as O or OXT:
// in an amino-acid residue that holds no atom named O, OC1, OT1 and O1 are
// its O, and OC2, OT2 and O2 its OXT.  Atoms of a residue come one at a
// time, so an O written after OC1 in the same residue takes the place of
// the one OC1 gave; `state` remembers which names were taken so (one per
// residue, cleared with it).  Any other atom is added as RESIDUE::addAtom
// adds it (the first of a name wins).  The reader passes only atoms it reads
// (isReadAtomName, with the same `keep`); `keep` also tells whether it keeps
// the standard name such an oxygen takes (nullptr: every name); if not, the
// oxygen is not added.
struct TerminalOxygens {
    bool o = false, oxt = false;  // the residue's O / OXT came from a force-field name
};
// Whether a reader that keeps the names `keep` passes (nullptr: every
// name) reads an atom named `atomName` of a residue (an amino acid when
// `aminoAcid`): an atom of a kept name, or in an amino acid a C-terminal
// oxygen under a force-field name, which addReadAtom renames.  A reader asks
// before it builds the atom, so that it builds none it leaves out.
bool isReadAtomName(const std::string& atomName, bool aminoAcid, bool (*keep)(const std::string&));
void addReadAtom(RESIDUE& residue, ATOM atom, bool aminoAcid, TerminalOxygens& state,
                 bool (*keep)(const std::string&) = nullptr);

// One of the 20 amino acids (by its standard name), or selenomethionine.
bool isAminoAcidName(const std::string& standardName);

// A name for comparing the residues of two structures that pair in an RMSD:
// equal for residues of the same amino acid (force-field names as theirs,
// MSE as MET), 0 for a residue of unknown type (UNK, no name), which
// compares with anything.
std::uint32_t residueNameCode(const std::string& name);

// The one warning of a decoy whose chain holds residues of names outside
// the amino acids (UNK, SEP, a ligand written as ATOM records with a CA):
// "WARNING: <label>: 4 residues of the chain are no amino acid and are
// scored as of no known type: UNK (3), SEP (1)", names in order of first
// appearance.  Nothing for a chain of amino acids (the 20, by their type
// index, and MSE); placeholders are no residues.
void warnResiduesOfNoKnownType(const std::string& label, const std::vector<RESIDUE>& residues);

class ChainRecords {
public:
    struct Residue {
        char chain = ' ';
        int number = 0;
        char insertion = ' ';
        // 0, or 1, 2, ... for the second, third, ... residue in a row under
        // this key (insertion codes lost).
        int repeat = 0;
        std::string name;          // as written, trimmed
        bool aminoAcid = false;    // isAminoAcidName of its standard name
        bool atomRecords = false;  // one of its records is ATOM (not HETATM)
        bool hasN = false, hasCA = false, hasC = false;
        unsigned char backbone = 0;  // records named N, CA, C read (bits 1, 2, 4)
        enum State : unsigned char { Reading, Pending, InChain, PassedOver } state = Reading;
    };

    // The index of the residue an ATOM or HETATM record belongs to (0, 1,
    // ... in file order), or -1 when the record is no record of a residue:
    // another record type, or a later alternate location.  A TER record
    // closes the chain.
    int next(std::string_view line);

    // The end of the model: the last residue is settled, and HETATM
    // residues still waiting for what follows them are not in the chain.
    void finish();

    // True for a C-alpha: the record last passed to next() is named CA
    // and is no calcium (also named CA).  In a residue named as an amino
    // acid an atom named CA is its C-alpha, whatever the element column
    // says; elsewhere it is calcium in a residue named CA, with the element
    // CA, or (a HETATM record without element) written from column 13.
    bool lastIsCAlpha() const { return lastCAlpha_; }

    // After finish(), one warning each on standard error, naming the decoy
    // `label`, for residues of the chain: "WARNING: <label>: E 184, E 188:
    // each of these numbers is held by two residues in a row (insertion
    // codes lost?); each is read as a residue of its own", and "WARNING:
    // <label>: of alternate residue types at one position only the first
    // is read: CYS 22 of chain E (not read: ISU), ...".
    void warnReading(const std::string& label) const;

    int residueCount() const { return static_cast<int>(residues_.size()); }
    const Residue& residue(int index) const { return residues_[static_cast<std::size_t>(index)]; }
    // After finish(): whether the residue belongs to the chain.
    bool inChain(int index) const { return residues_[static_cast<std::size_t>(index)].state == Residue::InChain; }

private:
    void settle(int index);
    // A record of a later residue type `type` at the position of residue
    // `index`, whose first type `kept` is read.
    void leaveOut(int index, std::string_view type, const std::string& kept);
    int residueWithKey(char chain, int number, char insertion) const;
    void settlePending(bool inChain);
    void closeChain();

    std::vector<Residue> residues_;
    FirstAlternates alternates_;
    char keyColumns_[6] = {};  // columns 22-27 (chain, number, code) of the current residue's latest record
    char nameColumns_[3] = {};  // columns 18-20 (residue name) of the current residue's first record
    int current_ = -1;
    bool lastCAlpha_ = false;
    // HETATM residues that hold N, CA and C, waiting for what follows them.
    std::vector<int> pending_;
    char pendingChain_ = ' ';
    bool pendingDirect_ = true;     // nothing but such residues and caps since the first of them
    bool pendingAfterTer_ = false;  // the first of them came after its chain's TER
    bool closed_[256] = {};         // chain identifiers whose TER has been read
    // Residue types not read, for warnReading: the residue read at the
    // position (its index), and the type left out.
    std::vector<std::pair<int, std::string>> leftOut_;
};
