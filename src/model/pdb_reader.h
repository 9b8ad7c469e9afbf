// PDB input through BALL.
#pragma once

#include <string>
#include <vector>

#include "records.h"

// Replaces `residues` with the structure read from the PDB file at `path`
// and returns the number of its first stored residue, or -1 when the file
// cannot be opened.  Residue r sits at index r - 1, with empty placeholders
// before it and in numbering gaps; residues without CA before the first CA
// residue (an ACE cap) are skipped, and the first one after it (a water, a
// ligand) or a residue with a name of fewer than three letters (an ion) ends
// the structure.  Missing backbone atoms are completed at the origin.
// Progress goes to standard error.
int GetConformation(const std::string& path, std::vector<RESIDUE>& residues);

// Backbone atom names the structure readers keep: N, O, CA, CB, C, NH, HN.
bool isKeptAtomName(const std::string& name);

// Adds the backbone atoms a read residue lacks, at the origin: CB (not for
// GLY), C, then an N for a missing O and an O for a missing N, each dropped
// by addAtom when the residue already holds that name.
void completeMissingBackbone(RESIDUE& residue);

// Residue number as the reader parses it: like strtol (leading blanks and a
// sign accepted, stops at the first non-digit, no digit gives 0).
int parseResidueNumber(const std::string& id);
