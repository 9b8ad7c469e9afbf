// BBQ backbone builder (rebuilds C, O, N and CB from the CA trace with the
// nearest template of a fragment library), plus two helpers that live in
// this class for historical reasons and need neither the library nor ANN:
// the atom distance used by many terms and the directory scan for decoys.
#pragma once

#include <string>
#include <vector>

#include "records.h"

class BBQ {
public:
    explicit BBQ(const std::string& libraryFile);
    ~BBQ();
    BBQ(const BBQ&) = delete;
    BBQ& operator=(const BBQ&) = delete;

    // True when the library held at least one usable template.
    bool loaded() const { return loaded_; }
    // Rebuilds the backbone of every residue in place.
    void generate(std::vector<RESIDUE>& residues);

    // Euclidean distance between two atoms.
    static double dist(const ATOM& a, const ATOM& b);

    // Appends every entry of `directory` whose name contains `pattern`, in
    // the order the system lists them.  Returns 1 when `names` is non-empty
    // afterwards, 0 otherwise, and -1 (after a message naming the directory)
    // when the directory cannot be opened.
    static int lookup(std::vector<std::string>& names, const std::string& directory,
                      const std::string& pattern);

private:
    bool loaded_ = false;
};
