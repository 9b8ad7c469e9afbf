// Messages about a decoy name it as its result line does, however the decoy
// was given, in every format and mode; a compressed decoy is named as such.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::lines;
using testing_support::pdbAtom;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// Twelve residues, the CA of residue 5 written "********" and residue 9 of
// no known type: each of the three readers warns about both.
std::string warnedDecoy() {
    std::string text;
    int serial = 0;
    for (int number = 1; number <= 12; ++number)
        for (const char* atom : {"N", "CA", "C", "O", "CB"}) {
            ++serial;
            std::string line = pdbAtom(serial, atom, number == 9 ? "UNK" : "ALA", 'A', number, 3.8 * number,
                                       serial % 3, 0.5 * serial);
            if (number == 5 && std::string(atom) == "CA") line.replace(30, 8, "********");
            text += line;
        }
    return text + "END\n";
}

// The same residues as a "plain" file: the CA of residue 5 a word.
std::string warnedPlain() {
    std::string text;
    for (int number = 1; number <= 12; ++number) {
        text += number == 9 ? "UNK\n" : "ALA\n";
        for (const char* atom : {"N", "CA", "C", "O", "CB"})
            text += std::string(atom) + " " +
                    (number == 5 && std::string(atom) == "CA" ? "x" : std::to_string(3.8 * number)) + " 1 2\n";
    }
    return text;
}

// The first word of the result line, and every name a warning or error
// gives after "WARNING: " / "ERROR: " / "No RMSD for " (or at the end of
// completion's "... of Protein <name>").
std::string resultName(const RunResult& r) {
    const std::vector<std::string> out = lines(r.out);
    return out.empty() ? std::string() : out[0].substr(0, out[0].find(' '));
}

std::vector<std::string> namesInMessages(const std::string& err) {
    std::vector<std::string> names;
    const std::string protein = " of Protein ";
    for (const std::string& line : lines(err)) {
        if (line.find(protein) != std::string::npos) {
            names.push_back(line.substr(line.find(protein) + protein.size()));
            continue;
        }
        for (const char* lead : {"WARNING: ", "ERROR: ", "No RMSD for "})
            if (line.compare(0, std::string(lead).size(), lead) == 0) {
                const std::size_t from = std::string(lead).size();
                names.push_back(line.substr(from, line.find(": ", from) - from));
            }
    }
    return names;
}

TEST(DecoyMessagesCli, AMessageNamesTheDecoyAsItsResultLineDoes) {
    TempDir dir;
    dir.write("decoys/model.pdb", warnedDecoy());
    dir.write("decoys/model.txt", warnedPlain());
    dir.write("native.pdb", warnedDecoy());
    const std::string absolute = dir.file("decoys/model.pdb");
    dir.write("list", "decoys/model.pdb\n");
    dir.write("plain.list", "decoys/model.txt\n");
    const struct {
        std::vector<std::string> args;
        const char* name;
    } cases[] = {
        {{"decoys/model.pdb"}, "./decoys/model.pdb"},
        {{"./decoys/model.pdb"}, "././decoys/model.pdb"},
        {{absolute}, absolute.c_str()},
        {{"-d", "decoys", "model.pdb"}, "model.pdb"},
        {{"-L", "list"}, "decoys/model.pdb"},
        {{"-p", "simple", "-L", "list"}, "decoys/model.pdb"},
        {{"-p", "plain", "-L", "plain.list"}, "decoys/model.txt"},
        {{"-p", "tarqeRMSD", "-n", "native.pdb", "-L", "list"}, "decoys/model.pdb"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"-e", "tarqe_distmap"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const RunResult r = runStrucscore(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << "\n" << r.err;
        EXPECT_EQ(resultName(r), c.name) << r.out;
        const std::vector<std::string> named = namesInMessages(r.err);
        // The CA and the residue of no known type (the RMSD mode reads CA
        // atoms alone, of the decoy and of the native, named as given).
        EXPECT_GE(named.size(), 2u) << c.name << "\n" << r.err;
        for (const std::string& name : named)
            EXPECT_TRUE(name == c.name || name == "native.pdb") << c.name << ": a message names " << name << "\n"
                                                                << r.err;
    }
}

// A gzip-compressed decoy is named as such: read as text, it would hold
// "no ATOM or HETATM record".
TEST(DecoyMessagesCli, ACompressedDecoyIsNamedAsSuch) {
    TempDir dir;
    // The gzip signature, then bytes that are no text.
    dir.write("model.pdb.gz", std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xed\x5d\x4b\x8f\x23\xc7", 16) +
                                  std::string(200, '\x9c'));
    dir.write("good.pdb", warnedDecoy());
    dir.write("list", "model.pdb.gz\ngood.pdb\n");
    const std::string message =
        "ERROR: model.pdb.gz: the file is gzip-compressed; compressed decoys are not read (decompress it first, "
        "with gunzip)\n";
    const std::vector<std::vector<std::string>> modes = {
        {"-L", "list"},
        {"-p", "simple", "-L", "list"},
        {"-p", "plain", "-L", "list"},
        {"-p", "tarqeRMSD", "-n", "good.pdb", "-L", "list"},
        {"-M", "1", "-L", "list"},
    };
    for (const std::vector<std::string>& mode : modes) {
        std::vector<std::string> args = {"-e", "tarqe_distmap"};
        args.insert(args.end(), mode.begin(), mode.end());
        const RunResult r = runStrucscore(args, dir.path());
        ASSERT_EQ(r.status, 0) << mode[1] << "\n" << r.err;
        EXPECT_EQ(countOccurrences(r.err, message), 1u) << mode[1] << "\n" << r.err;
        EXPECT_EQ(r.err.find("no ATOM or HETATM record"), std::string::npos) << mode[1] << "\n" << r.err;
        EXPECT_EQ(r.out.find("model.pdb.gz"), std::string::npos) << r.out;
    }
    // The native of the RMSD mode too.
    dir.write("one", "good.pdb\n");
    const RunResult r = runStrucscore({"-p", "tarqeRMSD", "-n", "model.pdb.gz", "-L", "one"}, dir.path());
    EXPECT_EQ(countOccurrences(r.err, message), 1u) << r.err;
    EXPECT_NE(r.err.find("No RMSD for good.pdb: no residue read from the native model.pdb.gz"), std::string::npos)
        << r.err;
}

}  // namespace
