// Internal coordinates of the molecule model: geometry on coordinate
// triples, the placement of an atom from three reference atoms, and the
// residue template that supplies ideal values.
//
// An atom's internal coordinates are its bond partner, angle partner and a
// third reference (VundAtom::zAtoms), a mode (zChirality: 0 when the third
// value is a torsion about the angle partner-bond partner axis, +1 or -1
// when it is a second bond angle, against the third reference, with that
// handedness) and the three values (bond length, bond angle, torsion or
// second angle; degrees).
#pragma once

#include <array>
#include <istream>
#include <string>
#include <vector>

namespace vund {

// Degrees per radian and pi.
extern const double PI;
extern const double radian;

// out = a - b.
void xdiff(const double* a, const double* b, double* out);
// |q - p|^2.
double distance2(const double* p, const double* q);
// The angle at q between p and r, in degrees; 0 when an arm has no length.
double angle(const double* p, const double* q, const double* r);
// The signed torsion p-q-r-s, -180 to 180; 0 when it is undefined.
double torsion(const double* p, const double* q, const double* r, const double* s);
// A position from up to three reference positions (a null pointer for one
// that is absent) and `values` in `mode`; 1 on success, 0 when the frame
// is degenerate (with its message on standard error).
int xyzatm(double* out, const double* a, const double* b, const double* c, const double* values, int chirality);

}  // namespace vund

// The residue template: ideal coordinates of whole residues, read from
// "template.pdb" in the directory named by $DATADIR.
class Protpl {
public:
    static constexpr int kMaxResidues = 25;
    static constexpr int kMaxAtoms = 500;

    // Reads $DATADIR/template.pdb (an unset variable reads as an empty
    // prefix); a file that cannot be opened gives a warning and an empty
    // template.  Too many residues or atoms end the run.
    Protpl();
    // Reads a template from a stream; throws vund::DataError where the
    // constructor above ends the run.
    Protpl(std::istream& in, const std::string& source);

    // Template atom of that residue and atom name (the first of each); a
    // name the template lacks ends the run with its message.
    int findatom_tpl(const std::string& residueName, const std::string& atomName) const;
    // Internal-coordinate values of template atom ids[0] against ids[1..3]
    // (-1 for none) into `out`; with a non-zero `chirality` the third value
    // is the angle to ids[3] and `chirality` takes the side of the torsion.
    void calint_tpl(const int* ids, int& chirality, double* out) const;

    int tplResidueCount = 0;
    int tplAtomCount = 0;
    std::vector<int> tplFirstAtom;  // per residue, then tplAtomCount
    std::vector<std::array<double, 3>> tplXyz;
    std::vector<std::string> tplAtomNames;
    std::vector<std::string> tplResidueNames;

private:
    void read(std::istream& in, const std::string& source);
};
