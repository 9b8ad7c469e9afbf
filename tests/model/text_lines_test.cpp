#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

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

}  // namespace
