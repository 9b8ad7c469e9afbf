// CA neighbour counts and chain size shared by the ESP and NewESP burial
// terms.  The CA coordinates are taken out of the residue records once per
// decoy.  An entry without a CA (a gap placeholder) is nobody's neighbour
// and stays out of the chain size: counted as a point at the origin it
// would make the size of every chain numbered from 22 (21 placeholders)
// that of the distance between the chain and the origin, and its energy 0.
#pragma once

#include <cstddef>
#include <vector>

#include "geometry.h"
#include "records.h"

class ESPCAContacts {
public:
    // CA atoms within this distance (A, inclusive) are neighbours.
    static constexpr double kNeighbourReach = 8.5;

    explicit ESPCAContacts(const std::vector<RESIDUE>& residues);

    std::size_t size() const { return present_.size(); }
    // False for an entry without a CA.
    bool present(std::size_t i) const { return present_[i] != 0; }
    // Radius of gyration of the CA atoms present (ScoringFunction::CalculateRadius);
    // not a number with fewer than two.
    double radius();
    // Entries k at least two positions from i (either side) whose CA is
    // present and at most kNeighbourReach from the CA of i.
    int neighbours(std::size_t i) const;

private:
    std::vector<Vec3f> points_;
    std::vector<double> xyz_;
    std::vector<char> present_;
};
