#include "scoring_by_ddfire.h"

#include <algorithm>
#include <memory>

#include "dfire_text.h"
#include "topology.h"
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
    // Room for the largest residue type per residue: the atom list of a
    // 2,500-atom decoy would otherwise be reallocated twelve times as it
    // grows, each time moving every atom added so far.
    vund::ensureTopology();
    std::size_t largest = 0;
    for (const Restype& type : vund::PRtype) largest = std::max(largest, type.atoms.size());
    protein.atoms.reserve(residues.size() * largest);
    protein.atomResidue.reserve(residues.size() * largest);
    protein.recordAtoms.reserve(residues.size() * largest);
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const RESIDUE& residue = residues[i];
        const int before = protein.residueCount;
        // Numbered by position.  A gap placeholder goes the way of a residue
        // dDFIRE cannot define: addRes reports it ("fail to addres") and
        // leaves it out, and the peptide bond joins its neighbours.  A
        // residue the reader stored goes in with the atoms it holds.
        protein.addRes(residue.name, 32, 0, static_cast<int>(i) + 1);
        if (residue.isPlaceholder() || protein.residueCount == before) continue;
        for (const ATOM& atom : residue.arrAtoms) protein.initAtom(atom.name, atom.x, atom.y, atom.z);
    }
    held.release();
    return ddfire.CalcEnergy(std::move(molecule), from);
}
