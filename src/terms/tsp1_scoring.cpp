#include "tsp1_scoring.h"

#include "geometry.h"
#include "torsion.h"

namespace {

// The atom of a type relative to `origin`, as a single-precision point;
// false when the residue lacks it.  Relative coordinates keep the torsion's
// precision: a residue 100 A from the origin would otherwise lose four
// digits of it to single precision, and a moved copy of a decoy would score
// differently.
bool atomPoint(const RESIDUE& residue, int type, const ATOM& origin, Vec3f& point) {
    const ATOM* held = residue.findAtom(type);
    if (!held) return false;
    const ATOM& atom = *held;
    point = Vec3f(static_cast<float>(atom.x - origin.x), static_cast<float>(atom.y - origin.y),
                  static_cast<float>(atom.z - origin.z));
    return true;
}

}  // namespace

int ScoringByTSP1::Init(std::string path) {
    tsp1.Init(path);
    return 1;
}

double ScoringByTSP1::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int) {
    return evaluate(residues);
}

bool ScoringByTSP1::backboneTorsions(const std::vector<RESIDUE>& residues, std::size_t i, double& phi,
                                     double& psi) {
    if (i == 0 || i + 1 >= residues.size()) return false;
    const ATOM* centre = residues[i].findAtom(AT_CA);
    if (!centre) return false;
    const ATOM origin = *centre;
    Vec3f previousC, n, ca, c, nextN;
    if (!atomPoint(residues[i - 1], AT_C, origin, previousC) || !atomPoint(residues[i], AT_N, origin, n) ||
        !atomPoint(residues[i], AT_CA, origin, ca) || !atomPoint(residues[i], AT_C, origin, c) ||
        !atomPoint(residues[i + 1], AT_N, origin, nextN))
        return false;
    phi = DihedralAngle(previousC, n, ca, c);
    psi = DihedralAngle(n, ca, c, nextN);
    return phi != kUndefinedDihedral && psi != kUndefinedDihedral;
}

double ScoringByTSP1::evaluate(std::vector<RESIDUE>& residues) {
    const std::size_t n = residues.size();
    std::vector<int> code(n);
    for (std::size_t k = 0; k < n; ++k) code[k] = TSP1Energy::AANameToCode(residues[k].name);
    double total = 0.0;
    for (std::size_t i = 1; i + 1 < n; ++i) {
        double phi = 0.0, psi = 0.0;
        if (!backboneTorsions(residues, i, phi, psi)) continue;
        // Codes outside the twenty (HET, unknown names) give 0 in Energy.
        switch (tsp1.mode) {
            case 1: total += tsp1.Energy(code[i], 0, 0, phi, psi); break;
            case 2: total += tsp1.Energy(code[i], code[i + 1], 0, phi, psi); break;
            default: total += tsp1.Energy(code[i - 1], code[i], code[i + 1], phi, psi); break;
        }
    }
    return total * tsp1.coefficient;
}
