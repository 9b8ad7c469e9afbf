/*
 * Scores a residue list with the DopeBack atom-pair potential. Init loads the potential and copies
 * its coefficients here. evaluate calls INTenergy once for each interaction type from 0 to 9, and
 * each call visits every residue pair i < j. calcResidueDOPEBack returns 0 at once when a pair's
 * ramaBasin classes give a different type, so each pair's atoms are scored in at most one of those
 * passes.
 */
#include "scoring_by_dope_back.h"

#include <cstdlib>
#include <iostream>

#include "bbq.h"

namespace {

// Beyond this distance an atom pair ends its residue pair.
constexpr double kResiduePairReach = 25.0;

// Across the peptide bond: CA or C of the earlier residue with N or CA of
// the later one.
bool isBondedPair(const std::string& earlier, const std::string& later) {
    return (earlier == "CA" || earlier == "C") && (later == "N" || later == "CA");
}

}  // namespace

int ScoringByDOPEBack::Init(std::string path) {
    dopeBack.Init(path);
    sheetSheetCoefficient = dopeBack.sheetSheetCoefficient;
    sheetHelixCoefficient = dopeBack.sheetHelixCoefficient;
    helixHelixCoefficient = dopeBack.helixHelixCoefficient;
    otherCoefficient = dopeBack.otherCoefficient;
    std::cerr << "interaction_coeff:" << sheetSheetCoefficient << ";" << sheetHelixCoefficient << ";"
              << helixHelixCoefficient << ";" << otherCoefficient << std::endl;
    addBondedAtoms = dopeBack.addBondedAtoms;
    energyCoefficient = dopeBack.energyCoefficient;
    // Returns 1 whatever dopeBack.Init did.
    return 1;
}

double ScoringByDOPEBack::evaluate(std::vector<RESIDUE>& residues) {
    double energy = 0.0;
    // A group whose coefficient is 0 is skipped, which saves all of its all-pairs passes.
    if (sheetSheetCoefficient != 0)
        energy += sheetSheetCoefficient *
                  (INTenergy(residues, 0) + INTenergy(residues, 1) + INTenergy(residues, 2));
    if (sheetHelixCoefficient != 0)
        energy += sheetHelixCoefficient * (INTenergy(residues, 3) + INTenergy(residues, 4));
    if (helixHelixCoefficient != 0) energy += helixHelixCoefficient * INTenergy(residues, 5);
    if (otherCoefficient != 0)
        energy += otherCoefficient * (INTenergy(residues, 6) + INTenergy(residues, 7) + INTenergy(residues, 8) +
                                      INTenergy(residues, 9));
    return energy;
}

double ScoringByDOPEBack::INTenergy(const std::vector<RESIDUE>& residues, int interactionType) {
    double sum = 0.0;
    for (std::size_t i = 0; i < residues.size(); ++i)
        for (std::size_t j = i + 1; j < residues.size(); ++j)
            sum += calcResidueDOPEBack(residues[i], residues[j], interactionType);
    // energyCoefficient scales each type's sum, and evaluate then multiplies it by the group
    // coefficient.
    return sum * energyCoefficient;
}

double ScoringByDOPEBack::calcResidueDOPEBack(const RESIDUE& first, const RESIDUE& second, int interactionType) {
    const int class1 = first.ramaBasin, class2 = second.ramaBasin;
    // The absolute difference makes separation the same in either residue order; only
    // firstIsEarlier depends on the order.
    const int separation = std::abs(first.seq - second.seq);
    // A partner without C (a placeholder among them) scores nothing.
    if (!second.hasAtom(AT_C)) return 0.0;
    // Every atom pair of a class pair outside the type scores 0.
    const int type = DopeBack::InteractionType(class1, class2);
    if (type < 0 || type != interactionType) return 0.0;

    const int residueCode1 = dopeBack.GetResidueCode(first.name, 0);
    const int residueCode2 = dopeBack.GetResidueCode(second.name, 0);
    std::vector<int> atomCodes2;
    atomCodes2.reserve(second.arrAtoms.size());
    // The second residue's atom codes are looked up once here and reused for every atom of the
    // first.
    for (const ATOM& b : second.arrAtoms) atomCodes2.push_back(dopeBack.GetAtomCode(residueCode2, b.name, 1));
    const bool firstIsEarlier = first.seq < second.seq;

    double sum = 0.0;
    for (const ATOM& a : first.arrAtoms) {
        const int atomCode1 = dopeBack.GetAtomCode(residueCode1, a.name, 1);
        for (std::size_t k = 0; k < second.arrAtoms.size(); ++k) {
            const ATOM& b = second.arrAtoms[k];
            const double d = BBQ::dist(b, a);
            if (d <= 0.0) continue;
            // Reaching 25 A ends the whole residue pair, the first residue's remaining atoms
            // included, and keeps the sum so far.
            if (d >= kResiduePairReach) return sum;
            // Pairs across the peptide bond of adjacent residues are left out only when
            // addBondedAtoms is set. isBondedPair takes the earlier residue's atom first: earlier
            // C with later N is skipped, but earlier N with later CA is not.
            if (addBondedAtoms && separation == 1 &&
                (firstIsEarlier ? isBondedPair(a.name, b.name) : isBondedPair(b.name, a.name)))
                continue;
            sum += dopeBack.PairEnergyByCodes(residueCode1, class1, atomCode1, residueCode2, class2, atomCodes2[k],
                                              separation, d);
        }
    }
    return sum;
}
