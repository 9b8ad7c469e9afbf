// PDB input through BALL.
#pragma once

#include <string>
#include <vector>

#include "records.h"

// Most empty placeholders a decoy may need for its numbering gaps: ten times
// the largest residue number a PDB chain can hold.  Numbers that jump back
// and forth (-999, 9999, -999, ...) asked for 11 million placeholders from
// a 158 KB file; real files never come near it.
constexpr long long kMaxPlaceholders = 10LL * 9999;

// Replaces `residues` with the structure read from the PDB file at `path`
// and returns the number of its first stored residue, or -1 when the file
// cannot be opened.  Residue r sits at index r - 1, with empty placeholders
// before it and in numbering gaps.  The residues are those of the chain
// (ChainRecords, chain_records.h: the rule every reader shares): waters,
// ions, caps, ligands and nucleotides are passed over without a word and
// end nothing, and a residue of the chain without CA (an amino acid whose
// CA the file lacks, or one whose CA coordinate is not usable) is read as
// missing from the file (a numbering gap) with its number a placeholder.
// Two residues in a row under one number and insertion code are two
// residues, and residue types left out at a position are named
// (ChainRecords::warnReading).  Residue names are stored as
// standardResidueName gives them (HIE as HIS), and residues of the chain
// that are no amino acid get one warning (warnResiduesOfNoKnownType).  A
// residue holds the kept atoms the file gives and no others: a backbone
// atom the file lacks stays absent (see records.h); a C-terminal oxygen
// under a force-field name (OC1, OT1, O1) is its O (addReadAtom).  A kept
// atom with a non-finite or huge
// coordinate (isUsablePosition) is absent too, with a warning naming its
// line.  A file BALL cannot read (it throws), or
// whose gaps would need more than kMaxPlaceholders placeholders, leaves
// `residues` empty with one message naming the file and returns -1; so does
// a path naming a directory or a compressed file (refuseNonDecoyFile).
// Of a file with several models only the first is read (FirstModelFilter,
// pdb_records.h: the same first model as the "simple" reader's), whatever
// serial its MODEL record carries (`MODEL  1` as prediction servers write
// it, `MODEL` alone, `MODEL1`, `MODEL        4`).  A last line without a
// line end counts.  A kept atom whose coordinate field is not a number
// (blank, "********", cut short by the line end) is absent with the
// non-finite warning.  A file that keeps no residue gets one line saying
// why: "WARNING: <name>: no residue kept: <reason>".
// Progress goes to standard error, and so does whatever BALL prints while it
// reads the file: one line "WARNING: <name>: BALL: <text>" for each line.
// Messages name the decoy `name` (as the result lines name it), or `path`
// when `name` is empty.
int GetConformation(const std::string& path, std::vector<RESIDUE>& residues, const std::string& name = std::string());

// True, with one message naming the decoy `label`, when `path` names a
// directory ("ERROR: <label>: is a directory, not a decoy file": an empty
// line of a decoy list names the decoy directory itself, which BALL would
// open and then report as a first line "longer than BALL reads") or a
// gzip-compressed file ("ERROR: <label>: the file is gzip-compressed;
// compressed decoys are not read ...", where it would read as a file
// without atom records), a binary file ("ERROR: <label>: the file is binary
// (MMTF, BinaryCIF or other binary data), not PDB text; ...") or an mmCIF
// file ("ERROR: <label>: the file is mmCIF, not PDB format; convert it
// first ...": the "simple" reader would read its ATOM rows by PDB columns,
// every coordinate unusable), as contentOf (text_lines.h) tells them.  The
// structure readers then leave the structure empty.
bool refuseNonDecoyFile(const std::string& path, const std::string& label);

// The residues a structure reader passed over for want of a usable CA, and
// the one reason, for "no residue kept", why none was kept: atom names in
// another case ("ca"), CA atoms whose coordinates are unusable, CA atoms
// only in residues outside the chain, or no atom named CA at all, each with
// the count and the first names of the residues read.  Every reader that
// refuses a decoy without a usable CA says it so.
class ResiduesWithoutCA {
public:
    // A residue passed over; `lostCA` when its CA had an unusable coordinate.
    void passed(const std::string& residueName, bool lostCA);
    // An atom of a residue passed over, under the name the file gives it.
    void atom(const std::string& atomName);
    long count() const { return residues_; }
    // "no CA atom has a usable coordinate; 58 residues read: ARG, PRO, ..."
    std::string why() const;

private:
    // "3 residues read: HOH" or "12 residues read: DA, DC, DG, DT": the
    // names in order of first appearance, the first six of them.
    std::string residueSummary() const;

    long residues_ = 0;
    bool lostCA_ = false;
    bool heldCA_ = false;
    std::vector<std::string> names_;
    std::string caseVariant_;
};

// True for "ca", "Ca" or "cA": an atom name that is CA only in another case,
// which no reader takes for a C-alpha (names are read as written).
bool isCAInOtherCase(const std::string& atomName);

// The one line for a decoy a reader keeps no residue of, on standard error:
// "WARNING: <label>: no residue kept: <why>".
void warnNothingKept(const std::string& label, const std::string& why);

// Backbone atom names the structure readers keep: N, O, CA, CB, C, NH, HN.
bool isKeptAtomName(const std::string& name);

// Coordinates of this magnitude (in angstrom) or more are not read: no
// structure comes near it (PDB columns hold at most 9999.999 as a plain
// number), and the single-precision geometry overflows on such values: two
// CA atoms at 1.0e30 would make a residue centroid infinite and
// tarqe_electro print "Energy= nan".
constexpr double kCoordinateLimit = 1e5;

// False when x, y or z is a NaN or an infinity (a coordinate field reading
// "nan" or "inf", or a number beyond the range of the type read), or is
// kCoordinateLimit or more in magnitude.  Every structure reader treats an
// atom with such a coordinate as absent, as if its line were not in the file.
bool isUsablePosition(double x, double y, double z);

// The one warning, on standard error, for an atom treated as absent that way:
// "WARNING: <path>: line <line>: atom <atom> of residue <residue> has a
// non-finite coordinate; treated as absent", or, for a finite one too large,
// "... has a coordinate of magnitude 100000 or more; treated as absent".
void warnUnusableAtom(const std::string& path, long line, const std::string& atom, const std::string& residue,
                      double x, double y, double z);

// Residue number as the reader parses it: like strtol (leading blanks and a
// sign accepted, stops at the first non-digit, no digit gives 0).
int parseResidueNumber(const std::string& id);
