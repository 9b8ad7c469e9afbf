// The dDFIRE scoring term on real structures, and strucscore -e dDFIRE.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include "completion.h"
#include "dfire_fixtures.h"
#include "energy_reference.h"
#include "pdb_reader.h"
#include "scoring_by_ddfire.h"
#include "record_builders.h"
#include "test_support.h"

using namespace dfire_fixtures;
using testing_support::CapturedStreams;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::runStrucscore;

namespace {

// A term whose tables come from `counts`, written into `dir`.
void initTerm(ScoringBydDFIRE& term, const TempDir& dir, const CountTables& counts) {
    // Init reads the tables through dataDir, so the count tables must be written into dir and
    // dataDir pointed at its config folder before Init is called; the test expects Init to return
    // 1 whatever string it is given.
    counts.write(dir);
    term.ddfire.dataDir = dir.path() + "/config/";
    // Whatever Init prints goes into this capture and is dropped when the function returns.
    CapturedStreams quiet;
    EXPECT_EQ(term.Init("ignored"), 1);
}

// Reads the PDB file and then completes the residues with the second call, passing empty sequence
// and structure strings; all output of both calls is captured and discarded.
std::vector<RESIDUE> completedStructure(const std::string& path) {
    std::vector<RESIDUE> residues;
    CapturedStreams quiet;
    GetConformation(path, residues);
    std::string seq, ss;
    AddHN2backbone(residues, path, seq, ss, 0, nullptr);
    return residues;
}

// The first 20 residues of BPTI, completed (four prolines among them).
std::vector<RESIDUE> bptiHead() {
    // The completed chain is cut after reading, so the completion saw the whole structure and only
    // the first 20 residues are scored.
    std::vector<RESIDUE> chain = completedStructure(testing_support::dataFile("bpti.pdb"));
    chain.resize(20);
    return chain;
}

// The term is evaluated with empty sequence and structure strings; whatever it prints to stderr is
// handed back through err when err is not null.
double score(ScoringBydDFIRE& term, std::vector<RESIDUE>& residues, std::string* err = nullptr) {
    CapturedStreams captured;
    std::string seq, ss;
    const double e = term.evaluate(seq, ss, residues, 0);
    if (err) *err = captured.err();
    return e;
}

// The heavy atoms the term places (backbone and CB), residue by residue.
std::vector<energy_reference::Atom> scoredAtoms(const std::vector<RESIDUE>& residues, std::set<int>& prolines) {
    // position counts only residues with a name, so an empty placeholder residue does not shift
    // the numbering; prolines are recorded by that same position, the form the reference sum
    // takes.
    std::vector<energy_reference::Atom> atoms;
    int position = 0;
    for (const RESIDUE& r : residues) {
        if (r.name.empty()) continue;
        if (r.name == "PRO") prolines.insert(position);
        for (const ATOM& a : r.arrAtoms)
            if (a.name == "N" || a.name == "CA" || a.name == "C" || a.name == "O" || a.name == "CB")
                atoms.push_back(energy_reference::Atom{position, a.name, a.x, a.y, a.z});
        ++position;
    }
    return atoms;
}

// The weights written with the counts are the same 0.8, 0.3 and 1.7 handed to the reference sum,
// so any mismatch in how the term reads them shows up as a different energy.
TEST(ScoringBydDFIRE, RealStructureMatchesThePairSumOfItsCounts) {
    TempDir dir;
    ScoringBydDFIRE term;
    CountTables counts = countsByAtomName();
    counts.weights = {{"P_COEFFICIENT", "0.8"}, {"Q_COEFFICIENT", "0.3"}, {"PQ_COEFFICIENT", "1.7"}};
    initTerm(term, dir, counts);
    std::vector<RESIDUE> bpti = completedStructure(testing_support::dataFile("bpti.pdb"));
    // The whole completed BPTI chain is expected to hold 58 residues; the per-residue test below
    // relies on the same count.
    ASSERT_EQ(bpti.size(), 58u);
    std::set<int> prolines;
    const std::vector<energy_reference::Atom> atoms = scoredAtoms(bpti, prolines);
    const double expected = energy_reference::bruteForceEnergy(atoms, prolines, counts, 0.8, 0.3, 1.7);
    // The tables hold single-precision values.
    EXPECT_NEAR(score(term, bpti), expected, 1e-6 * std::fabs(expected));
    // Scoring leaves the term's name empty.
    EXPECT_EQ(term.termName, "");
}

TEST(ScoringBydDFIRE, RigidMotionLeavesTheEnergy) {
    TempDir dir;
    ScoringBydDFIRE term;
    initTerm(term, dir, countsByAtomName());
    std::vector<RESIDUE> original = completedStructure(testing_support::dataFile("bpti.pdb"));
    std::vector<RESIDUE> moved = original;
    // A rotation plus a shift changes rounding in the coordinates, hence the relative tolerance of
    // 1e-9 rather than exact equality.
    testing_support::moveRigidly(moved);
    const double before = score(term, original);
    EXPECT_NE(before, 0.0);
    EXPECT_NEAR(score(term, moved), before, 1e-9 * std::fabs(before));
    // Scoring again gives the same value: nothing carries over.
    EXPECT_EQ(score(term, original), before);
}

TEST(ScoringBydDFIRE, PlaceholdersAndUnknownResiduesAreLeftOut) {
    TempDir dir;
    ScoringBydDFIRE term;
    initTerm(term, dir, countsByAtomName());
    std::vector<RESIDUE> chain = bptiHead();
    const double plain = score(term, chain);

    std::vector<RESIDUE> gapped = chain;
    // A default residue has no name; inserted at index 10 it becomes the 11th residue, which is
    // the number the error message reports.
    gapped.insert(gapped.begin() + 10, RESIDUE());
    std::string err;
    EXPECT_EQ(score(term, gapped, &err), plain);
    // (Then one "Warning, Error polar atoms" per proline N: three neighbours.)
    EXPECT_EQ(err.rfind("Unrecognized residue name: \nERROR: fail to addres 11\nWarning, Error polar atoms", 0), 0u)
        << err;

    // An unknown first residue: the molecule starts with the next one, and
    // none of the unknown residue's atoms lands in another residue.
    std::vector<RESIDUE> modified = chain;
    // A copy of a real residue with an unknown name and name_idx -1 keeps real atoms, so the check
    // also covers that none of them is scored.
    RESIDUE mse = chain[3];
    mse.name = "MSE";
    mse.name_idx = -1;
    modified.insert(modified.begin(), mse);
    EXPECT_EQ(score(term, modified, &err), plain);
    EXPECT_EQ(err.rfind("Unrecognized residue name: MSE\nERROR: fail to addres MSE1\nWarning", 0), 0u) << err;
}

// Each proline N (three neighbours) is reported once by each of the two
// scans' building of the polar vectors: twice per proline, however the
// scans share their work.
TEST(ScoringBydDFIRE, EachProlineNitrogenIsReportedOncePerScan) {
    TempDir dir;
    ScoringBydDFIRE term;
    initTerm(term, dir, countsByAtomName());
    std::vector<RESIDUE> chain = bptiHead();
    // Each comparison adds 1 for a proline and 0 otherwise.
    std::size_t prolines = 0;
    for (const RESIDUE& r : chain) prolines += r.name == "PRO";
    ASSERT_GT(prolines, 0u);
    std::string err;
    score(term, chain, &err);
    std::size_t reported = 0;
    const std::string message = "Warning, Error polar atoms";
    // Each search restarts one character past the previous hit, so every occurrence of the message
    // is counted once.
    for (std::size_t at = err.find(message); at != std::string::npos; at = err.find(message, at + 1)) ++reported;
    EXPECT_EQ(reported, 2 * prolines) << err;
}

TEST(ScoringBydDFIRE, PerResidueEnergiesAreZerosOnePerResidue) {
    TempDir dir;
    ScoringBydDFIRE term;
    initTerm(term, dir, countsByAtomName());
    std::vector<RESIDUE> chain = completedStructure(testing_support::dataFile("bpti.pdb"));
    // With residueOutput set, the term fills residueEnergies, one entry per residue; for BPTI that
    // is 58 entries, all expected to be zero.
    term.residueOutput = 1;
    score(term, chain);
    EXPECT_EQ(term.residueEnergies, std::vector<double>(58, 0.0));
}

TEST(ScoringBydDFIRE, EmptyDecoyScoresZero) {
    TempDir dir;
    ScoringBydDFIRE term;
    initTerm(term, dir, countsByAtomName());
    // Three default residues have no names, so nothing is scored and the term reports an empty 0
    // by 0 matrix.
    std::vector<RESIDUE> none(3);  // placeholders only
    std::string err;
    EXPECT_EQ(score(term, none, &err), 0.0);
    EXPECT_NE(err.find(" ERROR: ScoreMatrix()-resize()0 rows; 0 cols.\n"), std::string::npos) << err;
}

// The first residues of BPTI as a decoy file, numbered as given.
std::string decoy(const std::vector<int>& numbers) {
    // Keeps only ATOM lines and rewrites the residue number in columns 23 to 26; next counts the
    // distinct residue numbers seen, so for {1, 2, 3, 4, 5, 7} the sixth residue of the file is
    // written as 7, and reading stops at the first atom of the residue after the last one listed.
    std::ifstream in(testing_support::dataFile("bpti.pdb"));
    std::string line, out;
    std::size_t next = 0;
    int current = -1;
    while (std::getline(in, line) && next <= numbers.size()) {
        if (line.compare(0, 4, "ATOM") != 0) continue;
        const int number = std::stoi(line.substr(22, 4));
        if (number != current) {
            current = number;
            ++next;
        }
        if (next > numbers.size()) break;
        char field[5];
        std::snprintf(field, sizeof field, "%4d", numbers[next - 1]);
        out += line.substr(0, 22) + field + line.substr(26) + "\n";
    }
    return out;
}

// The value follows the 8 characters of "Energy= "; a missing line gives NaN, which fails every
// comparison below.
double energyOfResultLine(const std::string& out) {
    const std::size_t at = out.find("Energy= ");
    return at == std::string::npos ? NAN : std::stod(out.substr(at + 8));
}

TEST(StrucscoreDfire, ScoresARealDecoyAsItsCountsSay) {
    TempDir dir;
    const CountTables counts = countsByAtomName();
    counts.write(dir);
    const std::vector<int> numbers = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};
    dir.write("decoy.pdb", decoy(numbers));
    RunResult r = runStrucscore({"-e", "dDFIRE", "decoy.pdb"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The file name is printed with a "./" prefix because the run starts in dir.
    ASSERT_EQ(r.out.rfind("./decoy.pdb Energy= ", 0), 0u) << r.out;
    EXPECT_EQ(r.out.back(), '\n');

    // The same atoms straight from the file the test wrote.
    std::vector<energy_reference::Atom> atoms;
    std::set<int> prolines;
    std::istringstream lines(decoy(numbers));
    std::string line;
    while (std::getline(lines, line)) {
        // Fixed PDB columns: atom name 13 to 16, residue name 18 to 20, residue number 23 to 26,
        // and x, y, z in 8-character fields from column 31; the name field is trimmed by reading
        // it as a word.
        const std::string name = line.substr(12, 4), residue = line.substr(17, 3);
        std::istringstream trimmed(name);
        std::string atom;
        trimmed >> atom;
        const int position = std::stoi(line.substr(22, 4)) - 1;
        if (residue == "PRO") prolines.insert(position);
        if (atom == "N" || atom == "CA" || atom == "C" || atom == "O" || atom == "CB")
            atoms.push_back({position, atom, std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                             std::stod(line.substr(46, 8))});
    }
    // The test expects the program to weight all three parts by 0.5 when the written counts set no
    // weights.
    const double expected = energy_reference::bruteForceEnergy(atoms, prolines, counts, 0.5, 0.5, 0.5);
    // Printed with six significant digits.
    EXPECT_NEAR(energyOfResultLine(r.out), expected, 5e-6 * std::fabs(expected)) << r.out;
}

// Both files hold the same ten residues of BPTI; only the numbering differs, with 6 skipped in the
// gap file.
TEST(StrucscoreDfire, NumberingGapScoresLikeTheSameResiduesWithout) {
    TempDir dir;
    countsByAtomName().write(dir);
    dir.write("gap.pdb", decoy({1, 2, 3, 4, 5, 7, 8, 9, 10, 11}));
    dir.write("plain.pdb", decoy({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    RunResult gap = runStrucscore({"-e", "dDFIRE", "gap.pdb"}, dir.path());
    RunResult plain = runStrucscore({"-e", "dDFIRE", "plain.pdb"}, dir.path());
    ASSERT_EQ(gap.status, 0) << gap.err;
    // Comparing from the first space drops the file names, which are the only difference expected
    // in the result lines.
    EXPECT_EQ(gap.out.substr(gap.out.find(" ")), plain.out.substr(plain.out.find(" ")));
    EXPECT_NE(gap.err.find("Unrecognized residue name: \nERROR: fail to addres 6\n"), std::string::npos) << gap.err;
    EXPECT_EQ(plain.err.find("fail to addres"), std::string::npos);
}

// One CB whose x reads "nan" would make its residue's bounding sphere NaN,
// and the pair scans would drop every pair with that residue's other atoms
// as well.  The atom is absent: the decoy scores as the one without that line.
TEST(StrucscoreDfire, ANonFiniteCoordinateScoresAsTheAtomAbsent) {
    TempDir dir;
    countsByAtomName().write(dir);
    const std::string full = decoy({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    std::istringstream lines(full);
    std::string line, poisoned, without;
    int cbs = 0;
    while (std::getline(lines, line)) {
        // The fifth CB line gets "nan" in its 8-character x field and is left out of the other
        // file altogether, so both files differ only in that atom.
        if (line.compare(12, 4, " CB ") == 0 && ++cbs == 5) {
            poisoned += line.substr(0, 30) + "     nan" + line.substr(38) + "\n";
            continue;
        }
        poisoned += line + "\n";
        without += line + "\n";
    }
    ASSERT_EQ(cbs, 10);  // RPDFCLEPPY: the fifth is the CB of CYS 5
    dir.write("nan.pdb", poisoned);
    dir.write("without.pdb", without);
    RunResult nan = runStrucscore({"-e", "dDFIRE", "nan.pdb"}, dir.path());
    RunResult absent = runStrucscore({"-e", "dDFIRE", "without.pdb"}, dir.path());
    ASSERT_EQ(nan.status, 0) << nan.err;
    EXPECT_TRUE(std::isfinite(energyOfResultLine(nan.out))) << nan.out;
    EXPECT_EQ(nan.out.substr(nan.out.find(' ')), absent.out.substr(absent.out.find(' ')));
    EXPECT_NE(nan.err.find("has a non-finite coordinate; treated as absent\n"), std::string::npos) << nan.err;
}

TEST(StrucscoreDfire, PerResidueTableShowsZeros) {
    TempDir dir;
    countsByAtomName().write(dir);
    dir.write("decoy.pdb", decoy({1, 2, 3}));
    RunResult r = runStrucscore({"-e", "dDFIRE", "-l", "1", "decoy.pdb"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // With -l 1 each residue is printed as its index and energy, both followed by a space, before
    // the total.
    EXPECT_NE(r.out.find("\n0 0 \n1 0 \n2 0 \nEnergy= "), std::string::npos) << r.out;
}

// No count tables are written into dir, so the program is expected to warn about both files and
// still succeed with an energy of 0.
TEST(StrucscoreDfire, MissingDataFilesScoreZeroWithWarnings) {
    TempDir dir;
    dir.write("decoy.pdb", decoy({1, 2, 3}));
    RunResult r = runStrucscore({"-e", "dDFIRE", "decoy.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("Warning, Fail to open file: ./config/amino.dat\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Warning, Fail to open file: ./config/dfire.1\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "./decoy.pdb Energy= 0 \n");
}

}  // namespace
