// RMSD lines and the Maxcluster distance-matrix file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "records.h"
#include "ca_trace.h"
#include "rmsd.h"
#include "score_matrix.h"

// Superposes the CA atoms of the residues both structures hold, among the
// first `count` positions of a (all of a when count <= 0), and returns the
// RMSD; `paired` gets the number of residues superposed (the result is
// 10000 when there is none).  Residues pair by chain, number and insertion
// code (ca_trace.h): the chains of a pair with those of b by identifier
// (and, for an identifier cut by falls in numbering, by their order under
// it) when every identifier of one structure occurs in the other, and
// otherwise in order, a's first chain with b's first; inside two paired
// chains, the residues of the same number and insertion code pair.  So
// neither where the numbering starts nor a gap, an insertion code or a
// residue without CA moves the pairing.  Residues in a row under one number
// and code (insertion codes lost) pair by their place in the run, with a
// run of the same length only.  A residue of a that b lacks inside the
// paired chain's first and last numbers is left out silently; one warning
// names `name` when positions asked for lie beyond a, residues of a lie
// beyond the ends of b (numbered below the lowest or above the highest
// number of its paired chain, or in a chain that pairs with none), or
// residues of a pair with none because a or b holds their number twice,
// apart (ambiguous), or by residues in a row and the other does not alike;
// each such residue counts once, under the first of these that applies,
// in that order (beyond the ends first).  No warning when no
// residue pairs: the caller says there is no value.  The labels name a and
// b in the warning.  `namesDiffering` (if given) gets the
// number of paired residues whose names differ (residueNameCode).
double sharedResidueRMSD(const std::string& name, const CATrace& a, const CATrace& b, int count, int& paired,
                         const char* firstLabel = "first", const char* secondLabel = "second",
                         int* namesDiffering = nullptr);

// sharedResidueRMSD, printed as " <rmsd>" on a line of standard output (the
// distance-matrix mode prints one per pair); `paired` and `namesDiffering`
// (if given) get what sharedResidueRMSD tells.
double GenerateRMSDFile(const std::string& name, std::vector<RESIDUE>& a, std::vector<RESIDUE>& b, int count);
double GenerateRMSDFile(const std::string& name, const CATrace& a, const CATrace& b, int count,
                        int* paired = nullptr, int* namesDiffering = nullptr);

// True when the names of more than half of the paired residues differ: the
// structures are different proteins, or the files number their residues
// differently (a model numbered 1..N against a native with its own
// numbering, or a model of chain B labelled A), and the RMSD pairs
// unrelated residues.
bool namesMostlyDiffer(int paired, int namesDiffering);

// The RMSD mode's line for one decoy: "<name> <rmsd>" on standard output,
// the name as the result lines print it, over the residues the decoy and
// the native share.  False, with nothing printed, when they share no
// residue with a CA.  When residue names mostly differ (namesMostlyDiffer),
// one warning names the decoy and the native `nativeName` with the two
// counts: "... residue names differ in 283 of the 302 paired residues, so
// the structures are different proteins or are numbered differently".
bool printRMSDToNative(const std::string& name, const CATrace& decoy, const CATrace& native,
                       const std::string& nativeName);

// CA deviation of a and b inside the refinement segments, without
// superposition; 0 without segments.  Positions beyond either structure
// are left out, with one warning, and positions where either has no CA
// silently; 10000 when no position is left.
double quickRMSD(std::vector<RESIDUE>& a, std::vector<RESIDUE>& b);
double quickRMSD(const CATrace& a, const CATrace& b);

// Writes the matrix of the decoys kept in matrix mode (`matrixNames`, rows
// of `dists`) to `fileName`.  A file that cannot be written is reported on
// standard error and ends the run with status 1.
void outputMaxcluster(const std::string& fileName);

// The Maxcluster records for `names`, with distance (i, j) taken from
// `distances` (0 outside it).
void writeMaxcluster(std::ostream& out, const std::vector<std::string>& names, const ScoreMatrix& distances);
