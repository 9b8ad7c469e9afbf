// ESP term (energy "esp"): the sum over a decoy's residues of the ESP
// burial energy of each residue's CA neighbour count at the chain's size.
// The last entry of the residue vector is never scored (kept as the
// potential was trained).  No per-residue energies.
#pragma once

#include <string>
#include <vector>

#include "esp_energy.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByESP : public ScoringFunction {
public:
    // Returns 1 whatever the table gave.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    double evaluate(std::vector<RESIDUE>& residues) override;
    // Forwards to the residue form.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    ESPEnergy esp;
};
