// TSP1 term (energy "tsp"): every residue adds the TSP1 table value at its
// backbone torsions (phi, psi) for its residue type, in the context the
// configured mode asks for; the sum is scaled by the energy coefficient.
//
// The torsions are computed here from the backbone atoms: the structure
// readers leave the residue records' phi and psi at 0, and other terms read
// those fields as they are.  A residue whose phi or psi is undefined (a
// neighbour entry without the atom, such as a gap placeholder, or collinear
// atoms) adds nothing; so do the first and the last residue of the chain.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "records.h"
#include "scoring_function.h"
#include "tsp1_energy.h"

class ScoringByTSP1 : public ScoringFunction {
public:
    // Returns 1 whatever the tables gave.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    double evaluate(std::vector<RESIDUE>& residues) override;
    // Forwards to the residue form.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    // (phi, psi) of entry i in degrees, from C of i - 1, N, CA, C of i and
    // N of i + 1; false when either is undefined.
    static bool backboneTorsions(const std::vector<RESIDUE>& residues, std::size_t i, double& phi, double& psi);

    TSP1Energy tsp1;
};
