#include "scoring_by_ddfire.h"

#include <memory>

#include "dfire_text.h"
#include "vund_molecule.h"

int ScoringBydDFIRE::Init(std::string) {
    ddfire.Init(true, true);
    return 1;
}

double ScoringBydDFIRE::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int first) {
    return evaluate(residues, first, 0);
}

double ScoringBydDFIRE::evaluate(std::vector<RESIDUE>& residues, int from, int) {
    if (residueOutput != 0) residueEnergies.resize(residues.size(), 0.0);
    auto molecule = std::make_unique<VundMolecule>();
    vund::HeldDiagnostics held;
    VundProtein& protein = molecule->protein;
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const RESIDUE& residue = residues[i];
        const int before = protein.residueCount;
        // Numbered by position: a gap placeholder (no name) is reported and
        // left out, and the peptide bond joins its neighbours.
        protein.addRes(residue.name, 32, 0, static_cast<int>(i) + 1);
        if (protein.residueCount == before) continue;
        for (const ATOM& atom : residue.arrAtoms) protein.initAtom(atom.name, atom.x, atom.y, atom.z);
    }
    held.release();
    return ddfire.CalcEnergy(std::move(molecule), from);
}
