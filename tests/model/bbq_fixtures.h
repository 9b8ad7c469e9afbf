// Vector arithmetic and PDB reading shared by the BBQ tests.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "pdb_reader.h"
#include "records.h"
#include "test_support.h"

namespace bbq_fixtures {

struct V {
    double x, y, z;
};
inline V operator-(V a, V b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline V operator*(double k, V a) { return {k * a.x, k * a.y, k * a.z}; }
// The dot product.
inline double operator*(V a, V b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double dot(V a, V b) { return a * b; }
inline V cross(V a, V b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline double length(V a) { return std::sqrt(a * a); }
inline V unit(V a) { return (1.0 / length(a)) * a; }
inline V pos(const ATOM& a) { return {a.x, a.y, a.z}; }

// The structure of a PDB file, as the PDB reader gives it (quietly).
inline std::vector<RESIDUE> readPDB(const std::string& path) {
    std::vector<RESIDUE> residues;
    testing_support::CapturedStreams quiet;
    GetConformation(path, residues);
    return residues;
}

}  // namespace bbq_fixtures
