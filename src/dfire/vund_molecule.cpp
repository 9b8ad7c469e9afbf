#include "vund_molecule.h"

#include <algorithm>
#include <cstring>
#include <iostream>

#include "records.h"
#include "dfire_text.h"
#include "topology.h"

using vund::strprintf;

namespace {

// `name` == `literal`, the length compared first and inline: asked three
// or four times for every atom of every decoy, the library's comparison
// with a C string (a strlen and a call each) would cost more than the
// search for the atom.
template <std::size_t N>
bool named(const std::string& name, const char (&literal)[N]) {
    return name.size() == N - 1 && std::memcmp(name.data(), literal, N - 1) == 0;
}

// The bonds of a residue type as positions in its atom list, or -1 for a
// name the list lacks: the first atom of that name, as atomNamed finds it.
std::vector<std::pair<int, int>> bondPositions(const Restype& topology) {
    const auto position = [&](const std::string& name) {
        for (std::size_t i = 0; i < topology.atoms.size(); ++i)
            if (topology.atoms[i].name == name) return static_cast<int>(i);
        return -1;
    };
    std::vector<std::pair<int, int>> bonds;
    bonds.reserve(topology.bondAtoms.size());
    for (std::size_t k = 0; k < topology.bondAtoms.size(); ++k)
        bonds.emplace_back(position(topology.bondAtoms[k]), position(topology.bondPartners[k]));
    return bonds;
}

}  // namespace

VundAtom::VundAtom(int atomSerial, int atomType, std::string atomName)
    : name(std::move(atomName)), type(atomType), serial(atomSerial) {}

void VundAtom::addneib(int n) {
    auto at = std::lower_bound(neighbours.begin(), neighbours.end(), n);
    if (at != neighbours.end() && *at == n) vund::die("Duplicate neib: %d\n", n);
    neighbours.insert(at, n);
}

bool VundProtein::addRes(const std::string& name) {
    const int type = vund::resDefine(name);
    if (type < 0) return false;
    vund::ensureTopology();
    if (type >= static_cast<int>(vund::PRtype.size())) return false;
    residueTypes.push_back(type);
    residueNames.push_back(name);
    for (const Atomtype& atomType : vund::PRtype[static_cast<std::size_t>(type)].atoms) {
        atoms.emplace_back(atomCount, atomType.id, atomType.name);
        atomResidue.push_back(residueCount);
        ++atomCount;
    }
    if (residueCount == 0) residueFirstAtom.push_back(0);
    residueFirstAtom.push_back(atomCount);
    ++residueCount;
    return true;
}

int VundProtein::addRes(const std::string& name, int chain, int segment, int number) {
    vund::ensureTopology();
    if (addRes(name)) {
        residueNumbers.push_back(number);
        residueLabels.push_back(std::to_string(number));
        residueSegments.push_back(segment);
        residueChains.push_back(chain);
    } else {
        vund::diagnostics() << "ERROR: fail to addres " + name + strprintf("%d\n", number);
        recordAtoms.push_back(-1);
    }
    return 1;
}

int VundProtein::atomNamed(int r, const std::string& name) const {
    for (int i = firstAtom(r); i < endAtom(r); ++i)
        if (atoms[static_cast<std::size_t>(i)].name == name) return i;
    return -1;
}

bool VundProtein::asTemplate(int r, const Restype& topology) const {
    const int first = firstAtom(r);
    if (endAtom(r) - first != static_cast<int>(topology.atoms.size())) return false;
    for (std::size_t i = 0; i < topology.atoms.size(); ++i)
        if (atoms[static_cast<std::size_t>(first) + i].name != topology.atoms[i].name) return false;
    return true;
}

int VundProtein::lastResidueAtom(const std::string& name) const {
    if (residueCount == 0) return -1;
    const int r = residueCount - 1;
    const std::string& residueName = residueNames[static_cast<std::size_t>(r)];
    // An amino acid holds a C-terminal oxygen under a force-field name as
    // the readers hold it (heldAtomName); OXT is no topology atom.
    if (terminalOxygenRole(name) != OxygenRole::None && readsAsAminoAcid(residueName)) {
        const int o = atomNamed(r, "O");
        const std::string_view held = heldAtomName(name, o >= 0 && atoms[static_cast<std::size_t>(o)].present, false);
        return held == "O" ? o : -1;
    }
    static const std::string isoleucineCD = "CD1";
    const bool renamed = named(name, "CD") && named(residueName, "ILE");
    return atomNamed(r, renamed ? isoleucineCD : name);
}

bool VundProtein::initAtom(const std::string& name, double x, double y, double z) {
    // The structure readers add these; none of them is a topology atom
    // (a cysteine's SG here is the side-chain centroid, not the sulphur).
    if (named(name, "OXT") || named(name, "SG") || named(name, "HN")) return false;
    const int i = lastResidueAtom(name);
    if (i < 0) return false;
    VundAtom& atom = atoms[static_cast<std::size_t>(i)];
    atom.xyz[0] = x;
    atom.xyz[1] = y;
    atom.xyz[2] = z;
    atom.present = true;
    recordAtoms.push_back(i);
    return true;
}

void VundProtein::initneib() {
    for (VundAtom& atom : atoms) atom.neighbours.clear();
    // A residue whose atoms are its type's atoms in order (all of them, as
    // addRes makes them, unless edited) finds its bonded atoms by position:
    // searching each bond's two names in the residue would cost more than
    // the rest of the set-up of a decoy.  Positions per type, worked out on
    // the type's first residue.
    std::vector<std::vector<std::pair<int, int>>> positions;
    std::vector<bool> known;
    for (int r = 0; r < residueCount; ++r) {
        const int type = residueTypes[static_cast<std::size_t>(r)];
        if (type < 0) continue;
        // The peptide bond joins consecutive residues whatever their numbers
        // or chains: N of this one, C (third atom) of the previous one.
        if (r > 0 && endAtom(r - 1) - firstAtom(r - 1) >= 3 && endAtom(r) > firstAtom(r)) {
            const int n = firstAtom(r), c = firstAtom(r - 1) + 2;
            atoms[static_cast<std::size_t>(n)].addneib(c);
            atoms[static_cast<std::size_t>(c)].addneib(n);
        }
        if (type >= static_cast<int>(vund::PRtype.size())) continue;
        const Restype& topology = vund::PRtype[static_cast<std::size_t>(type)];
        if (asTemplate(r, topology)) {
            if (known.empty()) {
                known.assign(vund::PRtype.size(), false);
                positions.resize(vund::PRtype.size());
            }
            const std::size_t t = static_cast<std::size_t>(type);
            if (!known[t]) positions[t] = bondPositions(topology);
            known[t] = true;
            const int first = firstAtom(r);
            for (const auto& bond : positions[t]) {
                if (bond.first < 0 || bond.second < 0) continue;
                const int a = first + bond.first, b = first + bond.second;
                atoms[static_cast<std::size_t>(a)].addneib(b);
                atoms[static_cast<std::size_t>(b)].addneib(a);
            }
            continue;
        }
        for (std::size_t k = 0; k < topology.bondAtoms.size(); ++k) {
            const int a = atomNamed(r, topology.bondAtoms[k]);
            const int b = atomNamed(r, topology.bondPartners[k]);
            // An atom removed by editing takes its bonds with it.
            if (a < 0 || b < 0) continue;
            atoms[static_cast<std::size_t>(a)].addneib(b);
            atoms[static_cast<std::size_t>(b)].addneib(a);
        }
    }
}

VundMolecule::VundMolecule() {
    for (int k = 0; k < 3; ++k) symmetryOps[0][k][k] = 1.0;
}

void VundMolecule::initcrd() {
    const std::size_t n = protein.atoms.size();
    missing.assign(n, false);
    coords.clear();
    coords.reserve(n);
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
        const VundAtom& atom = protein.atoms[i];
        missing[i] = !atom.present;
        coords.push_back(Xvec{atom.xyz[0], atom.xyz[1], atom.xyz[2]});
        // The box spans the atoms whose coordinates are known.
        if (!atom.present) continue;
        for (int k = 0; k < 3; ++k) {
            if (first || atom.xyz[k] > boxMax[k]) boxMax[k] = atom.xyz[k];
            if (first || atom.xyz[k] < boxMin[k]) boxMin[k] = atom.xyz[k];
        }
        first = false;
    }
}

bool VundMolecule::initcrd(int op, int a, int b, int c) {
    const std::size_t n = protein.atoms.size();
    opCoords.assign(n, Xvec());
    if (op < 0 || op >= kMaxSymmetryOps) op = 0;
    double shift[3] = {0.0, 0.0, 0.0};
    if (a != 0 || b != 0 || c != 0)
        for (int k = 0; k < 3; ++k) shift[k] = a * cellVectors[0][k] + b * cellVectors[1][k] + c * cellVectors[2][k];
    const double(*m)[4] = symmetryOps[op];
    double lo[3] = {0.0, 0.0, 0.0}, hi[3] = {0.0, 0.0, 0.0};
    bool first = true;
    for (std::size_t i = 0; i < n; ++i) {
        const double* p = protein.atoms[i].xyz;
        double q[3];
        for (int k = 0; k < 3; ++k) q[k] = m[k][0] * p[0] + m[k][1] * p[1] + m[k][2] * p[2] + m[k][3] + shift[k];
        opCoords[i] = Xvec{q[0], q[1], q[2]};
        // Like the box, the copy's extent counts the known atoms only.
        if (!protein.atoms[i].present) continue;
        for (int k = 0; k < 3; ++k) {
            if (first || q[k] < lo[k]) lo[k] = q[k];
            if (first || q[k] > hi[k]) hi[k] = q[k];
        }
        first = false;
    }
    for (int k = 0; k < 3; ++k)
        if (lo[k] - boxMax[k] > cutoff || boxMin[k] - hi[k] > cutoff) return true;
    return false;
}
