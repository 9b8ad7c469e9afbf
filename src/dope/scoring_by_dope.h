// The default energy of strucscore: DOPE atom-pair energies of the backbone
// and CB atoms of residues at most eight positions apart, scaled by chain
// length.
#pragma once

#include <string>
#include <vector>

#include "dope.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByDOPE : public ScoringFunction {
public:
    ScoringByDOPE();
    ~ScoringByDOPE() override;

    // Allocates and zeroes the 30-bin table and loads the parameter file
    // (a missing file leaves every energy 0); returns 0.
    int Init(std::string path) override;

    // The other evaluation forms stay the base's (0).
    using ScoringFunction::evaluate;
    double evaluate(std::vector<RESIDUE>& residues) override;
    double evaluate(std::vector<RESIDUE>& residues, int from, int to) override;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    double calcResidueDOPE(const RESIDUE& first, const RESIDUE& second) const;
    // Backbone hydrogen-bond correction of the geometry mode (0 or negative).
    double hbonds(const std::vector<RESIDUE>& residues) const;

    DOPE dope;
    // Geometry mode (radius, burial and hydrogen-bond corrections).  Nothing
    // in strucscore turns it on; it stays for studies that set it by hand.
    bool geometryMode = false;
};
