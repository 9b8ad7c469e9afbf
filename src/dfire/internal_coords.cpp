/*
 * Converts between Cartesian positions and internal coordinates (bond length, bond angle, torsion
 * or second angle) and rebuilds missing atoms from them. The free functions work on raw
 * three-double arrays, and xyzatm inverts what angle and torsion measure. Protpl holds ideal
 * residues read from a template file, finds atoms in them by residue and atom name, and measures
 * their internal coordinates. VundProtein::refill drives the rebuild: after initneib it takes each
 * absent atom in index order, picks earlier atoms as references (initAtomint), copies template
 * values (initAtomzcrd0) and places the atom (VundAtom::xyzatm1).
 */
#include "internal_coords.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "dfire_text.h"
#include "vund_molecule.h"

using vund::strprintf;

namespace vund {

const double PI = std::acos(-1.0);
const double radian = 180.0 / PI;

void xdiff(const double* a, const double* b, double* out) {
    for (int k = 0; k < 3; ++k) out[k] = a[k] - b[k];
}

double distance2(const double* p, const double* q) {
    double d[3];
    xdiff(q, p, d);
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

namespace {

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void cross(const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

// a - b scaled to unit length, and that length.
double unitDifference(const double* a, const double* b, double* out) {
    xdiff(a, b, out);
    const double len = std::sqrt(dot(out, out));
    for (int k = 0; k < 3; ++k) out[k] /= len;
    return len;
}

}  // namespace

double angle(const double* p, const double* q, const double* r) {
    double u[3], v[3];
    xdiff(p, q, u);
    xdiff(r, q, v);
    // d is the product of the squared arm lengths, so one near-zero arm is enough to return 0.
    // Example: p = (1,0,0), q = origin, r = (0,1,0) gives dot 0 and acos(0) = 90 degrees.
    const double d = dot(u, u) * dot(v, v);
    if (d < 1e-8) return 0.0;
    return std::acos(dot(u, v) / std::sqrt(d)) * radian;
}

double torsion(const double* p, const double* q, const double* r, const double* s) {
    double ba[3], cb[3], dc[3], t[3], u[3];
    xdiff(q, p, ba);
    xdiff(r, q, cb);
    xdiff(s, r, dc);
    // t and u are the normals of planes p-q-r and q-r-s, and the torsion is the angle between
    // them, signed by dot(ba, u). Example: p = (1,0,0), q = origin, r = (0,0,1), s = (0,1,1) gives
    // t = (0,1,0) and u = (-1,0,0), so the angle is 90, and dot(ba, u) = 1 makes it +90.
    cross(ba, cb, t);
    cross(cb, dc, u);
    const double d = dot(t, t) * dot(u, u);
    if (d < 1e-8) return 0.0;
    const double a = std::acos(dot(t, u) / std::sqrt(d)) * radian;
    return dot(ba, u) < 0.0 ? -a : a;
}

int xyzatm(double* out, const double* a, const double* b, const double* c, const double* values, int chirality) {
    const double eps = 1e-5;
    // values holds the bond length to a, the angle at a towards b, and then either the torsion
    // about a-b or, in chirality mode, the angle at a towards c; both angles come in as degrees.
    const double bond = values[0], theta1 = values[1] / radian, theta2 = values[2] / radian;
    if (!a) {
        out[0] = out[1] = out[2] = 0.0;
        return 1;
    }
    if (!b) {
        out[0] = a[0];
        out[1] = a[1];
        out[2] = a[2] + bond;
        return 1;
    }
    // Only a and b: out = a - bond*cos(theta1)*u + bond*sin(theta1)*(cg, -sg, 0), where u points
    // from b to a and (cg, -sg, 0) is a horizontal unit vector perpendicular to it; a vertical u
    // falls back to +x. Example: a = (0,0,1.5), b = origin, bond 1 and theta1 90 give p = 1, q =
    // 1.5 and out = (1, 0, 1.5).
    if (!c) {
        double u[3];
        const double ab = unitDifference(a, b, u);
        const double s = std::sqrt(u[0] * u[0] + u[1] * u[1]);
        double cg = 1.0, sg = 0.0;
        if (s >= 1e-5) {
            cg = u[1] / s;
            sg = u[0] / s;
        }
        const double p = bond * std::sin(theta1);
        const double q = ab - bond * std::cos(theta1);
        out[0] = b[0] + p * cg + q * sg * s;
        out[1] = b[1] - p * sg + q * cg * s;
        out[2] = b[2] + q * u[2];
        return 1;
    }
    // Chirality mode: both angles are taken at a, theta1 towards b and theta2 towards c, and the
    // sign of chirality picks the side of plane a-b-c. Any other non-zero value returns 1 and
    // leaves out as it was.
    if (chirality != 0) {
        if (std::abs(chirality) != 1) return 1;
        double d1[3], d2[3], t[3];
        unitDifference(b, a, d1);
        unitDifference(a, c, d2);
        cross(d2, d1, t);
        const double co = dot(d1, d2);
        if (std::fabs(co) > 1.0) {
            diagnostics() << "XYZATM --Defining Atoms Colinear at Atom\n";
            return 0;
        }
        const double s2 = std::max(1.0 - co * co, eps);
        // These solve out - a = bond*(ka*d2 + kb*d1 + kc*t) so that the projections give
        // cos(theta1) towards b and cos(theta2) towards c; d2 points away from c, hence
        // -cos(theta2). Here kc is the square of the out-of-plane part that remains for unit
        // length.
        double ka = (-std::cos(theta2) - co * std::cos(theta1)) / s2;
        double kb = (std::cos(theta1) + co * std::cos(theta2)) / s2;
        double kc = (1.0 + ka * std::cos(theta2) - kb * std::cos(theta1)) / s2;
        // A positive remainder goes out of plane on the chirality side. A negative one, where the
        // two angles cannot both be met, keeps the in-plane direction rescaled to unit length.
        if (kc > eps) {
            kc = chirality * std::sqrt(kc);
        } else if (kc < -eps) {
            double m[3];
            for (int k = 0; k < 3; ++k) m[k] = ka * d2[k] + kb * d1[k];
            const double len = std::sqrt(dot(m, m));
            ka /= len;
            kb /= len;
            kc = 0.0;
        } else {
            kc = 0.0;
        }
        for (int k = 0; k < 3; ++k) out[k] = a[k] + bond * (ka * d2[k] + kb * d1[k] + kc * t[k]);
        return 1;
    }
    // Torsion mode: d1 points from b to a, t is the unit normal of plane a-b-c with the same eps
    // floor, and w = t x d1 completes the frame, so out makes angle theta1 at a with b and turns
    // by theta2 about a-b.
    double d1[3], d2[3], t[3], w[3];
    unitDifference(a, b, d1);
    unitDifference(b, c, d2);
    cross(d2, d1, t);
    const double co = dot(d1, d2);
    if (std::fabs(co) > 1.0) {
        diagnostics() << "XYZATM -- Undefined Dihedral, Angle at Atom\n";
        return 0;
    }
    const double norm = std::sqrt(std::max(1.0 - co * co, eps));
    for (double& v : t) v /= norm;
    cross(t, d1, w);
    const double s1 = std::sin(theta1), c1 = std::cos(theta1), s2 = std::sin(theta2), c2 = std::cos(theta2);
    for (int k = 0; k < 3; ++k) out[k] = a[k] + bond * (s1 * c2 * w[k] + s1 * s2 * t[k] - c1 * d1[k]);
    return 1;
}

}  // namespace vund

Protpl::Protpl() {
    // DATADIR is prefixed as it stands, so it needs its own trailing separator; when it is unset,
    // the name is opened relative to the working directory.
    const char* dir = std::getenv("DATADIR");
    const std::string path = std::string(dir ? dir : "") + "template.pdb";
    std::ifstream in(path.c_str());
    // A failed open only warns: read sees no lines and the template stays empty, so the first
    // findatom_tpl call ends the run.
    if (!in) vund::diagnostics() << strprintf("Warning, Fail to open file: %s\n", path.c_str());
    try {
        read(in, path);
    } catch (const vund::DataError& e) {
        vund::die("%s", e.what());
    }
}

Protpl::Protpl(std::istream& in, const std::string& source) { read(in, source); }

void Protpl::read(std::istream& in, const std::string& source) {
    vund::LineReader lines(in, source);
    std::string previousKey;
    while (lines.next()) {
        if (!vund::startsWith(lines.line(), "ATOM ")) continue;
        const std::string record = vund::paddedTo(lines.line(), 80);
        // Columns 18-27 (residue name, chain, number, insertion code) form the key. A change
        // starts a new template residue, so a residue name that repeats elsewhere in the file
        // becomes a separate entry.
        const std::string key = record.substr(17, 10);
        if (tplResidueCount == 0 || key != previousKey) {
            // The limit is checked before adding, so at most kMaxResidues residues and kMaxAtoms
            // atoms are stored.
            if (tplResidueCount == kMaxResidues) throw vund::DataError("Increase mres in protpl!\n");
            tplResidueNames.push_back(record.substr(17, 3));
            tplFirstAtom.push_back(tplAtomCount);
            ++tplResidueCount;
            previousKey = key;
        }
        if (tplAtomCount == kMaxAtoms) throw vund::DataError("Increase matm in protpl!\n");
        // The atom name is the first token from column 13 and the coordinates are read from column
        // 31; xyz starts from zero.
        std::istringstream nameField(record.substr(12));
        std::string name;
        nameField >> name;
        std::array<double, 3> xyz = {0.0, 0.0, 0.0};
        vund::readNumbers(record.substr(30), xyz.data(), 3);
        tplAtomNames.push_back(name);
        tplXyz.push_back(xyz);
        ++tplAtomCount;
    }
    // This is a closing sentinel: residue r owns atoms tplFirstAtom[r] up to tplFirstAtom[r + 1],
    // and the last residue relies on it too.
    tplFirstAtom.push_back(tplAtomCount);
}

int Protpl::findatom_tpl(const std::string& residueName, const std::string& atomName) const {
    // Only the first residue of that name is searched. If that residue lacks the atom, the run
    // ends even when a later residue of the same name has it.
    for (int r = 0; r < tplResidueCount; ++r) {
        if (tplResidueNames[static_cast<std::size_t>(r)] != residueName) continue;
        for (int i = tplFirstAtom[static_cast<std::size_t>(r)]; i < tplFirstAtom[static_cast<std::size_t>(r) + 1]; ++i)
            if (tplAtomNames[static_cast<std::size_t>(i)] == atomName) return i;
        vund::die("Fail to find atom in template: %s %s\n", residueName.c_str(), atomName.c_str());
    }
    vund::die("Fail to find residue in template: %s\n", residueName.c_str());
}

void Protpl::calint_tpl(const int* ids, int& chirality, double* out) const {
    auto at = [&](int k) { return tplXyz[static_cast<std::size_t>(ids[k])].data(); };
    if (ids[1] == -1) return;
    out[0] = std::sqrt(vund::distance2(at(0), at(1)));
    if (ids[2] == -1) return;
    out[1] = vund::angle(at(0), at(1), at(2));
    if (ids[3] == -1) return;
    const double t = vund::torsion(at(0), at(1), at(2), at(3));
    out[2] = t;
    // Chirality mode: a negative torsion gives -1, and zero or positive gives +1. The third value
    // becomes the angle at ids[1] between ids[0] and ids[3], the pair xyzatm uses in that mode.
    if (chirality == 0) return;
    chirality = t < 0.0 ? -1 : 1;
    out[2] = vund::angle(at(0), at(1), at(3));
}

bool VundAtom::xyzatm1(std::vector<VundAtom>& atoms) {
    // Null pointers mark absent references, matching xyzatm's cases. A reference outside atoms, or
    // one that is not present, fails the call and leaves the atom unchanged.
    const double* reference[3] = {nullptr, nullptr, nullptr};
    for (int k = 0; k < 3; ++k) {
        const int r = zAtoms[k];
        if (r == -1) continue;
        if (r < 0 || static_cast<std::size_t>(r) >= atoms.size() || !atoms[static_cast<std::size_t>(r)].present)
            return false;
        reference[k] = atoms[static_cast<std::size_t>(r)].xyz;
    }
    // xyz is untouched when xyzatm reports a degenerate frame, and present then becomes false.
    present = vund::xyzatm(xyz, reference[0], reference[1], reference[2], zValues, zChirality) != 0;
    return present;
}

void VundProtein::xdiff(int i, int j, double* out) const {
    vund::xdiff(atoms[static_cast<std::size_t>(i)].xyz, atoms[static_cast<std::size_t>(j)].xyz, out);
}

double VundProtein::distance2(int i, int j) const {
    return vund::distance2(atoms[static_cast<std::size_t>(i)].xyz, atoms[static_cast<std::size_t>(j)].xyz);
}

double VundProtein::angle(int i, int j, int k) const {
    return vund::angle(atoms[static_cast<std::size_t>(i)].xyz, atoms[static_cast<std::size_t>(j)].xyz,
                       atoms[static_cast<std::size_t>(k)].xyz);
}

double VundProtein::torsion(int i, int j, int k, int l) const {
    return vund::torsion(atoms[static_cast<std::size_t>(i)].xyz, atoms[static_cast<std::size_t>(j)].xyz,
                         atoms[static_cast<std::size_t>(k)].xyz, atoms[static_cast<std::size_t>(l)].xyz);
}

namespace {

// Entry k of an atom's sorted neighbour list, -1 when it has fewer.
int neighbour(const VundAtom& atom, std::size_t k) {
    return k < atom.neighbours.size() ? atom.neighbours[k] : -1;
}

}  // namespace

void VundProtein::initAtomint(int i) {
    VundAtom& atom = atoms[static_cast<std::size_t>(i)];
    // The atom starts with no references and torsion mode, so an early return keeps only the
    // references found so far.
    atom.zAtoms[0] = atom.zAtoms[1] = atom.zAtoms[2] = -1;
    atom.zChirality = 0;
    // References come from earlier atoms only: an atom with no earlier
    // neighbour starts the chain.
    int b1 = neighbour(atom, 0);
    if (b1 < 0 || b1 >= i) return;
    const int r = atomResidue[static_cast<std::size_t>(i)];
    // A proline CD hangs from CG; its bond to N closes the ring.
    if (residueNames[static_cast<std::size_t>(r)] == "PRO" && atom.name == "CD") {
        b1 = findatom(r, "CG");
        if (b1 < 0) return;
    }
    const VundAtom& first = atoms[static_cast<std::size_t>(b1)];
    int b2 = neighbour(first, 0);
    atom.zAtoms[0] = b1;
    if (b2 < 0 || b2 >= i) return;
    // A second earlier neighbour of b1 gives chirality mode, with two angles at b1; otherwise the
    // third reference is found through b2 for a torsion. Example, if neighbour lists hold the
    // bonds: with N, CA, C, O at 0 to 3 and CB at 4, CB gets CA, N, C in chirality mode. O gets C
    // and CA, then N through CA, in torsion mode.
    int b3 = neighbour(first, 1);
    int chirality = 1;
    if (b3 < 0 || b3 >= i) {
        chirality = 0;
        const VundAtom& second = atoms[static_cast<std::size_t>(b2)];
        b3 = neighbour(second, 0);
        // Skipping b1 keeps the third reference distinct; its replacement must come before b1, or
        // none is used.
        if (b3 == b1) {
            const int other = neighbour(second, 1);
            b3 = other >= 0 && other < b1 ? other : -1;
        }
    }
    atom.zAtoms[1] = b2;
    atom.zAtoms[2] = b3;
    atom.zChirality = chirality;
}

Protpl& VundProtein::residueTemplateOrLoad() {
    // The template is loaded on first use and kept for later calls, so a missing template file
    // shows only when a rebuild or addCB_GLY first needs it.
    if (!residueTemplate) residueTemplate = std::make_shared<Protpl>();
    return *residueTemplate;
}

void VundProtein::initAtomzcrd0(int i) {
    const Protpl& tpl = residueTemplateOrLoad();
    VundAtom& atom = atoms[static_cast<std::size_t>(i)];
    const int r = atomResidue[static_cast<std::size_t>(i)];
    const std::string& rn = residueNames[static_cast<std::size_t>(r)];
    auto nameOf = [&](int k) -> const std::string& { return atoms[static_cast<std::size_t>(k)].name; };
    auto inResidue = [&](int k) { return atomResidue[static_cast<std::size_t>(k)] == r; };
    int ids[4] = {-1, -1, -1, -1};
    const int third = atom.zAtoms[2];
    // When all references lie in this residue, or there is no third one, every name is looked up
    // in the template residue of the same name.
    if (third == -1 || inResidue(third)) {
        ids[0] = tpl.findatom_tpl(rn, atom.name);
        for (int k = 0; k < 3; ++k)
            if (atom.zAtoms[k] != -1) ids[k + 1] = tpl.findatom_tpl(rn, nameOf(atom.zAtoms[k]));
    } else {
        // The references reach into the preceding residue: a CYS stands for
        // this residue and an ALA for that one.
        ids[0] = tpl.findatom_tpl("CYS", atom.name);
        for (int k = 0; k < 2; ++k)
            if (atom.zAtoms[k] != -1)
                ids[k + 1] = tpl.findatom_tpl(inResidue(atom.zAtoms[k]) ? "CYS" : "ALA", nameOf(atom.zAtoms[k]));
        ids[3] = tpl.findatom_tpl("ALA", nameOf(third));
    }
    int chirality = atom.zChirality;
    tpl.calint_tpl(ids, chirality, atom.zValues);
}

void VundProtein::calAtomzcrd(int i) {
    VundAtom& atom = atoms[static_cast<std::size_t>(i)];
    const int a = atom.zAtoms[0], b = atom.zAtoms[1], c = atom.zAtoms[2];
    // Measures the atom's internal coordinates from the current positions, stopping at the first
    // missing reference in the same way as calint_tpl.
    if (a == -1) return;
    atom.zValues[0] = std::sqrt(distance2(i, a));
    if (b == -1) return;
    atom.zValues[1] = angle(i, a, b);
    if (c == -1) return;
    const double t = torsion(i, a, b, c);
    atom.zValues[2] = t;
    if (atom.zChirality == 0) return;
    // The side as xyzatm builds it: +1 gives a negative torsion.
    atom.zChirality = t > 0.0 ? -1 : 1;
    atom.zValues[2] = angle(i, a, c);
}

bool VundProtein::refill() {
    // initneib must run first because initAtomint reads the neighbour lists. Index order lets each
    // absent atom's earlier references be either present or already rebuilt. The first failure
    // returns false and leaves the later absent atoms unplaced.
    initneib();
    for (int j = 0; j < atomCount; ++j) {
        VundAtom& atom = atoms[static_cast<std::size_t>(j)];
        if (atom.present) continue;
        initAtomint(j);
        initAtomzcrd0(j);
        if (!atom.xyzatm1(atoms)) return false;
    }
    return true;
}

void VundProtein::addCB_GLY(int r) {
    if (r < 0 || r >= residueCount || residueNames[static_cast<std::size_t>(r)] != "GLY")
        vund::die("not GLY: %d %s\n", r,
                  r >= 0 && r < residueCount ? residueNames[static_cast<std::size_t>(r)].c_str() : "");
    // A residue without O gives o = -1, and insertAtoms(0, 1) then ends the run.
    const int o = findatom(r, "O");
    // The CB takes slot o + 1 inside this residue. CA, N and C are looked up after the insert, so
    // their indices include the shift.
    insertAtoms(o + 1, 1);
    VundAtom& cb = atoms[static_cast<std::size_t>(o) + 1];
    cb.name = "CB";
    cb.type = -1;
    const Protpl& tpl = residueTemplateOrLoad();
    const int ids[4] = {tpl.findatom_tpl("ALA", "CB"), tpl.findatom_tpl("ALA", "CA"), tpl.findatom_tpl("ALA", "N"),
                        tpl.findatom_tpl("ALA", "C")};
    // Placed by the template's torsion CB-CA-N-C, which keeps the
    // template's (L) side whatever the sign conventions of the angle mode.
    int chirality = 0;
    tpl.calint_tpl(ids, chirality, cb.zValues);
    cb.zAtoms[0] = findatom(r, "CA");
    cb.zAtoms[1] = findatom(r, "N");
    cb.zAtoms[2] = findatom(r, "C");
    cb.zChirality = chirality;
    // The result of the placement is not checked; if placement fails, the CB stays absent.
    cb.xyzatm1(atoms);
}

int VundProtein::getReschi(int r, std::vector<int>& out) const {
    const std::string& name = residueNames[static_cast<std::size_t>(r)];
    // Two atoms at most for these four residues and four otherwise. Candidates start at the
    // residue's sixth atom and only torsion-mode atoms (zChirality 0) count. They are appended to
    // out without clearing it, and the return value is the number appended.
    const int limit = (name == "PHE" || name == "TYR" || name == "TRP" || name == "HIS") ? 2 : 4;
    int listed = 0;
    for (int i = firstAtom(r) + 5; i < endAtom(r) && listed < limit; ++i)
        if (atoms[static_cast<std::size_t>(i)].zChirality == 0) {
            out.push_back(i);
            ++listed;
        }
    return listed;
}
