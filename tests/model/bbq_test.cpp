// BBQ backbone rebuilding.  Template libraries are written by the tests:
// either one or two hand-made records, or one record per window of a real
// structure (the atoms of the window's second residue expressed in the
// window's local frame), so rebuilt positions can be checked against the
// true atoms of another real structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <memory>
#include <sstream>

#include "bbq.h"
#include "bbq_fixtures.h"
#include "pdb_reader.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::dataFile;
using testing_support::pdbAtom;
using testing_support::TempDir;

namespace {

using namespace bbq_fixtures;

// The local frame of a window: X along the bisector of the first two CA-CA
// steps, Y along their difference, Z = X x Y.
struct Frame {
    V X, Y, Z;
    explicit Frame(const V w[4]) {
        V e1 = unit(w[1] - w[0]), e2 = unit(w[2] - w[1]);
        X = unit(e1 + e2);
        Y = unit(e1 - e2);
        Z = cross(X, Y);
    }
    V toLocal(V d) const { return {X * d, Y * d, Z * d}; }
    V toGlobal(V l) const { return l.x * X + l.y * Y + l.z * Z; }
};

int binOf(double d) { return static_cast<int>(d / 0.2); }

// Bins (d13, d02, signed d03) of a window.
void windowBins(const V w[4], int& a, int& b, int& d) {
    double d03 = length(w[3] - w[0]);
    if (cross(w[1] - w[0], w[2] - w[1]) * (w[3] - w[2]) < 0.0) d03 = -d03;
    a = binOf(length(w[3] - w[1]));
    b = binOf(length(w[2] - w[0]));
    d = binOf(d03);
}

int packKey(int a, int b, int d) { return (a - 20) + 64 * (b - 20) + 4096 * (d >= 0 ? d - 20 : 108 - d); }

std::string record(int key, V c, V o, V n, V cb, int count = 1) {
    std::ostringstream s;
    s << key << " C " << c.x << " " << c.y << " " << c.z << " O " << o.x << " " << o.y << " " << o.z << " N "
      << n.x << " " << n.y << " " << n.z << " CB " << cb.x << " " << cb.y << " " << cb.z << " " << count << "\n";
    return s.str();
}

// Ideal CB from the backbone (tetrahedral geometry, 1.53 A from CA).
V idealCB(V n, V ca, V c) {
    V b = ca - n, cc = c - ca, a = cross(b, cc);
    return ca + (-0.58273431 * a) + (0.56802827 * b) + (-0.54067466 * cc);
}

// One record per interior window of a chain whose four CA atoms are real
// and consecutive (CA-CA steps under 4.2 A).
std::string libraryFrom(const std::vector<RESIDUE>& chain) {
    std::ostringstream s;
    s.precision(10);
    for (std::size_t i = 1; i + 2 < chain.size(); ++i) {
        V w[4];
        bool usable = true;
        for (int k = 0; k < 4; ++k) {
            const RESIDUE& r = chain[i - 1 + k];
            usable = usable && r.hasAtom("CA");
            w[k] = pos(r.getAtom("CA"));
        }
        for (int k = 0; usable && k < 3; ++k) usable = length(w[k + 1] - w[k]) < 4.2;
        const RESIDUE& r = chain[i];
        if (!usable || !r.hasAtom("N") || !r.hasAtom("C") || !r.hasAtom("O") || !chain[i + 1].hasAtom("N")) continue;
        int a, b, d;
        windowBins(w, a, b, d);
        Frame f(w);
        V ca = w[1];
        // A GLY window still serves C, O and N; its CB is the ideal one
        // built from N, CA and C.
        V cb = r.hasAtom("CB") ? pos(r.getAtom("CB")) : idealCB(pos(r.getAtom("N")), ca, pos(r.getAtom("C")));
        s << record(packKey(a, b, d), f.toLocal(pos(r.getAtom("C")) - ca), f.toLocal(pos(r.getAtom("O")) - ca),
                    f.toLocal(pos(chain[i + 1].getAtom("N")) - ca), f.toLocal(cb - ca));
    }
    return s.str();
}

// Templates cut from a lactate dehydrogenase and a trypsin chain (about 500
// windows): real peptide geometry, unlike the averaged demonstration library.
std::string realTemplateLibrary() {
    std::string library;
    for (const char* source : {"ldh_1a5z_A_backbone.pdb", "trypsin_1a0j_A_backbone.pdb"})
        library += libraryFrom(readPDB(dataFile(source)));
    return library;
}

// The CA trace of a PDB file: its CA records alone, written to `dir` and
// read back, as a decoy of CA atoms reaches the builder.  The residue
// numbers stay, so the trace has the same gap placeholders as the file.
std::vector<RESIDUE> caTraceOf(const std::string& pdbPath, const TempDir& dir) {
    std::string text;
    for (const std::string& line : testing_support::lines(testing_support::readFile(pdbPath)))
        if (line.compare(0, 4, "ATOM") == 0 && line.compare(12, 4, " CA ") == 0) text += line + "\n";
    return readPDB(dir.write("trace.pdb", text + "END\n"));
}

// Distances between rebuilt and true C, O, N and CB atoms, as root mean
// squares over every rebuilt atom and over the atoms built from a window of
// four real CA atoms in a row (C, O and CB of residue i come from window i,
// CA i-1 to i+2; N from window i-1).  Windows at the chain ends are
// mirrored and those at a gap hold a placeholder: they are only in the
// overall figure.  Also checks which atoms the builder kept.
struct RebuildError {
    double all = 0.0, interior = 0.0;
    int countAll = 0, countInterior = 0;
};

RebuildError rebuildError(const std::vector<RESIDUE>& truth, const std::vector<RESIDUE>& rebuilt) {
    const std::size_t n = truth.size();
    EXPECT_EQ(rebuilt.size(), n);
    auto realWindow = [&truth, n](std::size_t i) {
        if (i < 1 || i + 2 >= n) return false;
        for (std::size_t k = i - 1; k <= i + 2; ++k) {
            if (!truth[k].hasAtom("CA")) return false;
            if (k > i - 1 && length(pos(truth[k].getAtom("CA")) - pos(truth[k - 1].getAtom("CA"))) > 4.2) return false;
        }
        return true;
    };
    RebuildError e;
    double sumAll = 0.0, sumInterior = 0.0;
    for (std::size_t i = 0; i < n && i < rebuilt.size(); ++i) {
        if (!truth[i].hasAtom("CA")) continue;
        EXPECT_TRUE(rebuilt[i].hasAtom("O")) << i;
        EXPECT_EQ(rebuilt[i].getAtom("CA").x, truth[i].getAtom("CA").x);
        for (const std::string name : {"C", "O", "N", "CB"}) {
            // The first residue of the chain, or after a placeholder, loses N.
            const bool firstOfRun = i == 0 || !truth[i - 1].hasAtom("CA");
            const bool expected = truth[i].hasAtom(name) && !(name == "N" && firstOfRun) &&
                                  !(truth[i].name == "GLY" && (name == "N" || name == "CB"));
            EXPECT_EQ(rebuilt[i].hasAtom(name), expected) << name << " of residue " << i;
            if (!expected || !rebuilt[i].hasAtom(name)) continue;
            const double d = length(pos(rebuilt[i].getAtom(name)) - pos(truth[i].getAtom(name)));
            sumAll += d * d;
            ++e.countAll;
            if (!realWindow(name == "N" ? i - 1 : i)) continue;
            sumInterior += d * d;
            ++e.countInterior;
        }
    }
    e.all = std::sqrt(sumAll / std::max(e.countAll, 1));
    e.interior = std::sqrt(sumInterior / std::max(e.countInterior, 1));
    return e;
}

RESIDUE caResidue(const std::string& name, V p, int seq) {
    RESIDUE r;
    r.name = name;
    r.name_idx = residueTypeIndex(name);
    r.seq = seq;
    ATOM ca("CA", seq);
    ca.x = p.x, ca.y = p.y, ca.z = p.z;
    r.addAtom(ca);
    return r;
}

TEST(BBQKeyTest, PackingRoundTripsAndRejectsAmbiguousKeys) {
    EXPECT_EQ(BBQ::key(55, 60, -30), 567843);
    int a = 0, b = 0, d = 0;
    ASSERT_TRUE(BBQ::unpackKey(567843, a, b, d));
    EXPECT_EQ(a, 55);
    EXPECT_EQ(b, 60);
    EXPECT_EQ(d, -30);
    for (int key : {0, 4095, 100 * 4096 + 63, 109 * 4096, 699999}) {
        ASSERT_TRUE(BBQ::unpackKey(key, a, b, d)) << key;
        EXPECT_EQ(BBQ::key(a, b, d), key);
    }
    // c = 101..108 would unpack to d = 7..0, which pack with c = d - 20.
    for (int key : {101 * 4096, 108 * 4096 + 5, -1}) EXPECT_FALSE(BBQ::unpackKey(key, a, b, d)) << key;
}

class BBQLibraryTest : public ::testing::Test {
protected:
    std::string write(const std::string& text) { return dir.write("BBQ.dat", text); }
    TempDir dir;
};

TEST_F(BBQLibraryTest, MissingOrEmptyLibraryLeavesStructuresUnchanged) {
    V p[4] = {{0, 0, 0}, {3.8, 0, 0}, {5, 3.6, 0}, {8, 4, 2}};
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 4; ++i) chain.push_back(caResidue("ALA", p[i], i));
    for (const std::string& path : {dir.file("absent.dat"), write("")}) {
        CapturedStreams cap;
        BBQ bbq(path);
        EXPECT_FALSE(bbq.loaded());
        std::vector<RESIDUE> copy = chain;
        bbq.generate(copy);
        ASSERT_EQ(copy.size(), chain.size());
        for (std::size_t i = 0; i < copy.size(); ++i) EXPECT_EQ(copy[i].arrAtoms.size(), chain[i].arrAtoms.size());
        EXPECT_EQ(cap.err(), "");
    }
}

TEST_F(BBQLibraryTest, AnyNumberOfRecordsAndBadKeysSkippedWithWarning) {
    // More than 6000 records: the library format sets no limit there.
    auto keyOf = [](int s) { return BBQ::key(20 + s % 64, 20 + (s / 64) % 64, 30 + s / 4096); };
    std::string text;
    for (int s = 0; s < 7000; ++s) text += record(keyOf(s), {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0});
    text += record(101 * 4096, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0});
    text += record(-5, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0});
    CapturedStreams cap;
    BBQ bbq(write(text));
    EXPECT_EQ(bbq.templateCount, 7000);
    EXPECT_TRUE(bbq.loaded());
    const std::string err = cap.err();
    EXPECT_NE(err.find("key 413696 "), std::string::npos) << err;
    EXPECT_NE(err.find("key -5 "), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    EXPECT_EQ(bbq.templates[6999].seq, keyOf(6999));
    EXPECT_EQ(bbq.keyToTemplate.at(keyOf(6500)), 6500);
}

// A word that is no number where the library needs one ends the reading
// there: the record holding it is not stored, the records before it are,
// and one warning names the line of the word and how many records were
// read.  Records are one to a line but for record 2, spread over lines 2
// and 3, so record k >= 3 stands on line k + 1.  Record 5 is the template
// of the chain's one interior window: the library cut before it rebuilds
// that residue from another template.
TEST_F(BBQLibraryTest, AWordThatIsNoNumberEndsTheReadingAtItsLine) {
    const V p[4] = {{0, 0, 0}, {3.8, 0, 0}, {5, 3.6, 0}, {8, 4, 2}};
    int a, b, d;
    windowBins(p, a, b, d);
    const int keys[6] = {BBQ::key(30, 30, 30), BBQ::key(31, 30, 30), BBQ::key(30, 31, 30), BBQ::key(30, 30, 31),
                         packKey(a, b, d), BBQ::key(40, 40, -40)};
    std::vector<std::vector<std::string>> words;  // the 18 words of each record
    for (int r = 0; r < 6; ++r) {
        const double s = r + 1;
        std::istringstream fields(record(keys[r], {s, 0.5, 0}, {s, 1.5, 0}, {s, 2.5, 0}, {s, 0, 1.5}, r + 1));
        words.emplace_back(std::istream_iterator<std::string>(fields), std::istream_iterator<std::string>());
        ASSERT_EQ(words.back().size(), 18u);
    }
    auto library = [&](int records, int damagedRecord, int field, const std::string& word) {
        std::string text;
        for (int r = 0; r < records; ++r) {
            for (int f = 0; f < 18; ++f) {
                text += r + 1 == damagedRecord && f == field ? word : words[r][f];
                text += r == 1 && f == 9 ? "\n" : " ";  // record 2 goes on on the next line
            }
            text += "\n";
        }
        return text;
    };
    auto rebuilt = [&](const std::string& text) {
        CapturedStreams quiet;
        BBQ bbq(dir.write("lib.dat", text));
        std::vector<RESIDUE> chain;
        for (int i = 0; i < 4; ++i) chain.push_back(caResidue("ALA", p[i], i));
        bbq.generate(chain);
        return chain;
    };
    const std::string stops = "; reading stops there: ";
    const std::string rest = " read, the rest of the file is not used\n";
    const struct {
        int record, field;
        std::string word, warning;  // "" for none
    } cases[] = {
        {4, 6, "abc", "line 5: \"abc\" is not a number (the O x of record 4)" + stops + "3 records" + rest},
        {4, 15, "nan", "line 5: \"nan\" is not a number (the CB y of record 4)" + stops + "3 records" + rest},
        {4, 17, "1.5", "line 5: \"1.5\" is not a number (the count of record 4)" + stops + "3 records" + rest},
        {4, 0, "4x", "line 5: \"4x\" is no integer key (record 4)" + stops + "3 records" + rest},
        {2, 12, "1e999", "line 3: \"1e999\" is not a number (the N z of record 2)" + stops + "1 record" + rest},
        {5, 3, "-", "line 6: \"-\" is not a number (the C y of record 5)" + stops + "4 records" + rest},
        // A comment may follow the last record.
        {4, 0, "#", ""},
    };
    const std::vector<RESIDUE> whole = rebuilt(library(6, 0, 0, ""));
    for (const auto& c : cases) {
        const std::string text = library(6, c.record, c.field, c.word);
        CapturedStreams cap;
        BBQ bbq(dir.write("BBQ.dat", text));
        EXPECT_EQ(cap.err(), c.warning.empty() ? "" : "Warning: BBQ library " + dir.file("BBQ.dat") + ": " + c.warning)
            << c.word;
        ASSERT_EQ(bbq.templateCount, c.record - 1) << c.word;
        for (int r = 0; r + 1 < c.record; ++r) {
            EXPECT_EQ(bbq.templates[static_cast<std::size_t>(r)].seq, keys[r]);
            EXPECT_EQ(bbq.templates[static_cast<std::size_t>(r)].getAtom("C").x, r + 1.0);
        }
        // Worked out apart: the library of the records before the damaged one.
        const std::vector<RESIDUE> damaged = rebuilt(text), before = rebuilt(library(c.record - 1, 0, 0, ""));
        for (int i = 0; i < 4; ++i)
            for (const char* name : {"C", "O", "CB"}) {
                const V got = pos(damaged[static_cast<std::size_t>(i)].getAtom(name));
                EXPECT_EQ(length(got - pos(before[static_cast<std::size_t>(i)].getAtom(name))), 0.0) << c.word << name << i;
                // Residue 1's window is record 5's: cut before it, the
                // library rebuilds it elsewhere.
                if (i == 1 && c.record <= 5) {
                    EXPECT_GT(length(got - pos(whole[1].getAtom(name))), 0.01) << c.word << name;
                }
            }
    }
}

TEST_F(BBQLibraryTest, ChainOfThreeUsesEachEndCaseAndMovesN) {
    // One template: every window maps to it, so each atom is the template
    // position carried into that residue's own window frame.
    const V c{1.2, 0.5, -0.3}, o{2.0, 1.1, 0.4}, n{2.4, -0.9, 0.2}, cb{-0.6, -0.8, 1.1};
    CapturedStreams quiet;
    BBQ bbq(write(record(BBQ::key(30, 30, 30), c, o, n, cb, 7)));
    ASSERT_TRUE(bbq.loaded());
    EXPECT_EQ(bbq.templates[0].freq, 7);
    const V ca[3] = {{1, 2, 3}, {4.5, 2.5, 3.2}, {6.0, 5.8, 2.1}};
    std::vector<RESIDUE> chain = {caResidue("ALA", ca[0], 0), caResidue("GLY", ca[1], 1), caResidue("SER", ca[2], 2)};
    bbq.generate(chain);

    const V windows[3][4] = {{ca[0] + ca[1] - ca[2], ca[0], ca[1], ca[2]},
                             {ca[0], ca[1], ca[2], ca[2] + ca[1] - ca[0]},
                             {ca[1], ca[2], ca[0] + ca[1] - ca[2], ca[0] + ca[1] - ca[2]}};
    auto expectAt = [&](const RESIDUE& r, const char* name, int window, V local) {
        ASSERT_TRUE(r.hasAtom(name)) << name;
        V want = ca[window] + Frame(windows[window]).toGlobal(local);
        V got = pos(r.getAtom(name));
        EXPECT_NEAR(length(got - want), 0.0, 1e-9) << name << " from window " << window;
    };
    for (int i = 0; i < 3; ++i) {
        expectAt(chain[i], "C", i, c);
        expectAt(chain[i], "O", i, o);  // added: the residues had CA atoms only
        EXPECT_EQ(chain[i].getAtom("O").res_idx, i);
    }
    expectAt(chain[0], "CB", 0, cb);
    expectAt(chain[2], "CB", 2, cb);
    EXPECT_FALSE(chain[1].hasAtom("CB"));  // GLY
    EXPECT_FALSE(chain[1].hasAtom("N"));   // GLY
    EXPECT_FALSE(chain[0].hasAtom("N"));   // first residue
    // Residue 2's N is the one window 1 placed (relative to CA 1).
    V want = ca[1] + Frame(windows[1]).toGlobal(n);
    EXPECT_NEAR(length(pos(chain[2].getAtom("N")) - want), 0.0, 1e-9);
    EXPECT_EQ(chain[2].getAtom("N").res_idx, 2);
    for (int i = 0; i < 3; ++i) {
        const ATOM atom = chain[i].getAtom("CA");
        EXPECT_EQ(atom.x, ca[i].x);
        EXPECT_EQ(atom.y, ca[i].y);
        EXPECT_EQ(atom.z, ca[i].z);
    }
}

TEST_F(BBQLibraryTest, FewerThanThreeResiduesLeftUnchanged) {
    CapturedStreams quiet;
    BBQ bbq(write(record(BBQ::key(30, 30, 30), {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0})));
    for (int n : {0, 1, 2}) {
        std::vector<RESIDUE> chain;
        for (int i = 0; i < n; ++i) chain.push_back(caResidue("ALA", {3.8 * i, 0, 0}, i));
        std::vector<RESIDUE> before = chain;
        bbq.generate(chain);
        ASSERT_EQ(chain.size(), before.size());
        for (int i = 0; i < n; ++i) {
            ASSERT_EQ(chain[i].arrAtoms.size(), before[i].arrAtoms.size());
            for (std::size_t k = 0; k < chain[i].arrAtoms.size(); ++k) {
                EXPECT_EQ(chain[i].arrAtoms[k].name, before[i].arrAtoms[k].name);
                EXPECT_EQ(chain[i].arrAtoms[k].x, before[i].arrAtoms[k].x);
            }
        }
    }
}

TEST_F(BBQLibraryTest, PlaceholdersSplitTheChainIntoRunsRebuiltOnTheirOwn) {
    // A placeholder has no CA: the residues on each side are rebuilt as if
    // the chain ended there, as the same residues alone would be, and a run
    // of two residues is left as it is.
    CapturedStreams quiet;
    BBQ bbq(write(record(BBQ::key(30, 30, 30), {1.2, 0.5, -0.3}, {2.0, 1.1, 0.4}, {2.4, -0.9, 0.2},
                         {-0.6, -0.8, 1.1})));
    auto residueAt = [](int i) {
        return caResidue(i % 3 ? "ALA" : "SER", {3.8 * i, 1.6 * (i % 2), 0.4 * i * (i % 3)}, i);
    };
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 12; ++i) chain.push_back(i == 0 || i == 5 || i == 8 ? RESIDUE() : residueAt(i));
    const std::vector<RESIDUE> before = chain;
    bbq.generate(chain);

    for (const auto& run : {std::pair<int, int>{1, 5}, std::pair<int, int>{9, 12}, std::pair<int, int>{6, 8}}) {
        std::vector<RESIDUE> alone(before.begin() + run.first, before.begin() + run.second);
        bbq.generate(alone);
        for (int i = run.first; i < run.second; ++i) {
            const RESIDUE& want = alone[static_cast<std::size_t>(i - run.first)];
            ASSERT_EQ(chain[i].arrAtoms.size(), want.arrAtoms.size()) << "residue " << i;
            for (const std::string name : {"CA", "C", "O", "N", "CB"}) {
                ASSERT_EQ(chain[i].hasAtom(name), want.hasAtom(name)) << name << " of residue " << i;
                if (!want.hasAtom(name)) continue;
                EXPECT_EQ(chain[i].getAtom(name).x, want.getAtom(name).x) << name << " of residue " << i;
                EXPECT_EQ(chain[i].getAtom(name).z, want.getAtom(name).z) << name << " of residue " << i;
            }
        }
    }
    EXPECT_FALSE(chain[1].hasAtom("N"));
    EXPECT_FALSE(chain[6].hasAtom("O"));  // the run of two is not rebuilt
    EXPECT_EQ(chain[3].getAtom("N").res_idx, 3);  // positions in the whole chain
    for (int i : {0, 5, 8}) EXPECT_TRUE(chain[i].arrAtoms.empty()) << i;
}

// A numbering gap ends a chain: each run of residues with CA atoms is
// rebuilt as a chain of its own (the placeholder lends no CA to a window),
// and a run of fewer than three is left as it was.
TEST_F(BBQLibraryTest, AGapSplitsTheChainIntoChainsOfTheirOwn) {
    CapturedStreams quiet;
    const std::string path = write(record(BBQ::key(30, 30, 30), {1.2, 0.5, -0.3}, {2.0, 1.1, 0.4}, {2.4, -0.9, 0.2},
                                          {-0.6, -0.8, 1.1}) +
                                   record(BBQ::key(40, 30, -30), {0.9, 0.1, 0.3}, {1.1, 2.0, 0.2}, {1.8, -1.0, 0.6},
                                          {-0.5, 0.9, 1.0}));
    BBQ bbq(path);
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 8; ++i)
        chain.push_back(caResidue(i == 5 ? "GLY" : "ALA", {3.8 * i, 1.5 * (i % 2), 0.3 * i * i}, i));
    // Placeholders at 2 (leaving a run of two before it) and 5 is GLY.
    std::vector<RESIDUE> gapped = chain;
    gapped[2] = RESIDUE();
    bbq.generate(gapped);
    std::vector<RESIDUE> piece(chain.begin() + 3, chain.end());
    bbq.generate(piece);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(gapped[i].arrAtoms.size(), 1u) << i;  // the run of two: CA only, as read
        EXPECT_EQ(gapped[i].getAtom(AT_CA).x, chain[i].getAtom(AT_CA).x);
    }
    EXPECT_TRUE(gapped[2].isPlaceholder());
    for (int i = 3; i < 8; ++i) {
        const RESIDUE& got = gapped[i];
        const RESIDUE& want = piece[static_cast<std::size_t>(i - 3)];
        ASSERT_EQ(got.arrAtoms.size(), want.arrAtoms.size()) << i;
        for (std::size_t k = 0; k < got.arrAtoms.size(); ++k) {
            EXPECT_EQ(got.arrAtoms[k].name, want.arrAtoms[k].name) << i;
            EXPECT_EQ(got.arrAtoms[k].x, want.arrAtoms[k].x) << i << " " << got.arrAtoms[k].name;
            EXPECT_EQ(got.arrAtoms[k].y, want.arrAtoms[k].y) << i << " " << got.arrAtoms[k].name;
            EXPECT_EQ(got.arrAtoms[k].z, want.arrAtoms[k].z) << i << " " << got.arrAtoms[k].name;
        }
    }
    EXPECT_FALSE(gapped[3].hasAtom(AT_N));  // first of its chain
    EXPECT_TRUE(gapped[4].hasAtom(AT_N));
    EXPECT_EQ(gapped[4].getAtom(AT_N).res_idx, 4);  // the position in the whole structure
    EXPECT_EQ((std::vector<std::string>{"CA", "CB", "C", "N", "O"}),
              ([&] {
                  std::vector<std::string> names;
                  for (const ATOM& a : gapped[4].arrAtoms) names.push_back(a.name);
                  return names;
              }()));
}

TEST_F(BBQLibraryTest, MirrorWindowFindsTheOtherHandAndLaterDuplicateWins) {
    const V w[4] = {{0, 0, 0}, {3.8, 0, 0}, {5.0, 3.6, 0}, {8.0, 4.4, 2.5}};
    int a, b, d;
    windowBins(w, a, b, d);
    ASSERT_GT(d, 0);
    std::string text = record(packKey(a, b, d), {1, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}) +
                       record(packKey(a, b, -d), {2, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}) +
                       record(packKey(a, b, d), {3, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0});
    CapturedStreams quiet;
    BBQ bbq(write(text));
    ATOM window[4], mirror[4];
    for (int k = 0; k < 4; ++k) {
        window[k].x = w[k].x, window[k].y = w[k].y, window[k].z = w[k].z;
        mirror[k] = window[k];
        mirror[k].z = -w[k].z;
    }
    const int found = bbq.calc_index(window);
    EXPECT_EQ(found, packKey(a, b, d));
    EXPECT_EQ(bbq.calc_index(mirror), packKey(a, b, -d));
    EXPECT_EQ(bbq.templates[bbq.keyToTemplate.at(found)].getAtom("C").x, 3.0);
}

// The windows mirrored at the ends of a run of CA atoms are planar by
// construction, so the sign of their third distance is rounding alone, and
// rounding depends on where the decoy sits.  They take the right-handed
// template wherever the chain is put: with a template of each hand for
// every window, the chain rebuilt after a rigid motion is the chain rebuilt
// as read, moved.  The trace is trypsin's residues 21-23 (CA atoms only),
// whose rebuilt atoms moved with the decoy.
TEST_F(BBQLibraryTest, MirroredEndWindowsTakeOneHandWhereverTheChainSits) {
    const V trace[3] = {{7.256, -17.827, -2.767}, {3.914, -16.100, -3.130}, {0.895, -18.220, -3.869}};
    const V windows[3][4] = {{trace[0] + trace[1] - trace[2], trace[0], trace[1], trace[2]},
                             {trace[0], trace[1], trace[2], trace[2] + trace[1] - trace[0]},
                             {trace[1], trace[2], trace[0] + trace[1] - trace[2], trace[0] + trace[1] - trace[2]}};
    // Each window's bins with both signs of the third distance, the
    // right-handed record's C along x and the left-handed one's along -x.
    std::string text;
    for (const auto& w : windows) {
        const int a = binOf(length(w[3] - w[1])), b = binOf(length(w[2] - w[0])), d = binOf(length(w[3] - w[0]));
        text += record(packKey(a, b, d), {1.5, 0.2, 0.1}, {2, 1, 0}, {2.4, -1, 0.2}, {-0.5, -0.8, 1.1});
        text += record(packKey(a, b, -d), {-1.5, 0.2, 0.1}, {-2, 1, 0}, {-2.4, -1, 0.2}, {0.5, -0.8, 1.1});
    }
    CapturedStreams quiet;
    BBQ bbq(write(text));
    ASSERT_EQ(bbq.templateCount, 6);

    // Rotations by 90 degrees about z and shifts, the first the one that
    // moved the trypsin trace; exact in the file's three decimals.
    struct Motion {
        int turns;
        V shift;
    };
    const Motion motions[] = {{0, {0, 0, 0}},         {1, {61.5, -44.25, 33.0}}, {2, {-7.125, 9.5, 250.75}},
                              {3, {1000.5, -2000.25, 0.125}}, {1, {-4321.5, 7.75, -9876.25}}};
    auto turn = [](V p, int turns) {
        for (int t = 0; t < turns; ++t) p = {-p.y, p.x, p.z};
        return p;
    };
    for (const Motion& m : motions) {
        std::vector<RESIDUE> chain;
        for (int i = 0; i < 3; ++i) chain.push_back(caResidue("ALA", turn(trace[i], m.turns) + m.shift, i));
        bbq.generate(chain);
        for (int i = 0; i < 3; ++i)
            for (const char* name : {"C", "O", "CB"}) {
                ASSERT_TRUE(chain[static_cast<std::size_t>(i)].hasAtom(name)) << name;
                const V want = turn(trace[i] + Frame(windows[i]).toGlobal(
                                                   pos(bbq.templates[static_cast<std::size_t>(2 * i)].getAtom(name))),
                                    m.turns) +
                               m.shift;
                EXPECT_NEAR(length(pos(chain[static_cast<std::size_t>(i)].getAtom(name)) - want), 0.0, 1e-6)
                    << name << " of residue " << i << ", motion " << m.turns << " turns + (" << m.shift.x << ", "
                    << m.shift.y << ", " << m.shift.z << ")";
            }
    }
}

TEST_F(BBQLibraryTest, BuildersLiveSideBySide) {
    // The search library shares state between trees: closing it with the
    // first builder must not break the second.
    CapturedStreams quiet;
    const std::string path = write(record(BBQ::key(30, 30, 30), {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}) +
                                   record(BBQ::key(40, 30, -30), {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {0, 1, 0}));
    auto first = std::make_unique<BBQ>(path);
    BBQ second(path);
    first.reset();
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 5; ++i) chain.push_back(caResidue("ALA", {3.8 * i, 1.5 * (i % 2), 0.3 * i * i}, i));
    second.generate(chain);
    for (const RESIDUE& r : chain) EXPECT_TRUE(std::isfinite(r.getAtom("O").x));
    BBQ third(path);
    third.generate(chain);
}

TEST(BBQRealStructureTest, RebuildsBptiBackboneWithLibraryFromOtherProteins) {
    // Templates from a lactate dehydrogenase and a trypsin chain (about 500
    // windows); the decoy is the CA trace of BPTI, a protein in neither.
    TempDir dir;
    CapturedStreams quiet;
    BBQ bbq(dir.write("BBQ.dat", realTemplateLibrary()));
    ASSERT_GT(bbq.templateCount, 450);

    std::vector<RESIDUE> truth = readPDB(dataFile("bpti.pdb"));
    ASSERT_EQ(truth.size(), 58u);
    std::vector<RESIDUE> decoy = caTraceOf(dataFile("bpti.pdb"), dir);
    ASSERT_EQ(decoy.size(), truth.size());
    ASSERT_FALSE(decoy[5].hasAtom("O"));
    bbq.generate(decoy);

    const RebuildError e = rebuildError(truth, decoy);
    // Measured: 0.66 A over all 219 rebuilt atoms, 0.54 A over the 209
    // interior ones, with 496 templates.
    EXPECT_LT(e.all, 0.75) << e.countAll << " atoms";
    EXPECT_LT(e.interior, 0.6) << e.countInterior << " atoms";
}

// Residue k's N is placed by window k - 1, together with residue k - 1's C,
// so the two lie one peptide bond apart: 1.33 A in templates cut from real
// chains.  Every rebuilt N of a CA trace must lie that far from the C
// before it; an N handed to the wrong residue (the N of the next one) lies
// 2.4 A or more away.  Checked on BPTI, on 1b8p_A (numbered from 3) and on
// 1a5z_A (numbering gaps: several runs, each starting the hand-off anew).
TEST(BBQRealStructureTest, EveryRebuiltNLiesOnePeptideBondFromTheCBeforeIt) {
    TempDir dir;
    CapturedStreams quiet;
    BBQ bbq(dir.write("BBQ.dat", realTemplateLibrary()));
    ASSERT_GT(bbq.templateCount, 450);
    for (const std::string& pdb : {dataFile("bpti.pdb"), testing_support::exampleFile("decoys/1b8p_A.pdb"),
                                   testing_support::exampleFile("decoys/1a5z_A.pdb")}) {
        TempDir traceDir;
        std::vector<RESIDUE> chain = caTraceOf(pdb, traceDir);
        ASSERT_GT(chain.size(), 50u) << pdb;
        bbq.generate(chain);
        int checked = 0, secondOfRun = 0;
        for (std::size_t k = 0; k < chain.size(); ++k) {
            const RESIDUE& r = chain[k];
            if (!r.hasAtom("CA")) continue;
            std::size_t from = k, to = k;
            while (from > 0 && chain[from - 1].hasAtom("CA")) --from;
            while (to < chain.size() && chain[to].hasAtom("CA")) ++to;
            if (to - from < 3) continue;  // a run that short is left as read
            // Every residue of a run but its first and the glycines has an N.
            EXPECT_EQ(r.hasAtom("N"), k != from && r.name != "GLY") << pdb << ": residue " << k;
            if (!r.hasAtom("N")) continue;
            const double bond = length(pos(r.getAtom("N")) - pos(chain[k - 1].getAtom("C")));
            EXPECT_NEAR(bond, 1.33, 0.06) << pdb << ": N of residue " << k << " (" << r.name << ")";
            ++checked;
            secondOfRun += k == from + 1;
        }
        EXPECT_GT(checked, 45) << pdb;
        EXPECT_GE(secondOfRun, 1) << pdb;
    }
}

// The demonstration library of examples/config, which `-b 1` reads when
// run in examples/: its keys and local frames must be the builder's own, or
// every rebuilt atom would land several angstroms off.  Checked on an
// example decoy the library was built from (1b8p_A numbered from 3, so with
// two placeholders in front; 1a5z_A with gaps inside), and on BPTI, which is
// in no example.  Measured: 0.15 and 0.29 A over all rebuilt atoms of the
// two examples (0.13 A from whole windows), 0.67 A for BPTI (0.59 A).
TEST(BBQDemoLibraryTest, RebuildsRealBackbonesFromCATraces) {
    CapturedStreams quiet;
    BBQ bbq(testing_support::exampleFile("config/BBQ.dat"));
    ASSERT_GT(bbq.templateCount, 400);
    const struct {
        std::string pdb;
        double all, interior;
    } cases[] = {
        {testing_support::exampleFile("decoys/1b8p_A.pdb"), 0.25, 0.2},
        {testing_support::exampleFile("decoys/1a5z_A.pdb"), 0.4, 0.2},
        {dataFile("bpti.pdb"), 0.75, 0.65},
    };
    for (const auto& c : cases) {
        TempDir dir;
        const std::vector<RESIDUE> truth = readPDB(c.pdb);
        std::vector<RESIDUE> decoy = caTraceOf(c.pdb, dir);
        ASSERT_EQ(decoy.size(), truth.size()) << c.pdb;
        bbq.generate(decoy);
        const RebuildError e = rebuildError(truth, decoy);
        EXPECT_LT(e.all, c.all) << c.pdb << ": " << e.countAll << " atoms";
        EXPECT_LT(e.interior, c.interior) << c.pdb << ": " << e.countInterior << " atoms";
    }
}

}  // namespace

// An amide hydrogen the file gives (HN, as CHARMM-style programs name it;
// NH too) is bound to the N the file gave: a rebuilt residue loses it with
// that N, and completion builds its HN on the rebuilt one.  A run too short
// to rebuild keeps its own.
TEST(BBQDemoLibraryTest, AmideHydrogensGoWithTheBackboneTheyWereReadWith) {
    CapturedStreams quiet;
    BBQ bbq(testing_support::exampleFile("config/BBQ.dat"));
    std::vector<RESIDUE> chain = readPDB(dataFile("bpti.pdb"));
    ASSERT_EQ(chain.size(), 58u);
    for (RESIDUE& residue : chain) {
        const ATOM n = residue.getAtom("N");
        if (!n.present()) continue;
        ATOM hn("HN", residue.seq);
        hn.x = n.x + 1.0;
        hn.y = n.y;
        hn.z = n.z;
        residue.addAtom(hn);
        ATOM nh = hn;
        nh.name = "NH";
        residue.addAtom(nh);
    }
    // Residues 10 and 12 missing: residue 11 is a run of one, left as read.
    chain[9] = RESIDUE();
    chain[11] = RESIDUE();
    const ATOM keptHN = chain[10].getAtom("HN");
    bbq.generate(chain);
    for (std::size_t k = 0; k < chain.size(); ++k) {
        if (k == 10 || chain[k].isPlaceholder()) continue;
        EXPECT_FALSE(chain[k].hasAtom("HN")) << k;
        EXPECT_FALSE(chain[k].hasAtom("NH")) << k;
    }
    EXPECT_TRUE(chain[10].hasAtom("NH"));
    EXPECT_EQ(chain[10].getAtom("HN").x, keptHN.x);
}
