// A decoy's energy does not depend on where its numbering starts: bpti
// numbered from 1, 2, 61 and 101 (the PDB reader then puts 0, 1, 60 and 100
// placeholders before it) scores the same under every energy that reads no
// per-residue input by number.  Counted by entry, the placeholders would
// change DOPE and DopeBeta (their scale by chain length: bpti from 61 on
// would score -10.62 instead of -15.94) and three Tarqe energies.  The
// energies that read a file row by residue number (RIVO and RIVO local
// their feature files, NewESP its profile) see other rows when the numbers
// change; their own tests renumber those files with the decoy.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "test_support.h"

using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// bpti's ATOM records with every residue number raised by `offset`.
std::string renumbered(int offset) {
    std::string out;
    for (const std::string& line : testing_support::lines(readFile(dataFile("bpti.pdb")))) {
        if (line.compare(0, 4, "ATOM") != 0) continue;
        char number[8];
        std::snprintf(number, sizeof number, "%4d", std::atoi(line.substr(22, 4).c_str()) + offset);
        out += line.substr(0, 22) + number + line.substr(26) + "\n";
    }
    return out + "END\n";
}

std::string totalOf(const std::string& out, const std::string& name) {
    const std::size_t at = out.find(name + " ");
    if (at == std::string::npos) return "(no line)";
    const std::size_t energy = out.find("Energy= ", at);
    return energy == std::string::npos ? "(no energy)" : out.substr(energy, out.find('\n', energy) - energy);
}

TEST(NumberingStart, EveryEnergyScoresAChainWhereverItsNumberingStarts) {
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    const int offsets[] = {0, 1, 60, 100};
    std::string list;
    for (int offset : offsets) {
        const std::string name = "from_" + std::to_string(offset + 1) + ".pdb";
        dir.write(name, renumbered(offset));
        list += name + "\n";
    }
    dir.write("decoys.list", list);
    for (const char* energy :
         {"dope", "dope-back", "bmk", "tsp", "esp", "dopebeta", "dopeX", "tarqe_short13", "tarqe_short14",
          "tarqe_short15", "tarqe_stiff", "tarqe_hb", "tarqe_distmap", "tarqe_pair", "tarqe_burial", "tarqe_electro",
          "tarqe_profile", "tarqe_cocn", "tarqe_contact", "dDFIRE", "dopePW", "dopePW_RAMA"}) {
        for (const char* rebuild : {"0", "1"}) {
            SCOPED_TRACE(std::string(energy) + ", -b " + rebuild);
            const RunResult r = runStrucscore({"-e", energy, "-b", rebuild, "-L", "decoys.list"}, dir.path());
            ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
            const std::string first = totalOf(r.out, "from_1.pdb");
            EXPECT_NE(first.find("Energy= "), std::string::npos) << r.out.substr(0, 2000);
            for (int offset : offsets)
                EXPECT_EQ(totalOf(r.out, "from_" + std::to_string(offset + 1) + ".pdb"), first) << "from " << offset + 1;
        }
    }
}

}  // namespace

namespace {

// The same rule for "simple" decoys, which the reader stores one residue
// after another: without -s their secondary-structure string is all blanks,
// and cut at the first residue number it would be shorter for a chain
// numbered from 5 than from 1, and too short to score at all for bpti (58
// residues) numbered from 200, which would be dropped without a line.
TEST(NumberingStart, SimpleDecoysScoreTheSameWithoutAPrediction) {
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    const int offsets[] = {0, 4, 199, -10};
    std::string list;
    auto nameOf = [](int offset) { return "simple_" + std::to_string(offset + 1) + ".pdb"; };
    for (int offset : offsets) {
        dir.write(nameOf(offset), renumbered(offset));
        list += nameOf(offset) + "\n";
    }
    dir.write("decoys.list", list);
    for (const char* energy :
         {"dope", "dope-back", "bmk", "tsp", "esp", "dopebeta", "dopeX", "tarqe_short13", "tarqe_short14",
          "tarqe_short15", "tarqe_stiff", "tarqe_hb", "tarqe_distmap", "tarqe_pair", "tarqe_burial", "tarqe_electro",
          "tarqe_profile", "tarqe_cocn", "tarqe_contact", "dDFIRE", "dopePW", "dopePW_RAMA"}) {
        SCOPED_TRACE(energy);
        const RunResult r = runStrucscore({"-e", energy, "-p", "simple", "-L", "decoys.list"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        EXPECT_EQ(r.err.find("decoy skipped"), std::string::npos);
        const std::string first = totalOf(r.out, nameOf(0));
        EXPECT_NE(first.find("Energy= "), std::string::npos) << r.out.substr(0, 2000);
        for (int offset : offsets) EXPECT_EQ(totalOf(r.out, nameOf(offset)), first) << "from " << offset + 1;
    }
}

}  // namespace
