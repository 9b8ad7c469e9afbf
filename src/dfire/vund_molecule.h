// The all-atom molecule model that the dDFIRE potential scores.
//
// VundAtom is one atom; VundProtein holds residues and their atoms, built
// residue by residue from the topology (every atom of a residue type is
// created, absent until its coordinates are given); VundMolecule adds the
// coordinate copies, symmetry operations, polar-atom direction vectors and
// the residue-pair cells the energy works on.
#pragma once

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "score_matrix.h"

class Protpl;
struct dDFIRETables;
struct Restype;
namespace dfire_scan {
struct ResidueAtoms;
}

// A three-component vector of doubles.
struct Xvec {
    double x = 0.0, y = 0.0, z = 0.0;
};

class VundAtom {
public:
    VundAtom() = default;
    VundAtom(int serial, int type, std::string name);

    // Inserts n into the sorted neighbour list; a neighbour listed twice
    // ends the program ("Duplicate neib: %d").
    void addneib(int n);
    // Places this atom from its three reference atoms and internal
    // coordinates; false (nothing changed) when a reference is absent or
    // outside `atoms`.
    bool xyzatm1(std::vector<VundAtom>& atoms);

    // Every field starts zeroed: an atom whose coordinates were never given
    // sits at the origin, and its reference atoms are "none".
    bool present = false;
    double xyz[3] = {0.0, 0.0, 0.0};
    std::string name;
    int type = -1;
    int serial = 0;
    // Sorted.  Held in the atom: four is the most bonds a heavy atom has,
    // and a heap list per atom (2,500 a decoy), allocated and freed, costs
    // some 3% of dDFIRE's instructions per decoy.
    boost::container::small_vector<int, 4> neighbours;
    int zAtoms[3] = {-1, -1, -1};
    int zChirality = 0;
    double zValues[3] = {0.0, 0.0, 0.0};
};

class VundProtein {
public:
    VundProtein() = default;
    // A protein read from the structure file at `path` (a file that cannot
    // be opened gives a warning and an empty protein).
    explicit VundProtein(const std::string& path);

    // Appends one residue with every atom of its topology, all absent;
    // false (nothing appended) for a name outside the topology.
    bool addRes(const std::string& name);
    // The form the scoring term uses: also records the residue's number,
    // its text, segment and chain.  Returns 1 whether or not the residue was
    // added; a rejected residue is reported and leaves residueCount as it was.
    int addRes(const std::string& name, int chain, int segment, int number);
    // Gives the coordinates of the named atom of the last residue added.
    // "OXT", "SG" and "HN" are ignored; "CD" of an isoleucine is its "CD1";
    // a C-terminal oxygen under a force-field name is O or OXT
    // (lastResidueAtom).
    bool initAtom(const std::string& name, double x, double y, double z);
    // Rebuilds every atom's neighbours from the topology bonds and the
    // peptide bond between consecutive residues (across gaps and chains).
    void initneib();

    // Structure files: atom records in fixed PDB columns (first model only).
    bool rdpdb(std::istream& in);
    // Places one atom from an atom record in the last residue added.
    bool initAtom(const std::string& record);
    // Writes the present atoms as atom records, residues numbered from 1 in
    // chain "A".
    void wrpdb(std::ostream& out) const;
    void wrpdb(const std::string& path) const;

    // Geometry on atom indices (see internal_coords.h).
    void xdiff(int i, int j, double* out) const;
    double distance2(int i, int j) const;
    double angle(int i, int j, int k) const;
    double torsion(int i, int j, int k, int l) const;

    // Internal coordinates and the residue template.
    void initAtomint(int i);
    void initAtomzcrd0(int i);
    void calAtomzcrd(int i);
    bool refill();
    void addCB_GLY(int r);
    int getReschi(int r, std::vector<int>& out) const;
    // The residue template, read on first use.
    Protpl& residueTemplateOrLoad();

    // Editing and checks.
    int findatom(int r, const std::string& name) const;
    void insertAtoms(int position, int count);
    void eraseAtoms(int position, int count);
    bool iscomplete() const;
    double calResclash(int r) const;

    // Residue template of the internal-coordinate operations; shared by
    // copies of the protein, released with the last of them.
    std::shared_ptr<Protpl> residueTemplate;
    std::string sourceName;
    int residueCount = 0;
    int atomCount = 0;
    std::vector<std::string> residueNames;
    std::vector<std::string> residueLabels;
    std::vector<int> residueTypes;
    std::vector<int> residueNumbers;
    std::vector<int> residueSegments;
    std::vector<int> residueChains;
    // residueCount + 1 entries once there is a residue: the first atom of
    // each residue, then atomCount.
    std::vector<int> residueFirstAtom;
    std::vector<int> recordAtoms;
    std::vector<int> atomResidue;
    std::vector<VundAtom> atoms;

private:
    // Atom range [first, end) of residue r.
    int firstAtom(int r) const { return residueFirstAtom[static_cast<std::size_t>(r)]; }
    int endAtom(int r) const { return residueFirstAtom[static_cast<std::size_t>(r) + 1]; }
    // Index of the named atom within residue r's range, -1 without message.
    int atomNamed(int r, const std::string& name) const;
    // True when residue r's atoms are the names of `topology`, in order.
    bool asTemplate(int r, const Restype& topology) const;
    // Exact (case-sensitive) search of the last residue for initAtom; a
    // C-terminal oxygen under a force-field name (OC1, OT1, O1 in an amino
    // acid) finds its O while that is absent, and OC2, OT2, O2 nothing
    // (heldAtomName, the readers' rule).  A later record of a name found
    // gives that atom its coordinates again, the residue's own O after OC1
    // among them.
    int lastResidueAtom(const std::string& name) const;
};

class VundMolecule {
public:
    static constexpr int kMaxSymmetryOps = 100;

    VundMolecule();
    // A molecule whose protein is read from the structure file at `path`;
    // the scored chain is taken from the fifth character of the path.
    explicit VundMolecule(const std::string& path);

    // Refreshes missing, coords and the box around the present atoms.
    void initcrd();
    // Fills opCoords with the atoms moved by symmetry operation `op` and
    // a, b, c lattice vectors; true when the copy lies wholly beyond
    // `cutoff` of the molecule on some axis.
    bool initcrd(int op, int a, int b, int c);

    // The energy (tables from the dDFIRE object that scores the molecule).
    // buildvec returns how many polar atoms it warned about.  The scans
    // take `shared`, the atoms they read, when the caller built them once
    // for both (after buildvec; score2 then leaves the vectors as they are).
    int buildvec(const dDFIRETables& tables);
    void score1(double* out, int start, const dDFIRETables& tables, const dfire_scan::ResidueAtoms* shared = nullptr);
    void score2(double* out, int start, const dDFIRETables& tables, const dfire_scan::ResidueAtoms* shared = nullptr);
    int angle2bin(double c) const;

    // Crystal symmetry from the remark and CRYST1 records that precede the
    // atom records; leaves the stream at the first "ATOM " line.  At most
    // kMaxSymmetryOps operations are kept.
    void initReplica(std::istream& in);
    // Reads the next binary trajectory frame into the atom coordinates;
    // false at the end of the stream or for a frame of another size.  A
    // frame that cannot be read whole ends the run ("Error traj file").
    bool rdtrj(std::istream& in);

    enum class Frame { Read, End, OtherSize };
    // The reader behind rdtrj: throws vund::DataError where rdtrj ends the run.
    Frame readTrajectoryFrame(std::istream& in);

    VundProtein protein;
    int scoredChain = 32;
    int symmetryCount = 0;
    double symmetryOps[kMaxSymmetryOps][3][4] = {};
    double cellVectors[3][3] = {};
    double boxMax[3] = {0.0, 0.0, 0.0};
    double boxMin[3] = {0.0, 0.0, 0.0};
    std::vector<Xvec> coords;
    std::vector<Xvec> opCoords;
    std::vector<Xvec> basePolarVectors;
    std::vector<Xvec> polarVectors;
    std::vector<int> polarIndex;
    std::vector<bool> missing;
    double cutoff = 15.0;
    double binCutoff = 15.0;
    // Residue-pair cells, residueCount x residueCount: what each residue
    // pair last scored, which a later scan from a later start adds again.
    // With keepCells false a scan from scratch (start 0) neither sizes nor
    // fills them: zeroing four 330 x 330 matrices per decoy costs a few per
    // cent of a whole run, for cells nobody reads when the molecule is
    // scored once.
    bool keepCells = true;
    bool keepsCells(int start) const { return keepCells || start != 0; }
    ScoreMatrix distanceCells;
    ScoreMatrix atomVectorCells;
    ScoreMatrix vectorAtomCells;
    ScoreMatrix vectorVectorCells;

private:
    bool cellRead_ = false;  // a CRYST1 record gave the unit cell
};
