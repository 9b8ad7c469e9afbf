// Torsion angles and atom classification on the molecular kernel's atoms.
// DihedralAngle serves the hydrogen-bond geometry; the rest is a small
// toolbox for scripts and diagnostics.
#pragma once

#include <utility>
#include <vector>

#include <BALL/KERNEL/atom.h>
#include <BALL/KERNEL/residue.h>
#include <BALL/MATHS/vector3.h>

// Backbone atoms of one residue, in the order CA, C, N.
struct _BasicAtomTriple {
    BALL::Atom& CA;
    BALL::Atom& C;
    BALL::Atom& N;
};

// Value DihedralAngle returns for a chain without a defined torsion.
constexpr double kUndefinedDihedral = 360.0;

// Signed torsion angle of a-b-c-d in degrees (-180..180; 0 cis, 180 trans),
// or 360 when a, b, c or b, c, d are collinear or b equals c.
double DihedralAngle(const BALL::TVector3<float>& a, const BALL::TVector3<float>& b,
                     const BALL::TVector3<float>& c, const BALL::TVector3<float>& d);

// Backbone (phi, psi) of `current` in degrees, from C of `previous` and N of
// `next`; (-360, -360) with "illegal positions!" on standard error when
// three consecutive backbone atoms leave a plane undefined.
std::pair<double, double> CalculateTorsionAngles(_BasicAtomTriple& previous, _BasicAtomTriple& current,
                                                 _BasicAtomTriple& next);

// Parses residue ranges such as "3-10, 15 20-22" into (first, last) pairs
// (a single number n gives (n, n)).  Returns 0 with a warning on standard
// error for an empty text or one holding anything but digits, ',', '-' and
// white space (nothing is appended then); 1 otherwise.
int ParseField(const char* text, std::vector<std::pair<int, int>>& ranges);

// C, CA, N, O or CB, compared without regard to case.
bool BackBoneAtom(const BALL::Atom& atom);
// Any named atom that is neither a backbone atom nor a hydrogen ("H...",
// or a digit followed by "H").
bool SideChainAtom(const BALL::Atom& atom);

// Lists the residue's backbone and side-chain atoms on standard output:
// name, tab, "(x y z)", "\t radius=" and the radius.
void WritePositions(BALL::Residue& residue);
