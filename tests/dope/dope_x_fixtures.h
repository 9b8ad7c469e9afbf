// Builders shared by the DopeX tests: configuration lines, residues of a
// chosen geometry, and the DopeX term's energy recomputed the plain way.
#pragma once

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "bbq.h"
#include "completion.h"
#include "dope_fixtures.h"
#include "pdb_reader.h"
#include "records.h"
#include "scoring_by_dope_x.h"
#include "test_support.h"

namespace dope_x_fixtures {

struct Point {
    double x, y, z;
};

inline Point operator+(Point a, Point b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Point operator-(Point a, Point b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point operator*(double s, Point a) { return {s * a.x, s * a.y, s * a.z}; }

// Unit vector in the xy plane at `degrees` from the x axis.
inline Point inPlane(double degrees) {
    const double r = degrees * M_PI / 180.0;
    return {std::cos(r), std::sin(r), 0.0};
}

inline std::string tableFileLine(int table, const std::string& path) {
    return std::string(DopeX::kTableNames[table]) + " parameter file = " + path + "\n";
}

inline std::string coefficientLine(int table, double coefficient) {
    return std::string(DopeX::kTableNames[table]) + " coefficient = " + std::to_string(coefficient) + "\n";
}

// A residue whose CB lies 1.5 A from its CA along `sideChain` and whose
// C - N vector (1.4 A) points along `backbone`; O and HN sit beside C and N.
inline RESIDUE oriented(const std::string& name, Point ca, Point sideChain, Point backbone, int seq = 0) {
    const Point n = ca - 0.7 * backbone, c = ca + 0.7 * backbone, cb = ca + 1.5 * sideChain;
    const Point o = c + Point{0, 0, 1.2}, hn = n + Point{0, 0, -1.0};
    return dope_fixtures::residue(name,
                                  {{"N", n.x, n.y, n.z},
                                   {"CA", ca.x, ca.y, ca.z},
                                   {"C", c.x, c.y, c.z},
                                   {"O", o.x, o.y, o.z},
                                   {"CB", cb.x, cb.y, cb.z},
                                   {"HN", hn.x, hn.y, hn.z}},
                                  seq);
}

// The DopeX term's energy as the description states it, pair by pair and
// atom by atom, with the term's own pair classes.
inline double referenceEnergy(ScoringByDopeX& term, const std::string& sequence, const std::string& ss,
                              const std::vector<RESIDUE>& residues) {
    term.CalculateBurial(sequence, residues);
    const std::size_t n = residues.size();
    const auto ssCode = [&](std::size_t k) {
        if (k >= n) return -1;
        return k < ss.size() ? DopeX::SecondaryStructureCode(ss[k]) : 2;
    };
    const auto espFlag = [&](std::size_t k) {
        const std::string letters = "ARNDCQEGHILKMFPSTWYV";
        const std::size_t type = k < sequence.size() ? letters.find(sequence[k]) : std::string::npos;
        return type == std::string::npos ? 0 : term.dopeX.espRows[type][1];
    };
    const auto letter = [&](std::size_t k) { return k < sequence.size() ? std::string(1, sequence[k]) : ""; };
    double total = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        double partial = 0.0;
        for (std::size_t j = i + 1; j < n; ++j) {
            const int sep = static_cast<int>(j - i);
            if (sep < term.minChainDistance || sep > term.maxChainDistance) continue;
            const int orientation = term.cabOrientation(i, j), direction = term.pairDirection(i, j);
            for (const ATOM& a : residues[i].arrAtoms)
                for (const ATOM& b : residues[j].arrAtoms) {
                    if (a.name == "HN" || b.name == "HN" || a.name == "SG" || b.name == "SG") continue;
                    const double d = BBQ::dist(a, b);
                    double e = term.dopeX.calcAtomDOPE(letter(i), a.name, letter(j), b.name, d, sep, orientation,
                                                       direction, ssCode(i), ssCode(i + 1), ssCode(i + 2),
                                                       ssCode(i + 3), ssCode(j));
                    bool accepted = true;
                    if (term.minimizeCBCBOnly) {
                        if (a.name == "CB" && b.name == "CB" && sep > 4) {
                            accepted = e > 1.0 || e < 0.0;
                            if (e < 0.0 && sep >= term.minCBCBDistance && orientation == 1 && espFlag(i) == 1 &&
                                espFlag(j) == 1)
                                e *= term.cbcbCoefficient;
                        } else {
                            accepted = e > 3.0;
                        }
                    }
                    if (accepted && d < 15.0) partial += e;
                }
        }
        total += partial;
    }
    return total * term.energyCoefficient;
}

// Tables over ten residue letters and the atoms CA, CB, O with a repulsive
// wall, an attractive well and values that reach every branch of the pair
// rule; per-table coefficients; an ESP file with some types taking part.
// zeroTail > 0: the last zeroTail - (0 .. 4) bins of each record are 0,
// the count varying from record to record.
inline std::string realConfig(const testing_support::TempDir& dir, const std::string& extra, int zeroTail = 0) {
    const std::string letters = "AGCKRFYNPT";
    const char* atoms[3] = {"CA", "CB", "O"};
    std::string config = "Number of bins = 30\n" + extra;
    for (int t = 0; t < DopeX::kTables; ++t) {
        std::string records;
        for (std::size_t r1 = 0; r1 < letters.size(); ++r1)
            for (std::size_t r2 = 0; r2 < letters.size(); ++r2)
                for (int a1 = 0; a1 < 3; ++a1)
                    for (int a2 = 0; a2 < 3; ++a2)
                        records += dope_fixtures::record(
                            std::string(1, letters[r1]), atoms[a1], std::string(1, letters[r2]), atoms[a2],
                            dope_fixtures::bins(30, [&](int k) {
                                const int tail =
                                    zeroTail > 0 ? zeroTail - static_cast<int>((r1 + a1 + 2 * a2 + t) % 5) : 0;
                                if (k >= 30 - tail) return 0.0;
                                const double well = 1.0 + 0.1 * (r1 + r2) + 0.05 * t;
                                return 5.0 * std::exp(-0.5 * (k - 5) * (k - 5)) -
                                       well * std::exp(-((k - 12) / 4.0) * ((k - 12) / 4.0)) + 0.3 * a1 - 0.2 * a2;
                            }));
        config += tableFileLine(t, dir.write("real" + std::to_string(t) + ".par", records));
        config += coefficientLine(t, 0.5 + 0.1 * t);
    }
    std::string esp;
    for (int r = 0; r < 20; ++r)
        esp += std::to_string(r % 4) + " " + std::to_string(r % 2) + " " + std::to_string(1 + r % 3) + "\n";
    return config + "ESP file = " + dir.write("esp.par", esp) + "\n";
}

// A PDB file read and completed as the decoy loop does it; `ss` is padded
// with blanks to the residue count.
inline std::vector<RESIDUE> completedStructure(const std::string& path, std::string& seq, std::string& ss) {
    std::vector<RESIDUE> residues;
    testing_support::CapturedStreams quiet;
    GetConformation(path, residues);
    AddHN2backbone(residues, path, seq, ss, 0, nullptr);
    return residues;
}

// BPTI's strands 16-25 and 28-36 and helix 47-56, from its HELIX and SHEET records.
inline std::string bptiStructure() {
    std::string ss(58, 'C');
    for (int k = 15; k < 25; ++k) ss[k] = 'E';
    for (int k = 27; k < 36; ++k) ss[k] = 'E';
    for (int k = 46; k < 56; ++k) ss[k] = 'H';
    return ss;
}

}  // namespace dope_x_fixtures
