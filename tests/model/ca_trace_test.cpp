// CA traces: which residues a file's trace holds, which CA each keeps, and
// where its chains are cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ca_trace.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::countOccurrences;
using testing_support::pdbAtom;
using testing_support::TempDir;

namespace {

TEST(CATraceTest, PositionsWithoutCAHaveNoPoint) {
    std::vector<RESIDUE> residues(4);
    ATOM ca("CA", 0);
    ca.x = 1, ca.y = 2, ca.z = 3;
    residues[0].addAtom(ca);
    ATOM cb("CB", 2);
    cb.x = 9;
    residues[2].addAtom(cb);
    // A CA the file places at the origin is a CA like any other.
    residues[3].addAtom(ATOM("CA", 3));
    CATrace trace;
    trace.xyz = {7, 7};
    extractCATrace(residues, trace);
    EXPECT_EQ(trace.xyz, (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(trace.present, (std::vector<char>{1, 0, 0, 1}));
    EXPECT_EQ(trace.byKey, (std::vector<int>{0, 3}));
    EXPECT_FALSE(trace.complete);
    EXPECT_EQ(traceLength(trace), 4);
    residues.resize(1);
    extractCATrace(residues, trace);
    EXPECT_TRUE(trace.complete);
    EXPECT_EQ(traceLength(trace), 1);
}

// One residue of a trace as the test reads it back.
struct Seen {
    char chain;       // identifier of its chain ('-' for none: no CA in that chain)
    int occurrence;   // of the identifier
    int number;
    char insertion;
    double x;         // CA x, or -1 for a residue without CA
    bool operator==(const Seen& o) const {
        return chain == o.chain && occurrence == o.occurrence && number == o.number && insertion == o.insertion &&
               x == o.x;
    }
};

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << s.chain << s.occurrence << ":" << s.number << s.insertion << "@" << s.x;
}

std::vector<Seen> residuesOf(const CATrace& trace) {
    std::vector<Seen> out;
    for (std::size_t p = 0; p < trace.present.size(); ++p) {
        const ResidueKey& key = trace.keys[p];
        Seen s{'-', 0, key.number, key.insertion, trace.present[p] ? trace.xyz[3 * p] : -1.0};
        if (key.chain >= 0) {
            s.chain = trace.chains[static_cast<std::size_t>(key.chain)].id;
            s.occurrence = trace.chains[static_cast<std::size_t>(key.chain)].occurrence;
        }
        out.push_back(s);
    }
    return out;
}

std::string atom(const std::string& name, const std::string& residue, char chain, int number, double x,
                 char insertion = ' ', char altLoc = ' ', const std::string& record = "ATOM") {
    std::string line = pdbAtom(1, name, residue, chain, number, x, 2.0, 3.0, altLoc, record);
    line[26] = insertion;
    return line;
}

// A residue of N, CA, C with the CA at x.
std::string residue(const std::string& name, char chain, int number, double x, char insertion = ' ',
                    const std::string& record = "ATOM") {
    return atom("N", name, chain, number, 99, insertion, ' ', record) +
           atom("CA", name, chain, number, x, insertion, ' ', record) +
           atom("C", name, chain, number, 98, insertion, ' ', record);
}

CATrace read(const std::string& text, std::string* err = nullptr, std::string* why = nullptr) {
    TempDir dir;
    const std::string path = dir.write("t.pdb", text);
    CATrace trace;
    CapturedStreams cap;
    readCATrace(path, trace, true, why);
    if (err) *err = cap.err();
    return trace;
}

TEST(CATraceReader, TakesTheCAOfEveryResidueOfTheFirstModel) {
    const std::string header =
        "HEADER    HYDROLASE                               01-JAN-00   1ABC              \n"
        "METHOD ALL-ATOM MODEL, ATOM POSITIONS FROM A SERVER, ATOM BY ATOM FOR EACH ONE\n"
        "REMARK   3   PROTEIN ATOMS            : 1629                                     \n"
        "REMARK 470 MISSING ATOM                                                          \n";
    // The calcium ion three ways: by residue name, by element, by where its
    // name starts.
    std::string calciumByElement = atom("CA", "CAL", 'A', 402, 50.0, ' ', ' ', "HETATM");
    calciumByElement.resize(calciumByElement.size() - 1);
    calciumByElement += "          CA\n";
    std::string calciumByColumn = atom("CA", "CAX", 'A', 403, 51.0, ' ', ' ', "HETATM");
    calciumByColumn.replace(12, 4, "CA  ");
    struct Case {
        const char* what;
        std::string text;
        std::vector<Seen> expected;
        std::string err = "";  // with warnings on
    } cases[] = {
        {"header lines holding ATOM are no residues",
         header + residue("ALA", 'A', 1, 1.0) + residue("GLY", 'A', 2, 2.0),
         {{'A', 0, 1, ' ', 1.0}, {'A', 0, 2, ' ', 2.0}}},
        {"a residue without CA is kept and the chain goes on",
         residue("ALA", 'A', 1, 1.0) + atom("N", "SER", 'A', 2, 9.0) + atom("CB", "SER", 'A', 2, 9.0) +
             residue("GLY", 'A', 3, 3.0),
         {{'A', 0, 1, ' ', 1.0}, {'A', 0, 2, ' ', -1.0}, {'A', 0, 3, ' ', 3.0}}},
        {"the first alternate location, whatever its letter",
         residue("ALA", 'A', 1, 1.0) + atom("N", "SER", 'A', 2, 9.0, ' ', 'B') +
             atom("CA", "SER", 'A', 2, 2.5, ' ', 'B') + atom("CA", "SER", 'A', 2, 2.0, ' ', 'A') +
             atom("CA", "THR", 'A', 2, 2.7, ' ', 'C') + residue("GLY", 'A', 3, 3.0),
         {{'A', 0, 1, ' ', 1.0}, {'A', 0, 2, ' ', 2.5}, {'A', 0, 3, ' ', 3.0}},
         "WARNING: <path>: of alternate residue types at one position only the first is read: SER 2 of chain A "
         "(not read: THR)\n"},
        {"a modified residue in HETATM records counts; ions, ligands and water do not",
         residue("ALA", 'A', 1, 1.0) + residue("MSE", 'A', 2, 2.0, ' ', "HETATM") + residue("GLY", 'A', 3, 3.0) +
             atom("CA", "CA", 'A', 401, 40.0, ' ', ' ', "HETATM") + calciumByElement + calciumByColumn +
             atom("C1", "NAG", 'A', 404, 41.0, ' ', ' ', "HETATM") +
             atom("O", "HOH", 'A', 405, 42.0, ' ', ' ', "HETATM"),
         {{'A', 0, 1, ' ', 1.0}, {'A', 0, 2, ' ', 2.0}, {'A', 0, 3, ' ', 3.0}}},
        {"insertion codes before their number stay in the chain",
         residue("ALA", 'E', 1, 1.0, 'D') + residue("ALA", 'E', 1, 2.0, 'C') + residue("ALA", 'E', 1, 3.0, 'A') +
             residue("ALA", 'E', 1, 4.0) + residue("ALA", 'E', 2, 5.0) + residue("ALA", 'E', 184, 6.0, 'A') +
             residue("ALA", 'E', 184, 7.0),
         {{'E', 0, 1, 'D', 1.0},
          {'E', 0, 1, 'C', 2.0},
          {'E', 0, 1, 'A', 3.0},
          {'E', 0, 1, ' ', 4.0},
          {'E', 0, 2, ' ', 5.0},
          {'E', 0, 184, 'A', 6.0},
          {'E', 0, 184, ' ', 7.0}}},
        // Only keys that repeat under their identifier start a new chain of
        // it; a fall in numbering does not, and chain A goes on after B.
        {"repeated residues start a chain of the same identifier, a fall does not",
         residue("ALA", 'A', 5, 1.0) + residue("ALA", 'A', 5, 2.0, 'A') + residue("ALA", 'A', 6, 2.5) +
             residue("ALA", 'A', 5, 3.0) + residue("ALA", 'A', 6, 4.0) + residue("ALA", 'A', 1, 5.0) +
             residue("ALA", 'B', 1, 6.0) + residue("ALA", 'A', 2, 7.0),
         {{'A', 0, 5, ' ', 1.0},
          {'A', 0, 5, 'A', 2.0},
          {'A', 0, 6, ' ', 2.5},
          {'A', 1, 5, ' ', 3.0},
          {'A', 1, 6, ' ', 4.0},
          {'A', 1, 1, ' ', 5.0},
          {'B', 0, 1, ' ', 6.0},
          {'A', 1, 2, ' ', 7.0}}},
        {"a chain without any CA is no chain to pair",
         atom("N", "ALA", 'B', 1, 9.0) + atom("N", "ALA", 'B', 2, 9.0) + residue("ALA", 'A', 1, 1.0),
         {{'-', 0, 1, ' ', -1.0}, {'-', 0, 2, ' ', -1.0}, {'A', 0, 1, ' ', 1.0}}},
        {"a nucleic acid takes no place",
         atom("P", "DA", 'B', 1, 9.0) + atom("P", "DT", 'B', 2, 9.0) + residue("ALA", 'A', 1, 1.0),
         {{'A', 0, 1, ' ', 1.0}}},
        {"the first model: atoms before the first MODEL record",
         residue("ALA", 'A', 1, 1.0) + "MODEL        2\n" + residue("ALA", 'A', 2, 2.0) + "ENDMDL\n",
         {{'A', 0, 1, ' ', 1.0}}},
        {"the first model: ENDMDL alone between models, a stray ENDMDL before",
         "ENDMDL\nMODEL1\n" + residue("ALA", 'A', 1, 1.0) + "ENDMDL\n" + residue("ALA", 'A', 2, 2.0),
         {{'A', 0, 1, ' ', 1.0}}},
        {"the first model: END ends the file",
         residue("ALA", 'A', 1, 1.0) + "END\n" + residue("ALA", 'A', 2, 2.0),
         {{'A', 0, 1, ' ', 1.0}}},
        {"a last line without a line end",
         residue("ALA", 'A', 1, 1.0) + atom("CA", "GLY", 'A', 2, 2.0).substr(0, 54),
         {{'A', 0, 1, ' ', 1.0}, {'A', 0, 2, ' ', 2.0}}},
    };
    for (const Case& c : cases) {
        std::string err;
        const CATrace trace = read(c.text, &err);
        EXPECT_EQ(residuesOf(trace), c.expected) << c.what;
        // The file is named by its path in a fresh directory: "<path>" here.
        const std::size_t at = err.find("/t.pdb:"), from = err.rfind("WARNING: ", at);
        if (at != std::string::npos && from != std::string::npos) err.replace(from + 9, at + 6 - (from + 9), "<path>");
        EXPECT_EQ(err, c.err) << c.what;
    }
}

// Where a key comes back under its identifier.  Alone (the residues just
// before and after its second place hold keys seen once: 233A written
// without its code between 223 and 224, then 233 after 232), it starts no
// chain and both its residues are ambiguous ("*"); otherwise a new chain
// starts where the numbering fell before it.  Runs come from the chain
// rule: residues in a row under one key are one place in the chain.
TEST(CATraceReader, WhereAKeyComesBack) {
    auto trace = [](const std::vector<int>& numbers) {
        std::string text;
        for (std::size_t k = 0; k < numbers.size(); ++k)
            text += residue(k % 2 ? "GLY" : "ALA", 'B', numbers[k], static_cast<double>(k));
        std::vector<std::string> out;
        const CATrace read_ = read(text);
        for (const ResidueKey& key : read_.keys)
            out.push_back(std::to_string(key.chain) + ":" + std::to_string(key.number) + (key.ambiguous ? "*" : ""));
        return out;
    };
    const struct {
        const char* what;
        std::vector<int> numbers;
        std::vector<std::string> keys;
    } cases[] = {
        {"once, alone", {222, 223, 233, 224, 225, 232, 233, 234},
         {"0:222", "0:223", "0:233*", "0:224", "0:225", "0:232", "0:233*", "0:234"}},
        {"a second chain numbered alike", {1, 2, 3, 1, 2, 3}, {"0:1", "0:2", "0:3", "1:1", "1:2", "1:3"}},
        {"a second chain whose first numbers are new", {10, 11, 12, 5, 6, 10, 11, 12},
         {"0:10", "0:11", "0:12", "1:5", "1:6", "1:10", "1:11", "1:12"}},
        {"the key after it comes back too", {1, 2, 3, 4, 2, 3}, {"0:1", "0:2", "0:3", "0:4", "1:2", "1:3"}},
        {"last in the chain", {1, 2, 3, 2}, {"0:1", "0:2", "0:3", "1:2"}},
        {"a third time", {1, 2, 3, 2, 4, 2, 5}, {"0:1", "0:2*", "0:3", "0:2*", "0:4", "1:2", "1:5"}},
        {"a run that comes back alone", {5, 6, 6, 7, 8, 6, 9},
         {"0:5", "0:6*", "0:6*", "0:7", "0:8", "0:6*", "0:9"}},
    };
    for (const auto& c : cases) EXPECT_EQ(trace(c.numbers), c.keys) << c.what;
    // A new chain starts after the key's first place, wherever the
    // numbering fell before it, and a key right after its first place (the
    // other identifier's residues between them) comes back not alone: a
    // chain never holds one key twice.
    {
        const CATrace interleaved = read(residue("ALA", 'A', 5, 1.0, 'A') + residue("ALA", 'A', 1, 2.0) +
                                         residue("ALA", 'B', 1, 3.0) + residue("ALA", 'A', 1, 4.0) +
                                         residue("ALA", 'B', 1, 5.0) + residue("ALA", 'B', 6, 6.0));
        std::vector<std::string> keys;
        for (const ResidueKey& key : interleaved.keys)
            keys.push_back(std::to_string(key.chain) + ":" + std::to_string(key.number) + (key.ambiguous ? "*" : ""));
        EXPECT_EQ(keys, (std::vector<std::string>{"0:5", "0:1", "1:1", "2:1", "3:1", "3:6"}));
    }
    // Counted on the trace, so that a pairing can tell.
    std::string text;
    for (int number : {1, 3, 2, 4, 3, 5}) text += residue("ALA", 'A', number, number);
    EXPECT_EQ(read(text).ambiguous, 2);
}

// The chains of a trace and where their residues with a CA lie in key
// order: 1D, 1C, 1A, 1 read in that order sort as 1, 1A, 1C, 1D.
TEST(CATraceReader, ChainsListTheirResiduesInKeyOrder) {
    const CATrace trace = read(residue("ALA", 'A', 1, 1.0, 'D') + residue("ALA", 'A', 1, 2.0, 'C') +
                               residue("ALA", 'A', 1, 3.0, 'A') + residue("ALA", 'A', 1, 4.0) +
                               atom("N", "ALA", 'A', 3, 9.0) + residue("ALA", 'B', 7, 5.0) +
                               residue("ALA", 'B', 9, 6.0));
    ASSERT_EQ(trace.chains.size(), 2u);
    EXPECT_EQ(trace.chains[0].lowestNumber, 1);
    EXPECT_EQ(trace.chains[0].highestNumber, 3);  // ALA 3, without CA, still lies inside it
    EXPECT_EQ(trace.chains[0].begin, 0u);
    EXPECT_EQ(trace.chains[0].end, 4u);
    EXPECT_EQ(trace.chains[1].lowestNumber, 7);
    EXPECT_EQ(trace.chains[1].highestNumber, 9);
    EXPECT_EQ(trace.chains[1].begin, 4u);
    EXPECT_EQ(trace.chains[1].end, 6u);
    EXPECT_EQ(trace.byKey, (std::vector<int>{3, 2, 1, 0, 5, 6}));
    EXPECT_FALSE(trace.complete);
}

// A CA whose coordinate cannot be used leaves its residue without CA, with
// the readers' warning; other atoms' coordinates do not matter.
// Residues in a row under one key (184A and 184 written without their
// codes) are a run of one chain, each with its place and the run's length;
// the same key again later, not in a row, starts the identifier's next chain.
// A vector's residues of one number in a row are a run alike.
TEST(CATraceReader, ResiduesInARowUnderOneKeyAreARun) {
    std::string err;
    const CATrace trace = read(residue("VAL", 'E', 183, 1.0) + residue("GLY", 'E', 184, 2.0) +
                                   residue("PHE", 'E', 184, 3.0) + residue("PHE", 'E', 184, 4.0) +
                                   residue("LEU", 'E', 185, 5.0) + residue("LEU", 'E', 184, 6.0),
                               &err);
    std::vector<std::string> keys;
    for (std::size_t p = 0; p < trace.keys.size(); ++p) {
        const ResidueKey& key = trace.keys[p];
        keys.push_back(std::to_string(key.chain) + ":" + std::to_string(key.number) + "/" +
                       std::to_string(key.placeInRun) + "/" + std::to_string(key.runLength));
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"0:183/0/1", "0:184/0/3", "0:184/1/3", "0:184/2/3", "0:185/0/1",
                                              "1:184/0/1"}));
    EXPECT_EQ(trace.chains.size(), 2u);
    EXPECT_EQ(err.compare(0, 9, "WARNING: "), 0) << err;
    EXPECT_EQ(err.substr(err.find("/t.pdb: ") + 8),
              "E 184: this number is held by two or more residues in a row (insertion codes lost?); each is read "
              "as a residue of its own\n");

    // As a reader stores them: the second residue numbered 2 is second in its run.
    std::vector<RESIDUE> residues(4);
    for (int k = 0; k < 4; ++k) {
        residues[k].name = "ALA";
        residues[k].number = k == 2 ? 2 : k + 1;
        residues[k].placeInRun = k == 2 ? 1 : 0;
        residues[k].addAtom(ATOM("CA", k));
    }
    CATrace fromVector;
    extractCATrace(residues, fromVector);
    EXPECT_EQ(fromVector.keys[1].runLength, 2);
    EXPECT_EQ(fromVector.keys[2].placeInRun, 1);
    EXPECT_EQ(fromVector.chains.size(), 1u);
}

// An atom named CA in an amino acid is its C-alpha whatever the element
// column says (some writers put CA there); in a residue that is no amino
// acid that element makes it calcium.
TEST(CATraceReader, ACAlphaWithTheElementOfCalcium) {
    auto withElement = [](std::string line, const char* element) {
        line.pop_back();
        line.resize(76, ' ');
        return line + element + "\n";
    };
    std::string text;
    for (int number = 1; number <= 3; ++number)
        text += atom("N", "ALA", 'A', number, 99) + withElement(atom("CA", "ALA", 'A', number, number), "CA");
    std::string why;
    const CATrace trace = read(text + withElement(atom("CA", "UNK", 'A', 4, 4.0), "CA"), nullptr, &why);
    EXPECT_EQ(residuesOf(trace), (std::vector<Seen>{{'A', 0, 1, ' ', 1.0}, {'A', 0, 2, ' ', 2.0},
                                                    {'A', 0, 3, ' ', 3.0}}));
    EXPECT_EQ(why, "");
}

TEST(CATraceReader, AnUnusableCAIsAbsentWithAWarning) {
    const std::string good = atom("CA", "GLY", 'B', 7, 7.0);
    auto withX = [&](const std::string& field) { return good.substr(0, 30) + field + good.substr(38); };
    struct Case {
        const char* what;
        std::string line;
        const char* warning;
    } cases[] = {
        {"nan", withX("     nan"), "non-finite coordinate"},
        {"overflow stars", withX("********"), "non-finite coordinate"},
        {"blank", withX("        "), "non-finite coordinate"},
        {"a word", withX("   12.x5"), "non-finite coordinate"},
        {"cut inside z", good.substr(0, 50) + "\n", "non-finite coordinate"},
        {"huge", withX("  1.0e30"), "coordinate of magnitude 100000 or more"},
    };
    for (const Case& c : cases) {
        const std::string text = residue("ALA", 'B', 6, 6.0) + atom("N", "GLY", 'B', 7, 0.0) + c.line +
                                 withX("********").replace(12, 4, " CB ") + residue("SER", 'B', 8, 8.0);
        std::string err;
        const CATrace trace = read(text, &err);
        EXPECT_EQ(residuesOf(trace),
                  (std::vector<Seen>{{'B', 0, 6, ' ', 6.0}, {'B', 0, 7, ' ', -1.0}, {'B', 0, 8, ' ', 8.0}}))
            << c.what;
        EXPECT_EQ(countOccurrences(err, "\n"), 1u) << c.what << ": " << err;
        EXPECT_NE(err.find(": line 5: atom CA of residue GLY 7 of chain B has a " + std::string(c.warning)),
                  std::string::npos)
            << c.what << ": " << err;
        EXPECT_NE(err.find("treated as absent"), std::string::npos) << c.what << ": " << err;
    }
    // Quiet on request (the distance matrix, whose scoring reader has
    // warned already).
    TempDir dir;
    CATrace trace;
    CapturedStreams cap;
    readCATrace(dir.write("q.pdb", residue("ALA", 'A', 1, 1.0) + withX("     nan")), trace, false);
    EXPECT_EQ(cap.err(), "");
    EXPECT_EQ(trace.byKey.size(), 1u);
}

TEST(CATraceReader, SaysWhyItHoldsNoCA) {
    std::string nan = atom("CA", "GLY", 'A', 1, 0.0);
    nan.replace(30, 8, "     nan");
    struct Case {
        std::string text;
        const char* reason;
    } cases[] = {
        {"", "the file is empty"},
        {"REMARK no atoms here, ATOM ATOM ATOM ATOM ATOM ATOM ATOM ATOM\n", "no ATOM or HETATM record"},
        {"END\n" + residue("ALA", 'A', 1, 1.0), "no ATOM or HETATM record before the END record at line 1"},
        {atom("P", "DA", 'A', 1, 1.0) + atom("CA", "CA", 'A', 2, 1.0, ' ', ' ', "HETATM"),
         "no residue holds a C-alpha atom (named CA)"},
        {nan, "no CA has a usable coordinate"},
    };
    for (const Case& c : cases) {
        std::string why;
        const CATrace trace = read(c.text, nullptr, &why);
        EXPECT_TRUE(trace.byKey.empty());
        EXPECT_EQ(why, c.reason);
    }
    CATrace trace;
    std::string why;
    EXPECT_FALSE(readCATrace("/nonexistent/none.pdb", trace, true, &why));
    EXPECT_EQ(why, "the file cannot be opened");
}

}  // namespace
