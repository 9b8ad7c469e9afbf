// The pair-list form of DOPE-PW ("dopePW"): settings, the integer-coded
// tables, pair energies and classes, pair counts and the residue-pair table,
// against values worked out by hand.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "dope_fixtures.h"
#include "dope_pw_ac.h"
#include "dope_pw_fixtures.h"
#include "scoring_by_dope_pw.h"
#include "test_support.h"

using namespace dope_fixtures;
using namespace dope_pw_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

// Integer codes the tables use for residue A and G and for atoms CA and CB. The outputs below bear
// out atom N as 0, HN as 1 and CB as 3.
constexpr int kA = 0, kG = 7, kCA = 2, kCB = 3;
// This is the start of the timing line that pre_dopepw_calc writes to stderr. Tests strip it with
// withoutLines before comparing and only check that it is present.
constexpr const char* kTiming = "\tpre_dopepw_calc#1: ";

// Builds 30 bins holding scale * k, so ramp(-2) gives 0, -2, ..., -58 and bin x reads back as
// exactly scale * x under linear interpolation.
std::vector<double> ramp(double scale) {
    return bins(30, [scale](int k) { return scale * k; });
}

// Each test gets its own temporary directory and a fresh dopepw_ac, so no settings or tables leak
// between tests.
class PairList : public ::testing::Test {
protected:
    // Writes the configuration to pw.cfg in the temporary directory, initialises from it and
    // returns what initialisation wrote to stderr.
    std::string init(const std::string& config) {
        CapturedStreams streams;
        pw.init_dopepw(dir.write("pw.cfg", config).c_str());
        return streams.err();
    }
    // PW_CC_cont: A CA - A CA v[k] = -k, A CA - G CA v[k] = -2k.  A pair
    // d apart of one "other" segment then scores 0.5 - 2 d (twice for A-G).
    void initRamps(const std::string& extra = "") {
        // The CC table has a 15 A cutoff and 0.5 A bins, so x = d / 0.5 - 0.5. At 9 A, x = 17.5,
        // which gives -17.5 on ramp(-1) and -35 on ramp(-2). At 15 A the cutoff gives 0.
        const std::string cc = dir.write("cc.par", listRecord(kA, kCA, kA, kCA, ramp(-1)) +
                                                       listRecord(kA, kCA, kG, kCA, ramp(-2)));
        // extra appends further settings, such as a DEBUG switch, after the table keys.
        init(tableKeys({"", "", cc}) + extra);
    }
    // Holds the energy and the captured stdout and stderr of one scoring run.
    struct Scored {
        double energy;
        std::string out, err;
    };
    // Residues are taken by value, so the atom indices that set_system_for_dopepw writes land in
    // this copy and the caller's chain is left as it was. The three calls run in the order a
    // scoring pass needs.
    Scored score(std::vector<RESIDUE> residues, std::string sequence = "") {
        // An empty sequence means "derive it from the residues", so this helper cannot pass an
        // empty sequence through.
        if (sequence.empty()) sequence = sequenceOf(residues);
        CapturedStreams streams;
        double e = 0.0;
        pw.set_system_for_dopepw(nullptr, &residues, sequence);
        pw.pre_dopepw_calc();
        pw.calc_dopepw_energy(&e);
        return {e, streams.out(), streams.err()};
    }
    // 'A' becomes ALA and any other letter GLY, on a CA chain 3 A apart, so residues i and j lie
    // 3|i - j| A apart.
    static std::vector<RESIDUE> names(const std::string& letters) {
        std::vector<std::string> list;
        for (char c : letters) list.push_back(c == 'A' ? "ALA" : "GLY");
        return caChain(list, 3.0);
    }
    // The flat index runs residue 1, residue 2, atom 1, atom 2, bin: 38400 = 20*8*8*30, 1920 =
    // 8*8*30 and 240 = 8*30. Cell (19,7,19,7,29) is therefore 767999, the last of 20*38400.
    double cell(int t, int r1, int a1, int r2, int a2, int k) const {
        return pw.table.data()[t * dopepw_ac::kTableCells + r1 * 38400 + r2 * 1920 + a1 * 240 + a2 * 30 + k];
    }

    // Holds the configuration and .par files each test writes.
    TempDir dir;
    dopepw_ac pw;
};

// One "init par file" line is printed per table, in table order, even for keys left empty. A file
// that cannot be opened warns and leaves its table at zero, and initialisation still completes.
TEST_F(PairList, InitNamesTheConfigurationAndEveryTableFile) {
    const std::string ee = dir.write("ee.par", "");
    // ee.par exists but is empty. The extra key names the eighth table file, which does not exist.
    const std::string err = init(tableKeys({ee}) + "PW_2A_ncont_Energy parameter file = ./missing.par\n");
    EXPECT_EQ(err, "        Initializing DOPE-PW...\n"
                   "              Loading Parameter file..." + dir.file("pw.cfg") + "\n"
                   "  init par file: " + ee + "\n"
                   "  init par file: \n  init par file: \n  init par file: \n  init par file: \n"
                   "  init par file: \n  init par file: \n"
                   "  init par file: ./missing.par\n"
                   "Warning: cannot open ./missing.par; its table stays 0\n"
                   "   dopepw_ac Done.\n");
    // All eight tables are allocated whole and side by side, whether or not their files loaded.
    EXPECT_EQ(pw.table.size(), 8 * dopepw_ac::kTableCells);
}

TEST_F(PairList, Settings) {
    const std::string err = init(
        "Distance cutoff = 12.7\n"
        "Distance cutoff 1A2A = 20\n"
        "DEBUG = yes\n"
        "DEBUG2 = 0\n"
        "\tPW_HH_cont_Energy coefficient = 0.5\n"
        "   PW_CC_cont_Energy coefficient = 0.25\n"
        "PW_0A_ncont_Energy coefficient = abc\n"
        "PW_1A_ncont_Energy coefficient = 3\n"
        "PW_1A_ncont_Energy coefficient = 4\n"
        "PW_EE_cont_Energy parameter file = a=b\n");
    // 12.7 is read as 12 for tables 0..5, so each bin is 12 / 30 = 0.4 A. The 1A2A key sets only
    // tables 6 and 7.
    for (int t = 0; t <= 5; ++t) {
        EXPECT_EQ(pw.distancecutoffs[t], 12.0) << t;
        EXPECT_DOUBLE_EQ(pw.binsizes[t], 0.4) << t;
    }
    for (int t = 6; t <= 7; ++t) {
        EXPECT_EQ(pw.distancecutoffs[t], 20.0);
        EXPECT_DOUBLE_EQ(pw.binsizes[t], 20.0 / 30);
    }
    EXPECT_FALSE(pw.debug) << "a switch is a number: yes reads as 0";
    // Leading spaces are accepted (the CC line still sets 0.25), but a leading tab makes the key
    // unrecognised, so HH keeps its default 1.
    EXPECT_EQ(pw.coeffs[1], 1.0) << "a key after a tab is another key";
    EXPECT_EQ(pw.coeffs[2], 0.25);
    // A coefficient that is not a number reads as 0, not the default 1.
    EXPECT_EQ(pw.coeffs[5], 0.0);
    EXPECT_EQ(pw.coeffs[6], 4.0) << "the last of two lines wins";
    // A file name is read only up to a further '=' in the value.
    EXPECT_NE(err.find("  init par file: a\n"), std::string::npos) << err;
    // Re-initialising the same object works. Any nonzero number turns debug on.
    init("DEBUG = 2\n");
    EXPECT_TRUE(pw.debug);
}

// Tables 0..2 default to 15 A and 3..7 to 30 A, always with 30 bins (0.5 A or 1 A wide) and
// coefficient 1.
TEST_F(PairList, DefaultCutoffsAndBins) {
    init("");
    const double cutoffs[8] = {15, 15, 15, 30, 30, 30, 30, 30};
    for (int t = 0; t < 8; ++t) {
        EXPECT_EQ(pw.distancecutoffs[t], cutoffs[t]);
        EXPECT_EQ(pw.binsizes[t], cutoffs[t] / 30);
        EXPECT_EQ(pw.coeffs[t], 1.0);
    }
}

// A record is four codes (residue, atom, residue, atom) followed by 30 values. A later record for
// the same cell replaces the earlier one, and nothing is written to the mirrored cell.
TEST_F(PairList, TableRecordsFillTheirOwnCellsOnly) {
    init("");
    std::istringstream in(listRecord(3, kCA, 5, kCB, ramp(1)) +              // stored
                          listRecord(3, kCA, 5, kCB, constantBins(7.0)) +     // overwrites it
                          listRecord(20, kCA, 5, kCB, constantBins(9.0)) +    // residue code outside 0..19
                          listRecord(1, 8, 5, kCB, constantBins(9.0)) +       // atom code outside 0..7
                          listRecord(1, -1, 5, kCB, constantBins(9.0)) +
                          listRecord(19, 7, 19, 7, ramp(2)) +                 // the last cell of the table
                          "4 2 4 2 1 2 3\n");                                 // cut short: not stored
    CapturedStreams streams;
    // The return counts stored records: the first, its overwrite and the 19/7 record. The three
    // out-of-range records are reported together in one summary line, while the cut-short record
    // gets its own line.
    EXPECT_EQ(pw.LoadTable(in, 2, "t2.par"), 3);
    EXPECT_EQ(streams.err(), "WARNING: t2.par: line 7: record 7 is cut short by the end of the file; not stored\n"
                             "dopePW: t2.par: skipped 3 records with a residue code outside 0..19 or an atom code "
                             "outside 0..7\n");
    EXPECT_EQ(cell(2, 3, kCA, 5, kCB, 0), 7.0);
    EXPECT_EQ(cell(2, 3, kCA, 5, kCB, 29), 7.0);
    EXPECT_EQ(cell(2, 5, kCB, 3, kCA, 4), 0.0) << "the mirrored cell stays empty";
    EXPECT_EQ(cell(2, 19, 7, 19, 7, 29), 58.0);
    // A record that is cut short is stored not even in part: its first three bins stay 0.
    EXPECT_EQ(cell(2, 4, 2, 4, 2, 0), 0.0);
    EXPECT_EQ(cell(1, 3, kCA, 5, kCB, 0), 0.0) << "another table";
    // A token that is not a number of its kind ends the file, named.
    const struct {
        std::string token, what;
    } stops[] = {{"x", "code 3 (\"x\") is not an integer"},
                 {"2.0", "code 3 (\"2.0\") is not an integer"},
                 {"1e1", "code 3 (\"1e1\") is not an integer"},
                 {"99999999999", "code 3 (\"99999999999\") is not an integer"}};
    for (const auto& stop : stops) {
        // The bad token is the third code of the second record. The first record is kept, so one
        // is stored, and reading stops before the ramp record.
        std::istringstream bad(listRecord(1, 2, 1, 2, constantBins(5.0)) + "1 2 " + stop.token + " 2 " +
                               listRecord(2, 2, 2, 2, ramp(1)));
        CapturedStreams badStreams;
        EXPECT_EQ(pw.LoadTable(bad, 0, "t0.par"), 1) << stop.token;
        EXPECT_EQ(badStreams.err(), "WARNING: t0.par: line 2: record 2: " + stop.what + "; the rest of the file is not read\n");
    }
    // A value that is not a number stops reading as well, so nothing at all is stored.
    std::istringstream badValue("1 2 1 2 nan\n" + listRecord(2, 2, 2, 2, ramp(1)));
    CapturedStreams valueStreams;
    EXPECT_EQ(pw.LoadTable(badValue, 0, "t0.par"), 0);
    EXPECT_EQ(valueStreams.err(), "WARNING: t0.par: line 1: record 1: value 1 (\"nan\") is not a number; the rest of "
                                  "the file is not read\n");
}

// Every value is the double the stream's number reading takes from the
// same token, to the bit, whatever its form (exponents, signs, a point at
// either end, 17 or more digits, below the smallest double) and however
// the records and their codes ("+3", "07") are laid out over lines.
TEST_F(PairList, TableValuesAreTheDoublesTheStreamReads) {
    init("");
    const std::vector<std::string> forms = {
        "0",    "-0",    "3.00",     "-0.42",  "+.5",      "7.",         "0.1",      "-2.675",
        "1e5",  "-1.5E-3", "2.5e+300", "1e-400", "-1e-400", "4.9e-324", "9007199254740993",
        "0.30000000000000004", "0000.125", "123456.789012345678901234", "-17", "0.000001"};
    const char* const separators[] = {" ", "\n", "\t\r\n  "};
    const char* const codeForms[] = {"", "+", "0"};
    std::string text;
    // All 20 records have distinct first residue codes, so none overwrites another. The codes
    // range over 0..19 and 0..7 and are written plainly, with '+' or with a leading zero. "017" is
    // stored as residue 17, so the codes are read as decimal.
    for (int n = 0; n < 20; ++n) {
        const int codes[4] = {n, n % 8, 19 - n, (n * 3) % 8};
        for (int c : codes) text += codeForms[n % 3] + std::to_string(c) + separators[(n + c) % 3];
        // The values cycle through the forms list, and the separators mix spaces, newlines, tabs
        // and carriage returns between and within records.
        for (int k = 0; k < 30; ++k) text += forms[(n * 30 + k) % forms.size()] + separators[(n + k) % 3];
    }
    std::istringstream in(text);
    CapturedStreams quiet;
    ASSERT_EQ(pw.LoadTable(in, 4, "t4.par"), 20);
    EXPECT_EQ(quiet.err(), "");
    for (int n = 0; n < 20; ++n)
        for (int k = 0; k < 30; ++k) {
            const std::string& token = forms[(n * 30 + k) % forms.size()];
            double expected = -1.0;
            std::istringstream(token) >> expected;
            const double value = cell(4, n, n % 8, 19 - n, (n * 3) % 8, k);
            // The check compares bit patterns rather than values, so -0 read as 0, or a rounding
            // in the last bit, would fail.
            EXPECT_EQ(std::memcmp(&value, &expected, sizeof value), 0) << token << ": " << value << " where " << expected;
        }
}

// Binning, cutoffs and the rules of each class, on rows of constant +4 or
// -4 (and a ramp for the binning), coefficients 2.
TEST_F(PairList, PairEnergiesByClassSignDistanceSeparationAndCB) {
    init("");
    // With every coefficient at 2, the cases show which values get scaled: the negative
    // (attractive) ones do, and repulsive values keep their table value.
    for (double& c : pw.coeffs) c = 2.0;
    const std::vector<double> repulsive = constantBins(4.0), attractive = constantBins(-4.0);
    // Bin k holds -(k + 1). At d = 1.0 on table 0 (0.5 A bins), x = 1.5 lies halfway between -2
    // and -3, and times 2 that gives -5.
    const std::vector<double> steps = bins(30, [](int k) { return -(k + 1.0); });
    // t is the table, d the distance, cb whether both CBs are present, and separation the distance
    // along the chain. Each case changes one of these to show a single rule.
    const struct {
        int t;
        const std::vector<double>* row;
        double d;
        bool cb;
        int separation;
        double expected;
        const char* why;
    } cases[] = {
        {0, &steps, 0.2, false, 3, -2.0, "x below 0: bin 0"},
        {0, &steps, 0.5, false, 3, -2.0, "x = 0.5: bin 0, no interpolation"},
        {0, &steps, 0.75, false, 3, -4.0, "x = 1: bin 1"},
        {0, &steps, 1.0, false, 3, -5.0, "x = 1.5"},
        {0, &steps, 14.9, false, 3, -2 * 0.7 * 30, "x = 29.3: the last bin toward 0"},
        {0, &steps, 15.0, false, 3, 0.0, "at the cutoff"},
        {0, &steps, 0.0, false, 3, 0.0, "distance 0"},
        {0, &repulsive, 6.0, false, 3, 4.0, "repulsive at 6 A"},
        {0, &repulsive, 6.5, false, 3, 0.0, "repulsive beyond 6 A"},
        {1, &attractive, 12.0, false, 3, -8.0, "attractive times 2"},
        {2, &repulsive, 5.0, true, 3, 4.0, "other segment, repulsive"},
        {4, &attractive, 20.0, false, 3, -8.0, "parallel ladder to 30 A"},
        {4, &repulsive, 7.0, false, 9, 0.0, "repulsive beyond 6 A"},
        {3, &attractive, 5.0, false, 7, -4.0, "antiparallel, 7 apart: unscaled"},
        {3, &attractive, 5.0, false, 8, -8.0, "antiparallel, 8 apart: times 2"},
        {3, &repulsive, 6.5, false, 8, 0.0, "repulsive beyond 6 A"},
        {5, &attractive, 5.0, false, 6, 0.0, "no CB, 6 apart"},
        {5, &attractive, 5.0, false, 7, -8.0, "no CB, 7 apart: times 2"},
        {5, &attractive, 10.5, false, 7, 0.0, "no CB beyond 10 A"},
        {5, &repulsive, 4.0, false, 3, 4.0, "no CB, repulsive at 4 A"},
        {5, &repulsive, 4.5, false, 3, 0.0, "no CB, repulsive beyond 4 A"},
        {5, &attractive, 5.0, true, 7, -4.0, "CB, 7 apart: unscaled"},
        {5, &attractive, 5.0, true, 6, 0.0, "CB, 6 apart"},
        {5, &attractive, 10.5, true, 7, -4.0, "CB: looked up beyond 10 A"},
        {5, &repulsive, 4.5, true, 4, 0.0, "CB, repulsive beyond 4 A, 4 apart"},
        {5, &repulsive, 4.5, true, 5, 4.0, "CB, repulsive at 4.5 A, 5 apart"},
        {5, &repulsive, 8.0, true, 9, 4.0, "CB, repulsive at 8 A"},
        {5, &repulsive, 8.5, true, 9, 0.0, "CB, repulsive beyond 8 A"},
        {6, &attractive, 9.0, false, 7, -8.0, "class 1"},
        {7, &attractive, 25.0, true, 12, -4.0, "class 2 at 25 A"},
        {7, &attractive, 30.0, true, 12, 0.0, "at its cutoff"},
    };
    // The tolerance allows for the rounding of interpolated values such as x = 29.3, where 0.7 of
    // bin 29 (-30) times 2 gives -42.
    for (const auto& c : cases)
        EXPECT_NEAR(pw.pairEnergy(c.t, c.row->data(), c.d, c.cb, c.separation), c.expected, 1e-12)
            << c.why << " (table " << c.t << ", d " << c.d << ")";
    pw.coeffs[1] = 0.0;
    EXPECT_EQ(pw.pairEnergy(1, attractive.data(), 5.0, false, 3), 0.0) << "coefficient 0 removes attractive values";
    EXPECT_EQ(pw.pairEnergy(1, repulsive.data(), 5.0, false, 3), 4.0) << "...and keeps repulsive ones";
}

// Six residues A G A A G A, 3 A apart: pairs 3 apart (9 A) score -17.5
// (A-A), 4 apart (12 A) -47 (A-G, twice 0.5 - 24), 5 apart (15 A) nothing;
// G-A and G-G pairs have no record.  Pairs closer than 3 are never scored.
TEST_F(PairList, GoldenTablesOfOneTwoThreeAndSixResidues) {
    initRamps();
    // pairTableRow(r, ...) lists residue r, counted from 1, against residues 1 to r - 2, so pairs
    // only two apart appear there as 0.
    const struct {
        std::string letters;
        std::string rows;
        double energy;
        int pairs;
    } cases[] = {
        {"A", "", 0.0, 0},
        {"AG", "", 0.0, 0},
        {"AGA", pairTableRow(3, {0.0}), 0.0, 0},
        {"AGAAGA",
         pairTableRow(3, {0.0}) + pairTableRow(4, {-17.5, 0.0}) + pairTableRow(5, {-47.0, 0.0, 0.0}) +
             pairTableRow(6, {0.0, 0.0, -17.5, 0.0}),
         -82.0, 6},
    };
    // For AGAAGA the six pairs at least 3 apart each have one CA-CA pair, so six pairs are both
    // active and updated. The total is -17.5 - 47 - 17.5 = -82.
    for (const auto& c : cases) {
        const Scored s = score(names(c.letters));
        EXPECT_EQ(s.out, pairTableHead(static_cast<int>(c.letters.size())) + c.rows) << c.letters;
        EXPECT_EQ(s.energy, c.energy) << c.letters;
        const std::string count = std::to_string(c.pairs);
        // With the timing line removed, the rest of stderr is compared exactly.
        EXPECT_EQ(withoutLines(s.err, kTiming),
                  "done set_system_for_dopepw.\nnactivepairs=" + count + "; nupdatepairs=" + count + "\n");
        EXPECT_NE(s.err.find(kTiming), std::string::npos);
    }
}

// Update pairs: all atoms but SG of residues more than two apart; active
// pairs: those without an HN.  Counted here pair by pair.
TEST_F(PairList, PairCounts) {
    initRamps();
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 9; ++i) {
        // Each residue has N and CA. Odd residues add HN, residues not divisible by 3 add SG, and
        // residue 4 adds OXT, so the hand count covers each kind of atom.
        std::vector<AtomSpec> atoms = {{"N", 3.0 * i, 1, 0}, {"CA", 3.0 * i, 0, 0}};
        if (i % 2) atoms.push_back({"HN", 3.0 * i, 2, 0});
        if (i % 3) atoms.push_back({"SG", 3.0 * i, -2, 0});
        if (i == 4) atoms.push_back({"OXT", 3.0 * i, 0, 2});
        chain.push_back(residue("ALA", atoms, i));
    }
    // The emptied residue still holds position 6 but contributes no atoms to either count.
    chain[6] = RESIDUE();
    long update = 0, active = 0;
    for (std::size_t i = 0; i < chain.size(); ++i)
        for (std::size_t j = i + 3; j < chain.size(); ++j)
            for (const ATOM& a : chain[i].arrAtoms)
                for (const ATOM& b : chain[j].arrAtoms) {
                    if (a.name == "SG" || b.name == "SG") continue;
                    ++update;
                    if (a.name != "HN" && b.name != "HN") ++active;
                }
    const Scored s = score(chain);
    EXPECT_NE(s.err.find("nactivepairs=" + std::to_string(active) + "; nupdatepairs=" + std::to_string(update) + "\n"),
              std::string::npos)
        << s.err;
    // Ensures that HN atoms were present, so the two counts test different rules.
    EXPECT_GT(update, active);
}

// Ten ALA residues folded into a hairpin: 0..4 along x (helical by their
// torsion fields), 5..9 back along x 5 A away (other).  Pairs inside the
// helix score PW_HH_cont -1 (3 and 4 apart, 9 and 12 A), inside the coil
// PW_CC_cont -2; across, PW_0A_ncont -4 for the pairs at least 7 apart
// within 10 A: (0,7) (0,8) (0,9) (1,8) (1,9) (2,9).
TEST_F(PairList, TablesFollowTheSegments) {
    const std::string hh = dir.write("hh.par", listRecord(kA, kCA, kA, kCA, constantBins(-1.0)));
    const std::string cc = dir.write("cc.par", listRecord(kA, kCA, kA, kCA, constantBins(-2.0)));
    const std::string zero = dir.write("0a.par", listRecord(kA, kCA, kA, kCA, constantBins(-4.0)));
    // The keys put hh at table 1 (HH), cc at table 2 (CC) and the -4 rows at table 5 (0A).
    init(tableKeys({"", hh, cc, "", "", zero}));
    std::vector<RESIDUE> chain;
    for (int i = 0; i < 5; ++i) {
        chain.push_back(residue("ALA", {{"CA", 3.0 * i, 0, 0}}, i));
        // These torsions lie strictly inside the helix window, so residues 0..4 are class 0.
        chain.back().phi = -60.0;
        chain.back().psi = -40.0;
    }
    // Residues 5..9 run back from x = 12 to x = 0 at y = 5, so residue 9 sits 5 A from residue 0.
    // Pairs such as (0,6) at about 10.3 A, or only 6 apart, score nothing.
    for (int m = 0; m < 5; ++m) chain.push_back(residue("ALA", {{"CA", 12.0 - 3.0 * m, 5, 0}}, 5 + m));
    const Scored s = score(chain);
    EXPECT_EQ(s.energy, 3 * -1.0 + 3 * -2.0 + 6 * -4.0);
    // pairTable gives the table a pair was scored with: 1 inside the helix, 2 inside the coil, 5
    // across segments.
    EXPECT_EQ(pw.pairTable(0, 3), 1);
    EXPECT_EQ(pw.pairTable(5, 8), 2);
    EXPECT_EQ(pw.pairTable(0, 9), 5);
    EXPECT_EQ(pw.pairTable(0, 2), -1) << "pairs closer than 3 have no table";
    EXPECT_EQ(pw.pairs.ssClass, (std::vector<int>{0, 0, 0, 0, 0, 2, 2, 2, 2, 2}));
}

// Bonds O(i) ... HN(i + 4) for i = 0..5: the pair-list form counts them from
// residue 5 on, so residues 5..9 form the helix and residue 4 does not.
TEST_F(PairList, HelixByHydrogenBondsFromResidueFive) {
    initRamps();
    score(bondedFromFourBefore());
    EXPECT_EQ(pw.pairs.ssClass, (std::vector<int>{2, 2, 2, 2, 2, 0, 0, 0, 0, 0}));
    EXPECT_EQ(pw.hbond_count, 6.0);
    score(bondedFromFourBefore());
    EXPECT_EQ(pw.hbond_count, 12.0) << "counted over the run";
}

// Residues are addressed by vector position: with a gap at position 1 the
// atoms' residue indices (reading order) are one less after it, and the
// pair (0, 3), three positions apart, still scores.
TEST_F(PairList, GapsCountByPosition) {
    initRamps();
    std::vector<RESIDUE> chain = names("AGAAGA");
    // An empty residue stands in for the gap. Its pairs score nothing but still hold a row in the
    // printed table.
    chain[1] = RESIDUE();
    // Atom residue indices are renumbered in reading order, so they no longer match vector
    // positions from here on.
    for (std::size_t i = 2; i < chain.size(); ++i)
        for (ATOM& a : chain[i].arrAtoms) a.res_idx = static_cast<int>(i) - 1;
    const Scored s = score(chain);
    // (0,3) A-A 9 A -17.5; (2,5) A-A -17.5; (0,4) A-G 12 A -47.
    EXPECT_EQ(s.energy, -17.5 - 17.5 - 47.0);
    EXPECT_EQ(s.out, pairTableHead(6) + pairTableRow(3, {0.0}) + pairTableRow(4, {-17.5, 0.0}) +
                         pairTableRow(5, {-47.0, 0.0, 0.0}) + pairTableRow(6, {0.0, 0.0, -17.5, 0.0}));
}

// Residue and atom codes come from the sequence letters and atom names, not from residue names.
TEST_F(PairList, ResiduesAndAtomsWithoutACodeScoreNothing) {
    initRamps();
    const double all = score(names("AGAAGA")).energy;
    std::vector<RESIDUE> chain = names("AGAAGA");
    // "X" takes away the codes of residue 0, removing (0,3) at -17.5 and (0,4) at -47.
    EXPECT_EQ(score(chain, "XGAAGA").energy, all + 17.5 + 47.0) << "residue 1 lost its pairs";
    // A blank last letter removes only the pair (2,5), at -17.5.
    EXPECT_EQ(score(chain, "AGAAG ").energy, all + 17.5);
    EXPECT_EQ(score(chain, "AG").energy, 0.0) << "a short sequence leaves the rest without letters";
    // An atom named NH has no atom code, so adding it to every residue changes nothing.
    for (RESIDUE& r : chain) r.addAtom(ATOM("NH", r.seq));
    EXPECT_EQ(score(chain).energy, all);
}

// Arrays are sized by each structure: a chain of 300 scores, and a small
// one scored after it prints what it prints alone.
TEST_F(PairList, LongDecoysFitAndLeaveNothingBehind) {
    initRamps();
    const Scored alone = score(names("AGAAGA"));
    // 297 pairs 3 apart score -17.5 each, and 296 pairs 4 apart at 12 A score -23.5 on ramp(-1).
    // Pairs 5 apart reach the 15 A cutoff and score 0.
    EXPECT_EQ(score(names(std::string(300, 'A'))).energy, 297 * -17.5 + 296 * -23.5);
    const Scored after = score(names("AGAAGA"));
    EXPECT_EQ(after.energy, alone.energy);
    EXPECT_EQ(after.out, alone.out);
    EXPECT_EQ(withoutLines(after.err, kTiming), withoutLines(alone.err, kTiming));
}

TEST_F(PairList, DebugSwitches) {
    initRamps("DEBUG = 1\n");
    // With DEBUG on, the pair count is printed first on stdout.
    EXPECT_EQ(score(names("AGAAGA")).out.substr(0, 16), "Update pairs: 6\n");
    const std::string ee = dir.write("ee.par", listRecord(0, 0, 0, 1, ramp(0.5)));
    CapturedStreams streams;
    // DEBUG2 dumps the tables on initialisation, one line per record, including rows that are all
    // zero.
    pw.init_dopepw(dir.write("pw.cfg", tableKeys({ee}) + "DEBUG2 = 1\n").c_str());
    const std::vector<std::string> dump = lines(streams.out());
    ASSERT_EQ(dump.size(), 17689u);
    std::string first = "A(0) N(0) A(0) N(0)", second = "A(0) N(0) A(0) HN(1)";
    for (int k = 0; k < 30; ++k) {
        char value[32];
        std::snprintf(value, sizeof value, " %4.2f ", 0.0);
        first += value;
        std::snprintf(value, sizeof value, " %4.2f ", 0.5 * k);
        second += value;
    }
    // The first two dump lines differ only in the last atom code, where N (0) turns to HN (1) and
    // the ramp record shows up.
    EXPECT_EQ(dump[0], first);
    EXPECT_EQ(dump[1], second);
    EXPECT_EQ(dump.back().substr(0, 21), "Y(18) C(6) Y(18) C(6)");
}

TEST_F(PairList, PrintPairDataAndFinish) {
    initRamps();
    // Atom list positions skip SG: CA is 0, CB is 1 and GLY's N is 2.
    std::vector<RESIDUE> chain = {residue("ALA", {{"CA", 0, 0, 0}, {"SG", 0, 1, 0}, {"CB", 1, 0, 0}}),
                                  residue("GLY", {{"N", 3, 0, 0}})};
    {
        CapturedStreams quiet;
        // The chain is passed directly here, so the positions written into its atoms stay visible
        // to the check that follows.
        pw.set_system_for_dopepw(nullptr, &chain, "AG");
        pw.pre_dopepw_calc();
    }
    {
        CapturedStreams streams;
        pw.print_pair_data(1, 2);
        EXPECT_EQ(streams.out(), "ALA:CB(3) GLY:N(0) 1 2") << "SG has no list position";
    }
    EXPECT_EQ(chain[0].arrAtoms[2].idx, 1);
    // finish_dopepw frees the tables. Any later scoring, without a new init, finds every row empty
    // and scores 0.
    pw.finish_dopepw();
    EXPECT_TRUE(pw.table.empty());
    EXPECT_EQ(score(names("AGAAGA")).energy, 0.0) << "no tables after finish";
}

TEST(ScoringByDopePWTerm, NameInitAndEnergy) {
    TempDir dir;
    const std::string cc = dir.write("cc.par", listRecord(kA, kCA, kA, kCA, ramp(-1)));
    ScoringByDopePW term;
    EXPECT_EQ(term.termName, "dopePW");
    {
        CapturedStreams quiet;
        // Init returns 1 once the configuration and its one table load.
        EXPECT_EQ(term.Init(dir.write("pw.cfg", tableKeys({"", "", cc}))), 1);
    }
    std::vector<RESIDUE> chain = caChain({"ALA", "ALA", "ALA", "ALA"}, 3.0);
    std::string sequence = "AAAA", ss;
    CapturedStreams streams;
    // Four ALA residues 3 A apart give a single pair, (0,3), at 9 A, worth -17.5. The term does
    // not split this energy by residue.
    EXPECT_EQ(term.evaluate(sequence, ss, chain, 0), -17.5);
    EXPECT_EQ(streams.out(), pairTableHead(4) + pairTableRow(3, {0.0}) + pairTableRow(4, {-17.5, 0.0}));
    EXPECT_TRUE(term.residueEnergies.empty());
}

}  // namespace
