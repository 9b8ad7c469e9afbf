// The RMSD mode (-p tarqeRMSD -n native) through the strucscore command
// line: decoys are compared with the native residue by residue, whatever
// their numbering, gaps, insertion codes or models, and every listed decoy
// gets either its RMSD line or one line on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::exampleFile;
using testing_support::lines;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

struct Point {
    double x, y, z;
};

// A residue of a test chain: its number and insertion code, and its CA.
struct Res {
    int number;
    char insertion;
    Point ca;
};

// n residues on a helix-like curve (not in one plane, no symmetry), numbered
// from `first`; entries of `inserted` get an inserted residue after them
// (52, then 52A).
std::vector<Res> chain(int first, int n, const std::vector<int>& inserted = {}) {
    std::vector<Res> out;
    int k = 0;
    auto add = [&](int number, char insertion) {
        const double t = 0.9 * k;
        out.push_back({number, insertion, {2.3 * std::cos(t) + 0.1 * k, 2.3 * std::sin(t), 1.5 * k + 0.2 * (k % 3)}});
        ++k;
    };
    for (int i = 0; i < n; ++i) {
        add(first + i, ' ');
        for (int at : inserted)
            if (at == first + i) add(first + i, 'A');
    }
    return out;
}

// ATOM lines of the chain (N, CA, C, O of each residue, placed from the CA);
// with caOnly, the CA lines alone.
std::string pdbText(const std::vector<Res>& residues, bool caOnly = false) {
    std::string text;
    int serial = 0;
    for (const Res& r : residues) {
        const Point& p = r.ca;
        std::vector<std::pair<const char*, Point>> atoms = {{"CA", p}};
        if (!caOnly)
            atoms = {{"N", {p.x - 0.6, p.y + 1.1, p.z - 0.5}},
                     {"CA", p},
                     {"C", {p.x + 0.7, p.y - 0.9, p.z + 0.6}},
                     {"O", {p.x + 1.6, p.y - 1.2, p.z + 0.2}}};
        for (const auto& atom : atoms) {
            std::string line =
                pdbAtom(++serial, atom.first, "ALA", 'A', r.number, atom.second.x, atom.second.y, atom.second.z);
            line[26] = r.insertion;  // column 27
            text += line;
        }
    }
    return text;
}

// The chain turned about an axis that is none of x, y, z and moved.
std::vector<Res> moved(std::vector<Res> residues) {
    const double c = std::cos(1.1), s = std::sin(1.1);
    for (Res& r : residues) {
        Point p = r.ca;
        // about z, then about x
        Point q{c * p.x - s * p.y, s * p.x + c * p.y, p.z};
        r.ca = {q.x + 17.5, c * q.y - s * q.z - 4.25, s * q.y + c * q.z + 31.0};
    }
    return residues;
}

std::vector<Res> without(std::vector<Res> residues, const std::vector<std::size_t>& positions) {
    std::vector<Res> out;
    for (std::size_t i = 0; i < residues.size(); ++i)
        if (std::find(positions.begin(), positions.end(), i) == positions.end()) out.push_back(residues[i]);
    return out;
}

// The chain stretched by `factor` about the centroid of its CA atoms.  The
// best superposition of a stretched copy onto the original is no rotation
// at all (the correlation matrix is symmetric and positive), so the RMSD is
// |factor - 1| times the root-mean-square distance of the CA atoms from
// their centroid: an answer known without a superposition routine.
std::vector<Res> stretched(std::vector<Res> residues, double factor, double* expectedRMSD) {
    Point centre{0, 0, 0};
    for (const Res& r : residues) centre.x += r.ca.x, centre.y += r.ca.y, centre.z += r.ca.z;
    const double n = static_cast<double>(residues.size());
    centre = {centre.x / n, centre.y / n, centre.z / n};
    double sum = 0.0;
    for (Res& r : residues) {
        const Point d{r.ca.x - centre.x, r.ca.y - centre.y, r.ca.z - centre.z};
        sum += d.x * d.x + d.y * d.y + d.z * d.z;
        r.ca = {centre.x + factor * d.x, centre.y + factor * d.y, centre.z + factor * d.z};
    }
    *expectedRMSD = std::fabs(factor - 1.0) * std::sqrt(sum / n);
    return residues;
}

// `base` with each residue that `replacement` holds (same number and
// insertion code) replaced by that one.
std::vector<Res> replaced(std::vector<Res> base, const std::vector<Res>& replacement) {
    for (Res& r : base)
        for (const Res& with : replacement)
            if (with.number == r.number && with.insertion == r.insertion) r = with;
    return base;
}

// The RMSD lines of a run, decoy name to value; every standard-output line
// must be one.
std::map<std::string, double> rmsdLines(const RunResult& r) {
    std::map<std::string, double> values;
    for (const std::string& line : lines(r.out)) {
        std::istringstream fields(line);
        std::string name, rest;
        double value = -1;
        EXPECT_TRUE(static_cast<bool>(fields >> name >> value)) << line;
        EXPECT_FALSE(static_cast<bool>(fields >> rest)) << line;
        values[name] = value;
    }
    return values;
}

// The first line of `text` that starts with `start` ("" when none).
std::string lineStarting(const std::string& text, const std::string& start) {
    for (const std::string& line : lines(text))
        if (line.compare(0, start.size(), start) == 0) return line;
    return std::string();
}

RunResult rmsdRun(const TempDir& dir, const std::vector<std::string>& decoys,
                  const std::string& native = "native.pdb") {
    std::string list;
    for (const std::string& name : decoys) list += name + "\n";
    dir.write("list", list);
    return runStrucscore({"-p", "tarqeRMSD", "-n", native, "-L", "list"}, dir.path());
}

TEST(RmsdModeCli, DecoysPairWithTheNativeResidueByResidue) {
    struct Case {
        const char* what;
        std::vector<Res> native;
        std::vector<Res> decoy;
        double expected;
    };
    double stretchedCut = 0.0, stretchedLonger = 0.0;
    const std::vector<Res> fromOne = chain(1, 12), fromMinus5 = chain(-5, 12), from22 = chain(22, 14, {27, 28});
    const std::vector<Res> gapped = without(chain(101, 16), {4, 5, 6, 11});
    // The native lacks 4 residues of the decoy (-3, -2, 2 and 14): the decoy
    // holds them moved but not stretched, so they would add to the RMSD.
    const std::vector<Res> longer = chain(-3, 18, {2}), shorter = without(longer, {0, 1, 5, 18});
    const std::vector<Res> longerDecoy =
        replaced(moved(longer), moved(stretched(shorter, 0.8, &stretchedLonger)));
    const Case cases[] = {
        {"itself, numbered from 1", fromOne, fromOne, 0.0},
        {"itself, numbered from -5", fromMinus5, fromMinus5, 0.0},
        {"itself, numbered from 22 with insertion codes", from22, from22, 0.0},
        {"itself, numbered from 101 with gaps", gapped, gapped, 0.0},
        {"moved, numbered from -5", fromMinus5, moved(fromMinus5), 0.0},
        {"moved, insertion codes", from22, moved(from22), 0.0},
        {"residues left out at both ends, inside and an inserted one", from22,
         moved(without(from22, {0, 6, 7, 11, 15})), 0.0},
        {"residues left out, the rest stretched", from22,
         moved(stretched(without(from22, {0, 6, 11, 15}), 1.5, &stretchedCut)), stretchedCut},
        {"the native lacks residues the decoy has", shorter, longerDecoy, stretchedLonger},
    };
    for (const Case& c : cases) {
        TempDir dir;
        dir.write("native.pdb", pdbText(c.native) + "END\n");
        const std::vector<Res>& decoy = c.decoy;
        const double expected = c.expected;
        dir.write("decoy.pdb", pdbText(decoy) + "END\n");
        const RunResult r = rmsdRun(dir, {"decoy.pdb"});
        EXPECT_EQ(r.status, 0) << c.what << r.err;
        const auto values = rmsdLines(r);
        ASSERT_EQ(values.count("decoy.pdb"), 1u) << c.what << ": " << r.out << r.err;
        EXPECT_NEAR(values.at("decoy.pdb"), expected, 1e-3) << c.what;
        if (expected > 0) {
            EXPECT_GT(expected, 0.5) << c.what;
        }
        EXPECT_EQ(countOccurrences(r.err, "No RMSD"), 0u) << c.what << r.err;
    }
}

// The bundled example decoy against itself: read as the decoy by the
// "simple" reader and as the native by the PDB reader, it used to be
// paired entry by entry, 21 A off.
TEST(RmsdModeCli, AnExampleDecoyAgainstItselfGivesZero) {
    TempDir dir;
    dir.copy(exampleFile("decoys/1a5z_A.pdb"), "1a5z_A.pdb");
    const RunResult r = runStrucscore({"-p", "tarqeRMSD", "-n", "1a5z_A.pdb", "1a5z_A.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    const auto values = rmsdLines(r);
    ASSERT_EQ(values.size(), 1u) << r.out;
    EXPECT_NEAR(values.begin()->second, 0.0, 1e-3) << r.out;
}

TEST(RmsdModeCli, EveryListedDecoyGetsALineOrAReason) {
    TempDir dir;
    const std::vector<Res> native = chain(1, 10);
    dir.write("native.pdb", pdbText(native) + "END\n");
    dir.write("full.pdb", pdbText(moved(native)));
    dir.write("trace.pdb", pdbText(moved(native), true));  // 0 N, C, O or CB lines
    dir.write("short.pdb", pdbText(without(native, {2, 3, 4, 5, 6, 7, 8}), true));
    dir.write("elsewhere.pdb", pdbText(chain(200, 5)));  // no residue number in common
    dir.write("empty.pdb", "");
    dir.write("remarks.pdb", "REMARK no atoms here\n");
    const RunResult r = rmsdRun(
        dir, {"full.pdb", "trace.pdb", "missing.pdb", "short.pdb", "elsewhere.pdb", "empty.pdb", "remarks.pdb"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto values = rmsdLines(r);
    EXPECT_EQ(values.size(), 3u) << r.out;
    for (const char* name : {"full.pdb", "trace.pdb", "short.pdb"}) {
        ASSERT_EQ(values.count(name), 1u) << name << r.out;
        EXPECT_NEAR(values.at(name), 0.0, 1e-3) << name;
    }
    EXPECT_EQ(countOccurrences(r.err, "No RMSD for "), 4u) << r.err;
    const struct {
        const char* name;
        const char* reason;
    } reasons[] = {
        {"missing.pdb", "missing.pdb: the file cannot be opened"},
        {"elsewhere.pdb", "no residue with a CA in both the decoy and the native native.pdb"},
        {"empty.pdb", "empty.pdb: the file is empty"},
        {"remarks.pdb", "remarks.pdb: the file holds no ATOM record"},
    };
    for (const auto& expected : reasons) {
        const std::string line = lineStarting(r.err, std::string("No RMSD for ") + expected.name + ": ");
        EXPECT_NE(line.find(expected.reason), std::string::npos) << expected.name << ": " << line << "\n" << r.err;
    }
    // The "simple" rule for decoys of 9 or fewer N, C, O and CB lines is
    // one for scoring, not for RMSD.
    EXPECT_EQ(r.err.find("skipped"), std::string::npos) << r.err;
}

TEST(RmsdModeCli, WithoutAUsableNativeEveryDecoyIsAccountedFor) {
    TempDir dir;
    dir.write("a.pdb", pdbText(chain(1, 10)));
    dir.write("b.pdb", pdbText(chain(1, 10)));
    dir.write("list", "a.pdb\nb.pdb\n");
    struct Case {
        std::vector<std::string> native;
        const char* reason;
    } cases[] = {
        {{"-n", "absent.pdb"}, "no residue read from the native absent.pdb"},
        {{}, "no native structure given (-n)"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"-p", "tarqeRMSD", "-L", "list"};
        args.insert(args.end(), c.native.begin(), c.native.end());
        const RunResult r = runStrucscore(args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "");
        for (const char* name : {"a.pdb", "b.pdb"})
            EXPECT_NE(r.err.find(std::string("No RMSD for ") + name + ": " + c.reason), std::string::npos) << r.err;
    }
}

// An NMR-style decoy: its first model is the native moved, its second the
// native stretched.  Read as one decoy, both models were compared.
TEST(RmsdModeCli, AFileWithSeveralModelsIsComparedByItsFirst) {
    TempDir dir;
    const std::vector<Res> native = chain(1, 10);
    double ignored;
    dir.write("native.pdb", pdbText(native) + "END\n");
    const std::string first = pdbText(moved(native)), second = pdbText(stretched(native, 2.0, &ignored));
    dir.write("models.pdb", "MODEL        1\n" + first + "ENDMDL\nMODEL        2\n" + second + "ENDMDL\nEND\n");
    dir.write("no_endmdl.pdb", "MODEL        1\n" + first + "MODEL        2\n" + second + "END\n");
    const RunResult r = rmsdRun(dir, {"models.pdb", "no_endmdl.pdb"});
    EXPECT_EQ(r.status, 0) << r.err;
    const auto values = rmsdLines(r);
    ASSERT_EQ(values.size(), 2u) << r.out << r.err;
    for (const auto& value : values) EXPECT_NEAR(value.second, 0.0, 1e-3) << value.first;
    // The native may have models too: its first is read.
    dir.write("native_models.pdb", "MODEL        1\n" + pdbText(native) + "ENDMDL\nMODEL        2\n" + second +
                                       "ENDMDL\nEND\n");
    const auto againstModels = rmsdLines(rmsdRun(dir, {"models.pdb"}, "native_models.pdb"));
    ASSERT_EQ(againstModels.size(), 1u);
    EXPECT_NEAR(againstModels.begin()->second, 0.0, 1e-3);
}

// The distance matrix pairs the residues of two decoys the same way: with
// insertion codes, where a decoy lacks an inserted residue, both modes give
// the RMSD known for the pair.
TEST(RmsdModeCli, TheDistanceMatrixAgreesWithTheRmsdMode) {
    TempDir dir;
    const std::vector<Res> native = chain(48, 12, {52, 55});
    double expected = 0.0;
    dir.write("native.pdb", pdbText(native) + "END\n");
    dir.write("decoy.pdb", pdbText(moved(stretched(without(native, {5, 9}), 1.3, &expected))) + "END\n");
    ASSERT_GT(expected, 0.5);

    const auto values = rmsdLines(rmsdRun(dir, {"decoy.pdb"}));
    ASSERT_EQ(values.count("decoy.pdb"), 1u);
    EXPECT_NEAR(values.at("decoy.pdb"), expected, 1e-3);

    dir.write("pair", "native.pdb\ndecoy.pdb\n");
    const RunResult matrix =
        runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "pair"}, dir.path());
    EXPECT_EQ(matrix.status, 0) << matrix.err;
    const std::string file = readFile(dir.file("Mx.dat"));
    const std::size_t at = file.find("DIST :      1      2     ");
    ASSERT_NE(at, std::string::npos) << file;
    const double fromMatrix = std::stod(file.substr(at + 25));
    EXPECT_NEAR(fromMatrix, expected, 1e-3) << file;
    // The same points in both modes: equal up to the file's four decimals.
    EXPECT_NEAR(fromMatrix, values.at("decoy.pdb"), 6e-5) << file;
}

}  // namespace
