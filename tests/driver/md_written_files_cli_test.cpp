// Files as molecular-dynamics and preparation programs write them (GROMACS
// through a .gro file, pdb2gmx with the AMBER, CHARMM and GROMOS force
// fields and with their own residue names, pdb2pqr with CHARMM and PARSE
// names, Open Babel adding hydrogens), each scored like the same structure
// written the standard way, by every energy, reader and mode.  The
// fixtures in tests/data are the programs' own output:
// - md_bpti_pdb2pqr_parse.pdb: pdb2pqr 3.5 --ff AMBER --ffout PARSE
//   --pdb-output (disulfide cysteines CSS); md_bpti_pdb2pqr_parse_ph2.pdb
//   the same with --titration-state-method propka --with-ph 2 (AS0, GL0);
//   md_bpti_pdb2pqr_charmm_ph2.pdb with --ffout CHARMM at pH 2 (ASPP and
//   GLUP from column 17 over side chains, DISU CB and SG);
//   md_1crj_pdb2pqr_parse_ph12.pdb: --ff PARSE --ffout PARSE at pH 12 of
//   cytochrome c (LY0, CY-, TY-);
// - md_bpti_pdb2gmx_amber_rtpres.pdb: gmx pdb2gmx -ff amber99sb-ildn -ignh
//   -rtpres (NARG and CALA in columns 18-21);
// - md_1a8o_obabel_h.pdb: obabel -h of chain A of 1A8O (every hydrogen
//   after every heavy atom, under its residue's key);
// - trypsin_1gi7_B_ca.pdb: the CA records of trypsin 1GI7 chain B (ASP
//   233A between 223 and 224); trypsin_1fy1_A_ca.pdb those of 1FY1 chain A
//   (numbered 1 to 225).
// Each reference is made from its fixture here, by the one edit that
// writes it the standard way.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "energy_names.h"
#include "quaternion_rmsd.h"
#include "test_support.h"

using testing_support::atomNameOf;
using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::hasHydrogenElement;
using testing_support::isAtomLine;
using testing_support::lines;
using testing_support::quaternionRMSD;
using testing_support::readFile;
using testing_support::referenceName;
using testing_support::residueNumberOf;
using testing_support::resultOf;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::variantName;

namespace {

// Applies `edit` to every atom line of `text`.
std::string edited(const std::string& text, const std::function<void(std::string&)>& edit) {
    std::string out;
    for (std::string line : lines(text)) {
        if (isAtomLine(line)) edit(line);
        out += line + "\n";
    }
    return out;
}

// Atoms named `from` renamed `to` (names of up to three letters start in
// column 14).
std::string renamedAtoms(const std::string& text, const std::vector<std::pair<std::string, std::string>>& names) {
    return edited(text, [&](std::string& line) {
        for (const auto& name : names)
            if (atomNameOf(line) == name.first) {
                std::string field = " " + name.second;
                field.resize(4, ' ');
                line.replace(12, 4, field);
                return;
            }
    });
}

// The residues of the file as the test tells them apart: a residue starts
// at a new number, or at an N record (every program here writes N first).
// Returns, per atom line, the residue's place among those of its number
// (0, 1, ...), and in `count` how many residues each number holds.
std::vector<int> placesUnderNumbers(const std::string& text, std::map<int, int>& count) {
    std::vector<int> places;
    int lastNumber = 0;
    bool any = false;
    for (const std::string& line : lines(text)) {
        if (!isAtomLine(line)) continue;
        const int number = residueNumberOf(line);
        if (!any || number != lastNumber)
            count[number] += 1;
        else if (atomNameOf(line) == "N")
            count[number] += 1;
        any = true;
        lastNumber = number;
        places.push_back(count[number] - 1);
    }
    return places;
}

// The file before a .gro lost its insertion codes: of two residues under
// one number, the first gets code A (in chymotrypsin numbering 184A comes
// before 184).
std::string withCodesRestored(const std::string& text) {
    std::map<int, int> count;
    const std::vector<int> places = placesUnderNumbers(text, count);
    std::size_t k = 0;
    return edited(text, [&](std::string& line) {
        const int place = places[k++];
        if (count[residueNumberOf(line)] == 2 && place == 0) line[26] = 'A';
    });
}

// Residue names as a program writes them -> the standard ones: a name of
// three letters in columns 18-20, one of four in columns 17-20 or 18-21
// (the other column left blank).
std::string renamedResidues(const std::string& text, const std::vector<std::pair<std::string, std::string>>& names) {
    return edited(text, [&](std::string& line) {
        for (const auto& name : names) {
            if (name.first.size() == 3 && line.compare(17, 3, name.first) == 0) {
                line.replace(17, 3, name.second);
                return;
            }
            for (std::size_t from : {16, 17})
                if (name.first.size() == 4 && line.compare(from, 4, name.first) == 0) {
                    line.replace(16, 5, " " + name.second + " ");
                    return;
                }
        }
    });
}

// pdb2pqr's DISU records (" 1CB", " 1SG" in columns 13-20) written as the
// cysteine's CB and SG.
std::string withDisulfideRecordsAsCysteine(const std::string& text) {
    return edited(text, [](std::string& line) {
        if (line.compare(16, 4, "DISU") != 0) return;
        line.replace(12, 8, (line.compare(12, 4, " 1CB") == 0 ? " CB " : " SG ") + std::string(" CYS"));
    });
}

// Each residue's HN record moved after the residue's other records (the
// standard order of atoms, where CHARMM writes HN right after N).
std::string withHNLast(const std::string& text) {
    std::string out, held;
    std::string residue;
    for (const std::string& line : lines(text)) {
        const std::string key = isAtomLine(line) ? line.substr(17, 10) : std::string();
        if (key != residue) {
            out += held;
            held.clear();
            residue = key;
        }
        if (isAtomLine(line) && atomNameOf(line) == "HN")
            held += line + "\n";
        else
            out += line + "\n";
    }
    return out + held;
}

// The file without its hydrogen records (by their element, columns 77-78).
std::string withoutHydrogens(const std::string& text) {
    std::string out;
    for (const std::string& line : lines(text))
        if (!isAtomLine(line) || !hasHydrogenElement(line)) out += line + "\n";
    return out;
}

// The first residue numbered `number` renamed `name`.
std::string withFirstRenamed(const std::string& text, int number, const std::string& name) {
    std::map<int, int> count;
    const std::vector<int> places = placesUnderNumbers(text, count);
    std::size_t k = 0;
    return edited(text, [&](std::string& line) {
        if (places[k++] == 0 && residueNumberOf(line) == number) line.replace(17, 3, name);
    });
}

// Every atom turned about an oblique axis, shifted and moved by up to
// `noise` A in a fixed, irregular way, rounded to the file's decimals.
std::string movedAndNoisy(const std::string& text, double noise) {
    const double c = std::cos(0.7), s = std::sin(0.7);
    int k = 0;
    return edited(text, [&](std::string& line) {
        double p[3] = {std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)), std::stod(line.substr(46, 8))};
        const double q[3] = {c * p[0] - s * p[1], s * p[0] + c * p[1], p[2]};
        p[0] = q[0] - 12.0;
        p[1] = c * q[1] - s * q[2] + 3.5;
        p[2] = s * q[1] + c * q[2] + 40.0;
        char field[32];
        for (int axis = 0; axis < 3; ++axis) {
            p[axis] += noise * std::sin(12.9898 * k + 78.233 * axis);
            std::snprintf(field, sizeof field, "%8.3f", p[axis]);
            line.replace(30 + 8 * axis, 8, field);
        }
        ++k;
    });
}

// The CA points of the file, in file order (single-model fixtures without
// alternate locations).
std::vector<std::array<double, 3>> caPoints(const std::string& text) {
    std::vector<std::array<double, 3>> out;
    for (const std::string& line : lines(text))
        if (isAtomLine(line) && atomNameOf(line) == "CA")
            out.push_back({std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)), std::stod(line.substr(46, 8))});
    return out;
}

// The trypsin file with each record of residue `number` `atom` written in
// two alternate locations, A as read and B moved.
std::string withAlternates(const std::string& text, int number, const std::string& atom) {
    std::string out;
    for (const std::string& line : lines(text)) {
        if (!isAtomLine(line) || residueNumberOf(line) != number || atomNameOf(line) != atom) {
            out += line + "\n";
            continue;
        }
        std::string a = line, b = line;
        a[16] = 'A';
        b[16] = 'B';
        b.replace(30, 8, "  99.000");
        out += a + "\n" + b + "\n";
    }
    return out;
}

// A water numbered `number` before the record that starts the second
// residue of that number.
std::string withWaterBetween(const std::string& text, int number) {
    std::string out;
    int starts = 0;
    for (const std::string& line : lines(text)) {
        if (isAtomLine(line) && residueNumberOf(line) == number && atomNameOf(line) == "N" && ++starts == 2)
            out += "HETATM 9999  O   HOH   " + std::to_string(number) + "      30.000  30.000  30.000  1.00  0.00\n";
        out += line + "\n";
    }
    return out;
}

// The first 33 residues of a real chain as alanines under `number`
// `number` of chain A, or (`inARow`) numbered 1, 2, ... 33.
std::string alanines(bool inARow) {
    std::string out;
    int residue = 0, last = -1;
    for (const std::string& line : lines(readFile(dataFile("ldh_1a5z_A_backbone.pdb")))) {
        if (!isAtomLine(line)) continue;
        if (residueNumberOf(line) != last) {
            last = residueNumberOf(line);
            if (++residue > 33) break;
        }
        std::string record = line;
        record.replace(17, 3, "ALA");
        std::string number = std::to_string(inARow ? residue : 1);
        number.insert(0, 4 - number.size(), ' ');
        record.replace(22, 4, number);
        out += record + "\n";
    }
    return out + "END\n";
}

struct MdCase {
    std::string what;
    std::string variant, reference;
    bool withoutRebuilding;  // false: only -b 1 scores them alike (an HN read from the file stays without it)
    // Numbers held by residues in a row, as the reading warning names them
    // (empty: none).
    std::string runs = "";
    bool pairsWithReference = true;  // false: no residue of the variant pairs with one of the reference
};

const char* const kTrypsinRuns = "184, 188, 221: each of these numbers is held by two residues in a row";

std::vector<MdCase> mdCases() {
    const std::string trypsin = readFile(dataFile("md_trypsin_1an1_E_editconf.pdb"));
    const std::string charmm = readFile(dataFile("md_bpti_charmm27.pdb"));
    const std::string oneName = withFirstRenamed(trypsin, 184, "PHE");
    const std::string alternates = withAlternates(trypsin, 184, "CA");
    const std::string parse = readFile(dataFile("md_bpti_pdb2pqr_parse.pdb"));
    const std::string parse2 = readFile(dataFile("md_bpti_pdb2pqr_parse_ph2.pdb"));
    const std::string parse12 = readFile(dataFile("md_1crj_pdb2pqr_parse_ph12.pdb"));
    const std::string charmm2 = readFile(dataFile("md_bpti_pdb2pqr_charmm_ph2.pdb"));
    const std::string rtpres = readFile(dataFile("md_bpti_pdb2gmx_amber_rtpres.pdb"));
    const std::string obabel = readFile(dataFile("md_1a8o_obabel_h.pdb"));
    const std::vector<std::pair<std::string, std::string>> o1 = {{"O1", "O"}, {"O2", "OXT"}};
    return {
        {"insertion codes lost (gmx editconf), two names", trypsin, withCodesRestored(trypsin), true, kTrypsinRuns},
        {"insertion codes lost, one name for both residues", oneName, withCodesRestored(oneName), true, kTrypsinRuns},
        {"alternate locations on both residues of a run", alternates, withCodesRestored(alternates), true,
         kTrypsinRuns},
        {"a water of the number between the two residues of a run", withWaterBetween(trypsin, 184),
         withCodesRestored(trypsin), true, kTrypsinRuns},
        {"amide hydrogens named HN (charmm27)", charmm, renamedAtoms(charmm, {{"HN", "H"}}), false},
        {"HN right after N (charmm27), against the standard order", charmm, withHNLast(charmm), true},
        {"OC1/OC2 (amber99sb-ildn)", readFile(dataFile("md_bpti_amber.pdb")),
         renamedAtoms(readFile(dataFile("md_bpti_amber.pdb")), {{"OC1", "O"}, {"OC2", "OXT"}}), true},
        {"OT1/OT2 (charmm27)", charmm, renamedAtoms(charmm, {{"OT1", "O"}, {"OT2", "OXT"}}), true},
        {"O1/O2 (gromos54a7)", readFile(dataFile("md_bpti_gromos.pdb")),
         renamedAtoms(readFile(dataFile("md_bpti_gromos.pdb")), o1), true},
        {"OT1/OT2 and DISU (pdb2pqr, CHARMM names)", readFile(dataFile("md_bpti_pdb2pqr_charmm.pdb")),
         withDisulfideRecordsAsCysteine(
             renamedAtoms(readFile(dataFile("md_bpti_pdb2pqr_charmm.pdb")), {{"OT1", "O"}, {"OT2", "OXT"}})),
         true},
        {"ASPP, GLUP and DISU (pdb2pqr, CHARMM names, pH 2)", charmm2,
         withDisulfideRecordsAsCysteine(renamedResidues(renamedAtoms(charmm2, {{"OT1", "O"}, {"OT2", "OXT"}}),
                                                        {{"ASPP", "ASP"}, {"GLUP", "GLU"}})),
         true},
        {"CSS (pdb2pqr, PARSE names)", parse, renamedResidues(renamedAtoms(parse, o1), {{"CSS", "CYS"}}), true},
        {"CSS, AS0, GL0 (pdb2pqr, PARSE names, pH 2)", parse2,
         renamedResidues(renamedAtoms(parse2, o1), {{"CSS", "CYS"}, {"AS0", "ASP"}, {"GL0", "GLU"}}), true},
        {"LY0, CY-, TY-, AR0, HID (pdb2pqr, PARSE names, pH 12)", parse12,
         renamedResidues(renamedAtoms(parse12, o1),
                         {{"LY0", "LYS"}, {"CY-", "CYS"}, {"TY-", "TYR"}, {"AR0", "ARG"}, {"HID", "HIS"}}),
         true},
        {"NARG, CALA, CYX (pdb2gmx -rtpres, AMBER)", rtpres,
         renamedResidues(renamedAtoms(rtpres, {{"OC1", "O"}, {"OC2", "OXT"}}),
                         {{"NARG", "ARG"}, {"CALA", "ALA"}, {"CYX", "CYS"}}),
         true},
        {"hydrogens after every heavy atom (obabel -h)", obabel, withoutHydrogens(obabel), true},
        {"33 residues under one number, against the same numbered in a row", alanines(false), alanines(true), true,
         "A 1: this number is held by two or more residues in a row", false},
    };
}

// A directory holding the demonstration tables and every case's two files,
// listed one after the other.
void writeCases(const TempDir& dir, const std::vector<MdCase>& cases) {
    dir.copy(exampleFile("config"), "config");
    std::string list;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        dir.write(variantName(k), cases[k].variant);
        dir.write(referenceName(k), cases[k].reference);
        list += variantName(k) + "\n" + referenceName(k) + "\n";
    }
    dir.write("list", list);
}

class MdWrittenFiles : public testing::TestWithParam<std::tuple<const char*, int>> {};

// Every energy name (and one outside the table: the combined energy), in
// the reader of the parameter's format, with and without rebuilding.
TEST_P(MdWrittenFiles, EveryEnergyScoresEachAsItsReference) {
    const std::string format = std::get<0>(GetParam());
    const int rebuild = std::get<1>(GetParam());
    const std::vector<MdCase> cases = mdCases();
    TempDir dir;
    writeCases(dir, cases);
    std::vector<std::string> names = {"combined"};
    for (int number = kDope; number <= kRIVOLocal; ++number) names.push_back(energyNameOf(number));
    for (const std::string& energy : names) {
        SCOPED_TRACE(energy);
        std::vector<std::string> args = {"-e", energy, "-A", "config/rivo-demo.pretag", "-b", std::to_string(rebuild),
                                         "-L", "list"};
        if (!format.empty()) args.insert(args.end(), {"-p", format});
        const RunResult r = runStrucscore(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(cases[k].what);
            const std::string reference = resultOf(r.out, referenceName(k));
            ASSERT_FALSE(reference.empty()) << r.out.substr(0, 3000) << r.err.substr(0, 3000);
            // A "simple" decoy is never rebuilt: -b 1 is -b 0 there.
            if (cases[k].withoutRebuilding || (rebuild == 1 && format.empty())) {
                EXPECT_EQ(resultOf(r.out, variantName(k)), reference);
            }
        }
        // Numbers held by residues in a row are named, once per decoy, in
        // every reader, and no type goes unread.
        for (std::size_t k = 0; k < cases.size(); ++k) {
            const std::string runs = "WARNING: " + variantName(k) + ": ";
            EXPECT_EQ(countOccurrences(r.err, runs + cases[k].runs + " (insertion codes lost?)"),
                      cases[k].runs.empty() ? 0u : 1u)
                << cases[k].what;
            EXPECT_EQ(r.err.find("WARNING: " + referenceName(k) + ": 184"), std::string::npos);
            EXPECT_EQ(r.err.find("WARNING: " + variantName(k) + ": of alternate residue types"), std::string::npos)
                << cases[k].what;
            for (const std::string& line : lines(r.err))
                EXPECT_FALSE(line.compare(0, runs.size(), runs) == 0 && line.find("no amino acid") != std::string::npos)
                    << cases[k].what << ": " << line;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, MdWrittenFiles,
                         testing::Combine(testing::Values("", "simple"), testing::Values(0, 1)),
                         [](const testing::TestParamInfo<MdWrittenFiles::ParamType>& info) {
                             return std::string(*std::get<0>(info.param) ? "Simple" : "Pdb") +
                                    (std::get<1>(info.param) ? "Rebuilt" : "AsRead");
                         });

// The RMSD mode and the distance matrix pair each variant with its
// reference at 0, and rivoscore scores them alike.  A file that lost its
// codes pairs with its original over the residues that keep a number of
// their own, with a warning that counts the others.
TEST(MdWrittenFilesCli, RmsdMatrixAndRivoscoreTakeEachAsItsReference) {
    const std::vector<MdCase> cases = mdCases();
    TempDir dir;
    writeCases(dir, cases);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        if (!cases[k].pairsWithReference) continue;
        const RunResult rmsd =
            runStrucscore({"-p", "tarqeRMSD", "-n", referenceName(k), variantName(k)}, dir.path());
        ASSERT_EQ(rmsd.status, 0) << rmsd.err;
        const std::string prefix = "./" + variantName(k) + " ";
        ASSERT_EQ(rmsd.out.compare(0, prefix.size(), prefix), 0) << rmsd.out << rmsd.err;
        EXPECT_NEAR(std::stod(rmsd.out.substr(prefix.size())), 0.0, 1e-4);
        if (cases[k].runs == kTrypsinRuns) {
            EXPECT_NE(rmsd.err.find("Warning: RMSD of ./" + variantName(k) + " over 216 residues only: 6 residues "
                                    "of the decoy structure lie under a number that the native holds by another "
                                    "count of residues in a row (insertion codes lost?) and pair with none\n"),
                      std::string::npos)
                << rmsd.err;
        } else {
            EXPECT_EQ(rmsd.err.find("Warning: RMSD"), std::string::npos) << rmsd.err;
        }
        dir.write("pair", referenceName(k) + "\n" + variantName(k) + "\n");
        const RunResult matrix =
            runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "pair"}, dir.path());
        ASSERT_EQ(matrix.status, 0) << matrix.err;
        EXPECT_NE(readFile(dir.file("Mx.dat")).find("DIST :      1      2     0.0000\n"), std::string::npos);
    }
    const RunResult rivo = runProgram(RIVOSCORE_BIN, {"-A", "config/rivo-demo.pretag", "-L", "list"}, dir.path());
    ASSERT_EQ(rivo.status, 0) << rivo.err.substr(0, 2000);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        const std::string reference = resultOf(rivo.out, referenceName(k));
        ASSERT_FALSE(reference.empty()) << rivo.out;
        if (cases[k].withoutRebuilding) {
            EXPECT_EQ(resultOf(rivo.out, variantName(k)), reference) << cases[k].what;
        }
    }
}

// Two files that lost their codes alike pair every residue, each run by
// place: against a moved, noisy copy the RMSD is the superposition of all
// 222 CA atoms, worked out apart; no residue is left out.
TEST(MdWrittenFilesCli, FilesThatLostTheirCodesAlikePairEveryResidue) {
    const std::string trypsin = readFile(dataFile("md_trypsin_1an1_E_editconf.pdb"));
    const std::string moved = movedAndNoisy(trypsin, 0.4);
    const auto points = caPoints(trypsin), movedPoints = caPoints(moved);
    ASSERT_EQ(points.size(), 222u);
    const double expected = quaternionRMSD(movedPoints, points);
    ASSERT_GT(expected, 0.1);
    TempDir dir;
    dir.write("native.pdb", trypsin);
    dir.write("moved.pdb", moved);
    dir.write("pair", "native.pdb\nmoved.pdb\n");
    const RunResult rmsd = runStrucscore({"-p", "tarqeRMSD", "-n", "native.pdb", "moved.pdb"}, dir.path());
    ASSERT_EQ(rmsd.status, 0) << rmsd.err;
    ASSERT_EQ(rmsd.out.compare(0, 12, "./moved.pdb "), 0) << rmsd.out;
    EXPECT_NEAR(std::stod(rmsd.out.substr(12)), expected, 2e-3);
    EXPECT_EQ(rmsd.err.find("Warning: RMSD"), std::string::npos) << rmsd.err;
    // Read as the native too, each file is named once.
    EXPECT_EQ(countOccurrences(rmsd.err, "each of these numbers is held by two residues in a row"), 2u) << rmsd.err;
    const RunResult matrix = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "pair"}, dir.path());
    ASSERT_EQ(matrix.status, 0) << matrix.err;
    const std::string file = readFile(dir.file("Mx.dat"));
    const std::size_t at = file.find("DIST :      1      2     ");
    ASSERT_NE(at, std::string::npos) << file;
    EXPECT_NEAR(std::stod(file.substr(at + 25)), expected, 2e-3);
    EXPECT_EQ(matrix.err.find("Warning: RMSD"), std::string::npos) << matrix.err;
}

// Trypsin 1GI7 chain B numbers ASP 233A between 223 and 224.  Written
// without its codes, 233 comes back once, alone, after 232: both residues
// numbered 233 are ambiguous and pair with nothing, and the chain goes on
// (no second chain cut at the second 233).  Its 19 codes lost, the file
// holds 37 five times in a row, 60 four times, 110 five times, 97, 170 and
// 185 three times and 62 twice (25 residues in runs, which pair with none of
// the original's), and 233 twice apart: 245 - 25 - 2 = 218 residues pair, at
// RMSD 0, in the RMSD mode both ways and in the distance matrix.
TEST(MdWrittenFilesCli, AnInsertionCodeOutOfOrderLostPairsTheRestAtZero) {
    const std::string original = readFile(dataFile("trypsin_1gi7_B_ca.pdb"));
    const std::string lost = edited(original, [](std::string& line) { line[26] = ' '; });
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    dir.write("original.pdb", original);
    dir.write("lost.pdb", lost);
    const RunResult forward = runStrucscore({"-p", "tarqeRMSD", "-n", "original.pdb", "lost.pdb"}, dir.path());
    ASSERT_EQ(forward.status, 0) << forward.err;
    ASSERT_EQ(forward.out.compare(0, 11, "./lost.pdb "), 0) << forward.out << forward.err;
    EXPECT_NEAR(std::stod(forward.out.substr(11)), 0.0, 1e-4);
    EXPECT_NE(forward.err.find("Warning: RMSD of ./lost.pdb over 218 residues only: 25 residues of the decoy "
                               "structure lie under a number that the native holds by another count of residues "
                               "in a row (insertion codes lost?) and pair with none; 2 residues of the decoy "
                               "structure lie under a number that the decoy or the native holds twice, apart, "
                               "along one chain (insertion codes lost?) and pair with none\n"),
              std::string::npos)
        << forward.err;
    const RunResult backward = runStrucscore({"-p", "tarqeRMSD", "-n", "lost.pdb", "original.pdb"}, dir.path());
    ASSERT_EQ(backward.out.compare(0, 15, "./original.pdb "), 0) << backward.out << backward.err;
    EXPECT_NEAR(std::stod(backward.out.substr(15)), 0.0, 1e-4);
    EXPECT_NE(backward.err.find(" over 218 residues only: "), std::string::npos) << backward.err;
    dir.write("pair", "original.pdb\nlost.pdb\n");
    const RunResult matrix = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-o", "Mx.dat", "-L", "pair"}, dir.path());
    ASSERT_EQ(matrix.status, 0) << matrix.err;
    EXPECT_NE(readFile(dir.file("Mx.dat")).find("DIST :      1      2     0.0000\n"), std::string::npos);
}

// Each residue left out of the pairing is counted once, under the first
// clause that applies: beyond the ends first.  1GI7_B without its codes
// against 1FY1_A, numbered 1 to 225: both 233s, ambiguous, lie beyond that
// end and count there with the other residues past 225, not as held twice.
// The pairs (by number, every residue of 1GI7_B whose number it holds
// once, against 1FY1_A's residue of that number) and their superposition
// are worked out here, apart from the program.
TEST(MdWrittenFilesCli, ResiduesBeyondTheEndsCountThereFirst) {
    const std::string lostText =
        edited(readFile(dataFile("trypsin_1gi7_B_ca.pdb")), [](std::string& line) { line[26] = ' '; });
    const std::string nativeText = readFile(dataFile("trypsin_1fy1_A_ca.pdb"));
    std::map<int, int> held;  // number -> CA records of the file without codes
    for (const std::string& line : lines(lostText))
        if (isAtomLine(line)) ++held[residueNumberOf(line)];
    std::map<int, std::array<double, 3>> native;
    int low = 1 << 30, high = -(1 << 30);
    for (const std::string& line : lines(nativeText))
        if (isAtomLine(line)) {
            ASSERT_EQ(line[26], ' ');
            native[residueNumberOf(line)] = {std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                                      std::stod(line.substr(46, 8))};
            low = std::min(low, residueNumberOf(line));
            high = std::max(high, residueNumberOf(line));
        }
    std::vector<std::array<double, 3>> decoyPoints, nativePoints;
    int beyond = 0, inRuns = 0;
    for (const std::string& line : lines(lostText)) {
        if (!isAtomLine(line)) continue;
        const int number = residueNumberOf(line);
        if (number < low || number > high)
            ++beyond;
        else if (held[number] > 1)
            ++inRuns;  // the 233s lie beyond the end: every other repeat is a run
        else if (native.count(number)) {
            decoyPoints.push_back({std::stod(line.substr(30, 8)), std::stod(line.substr(38, 8)),
                                   std::stod(line.substr(46, 8))});
            nativePoints.push_back(native[number]);
        }
    }
    ASSERT_EQ(held[233], 2);
    ASSERT_EQ(beyond, 18);
    ASSERT_EQ(inRuns, 25);
    TempDir dir;
    dir.write("native.pdb", nativeText);
    dir.write("lost.pdb", lostText);
    const RunResult r = runStrucscore({"-p", "tarqeRMSD", "-n", "native.pdb", "lost.pdb"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(r.out.compare(0, 11, "./lost.pdb "), 0) << r.out << r.err;
    EXPECT_NEAR(std::stod(r.out.substr(11)), quaternionRMSD(decoyPoints, nativePoints), 1e-4);
    EXPECT_NE(r.err.find("Warning: RMSD of ./lost.pdb over " + std::to_string(decoyPoints.size()) +
                         " residues only: 18 residues of the decoy structure lie beyond the ends of the native; 25 "
                         "residues of the decoy structure lie under a number that the native holds by another count "
                         "of residues in a row (insertion codes lost?) and pair with none\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("holds twice"), std::string::npos) << r.err;
}

}  // namespace
