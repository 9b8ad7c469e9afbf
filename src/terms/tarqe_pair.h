// ScoringByTarqePair ("tarqe_pair"): side-chain centroid contacts of
// residues at least six apart, scored by residue types and the orientation
// of their CA bisectors, deepened by the local (i, i+4) energies around
// both residues, with a fixed penalty for centroids closer than contact.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "tarqe_base.h"

class ScoringByTarqePair : public ScoringFunctionByTarqe {
public:
    // Reads the contact table, then the general (i, i+4) table; returns 1.
    int Init(std::string contactFile, std::string e15File) override;

    using ScoringFunction::evaluate;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;
};
