// Helpers shared by the test programs: temporary working directories,
// fixture files, captured standard streams and runs of the real program.
#pragma once

#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

// A fresh directory under the system temp dir, removed with its contents.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    // Writes `content` to `name` (creating sub-directories) and returns the full path.
    std::string write(const std::string& name, const std::string& content) const;
    std::string mkdir(const std::string& name) const;
    // Copies the file or directory tree `source` to `name` and returns the
    // full path: tests that run a program on the bundled examples work on a
    // copy, so that parallel runs share no file they could write.
    std::string copy(const std::string& source, const std::string& name) const;

private:
    std::string path_;
};

std::string readFile(const std::string& path);

// Path of a file under tests/data.
std::string dataFile(const std::string& name);

// Path of a file under examples/ (demonstration tables and decoys); read it,
// or copy it into a TempDir before running a program on it.
std::string exampleFile(const std::string& name);

// The lines of a text, without their line ends.
std::vector<std::string> lines(const std::string& text);

// `text` without the lines that contain `piece`.
std::string withoutLinesContaining(const std::string& text, const std::string& piece);

// How often `piece` occurs in `text`.
std::size_t countOccurrences(const std::string& text, const std::string& piece);

// Fields of a PDB coordinate record, for tests that edit real files: whether
// it is an ATOM or HETATM record, its residue number (columns 23-26) and its
// atom name (columns 13-16, without blanks).
bool isAtomLine(const std::string& line);
int residueNumberOf(const std::string& line);
std::string atomNameOf(const std::string& line);
// Whether the record gives H as its element (columns 77-78).
bool hasHydrogenElement(const std::string& line);

// The records one a line, then END: a file of them.
std::string recordsText(const std::vector<std::string>& records);

// The value after `key` on the line of a run's standard output that starts
// with `name` and a blank ("" when there is none): valueOn(out, "a.pdb",
// "Energy= ").
std::string valueOn(const std::string& out, const std::string& name, const std::string& key);

// The result of decoy `name` in a run's standard output: from its name to
// the end of the line that holds its "Energy= " (the DOPE-PW terms print
// their pair tables in between), without the name; "" when it has none.
std::string resultOf(const std::string& out, const std::string& name);

// The file names of case k of a table of files scored against their
// references: "case<k>_variant.pdb" and "case<k>_reference.pdb".
std::string variantName(std::size_t k);
std::string referenceName(std::size_t k);

// One line of a PDB ATOM record with the standard column layout.
std::string pdbAtom(int serial, const std::string& atom, const std::string& residue, char chain, int number,
                    double x, double y, double z, char altLoc = ' ', const std::string& record = "ATOM");

// Three ALA residues (chain A, 1 to 3) with CA atoms 3.8 A apart on the x
// axis and their N, C, O and CB close by, as PDB records.  With a DOPE table
// whose only record is ALA CA ALA CA with bins v[k] = k (threeAlaRampTable),
// a CA pair at d scores 2 d - 0.5: 7.1 + 7.1 + 14.7 = 28.9, times the scale
// 0.0015 x 120, gives kThreeAlaRampEnergy.
std::string threeAlaDecoy();
std::string threeAlaRampTable();
constexpr const char* kThreeAlaRampEnergy = "5.202";

// The whole format of std::cout and std::cerr (flags, precision, width,
// fill), given back to both streams when it ends.
class StreamFormats {
public:
    StreamFormats();
    ~StreamFormats();
    StreamFormats(const StreamFormats&) = delete;
    StreamFormats& operator=(const StreamFormats&) = delete;

private:
    std::ios out_{nullptr}, err_{nullptr};
};

// Redirects std::cout and std::cerr into strings for its lifetime, and then
// gives each stream back as it found it: its buffer and its whole format,
// so that code that sets a format on a stream (RIVO's profile prints in
// fixed notation from its Init on) leaves none to what runs after it.  With
// Formats::Keep the format the captured code set stays, as it stays for
// the rest of a run of the program, for a test that reads what the program
// prints later; every test program gives the formats back at each test's
// end (stream_formats_per_test.cpp).
class CapturedStreams {
public:
    enum class Formats { Restore, Keep };
    explicit CapturedStreams(Formats formats = Formats::Restore);
    ~CapturedStreams();
    CapturedStreams(const CapturedStreams&) = delete;
    CapturedStreams& operator=(const CapturedStreams&) = delete;
    std::string out() const { return out_.str(); }
    std::string err() const { return err_.str(); }

private:
    std::ostringstream out_, err_;
    std::optional<StreamFormats> formats_;
    std::streambuf* oldOut_;
    std::streambuf* oldErr_;
};

struct RunResult {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the strucscore program with `args` in `workdir`, with BALL_DATA_PATH
// removed from the environment, and collects its exit status and output.
RunResult runStrucscore(const std::vector<std::string>& args, const std::string& workdir);

// Runs any program the same way.
RunResult runProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workdir);

}  // namespace testing_support
