// Line reading shared by every text reader of the suite.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

// std::getline for text files that may come from Windows: reads one line
// and drops a single '\r' directly before its end (the CR of a CR LF line
// end, or a CR that ends the last line of the file).  A CR anywhere else in
// the line stays.  Returns the stream, so `while (getTextLine(in, line))`
// reads a file line by line like std::getline.
std::istream& getTextLine(std::istream& in, std::string& line);

// True when `path` names a directory.  A directory opens like a file and
// then yields nothing (or, through BALL, a confusing complaint), so the
// readers ask first.
bool isDirectory(const std::string& path);

// "1 residue", "0 residues", "3 residues": a count with its noun, singular
// for one ("over 1 residues" read as a fault of its own); `plural` when
// the noun does not take an "s".
std::string countOf(long long count, const std::string& noun, const std::string& plural = std::string());

// What the first bytes of a file show it to hold, for the structure readers,
// which read PDB-style text and refuse anything else with a message that
// names it: read as text, a compressed, binary or mmCIF file would only say
// "no ATOM or HETATM record", or worse, have its mmCIF ATOM rows read by PDB
// columns.
enum class FileContent {
    Text,    // anything below does not apply
    Gzip,    // the gzip signature, bytes 1f 8b
    Binary,  // a NUL byte among the first kFileHeadBytes, or a MessagePack
             // map as the first byte (0x80-0x8f, 0xde, 0xdf: how MMTF and
             // BinaryCIF files begin)
    MmCif,   // the first line that is neither blank nor a '#' comment
             // begins (after blanks, and a UTF-8 byte-order mark) with
             // "data_", "loop_" (either in any case, as CIF allows) or "_":
             // no PDB record, "plain" or "simple" line does
};

// How many bytes of a file contentOf looks at.
constexpr std::size_t kFileHeadBytes = 4096;

// The content of a file whose first bytes are `head` (at most
// kFileHeadBytes of them; fewer when the file is shorter).  A file whose
// head holds only blank and comment lines is Text.
FileContent contentOfHead(const std::string& head);

// contentOfHead of the file at `path`; Text when it cannot be opened (the
// reader then says so itself).
FileContent contentOf(const std::string& path);

// Appends every line of the text file at `path` to `lines`, read with
// getTextLine (a last line without a line end counts; no empty line after a
// final line end).  False when the file cannot be opened or read to its
// end, with `why` set to the system's words ("No such file or directory",
// "Is a directory", ...).  A list named by mistake as a directory would
// read as an empty list: the run would score nothing and still report
// success.
bool readTextLines(const std::string& path, std::vector<std::string>& lines, std::string& why);

// The whitespace-separated words of a stream, line ends carrying no meaning,
// each with the number of the line it stands on: for readers of word tables
// whose messages name the line of a bad word.  Lines are read with
// getTextLine.
class WordReader {
public:
    explicit WordReader(std::istream& in, int linesBefore = 0);

    // The next word; false at the end of the stream.
    bool next(std::string& word);
    // Skips blanks and line ends; true when nothing but them remains.
    bool atEnd();
    // Line of the last word read (or of the end of the stream).
    int line() const { return line_; }

private:
    bool fillLine();

    std::istream& in_;
    std::string text_;
    std::size_t pos_ = 0;
    int line_;
};

// One line on standard error for a table or configuration file that cannot
// be opened, naming it and saying what the run does without it:
// "Warning: cannot open <path>; <consequence>".  A missing table is no
// error (the energy it feeds gives what it gives without it), but a run over
// thousands of decoys that quietly scores 0 must say why.  A name that is
// empty or all blanks (the default of a table its configuration leaves out)
// names no file, and nothing is said.
void warnUnopenedFile(const std::string& path, const std::string& consequence);
