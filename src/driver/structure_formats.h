// The "plain" and "simple" decoy formats, the CA-trace writer (-Z) and the
// sequence-file writer (-x).
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "records.h"

// Fills `residues` from a "plain" file (residue lines and atom lines).
void GetConformationPlain(const std::string& path, std::vector<RESIDUE>& residues);
// Fills `residues` from a "simple" file; returns the number of ATOM lines
// naming C, O, N or CB taken, -1 when none; sets `firstResidue`.
int GetConformationTarqe(const std::string& path, int& firstResidue, std::vector<RESIDUE>& residues);
// Writes one CA-trace block of `residues` to `out`.
void writeTarqeFormat(std::ostream& out, double value, const std::vector<RESIDUE>& residues);
// Writes the one-letter sequence of `residues` to a ".seq" file named after the decoy.
void GenerateSequenceFile(const std::string& name, const std::vector<RESIDUE>& residues);
