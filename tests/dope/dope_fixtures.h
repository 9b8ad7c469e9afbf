// Small builders shared by the DOPE-family tests: synthetic residues and
// parameter-table records.
#pragma once

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "records.h"

namespace dope_fixtures {

struct AtomSpec {
    std::string name;
    double x, y, z;
};

// A residue of the given three-letter name with the atoms in the given order.
inline RESIDUE residue(const std::string& name, const std::vector<AtomSpec>& atoms, int seq = 0) {
    RESIDUE r;
    r.name = name;
    r.name_idx = residueTypeIndex(name);
    r.seq = seq;
    for (const AtomSpec& a : atoms) {
        ATOM atom(a.name, seq);
        atom.x = a.x;
        atom.y = a.y;
        atom.z = a.z;
        r.addAtom(atom);
    }
    return r;
}

// An ALA residue with a single CA atom at (x, y, z).
inline RESIDUE alaCA(double x, double y = 0.0, double z = 0.0) { return residue("ALA", {{"CA", x, y, z}}); }

// One parameter-table record; values[k] is the energy of bin k.
inline std::string record(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                          const std::string& atom2, const std::vector<double>& values) {
    std::ostringstream out;
    out.precision(17);
    out << residue1 << " " << atom1 << " " << residue2 << " " << atom2;
    for (double v : values) out << " " << v;
    out << "\n";
    return out.str();
}

// Bins 0..bins-1 holding f(k).
template <typename F>
std::vector<double> bins(int count, F f) {
    std::vector<double> v;
    for (int k = 0; k < count; ++k) v.push_back(f(k));
    return v;
}

// v[k] = k: between 0.75 and 14.75 A the interpolated energy is x = 2 d - 0.5.
inline std::vector<double> rampBins(int count = 30) {
    return bins(count, [](int k) { return static_cast<double>(k); });
}

inline std::vector<double> constantBins(double value, int count = 30) {
    return bins(count, [value](int) { return value; });
}

// ALA-ALA records for all 25 ordered pairs of the types CA, CB, O, N, C
// (type indexes a, b), pair a-b constant 2^(5 a + b): a residue-pair sum
// then shows exactly which atom-type pairs were scored.
inline std::string typePairBitTable() {
    const char* names[5] = {"CA", "CB", "O", "N", "C"};
    std::string table;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b) table += record("ALA", names[a], "ALA", names[b], constantBins(1 << (5 * a + b)));
    return table;
}

// Backbone, CB, HN and SG atoms of one residue near the origin; against the
// same set shifted by 5 A along z every atom pair lies 5 to 7 A apart.
inline std::vector<AtomSpec> residueAtoms(double shiftZ = 0.0) {
    std::vector<AtomSpec> atoms = {{"N", -1.2, 0.5, 0}, {"CA", 0, 0, 0},     {"C", 1.2, 0.5, 0}, {"O", 1.2, 1.7, 0},
                                   {"CB", 0, -1.5, 0},  {"HN", -1.5, 1.4, 0}, {"SG", 0, -2.5, 0}};
    for (AtomSpec& a : atoms) a.z += shiftZ;
    return atoms;
}

}  // namespace dope_fixtures
