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
