// NewESP term (energy "esp_new"): the sum over a decoy's residues of the
// NewESP energy of each residue's CA neighbour count at the chain's size,
// against the profile given with -P (every residue scores 0 without one).
// Position i of the profile is entry i of the residue vector; the first
// two and the last two entries are never scored.
#pragma once

#include <string>
#include <vector>

#include "new_esp_energy.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByNewESP : public ScoringFunction {
public:
    // Sets termName "ESP_NEW" and reads the model (ends the run with status
    // 1 on a missing or short configuration file); returns 1.
    int Init(std::string path, std::vector<std::string>& lines) override;

    using ScoringFunction::evaluate;
    // The decoy energy; with residueOutput, residueEnergies holds every
    // entry's energy (0 for entries not scored).  The two ints are not used.
    double evaluate(std::vector<RESIDUE>& residues, int from, int to) override;
    // Forwards to the range form.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    NewESPEnergy model;
};
