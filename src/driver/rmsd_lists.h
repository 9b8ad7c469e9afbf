// RMSD lines and the Maxcluster distance-matrix file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "records.h"
#include "rmsd.h"
#include "score_matrix.h"

// Superposes the CA atoms of the residues both structures hold, among the
// first `count` residue positions of a (all of a when count <= 0), and
// returns the RMSD; `paired` gets the number of residues superposed
// (10000 when there is none).  A residue of a pairs with the residue of b
// that has the same number, insertion code and segment (ResidueKey), so
// neither where the numbering starts nor a gap or an insertion code moves
// the pairing.  A residue that either lacks, or holds without CA, is left
// out; one warning names `name` when positions asked for lie beyond a, or
// residues of a beyond the ends of b (a second structure longer than the
// first is no reason to warn).  The labels name a and b in the warning.
double sharedResidueRMSD(const std::string& name, const CATrace& a, const CATrace& b, int count, int& paired,
                         const char* firstLabel = "first", const char* secondLabel = "second");

// sharedResidueRMSD, printed as " <rmsd>" on a line of standard output (the
// distance-matrix mode prints one per pair).
double GenerateRMSDFile(const std::string& name, std::vector<RESIDUE>& a, std::vector<RESIDUE>& b, int count);
double GenerateRMSDFile(const std::string& name, const CATrace& a, const CATrace& b, int count);

// The RMSD mode's line for one decoy: "<name> <rmsd>" on standard output,
// the name as the result lines print it, over the residues the decoy and
// the native share.  False, with nothing printed, when they share no
// residue with a CA.
bool printRMSDToNative(const std::string& name, const std::vector<RESIDUE>& decoy, const CATrace& native);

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
