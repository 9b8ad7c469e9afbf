// ScoringByTarqeProfile ("tarqe_profile") scores, for every residue, its
// side-chain centroid contacts counted by orientation class, with a
// per-type contact-profile table.  ScoringByTarqeCOCN ("tarqe_cocn") runs
// the same count and reports how far the number of contacts lies from 1.9
// per residue.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "tarqe_base.h"

class ScoringByTarqeProfile : public ScoringFunctionByTarqe {
public:
    // |contacts - 1.9 n| of the last evaluation, n the number of residues
    // (numbering-gap placeholders not counted); 0 for a decoy whose trace
    // is degenerate.
    double cocnScore = 0.0;
    // [class-2 count][class-1 count][class-0 count][residue type].
    double tableContactProfile[9][9][9][20] = {};

    // Reads the contact table, then the profile table; returns 1.
    int Init(std::string contactFile, std::string profileFile) override;

    using ScoringFunction::evaluate;
    // The profile energy; also sets cocnScore.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    int Read_contact_profile_comm(std::string path);

protected:
    // The shared evaluation; `energyName` names the term in diagnostics.
    double profileEnergy(const std::string& sequence, const std::vector<RESIDUE>& residues, const char* energyName);
};

class ScoringByTarqeCOCN : public ScoringByTarqeProfile {
public:
    using ScoringFunction::evaluate;
    // Runs the profile evaluation and returns cocnScore.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;
};
