#include "structure_formats.h"

void GetConformationPlain(const std::string&, std::vector<RESIDUE>& residues) { residues.clear(); }

int GetConformationTarqe(const std::string&, int&, std::vector<RESIDUE>& residues) {
    residues.clear();
    return -1;
}

void writeTarqeFormat(std::ostream&, double, const std::vector<RESIDUE>&) {}

void GenerateSequenceFile(const std::string&, const std::vector<RESIDUE>&) {}
