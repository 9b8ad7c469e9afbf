// CA traces: the C-alpha atoms of a structure, with what pairs the residues
// of two structures for an RMSD (the RMSD mode and the distance matrix).
//
// A residue is known by its chain, its number and its insertion code.
// Under one chain identifier, residues pair by number and code whatever
// their order in the file: receptors with a fusion protein number the
// receptor -2..208, the fusion 1001..1106 and the receptor again 219..308,
// and trypsins put 1184 between 184 and 185, or 233A between 223 and 224.
// A key that already occurs under its identifier starts a new chain (a
// second chain under a blank identifier numbered again from 1), which
// pairs with the other file's second chain of that identifier; the new
// chain starts where the numbering fell before it (a second chain numbered
// 5-100 after a first of 10-100 starts at 5).  A key that comes back once,
// alone (the residues just before and after its second place hold keys
// that occur once: 233A written without its code between 223 and 224,
// then 233 after 232), starts no chain: its two residues cannot be told
// apart and are ambiguous.  A key held by residues in a row (a structure
// written through a format without insertion codes holds 184A and 184 as
// two residues numbered 184) is a run: its residues are told apart by
// their place in the run, as the chain rule gives it (ChainRecords), and a
// run pairs residue by residue with a run of the same length only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records.h"

// A residue's place in a trace: the index of its chain in the trace's chain
// list (-1 for a chain holding no CA, and for a placeholder), its number
// and insertion code, and its place in the run of residues in a row under
// that number and code (0 for the first, and for a residue alone under
// it) with the run's length.  Ordered by chain, then number, then code
// (codes as unsigned characters: blank first), then place in the run.  An
// ambiguous residue (one of a key that comes back once, alone) pairs with
// nothing.
struct ResidueKey {
    int chain = -1;
    int number = 0;
    char insertion = ' ';
    int placeInRun = 0;
    int runLength = 1;
    bool ambiguous = false;
    bool operator<(const ResidueKey& other) const {
        if (chain != other.chain) return chain < other.chain;
        if (number != other.number) return number < other.number;
        if (insertion != other.insertion)
            return static_cast<unsigned char>(insertion) < static_cast<unsigned char>(other.insertion);
        return placeInRun < other.placeInRun;
    }
    bool operator==(const ResidueKey& other) const {
        return chain == other.chain && number == other.number && insertion == other.insertion &&
               placeInRun == other.placeInRun && runLength == other.runLength && ambiguous == other.ambiguous;
    }
    bool operator!=(const ResidueKey& other) const { return !(*this == other); }
};

// A chain holding at least one CA.  Chains without any CA can pair with
// nothing and are not listed, so they do not shift the chains that pair in
// order.
struct TraceChain {
    char id = ' ';                 // chain identifier (PDB column 22)
    int occurrence = 0;            // 0 for the first chain of this identifier, 1 for the next, ...
    int lowestNumber = 0;          // lowest and highest number of its residues (CA or not):
    int highestNumber = 0;         // the numbers in between lie inside it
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
    std::vector<std::uint32_t> names;  // per position: residueNameCode (0 for a placeholder)
    std::vector<TraceChain> chains; // in file order
    std::vector<int> byKey;         // the positions holding a CA, in key order (file order among equal keys)
    int ambiguous = 0;              // positions of ambiguous residues
};

inline int traceLength(const CATrace& trace) { return static_cast<int>(trace.present.size()); }

// The trace of a residue vector: one position per entry, placeholders
// without CA and outside every chain, runs as the residues' placeInRun
// marks them.  A vector has no chain identifiers: its residues are one
// chain until a number and code repeat (a "plain" decoy, numbered 1, 2,
// ..., is one chain).
void extractCATrace(const std::vector<RESIDUE>& residues, CATrace& trace);

// The trace of a coordinate file read as text: the CA of every residue of
// the chain (ChainRecords, chain_records.h: the residues every reader takes)
// of its first model (FirstModelFilter), by the PDB columns.
// - A residue of the chain without CA is a position without CA: it still
//   marks where its chain lies.
// - The first C-alpha record of a residue is its CA (calcium, also named
//   CA, is none); of alternate locations, the first, as every reader reads
//   them.
// - A CA whose coordinate is unreadable, non-finite or huge
//   (isUsablePosition) leaves its residue without CA, with one warning
//   (warnUnusableAtom) naming `label` (`path` when empty) when `warn`; so
//   do the chain rule's warnings (ChainRecords::warnReading: numbers held
//   by residues in a row, residue types not read).
// - Header records take no part, whatever words they hold.
// False when the trace holds no CA; `whyEmpty` (if given) then gets the
// reason, for the caller's message (empty for a path naming a directory or
// a compressed file, which refuseNonDecoyFile has reported).
bool readCATrace(const std::string& path, CATrace& trace, bool warn, std::string* whyEmpty = nullptr,
                 const std::string& label = std::string());
