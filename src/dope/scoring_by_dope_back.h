// DopeBack term ("dope-back"): DopeBack atom-pair energies over all residue
// pairs, once per interaction type, combined with the four class-group
// coefficients.  A residue's secondary-structure class is its ramaBasin.
//
// The decoy loop calls the decoy form of evaluate, which this term leaves
// at the base's 0: nothing in strucscore sets ramaBasin to the classes the
// tables use, so the energy is only reached through evaluate(residues) by
// a caller that sets the classes itself.
#pragma once

#include <string>
#include <vector>

#include "dope_back.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByDOPEBack : public ScoringFunction {
public:
    ScoringByDOPEBack() = default;

    // Loads the potential, copies its coefficients and writes
    // "interaction_coeff:SS;SH;HH;OTHER" on standard error; returns 1.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    double evaluate(std::vector<RESIDUE>& residues) override;

    // The energy of one interaction type (0..9) over all residue pairs.
    double INTenergy(const std::vector<RESIDUE>& residues, int interactionType);
    double calcResidueDOPEBack(const RESIDUE& first, const RESIDUE& second, int interactionType);

    DopeBack dopeBack;
    double sheetSheetCoefficient = 1.0;
    double sheetHelixCoefficient = 1.0;
    double helixHelixCoefficient = 1.0;
    double otherCoefficient = 1.0;
    double energyCoefficient = 1.0;
    bool addBondedAtoms = false;
};
