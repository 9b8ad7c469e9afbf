// Files that hold no usable structure get a message and never a result, in
// every program and mode that reads a structure file: mmCIF (as the
// archive, gemmi and Biopython write it, and one that starts with loop_),
// binary files (MMTF as the archive serves it, a PDB file with a NUL byte),
// and "simple" and "plain" decoys in which no residue has a usable CA.
// Each is refused as a gzip-compressed decoy is refused: the same exit
// status, standard output and written files, and a sound decoy in the same
// list scores exactly as it scores alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "energy_names.h"
#include "test_support.h"

using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::isAtomLine;
using testing_support::lines;
using testing_support::readFile;
using testing_support::resultOf;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

const std::string kMmCif = ": the file is mmCIF, not PDB format; convert it first (gemmi convert --to pdb model.cif "
                           "model.pdb)";
const std::string kBinary = ": the file is binary (MMTF, BinaryCIF or other binary data), not PDB text; convert it "
                            "to PDB format first";
const std::string kGzip = ": the file is gzip-compressed; compressed decoys are not read (decompress it first, with "
                          "gunzip)";

// The gzip signature, then bytes that are no text: the refusal every case
// is held to.
std::string gzipBytes() {
    return std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xed\x5d\x4b\x8f\x23\xc7", 16) +
           std::string(200, '\x9c');
}

// bpti as a "plain" decoy: each residue's name, then its first five atoms
// (name x y z).  Its six glycines have four atoms and are not stored.
std::string plainOf(const std::string& pdb, bool unusable) {
    std::string text, key;
    int atoms = 0;
    for (const std::string& line : lines(pdb)) {
        if (!isAtomLine(line)) continue;
        if (line.substr(17, 10) != key) {
            key = line.substr(17, 10);
            text += line.substr(17, 3) + "\n";
            atoms = 0;
        }
        if (++atoms > 5) continue;
        std::string name = line.substr(12, 4);
        name.erase(0, name.find_first_not_of(' '));
        name.erase(name.find_last_not_of(' ') + 1);
        text += name + (unusable ? " ******** nan 1e999\n"
                                 : " " + line.substr(30, 8) + " " + line.substr(38, 8) + " " + line.substr(46, 8) + "\n");
    }
    return text;
}

// bpti with every ATOM record edited: its coordinates written "********"
// (as PDB writers print numbers too wide for their columns), or its CA
// records left out.
std::string bptiEdited(bool withoutCA) {
    std::string text;
    for (std::string line : lines(readFile(dataFile("bpti.pdb")))) {
        if (isAtomLine(line)) {
            if (withoutCA && line.compare(12, 4, " CA ") == 0) continue;
            if (!withoutCA) line.replace(30, 24, std::string(24, '*'));
        }
        text += line + "\n";
    }
    return text;
}

// Biopython's mmCIF without its data_ line and the comment after it: it
// starts with loop_, as some writers' files do.
std::string mmCifFromLoop() {
    const std::string text = readFile(dataFile("bpti_biopython.cif"));
    return text.substr(text.find("loop_"));
}

std::string withNulByte(std::string text) {
    text[100] = '\0';
    return text;
}

enum class Reader { Any, Simple, Plain };

struct BadFile {
    std::string name;
    std::string content;
    Reader reader;         // the reader whose modes it is tried in (Any: all)
    std::string message;   // the line it gets, after "<lead><name>"
    std::string lead;
};

std::vector<BadFile> badFiles() {
    const std::string bpti = readFile(dataFile("bpti.pdb"));
    const std::string kept = ": no residue kept: ";
    const std::string names = " residues read: ARG, PRO, ASP, PHE, CYS, LEU, ...";
    return {
        {"archive.cif", readFile(dataFile("1a8o_archive.cif")), Reader::Any, kMmCif, "ERROR: "},
        {"gemmi.cif", readFile(dataFile("bpti_gemmi.cif")), Reader::Any, kMmCif, "ERROR: "},
        {"biopython.cif", readFile(dataFile("bpti_biopython.cif")), Reader::Any, kMmCif, "ERROR: "},
        {"loop.cif", mmCifFromLoop(), Reader::Any, kMmCif, "ERROR: "},
        {"model.mmtf", readFile(dataFile("1a8o.mmtf")), Reader::Any, kBinary, "ERROR: "},
        {"nul.pdb", withNulByte(bpti), Reader::Any, kBinary, "ERROR: "},
        {"stars.pdb", bptiEdited(false), Reader::Simple, kept + "no CA atom has a usable coordinate; 58" + names,
         "WARNING: "},
        {"noca.pdb", bptiEdited(true), Reader::Simple,
         kept + "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); 58" + names,
         "WARNING: "},
        {"stars.txt", plainOf(bpti, true), Reader::Plain, kept + "no CA atom has a usable coordinate; 52" + names,
         "WARNING: "},
    };
}

// A program and its arguments; the bad file is listed before the sound
// decoy, or is the native (-n) of a run over the sound decoy alone.
struct Mode {
    const char* name;
    std::vector<std::string> args;
    Reader reader = Reader::Any;
    bool native = false;
    bool rivoscore = false;
};

// A failing mode is named by its name.
void PrintTo(const Mode& mode, std::ostream* out) { *out << mode.name; }

const std::string kBad = "@bad";  // stands for the bad file's name in a mode's arguments

std::vector<Mode> modes() {
    const std::string features = "config/rivo-demo.pretag";
    return {
        {"Pdb", {"-e", "dope"}},
        {"PdbRebuilt", {"-e", "dope", "-b", "1"}},
        {"PdbPerResidue", {"-e", "dopePW", "-l", "1"}},
        {"PdbSequences", {"-x", "1"}},
        {"PdbTrace", {"-Z", "trace.out"}},
        {"Matrix", {"-e", "dope", "-M", "1", "-o", "Mx.dat"}},
        {"RmsdDecoys", {"-p", "tarqeRMSD", "-n", "native.pdb"}},
        {"Simple", {"-e", "dope", "-p", "simple"}, Reader::Simple},
        {"SimpleRebuilt", {"-e", "dope", "-p", "simple", "-b", "1"}, Reader::Simple},
        {"SimplePerResidue", {"-e", "dopePW", "-p", "simple"}, Reader::Simple},
        {"SimpleSequences", {"-p", "simple", "-x", "1"}, Reader::Simple},
        {"SimpleTrace", {"-p", "simple", "-Z", "trace.out"}, Reader::Simple},
        {"Plain", {"-e", "dope", "-p", "plain"}, Reader::Plain},
        {"PlainRebuilt", {"-e", "dope", "-p", "plain", "-b", "1"}, Reader::Plain},
        {"PlainSequences", {"-p", "plain", "-x", "1"}, Reader::Plain},
        {"PlainTrace", {"-p", "plain", "-Z", "trace.out"}, Reader::Plain},
        {"RmsdNative", {"-p", "tarqeRMSD", "-n", kBad}, Reader::Any, true},
        {"RivoNative", {"-e", "RIVO", "-A", features, "-n", kBad}, Reader::Any, true},
        {"Rivoscore", {"-A", features}, Reader::Any, false, true},
    };
}

// The files a run may write, by name (absent: "<none>").
std::string writtenFiles(const TempDir& dir, const std::string& bad) {
    std::string files;
    for (const std::string& name : {std::string("trace.out"), std::string("Mx.dat"), bad + ".seq",
                                    std::string("good.pdb.seq"), std::string("good.txt.seq")}) {
        std::ifstream in(dir.file(name));
        files += "== " + name + "\n" + (in ? readFile(dir.file(name)) : std::string("<none>\n"));
    }
    return files;
}

// The first line in which two runs' standard error differ, with both
// versions ("" when none does), pointer addresses (RIVO prints one) and
// timings (DOPE-PW prints them) aside.
std::string firstDifferentLine(const std::string& a, const std::string& b) {
    const auto withoutPointers = [](const std::string& line) {
        static const std::regex varying("0x[0-9a-f]+|[0-9.]+ mill?iseconds");
        return std::regex_replace(line, varying, "?");
    };
    const std::vector<std::string> left = lines(a), right = lines(b);
    for (std::size_t k = 0; k < std::max(left.size(), right.size()); ++k) {
        const std::string l = k < left.size() ? withoutPointers(left[k]) : "<none>";
        const std::string r = k < right.size() ? withoutPointers(right[k]) : "<none>";
        if (l != r) return "line " + std::to_string(k + 1) + ":\n  " + l + "\n  " + r;
    }
    return "";
}

// Runs `mode` in a fresh directory where the file `bad` holds `content`.
RunResult runWith(const Mode& mode, const std::string& bad, const std::string& content, std::string& files) {
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    dir.write("good.pdb", readFile(dataFile("bpti.pdb")));
    dir.write("native.pdb", readFile(dataFile("bpti.pdb")));
    const std::string good = mode.reader == Reader::Plain ? "good.txt" : "good.pdb";
    dir.write("good.txt", plainOf(readFile(dataFile("bpti.pdb")), false));
    dir.write(bad, content);
    dir.write("list", mode.native ? good + "\n" : bad + "\n" + good + "\n");
    std::vector<std::string> args;
    for (const std::string& arg : mode.args) args.push_back(arg == kBad ? bad : arg);
    args.insert(args.end(), {"-L", "list"});
    const RunResult r = mode.rivoscore ? runProgram(RIVOSCORE_BIN, args, dir.path()) : runStrucscore(args, dir.path());
    files = writtenFiles(dir, bad);
    return r;
}

class UnreadableDecoys : public testing::TestWithParam<Mode> {};

// Each bad file gets its one line, naming it as its result line would, and
// the run is the one a gzip-compressed file of that name gives: status,
// standard output, written files; for a file refused before it is read,
// standard error too, but for that line.
TEST_P(UnreadableDecoys, EachIsRefusedAsACompressedFileIs) {
    const Mode& mode = GetParam();
    for (const BadFile& bad : badFiles()) {
        if (bad.reader != Reader::Any && bad.reader != mode.reader) continue;
        SCOPED_TRACE(bad.name);
        std::string files, gzipFiles;
        const RunResult r = runWith(mode, bad.name, bad.content, files);
        const RunResult gzip = runWith(mode, bad.name, gzipBytes(), gzipFiles);
        const std::string line = bad.lead + bad.name + bad.message + "\n";
        EXPECT_EQ(countOccurrences(r.err, line), 1u) << r.err.substr(0, 4000);
        EXPECT_EQ(r.status, gzip.status) << r.err.substr(0, 4000);
        EXPECT_EQ(r.out, gzip.out);
        EXPECT_EQ(files, gzipFiles);
        EXPECT_EQ(r.out.find(bad.name), std::string::npos) << r.out;
        if (bad.lead == "ERROR: " && r.err.find(line) != std::string::npos) {
            std::string err = r.err;
            err.replace(err.find(line), line.size(), "ERROR: " + bad.name + kGzip + "\n");
            EXPECT_EQ(firstDifferentLine(err, gzip.err), "");
        }
        // Read as text, it gave these.
        EXPECT_EQ(r.err.find("no ATOM or HETATM record"), std::string::npos) << r.err.substr(0, 4000);
        EXPECT_EQ(r.err.find("longer than BALL reads"), std::string::npos) << r.err.substr(0, 4000);
    }
}

INSTANTIATE_TEST_SUITE_P(, UnreadableDecoys, testing::ValuesIn(modes()),
                         [](const testing::TestParamInfo<Mode>& info) { return std::string(info.param.name); });

// Under every energy name, as read and rebuilt, a list that mixes every bad
// file with the sound decoy prints the sound decoy's result alone, exactly
// as a run over it alone prints it, in the PDB, "simple" and "plain"
// readers; each bad file is named once.
class UnreadableAmongSound : public testing::TestWithParam<std::string> {};

TEST_P(UnreadableAmongSound, TheSoundDecoyScoresAsAlone) {
    const std::string energy = GetParam();
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    dir.write("good.pdb", readFile(dataFile("bpti.pdb")));
    dir.write("good.txt", plainOf(readFile(dataFile("bpti.pdb")), false));
    dir.write("good.list", "good.pdb\n");
    dir.write("good_plain.list", "good.txt\n");
    std::string pdbList, plainList;
    const std::vector<BadFile> bad = badFiles();
    for (const BadFile& file : bad) {
        dir.write(file.name, file.content);
        if (file.reader != Reader::Plain) pdbList += file.name + "\n";
        if (file.reader != Reader::Simple) plainList += file.name + "\n";
    }
    dir.write("mixed.list", pdbList + "good.pdb\n" + pdbList);
    dir.write("mixed_plain.list", plainList + "good.txt\n" + plainList);
    const struct {
        const char* format;
        Reader reader;
        const char* mixed;
        const char* alone;
        const char* good;
    } readers[] = {{"", Reader::Any, "mixed.list", "good.list", "good.pdb"},
                   {"simple", Reader::Simple, "mixed.list", "good.list", "good.pdb"},
                   {"plain", Reader::Plain, "mixed_plain.list", "good_plain.list", "good.txt"}};
    for (const auto& reader : readers)
        for (const char* rebuild : {"0", "1"}) {
            SCOPED_TRACE(std::string(reader.format) + " -b " + rebuild);
            std::vector<std::string> args = {"-e", energy, "-A", "config/rivo-demo.pretag", "-b", rebuild};
            if (*reader.format) args.insert(args.end(), {"-p", reader.format});
            std::vector<std::string> mixed = args, alone = args;
            mixed.insert(mixed.end(), {"-L", reader.mixed});
            alone.insert(alone.end(), {"-L", reader.alone});
            const RunResult withBad = runStrucscore(mixed, dir.path());
            const RunResult single = runStrucscore(alone, dir.path());
            ASSERT_EQ(withBad.status, 0) << withBad.err.substr(0, 3000);
            ASSERT_EQ(single.status, 0);
            ASSERT_NE(resultOf(single.out, reader.good), "") << single.out << single.err.substr(0, 3000);
            // The bad files before and after it change nothing of it.
            EXPECT_EQ(withBad.out, single.out);
            for (const BadFile& file : bad) {
                if (file.reader != Reader::Any && file.reader != reader.reader) continue;
                EXPECT_EQ(countOccurrences(withBad.err, file.lead + file.name + file.message + "\n"), 2u)
                    << file.name << "\n" << withBad.err.substr(0, 3000);
            }
        }
}

std::vector<std::string> energyNames() {
    std::vector<std::string> names = {"combined"};
    for (int number = kDope; number <= kRIVOLocal; ++number) names.push_back(energyNameOf(number));
    return names;
}

INSTANTIATE_TEST_SUITE_P(, UnreadableAmongSound, testing::ValuesIn(energyNames()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

// rivoscore too: the sound decoy between the bad files scores as alone.
TEST(UnreadableDecoysRivoscore, TheSoundDecoyScoresAsAlone) {
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    dir.write("good.pdb", readFile(dataFile("bpti.pdb")));
    std::string list;
    for (const BadFile& file : badFiles()) {
        if (file.reader != Reader::Any) continue;
        dir.write(file.name, file.content);
        list += file.name + "\n";
    }
    dir.write("mixed.list", list + "good.pdb\n" + list);
    dir.write("good.list", "good.pdb\n");
    const RunResult withBad = runProgram(RIVOSCORE_BIN, {"-A", "config/rivo-demo.pretag", "-L", "mixed.list"}, dir.path());
    const RunResult single = runProgram(RIVOSCORE_BIN, {"-A", "config/rivo-demo.pretag", "-L", "good.list"}, dir.path());
    ASSERT_EQ(withBad.status, single.status) << withBad.err.substr(0, 3000);
    ASSERT_NE(single.out.find("good.pdb"), std::string::npos) << single.out << single.err.substr(0, 3000);
    EXPECT_EQ(withBad.out, single.out);
    for (const BadFile& file : badFiles()) {
        if (file.reader != Reader::Any) continue;
        EXPECT_EQ(countOccurrences(withBad.err, file.lead + file.name + file.message + "\n"), 2u) << file.name;
    }
}

}  // namespace
