/*
 * Geometry and helpers over BALL atoms: dihedral angles of four points, backbone phi and psi from
 * three consecutive residues, residue-range parsing, atom classification by name, and a position
 * listing. Both angle functions build plane normals with the vector cross product (operator% on
 * BALL vectors). They then take signed angles from those normals, working in double from float
 * coordinates. ParseField checks the whole text before it reads any token, then splits it with
 * StringTokenizer. The classifiers look only at atom names, and WritePositions uses them to choose
 * the atoms it prints.
 */
#include "torsion.h"

#include <BALL/COMMON/constants.h>
#include <BALL/KERNEL/atomIterator.h>

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>

#include "tokenizer.h"

namespace {

typedef BALL::TVector3<float> Point;

double dot(const Point& a, const Point& b) {
    return static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
}

bool isNearlyZero(const Point& v) {
    const double eps = BALL::Constants::EPSILON;
    return std::fabs(v.x) < eps && std::fabs(v.y) < eps && std::fabs(v.z) < eps;
}

Point unit(const Point& v) {
    // Called only on normals that isNearlyZero has already passed, so length is not near zero.
    const double length = std::sqrt(dot(v, v));
    return Point(static_cast<float>(v.x / length), static_cast<float>(v.y / length), static_cast<float>(v.z / length));
}

// Angle between two unit normals, signed by the bond they turn around.
double signedAngle(const Point& n1, const Point& n2, const Point& bond) {
    // Rounding can push the dot product of two unit vectors just past 1 or -1, where acos returns
    // NaN.
    const double cosine = std::max(-1.0, std::min(1.0, dot(n1, n2)));
    double angle = std::acos(cosine) * 180.0 / BALL::Constants::PI;
    // The angle is positive when n1 × n2 points along the bond, negative when against it.
    if (dot(n1 % n2, bond) < 0.0) angle = -angle;
    return angle;
}

// One integer the way "%d" reads it, without its overflow: leading white
// space and a sign accepted, clamped to the int range.  False without digits.
bool readInt(const char*& p, int& value) {
    char* end = nullptr;
    long v = std::strtol(p, &end, 10);
    if (end == p) return false;
    p = end;
    // A token such as "99999999999" is clamped to INT_MAX instead of wrapping.
    value = static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, v)));
    return true;
}

bool equalsIgnoringCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

}  // namespace

double DihedralAngle(const Point& a, const Point& b, const Point& c, const Point& d) {
    // P is the normal of plane b-c-d, Q lies in that plane at right angles to the bond, and R is
    // the normal of plane a-b-c. x and y are R's parts along P and Q. For a=(0,1,0), b=(0,0,0),
    // c=(1,0,0) and d=(1,1,0), P=(0,0,-1), Q=(0,-1,0) and R=(0,0,-1), so x=1, y=0 and the angle is
    // 0 (cis); with d=(1,-1,0), x=-1 and it is 180.
    const Point v = b - c;
    const Point t = d - c;
    const Point s = a - b;
    const Point P = v % t;
    const double pp = dot(P, P);
    if (pp <= 0.0) return kUndefinedDihedral;
    const Point Q = v % P;
    const double qq = dot(Q, Q);
    if (qq <= 0.0) return kUndefinedDihedral;
    const Point R = v % s;
    const double x = dot(P, R) / std::sqrt(pp);
    const double y = dot(R, Q) / std::sqrt(qq);
    // Both vanish when R is zero, that is when a, b and c are collinear.
    if (x == 0.0 && y == 0.0) return kUndefinedDihedral;
    return std::atan2(y, x) * 180.0 / 3.14159265358979;
}

std::pair<double, double> CalculateTorsionAngles(_BasicAtomTriple& previous, _BasicAtomTriple& current,
                                                 _BasicAtomTriple& next) {
    // D0 to D3 are the bonds C(previous)→N→CA→C→N(next). N1, N2 and N3 are the normals of the
    // three planes along them. phi is the turn from N1 to N2 about the N-CA bond, and psi the turn
    // from N2 to N3 about CA-C.
    const Point D0 = current.N.getPosition() - previous.C.getPosition();
    const Point D1 = current.CA.getPosition() - current.N.getPosition();
    const Point D2 = current.C.getPosition() - current.CA.getPosition();
    const Point D3 = next.N.getPosition() - current.C.getPosition();
    const Point N1 = D0 % D1;
    const Point N2 = D1 % D2;
    const Point N3 = D2 % D3;
    if (isNearlyZero(N1) || isNearlyZero(N2) || isNearlyZero(N3)) {
        std::cerr << "illegal positions!" << std::endl;
        // This -360 pair is a different marker from DihedralAngle's 360.
        return std::make_pair(-360.0, -360.0);
    }
    const Point u1 = unit(N1), u2 = unit(N2), u3 = unit(N3);
    return std::make_pair(signedAngle(u1, u2, D1), signedAngle(u2, u3, D2));
}

int ParseField(const char* text, std::vector<std::pair<int, int>>& ranges) {
    if (text == nullptr || *text == '\0') {
        std::cerr << "WARNING: field is empty, something might be wrong!" << std::endl;
        return 0;
    }
    // Because every character is checked first, a rejected text appends nothing, and letters never
    // reach the case-blind tokenizer.
    for (const char* p = text; *p; ++p) {
        const unsigned char ch = static_cast<unsigned char>(*p);
        if (!std::isdigit(ch) && ch != ',' && ch != '-' && !std::isspace(ch)) {
            std::cerr << "field contains illegal character, it can contain only digits and , -\n";
            return 0;
        }
    }
    // Ranges are separated by commas or white space: "1-5, 8 10-12".
    StringTokenizer tokens(text, ", \t\n\r\f\v");
    while (const char* token = tokens.getNextToken()) {
        // Read as "%d-%d": a number, a hyphen right after it, a second number.
        const char* p = token;
        int first = 0, last = 0;
        // A token with no leading number, such as a lone "-", is skipped.
        if (!readInt(p, first)) continue;
        if (*p == '-') {
            ++p;
            // readInt accepts a sign, so "5--3" gives (5,-3).
            if (readInt(p, last)) {
                ranges.push_back(std::make_pair(first, last));
                continue;
            }
        }
        // Anything after the first number other than "-n" is dropped: "5-" gives (5,5) and "7-8-9"
        // gives (7,8).
        ranges.push_back(std::make_pair(first, first));
    }
    return 1;
}

bool BackBoneAtom(const BALL::Atom& atom) {
    const std::string name = atom.getName();
    // The whole name must match, so "ca" is backbone but "CA1" is not.
    for (const char* backbone : {"C", "CA", "N", "O", "CB"})
        if (equalsIgnoringCase(name, backbone)) return true;
    return false;
}

bool SideChainAtom(const BALL::Atom& atom) {
    const std::string name = atom.getName();
    // CB counts as backbone and so is never a side-chain atom.
    if (name.empty() || BackBoneAtom(atom)) return false;
    // Only an upper-case 'H' is checked, so "HG" and "1HB" are hydrogens here while "hg" is a
    // side-chain atom.
    if (name[0] == 'H') return false;
    if (name.size() >= 2 && std::isdigit(static_cast<unsigned char>(name[0])) && name[1] == 'H') return false;
    return true;
}

void WritePositions(BALL::Residue& residue) {
    for (BALL::AtomIterator it = residue.beginAtom(); +it; ++it) {
        // Atoms that fail both tests, the hydrogens and unnamed atoms, are not listed.
        if (!SideChainAtom(*it) && !BackBoneAtom(*it)) continue;
        const BALL::Vector3& p = it->getPosition();
        std::cout << it->getName() << "\t(" << p.x << " " << p.y << " " << p.z << ")"
                  << "\t radius=" << it->getRadius() << std::endl;
    }
}
