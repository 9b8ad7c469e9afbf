#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "test_support.h"
#include "text_lines.h"

namespace {

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    std::string line;
    while (getTextLine(in, line)) lines.push_back(line);
    return lines;
}

TEST(TextLines, CRLFReadsLikeLFAndOtherCarriageReturnsStay) {
    const struct {
        const char* text;
        std::vector<std::string> lines;
    } cases[] = {
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\r\nb", {"a", "b"}},
        {"a\r\nb\r", {"a", "b"}},          // CR ending the last line
        {"a\r\r\n", {"a\r"}},              // one CR dropped, not all
        {"a\rb\r\n", {"a\rb"}},            // a lone CR inside a line stays
        {"a\rb\rc", {"a\rb\rc"}},          // old Mac line ends are not line ends
        {"\r\n\r\n", {"", ""}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(linesOf(c.text), c.lines) << "[" << c.text << "]";
}

// A whole list file: its lines as getTextLine reads them, or false with
// the reason.  A directory opens like an empty file, so a list named by
// mistake as one would read as a list of nothing.
TEST(TextLines, ReadTextLinesReadsAFileOrSaysWhyNot) {
    testing_support::TempDir dir;
    dir.write("list", "a.pdb\r\n\nb.pdb");
    dir.mkdir("models");
    const struct {
        std::string path;
        bool read;
        std::vector<std::string> lines;
        std::string why;
    } cases[] = {
        {dir.file("list"), true, {"a.pdb", "", "b.pdb"}, ""},
        {dir.file("models"), false, {}, "Is a directory"},
        {dir.file("models/"), false, {}, "Is a directory"},
        {dir.file("missing"), false, {}, "No such file or directory"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> lines;
        std::string why;
        EXPECT_EQ(readTextLines(c.path, lines, why), c.read) << c.path;
        EXPECT_EQ(lines, c.lines) << c.path;
        EXPECT_EQ(why, c.why) << c.path;
    }
    EXPECT_TRUE(isDirectory(dir.file("models")));
    EXPECT_FALSE(isDirectory(dir.file("list")));
    EXPECT_FALSE(isDirectory(dir.file("missing")));
}

}  // namespace

namespace {

using testing_support::dataFile;
using testing_support::readFile;

std::string bytes(std::initializer_list<unsigned char> list) { return std::string(list.begin(), list.end()); }

const char* nameOf(FileContent content) {
    switch (content) {
        case FileContent::Text: return "Text";
        case FileContent::Gzip: return "Gzip";
        case FileContent::Binary: return "Binary";
        case FileContent::MmCif: return "MmCif";
    }
    return "?";
}

// What a file's first bytes show it to be.  mmCIF is told by its first line
// that is neither blank nor a '#' comment; every record of the formats read
// (PDB, "plain", "simple") begins otherwise.
TEST(FileContentOfHead, TellsTextFromCompressedBinaryAndMmCif) {
    const std::string atom = "ATOM      1  N   ARG I   1      11.556 100.523   6.363  1.00  0.00\n";
    const struct {
        std::string head;
        FileContent content;
    } cases[] = {
        {"", FileContent::Text},
        {atom, FileContent::Text},
        {"HEADER    PROTEIN\n" + atom, FileContent::Text},
        {"ARG\nN 11.556 100.523 6.363\n", FileContent::Text},                  // "plain"
        {"# comment\n\n" + atom, FileContent::Text},                            // comments, then a record
        {"REMARK  data_ and _atom_site and loop_ in a record\n", FileContent::Text},
        {"ATOM  data_1\n", FileContent::Text},
        {"# only comments\n#\n   \n", FileContent::Text},
        {"dat", FileContent::Text},                                              // too short to be "data_"
        {"data_1A8O\n#\n_entry.id 1A8O\n", FileContent::MmCif},                  // as the archive writes it
        {"data_b\n#\nloop_\n_atom_site.group_PDB\n", FileContent::MmCif},        // as Biopython writes it
        {"loop_\n_atom_site.group_PDB\nATOM 1 N N . ARG A 1 1 ? 1 2 3\n", FileContent::MmCif},
        {"_entry.id bpti\n", FileContent::MmCif},
        {"DATA_X\n", FileContent::MmCif},                                        // CIF words in any case
        {"Loop_\n", FileContent::MmCif},
        {"\n\n  # a comment\n\t data_x\n", FileContent::MmCif},                 // blanks and comments first
        {"\r\ndata_x\r\n", FileContent::MmCif},                                  // Windows line ends
        {"\xef\xbb\xbf" "data_x\n", FileContent::MmCif},                         // a UTF-8 byte-order mark
        {bytes({0x1f, 0x8b, 0x08, 0x00}), FileContent::Gzip},
        {bytes({0x1f}), FileContent::Text},
        {atom + std::string(1, '\0') + atom, FileContent::Binary},              // a NUL byte anywhere
        {"data_x\n" + std::string(1, '\0'), FileContent::Binary},               // binary first
        {bytes({0xde, 0x00, 0x27, 0xab}) + "mmtfVersion", FileContent::Binary},  // MMTF: a MessagePack map16
        {bytes({0x83, 0xa7}) + "encoder", FileContent::Binary},                // BinaryCIF: a fixmap
        {bytes({0x8f}), FileContent::Binary},
        {bytes({0xdf}), FileContent::Binary},
        {bytes({0x90}) + atom, FileContent::Text},                              // no map header
        {"\xc3\xa9t\xc3\xa9\n", FileContent::Text},                             // UTF-8 text
    };
    for (const auto& c : cases) {
        const FileContent got = contentOfHead(c.head);
        EXPECT_EQ(got, c.content) << "[" << c.head << "]: " << nameOf(got) << ", expected " << nameOf(c.content);
    }
}

// Files as the archive, gemmi and Biopython write mmCIF, and MMTF as the
// archive serves it; the PDB fixtures are text.  A NUL byte past the first
// kFileHeadBytes is not looked at.
TEST(FileContentOfHead, ReadsTheHeadOfRealFiles) {
    testing_support::TempDir dir;
    const std::string pdb = readFile(dataFile("bpti.pdb"));
    ASSERT_GT(pdb.size(), kFileHeadBytes + 10);
    std::string lateNul = pdb;
    lateNul[kFileHeadBytes] = '\0';
    std::string earlyNul = pdb;
    earlyNul[kFileHeadBytes - 1] = '\0';
    const struct {
        std::string path;
        FileContent content;
    } cases[] = {
        {dataFile("1a8o_archive.cif"), FileContent::MmCif},
        {dataFile("bpti_gemmi.cif"), FileContent::MmCif},
        {dataFile("bpti_biopython.cif"), FileContent::MmCif},
        {dataFile("1a8o.mmtf"), FileContent::Binary},
        {dataFile("bpti.pdb"), FileContent::Text},
        {dataFile("md_bpti_charmm27.pdb"), FileContent::Text},
        {dir.write("late_nul.pdb", lateNul), FileContent::Text},
        {dir.write("early_nul.pdb", earlyNul), FileContent::Binary},
        {dir.write("empty.pdb", ""), FileContent::Text},
        {dir.file("missing.pdb"), FileContent::Text},  // the reader says it cannot open it
    };
    for (const auto& c : cases) {
        const FileContent got = contentOf(c.path);
        EXPECT_EQ(got, c.content) << c.path << ": " << nameOf(got) << ", expected " << nameOf(c.content);
    }
}

}  // namespace
