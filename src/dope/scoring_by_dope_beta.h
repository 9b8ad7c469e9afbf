// DopeBeta term: DopeBeta energies of eight backbone/CB atom-type pairs of
// residues up to 29 positions apart, scaled by chain length.
#pragma once

#include <string>
#include <vector>

#include "dope_beta.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByDopeBeta : public ScoringFunction, public DopeTermSwitches {
public:
    ScoringByDopeBeta();
    ~ScoringByDopeBeta() override;

    // Reads the configuration and parameter file and copies the settings the
    // term uses; returns 1.
    int Init(std::string path) override;

    // The other evaluation forms stay the base's (0).
    using ScoringFunction::evaluate;
    double evaluate(std::vector<RESIDUE>& residues, int from, int to) override;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    double calcResidueDOPE(const RESIDUE& first, const RESIDUE& second, int separation) const;

    // Burial and penalty operations (not part of the decoy energy).
    static int PenaltyIndex(int type);
    static int PenaltyIndex(const std::string& name);
    // Per-residue counts of residues (more than 5 positions away) whose CA
    // lies within burialSphereRadius of the CB, and of the N and O atoms.
    void CalculateBurial(const std::vector<RESIDUE>& residues);
    // penaltyCoefficient for every residue whose CB burial reaches its
    // type's threshold; CalculateBurial must have run on the same residues.
    double CalculatePenalty(const std::vector<RESIDUE>& residues);
    // Sets `offset` to how far (in 1 A steps) the CA-CA distance lies from
    // the distance of the pair's lowest energy; returns 0.
    double calcResidueDOPE(const RESIDUE& first, const RESIDUE& second, int separation, int& offset);

    DopeBeta dopeBeta;
    // Written by CalculateBurial (N + 1 entries each); empty until then.
    std::vector<double> cbBurial;
    std::vector<double> backboneBurial;
};
