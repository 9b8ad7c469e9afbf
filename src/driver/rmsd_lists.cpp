#include "rmsd_lists.h"

double GenerateRMSDFile(const std::string&, std::vector<RESIDUE>&, std::vector<RESIDUE>&, int) { return 10000.0; }

double quickRMSD(std::vector<RESIDUE>&, std::vector<RESIDUE>&) { return 10000.0; }

void outputMaxcluster(const std::string&) {}
