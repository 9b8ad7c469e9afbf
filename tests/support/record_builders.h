// Small builders for residue records in tests (header-only: the test
// programs that use it link the structure model themselves).
#pragma once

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

}  // namespace testing_support
