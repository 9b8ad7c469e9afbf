// PDB input through BALL.
#pragma once

#include <string>
#include <vector>

#include "records.h"

// Replaces `residues` with the structure read from the PDB file at `path`
// and returns the first residue number, or -1 when the file cannot be
// opened.  Progress goes to standard error.  See the notes in the source for
// the reading rules (placeholders for numbering gaps, stop at the first
// residue without CA, missing backbone atoms completed at the origin).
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
