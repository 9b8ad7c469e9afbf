// Test support for the dDFIRE potential: writes "amino.dat", "dfire.1" and
// "dDFIRE.cfg" from small count tables held in memory, and works out the
// energies those counts stand for with the formulas written out again here.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ddfire.h"
#include "test_support.h"
#include "vund_molecule.h"

namespace dfire_fixtures {

constexpr int kBins = 30;
constexpr int kAngles = 6;

// One atom record of "amino.dat".
struct AminoRecord {
    std::string residue, atom;
    int newKind;  // 0 starts a new kind
    int polar;    // > 0: polar
};

// Observed counts, indexed the way the file lists them.
struct CountTables {
    int nkind = 0;
    int npolar = 0;
    std::vector<AminoRecord> records;
    std::vector<double> pairs;       // [b][a][c]
    std::vector<long> atomVector;    // [b][p][c][t]
    std::vector<long> vectorVector;  // [b][p][q][t]
    std::map<std::string, std::string> weights;  // dDFIRE.cfg lines key=value
    bool withOrientation = true;

    CountTables(int kinds, int polars)
        : nkind(kinds),
          npolar(polars),
          pairs(static_cast<std::size_t>(kBins) * kinds * kinds, 0.0),
          atomVector(static_cast<std::size_t>(kBins) * polars * kinds * kAngles, 0),
          vectorVector(static_cast<std::size_t>(kBins) * polars * polars * kAngles, 0) {}

    double& pair(int a, int c, int b) { return pairs[(static_cast<std::size_t>(b) * nkind + a) * nkind + c]; }
    long& av(int p, int c, int b, int t) {
        return atomVector[((static_cast<std::size_t>(b) * npolar + p) * nkind + c) * kAngles + t];
    }
    long& vv(int p, int q, int b, int t) {
        return vectorVector[((static_cast<std::size_t>(b) * npolar + p) * npolar + q) * kAngles + t];
    }

    std::string aminoDat() const {
        std::ostringstream out;
        out << "title line of the atom kinds\n";
        for (const AminoRecord& r : records)
            out << "ATOM " << r.residue << " " << r.atom << " " << r.newKind << " " << r.polar << "\n";
        out << "END\n";
        return out.str();
    }

    std::string dfire1() const {
        std::ostringstream out;
        out.precision(17);
        for (int b = 0; b < kBins; ++b) {
            out << "bin " << b << ": counts\n";
            for (int a = 0; a < nkind; ++a) {
                for (int c = 0; c < nkind; ++c)
                    out << (c ? " " : "") << pairs[(static_cast<std::size_t>(b) * nkind + a) * nkind + c];
                out << "\n";
            }
        }
        out << "Nobs0: totals\n";
        for (int b = 0; b < kBins; ++b) {
            for (int c = 0; c < nkind; ++c) out << (c ? " " : "") << 1;
            out << "\n";
        }
        if (!withOrientation) return out.str();
        out << "atom-vector counts\n";
        for (int b = 0; b < kBins; ++b) {
            out << "bin " << b << "\n";
            for (int p = 0; p < npolar; ++p) {
                for (int k = 0; k < nkind * kAngles; ++k)
                    out << (k ? " " : "") << atomVector[(static_cast<std::size_t>(b) * npolar + p) * nkind * kAngles + k];
                out << "\n";
            }
        }
        out << "vector-vector counts\n";
        for (int b = 0; b < kBins; ++b) {
            out << "bin " << b << "\n";
            for (int p = 0; p < npolar; ++p) {
                for (int k = 0; k < npolar * kAngles; ++k)
                    out << (k ? " " : "") << vectorVector[(static_cast<std::size_t>(b) * npolar + p) * npolar * kAngles + k];
                out << "\n";
            }
        }
        return out.str();
    }

    std::string config() const {
        std::string text;
        for (const auto& kv : weights) text += kv.first + "=" + kv.second + "\n";
        return text;
    }

    // Writes the three files into `dir`/config/.
    void write(const testing_support::TempDir& dir) const {
        dir.write("config/amino.dat", aminoDat());
        dir.write("config/dfire.1", dfire1());
        if (!weights.empty()) dir.write("config/dDFIRE.cfg", config());
    }
};

// Energy of a pair count against the same pair's bin-29 count, as the
// potential defines it: -0.01 ln(N_b / ((r_b / r_29)^1.61 N_29)), at most 0.1,
// and 0.1 for a zero count.
inline double pairEnergy(double count, double reference, int bin) {
    if (count == 0.0) return 0.1;
    const double rb = (bin + 0.5) * 0.5, r29 = 29.5 * 0.5;
    return std::min(-0.01 * std::log(count / (std::pow(rb / r29, 1.61) * reference)), 0.1);
}

// Orientation energy of angle bin t of six counts: -0.01 ln(count / mean),
// 0.1 for a zero count, and never above 0.02.
inline double angleEnergy(const long* counts, int t) {
    double mean = 0.0;
    for (int k = 0; k < kAngles; ++k) mean += static_cast<double>(counts[k]);
    mean /= kAngles;
    const double e = counts[t] <= 0 ? 0.1 : std::min(-0.01 * std::log(counts[t] / mean), 0.1);
    return std::min(e, 0.02);
}

// The 20 residue types with their heavy atoms in topology order.
inline const std::vector<std::pair<std::string, std::vector<std::string>>>& residueAtoms() {
    static const std::vector<std::pair<std::string, std::vector<std::string>>> table = {
        {"ALA", {"N", "CA", "C", "O", "CB"}},
        {"CYS", {"N", "CA", "C", "O", "CB", "SG"}},
        {"ASP", {"N", "CA", "C", "O", "CB", "CG", "OD1", "OD2"}},
        {"GLU", {"N", "CA", "C", "O", "CB", "CG", "CD", "OE1", "OE2"}},
        {"PHE", {"N", "CA", "C", "O", "CB", "CG", "CD1", "CD2", "CE1", "CE2", "CZ"}},
        {"GLY", {"N", "CA", "C", "O"}},
        {"HIS", {"N", "CA", "C", "O", "CB", "CG", "ND1", "CD2", "CE1", "NE2"}},
        {"ILE", {"N", "CA", "C", "O", "CB", "CG1", "CG2", "CD1"}},
        {"LYS", {"N", "CA", "C", "O", "CB", "CG", "CD", "CE", "NZ"}},
        {"LEU", {"N", "CA", "C", "O", "CB", "CG", "CD1", "CD2"}},
        {"MET", {"N", "CA", "C", "O", "CB", "CG", "SD", "CE"}},
        {"ASN", {"N", "CA", "C", "O", "CB", "CG", "OD1", "ND2"}},
        {"PRO", {"N", "CA", "C", "O", "CB", "CG", "CD"}},
        {"GLN", {"N", "CA", "C", "O", "CB", "CG", "CD", "OE1", "NE2"}},
        {"ARG", {"N", "CA", "C", "O", "CB", "CG", "CD", "NE", "CZ", "NH1", "NH2"}},
        {"SER", {"N", "CA", "C", "O", "CB", "OG"}},
        {"THR", {"N", "CA", "C", "O", "CB", "OG1", "CG2"}},
        {"VAL", {"N", "CA", "C", "O", "CB", "CG1", "CG2"}},
        {"TRP", {"N", "CA", "C", "O", "CB", "CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"}},
        {"TYR", {"N", "CA", "C", "O", "CB", "CG", "CD1", "CD2", "CE1", "CE2", "CZ", "OH"}},
    };
    return table;
}

// Kinds by atom name: 0 N, 1 CA, 2 C, 3 O, 4 CB, 5 any other atom; polar
// types 0 (N) and 1 (O).  Every atom type of every residue is listed, so
// none is left with the default kind 0 and polar type 0.
inline int kindOfName(const std::string& atom) {
    static const char* names[] = {"N", "CA", "C", "O", "CB"};
    for (int k = 0; k < 5; ++k)
        if (atom == names[k]) return k;
    return 5;
}
inline int polarOfName(const std::string& atom) { return atom == "N" ? 0 : atom == "O" ? 1 : -1; }

inline std::vector<AminoRecord> recordsByAtomName() {
    std::vector<AminoRecord> out;
    for (int kind = 0; kind < 6; ++kind) {
        bool first = true;
        for (const auto& residue : residueAtoms())
            for (const std::string& atom : residue.second) {
                if (kindOfName(atom) != kind) continue;
                out.push_back(AminoRecord{residue.first, atom, first ? 0 : 1, polarOfName(atom) >= 0 ? 1 : 0});
                first = false;
            }
    }
    return out;
}

// Six kinds by atom name with counts that vary smoothly with the kinds, the
// distance bin and the angle bin, none zero except below 1 A.
inline CountTables countsByAtomName() {
    CountTables t(6, 2);
    t.records = recordsByAtomName();
    for (int b = 0; b < kBins; ++b)
        for (int a = 0; a < 6; ++a)
            for (int c = 0; c < 6; ++c)
                t.pair(a, c, b) = b < 2 ? 0.0 : 50.0 + 7.0 * a + 3.0 * c + 40.0 * std::sin(0.4 * b + a);
    for (int b = 0; b < kBins; ++b)
        for (int p = 0; p < 2; ++p) {
            for (int c = 0; c < 6; ++c)
                for (int k = 0; k < kAngles; ++k) t.av(p, c, b, k) = b < 2 ? 0 : 20 + ((p + 2 * c + 3 * k + b) % 7) * 9;
            for (int q = 0; q < 2; ++q)
                for (int k = 0; k < kAngles; ++k)
                    t.vv(p, q, b, k) = b < 2 ? 0 : 15 + ((std::min(p, q) + 3 * std::max(p, q) + 2 * k + b) % 5) * 11;
        }
    return t;
}

// Index of the named atom of residue r, -1 when it has none.
inline int atomIndex(const VundProtein& p, int r, const std::string& name) {
    for (int i = p.residueFirstAtom[r]; i < p.residueFirstAtom[r + 1]; ++i)
        if (p.atoms[i].name == name) return i;
    return -1;
}

// A dDFIRE loaded from count tables written into a fresh directory; what
// loading wrote on standard error is kept.
struct LoadedPotential {
    testing_support::TempDir dir;
    dDFIRE potential;
    std::string err;

    explicit LoadedPotential(const CountTables& tables, bool symmetrise = true) {
        tables.write(dir);
        potential.dataDir = dir.path() + "/config/";
        testing_support::CapturedStreams captured;
        potential.Init(symmetrise, tables.withOrientation);
        err = captured.err();
    }
};

}  // namespace dfire_fixtures
