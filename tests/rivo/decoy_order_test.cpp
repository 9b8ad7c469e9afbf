// A decoy's RIVO energy and diagnostics are those it has alone, whatever
// decoys come before it in the run: decoys of other sequences, lengths and
// gaps, in several orders, through strucscore -e RIVO, the combined energy
// and rivoscore.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "energy_fixtures.h"
#include "local_fixtures.h"

using namespace energy_fixtures;
using testing_support::RunResult;

namespace {

const int kLength = 60;  // residues of the feature file

// A decoy: residue numbers, names and CA positions (N, C, O and CB placed
// around each CA).
struct Decoy {
    std::string name;
    std::vector<int> numbers;
    std::vector<std::string> residues;
    std::vector<Point> ca;
};

std::string pdbText(const Decoy& d) {
    const Point kCB = {0.3, -1.1, -1.0};
    std::string text;
    int serial = 0;
    for (std::size_t r = 0; r < d.ca.size(); ++r) {
        const std::pair<const char*, Point> atoms[5] = {{"N", plus(d.ca[r], kN)},
                                                        {"CA", d.ca[r]},
                                                        {"C", plus(d.ca[r], kC)},
                                                        {"O", plus(d.ca[r], kO)},
                                                        {"CB", plus(d.ca[r], kCB)}};
        for (const auto& atom : atoms) {
            if (d.residues[r] == "GLY" && std::string(atom.first) == "CB") continue;
            text += testing_support::pdbAtom(++serial, atom.first, d.residues[r], 'A', d.numbers[r], atom.second.x,
                                             atom.second.y, atom.second.z);
        }
    }
    return text + "END\n";
}

// Residues first .. last of a chain, but those in `missing`, with the names
// of `sequence` (cycled).
Decoy decoy(const std::string& name, int first, int last, std::vector<int> missing,
            const std::vector<std::string>& sequence, unsigned seed, int renumber = 0) {
    const std::vector<Point> chain = compactChain(last, seed);
    Decoy d{name, {}, {}, {}};
    for (int number = first; number <= last; ++number) {
        if (std::find(missing.begin(), missing.end(), number) != missing.end()) continue;
        d.numbers.push_back(number + renumber);
        d.residues.push_back(sequence[static_cast<std::size_t>(number) % sequence.size()]);
        d.ca.push_back(chain[static_cast<std::size_t>(number - 1)]);
    }
    return d;
}

std::vector<Decoy> decoys() {
    const std::vector<std::string> s1 = {"ALA", "LEU", "GLY", "LEU", "ALA"};
    const std::vector<std::string> s2 = {"GLY", "ALA", "ALA", "LEU"};
    std::vector<int> stretch;
    for (int r = 25; r <= 32; ++r) stretch.push_back(r);
    return {
        decoy("full_a.pdb", 1, kLength, {}, s1, 3),
        decoy("other_sequence.pdb", 1, kLength, {}, s2, 5),
        decoy("missing_stretch.pdb", 1, kLength, stretch, s1, 7),
        decoy("from_two.pdb", 2, kLength, {}, s1, 9),
        decoy("no_pair.pdb", 1, 3, {}, s2, 11),
        // Numbered from -1: a negative first number sets no range.
        decoy("from_minus_one.pdb", 1, kLength - 4, {}, s1, 17, -2),
        decoy("longer.pdb", 1, kLength + 6, {}, s2, 13),
        decoy("missing_one.pdb", 1, kLength, {14}, s2, 15),
    };
}

struct OrderRun {
    OrderRun() {
        const rivo_fixtures::ModelSizes s;
        dir.write("config/rivo.cfg", rivo_fixtures::config("./config/model.dat", "MODEL_TYPE = FREE_MODELING\n"));
        // Weights whose decoding gives labels 3 and 9: with such labels the
        // typed model scores the last backbone bin (15 A and more), whose
        // values a pair keeps for the residue types it was last asked with.
        // A decoding of label 5 alone, as most weights give, drops that bin
        // for a protein of 75 residues or fewer.
        dir.write("config/model.dat", rivo_fixtures::modelFile(s, rivo_fixtures::randomWeights(s, 25, 2.0)));
        dir.write("f.pretag", rivo_fixtures::featureFile(kLength, s.perPosition, rivo_fixtures::randomFeatures(4)));
        dir.write("config/cond_all_atomCa1", typedCondTable({0, 7, 10}));  // ALA, GLY, LEU
        local_fixtures::writeLocalTermFiles(dir, local_fixtures::uniformModel(), kLength);
        for (const Decoy& d : decoys()) dir.write("decoys/" + d.name, pdbText(d));
    }
    // One run over the decoys named, in that order.
    RunResult run(const std::string& program, const std::vector<std::string>& names,
                  const std::vector<std::string>& energy) {
        std::string list;
        for (const std::string& n : names) list += n + "\n";
        dir.write("list", list);
        std::vector<std::string> args = energy;
        for (const char* a : {"-A", "f.pretag", "-d", "decoys", "-L", "list"}) args.push_back(a);
        return testing_support::runProgram(program, args, dir.path());
    }
    testing_support::TempDir dir;
};

// Each decoy's result line and its RIVO diagnostics (from the header of its
// evaluation to the end of its last RIVO line), by decoy name.
struct PerDecoy {
    std::map<std::string, std::string> lines, diagnostics;
};

PerDecoy split(const RunResult& r, const std::vector<std::string>& names, const std::string& header,
               const std::string& blockEnd) {
    PerDecoy out;
    std::size_t at = 0;
    for (const std::string& name : names) {
        // Through the line that holds the total (a per-residue table comes
        // between the name and it).
        const std::size_t start = r.out.find(name, at);
        if (start == std::string::npos) continue;
        const std::size_t end = r.out.find('\n', r.out.find("Energy= ", start));
        out.lines[name] = r.out.substr(start, end - start);
        at = end;
    }
    // Blocks follow the decoys' order on standard error.
    std::size_t pos = 0;
    for (const std::string& name : names) {
        const std::size_t mark = r.err.find("Protein file: " + name, pos);
        if (mark == std::string::npos) continue;
        const std::size_t begin = r.err.find(header, mark);
        const std::size_t end = r.err.find(blockEnd, begin);
        if (begin == std::string::npos || end == std::string::npos) continue;
        out.diagnostics[name] = r.err.substr(begin, end + blockEnd.size() - begin);
        pos = end;
    }
    return out;
}

// Whether the decoding a run reports (the counts of labels 0 .. 10 after
// "Others:") holds a label that keeps the typed model's last backbone bin
// for a protein of 75 residues or fewer: one of 0 .. 4 and 7 .. 10.
bool decodingKeepsLastBin(const std::string& err) {
    const std::size_t at = err.find("Others:");
    if (at == std::string::npos) return false;
    std::istringstream counts(err.substr(at + 7, err.find('\n', at) - at - 7));
    int count = 0;
    char comma = 0;
    for (int y = 0; y <= 10 && counts >> count; ++y) {
        if (count > 0 && (y <= 4 || y >= 7)) return true;
        counts >> comma;
    }
    return false;
}

TEST(RivoDecoyOrder, EveryDecoyScoresAsItDoesAlone) {
    OrderRun files;
    const RunResult decoding = files.run(STRUCSCORE_BIN, {"full_a.pdb"}, {"-e", "RIVO"});
    ASSERT_TRUE(decodingKeepsLastBin(decoding.err)) << decoding.err;
    std::vector<std::string> names;
    for (const Decoy& d : decoys()) names.push_back(d.name);
    std::vector<std::string> reversed(names.rbegin(), names.rend());
    std::vector<std::string> rotated(names.begin() + 3, names.end());
    rotated.insert(rotated.end(), names.begin(), names.begin() + 3);
    // A decoy numbered from -1 right after one numbered from 2 (the range
    // 2 .. must not carry over), and decoys of other residue types over the
    // same pairs back to back.
    const std::vector<std::string> neighbours = {"from_two.pdb",       "from_minus_one.pdb", "full_a.pdb",
                                                 "other_sequence.pdb", "missing_one.pdb",    "longer.pdb",
                                                 "missing_stretch.pdb", "no_pair.pdb"};
    ASSERT_TRUE(std::is_permutation(neighbours.begin(), neighbours.end(), names.begin(), names.end()));

    struct Program {
        const char* label;
        std::string binary;
        std::vector<std::string> energy;
        std::string header, blockEnd;
    };
    const Program programs[] = {
        {"strucscore -e RIVO", STRUCSCORE_BIN, {"-e", "RIVO"}, "4--10:::", "\n!"},
        // With the per-residue table inside each result line.
        {"strucscore -e RIVO -l 1", STRUCSCORE_BIN, {"-e", "RIVO", "-l", "1"}, "4--10:::", "\n!"},
        {"strucscore combined", STRUCSCORE_BIN, {"-e", "all"}, "4--10:::", "\n!"},
        {"rivoscore", RIVOSCORE_BIN, {}, "4:::", "; energyB="},
    };
    for (const Program& p : programs) {
        PerDecoy alone;
        for (const std::string& name : names) {
            const RunResult r = files.run(p.binary, {name}, p.energy);
            ASSERT_EQ(r.status, 0) << p.label << " " << name << "\n" << r.err;
            const PerDecoy one = split(r, {name}, p.header, p.blockEnd);
            ASSERT_EQ(one.lines.count(name), 1u) << p.label << " " << name << "\n" << r.out;
            ASSERT_EQ(one.diagnostics.count(name), 1u) << p.label << " " << name << "\n" << r.err;
            alone.lines[name] = one.lines.at(name);
            alone.diagnostics[name] = one.diagnostics.at(name);
        }
        for (const auto& order : {names, reversed, rotated, neighbours}) {
            const RunResult r = files.run(p.binary, order, p.energy);
            ASSERT_EQ(r.status, 0) << p.label << "\n" << r.err;
            PerDecoy together = split(r, order, p.header, p.blockEnd);
            for (const std::string& name : names) {
                EXPECT_EQ(together.lines[name], alone.lines[name]) << p.label << ", first " << order[0] << ": " << name;
                EXPECT_EQ(together.diagnostics[name], alone.diagnostics[name])
                    << p.label << ", first " << order[0] << ": " << name;
            }
        }
    }
}

}  // namespace
