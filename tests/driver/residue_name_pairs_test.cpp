// The count of paired residues whose names differ, and the rule that
// decides when two structures are numbered so differently that their RMSD
// pairs unrelated residues (more than half of the pairs differ in name).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ca_trace.h"
#include "record_builders.h"
#include "rmsd_lists.h"
#include "test_support.h"

using testing_support::atomAt;
using testing_support::CapturedStreams;
using testing_support::residueOf;

namespace {

// Residues named `names`, numbered 1, 2, ..., with CA atoms on a zigzag (so
// that the superposition is well defined); "" is a residue without a name,
// not a placeholder (it holds its CA).
std::vector<RESIDUE> namedChain(const std::vector<std::string>& names) {
    std::vector<RESIDUE> residues;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const double k = static_cast<double>(i);
        RESIDUE residue = residueOf(names[i], {atomAt("CA", 3.8 * k, (i % 2) * 1.5, 0.3 * k * k)});
        residue.seq = static_cast<int>(i);
        residue.number = static_cast<int>(i) + 1;
        residues.push_back(residue);
    }
    return residues;
}

struct Counted {
    int paired = -1;
    int differing = -1;
};

Counted countPairs(const std::vector<RESIDUE>& a, const std::vector<RESIDUE>& b) {
    CATrace first, second;
    extractCATrace(a, first);
    extractCATrace(b, second);
    Counted counted;
    CapturedStreams quiet;
    sharedResidueRMSD("pair", first, second, 0, counted.paired, "first", "second", &counted.differing);
    return counted;
}

// The second structure with a placeholder in front: complete no more, its
// residues pair with the first's by number in the merge, not by position.
std::vector<RESIDUE> behindAPlaceholder(std::vector<RESIDUE> residues) {
    residues.insert(residues.begin(), RESIDUE());
    for (std::size_t i = 0; i < residues.size(); ++i) residues[i].seq = static_cast<int>(i);
    return residues;
}

TEST(ResidueNamePairs, EveryPairCountsAndUnknownNamesDifferFromNone) {
    struct Case {
        const char* what;
        std::vector<std::string> first, second;
        int differing;
        bool mostlyDiffer;
    } cases[] = {
        {"the same names", {"ALA", "GLY", "SER", "TRP"}, {"ALA", "GLY", "SER", "TRP"}, 0, false},
        {"UNK against anything", {"UNK", "UNK", "UNK", "ALA"}, {"GLY", "SER", "UNK", "ALA"}, 0, false},
        {"an empty name against anything", {"", "", "ALA"}, {"GLY", "", "ALA"}, 0, false},
        {"UNK and empty names where every known name differs", {"UNK", "", "ALA", "GLY"},
         {"TRP", "TRP", "SER", "SER"}, 2, false},
        {"force-field names and MSE as their amino acid", {"HIE", "CYX", "MSE", "LYN"},
         {"HIS", "CYS", "MET", "LYS"}, 0, false},
        {"exactly half differ", {"ALA", "GLY", "SER", "TRP"}, {"GLY", "ALA", "SER", "TRP"}, 2, false},
        {"one of two differs, the first", {"ALA", "GLY"}, {"SER", "GLY"}, 1, false},
        {"three of four differ", {"ALA", "GLY", "SER", "TRP"}, {"GLY", "ALA", "ALA", "TRP"}, 3, true},
        // Counted from the second pair, 1 of 3 would be no majority.
        {"two of three differ, the first among them", {"ALA", "GLY", "SER"}, {"GLY", "ALA", "SER"}, 2, true},
        {"the only pair differs", {"ALA", "GLY"}, {"SER", "SER"}, 2, true},
        {"a single pair that differs", {"ALA"}, {"GLY"}, 1, true},
    };
    for (const Case& c : cases) {
        const std::vector<RESIDUE> a = namedChain(c.first), b = namedChain(c.second);
        // Both ways round, by position (the usual pair of the matrix) and
        // through the merge by number.
        const struct {
            const char* how;
            Counted counted;
        } ways[] = {{"by position", countPairs(a, b)},
                    {"by position, swapped", countPairs(b, a)},
                    {"merged by number", countPairs(a, behindAPlaceholder(b))},
                    {"merged by number, swapped", countPairs(behindAPlaceholder(b), a)}};
        for (const auto& way : ways) {
            EXPECT_EQ(way.counted.paired, static_cast<int>(c.first.size())) << c.what << ", " << way.how;
            EXPECT_EQ(way.counted.differing, c.differing) << c.what << ", " << way.how;
            EXPECT_EQ(namesMostlyDiffer(way.counted.paired, way.counted.differing), c.mostlyDiffer)
                << c.what << ", " << way.how;
        }
    }
}

TEST(ResidueNamePairs, MoreThanHalfOfThePairsIsAMajority) {
    struct Case {
        int paired, differing;
        bool mostlyDiffer;
    } cases[] = {{0, 0, false}, {1, 0, false}, {1, 1, true},   {2, 1, false},    {3, 1, false},    {3, 2, true},
                 {4, 2, false}, {4, 3, true},  {5, 3, true},   {302, 151, false}, {302, 152, true}, {302, 283, true}};
    for (const Case& c : cases)
        EXPECT_EQ(namesMostlyDiffer(c.paired, c.differing), c.mostlyDiffer) << c.differing << " of " << c.paired;
}

}  // namespace
