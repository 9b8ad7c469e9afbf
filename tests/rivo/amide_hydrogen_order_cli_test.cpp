// A CHARMM-style file (gmx pdb2gmx -ff charmm27) writes HN right after N
// in every residue.  RIVO's backbone sum scores such a file as the same
// file with each HN record after its residue's other records: through
// strucscore -e RIVO, the combined energy and rivoscore alike.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::lines;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runProgram;
using testing_support::TempDir;

namespace {

bool isAtomRecord(const std::string& line) {
    return line.compare(0, 4, "ATOM") == 0 || line.compare(0, 6, "HETATM") == 0;
}

// `text` with each residue's HN records moved after the residue's other
// records; a residue is a run of atom records that share columns 18-27
// (name, chain, number and insertion code).
std::string withAmideHydrogensLast(const std::string& text) {
    std::string out, held, residue;
    for (const std::string& line : lines(text)) {
        const std::string key = isAtomRecord(line) ? line.substr(17, 10) : "";
        if (key != residue) {
            out += held;
            held.clear();
            residue = key;
        }
        (isAtomRecord(line) && line.compare(12, 4, " HN ") == 0 ? held : out) += line + "\n";
    }
    return out + held;
}

std::vector<std::string> sortedLines(const std::string& text) {
    std::vector<std::string> all = lines(text);
    std::sort(all.begin(), all.end());
    return all;
}

// What a run prints for decoy `name` after the name: the rest of the line
// that starts with it ("" when there is none).
std::string resultAfter(const std::string& out, const std::string& name) {
    for (const std::string& line : lines(out))
        if (line.compare(0, name.size() + 1, name + " ") == 0) return line.substr(name.size());
    return "";
}

TEST(AmideHydrogenOrderCli, CharmmFileScoresAsWithEachHNLast) {
    const std::string charmm = readFile(dataFile("md_bpti_charmm27.pdb"));
    const std::string moved = withAmideHydrogensLast(charmm);
    // The same records, HN after C and O now.
    ASSERT_NE(moved, charmm);
    ASSERT_EQ(sortedLines(moved), sortedLines(charmm));
    ASSERT_NE(moved.find(" O   ASP     3 "), std::string::npos);
    ASSERT_LT(moved.find(" O   ASP     3 "), moved.find(" HN  ASP     3 "));

    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    dir.write("charmm.pdb", charmm);
    dir.write("moved.pdb", moved);
    dir.write("list", "charmm.pdb\nmoved.pdb\n");
    struct Run {
        const char* what;
        std::string program;
        std::vector<std::string> args;
    };
    const Run runs[] = {
        {"strucscore -e RIVO", STRUCSCORE_BIN, {"-e", "RIVO", "-A", "config/rivo-demo.pretag", "-L", "list"}},
        {"combined energy", STRUCSCORE_BIN, {"-e", "combined", "-A", "config/rivo-demo.pretag", "-L", "list"}},
        {"rivoscore", RIVOSCORE_BIN, {"-A", "config/rivo-demo.pretag", "-L", "list"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        const RunResult r = runProgram(run.program, run.args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
        const std::string reference = resultAfter(r.out, "moved.pdb");
        ASSERT_NE(reference.find("Energy= "), std::string::npos) << r.out.substr(0, 3000);
        EXPECT_EQ(resultAfter(r.out, "charmm.pdb"), reference);
    }
}

}  // namespace
