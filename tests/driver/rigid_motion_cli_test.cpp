// Every energy of a decoy is independent of where the decoy lies in its
// file's frame: a decoy with a numbering gap, a leading gap and missing
// atoms scores the same as read and after a rigid motion, under every
// energy name and in every per-residue table, and so does the decoy without
// them.  Placeholders and missing atoms have no position; taken as the
// origin (an arbitrary point of the frame), one would make the energies
// move with the decoy.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "test_support.h"

using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// Coordinates on a grid of 1/8 A, which single precision (the reader's)
// holds exactly, as it does the moved ones: the motion below then moves
// every stored atom exactly, and an energy that still changes reads a
// position that is no atom's.
double onGrid(double v) { return std::round(v * 8.0) / 8.0; }

// The ATOM records of a file of tests/data (bpti: 58 residues), those of
// residues firstResidue .. lastResidue, only the CA atoms with `caOnly`,
// shifted by whole angstroms to lie around the origin and put on the grid,
// without the residue numbers in `dropResidues` and the (residue, atom)
// pairs in `dropAtoms`, each moved by `move`; with `asInFile` the atoms
// stay where the file has them, off the grid.  Around the origin a position taken from it falls inside the
// protein (as read), where it changes the most; moved, it falls outside.
template <typename Move>
std::string decoyFrom(const std::string& file, const std::vector<int>& dropResidues,
                      const std::vector<std::pair<int, std::string>>& dropAtoms, Move move, bool caOnly = false,
                      int firstResidue = -1000000, int lastResidue = 1000000, bool asInFile = false) {
    const std::string text = readFile(dataFile(file));
    std::vector<std::string> records;
    double centre[3] = {0, 0, 0};
    for (const std::string& line : testing_support::lines(text)) {
        if (line.compare(0, 4, "ATOM") != 0) continue;
        if (caOnly && line.compare(12, 4, " CA ") != 0) continue;
        const int number = std::atoi(line.substr(22, 4).c_str());
        if (number < firstResidue || number > lastResidue) continue;
        records.push_back(line);
        for (int k = 0; k < 3; ++k) centre[k] += std::atof(line.substr(30 + 8 * k, 8).c_str());
    }
    for (double& c : centre) c = asInFile ? 0.0 : std::round(c / static_cast<double>(records.size()));
    std::string out;
    for (const std::string& line : records) {
        const int number = std::atoi(line.substr(22, 4).c_str());
        std::string atom = line.substr(12, 4);
        atom.erase(0, atom.find_first_not_of(' '));
        atom.erase(atom.find_last_not_of(' ') + 1);
        bool dropped = false;
        for (int r : dropResidues) dropped |= r == number;
        for (const auto& a : dropAtoms) dropped |= a.first == number && a.second == atom;
        if (dropped) continue;
        double p[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = std::atof(line.substr(30 + 8 * k, 8).c_str()) - centre[k];
            if (!asInFile) p[k] = onGrid(p[k]);
        }
        move(p);
        char xyz[32];
        std::snprintf(xyz, sizeof xyz, "%8.3f%8.3f%8.3f", p[0], p[1], p[2]);
        out += line.substr(0, 30) + xyz + line.substr(54) + "\n";
    }
    return out + "END\n";
}

template <typename Move>
std::string bptiDecoy(const std::vector<int>& dropResidues, const std::vector<std::pair<int, std::string>>& dropAtoms,
                      Move move, bool caOnly = false) {
    return decoyFrom("bpti.pdb", dropResidues, dropAtoms, move, caOnly);
}

// A rotation by 90 degrees about z and a shift of (60, -45, 33) A: exact in
// the file's three decimals.
void rigidMotion(double* p) {
    const double x = p[0], y = p[1];
    p[0] = -y + 60.0;
    p[1] = x - 45.0;
    p[2] += 33.0;
}

// A motion that moves trypsin's rebuilt residues 21-23 when the hand of a
// planar window follows the rounding: a rotation by 90 degrees about z and
// a shift of (61.5, -44.25, 33) A.
void traceMotion(double* p) {
    const double x = p[0], y = p[1];
    p[0] = -y + 61.5;
    p[1] = x - 44.25;
    p[2] += 33.0;
}

void unmoved(double*) {}

// Residue 1 missing (numbering starts at 2: one leading placeholder),
// residues 20 and 45 missing (one-residue gaps near the middle), the CB of
// residue 22 (a PHE near the middle) and the C of residue 34 missing.  With
// the placeholders and the missing atoms at the origin, 13 of the energies
// below would move with the decoy (all but those scoring 0 by design, the ESP
// terms, TSP, DopeBeta, whose demonstration table holds CA atoms only, and
// the (i, i+2) and (i, i+4) Tarqe sums, where a placeholder has no letter).
const std::vector<int> kGapResidues = {1, 20, 45};
const std::vector<std::pair<int, std::string>> kMissingAtoms = {{22, "CB"}, {34, "C"}};

// Each decoy's part of standard output: from the line that starts with its
// name up to the next decoy's.
std::map<std::string, std::string> blocksByDecoy(const std::string& out, const std::vector<std::string>& names) {
    std::map<std::string, std::string> blocks;
    std::string current;
    for (std::string line : testing_support::lines(out)) {
        for (const std::string& name : names)
            if (line.compare(0, name.size() + 1, name + " ") == 0) {
                current = name;
                line.erase(0, name.size() + 1);
            }
        if (!current.empty()) blocks[current] += line + "\n";
    }
    return blocks;
}

// Two blocks agree when their words do, numbers to 1 part in 100,000 (of
// at least 1): completion builds the amide hydrogens and centroids in
// single precision at their place in the frame, so their rounding, and a
// last printed digit, can differ with the place; a position taken from the
// origin moves an energy by far more.  Returns the first disagreement, or
// an empty string.
std::string disagreement(const std::string& a, const std::string& b) {
    std::istringstream wa(a), wb(b);
    std::string x, y;
    while (true) {
        const bool moreA = static_cast<bool>(wa >> x), moreB = static_cast<bool>(wb >> y);
        if (!moreA || !moreB) return moreA == moreB ? "" : "different lengths";
        if (x == y) continue;
        char *endX = nullptr, *endY = nullptr;
        const double u = std::strtod(x.c_str(), &endX), v = std::strtod(y.c_str(), &endY);
        if (*endX != '\0' || *endY != '\0' || x.empty() || y.empty()) return x + " vs " + y;
        if (std::fabs(u - v) > 1e-5 * std::max(1.0, std::max(std::fabs(u), std::fabs(v)))) return x + " vs " + y;
    }
}

struct EnergyRow {
    const char* name;
    bool scoresZero;        // an energy that scores 0 by design
    const char* skipReason;  // non-null: not yet checked
};

std::ostream& operator<<(std::ostream& out, const EnergyRow& row) { return out << row.name; }



const EnergyRow kRows[] = {
    {"dope", false, nullptr},          {"dope-back", true, nullptr},      {"bmk", false, nullptr},
    {"tsp", false, nullptr},           {"esp", false, nullptr},           {"dopebeta", false, nullptr},
    {"dopeX", false, nullptr},         {"tarqe_short13", false, nullptr}, {"tarqe_short14", false, nullptr},
    {"tarqe_short15", false, nullptr}, {"tarqe_stiff", false, nullptr},   {"tarqe_hb", false, nullptr},
    {"tarqe_distmap", true, nullptr},  {"tarqe_pair", false, nullptr},    {"tarqe_burial", true, nullptr},
    {"tarqe_electro", false, nullptr}, {"tarqe_profile", false, nullptr}, {"tarqe_cocn", false, nullptr},
    {"tarqe_contact", true, nullptr},  {"dDFIRE", false, nullptr},        {"dopePW", false, nullptr},
    {"esp_new", false, nullptr},       {"dopePW_RAMA", false, nullptr},   {"RIVO", false, nullptr},
    {"RIVOLocal", false, nullptr},
    // A name outside the table: BMK, DopeBeta and RIVO.
    {"combined", false, nullptr},
};

class RigidMotion : public ::testing::TestWithParam<EnergyRow> {
protected:
    static void SetUpTestSuite() {
        dir = new TempDir;
        dir->copy(exampleFile("config"), "config");
        dir->write("gapped.pdb", bptiDecoy(kGapResidues, kMissingAtoms, unmoved));
        dir->write("gapped_moved.pdb", bptiDecoy(kGapResidues, kMissingAtoms, rigidMotion));
        dir->write("complete.pdb", bptiDecoy({}, {}, unmoved));
        dir->write("complete_moved.pdb", bptiDecoy({}, {}, rigidMotion));
        dir->write("decoys.list", "gapped.pdb\ngapped_moved.pdb\ncomplete.pdb\ncomplete_moved.pdb\n");
        // -b 1 on CA traces, with the demonstration library (templates of
        // both hands): a CA-only bpti with the gaps, and trypsin's residues
        // 21-23 as a three-residue trace.
        traces = new TempDir;
        traces->copy(exampleFile("config"), "config");
        traces->write("ca_gapped.pdb", bptiDecoy(kGapResidues, {}, unmoved, true));
        traces->write("ca_gapped_moved.pdb", bptiDecoy(kGapResidues, {}, rigidMotion, true));
        // The trace where the file has it, and moved by traceMotion (off
        // the grid: its rounding differs with the place).
        traces->write("trace3.pdb", decoyFrom("trypsin_1a0j_A_backbone.pdb", {}, {}, unmoved, true, 21, 23, true));
        traces->write("trace3_moved.pdb",
                      decoyFrom("trypsin_1a0j_A_backbone.pdb", {}, {}, traceMotion, true, 21, 23, true));
        traces->write("traces.list", "ca_gapped.pdb\nca_gapped_moved.pdb\ntrace3.pdb\ntrace3_moved.pdb\n");
        // A "simple" decoy keeps a residue whose CA line is missing (the PDB
        // reader makes it a gap): bpti without the CA of residue 22.
        traces->write("no_ca.pdb", bptiDecoy({}, {{22, "CA"}}, unmoved));
        traces->write("no_ca_moved.pdb", bptiDecoy({}, {{22, "CA"}}, rigidMotion));
        traces->write("simple.list", "no_ca.pdb\nno_ca_moved.pdb\n");
        // Two backbone templates for -b 1 (the nearer of the two wins).
        dir->write("config/BBQ.dat", "420 C 1.0 0.5 0.2 O 1.8 1.2 0.1 N 2.3 -0.8 0.0 CB -0.5 -0.9 1.2 3\n"
                                     "94500 C 1.2 0.3 -0.4 O 2.1 0.6 -0.9 N 2.0 -1.1 0.4 CB -0.7 -1.0 0.8 5\n");
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
        delete traces;
        traces = nullptr;
    }
    static TempDir* dir;
    static TempDir* traces;
};

TempDir* RigidMotion::dir = nullptr;
TempDir* RigidMotion::traces = nullptr;

// Scores the four decoys with `extra` options and expects each decoy's
// block (energy and per-residue table) to agree as read and moved.
void expectUnmoved(const EnergyRow& row, const std::string& path, const std::vector<std::string>& extra = {},
                   const std::string& list = "decoys.list",
                   const std::vector<std::string>& decoys = {"gapped", "complete"},
                   const std::vector<std::string>& mayScoreZero = {}) {
    // The demonstration tables, the prediction for BMK and DopeX, the
    // profile for NewESP and the feature file for RIVO; per-residue tables on.
    std::vector<std::string> args = {"-e", row.name, "-s", "config/demo.horiz", "-P", "config/demo.psp", "-A",
                                     "config/rivo-demo.pretag", "-l", "1", "-L", list};
    args.insert(args.end(), extra.begin(), extra.end());
    const RunResult r = runStrucscore(args, path);
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    std::vector<std::string> names;
    for (const std::string& decoy : decoys) {
        names.push_back(decoy + ".pdb");
        names.push_back(decoy + "_moved.pdb");
    }
    std::map<std::string, std::string> blocks = blocksByDecoy(r.out, names);
    ASSERT_EQ(blocks.size(), names.size()) << r.out.substr(0, 2000);
    for (const std::string& decoy : decoys) {
        const std::string& read = blocks[decoy + ".pdb"];
        const std::string& moved = blocks[decoy + "_moved.pdb"];
        EXPECT_EQ(disagreement(read, moved), "") << decoy << "\nas read:\n"
                                                 << read.substr(0, 3000) << "\nmoved:\n"
                                                 << moved.substr(0, 3000);
        const std::size_t at = read.rfind("Energy= ");
        ASSERT_NE(at, std::string::npos) << read;
        const double energy = std::strtod(read.c_str() + at + 8, nullptr);
        const bool mayBeZero = std::find(mayScoreZero.begin(), mayScoreZero.end(), decoy) != mayScoreZero.end();
        if (row.scoresZero) {
            EXPECT_EQ(energy, 0.0) << decoy;
        } else if (!mayBeZero) {
            EXPECT_NE(energy, 0.0) << decoy;
        }
    }
}

TEST_P(RigidMotion, EnergyAndResidueTableDoNotMoveWithTheDecoy) {
    const EnergyRow& row = GetParam();
    if (row.skipReason) GTEST_SKIP() << row.name << ": " << row.skipReason;
    expectUnmoved(row, dir->path());
}

// The backbones rebuilt from the CA trace (-b 1) do not move with the
// decoy either: a window over a gap must not take the placeholder's CA as
// the origin.  The energies that read the rebuilt atoms.
TEST_F(RigidMotion, RebuiltBackbonesDoNotMoveWithTheDecoy) {
    for (const char* name : {"dope", "bmk", "dDFIRE", "dopePW", "tarqe_pair"}) {
        SCOPED_TRACE(name);
        expectUnmoved(EnergyRow{name, false, nullptr}, dir->path(), {"-b", "1"});
    }
}

// Rebuilt from CA traces (-b 1), every energy: the windows mirrored at the
// ends of each run of CA atoms are planar by construction, and the sign of
// their handedness, taken from rounding, moved with the decoy.  A
// three-residue trace scores 0 under most names.
TEST_P(RigidMotion, RebuiltCATracesDoNotMoveWithTheDecoy) {
    const EnergyRow& row = GetParam();
    if (row.skipReason) GTEST_SKIP() << row.name << ": " << row.skipReason;
    expectUnmoved(row, traces->path(), {"-b", "1"}, "traces.list", {"ca_gapped", "trace3"}, {"trace3"});
}

// The same for a residue without CA, which only the text formats keep, with
// and without -b 1 (which a "simple" decoy switches off).
TEST_P(RigidMotion, ResidueWithoutCADoesNotMoveWithTheDecoy) {
    const EnergyRow& row = GetParam();
    if (row.skipReason) GTEST_SKIP() << row.name << ": " << row.skipReason;
    for (const char* rebuild : {"0", "1"}) {
        SCOPED_TRACE(std::string("-b ") + rebuild);
        expectUnmoved(row, traces->path(), {"-p", "simple", "-b", rebuild}, "simple.list", {"no_ca"});
    }
}

INSTANTIATE_TEST_SUITE_P(EveryEnergyName, RigidMotion, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<EnergyRow>& info) {
                             std::string name = info.param.name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });

}  // namespace
