// BBQ backbone builder (rebuilds C, O, N and CB from the CA trace with the
// nearest template of a fragment library), plus two helpers that live in
// this class for historical reasons and need neither the library nor ANN:
// the atom distance used by many terms and the directory scan for decoys.
//
// A window of four consecutive CA atoms is described by three distances in
// 0.2 A bins (d13, d02 and d03, the last signed by the window's handedness);
// the library template nearest to those bins (exact kd-tree search of ANN)
// gives the atoms of the window's second residue in the window's local frame.
#pragma once

#include <cmath>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include "records.h"

class ANNkd_tree;

class BBQ {
public:
    // Reads the template library "key label x y z label x y z label x y z
    // label x y z count" (C, O, N of the next residue, CB) and builds the
    // search tree.  Records whose key does not unpack to bins that pack back
    // to the same key are skipped with a warning; a missing file gives an
    // empty library (see loaded()).
    explicit BBQ(const std::string& libraryFile);
    ~BBQ();
    BBQ(const BBQ&) = delete;
    BBQ& operator=(const BBQ&) = delete;

    // True when the library held at least one usable template.
    bool loaded() const { return templateCount > 0; }
    // Rebuilds C, O, N and CB of every residue in place from the CA trace,
    // adding those the residue lacks; the amide hydrogens a rebuilt residue
    // read from its file (HN, NH) are removed with the backbone they were
    // bound to.  Each run of consecutive residues with
    // a CA is rebuilt as a chain of its own (a numbering gap or a residue
    // without CA ends one; after the latter, the next run's first residue
    // keeps the N it read); runs of fewer than three residues, and any
    // structure while no template is loaded, are left unchanged.
    void generate(std::vector<RESIDUE>& residues);

    // The four-CA window of residue i (mirrored positions at the chain ends);
    // false, the window untouched, when a residue it needs has no CA.
    bool getSeg(ATOM window[4], int i, const std::vector<RESIDUE>& residues);
    // Key of the template nearest to the window; -1 when the search finds
    // nothing (non-finite coordinates).
    int calc_index(const ATOM window[4]);
    // Local frame of window[0..2] into axisX/Y/Z and rotationRows.
    void buildLCS(const ATOM window[4]);
    // Rotates a local position into the global frame (no translation).
    ATOM calc_global_position(const ATOM& local) const;

    // Key packing of the bins: (a - 20) + 64 (b - 20) + 4096 c, with
    // c = d - 20 for d >= 0 and c = 108 - d for d < 0.
    static int key(int a, int b, int d);
    // The reverse; false for a key that is negative or does not pack back
    // to itself (c = 101..108 unpack to d = 7..0, which pack to other keys).
    static bool unpackKey(int key, int& a, int& b, int& d);

    // Euclidean distance between two atoms (inline: the RIVO conditional
    // sum takes it for millions of atom pairs a run).
    static double dist(const ATOM& a, const ATOM& b) {
        const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    // Vector helpers treating an ATOM as its x, y, z.
    static double innerProduct(const ATOM& a, const ATOM& b);
    static ATOM crossProduct(const ATOM& a, const ATOM& b);
    static void normalize(ATOM& a);

    // Appends every entry of `directory` whose name contains `pattern`, in
    // the order the system lists them.  Returns 1 when `names` is non-empty
    // afterwards, 0 otherwise, and -1 (after a message naming the directory)
    // when the directory cannot be opened.
    static int lookup(std::vector<std::string>& names, const std::string& directory,
                      const std::string& pattern);

    int templateCount = 0;
    double** templatePoints = nullptr;  // bins (a, b, d) of each template, in file order
    double* queryPoint = nullptr;
    int* nearestIndex = nullptr;
    double* nearestDistance = nullptr;
    ANNkd_tree* searchTree = nullptr;
    int neighbourCount = 1;
    int dimension = 3;
    double searchError = 0.0;
    int pointCapacity = 0;
    // One residue per template: CA at the origin, C, O, CB and N in local
    // coordinates; seq = key, freq = the record's count.
    std::vector<RESIDUE> templates;
    // Template of each key read; a later record with the same key wins.
    std::unordered_map<int, int> keyToTemplate;
    ATOM axisX, axisY, axisZ;
    ATOM rotationRows[3];
    std::string dataFile;

private:
    // generate for one run of residues that all have a CA (three or more);
    // keepFirstN: its first residue keeps the N it read (the run follows a
    // residue without CA, not a chain start or a gap).
    void generatePiece(std::vector<RESIDUE>& residues, bool keepFirstN);
    void readLibrary(std::istream& in);
    void buildTree();
};
