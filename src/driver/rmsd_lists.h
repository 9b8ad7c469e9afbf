// RMSD lines and the Maxcluster distance-matrix file.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "records.h"
#include "rmsd.h"
#include "score_matrix.h"

// Superposes the CA atoms of the first `count` residue positions of a and b
// (all of a when count <= 0), prints " <rmsd>" as a line on standard output
// and returns the RMSD (10000 when nothing can be compared).  Positions
// asked for that either structure lacks are left out, with one warning; a
// second structure longer than the first is no reason to warn.  Positions
// where either has no CA (a numbering gap) are left out silently.
double GenerateRMSDFile(const std::string& name, std::vector<RESIDUE>& a, std::vector<RESIDUE>& b, int count);
double GenerateRMSDFile(const std::string& name, const CATrace& a, const CATrace& b, int count);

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
