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
// - A record written with a preparation program's names is read with the
//   standard ones first (standardiseRecordNames, pdb_records.h).
// - A residue with an ATOM record belongs to the chain when it holds a
//   C-alpha, or when its name is an amino acid (isAminoAcidName of
//   standardResidueName).  An amino acid without CA belongs, with its CA
//   absent, and the chain goes on after it.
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
// - Hydrogen records (isHydrogenRecord: an amide HN is none) start no
//   residue: they belong to the residue being read when they write its key
//   and name, and are no records of any residue otherwise.  Open Babel
//   writes the hydrogens it adds after every heavy atom, each under its
//   residue's key: they make no residue of their own.
// - Of the alternate locations of an atom only the first is read, and of
//   alternate residue types at one position only the first type
//   (FirstAlternates): later ones are no records of the residue, and the
//   types not read are named (warnReading).  A record with an
//   alternate-location letter whose residue name differs from that of the
//   residue being read at its key is of a later type; so are located
//   records of another name, without N, CA or C, followed at their key by
//   records without letters (the residue's own): those make a residue that
//   is passed over.
// - Two residues in a row under one key: a record without an
//   alternate-location letter whose key is that of the residue being read
//   starts a second residue under that key when its residue name differs,
//   or when it repeats the residue's N, CA or C.  A structure written
//   through a format without insertion codes (GROMACS' .gro) holds 184A and
//   184 as two residues numbered 184 in a row: read as one, the second would
//   lose its N, CA and C (the first atom of a name wins) or be taken for an
//   alternate type.  Repeated hydrogen names split nothing: files repeat
//   them.  A residue's place in such a run counts the residues of the chain
//   before it under its key, whatever is passed over between them (a water
//   of the same number), and every reader takes it from here.  Such
//   residues are named (warnReading).
// The caller passes only the records of the model it reads
// (FirstModelFilter); which residue a record belongs to is known at once,
// whether that residue is in the chain once what follows it has been read.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "pdb_records.h"
#include "records.h"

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
        static constexpr unsigned char kN = 1, kCA = 2, kC = 4;

        char chain = ' ';
        int number = 0;
        char insertion = ' ';
        // 0, or 1, 2, ... for the second, third, ... residue of the chain in
        // a row under this key (insertion codes lost).
        int placeInRun = 0;
        std::string name;          // as read (standard columns), trimmed
        bool aminoAcid = false;    // isAminoAcidName of its standard name
        bool atomRecords = false;  // one of its records is ATOM (not HETATM)
        bool hasCA = false;        // one of its records is a C-alpha (not calcium)
        bool onlyLocated = true;   // every record of it carries an alternate-location letter
        bool laterType = false;    // records of a later residue type at the position of the next one
        unsigned char backbone = 0;  // records named N, CA, C read (kN, kCA, kC)
        enum State : unsigned char { Reading, Pending, InChain, PassedOver } state = Reading;

        bool hasN() const { return (backbone & kN) != 0; }
        bool hasC() const { return (backbone & kC) != 0; }
        ResiduePosition position() const { return ResiduePosition{chain, number, insertion, placeInRun}; }
    };

    // The index of the residue an ATOM or HETATM record belongs to (0, 1,
    // ... in file order), or -1 when the record is no record of a residue:
    // another record type, a later alternate location, or a hydrogen that
    // would start a residue.  A TER record closes the chain.  A record
    // written with a preparation program's names is rewritten in place with
    // the standard ones (standardiseRecordNames), so that the reader reads
    // it as the rule did.
    int next(std::string& record);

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
    // The fields of an ATOM or HETATM record, taken from the current
    // residue where the record writes its columns as that residue did.
    struct Fields {
        std::string_view name, atomName;
        ResiduePosition position;  // its place in a run is not known here
        char altLoc = ' ';
        bool hasAltLoc = false;
        bool sameNameColumns = false;  // columns 18-20 as the current residue's first record
        bool sameKeyColumns = false;   // columns 22-27 as the current residue's latest record
        bool sameKey = false;          // the current residue's chain, number and code
    };
    Fields fieldsOf(std::string_view record) const;
    // The record with an alternate-location letter: false when it is no
    // record of a residue (a later location or type).
    bool acceptLocated(const Fields& fields, std::string_view record);
    // Whether a record without a letter starts a residue; `laterTypeBefore`
    // tells that the current residue's records are of a later type.
    bool startsResidue(const Fields& fields, bool& laterTypeBefore) const;
    // The place in its run of a residue that would start with `position`.
    int placeOfNewResidue(const ResiduePosition& position) const;
    void startResidue(Fields fields, std::string_view record);
    void addRecord(const Fields& fields, std::string_view record);
    void addAtom(Residue& residue, std::string_view record, unsigned char backbone, bool hasAltLoc);
    // The record read as a further atom of the current residue (the common
    // case, told without taking its fields apart); false when it is not
    // plainly one, for the full reading.
    bool continuesResidue(std::string_view record);

    static Residue::State stateOf(const Residue& residue);
    void settle(int index);
    // A record of the residue type `type` not read at the position of
    // residue `index`, whose type `kept` is read.
    void noteTypeNotRead(int index, std::string_view type, const std::string& kept);
    void settlePending(bool inChain);
    void closeChain();

    std::vector<Residue> residues_;
    FirstAlternates alternates_;
    // The latest residue at each position (-1: none), for a record of a
    // later type, found at once whatever the number of residues read.
    int residueAt(const ResiduePosition& position);
    std::unordered_map<ResiduePosition, int, ResiduePositionHash> byPosition_;
    bool positionsIndexed_ = false;  // byPosition_ is filled (from the first lookup on)
    char keyColumns_[6] = {};   // columns 22-27 (chain, number, code) of the current residue's latest record
    char nameColumns_[3] = {};  // columns 18-20 (residue name) of the current residue's first record
    int current_ = -1;
    int lastOfChain_ = -1;  // the latest residue settled as in the chain or pending
    bool lastCAlpha_ = false;
    // HETATM residues that hold N, CA and C, waiting for what follows them.
    std::vector<int> pending_;
    char pendingChain_ = ' ';
    bool pendingDirect_ = true;     // nothing but such residues and caps since the first of them
    bool pendingAfterTer_ = false;  // the first of them came after its chain's TER
    bool closed_[256] = {};         // chain identifiers whose TER has been read
    // Residue types not read, for warnReading: the residue read at the
    // position (its index), and the type not read; each pair once.
    std::vector<std::pair<int, std::string>> typesNotRead_;
    std::unordered_set<std::string> typesNotReadSeen_;
};
