// The "dopePW_RAMA" term on synthetic decoys: the energy, the residue-pair
// table on standard output and the trace on standard error, against values
// worked out by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "dope_fixtures.h"
#include "dope_pw_fixtures.h"
#include "scoring_by_dope_pw_rama.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_pw_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

struct Scored {
    double energy;
    std::string out, err;
};

class RamaTerm : public ::testing::Test {
protected:
    // PW_CC_cont: "A CA A CA" v[k] = -k, "A CA G CA" v[k] = -2k.  A pair d
    // apart in one segment of class 2 then scores 0.5 - 2 d, twice that for
    // A-G, while d < 10.
    void initRamps(const std::string& extra = "") {
        const std::string cc = dir.write("cc.par", record("A", "CA", "A", "CA", bins(30, [](int k) { return -k; })) +
                                                       record("A", "CA", "G", "CA", bins(30, [](int k) { return -2.0 * k; })));
        init(tableKeys({"", "", cc}) + extra);
    }
    void init(const std::string& config) {
        CapturedStreams quiet;
        term.Init(dir.write("pw.cfg", config));
    }
    Scored score(std::vector<RESIDUE> residues) {
        std::string sequence = sequenceOf(residues), ss;
        CapturedStreams streams;
        const double e = term.evaluate(sequence, ss, residues, 0);
        return {e, streams.out(), streams.err()};
    }
    static std::vector<RESIDUE> names(const std::string& letters) {
        std::vector<std::string> list;
        for (char c : letters) list.push_back(c == 'A' ? "ALA" : "GLY");
        return caChain(list, 3.0);
    }

    TempDir dir;
    ScoringByDopePW_RAMA term;
};

// Six residues A G A A G A, 3 A apart: pairs 2 apart (6 A) score -11.5
// (A-A) or -23 (A-G), pairs 3 apart (9 A) -17.5 (A-A); 4 apart is 12 A,
// beyond the 10 A of one segment; G-A and G-G pairs have no record.
TEST_F(RamaTerm, GoldenTablesOfOneTwoThreeAndSixResidues) {
    initRamps();
    const struct {
        std::string letters;
        std::string rows;
        double energy;
    } cases[] = {
        {"A", "", 0.0},
        {"AG", "", 0.0},
        {"AGA", pairTableRow(3, {-11.5}), -11.5},
        {"AGAAGA",
         pairTableRow(3, {-11.5}) + pairTableRow(4, {-17.5, 0.0}) + pairTableRow(5, {0.0, 0.0, -23.0}) +
             pairTableRow(6, {0.0, 0.0, -17.5, -11.5}),
         -81.0},
    };
    for (const auto& c : cases) {
        const Scored s = score(names(c.letters));
        EXPECT_EQ(s.out, pairTableHead(static_cast<int>(c.letters.size())) + c.rows) << c.letters;
        EXPECT_EQ(s.energy, c.energy) << c.letters;
    }
}

// A residue without N, C, O or HN traces zero vectors.
TEST_F(RamaTerm, TraceOfAThreeResidueDecoy) {
    initRamps();
    auto amide = [&](int r) { return "Get HN at (" + std::to_string(r) + "): <>--<0,0,0>; HN_atom0(0,0,0)\n"; };
    const std::string pair = amide(2) +
                             "sheet_angle =(0,0,0) ~ (0,0,0)\n"
                             "CO0_C01_angle =(0,0,0) ~ (0,0,0)\n"
                             "CO1_C10_angle =(0,0,0) ~ (0,0,0)\n"
                             "CO_C0_angle =(0,0,0) ~ (0,0,0)\n"
                             "NH0_NCO1_angle =(0,0,0) ~ (0,0,0)\n"
                             "CO1_CN10_angle =(0,0,0) ~ (0,0,0)\n"
                             "HN0_CO1_angle =(0,0,0) ~ (0,0,0)\n";
    EXPECT_EQ(score(names("AGA")).err, amide(0) + pair + amide(1) + amide(2) +
                                           "222\n222\ne_total=-11.5\ne_total=-11.5\ne_total=-11.5\n");
    EXPECT_EQ(score({}).err, "\n\n ERROR: ScoreMatrix(dopePW)-resize()0 rows; 0 cols.\n");
    EXPECT_EQ(score({}).out, "> pairwise energies of DOPE-PW: target length=0\n>    \n");
}

// The vectors of the trace, written here with a stream from the same
// single-precision differences.
TEST_F(RamaTerm, TraceVectorsAsAStreamWritesThem) {
    init("");
    std::vector<RESIDUE> chain = {
        residue("ALA", {{"N", 1.1, 2.2, 3.3}, {"CA", 2.05, 2.9, 3.1}, {"C", 3.17, 2.41, 3.9}, {"O", 3.3, 1.2, 4.05}}),
        residue("ALA", {{"N", 4.2, 3.1, 3.6}, {"CA", 5.5, 3.3, 4.4}, {"C", 6.6, 2.5, 3.75}, {"O", 6.5, 1.33, 3.4},
                        {"HN", 3.9, 3.95, 3.1}}),
        residue("ALA", {{"N", 7.7, 3.1, 3.3}, {"CA", 9.05, 3.6, 3.2}, {"C", 10.1, 2.9, 4.3}, {"O", 10.2, 1.7, 4.5},
                        {"HN", 7.45, 3.9, 2.8}}),
    };
    typedef std::array<float, 3> V;
    auto at = [&](int r, const char* name) {
        const ATOM a = chain[r].getAtom(name);
        return V{static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(a.z)};
    };
    auto minus = [](V a, V b) { return V{a[0] - b[0], a[1] - b[1], a[2] - b[2]}; };
    auto text = [](V v) {
        std::ostringstream out;
        out << v[0] << "," << v[1] << "," << v[2];
        return out.str();
    };
    auto amide = [&](int r) {
        std::ostringstream out;
        const ATOM hn = chain[r].getAtom("HN");
        out << "Get HN at (" << r << "): <" << hn.name << ">--<"
            << (hn.name.empty() ? "0,0,0" : text(minus(at(r, "N"), at(r, "HN")))) << ">; HN_atom0(" << hn.x << ","
            << hn.y << "," << hn.z << ")\n";
        return out.str();
    };
    const V cn0 = minus(at(0, "N"), at(0, "C")), cn2 = minus(at(2, "N"), at(2, "C"));
    const V oc0 = minus(at(0, "C"), at(0, "O")), oc2 = minus(at(2, "C"), at(2, "O"));
    const std::string expected = amide(0) + amide(2) + "sheet_angle =(" + text(cn2) + ") ~ (" + text(cn0) + ")\n" +
                                 "CO0_C01_angle =(" + text(oc0) + ") ~ (" + text(minus(at(0, "C"), at(2, "C"))) + ")\n" +
                                 "CO1_C10_angle =(" + text(oc2) + ") ~ (" + text(minus(at(2, "C"), at(0, "C"))) + ")\n" +
                                 "CO_C0_angle =(" + text(oc0) + ") ~ (" + text(oc2) + ")\n" +
                                 "NH0_NCO1_angle =(0,0,0) ~ (" + text(minus(at(0, "N"), at(2, "C"))) + ")\n" +
                                 "CO1_CN10_angle =(" + text(oc2) + ") ~ (" + text(minus(at(2, "C"), at(0, "N"))) + ")\n" +
                                 "HN0_CO1_angle =(0,0,0) ~ (" + text(oc2) + ")\n" + amide(1) + amide(2) +
                                 "222\n222\ne_total=0\ne_total=0\ne_total=0\n";
    EXPECT_EQ(score(chain).err, expected);
}

TEST_F(RamaTerm, EnergyCoefficientScalesTheEnergyOnly) {
    initRamps();
    const Scored plain = score(names("AGAAGA"));
    ScoringByDopePW_RAMA doubled;
    {
        CapturedStreams quiet;
        doubled.Init(dir.write("pw2.cfg", testing_support::readFile(dir.file("pw.cfg")) + "Energy coefficient = 2\n"));
    }
    std::vector<RESIDUE> chain = names("AGAAGA");
    std::string sequence = sequenceOf(chain), ss;
    CapturedStreams streams;
    EXPECT_EQ(doubled.evaluate(sequence, ss, chain, 0), 2 * plain.energy);
    EXPECT_EQ(streams.out(), plain.out);
    EXPECT_EQ(streams.err(), plain.err);
}

TEST_F(RamaTerm, PairsWithAnAmideHydrogenAddNothing) {
    const std::string cc = dir.write("cc.par", record("A", "HN", "A", "HN", constantBins(-50.0)) +
                                                   record("A", "HN", "A", "CA", constantBins(-50.0)));
    init(tableKeys({"", "", cc}));
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 5; ++i) chain.push_back(residue("ALA", {{"CA", 3.0 * i, 0, 0}, {"HN", 3.0 * i, 1, 0}}));
    const Scored s = score(chain);
    EXPECT_EQ(s.energy, 0.0);
}

// Ten ALA residues folded into a hairpin: 0..4 along x (helical by their
// torsion fields), 5..9 back along x 5 A away (other).  Inside one segment
// pairs 2 and 3 apart (6 and 9 A) score PW_HH_cont -1 or PW_CC_cont -2, 4
// apart (12 A) nothing; across the segments only pairs at least 7 apart and
// within 10 A score PW_0A_ncont -4: (0,7) (0,8) (0,9) (1,8) (1,9) (2,9).
TEST_F(RamaTerm, TablesFollowTheSegments) {
    const std::string hh = dir.write("hh.par", record("A", "CA", "A", "CA", constantBins(-1.0)));
    const std::string cc = dir.write("cc.par", record("A", "CA", "A", "CA", constantBins(-2.0)));
    const std::string zero = dir.write("0a.par", record("A", "CA", "A", "CA", constantBins(-4.0)));
    init(tableKeys({"", hh, cc, "", "", zero}));
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 5; ++i) {
        chain.push_back(residue("ALA", {{"CA", 3.0 * i, 0, 0}}));
        chain.back().phi = -60.0;
        chain.back().psi = -40.0;
    }
    for (int m = 0; m < 5; ++m) chain.push_back(residue("ALA", {{"CA", 12.0 - 3.0 * m, 5, 0}}));
    const Scored s = score(chain);
    EXPECT_EQ(s.energy, 5 * -1.0 + 5 * -2.0 + 6 * -4.0);
    EXPECT_NE(s.err.find("\n0000022222\n0000022222\n"), std::string::npos) << s.err;
}

// Bonds O(i) ... HN(i + 4) for i = 0..5: the table form counts them from
// residue 4 on, so residues 4..9 form the helix.
TEST_F(RamaTerm, HelixByHydrogenBondsFromResidueFour) {
    initRamps();
    const Scored s = score(bondedFromFourBefore());
    EXPECT_NE(s.err.find("\n2222000000\n2222000000\n"), std::string::npos) << s.err.substr(s.err.size() - 200);
}

// Residue 0 (helix segment with 1..4) and residue 9 (after a gap) with CB
// atoms on their CA-CA line: side-chain class 2, so every atom pair of the
// two is read from PW_2A_ncont up to 30 A ("A CB A CB" holds -3).
TEST_F(RamaTerm, SideChainClassPairsReachThirtyAngstrom) {
    const std::string pw2 = dir.write("2a.par", record("A", "CB", "A", "CB", constantBins(-3.0)));
    init(tableKeys({"", "", "", "", "", "", "", pw2}));
    auto decoy = [](double x9) {
        std::vector<RESIDUE> chain;
        chain.push_back(residue("ALA", {{"CA", 0, 0, 0}, {"CB", 1, 0, 0}}));
        for (int i = 1; i < 5; ++i) chain.push_back(residue("ALA", {{"CA", 0, 4.0 * i, 0}}));
        for (RESIDUE& r : chain) r.phi = -60.0, r.psi = -40.0;
        chain.resize(9);
        chain.push_back(residue("ALA", {{"CA", x9, 0, 0}, {"CB", x9 - 1, 0, 0}}));
        return chain;
    };
    EXPECT_EQ(score(decoy(20.0)).energy, -3.0);  // CB-CB 18 A
    EXPECT_EQ(score(decoy(31.0)).energy, -3.0);  // 29 A
    EXPECT_EQ(score(decoy(32.0)).energy, 0.0);   // 30 A exactly
}

// A placeholder keeps its position: residue 4 of A G A _ G A is a gap, so
// the pairs (1,4) and (4,6) are gone and its row holds zeros.
TEST_F(RamaTerm, GapPlaceholdersKeepThePositions) {
    initRamps();
    std::vector<RESIDUE> chain = names("AGAAGA");
    chain[3] = RESIDUE();
    const Scored s = score(chain);
    EXPECT_EQ(s.out, pairTableHead(6) + pairTableRow(3, {-11.5}) + pairTableRow(4, {0.0, 0.0}) +
                         pairTableRow(5, {0.0, 0.0, -23.0}) + pairTableRow(6, {0.0, 0.0, -17.5, 0.0}));
    EXPECT_EQ(s.energy, -11.5 - 23.0 - 17.5);
}

// The per-decoy state is sized by the decoy: a chain of 300 (beyond the
// 200 residues of fixed matrices) scores, and a small decoy scored after it
// prints what it prints alone.
TEST_F(RamaTerm, LongDecoysFitAndLeaveNothingBehind) {
    initRamps();
    const Scored alone = score(names("AGAAGA"));
    const Scored longChain = score(names(std::string(300, 'A')));
    EXPECT_EQ(longChain.energy, 298 * -11.5 + 297 * -17.5);
    const Scored after = score(names("AGAAGA"));
    EXPECT_EQ(after.energy, alone.energy);
    EXPECT_EQ(after.out, alone.out);
    EXPECT_EQ(after.err, alone.err);
}

}  // namespace
