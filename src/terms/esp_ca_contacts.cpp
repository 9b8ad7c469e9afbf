/*
 * Pulls each residue's CA out of the records once, keeping float points for the radius of gyration
 * and double coordinates for the neighbour distances, with a presence flag per entry; radius and
 * neighbours then read only these copies.
 */
#include "esp_ca_contacts.h"

#include "scoring_function.h"

ESPCAContacts::ESPCAContacts(const std::vector<RESIDUE>& residues)
    : points_(residues.size(), Vec3f(0.0f, 0.0f, 0.0f)), xyz_(3 * residues.size(), 0.0),
      present_(residues.size(), 0) {
    for (std::size_t i = 0; i < residues.size(); ++i) {
        const ATOM* ca = residues[i].findAtom(AT_CA);
        if (!ca) continue;
        points_[i] = toVec3f(*ca);
        xyz_[3 * i] = ca->x;
        xyz_[3 * i + 1] = ca->y;
        xyz_[3 * i + 2] = ca->z;
        present_[i] = 1;
    }
}

double ESPCAContacts::radius() {
    std::vector<Vec3f> present;
    for (std::size_t i = 0; i < points_.size(); ++i)
        if (present_[i]) present.push_back(points_[i]);
    return ScoringFunction::CalculateRadius(present);
}

int ESPCAContacts::neighbours(std::size_t i) const {
    const double* a = &xyz_[3 * i];
    int count = 0;
    for (std::size_t k = 0; k < present_.size(); ++k) {
        // Skips k in i-1..i+1 without unsigned underflow: for i = 5 it skips 4, 5 and 6, for i = 0
        // it skips 0 and 1. The presence of i itself is not checked here, so callers test
        // present(i) first.
        if (!present_[k] || (k <= i + 1 && k + 1 >= i)) continue;  // |i - k| < 2
        const double* b = &xyz_[3 * k];
        const double dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
        if (withinDistance(dx * dx + dy * dy + dz * dz, kNeighbourReach)) ++count;
    }
    return count;
}
