// The RMSD mode (-p tarqeRMSD -n native) through the strucscore command
// line: decoys are compared with the native residue by residue, whatever
// their numbering, gaps, insertion codes or models, and every listed decoy
// gets either its RMSD line or one line on standard error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

#include "quaternion_rmsd.h"
#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::lines;
using testing_support::pdbAtom;
using testing_support::quaternionRMSD;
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
// "simple" reader and as the native by the PDB reader, it pairs residue by
// residue at 0 (paired entry by entry, it would be 21 A off).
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
        {"missing.pdb", "no residue read: the file cannot be opened"},
        {"elsewhere.pdb", "no residue with a CA in both the decoy and the native native.pdb"},
        {"empty.pdb", "no residue read: the file is empty"},
        {"remarks.pdb", "no residue read: no ATOM or HETATM record"},
    };
    for (const auto& expected : reasons) {
        const std::string line = lineStarting(r.err, std::string("No RMSD for ") + expected.name + ": ");
        EXPECT_NE(line.find(expected.reason), std::string::npos) << expected.name << ": " << line << "\n" << r.err;
    }
    // The "simple" rule for decoys of 9 or fewer N, C, O and CB lines is
    // one for scoring, not for RMSD.
    EXPECT_EQ(r.err.find("skipped"), std::string::npos) << r.err;
    // A decoy that pairs with nothing gets the line that says so, and no
    // warning of an RMSD "over 0 residues" before it.
    EXPECT_EQ(r.err.find("Warning: RMSD of elsewhere.pdb"), std::string::npos) << r.err;
}

// In the distance matrix too, two decoys that share no residue get one
// line that says so; a pair that shares some is warned about the rest.
TEST(RmsdModeCli, TheMatrixSaysOnceThatAPairSharesNoResidue) {
    TempDir dir;
    dir.write("first.pdb", pdbText(chain(1, 10)));
    dir.write("elsewhere.pdb", pdbText(chain(200, 5)));
    dir.write("overlapping.pdb", pdbText(chain(6, 10)));
    dir.write("list", "first.pdb\nelsewhere.pdb\noverlapping.pdb\n");
    const RunResult m = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "list"}, dir.path());
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(countOccurrences(m.err, "WARNING: first.pdb and elsewhere.pdb share no residue with a CA; their "
                                      "distance is written as 10000.0000"),
              1u)
        << m.err;
    EXPECT_EQ(countOccurrences(m.err, "share no residue"), 2u) << m.err;  // and elsewhere.pdb with overlapping.pdb
    EXPECT_EQ(m.err.find("over 0 residues"), std::string::npos) << m.err;
    EXPECT_NE(m.err.find("Warning: RMSD of overlapping.pdb over 5 residues only: 5 residues of the first structure "
                         "lie beyond the ends of the second\n"),
              std::string::npos)
        << m.err;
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
// native stretched.  Read as one decoy, both models would be compared.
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

// ---------------------------------------------------------------------------
// RMSD against a superposition computed apart (the quaternion method) over
// the residue pairs each case names, on real chains and small fixtures;
// the distance matrix gives the same value for the same two files.

typedef std::array<double, 3> P3;

// A residue as the fixtures write it: chain, number, insertion code, name
// and CA (hasCA false: N, C and O only).
struct CaRes {
    char chain;
    int number;
    char insertion;
    std::string name;
    P3 ca;
    bool hasCA = true;
};

// The CA residues of a PDB file, first location only, read by the test on
// its own: for single-model real chains, where that is all there is.
std::vector<CaRes> caResidues(const std::string& path) {
    std::vector<CaRes> out;
    for (const std::string& line : lines(readFile(path))) {
        if (line.compare(0, 4, "ATOM") != 0 || line.substr(12, 4) != " CA " ||
            (line[16] != ' ' && line[16] != 'A'))
            continue;
        CaRes r{line[21], std::stoi(line.substr(22, 4)), line[26], line.substr(17, 3),
                {std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)), std::stod(line.substr(46, 8))}};
        out.push_back(r);
    }
    return out;
}

std::string residueLines(const CaRes& r, int& serial, const std::string& record = "ATOM") {
    std::vector<std::pair<const char*, P3>> atoms;
    atoms.push_back({"N", {r.ca[0] - 0.6, r.ca[1] + 1.1, r.ca[2] - 0.5}});
    if (r.hasCA) atoms.push_back({"CA", r.ca});
    atoms.push_back({"C", {r.ca[0] + 0.7, r.ca[1] - 0.9, r.ca[2] + 0.6}});
    atoms.push_back({"O", {r.ca[0] + 1.6, r.ca[1] - 1.2, r.ca[2] + 0.2}});
    std::string text;
    for (const auto& a : atoms) {
        std::string line = pdbAtom(++serial, a.first, r.name, r.chain, r.number, a.second[0], a.second[1],
                                   a.second[2], ' ', record);
        line[26] = r.insertion;
        text += line;
    }
    return text;
}

std::string pdbOf(const std::vector<CaRes>& residues) {
    std::string text;
    int serial = 0;
    for (const CaRes& r : residues) text += residueLines(r, serial);
    return text + "END\n";
}

// Every residue turned about an oblique axis, shifted, and, with `noise`,
// each CA moved by up to `noise` A in a fixed, irregular way; rounded to
// the three decimals the file will hold.
std::vector<CaRes> movedAndNoisy(std::vector<CaRes> residues, double noise) {
    const double c = std::cos(0.7), s = std::sin(0.7);
    for (std::size_t i = 0; i < residues.size(); ++i) {
        P3& p = residues[i].ca;
        const P3 q{c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]};
        p = {q[0] - 12.0, c * q[1] - s * q[2] + 3.5, s * q[1] + c * q[2] + 40.0};
        for (int k = 0; k < 3; ++k) {
            p[k] += noise * std::sin(12.9898 * static_cast<double>(i) + 78.233 * k);
            p[k] = std::round(p[k] * 1000.0) / 1000.0;
        }
    }
    return residues;
}

std::vector<CaRes> renamed(std::vector<CaRes> residues, char chain) {
    for (CaRes& r : residues) r.chain = chain;
    return residues;
}

std::vector<CaRes> slice(const std::vector<CaRes>& residues, std::size_t from, std::size_t to) {
    return std::vector<CaRes>(residues.begin() + static_cast<long>(from), residues.begin() + static_cast<long>(to));
}

std::vector<CaRes> operator+(std::vector<CaRes> a, const std::vector<CaRes>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<P3> pointsOf(const std::vector<CaRes>& residues) {
    std::vector<P3> out;
    for (const CaRes& r : residues)
        if (r.hasCA) out.push_back(r.ca);
    return out;
}

// The decoy and native points of the residues both hold with a CA, paired
// by chain, number and insertion code (single-chain files, or chains named
// alike).
void pairedByKey(const std::vector<CaRes>& decoy, const std::vector<CaRes>& native, std::vector<P3>& d,
                 std::vector<P3>& n) {
    for (const CaRes& a : decoy)
        for (const CaRes& b : native)
            if (a.hasCA && b.hasCA && a.chain == b.chain && a.number == b.number && a.insertion == b.insertion) {
                d.push_back(a.ca);
                n.push_back(b.ca);
            }
}

// The value of the one RMSD line of a tarqeRMSD run, and of the one pair
// line (" <rmsd>") of a -M run over decoy then native, as printed.
struct BothModes {
    std::string rmsdMode, matrix, rmsdErr, matrixErr;
    double matrixFile = -1;
};

BothModes runBothModes(const std::string& nativeText, const std::string& decoyText) {
    TempDir dir;
    dir.write("native.pdb", nativeText);
    dir.write("decoy.pdb", decoyText);
    BothModes both;
    const RunResult r = runStrucscore({"-p", "tarqeRMSD", "-n", "native.pdb", "decoy.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    for (const std::string& line : lines(r.out)) both.rmsdMode = line.substr(line.rfind(' ') + 1);
    both.rmsdErr = r.err;
    dir.write("pair", "decoy.pdb\nnative.pdb\n");
    const RunResult m = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "pair"}, dir.path());
    EXPECT_EQ(m.status, 0) << m.err;
    for (const std::string& line : lines(m.out))
        if (!line.empty() && line[0] == ' ') both.matrix = line.substr(1);
    both.matrixErr = m.err;
    const std::string file = readFile(dir.file("Mx.dat"));
    const std::size_t at = file.find("DIST :      1      2     ");
    if (at != std::string::npos) both.matrixFile = std::stod(file.substr(at + 25));
    return both;
}

TEST(RmsdPairingCli, AgreesWithAnIndependentSuperposition) {
    const std::vector<CaRes> eoj = caResidues(dataFile("trypsin_1eoj_A_ca.pdb"));
    const std::vector<CaRes> an1 = caResidues(dataFile("trypsin_1an1_E_ca.pdb"));
    const std::vector<CaRes> a0j = caResidues(dataFile("trypsin_1a0j_A_backbone.pdb"));
    const std::vector<CaRes> bdm = caResidues(exampleFile("decoys/1bdm_A.pdb"));
    const std::vector<CaRes> bpti = renamed(caResidues(dataFile("bpti.pdb")), 'A');
    ASSERT_EQ(eoj.size(), 278u);
    ASSERT_EQ(eoj[0].insertion, 'D');
    ASSERT_EQ(an1.size(), 222u);
    ASSERT_EQ(a0j.size(), 223u);
    ASSERT_EQ(bdm.size(), 317u);
    ASSERT_EQ(bpti.size(), 58u);

    struct Case {
        std::string what;
        std::string native, decoy;
        std::vector<P3> decoyPoints, nativePoints;
        int beyond = 0;  // residues of the decoy beyond the ends of the native
    };
    std::vector<Case> cases;
    auto add = [&](const std::string& what, const std::string& native, const std::string& decoy,
                   const std::vector<P3>& d, const std::vector<P3>& n) {
        cases.push_back({what, native, decoy, d, n});
    };

    // Chymotrypsin numbering: 1D 1C 1B 1A 1 ... 14 14A ... 14K 16 ... The
    // decoy lacks 1D-1A, 14A-14K and the last three residues, and its CA
    // atoms are moved by up to 0.6 A.
    {
        std::vector<CaRes> cut;
        for (const CaRes& r : eoj)
            if (!((r.number == 1 || r.number == 14) && r.insertion != ' ') && r.number < 243) cut.push_back(r);
        ASSERT_EQ(cut.size(), eoj.size() - 4 - 11 - 3);
        const std::vector<CaRes> noisy = movedAndNoisy(cut, 0.6);
        std::vector<P3> d, n;
        pairedByKey(noisy, eoj, d, n);
        ASSERT_EQ(d.size(), cut.size());
        add("chymotrypsin-numbered chain, cut and noisy", pdbOf(eoj), pdbOf(noisy), d, n);
    }
    // Two real trypsins numbered alike, 184A before 184 in one, after it
    // in the other: they share 222 residues by number and code.
    {
        std::vector<P3> d, n;
        pairedByKey(renamed(an1, 'A'), a0j, d, n);
        ASSERT_EQ(d.size(), 222u);
        add("1AN1_E against 1A0J_A", readFile(dataFile("trypsin_1a0j_A_backbone.pdb")),
            readFile(dataFile("trypsin_1an1_E_ca.pdb")), d, n);
    }
    // A fall in numbering inside one chain: the trypsin numbers 184, 1184,
    // 185, ..., 188, 1188, 189.  Every residue the two share by number
    // pairs, 220 of them, not only the residues before the first fall
    // (164).
    {
        const std::vector<CaRes> k9o = caResidues(dataFile("trypsin_1k9o_E_ca.pdb"));
        ASSERT_EQ(k9o.size(), 223u);
        std::vector<P3> d, n;
        pairedByKey(renamed(k9o, 'A'), a0j, d, n);
        ASSERT_EQ(d.size(), 220u);
        add("1K9O_E against 1A0J_A", readFile(dataFile("trypsin_1a0j_A_backbone.pdb")),
            readFile(dataFile("trypsin_1k9o_E_ca.pdb")), d, n);
        cases.back().beyond = 3;
    }
    // A receptor with a fusion protein, numbered as wwPDB entries number
    // them: -2..147, the fusion 1001..1080, the receptor again 219..305.
    // The model is the receptor alone, its second part moved 4 A.
    {
        std::vector<CaRes> fused = bdm;
        for (std::size_t k = 0; k < fused.size(); ++k)
            fused[k].number = k < 150 ? static_cast<int>(k) - 2 : k < 230 ? 851 + static_cast<int>(k)
                                                                           : static_cast<int>(k) - 11;
        std::vector<CaRes> receptor = slice(fused, 0, 150) + slice(fused, 230, fused.size());
        for (std::size_t k = 150; k < receptor.size(); ++k) receptor[k].ca[0] += 4.0;
        const std::vector<CaRes> model = movedAndNoisy(receptor, 0.3);
        add("a receptor numbered around its fusion protein", pdbOf(fused), pdbOf(model), pointsOf(model),
            pointsOf(slice(fused, 0, 150) + slice(fused, 230, fused.size())));
    }
    // Chains under a blank identifier, each numbered from 1: the second
    // pairs with the second.
    {
        const std::vector<CaRes> first = renamed(bpti, ' '), second = renamed(movedAndNoisy(bpti, 1.5), ' ');
        const std::vector<CaRes> model = movedAndNoisy(first + second, 0.4);
        add("two chains under a blank identifier", pdbOf(first + second), pdbOf(model), pointsOf(model),
            pointsOf(first + second));
    }
    // Two chains: the native's chain B is another copy of the chain.
    {
        const std::vector<CaRes> chainA = bpti, chainB = renamed(movedAndNoisy(bpti, 1.5), 'B');
        const std::string native = pdbOf(chainA + chainB);
        const std::vector<CaRes> subset = movedAndNoisy(slice(chainA, 0, 39) + slice(chainB, 39, 58), 0.4);
        add("chain A 1-39 and chain B 40-58 of the two", native, pdbOf(subset), pointsOf(subset),
            pointsOf(slice(chainA, 0, 39) + slice(chainB, 39, 58)));
        const std::vector<CaRes> bAlone = movedAndNoisy(chainB, 0.4);
        add("chain B alone", native, pdbOf(bAlone), pointsOf(bAlone), pointsOf(chainB));
        const std::vector<CaRes> swapped = movedAndNoisy(slice(chainB, 0, 58) + slice(chainA, 0, 58), 0.4);
        add("chains B and A, in that order", native, pdbOf(swapped), pointsOf(swapped),
            pointsOf(chainB + chainA));
        // Identifiers the native does not hold: the chains pair in order.
        const std::vector<CaRes> unnamed =
            movedAndNoisy(renamed(slice(chainA, 0, 58), ' ') + renamed(slice(chainB, 0, 30), 'X'), 0.4);
        add("chains named otherwise, in order", native, pdbOf(unnamed), pointsOf(unnamed),
            pointsOf(chainA + slice(chainB, 0, 30)));
    }
    // Header lines that hold the word ATOM are no residues.
    {
        const std::vector<CaRes> noisy = movedAndNoisy(bpti, 0.5);
        const std::string header =
            "PFRMAT TS\n"
            "METHOD ALL-ATOM MODEL, ATOM POSITIONS REFINED BY THE SERVER, ATOM BY ATOM\n"
            "REMARK   3   PROTEIN ATOMS            : 454                                 \n"
            "REMARK 470 MISSING ATOM                                                     \n"
            "REMARK 470   M RES CSSEQ  ATOMS                                             \n";
        add("header lines", pdbOf(bpti), header + pdbOf(noisy), pointsOf(noisy), pointsOf(bpti));
    }
    // Alternate locations: the first is the one.
    {
        const std::vector<CaRes> noisy = movedAndNoisy(bpti, 0.5);
        std::string text;
        int serial = 0;
        for (std::size_t i = 0; i < noisy.size(); ++i) {
            std::string lines = residueLines(noisy[i], serial);
            if (i % 5 == 2) {
                // The CA again, 6 A away, as location B after location A.
                const P3& p = noisy[i].ca;
                const std::size_t at = lines.find(" CA ");
                const std::size_t lineStart = lines.rfind('\n', at) + 1;
                lines[lineStart + 16] = 'A';
                lines += pdbAtom(++serial, "CA", noisy[i].name, 'A', noisy[i].number, p[0] + 6, p[1], p[2], 'B');
            }
            text += lines;
        }
        add("alternate locations", pdbOf(bpti), text + "END\n", pointsOf(noisy), pointsOf(bpti));
    }
    // A native with a residue without CA (1bdm_A's residue 91): every
    // residue on both sides of it is compared.
    {
        add("1bdm_A against itself", readFile(exampleFile("decoys/1bdm_A.pdb")),
            readFile(exampleFile("decoys/1bdm_A.pdb")), pointsOf(bdm), pointsOf(bdm));
        const std::vector<CaRes> noisy = movedAndNoisy(bdm, 0.5);
        add("1bdm_A moved and noisy", readFile(exampleFile("decoys/1bdm_A.pdb")), pdbOf(noisy), pointsOf(noisy),
            pointsOf(bdm));
    }
    // A decoy residue without CA, against the native that has it.
    {
        std::vector<CaRes> noisy = movedAndNoisy(bpti, 0.5), nativeKept = bpti;
        noisy[20].hasCA = false;
        nativeKept[20].hasCA = false;
        add("a decoy residue without CA", pdbOf(bpti), pdbOf(noisy), pointsOf(noisy), pointsOf(nativeKept));
    }
    // A selenomethionine in HETATM records counts; calcium ions, named CA
    // and numbered alike in both files but placed apart, do not.
    {
        std::vector<CaRes> noisy = movedAndNoisy(bpti, 0.5);
        auto withHet = [](const std::vector<CaRes>& residues, double calciumX) {
            std::string text;
            int serial = 0;
            for (const CaRes& r : residues) {
                CaRes copy = r;
                if (r.number == 15) copy.name = "MSE";
                text += residueLines(copy, serial, r.number == 15 ? "HETATM" : "ATOM");
            }
            text += pdbAtom(++serial, "CA", "CA", 'A', 101, calciumX, 0, 0, ' ', "HETATM");
            std::string byElement = pdbAtom(++serial, "CA", "CAL", 'A', 102, calciumX, 5, 0, ' ', "HETATM");
            byElement.pop_back();
            return text + byElement + "          CA\nEND\n";
        };
        add("a modified residue and calcium ions", withHet(bpti, 40.0), withHet(noisy, -30.0), pointsOf(noisy),
            pointsOf(bpti));
    }

    for (const Case& c : cases) {
        ASSERT_EQ(c.decoyPoints.size(), c.nativePoints.size()) << c.what;
        const double expected = quaternionRMSD(c.decoyPoints, c.nativePoints);
        const BothModes both = runBothModes(c.native, c.decoy);
        ASSERT_FALSE(both.rmsdMode.empty()) << c.what << "\n" << both.rmsdErr;
        EXPECT_NEAR(std::stod(both.rmsdMode), expected, 2e-5 + 2e-6 * expected) << c.what;
        // The same traces and pairs: the same printed value.
        EXPECT_EQ(both.matrix, both.rmsdMode) << c.what << "\n" << both.matrixErr;
        EXPECT_NEAR(both.matrixFile, expected, 6e-5) << c.what;
        EXPECT_EQ(countOccurrences(both.rmsdErr, "beyond the ends"), c.beyond > 0 ? 1u : 0u)
            << c.what << "\n" << both.rmsdErr;
        if (c.beyond > 0) {
            EXPECT_NE(both.rmsdErr.find(" over " + std::to_string(c.decoyPoints.size()) + " residues only: " +
                                        std::to_string(c.beyond) + " residues of the decoy structure lie beyond"),
                      std::string::npos)
                << c.what << "\n" << both.rmsdErr;
        }
        // No word about residue names: the pairs are of the same residues.
        EXPECT_EQ(countOccurrences(both.rmsdErr, "WARNING"), 0u) << c.what << "\n" << both.rmsdErr;
        if (c.what == "1AN1_E against 1A0J_A") {
            EXPECT_NEAR(expected, 0.981, 5e-4);
        }
        if (c.what == "1K9O_E against 1A0J_A") {
            EXPECT_NEAR(expected, 0.942, 5e-4);
        }
    }
}

// Residues of the decoy past either end of the native's chain, or in a
// chain the native does not have, are counted in one warning.
TEST(RmsdPairingCli, ResiduesBeyondTheEndsOfTheNativeAreCounted) {
    std::vector<CaRes> full;
    for (const Res& r : chain(1, 24)) full.push_back({'A', r.number, ' ', "ALA", {r.ca.x, r.ca.y, r.ca.z}});
    const std::vector<CaRes> native = slice(full, 4, 20);  // 5 to 20
    struct Case {
        const char* what;
        std::vector<CaRes> decoy;
        int paired, beyond;
    } cases[] = {
        {"4 before the first", slice(full, 0, 20), 16, 4},
        {"4 after the last", slice(full, 4, 24), 16, 4},
        {"3 before and 4 after", slice(full, 1, 24), 16, 7},
        {"inside, where the native lacks nothing", slice(full, 6, 18), 12, 0},
        {"a second chain the native has not", slice(full, 4, 20) + renamed(slice(full, 0, 3), 'B'), 16, 3},
        // The native's one identifier occurs in the decoy: chain A pairs
        // with chain A although the decoy lists it second.
        {"a first chain the native has not", renamed(slice(full, 0, 4), 'X') + slice(full, 4, 20), 16, 4},
    };
    for (const Case& c : cases) {
        const BothModes both = runBothModes(pdbOf(native), pdbOf(movedAndNoisy(c.decoy, 0.0)));
        // A moved copy, rounded to three decimals again.
        EXPECT_NEAR(std::stod(both.rmsdMode), 0.0, 2e-3) << c.what;
        EXPECT_EQ(both.matrix, both.rmsdMode) << c.what;
        const std::string rmsdWarning = " over " + std::to_string(c.paired) +
                                        " residues only: " + std::to_string(c.beyond) +
                                        " residues of the decoy structure lie beyond the ends of the native\n";
        const std::string matrixWarning = "Warning: RMSD of native.pdb over " + std::to_string(c.paired) +
                                          " residues only: " + std::to_string(c.beyond) +
                                          " residues of the first structure lie beyond the ends of the second\n";
        EXPECT_EQ(countOccurrences(both.rmsdErr, "beyond the ends"), c.beyond > 0 ? 1u : 0u) << c.what;
        EXPECT_EQ(countOccurrences(both.matrixErr, "beyond the ends"), c.beyond > 0 ? 1u : 0u) << c.what;
        if (c.beyond > 0) {
            EXPECT_NE(both.rmsdErr.find(rmsdWarning), std::string::npos) << c.what << "\n" << both.rmsdErr;
            EXPECT_NE(both.matrixErr.find(matrixWarning), std::string::npos) << c.what << "\n" << both.matrixErr;
        }
    }
    // A native whose first and last residues have no CA: both lie inside
    // its chain, and the decoy's residues of those numbers, which pair with
    // nothing, lie beyond no end.
    std::vector<CaRes> lacking = native;
    lacking.front().hasCA = false;
    lacking.back().hasCA = false;
    const BothModes inside = runBothModes(pdbOf(lacking), pdbOf(movedAndNoisy(native, 0.0)));
    EXPECT_NEAR(std::stod(inside.rmsdMode), 0.0, 2e-3);
    EXPECT_EQ(inside.rmsdErr.find("Warning: RMSD"), std::string::npos) << inside.rmsdErr;
    EXPECT_EQ(inside.matrixErr.find("Warning: RMSD"), std::string::npos) << inside.matrixErr;
}

// Residues pair by number: files numbered differently pair unrelated
// residues, which their names show.  More than half of the pairs named
// differently get one warning naming both files and the counts; in the
// distance matrix one at the end of the run, naming the first such pair.
TEST(RmsdPairingCli, ResidueNamesThatMostlyDifferAreNamed) {
    const std::vector<CaRes> bdm = caResidues(exampleFile("decoys/1bdm_A.pdb"));
    ASSERT_EQ(bdm.size(), 317u);
    std::vector<CaRes> renumbered = movedAndNoisy(bdm, 0.3);
    for (std::size_t k = 0; k < renumbered.size(); ++k) renumbered[k].number = static_cast<int>(k) + 1;
    // The pairs as the numbers make them, and how many differ in name.
    std::size_t paired = 0, differ = 0;
    for (const CaRes& a : renumbered)
        for (const CaRes& b : bdm)
            if (a.number == b.number) {
                ++paired;
                differ += a.name != b.name;
            }
    ASSERT_GT(2 * differ, paired);

    TempDir dir;
    dir.copy(exampleFile("decoys/1bdm_A.pdb"), "native.pdb");
    dir.write("noisy.pdb", pdbOf(movedAndNoisy(bdm, 0.3)));
    dir.write("renumbered.pdb", pdbOf(renumbered));
    dir.write("list", "noisy.pdb\nrenumbered.pdb\n");
    const RunResult r = runStrucscore({"-p", "tarqeRMSD", "-n", "native.pdb", "-L", "list"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(rmsdLines(r).size(), 2u) << r.out;
    EXPECT_EQ(countOccurrences(r.err, "residue names differ"), 1u) << r.err;
    EXPECT_NE(r.err.find("WARNING: RMSD of renumbered.pdb to the native native.pdb: residue names differ in " +
                         std::to_string(differ) + " of the " + std::to_string(paired) +
                         " paired residues, so the structures are different proteins or are numbered "
                         "differently\n"),
              std::string::npos)
        << r.err;

    dir.write("list", "native.pdb\nnoisy.pdb\nrenumbered.pdb\n");
    const RunResult m = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "list"}, dir.path());
    ASSERT_EQ(m.status, 0) << m.err;
    EXPECT_EQ(countOccurrences(m.err, "residue names differ"), 1u) << m.err;
    const std::string matrixWarning =
        "WARNING: distance matrix: residue names differ in more than half of the paired residues of 2 pairs of "
        "decoys, the first native.pdb and renumbered.pdb, so those are different proteins or are numbered "
        "differently\n";
    EXPECT_NE(m.err.find(matrixWarning), std::string::npos) << m.err;
    EXPECT_GT(m.err.find(matrixWarning), m.err.rfind("Protein file: ")) << m.err;

    // A model of chain B labelled A pairs with the native's chain A.
    const std::vector<CaRes> bpti = renamed(caResidues(dataFile("bpti.pdb")), 'A');
    std::vector<CaRes> other = slice(bdm, 100, 158);
    for (std::size_t k = 0; k < other.size(); ++k) other[k].number = bpti[k].number;
    const std::vector<CaRes> native = bpti + renamed(movedAndNoisy(other, 0.0), 'B');
    const BothModes mislabelled = runBothModes(pdbOf(native), pdbOf(renamed(movedAndNoisy(other, 0.2), 'A')));
    EXPECT_EQ(countOccurrences(mislabelled.rmsdErr, "residue names differ"), 1u) << mislabelled.rmsdErr;
    EXPECT_EQ(countOccurrences(mislabelled.matrixErr, "residue names differ"), 1u) << mislabelled.matrixErr;
    const BothModes labelled = runBothModes(pdbOf(native), pdbOf(renamed(movedAndNoisy(other, 0.2), 'B')));
    EXPECT_EQ(countOccurrences(labelled.rmsdErr, "residue names differ"), 0u) << labelled.rmsdErr;
}

// A decoy lacking one CA, in every order of the distance matrix: with the
// complete chain and with itself, both pairs give 0, as in the RMSD mode.
TEST(RmsdPairingCli, ADecoyLackingACAPairsTheRestInEveryOrder) {
    std::vector<CaRes> full;
    for (const Res& r : chain(1, 16)) full.push_back({'A', r.number, ' ', "ALA", {r.ca.x, r.ca.y, r.ca.z}});
    std::vector<CaRes> lacking = full;
    lacking[6].hasCA = false;
    TempDir dir;
    dir.write("full.pdb", pdbOf(full));
    dir.write("lacking.pdb", pdbOf(movedAndNoisy(lacking, 0.0)));
    dir.write("list", "full.pdb\nlacking.pdb\nfull.pdb\nlacking.pdb\n");
    const RunResult m = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "list"}, dir.path());
    ASSERT_EQ(m.status, 0) << m.err;
    std::size_t pairs = 0;
    for (const std::string& line : lines(m.out))
        if (!line.empty() && line[0] == ' ') {
            ++pairs;
            EXPECT_NEAR(std::stod(line), 0.0, 2e-3) << m.out;
        }
    EXPECT_EQ(pairs, 6u) << m.out;
    for (const char* native : {"full.pdb", "lacking.pdb"}) {
        const RunResult r = runStrucscore({"-p", "tarqeRMSD", "-n", native, "-L", "list"}, dir.path());
        const auto values = rmsdLines(r);
        ASSERT_EQ(values.size(), 2u) << r.out << r.err;
        for (const auto& v : values) EXPECT_NEAR(v.second, 0.0, 2e-3) << native << " " << v.first;
    }
}

// A "plain" file has no residue numbers: the matrix pairs its residues as
// its reader numbers them, 1, 2, ... in file order, so a decoy lacking the
// first residue pairs each of its residues with the next one of the other.
TEST(RmsdPairingCli, PlainDecoysPairAsTheirReaderNumbersThem) {
    std::vector<CaRes> full;
    for (const Res& r : chain(1, 12)) full.push_back({' ', r.number, ' ', "ALA", {r.ca.x, r.ca.y, r.ca.z}});
    auto plainOf = [](const std::vector<CaRes>& residues) {
        std::ostringstream text;
        text.setf(std::ios::fixed);
        text.precision(3);
        for (const CaRes& r : residues) {
            const P3& p = r.ca;
            text << "ALA\nN " << p[0] - 0.6 << " " << p[1] + 1.1 << " " << p[2] << "\nCA " << p[0] << " " << p[1]
                 << " " << p[2] << "\nC " << p[0] + 0.7 << " " << p[1] << " " << p[2] + 0.6 << "\nO " << p[0] + 1.6
                 << " " << p[1] << " " << p[2] << "\nCB " << p[0] << " " << p[1] - 1.0 << " " << p[2] << "\n";
        }
        return text.str();
    };
    const std::vector<CaRes> moved = movedAndNoisy(full, 0.0);
    const std::vector<CaRes> lacking = slice(moved, 1, 12);
    TempDir dir;
    dir.write("a.txt", plainOf(full));
    dir.write("b.txt", plainOf(moved));
    dir.write("c.txt", plainOf(lacking));
    dir.write("list", "a.txt\nb.txt\nc.txt\n");
    const RunResult m =
        runStrucscore({"-p", "plain", "-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "list"}, dir.path());
    ASSERT_EQ(m.status, 0) << m.err;
    std::vector<double> values;
    for (const std::string& line : lines(m.out))
        if (!line.empty() && line[0] == ' ') values.push_back(std::stod(line));
    ASSERT_EQ(values.size(), 3u) << m.out;  // (a, b), then (a, c) and (b, c)
    EXPECT_NEAR(values[0], 0.0, 2e-3);
    const double shifted = quaternionRMSD(pointsOf(slice(full, 0, 11)), pointsOf(lacking));
    EXPECT_GT(shifted, 0.1);  // one residue off: well above the rounding of the file
    EXPECT_NEAR(values[1], shifted, 2e-3);
    EXPECT_NEAR(values[2], quaternionRMSD(pointsOf(slice(moved, 0, 11)), pointsOf(lacking)), 2e-3);
}

}  // namespace
