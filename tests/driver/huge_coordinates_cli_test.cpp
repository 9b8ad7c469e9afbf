// A finite coordinate far beyond any structure (1.0e30) overflows the
// single-precision geometry: two CA atoms at 1.0e30 around a charged
// residue would make its side-chain centroid infinite and tarqe_electro
// print "Energy= nan", and tarqe_stiff "inf".  Such an atom is absent, as a
// non-finite one is, in every decoy format: the decoy scores as without
// that line, and one warning names the file and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::exampleFile;
using testing_support::pdbAtom;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

struct Atom {
    std::string residue;
    int number;
    std::string name;
    double x, y, z;
};

// Fourteen residues on a helix (CA 100 degrees apart, radius 2.3 A, rise
// 1.5 A) with charged residues among them, so that tarqe_electro has
// centroid pairs six or more apart.  Each residue has N, CA, C, O, CB and
// CG: the "plain" reader stores a residue at its fifth atom line, so with
// six lines one fewer still stores it (CG is read by no energy below).
std::vector<Atom> helixDecoy() {
    const char* names[] = {"LYS", "ALA", "GLU", "ALA", "ARG", "LYS", "ALA"};
    const struct {
        const char* name;
        double dx, dy, dz;
    } offsets[] = {{"N", -0.5, 1.2, -0.4}, {"CA", 0, 0, 0},      {"C", 1.1, 0.6, 0.5},
                   {"O", 1.4, 1.6, 1.0},   {"CB", -0.9, -1.1, 0.3}, {"CG", -1.6, -2.0, 0.9}};
    std::vector<Atom> atoms;
    for (int i = 0; i < 14; ++i) {
        const double angle = 100.0 * i * M_PI / 180.0;
        const double x = 2.3 * std::cos(angle), y = 2.3 * std::sin(angle), z = 1.5 * i;
        for (const auto& o : offsets) atoms.push_back({names[i % 7], i + 1, o.name, x + o.dx, y + o.dy, z + o.dz});
    }
    return atoms;
}

// A coordinate to write as 1.0e30: atom `index` (into the decoy's atoms),
// coordinate `axis` (0 x, 1 y, 2 z).
struct Huge {
    std::size_t index;
    int axis;
};

// The decoy in one format, without the atoms of `dropped` (indices into
// `atoms`) and with the coordinates of `huge` written as 1.0e30.  Returns
// the text; `lineOf` gets the 1-based line of each atom.
std::string writeDecoy(const std::string& format, const std::vector<Atom>& atoms, const std::vector<Huge>& huge,
                       const std::vector<std::size_t>& dropped, std::vector<int>& lineOf) {
    std::string text;
    int line = 0;
    lineOf.assign(atoms.size(), 0);
    for (std::size_t k = 0; k < atoms.size(); ++k) {
        const Atom& a = atoms[k];
        if (format == "plain" && (k == 0 || atoms[k - 1].number != a.number)) {
            text += a.residue + "\n";
            ++line;
        }
        if (std::find(dropped.begin(), dropped.end(), k) != dropped.end()) continue;
        lineOf[k] = ++line;
        if (format == "plain") {
            std::string fields[3] = {std::to_string(a.x), std::to_string(a.y), std::to_string(a.z)};
            for (const Huge& h : huge)
                if (h.index == k) fields[h.axis] = "1.0e30";
            text += a.name + " " + fields[0] + " " + fields[1] + " " + fields[2] + "\n";
        } else {
            // PDB and "simple" decoys share the fixed columns.
            std::string record = pdbAtom(static_cast<int>(k + 1), a.name, a.residue, 'A', a.number, a.x, a.y, a.z);
            for (const Huge& h : huge)
                if (h.index == k) record.replace(30 + 8 * h.axis, 8, "  1.0e30");
            text += record;
        }
    }
    return text;
}

std::size_t atomIndex(const std::vector<Atom>& atoms, int number, const std::string& name) {
    for (std::size_t k = 0; k < atoms.size(); ++k)
        if (atoms[k].number == number && atoms[k].name == name) return k;
    return atoms.size();
}

// The energy of a one-decoy run's result line, with the line's form checked.
double energyOf(const RunResult& r, const std::string& name) {
    const std::string head = name + " Energy= ";
    EXPECT_EQ(r.out.compare(0, head.size(), head), 0) << r.out << r.err.substr(0, 2000);
    EXPECT_EQ(countOccurrences(r.out, "\n"), 1u) << r.out;
    return r.out.size() > head.size() ? std::stod(r.out.substr(head.size())) : std::nan("");
}

TEST(HugeCoordinates, AnAtomAt1e30ScoresAsTheDecoyWithoutItsLineInEveryFormat) {
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    const std::vector<Atom> atoms = helixDecoy();
    const std::size_t ca5 = atomIndex(atoms, 5, "CA"), ca7 = atomIndex(atoms, 7, "CA"),
                      ca14 = atomIndex(atoms, 14, "CA"), c10 = atomIndex(atoms, 10, "C");
    const struct {
        const char* what;
        std::vector<Huge> huge;
        std::vector<int> caLost;  // residues whose CA is among them
        std::vector<const char*> energies;
        const char* firstAtom;  // the first huge atom's name and residue name,
        const char* firstResidue;  // as its warning names them
    } cases[] = {
        // The centroid of LYS 6 overflowed: "Energy= nan".
        {"CA atoms around a charged residue", {{ca5, 0}, {ca7, 1}}, {5, 7}, {"tarqe_electro", "dope"}, "CA", "ARG"},
        // The last bond overflowed: "Energy= inf".
        {"CA of the last residue", {{ca14, 2}}, {14}, {"tarqe_stiff"}, "CA", "ALA"},
        {"C mid-chain", {{c10, 0}}, {}, {"dope", "tarqe_stiff"}, "C", "GLU"},
    };
    for (const auto& c : cases) {
        for (const std::string format : {"pdb", "simple", "plain"}) {
            // A PDB residue whose CA is absent reads as missing from the
            // file (a gap): its whole residue goes from the reference.
            std::vector<std::size_t> reference;
            for (const Huge& h : c.huge) reference.push_back(h.index);
            if (format == "pdb")
                for (std::size_t k = 0; k < atoms.size(); ++k)
                    if (std::find(c.caLost.begin(), c.caLost.end(), atoms[k].number) != c.caLost.end())
                        reference.push_back(k);
            std::vector<int> lineOf, unused;
            dir.write("huge." + format, writeDecoy(format, atoms, c.huge, {}, lineOf));
            dir.write("without." + format, writeDecoy(format, atoms, {}, reference, unused));
            for (const char* energy : c.energies) {
                SCOPED_TRACE(std::string(c.what) + ": " + format + " " + energy);
                std::vector<std::string> args = {"-e", energy, "-s", "config/demo.horiz"};
                if (format != "pdb") args.insert(args.end(), {"-p", format});
                std::vector<std::string> withHuge = args, without = args;
                withHuge.push_back("huge." + format);
                without.push_back("without." + format);
                const RunResult h = runStrucscore(withHuge, dir.path()), w = runStrucscore(without, dir.path());
                EXPECT_EQ(h.status, 0) << h.err.substr(0, 2000);
                EXPECT_EQ(w.status, 0) << w.err.substr(0, 2000);
                const double eh = energyOf(h, "./huge." + format), ew = energyOf(w, "./without." + format);
                EXPECT_TRUE(std::isfinite(eh)) << h.out;
                EXPECT_NE(ew, 0.0) << w.out;
                EXPECT_EQ(eh, ew) << h.out << w.out;
                EXPECT_EQ(countOccurrences(h.err, "WARNING"), c.huge.size()) << h.err;
                EXPECT_EQ(countOccurrences(h.err, " has a coordinate of magnitude 100000 or more; treated as absent\n"),
                          c.huge.size())
                    << h.err;
                // A "plain" residue has no number; a PDB one has its chain.
                const std::size_t first = c.huge[0].index;
                std::string residue = c.firstResidue;
                if (format != "plain") residue += " " + std::to_string(atoms[first].number);
                if (format == "pdb") residue += " of chain A";
                const std::string warning = "WARNING: ./huge." + format + ": line " + std::to_string(lineOf[first]) +
                                            ": atom " + c.firstAtom + " of residue " + residue +
                                            " has a coordinate of magnitude 100000 or more; treated as absent\n";
                EXPECT_NE(h.err.find(warning), std::string::npos) << warning << h.err.substr(0, 3000);
            }
        }
    }
}

}  // namespace
