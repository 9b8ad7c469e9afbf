// CA traces: the C-alpha atoms of a structure, with what pairs the residues
// of two structures for an RMSD (the RMSD mode and the distance matrix).
//
// A residue is known by its chain, its number and its insertion code.
// Chains are cut where the file's chain identifier changes, and where the
// numbering falls inside one identifier (a second copy numbered again from
// 1).  Insertion codes never cut a chain: chymotrypsin numbering puts 184A
// before 184, and 1D, 1C, 1B, 1A before 1.  A residue whose number and code
// already occur in its chain (5, 5A, 5 again) starts a new chain too, as a
// fall does: it is a copy numbered over again, and pairs with the other
// file's copy; no key of a chain is ever held twice.
#pragma once

#include <string>
#include <vector>

#include "records.h"

// A residue's place in a trace: the index of its chain in the trace's chain
// list (-1 for a chain holding no CA, and for a placeholder), its number
// and insertion code.  Ordered by chain, then number, then code (codes as
// unsigned characters: blank first).
struct ResidueKey {
    int chain = -1;
    int number = 0;
    char insertion = ' ';
    bool operator<(const ResidueKey& other) const {
        if (chain != other.chain) return chain < other.chain;
        if (number != other.number) return number < other.number;
        return static_cast<unsigned char>(insertion) < static_cast<unsigned char>(other.insertion);
    }
    bool operator==(const ResidueKey& other) const {
        return chain == other.chain && number == other.number && insertion == other.insertion;
    }
    bool operator!=(const ResidueKey& other) const { return !(*this == other); }
};

// A chain holding at least one CA.  Chains without any CA (a nucleic acid
// in ATOM records) can pair with nothing and are not listed, so they do not
// shift the chains that pair in order.
struct TraceChain {
    char id = ' ';                 // chain identifier (PDB column 22)
    int occurrence = 0;            // 0 for the first chain of this identifier, 1 for the next, ...
    int firstNumber = 0;           // number of its first residue (CA or not) ...
    int lastNumber = 0;            // ... and of its last: the numbers in between lie inside it
    std::size_t begin = 0, end = 0;  // its residues with a CA: byKey[begin, end)
};

// CA coordinates of a structure, x, y, z per residue position, and which
// positions hold a CA.  A position is an entry of a residue vector (gap
// placeholders included) or a residue of a file, in file order.  The keys
// are worked out once here: a decoy of a distance matrix meets hundreds of
// others.
struct CATrace {
    std::vector<double> xyz;        // 3 per position; zeros, no position, where there is no CA
    std::vector<char> present;      // 1 where the position holds a CA
    bool complete = true;           // every position holds a CA
    std::vector<ResidueKey> keys;   // per position
    std::vector<TraceChain> chains; // in file order
    std::vector<int> byKey;         // the positions holding a CA, in key order
};

inline int traceLength(const CATrace& trace) { return static_cast<int>(trace.present.size()); }

// The trace of a residue vector: one position per entry, placeholders
// without CA and outside every chain.  A vector has no chain identifiers:
// its residues are one chain until the numbering falls (a "plain" decoy,
// numbered 1, 2, ..., is one chain).
void extractCATrace(const std::vector<RESIDUE>& residues, CATrace& trace);

// The trace of a coordinate file read as text: the CA of every residue of
// its first model (FirstModelFilter), by the PDB columns (parseAtomRecord).
// - A residue is a run of ATOM or HETATM records of one chain, number and
//   insertion code.  A residue of ATOM records is kept with or without CA
//   (it still marks where its chain lies); one of HETATM records only with
//   a C-alpha (a modified amino acid such as MSE, not a ligand or water).
// - The first CA record of a residue is its CA: the first alternate
//   location, whatever its letter.
// - Calcium is named CA too: a record is no C-alpha when its residue is
//   named CA, its element (columns 77-78) is CA, or, in a HETATM record
//   without element, its name starts in column 13 ("CA  ", where a
//   carbon's name starts in column 14).
// - A CA whose coordinate is unreadable, non-finite or huge
//   (isUsablePosition) leaves its residue without CA, with one warning
//   (warnUnusableAtom) when `warnUnusable`.
// - Header records take no part, whatever words they hold.
// False when the trace holds no CA; `whyEmpty` (if given) then gets the
// reason, for the caller's message (empty for a path naming a directory,
// which refuseDirectory has reported).
bool readCATrace(const std::string& path, CATrace& trace, bool warnUnusable, std::string* whyEmpty = nullptr);
