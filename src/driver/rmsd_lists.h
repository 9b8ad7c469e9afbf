// RMSD lines and the Maxcluster distance-matrix file.
#pragma once

#include <string>
#include <vector>

#include "records.h"

// Superposes the CA atoms of a and b, prints the RMSD and returns it.
double GenerateRMSDFile(const std::string& name, std::vector<RESIDUE>& a, std::vector<RESIDUE>& b, int count);
// CA deviation of a and b inside the refinement segments, without superposition.
double quickRMSD(std::vector<RESIDUE>& a, std::vector<RESIDUE>& b);
// Writes the matrix-mode distances as a Maxcluster distance-matrix file.
void outputMaxcluster(const std::string& fileName);
