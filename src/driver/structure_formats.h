// The "plain" and "simple" decoy formats, the CA-trace writer (-Z) and the
// sequence-file writer (-x).
//
// Neither text reader creates placeholders for numbering gaps: residues are
// stored one after the other and `seq` is the 0-based position.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "records.h"

// Replaces `residues` with the structure of a "plain" file: one-field lines
// name a residue, four-field lines (name x y z) add an atom to it, and a
// residue is stored when its fifth atom line is read; an atom line with a
// coordinate that is not a number, non-finite or huge (isUsablePosition)
// counts but adds no atom (one warning).  Residue names are stored as
// standardResidueName gives them (HIE as HIS), with one warning for names
// that are no amino acid (warnResiduesOfNoKnownType); in an amino acid
// without an atom named O, a C-terminal oxygen under a force-field name is
// its O or OXT (addReadAtom: OC1, OT1, O1 as O; OC2, OT2, O2 as OXT).  Writes
// "backbone(<count>)" to standard error; returns 1.  A path naming a
// directory or a compressed file is refused with one message
// (refuseNonDecoyFile), leaving `residues` empty.
// When no residue is stored, `whyEmpty` (if given) gets the reason, for the
// caller's message (empty when the reader has reported it already); the
// reader prints none of its own.  Residue numbers: 1, 2, ... in file order.
// Messages name the decoy `name` (as the result lines name it), or `path`
// when `name` is empty.
int GetConformationPlain(const std::string& path, std::vector<RESIDUE>& residues, std::string* whyEmpty = nullptr,
                         const std::string& name = std::string());

// Replaces `residues` with the structure of a "simple" file: fixed-column
// ATOM and HETATM records, of which the residues of the chain are read
// (ChainRecords, chain_records.h: the rule every reader shares; waters,
// ions, caps and ligands are passed over), one after the other without
// placeholders.  The atom name is read from columns 14-16.  A line with a
// coordinate that is not a number, non-finite or huge (isUsablePosition)
// is taken but adds no atom (one warning).  Residue names as
// standardResidueName gives them, with one warning for names that are no
// amino acid; a C-terminal oxygen under a force-field name (OC1, OT1, O1)
// is the O of an amino acid that has none (addReadAtom).  Residues in a row
// under one number and code are residues of their own, and residue types
// left out at a position are named (ChainRecords::warnReading).
// `firstResidue` becomes the number of the first residue of the chain (-1
// when none).  Returns the number of the chain's lines naming C, O, N or
// CB, or -1 when the chain holds no residue (a path naming a directory or
// a compressed file is refused with one message, refuseNonDecoyFile).  A
// backbone atom a residue's lines lack stays absent, as in the PDB reader.
// Only the first model is read, as the PDB reader reads it
// (FirstModelFilter).  When no residue is read, `whyEmpty` (if given) gets
// the reason, for the caller's message (empty when the reader has reported
// it already); the reader prints none of its own.  Messages name the decoy
// `name`, or `path` when `name` is empty.
int GetConformationTarqe(const std::string& path, int& firstResidue, std::vector<RESIDUE>& residues,
                         std::string* whyEmpty = nullptr, const std::string& name = std::string());

// Appends one CA-trace block of `residues` to `out`: a header with the
// residue count, `value`, 1 and 1, then one line of CA coordinates per entry
// (three zeros for an entry without CA).
void writeTarqeFormat(std::ostream& out, double value, const std::vector<RESIDUE>& residues);

// Writes the one-letter sequence of `residues` to `name` + ".seq" and echoes
// every residue as "<letter>--<name>" on standard error.
void GenerateSequenceFile(const std::string& name, const std::vector<RESIDUE>& residues);
