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
// before it and in numbering gaps; residues without CA before the first CA
// residue (an ACE cap) are skipped, and the first one after it (a water, a
// ligand) ends the structure with a warning, as does, silently, a residue
// with a name of fewer than three letters (an ion).  A residue holds the
// kept atoms the file gives and no others: a backbone atom the file lacks
// stays absent (see records.h).  A file BALL cannot read (it throws), or
// whose gaps would need more than kMaxPlaceholders placeholders, leaves
// `residues` empty with one message naming the file and returns -1.
// Progress goes to standard error.
int GetConformation(const std::string& path, std::vector<RESIDUE>& residues);

// Backbone atom names the structure readers keep: N, O, CA, CB, C, NH, HN.
bool isKeptAtomName(const std::string& name);

// Residue number as the reader parses it: like strtol (leading blanks and a
// sign accepted, stops at the first non-digit, no digit gives 0).
int parseResidueNumber(const std::string& id);
