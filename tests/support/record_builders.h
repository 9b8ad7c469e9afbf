// Small builders for residue records in tests (header-only: the test
// programs that use it link the structure model themselves).
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "records.h"

namespace testing_support {

inline ATOM atomAt(const std::string& name, double x, double y, double z) {
    ATOM atom(name, 0);
    atom.x = x;
    atom.y = y;
    atom.z = z;
    return atom;
}

// A residue of the given name holding `atoms` in order (addAtom rules apply).
inline RESIDUE residueOf(const std::string& name, const std::vector<ATOM>& atoms) {
    RESIDUE residue;
    residue.name = name;
    residue.name_idx = residueTypeIndex(name);
    for (const ATOM& atom : atoms) residue.addAtom(atom);
    return residue;
}

// Rotates every atom by 1.1 rad about (1, 2, 3) (Rodrigues) and shifts it:
// energies that depend only on the structure's shape must not change.
inline void moveRigidly(std::vector<RESIDUE>& residues) {
    const double norm = std::sqrt(14.0);
    const double ux = 1 / norm, uy = 2 / norm, uz = 3 / norm, c = std::cos(1.1), s = std::sin(1.1);
    const double r[3][3] = {{c + ux * ux * (1 - c), ux * uy * (1 - c) - uz * s, ux * uz * (1 - c) + uy * s},
                            {uy * ux * (1 - c) + uz * s, c + uy * uy * (1 - c), uy * uz * (1 - c) - ux * s},
                            {uz * ux * (1 - c) - uy * s, uz * uy * (1 - c) + ux * s, c + uz * uz * (1 - c)}};
    for (RESIDUE& residue : residues)
        for (ATOM& a : residue.arrAtoms) {
            const double x = a.x, y = a.y, z = a.z;
            a.x = r[0][0] * x + r[0][1] * y + r[0][2] * z + 12.5;
            a.y = r[1][0] * x + r[1][1] * y + r[1][2] * z - 40.0;
            a.z = r[2][0] * x + r[2][1] * y + r[2][2] * z + 7.25;
        }
}

// "" when the two structures hold the same residues and atoms, else the
// first difference.
inline std::string firstDifference(const std::vector<RESIDUE>& a, const std::vector<RESIDUE>& b) {
    if (a.size() != b.size()) return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string at = "index " + std::to_string(i) + ": ";
        if (a[i].name != b[i].name || a[i].seq != b[i].seq) return at + a[i].name + " and " + b[i].name;
        if (a[i].number != b[i].number || a[i].insertion != b[i].insertion) return at + "numbers differ";
        if (a[i].arrAtoms.size() != b[i].arrAtoms.size()) return at + "atom counts differ";
        for (std::size_t k = 0; k < a[i].arrAtoms.size(); ++k) {
            const ATOM &p = a[i].arrAtoms[k], &q = b[i].arrAtoms[k];
            if (p.name != q.name || p.x != q.x || p.y != q.y || p.z != q.z || p.res_idx != q.res_idx)
                return at + "atom " + p.name + " differs";
        }
    }
    return "";
}

}  // namespace testing_support
