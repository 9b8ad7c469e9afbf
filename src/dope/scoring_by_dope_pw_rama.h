// The "dopePW_RAMA" energy: DOPE-PW atom-pair energies of every pair of
// residues at least two apart, each pair scored from the table its residues'
// backbone geometry selects (helix, strand or other segment, strand ladder,
// side-chain orientation).  The secondary-structure string is not used.
//
// Every evaluation writes the residue-pair energy table on standard output
// (inside the decoy's result line) and a trace of the backbone analysis on
// standard error: per residue "Get HN at (i): <HN>--<amide vector>;
// HN_atom0(x,y,z)" (a residue without HN shows an empty name and the vector
// 0,0,0: its amide tests are not met), per residue pair that line for the
// second residue and seven vector lines, the residue classes before and
// after strand detection, and "e_total=" after each residue's pairs.
#pragma once

#include <string>
#include <vector>

#include "dope_pw_common.h"
#include "dope_pw_rama.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByDopePW_RAMA : public ScoringFunction {
public:
    ScoringByDopePW_RAMA();

    // Configuration and tables (DopePW::Init); returns 1.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    // `sequence` holds the one-letter code of every residue; the energy is
    // the pair sum times "Energy coefficient".
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    // Backbone analysis of the decoy into the potential's state: helix
    // classes, every residue-pair flag, strand ladders reset (with its trace).
    void SetPropWash(std::vector<RESIDUE>& residues);

    DopePW_RAMA potential;
    double energyCoefficient = 1.0;

private:
    // SetPropWash without writing its trace out.
    void analyseBackbone(const std::vector<RESIDUE>& residues);
    // Writes the buffered trace to standard error (all of it, or only once
    // it has grown large: a 300-residue decoy traces some 30 MB).
    void flushTrace(bool always);

    dope_pw::TextBuffer trace_;
    // Energy and partner residue of every scoring atom pair of a decoy, kept
    // between decoys so that their megabytes are not mapped afresh for each.
    struct PairEnergy {
        double energy = 0.0;
        int partner = 0;
    };
    std::vector<PairEnergy> pairs_;
};
