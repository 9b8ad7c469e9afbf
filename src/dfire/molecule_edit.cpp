// Editing and checks of the molecule model.
#include <cmath>
#include <iostream>

#include "dfire_text.h"
#include "topology.h"
#include "vund_molecule.h"

using vund::strprintf;

int VundProtein::findatom(int r, const std::string& name) const {
    // An out-of-range residue gives -1 without a message; a missing name gives -1 with a warning.
    if (r < 0 || r >= residueCount) return -1;
    const int i = atomNamed(r, name);
    if (i < 0) vund::diagnostics() << strprintf("Fail to find atom: %d, %s\n", r, name.c_str());
    return i;
}

void VundProtein::insertAtoms(int position, int count) {
    // position runs from 1 to atomCount, and atomCount appends after the last atom into the last
    // residue. residueFirstAtom has a closing entry at index residueCount, which shifts with the
    // later residues.
    if (position < 1 || count <= 0 || position > atomCount) vund::die("Error insert: %d %d\n", position, count);
    // The new atoms join the residue of the atom before them.
    const int r = atomResidue[static_cast<std::size_t>(position) - 1];
    for (int k = r + 1; k <= residueCount; ++k) residueFirstAtom[static_cast<std::size_t>(k)] += count;
    atomResidue.insert(atomResidue.begin() + position, static_cast<std::size_t>(count), r);
    atoms.insert(atoms.begin() + position, static_cast<std::size_t>(count), VundAtom());
    atomCount += count;
}

void VundProtein::eraseAtoms(int position, int count) {
    if (position < 1 || count <= 0 || position > atomCount - count) vund::die("Error erase: %d %d\n", position, count);
    const int r = atomResidue[static_cast<std::size_t>(position)];
    // A residue whose atoms are all removed is left with an empty range.
    for (int k = r + 1; k <= residueCount; ++k) {
        int& first = residueFirstAtom[static_cast<std::size_t>(k)];
        // Starts past the erased block move back by count, and starts inside it clamp to position.
        // Example: erasing 3 atoms at 8, a start of 10 becomes 8 and a start of 12 becomes 9.
        first = first >= position + count ? first - count : std::min(first, position);
    }
    atomResidue.erase(atomResidue.begin() + position, atomResidue.begin() + position + count);
    atoms.erase(atoms.begin() + position, atoms.begin() + position + count);
    atomCount -= count;
}

bool VundProtein::iscomplete() const {
    if (residueCount == 0) return true;
    bool complete = true;
    for (int i = 0; i < residueCount; ++i) {
        bool failed = false;
        const std::string& name = residueNames[static_cast<std::size_t>(i)];
        const int type = residueTypes[static_cast<std::size_t>(i)];
        if (type < 0 || type >= static_cast<int>(vund::PRtype.size())) {
            vund::diagnostics() << strprintf("Error residue type: %s %d", name.c_str(), i);
            failed = true;
        } else {
            for (const Atomtype& atomType : vund::PRtype[static_cast<std::size_t>(type)].atoms) {
                if (atomNamed(i, atomType.name) >= 0) continue;
                // Without a recorded residue number, the message shows the 1-based index.
                const int number = static_cast<std::size_t>(i) < residueNumbers.size()
                                       ? residueNumbers[static_cast<std::size_t>(i)]
                                       : i + 1;
                vund::diagnostics() << strprintf("Lost atoms: %s %d %s", name.c_str(), number, atomType.name.c_str());
                failed = true;
            }
        }
        // The chain ends may lack atoms (a terminal residue cut short).
        if (failed && i != 0 && i != residueCount - 1) complete = false;
    }
    return complete;
}

double VundProtein::calResclash(int r) const {
    if (r < 0) return 0.0;
    double clashes = 0.0;
    // Counts each pair of an atom in r and an atom outside r that lie closer than 2.0; every atom
    // is scanned for each atom of r.
    for (int i = 0; i < atomCount; ++i) {
        if (atomResidue[static_cast<std::size_t>(i)] != r) continue;
        for (int j = 0; j < atomCount; ++j)
            if (atomResidue[static_cast<std::size_t>(j)] != r && std::sqrt(distance2(i, j)) < 2.0) clashes += 1.0;
    }
    return clashes;
}
