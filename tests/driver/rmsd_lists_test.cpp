// RMSD lines, segment deviations and the Maxcluster distance matrix, in
// process and through the strucscore command line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "driver_state.h"
#include "pdb_reader.h"
#include "rmsd_lists.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::lines;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

struct P {
    double x, y, z;
};

RESIDUE caResidue(P p, int seq) {
    RESIDUE r;
    r.name = "ALA";
    r.name_idx = 0;
    r.seq = seq;
    ATOM ca("CA", seq);
    ca.x = p.x, ca.y = p.y, ca.z = p.z;
    r.addAtom(ca);
    return r;
}

std::vector<RESIDUE> chainOf(const std::vector<P>& points) {
    std::vector<RESIDUE> out;
    for (std::size_t i = 0; i < points.size(); ++i) out.push_back(caResidue(points[i], static_cast<int>(i)));
    return out;
}

std::vector<RESIDUE> bpti() {
    std::vector<RESIDUE> residues;
    CapturedStreams quiet;
    GetConformation(dataFile("bpti.pdb"), residues);
    return residues;
}

// x, y, z -> (-y, x, z) + shift: a proper rotation by 90 degrees about z.
std::vector<RESIDUE> turned(std::vector<RESIDUE> residues, P shift) {
    for (RESIDUE& r : residues)
        for (ATOM& a : r.arrAtoms) {
            const double x = a.x;
            a.x = -a.y + shift.x;
            a.y = x + shift.y;
            a.z += shift.z;
        }
    return residues;
}

std::string printed(double value) {
    std::ostringstream s;
    s << " " << value << "\n";
    return s.str();
}

// Residues in a row under one number and code, each marked with its place
// in the run as a reader marks it (the chain rule's placeInRun).
std::vector<RESIDUE> withRuns(std::vector<RESIDUE> residues) {
    for (std::size_t k = 1; k < residues.size(); ++k) {
        const RESIDUE& before = residues[k - 1];
        const bool continues = before.number == residues[k].number && before.insertion == residues[k].insertion;
        residues[k].placeInRun = continues ? before.placeInRun + 1 : 0;
    }
    return residues;
}

// Pairs the residues of two copies of one chain (placed apart), marked as a
// reader marks them: expects an RMSD of 0 over `paired` residues and
// `warning` on stderr.
void expectRigidPairing(const std::vector<RESIDUE>& first, const std::vector<RESIDUE>& second, int paired,
                        const std::string& warning, const std::string& what) {
    CATrace ta, tb;
    extractCATrace(withRuns(first), ta);
    extractCATrace(withRuns(second), tb);
    int count = -1;
    CapturedStreams cap;
    EXPECT_NEAR(sharedResidueRMSD("d", ta, tb, 0, count), 0.0, 1e-6) << what;
    EXPECT_EQ(count, paired) << what;
    EXPECT_EQ(cap.err(), warning) << what;
}

// CA residues along a helix-like curve, numbered and coded by `keys`.
std::vector<RESIDUE> numbered(const std::vector<std::pair<int, char>>& keys) {
    std::vector<RESIDUE> out;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const double t = 0.8 * static_cast<double>(k);
        RESIDUE r = caResidue({3 * std::cos(t), 3 * std::sin(t), 1.4 * k + 0.3 * (k % 4)}, static_cast<int>(k));
        r.number = keys[k].first;
        r.insertion = keys[k].second;
        out.push_back(r);
    }
    return out;
}

// The warning of a pairing over `paired` residues that left `left` residues
// of the first structure out, lying `where`.
std::string pairedWithNone(int paired, int left, const std::string& where) {
    return "Warning: RMSD of d over " + std::to_string(paired) + " residues only: " + std::to_string(left) +
           (left == 1 ? " residue of the first structure lies " : " residues of the first structure lie ") + where +
           (left == 1 ? " and pairs with none\n" : " and pair with none\n");
}

class RmsdListsTest : public ::testing::Test {
protected:
    void SetUp() override { resetDriverState(); }
    void TearDown() override { resetDriverState(); }
};

TEST_F(RmsdListsTest, RigidCopyGivesZeroAndPrintsOneLine) {
    std::vector<RESIDUE> a = bpti(), b = turned(a, {5, -3, 12});
    const std::vector<RESIDUE> before = a;
    CapturedStreams cap;
    const double v = GenerateRMSDFile("decoy", a, b, 0);
    EXPECT_NEAR(v, 0.0, 1e-5);
    EXPECT_EQ(cap.out(), printed(v));
    EXPECT_EQ(cap.err(), "");
    EXPECT_EQ(a[3].getAtom("CA").x, before[3].getAtom("CA").x);  // structures are not moved
}

TEST_F(RmsdListsTest, UnequalLengthsCompareCommonPositionsAndWarnWhereTheFirstIsCut) {
    const std::vector<RESIDUE> full = bpti();
    std::vector<RESIDUE> other = turned(full, {1, 2, 3});
    for (std::size_t i = 0; i < other.size(); i += 7) other[i].arrAtoms[other[i].getAtomIndex("CA")].y += 1.0;
    auto prefix = [](const std::vector<RESIDUE>& r, std::size_t n) {
        return std::vector<RESIDUE>(r.begin(), r.begin() + static_cast<long>(n));
    };
    struct Case {
        const char* what;
        std::size_t lengthA, lengthB;
        int count;
        std::size_t compared;
        bool warns;
    } cases[] = {
        {"second shorter", 58, 40, 0, 40, true},
        {"second one shorter", 58, 57, 0, 57, true},
        {"second longer: nothing of the first is cut", 40, 58, 0, 40, false},
        {"count beyond both", 30, 35, 50, 30, true},
        {"count beyond the second", 40, 30, 35, 30, true},
        {"count within both", 58, 58, 20, 20, false},
        {"count within both, second shorter", 58, 30, 20, 20, false},
    };
    for (const Case& c : cases) {
        std::vector<RESIDUE> a = prefix(full, c.lengthA), b = prefix(other, c.lengthB);
        std::vector<RESIDUE> ea = prefix(full, c.compared), eb = prefix(other, c.compared);
        double expected, got;
        {
            CapturedStreams quiet;
            expected = GenerateRMSDFile("same length", ea, eb, 0);
            EXPECT_EQ(quiet.err(), "");
        }
        CapturedStreams cap;
        got = GenerateRMSDFile("d7", a, b, c.count);
        EXPECT_GT(expected, 0.1) << c.what;
        EXPECT_EQ(got, expected) << c.what;
        const std::string err = cap.err();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.warns ? 1 : 0) << c.what << ": " << err;
        if (c.warns) {
            EXPECT_NE(err.find("d7"), std::string::npos) << err;
        }
    }
}

TEST_F(RmsdListsTest, EmptyFirstStructureGivesTheSentinel) {
    std::vector<RESIDUE> none, some = chainOf({{0, 0, 0}, {1, 1, 1}});
    CapturedStreams cap;
    EXPECT_EQ(GenerateRMSDFile("x", none, none, 0), 10000.0);
    EXPECT_EQ(GenerateRMSDFile("x", none, some, 0), 10000.0);
    EXPECT_EQ(cap.out().substr(0, 8), " 10000\n ");
}

TEST_F(RmsdListsTest, QuickRMSDOverSegments) {
    // b = a with residue 4 shifted by (3, 4, 0) and residue 1 by (1, 0, 0).
    std::vector<P> pa = {{0, 0, 0}, {3.8, 0, 0}, {5, 3, 1}, {8, 4, 1}, {10, 7, 2}, {12, 9, 4}};
    std::vector<P> pb = pa;
    pb[4].x += 3, pb[4].y += 4;
    pb[1].x += 1;
    std::vector<RESIDUE> a = chainOf(pa), b = chainOf(pb);
    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> segments;
        double expected;
        bool warns;
    } cases[] = {
        {"no segments", {}, 0.0, false},
        {"single position", {{4, 4}}, 5.0, false},
        {"two segments", {{0, 1}, {4, 5}}, std::sqrt((1.0 + 25.0) / 4.0), false},
        {"segment past the end", {{4, 40}}, std::sqrt(25.0 / 2.0), true},
        {"negative start", {{-3, 1}}, std::sqrt(1.0 / 2.0), true},
        {"nothing inside", {{6, 9}}, 10000.0, true},
    };
    for (const Case& c : cases) {
        refine_segments = c.segments;
        CapturedStreams cap;
        EXPECT_NEAR(quickRMSD(a, b), c.expected, 1e-12) << c.what;
        EXPECT_NEAR(quickRMSD(b, a), c.expected, 1e-12) << c.what;
        const std::string err = cap.err();
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), c.warns ? 2 : 0) << c.what << ": " << err;
    }
    refine_segments = {{2, 5}};
    std::vector<RESIDUE> shorter(b.begin(), b.begin() + 4);
    CapturedStreams cap;
    EXPECT_NEAR(quickRMSD(a, shorter), 0.0, 1e-12);  // positions 2 and 3 only
}

// Positions where either decoy has no CA (numbering gaps, in either) have
// no point: the superposition runs over the positions both hold, as if the
// others had been cut out, and moving either decoy changes nothing.
TEST_F(RmsdListsTest, PositionsWithoutCAAreLeftOut) {
    const std::vector<RESIDUE> full = bpti();
    std::vector<RESIDUE> other = turned(full, {1, 2, 3});
    for (std::size_t i = 0; i < other.size(); i += 7) other[i].arrAtoms[other[i].getAtomIndex("CA")].y += 1.0;
    std::vector<RESIDUE> a = full, b = other;
    for (std::size_t i : {0u, 10u, 11u}) a[i] = RESIDUE();
    for (std::size_t i : {11u, 30u}) b[i] = RESIDUE();
    std::vector<RESIDUE> ca, cb;
    for (std::size_t i = 0; i < full.size(); ++i)
        if (!a[i].isPlaceholder() && !b[i].isPlaceholder()) ca.push_back(full[i]), cb.push_back(other[i]);
    ASSERT_EQ(ca.size(), full.size() - 4);
    CapturedStreams cap;
    const double expected = GenerateRMSDFile("cut", ca, cb, 0);
    EXPECT_GT(expected, 0.1);
    EXPECT_NEAR(GenerateRMSDFile("gapped", a, b, 0), expected, 1e-9);
    std::vector<RESIDUE> moved = turned(b, {-40, 7, 90});
    EXPECT_NEAR(GenerateRMSDFile("gapped", a, moved, 0), expected, 1e-9);
    EXPECT_EQ(cap.err(), "");

    // Without superposition: a segment position without a CA in either
    // decoy is neither added nor counted.
    std::vector<RESIDUE> sa = chainOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), sb = chainOf({{0, 3, 4}, {1, 0, 0}, {2, 0, 1}});
    refine_segments = {{0, 2}};
    EXPECT_NEAR(quickRMSD(sa, sb), std::sqrt(26.0 / 3.0), 1e-12);
    sb[1] = RESIDUE();
    EXPECT_NEAR(quickRMSD(sa, sb), std::sqrt(26.0 / 2.0), 1e-12);
    sa[0] = RESIDUE();
    EXPECT_NEAR(quickRMSD(sa, sb), 1.0, 1e-12);
    sa[2] = RESIDUE();
    EXPECT_EQ(quickRMSD(sa, sb), 10000.0);
}

// Residues pair by number, insertion code and segment, not by entry: two
// chains both numbered from 1, an inserted residue, and residues left out
// of either structure, among them residues the second chain still holds.  b is a turned copy of a, so every correct
// pairing gives 0 and any shifted one does not.
TEST_F(RmsdListsTest, ResiduesPairByNumberInsertionCodeAndSegment) {
    std::vector<RESIDUE> a;
    int k = 0;
    for (int chainCopy = 0; chainCopy < 2; ++chainCopy)
        for (int number = 1; number <= 6; ++number)
            for (char insertion : {' ', 'A'}) {
                if (insertion == 'A' && number != 3) continue;
                const double t = 0.8 * k;
                RESIDUE r = caResidue({3 * std::cos(t), 3 * std::sin(t), 1.4 * k + 0.3 * (k % 4)}, k);
                r.number = number;
                r.insertion = insertion;
                a.push_back(r);
                ++k;
            }
    const std::vector<RESIDUE> b = turned(a, {4, -7, 2});
    auto leaveOut = [](std::vector<RESIDUE> residues, std::vector<std::size_t> entries) {
        std::sort(entries.rbegin(), entries.rend());
        for (std::size_t e : entries) residues.erase(residues.begin() + static_cast<long>(e));
        return residues;
    };
    // A residue left out of the first of a chain lies beyond that chain's
    // end: pairing the other way round warns of it.
    struct Case {
        const char* what;
        std::vector<RESIDUE> first, second;
        int paired;
        const char* reversedWarning;
    } cases[] = {
        {"all", a, b, 14, ""},
        {"the inserted residue left out of the first", leaveOut(a, {3}), b, 13, ""},
        {"residues of the first chain left out of the second", a, leaveOut(b, {2, 3, 5}), 11, ""},
        {"the second chain's first residue left out of the first", leaveOut(a, {7}), b, 13,
         "Warning: RMSD of d over 13 residues only: 1 residue of the first structure lies beyond the ends of the "
         "second\n"},
        {"numbered from -20 instead", a, b, 14, ""},
    };
    for (RESIDUE& r : cases[4].first) r.number -= 21;
    for (RESIDUE& r : cases[4].second) r.number -= 21;
    for (const Case& c : cases) {
        expectRigidPairing(c.first, c.second, c.paired, "", c.what);
        expectRigidPairing(c.second, c.first, c.paired, c.reversedWarning, std::string(c.what) + ", reversed");
    }
    // Under one number throughout, the residues are one run, paired by
    // place with a run of the same length only: 14 against 14 pair all,
    // 14 against 13 none (which one is missing cannot be told).
    std::vector<RESIDUE> cut = leaveOut(b, {3});
    for (RESIDUE& r : cut) r.number = 0, r.insertion = ' ';
    std::vector<RESIDUE> unnumbered = a, unnumberedB = b;
    for (RESIDUE& r : unnumbered) r.number = 0, r.insertion = ' ';
    for (RESIDUE& r : unnumberedB) r.number = 0, r.insertion = ' ';
    CATrace ta, tb, tc;
    extractCATrace(withRuns(unnumbered), ta);
    extractCATrace(withRuns(unnumberedB), tb);
    extractCATrace(withRuns(cut), tc);
    int paired = -1;
    CapturedStreams cap;
    EXPECT_NEAR(sharedResidueRMSD("d", ta, tb, 0, paired), 0.0, 1e-6);
    EXPECT_EQ(paired, 14);
    EXPECT_EQ(sharedResidueRMSD("d", ta, tc, 0, paired), kNoRMSD);
    EXPECT_EQ(paired, 0);
}

// Residues in a row under one number (a structure written through a format
// without insertion codes holds 3A and 3 as two residues numbered 3) pair
// by their place in the run with a run of the same length; with a run of
// another length, a single residue or none under that number, they pair
// with nothing and are counted in the warning.
TEST_F(RmsdListsTest, ResiduesInARowUnderOneNumberPairByPlaceInTheirRun) {
    const std::vector<RESIDUE> lost = numbered({{1, ' '}, {2, ' '}, {3, ' '}, {3, ' '}, {4, ' '}, {5, ' '}});
    std::vector<RESIDUE> coded = turned(lost, {4, -7, 2});
    coded[2].insertion = 'A';
    std::vector<RESIDUE> three = turned(lost, {1, 2, 3});
    three.insert(three.begin() + 3, three[3]);
    std::vector<RESIDUE> lacking = turned(lost, {1, 2, 3});
    lacking.erase(lacking.begin() + 2, lacking.begin() + 4);
    // A run of three whose middle residue has no CA in the first structure:
    // its last residue still pairs with the other's last.
    const std::vector<RESIDUE> ofThree = numbered({{1, ' '}, {2, ' '}, {3, ' '}, {3, ' '}, {3, ' '}, {4, ' '}});
    std::vector<RESIDUE> middleWithoutCA = ofThree;
    middleWithoutCA[3].deleteAtom("CA");
    // The second residue of a run without CA in the second structure: the
    // first pairs, the second is left out silently (a residue without CA).
    std::vector<RESIDUE> secondWithoutCA = turned(lost, {3, 1, -2});
    secondWithoutCA[3].deleteAtom("CA");
    auto warning = [](int paired, int left) {
        return pairedWithNone(paired, left,
                              "under a number that the second holds by another count of residues in a row "
                              "(insertion codes lost?)");
    };
    const struct {
        const char* what;
        std::vector<RESIDUE> first, second;
        int paired;
        std::string err;
    } cases[] = {
        {"two runs alike", lost, turned(lost, {4, -7, 2}), 6, ""},
        {"the run against its number and code", lost, coded, 4, warning(4, 2)},
        {"the number and code against the run", coded, lost, 4, warning(4, 1)},
        {"the run against a run of three", lost, three, 4, warning(4, 2)},
        {"the run against no residue of its number", lost, lacking, 4, warning(4, 2)},
        {"no residue of the number against the run", lacking, lost, 4, ""},
        {"a run with a residue without CA", middleWithoutCA, turned(ofThree, {2, 5, -1}), 5, ""},
        {"the second's run with its second residue without CA", lost, secondWithoutCA, 5, ""},
    };
    for (const auto& c : cases) expectRigidPairing(c.first, c.second, c.paired, c.err, c.what);
}

// A number that comes back once, alone, along a chain (233A written without
// its code between 223 and 224, then 233 after 232): its two residues
// cannot be told apart and pair with nothing, in either structure, and are
// counted in the warning; every other residue pairs.
TEST_F(RmsdListsTest, AKeyThatComesBackAlonePairsWithNone) {
    const std::vector<RESIDUE> coded =
        numbered({{222, ' '}, {223, ' '}, {233, 'A'}, {224, ' '}, {225, ' '}, {232, ' '}, {233, ' '}, {234, ' '}});
    std::vector<RESIDUE> lost = turned(coded, {5, -3, 8});
    lost[2].insertion = ' ';
    auto warning = [](int paired, int left) {
        return pairedWithNone(paired, left,
                              "under a number that the first or the second holds twice, apart, along one chain "
                              "(insertion codes lost?)");
    };
    expectRigidPairing(lost, coded, 6, warning(6, 2), "the file that lost its codes against its original");
    expectRigidPairing(coded, lost, 6, warning(6, 1), "the original against the file that lost its codes");
    expectRigidPairing(lost, turned(lost, {1, 1, 1}), 6, warning(6, 2), "two files that lost their codes");
}

const char* const kHeader =
    "###################################\n"
    "# Maxcluster Distance Matrix File\n"
    "###################################\n";
const char* const kChainHeader =
    "##########################\n"
    "# Chain records\n"
    "# PDB  : >ID< >Filename<\n"
    "##########################\n";
const char* const kDistHeader =
    "###################################\n"
    "# Distance records\n"
    "# DIST : >ID1< >ID2< >Distance<\n"
    "###################################\n";

TEST_F(RmsdListsTest, MaxclusterLayout) {
    ScoreMatrix d;
    d.resize(4, 4);  // sized for four names, three kept
    d(0, 1) = d(1, 0) = 1.23456;
    d(0, 2) = d(2, 0) = 10.5;
    d(1, 2) = d(2, 1) = 0.00004;
    d(3, 0) = 99;  // a row never written
    const std::string longName(3000, 'n');
    std::ostringstream out;
    writeMaxcluster(out, {"a.pdb", longName, "c d.pdb"}, d);
    EXPECT_EQ(out.str(), std::string(kHeader) + "SIZE : 3\n" + kChainHeader +
                             "PDB  :     1    a.pdb\n"
                             "PDB  :     2    " + longName + "\n"
                             "PDB  :     3    c d.pdb\n" + kDistHeader +
                             "DIST :      1      1     0.0000\n"
                             "DIST :      1      2     1.2346\n"
                             "DIST :      1      3     10.5000\n"
                             "DIST :      2      1     1.2346\n"
                             "DIST :      2      2     0.0000\n"
                             "DIST :      2      3     0.0000\n"
                             "DIST :      3      1     10.5000\n"
                             "DIST :      3      2     0.0000\n"
                             "DIST :      3      3     0.0000\n");
    std::ostringstream none;
    writeMaxcluster(none, {}, ScoreMatrix());
    EXPECT_EQ(none.str(), std::string(kHeader) + "SIZE : 0\n" + kChainHeader + kDistHeader);
}

TEST_F(RmsdListsTest, UnwritableMatrixFileEndsTheRun) {
    TempDir dir;
    matrixNames = {"a"};
    dists.resize(1, 1);
    for (const std::string& path : {dir.file("no/such/dir/Mx.dat"), std::string("/dev/full")}) {
        CapturedStreams cap;
        try {
            outputMaxcluster(path);
            ADD_FAILURE() << "no exit for " << path;
        } catch (const ExitRequest& request) {
            EXPECT_EQ(request.status, 1);
        }
        EXPECT_NE(cap.err().find(path), std::string::npos) << cap.err();
    }
    outputMaxcluster(dir.file("Mx.dat"));
    EXPECT_NE(readFile(dir.file("Mx.dat")).find("PDB  :     1    a\n"), std::string::npos);
}

// Six CA atoms on the axes at 3, 4 and 12 A.  Twice that shape superposes
// with the identity (the correlation matrix is diagonal and positive), so
// the RMSD is the root of the mean squared radius: sqrt(338 / 6) = 7.5056.
std::string axesDecoy(double scale, bool turn, P shift) {
    const P points[6] = {{3, 0, 0}, {-3, 0, 0}, {0, 4, 0}, {0, -4, 0}, {0, 0, 12}, {0, 0, -12}};
    std::string text;
    for (int i = 0; i < 6; ++i) {
        P p{scale * points[i].x, scale * points[i].y, scale * points[i].z};
        if (turn) p = P{-p.y, p.x, p.z};
        text += pdbAtom(i + 1, "CA", "ALA", 'A', i + 1, p.x + shift.x, p.y + shift.y, p.z + shift.z);
    }
    return text + "END\n";
}

class MatrixCli : public ::testing::Test {
protected:
    void SetUp() override {
        dir.write("a.pdb", axesDecoy(1, false, {0, 0, 0}));
        dir.write("b.pdb", axesDecoy(2, false, {0, 0, 0}));
        dir.write("c.pdb", axesDecoy(1, true, {10.5, -3.25, 7}));
        dir.write("x.bak", axesDecoy(3, false, {0, 0, 0}));
        dir.write("empty.pdb", "");
    }
    RunResult run(const std::string& list, std::vector<std::string> extra = {}) {
        dir.write("list", list);
        std::vector<std::string> args = {"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "list"};
        args.insert(args.end(), extra.begin(), extra.end());
        return runStrucscore(args, dir.path());
    }
    TempDir dir;
};

TEST_F(MatrixCli, SkippedDecoysDoNotShiftTheMatrix) {
    const std::string expected = std::string(kHeader) + "SIZE : 3\n" + kChainHeader +
                                 "PDB  :     1    a.pdb\n"
                                 "PDB  :     2    b.pdb\n"
                                 "PDB  :     3    c.pdb\n" +
                                 kDistHeader +
                                 "DIST :      1      1     0.0000\n"
                                 "DIST :      1      2     7.5056\n"
                                 "DIST :      1      3     0.0000\n"
                                 "DIST :      2      1     7.5056\n"
                                 "DIST :      2      2     0.0000\n"
                                 "DIST :      2      3     7.5056\n"
                                 "DIST :      3      1     0.0000\n"
                                 "DIST :      3      2     7.5056\n"
                                 "DIST :      3      3     0.0000\n";
    for (const std::string list :
         {"a.pdb\nb.pdb\nc.pdb\n", "x.bak\na.pdb\nmissing.pdb\nb.pdb\nempty.pdb\nc.pdb\n"}) {
        RunResult r = run(list);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(readFile(dir.file("Mx.dat")), expected) << list;
        EXPECT_NE(r.err.find("totally 3 decoys..."), std::string::npos);
        EXPECT_NE(r.out.find(" 7.50555\n"), std::string::npos) << r.out;
    }
}

TEST_F(MatrixCli, SegmentsBeyondTheDecoysAreLeftOut) {
    // Without superposition c differs from a turned copy of a; compare a with
    // a shifted copy instead: every CA is 5 A away.
    dir.write("t.pdb", axesDecoy(1, false, {3, 4, 0}));
    dir.write("seg.aln", ">target\nABCDEFGHIJ\n>decoy\ndropped\nAB--------\n");
    RunResult r = run("a.pdb\nt.pdb\n", {"-S", "seg.aln"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(readFile(dir.file("Mx.dat")).find("DIST :      1      2     5.0000\n"), std::string::npos);
    EXPECT_NE(r.err.find("beyond"), std::string::npos) << r.err;
}

// Each pair is superposed over the positions of the earlier decoy: a longer
// later decoy cuts nothing and gets no warning, a shorter one warns once.
TEST_F(MatrixCli, DecoysOfUnequalLengthWarnOnlyWhenTheLaterIsShorter) {
    std::string longer = axesDecoy(1, false, {0, 0, 0});
    longer.insert(longer.size() - 4, pdbAtom(7, "CA", "ALA", 'A', 7, 1, 1, 1) + pdbAtom(8, "CA", "ALA", 'A', 8, 2, 1, 1));
    dir.write("long.pdb", longer);
    struct Case {
        const char* list;
        std::size_t warnings;
    } cases[] = {{"a.pdb\nlong.pdb\n", 0}, {"long.pdb\na.pdb\n", 1}, {"long.pdb\na.pdb\nb.pdb\n", 2}};
    for (const Case& c : cases) {
        RunResult r = run(c.list);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(readFile(dir.file("Mx.dat")).find("DIST :      1      2     0.0000\n"), std::string::npos);
        EXPECT_EQ(countOccurrences(r.err, "Warning: RMSD"), c.warnings) << c.list << r.err;
    }
}

TEST_F(MatrixCli, UncreatableMatrixFileIsAnError) {
    dir.write("list", "a.pdb\nb.pdb\n");
    RunResult r = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "nodir/Mx.dat", "-L", "list"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("nodir/Mx.dat"), std::string::npos) << r.err;
}

TEST(BBQCli, RebuildingWithoutTemplatesStopsBeforeTheDecoys) {
    TempDir dir;
    dir.write("a.pdb", axesDecoy(1, false, {0, 0, 0}));
    for (const std::string& library : {std::string(), std::string("# not a record\n")}) {
        if (!library.empty()) dir.write("config/BBQ.dat", library);
        RunResult r = runStrucscore({"-e", "tarqe_distmap", "-b", "1", "a.pdb"}, dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("./config/BBQ.dat"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Protein file:"), std::string::npos) << r.err;
    }
}

TEST(BBQCli, RebuildsACATrace) {
    TempDir dir;
    std::string trace;
    for (int i = 0; i < 8; ++i)
        trace += pdbAtom(i + 1, "CA", i == 3 ? "GLY" : "ALA", 'A', i + 1, 3.8 * i, 2.0 * (i % 2), 0.4 * i);
    dir.write("trace.pdb", trace + "END\n");
    dir.write("config/BBQ.dat", "420 C 1.0 0.5 0.2 O 1.8 1.2 0.1 N 2.3 -0.8 0.0 CB -0.5 -0.9 1.2 3\n");
    RunResult r = runStrucscore({"-e", "tarqe_distmap", "-b", "1", "trace.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "./trace.pdb Energy= 0 \n");
    EXPECT_NE(r.err.find("useBBQ\n"), std::string::npos);
}

// The set-up's first command, with -b 1: the demonstration configuration
// carries a template library, so a new user's first rebuilding run scores
// every example decoy.  Run on a copy of examples/, which no test writes.
TEST(BBQCli, BundledDemoConfigurationRebuildsTheExampleDecoys) {
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    dir.copy(exampleFile("decoys"), "decoys");
    const RunResult rebuilt = runStrucscore({"-b", "1", "-d", "decoys", "_"}, dir.path());
    const RunResult asRead = runStrucscore({"-d", "decoys", "_"}, dir.path());
    ASSERT_EQ(rebuilt.status, 0) << rebuilt.err.substr(0, 2000);
    ASSERT_EQ(asRead.status, 0) << asRead.err.substr(0, 2000);
    EXPECT_NE(rebuilt.err.find("useBBQ\n"), std::string::npos);
    const std::vector<std::string> withBBQ = lines(rebuilt.out), without = lines(asRead.out);
    ASSERT_EQ(withBBQ.size(), 3u) << rebuilt.out;
    ASSERT_EQ(without.size(), 3u) << asRead.out;
    int changed = 0;
    for (std::size_t k = 0; k < 3; ++k) {
        const std::size_t at = withBBQ[k].find(" Energy= ");
        ASSERT_NE(at, std::string::npos) << withBBQ[k];
        // Same decoy, same order: the directory is listed the same way twice.
        EXPECT_EQ(withBBQ[k].substr(0, at), without[k].substr(0, without[k].find(" Energy= ")));
        const double e = std::stod(withBBQ[k].substr(at + 9));
        EXPECT_TRUE(std::isfinite(e) && e != 0.0) << withBBQ[k];
        changed += withBBQ[k] != without[k];
    }
    // The rebuilt CB atoms enter the DOPE table's CB-CB records.
    EXPECT_GT(changed, 0) << rebuilt.out << asRead.out;
}

}  // namespace
