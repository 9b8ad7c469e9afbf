// Second computations of the dDFIRE energy for the tests.
//
// literalEnergy scans atom pairs exactly as the energy is defined: every
// ordered pair in index order, one at a time, with the residue mark that
// skips the rest of a residue once one of its atoms lies more than 25 A
// away.  It adds in the same order as the program, so the two agree to the
// last bit.
//
// bruteForceEnergy knows nothing of scans: it sums over unordered atom pairs
// of different residues, with energies worked out from the count formulas,
// vectors from the bonded neighbours written out here.
#pragma once

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ddfire.h"
#include "dfire_fixtures.h"
#include "vund_molecule.h"

namespace energy_reference {

inline int chainOf(const VundMolecule& m, int r) {
    return static_cast<std::size_t>(r) < m.protein.residueChains.size() ? m.protein.residueChains[r] : 32;
}

inline int angleBin(double c) {
    if (c <= -2.0 / 3.0) return 0;
    if (c <= -1.0 / 3.0) return 1;
    if (c <= 0.0) return 2;
    if (c <= 1.0 / 3.0) return 3;
    if (c <= 2.0 / 3.0) return 4;
    return 5;
}

// The per-axis test of a pair: at the first component beyond `reach` the
// pair is skipped, and its residue marked when that component is beyond
// `far`, unmarked otherwise.  True when the pair is skipped.
inline bool axisSkips(const double* d, double reach, double far, int rj, bool& markOn, int& marked) {
    for (int k = 0; k < 3; ++k)
        if (std::fabs(d[k]) > reach) {
            markOn = std::fabs(d[k]) > far;
            marked = rj;
            return true;
        }
    return false;
}

// The distance term, pair by pair; `cells` as the molecule's own matrix.
inline void literalScore1(VundMolecule& m, const dDFIRETables& t, int start, ScoreMatrix& cells, double* out) {
    const VundProtein& p = m.protein;
    const int residues = p.residueCount;
    const int n = p.atomCount;
    if (start == 0) cells.resize(residues, residues);
    if (residues == 0) return;
    const int scored = chainOf(m, 0);
    for (int i = 0; i < n; ++i) {
        const int ri = p.atomResidue[i];
        if (chainOf(m, ri) != scored || p.atoms[i].type < 0 || m.missing[i]) continue;
        bool markOn = false;
        int marked = -1;
        for (int j = 0; j < n; ++j) {
            const int rj = p.atomResidue[j];
            if (ri < start || rj < start) {
                out[0] += cells(ri, rj);
                continue;
            }
            if (markOn && rj == marked) continue;
            if (m.missing[j] || p.atoms[j].type < 0) {
                markOn = false;
                continue;
            }
            const bool sameChain = chainOf(m, ri) == chainOf(m, rj);
            if (sameChain && j <= i) {
                markOn = false;
                continue;
            }
            const double d[3] = {m.opCoords[j].x - m.coords[i].x, m.opCoords[j].y - m.coords[i].y,
                                 m.opCoords[j].z - m.coords[i].z};
            if (axisSkips(d, m.cutoff, m.cutoff + 10, rj, markOn, marked)) continue;
            const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            markOn = r > 25.0;
            marked = rj;
            if (r >= 15.0) continue;
            if ((sameChain && ri == rj) || r >= m.binCutoff - 0.25) continue;
            cells(ri, rj) = t.distance(t.kind(p.atoms[i].type), t.kind(p.atoms[j].type), static_cast<int>(std::floor(2 * r)));
            out[0] += cells(ri, rj);
        }
    }
}

// The orientation sums, pair by pair; `cells` are the atom-vector,
// vector-atom and vector-vector matrices.
inline void literalScore2(VundMolecule& m, const dDFIRETables& t, int start, ScoreMatrix* cells, double* out) {
    const VundProtein& p = m.protein;
    const int residues = p.residueCount;
    const int n = p.atomCount;
    if (start == 0)
        for (int k = 0; k < 3; ++k) cells[k].resize(residues, residues);
    m.buildvec(t);
    if (residues == 0) return;
    auto add = [&](int ri, int rj, int pi, int pj) {
        if (pi >= 0 && pj >= 0) {
            out[1] += cells[0](ri, rj) + cells[1](ri, rj);
            out[2] += cells[2](ri, rj);
        } else if (pi >= 0) {
            out[0] += cells[0](ri, rj);
        } else if (pj >= 0) {
            out[0] += cells[1](ri, rj);
        }
    };
    for (int i = 0; i < n; ++i) {
        const int ri = p.atomResidue[i];
        if (m.missing[i] || chainOf(m, ri) != m.scoredChain || p.atoms[i].type < 0) continue;
        const int pi = m.polarIndex[i];
        bool markOn = false;
        int marked = -1;
        for (int j = 0; j < n; ++j) {
            const int rj = p.atomResidue[j];
            const int pj = m.polarIndex[j];
            if (markOn && rj == marked) continue;
            if (pi == -1 && pj == -1) continue;
            if (ri < start || rj < start) {
                add(ri, rj, pi, pj);
                continue;
            }
            if (m.missing[j] || p.atoms[j].type < 0) {
                markOn = false;
                continue;
            }
            if (chainOf(m, ri) == chainOf(m, rj) && (i <= j || ri == rj)) {
                markOn = false;
                continue;
            }
            const double d[3] = {m.opCoords[j].x - m.coords[i].x, m.opCoords[j].y - m.coords[i].y,
                                 m.opCoords[j].z - m.coords[i].z};
            if (axisSkips(d, m.cutoff + 0.5, 25.5, rj, markOn, marked)) continue;
            const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            markOn = r > 25.5;
            marked = rj;
            if (r >= m.cutoff) continue;
            const int b = static_cast<int>(std::floor(2 * r));
            if (b < 0 || b > 29) continue;
            const double len = std::max(r, 1e-8);
            const double u[3] = {d[0] / len, d[1] / len, d[2] / len};
            const int ti = p.atoms[i].type, tj = p.atoms[j].type;
            if (pi >= 0) {
                const Xvec& v = m.basePolarVectors[pi];
                const double ca = u[0] * v.x + u[1] * v.y + u[2] * v.z;
                cells[0](ri, rj) = t.atomVector(t.polar(ti), t.kind(tj), b, angleBin(ca));
            }
            if (pj >= 0) {
                const Xvec& v = m.polarVectors[pj];
                const double cb = -(u[0] * v.x + u[1] * v.y + u[2] * v.z);
                cells[1](ri, rj) = t.atomVector(t.polar(tj), t.kind(ti), b, angleBin(cb));
            }
            if (pi >= 0 && pj >= 0) {
                const Xvec& a = m.basePolarVectors[pi];
                const Xvec& c = m.polarVectors[pj];
                cells[2](ri, rj) = t.vectorVector(t.polar(ti), t.polar(tj), b, angleBin(a.x * c.x + a.y * c.y + a.z * c.z));
            }
            add(ri, rj, pi, pj);
        }
    }
}

// Neighbours, coordinate copies and polar vectors, as CalcEnergy prepares
// a molecule before scoring it.
inline void prepare(VundMolecule& m, const dDFIRETables& tables) {
    m.protein.initneib();
    m.initcrd();
    m.initcrd(0, 0, 0, 0);
    m.buildvec(tables);
    m.basePolarVectors = m.polarVectors;
}

// The distance term alone, the literal way.
inline double literalDistanceTerm(VundMolecule& m, const dDFIRETables& tables) {
    prepare(m, tables);
    ScoreMatrix cells;
    double edist = 0.0;
    literalScore1(m, tables, 0, cells, &edist);
    return edist;
}

// The whole energy the literal way.
inline double literalEnergy(VundMolecule& m, const dDFIRE& potential) {
    prepare(m, potential.tables);
    ScoreMatrix cells[4];
    double result[4] = {0, 0, 0, 0};
    literalScore1(m, potential.tables, 0, cells[0], &result[0]);
    m.scoredChain = chainOf(m, 0);
    literalScore2(m, potential.tables, 0, &cells[1], &result[1]);
    return result[0] + potential.pCoefficient * result[1] + potential.qCoefficient * result[2] +
           potential.pqCoefficient * result[3];
}

// One atom of the brute-force evaluation.
struct Atom {
    int residue;  // position in the chain
    std::string name;
    double x, y, z;
};

// Energy of one chain of backbone and CB atoms from the count tables of
// dfire_fixtures::countsByAtomName (kinds by atom name, N and O polar),
// with weights p, q, pq.  Bonds: N-CA, CA-C, C-O, CA-CB in a residue and
// C-N from one residue to the next.  `counts` must have been symmetrised
// the way the potential does (it adds both orders).
inline double bruteForceEnergy(const std::vector<Atom>& atoms, const std::set<int>& prolines,
                               dfire_fixtures::CountTables counts, double p, double q, double pq) {
    using namespace dfire_fixtures;
    // Symmetrised pair counts.
    auto pairCount = [&](int a, int c, int b) { return a == c ? counts.pair(a, c, b) : counts.pair(a, c, b) + counts.pair(c, a, b); };
    auto distanceEnergy = [&](int a, int c, int b) { return pairEnergy(pairCount(a, c, b), pairCount(a, c, 29), b); };
    auto avEnergy = [&](int polar, int kind, int b, int t) { return angleEnergy(&counts.av(polar, kind, b, 0), t); };
    auto vvEnergy = [&](int p1, int p2, int b, int t) {
        const int hi = std::max(p1, p2), lo = std::min(p1, p2);
        return angleEnergy(&counts.vv(hi, lo, b, 0), t);
    };
    auto bonded = [&](const Atom& a, const Atom& b) {
        auto pairIs = [&](const char* x, const char* y) { return a.name == x && b.name == y; };
        if (a.residue == b.residue)
            return pairIs("N", "CA") || pairIs("CA", "N") || pairIs("CA", "C") || pairIs("C", "CA") ||
                   pairIs("C", "O") || pairIs("O", "C") || pairIs("CA", "CB") || pairIs("CB", "CA");
        if (b.residue == a.residue + 1) return pairIs("C", "N");
        if (a.residue == b.residue + 1) return pairIs("N", "C");
        return false;
    };
    // Direction of each polar atom: the normalised sum of unit vectors to
    // its bonded neighbours.
    // A proline N has a third bond, to CD, which these atoms lack: an atom
    // with a neighbour of unknown position has no direction.
    std::vector<std::vector<double>> vectors(atoms.size());
    for (std::size_t i = 0; i < atoms.size(); ++i) {
        if (polarOfName(atoms[i].name) < 0) continue;
        if (atoms[i].name == "N" && prolines.count(atoms[i].residue)) continue;
        double v[3] = {0, 0, 0};
        for (std::size_t j = 0; j < atoms.size(); ++j) {
            if (!bonded(atoms[i], atoms[j])) continue;
            const double d[3] = {atoms[j].x - atoms[i].x, atoms[j].y - atoms[i].y, atoms[j].z - atoms[i].z};
            const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            for (int k = 0; k < 3; ++k) v[k] += d[k] / len;
        }
        const double len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        vectors[i] = {v[0] / len, v[1] / len, v[2] / len};
    }
    double edist = 0, s0 = 0, s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < atoms.size(); ++i)
        for (std::size_t j = i + 1; j < atoms.size(); ++j) {
            const Atom &a = atoms[i], &b = atoms[j];
            if (a.residue == b.residue) continue;
            const double d[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
            const double r = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (r >= 15.0) continue;
            const int bin = static_cast<int>(2 * r);
            const int ka = kindOfName(a.name), kb = kindOfName(b.name);
            if (r < 14.75) edist += distanceEnergy(ka, kb, bin);
            const bool va = !vectors[i].empty(), vb = !vectors[j].empty();
            const double u[3] = {d[0] / r, d[1] / r, d[2] / r};
            double fromA = 0, fromB = 0;
            if (va) fromA = avEnergy(polarOfName(a.name), kb, bin, angleBin(u[0] * vectors[i][0] + u[1] * vectors[i][1] + u[2] * vectors[i][2]));
            if (vb) fromB = avEnergy(polarOfName(b.name), ka, bin, angleBin(-(u[0] * vectors[j][0] + u[1] * vectors[j][1] + u[2] * vectors[j][2])));
            if (va && vb) {
                s1 += fromA + fromB;
                const double c = vectors[i][0] * vectors[j][0] + vectors[i][1] * vectors[j][1] + vectors[i][2] * vectors[j][2];
                s2 += vvEnergy(polarOfName(a.name), polarOfName(b.name), bin, angleBin(c));
            } else {
                s0 += fromA + fromB;
            }
        }
    return edist + p * s0 + q * s1 + pq * s2;
}

}  // namespace energy_reference
