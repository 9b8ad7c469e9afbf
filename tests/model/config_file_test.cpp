// The key=value configuration reader on a table of awkward lines.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "config_file.h"
#include "test_support.h"

namespace {

// Pairs are kept in callback order, so repeated keys and their order stay visible to the tests.
typedef std::vector<std::pair<std::string, std::string>> Settings;

// Feeds the text to readKeyValueSettings through a string stream and records every key and value
// the callback receives, in call order.
Settings read(const std::string& text, const ConfigReadOptions& options = ConfigReadOptions()) {
    std::istringstream in(text);
    Settings seen;
    readKeyValueSettings(in, [&](const std::string& k, const std::string& v) { seen.emplace_back(k, v); }, options);
    return seen;
}

// One input line with the settings expected from the default reader and from a reader with
// trimming and comment skipping both turned off.
struct LineCase {
    const char* line;
    Settings trimmed;    // default reader
    Settings verbatim;   // no trimming, no comment skipping
};

// Each line ends at the first '=' after the key and the value stops at the next '=', so "Parameter
// file = a.par=b" yields "a.par" trimmed and " a.par" verbatim.
TEST(ConfigFile, TrickyLines) {
    const LineCase cases[] = {
        {"key=value", {{"key", "value"}}, {{"key", "value"}}},
        {"  Distance cutoff  =  12.5  ", {{"Distance cutoff", "12.5"}}, {{"  Distance cutoff  ", "  12.5  "}}},
        {"Distance cutoff\t= 12.5", {{"Distance cutoff\t", "12.5"}}, {{"Distance cutoff\t", " 12.5"}}},
        {"Parameter file = a.par=b", {{"Parameter file", "a.par"}}, {{"Parameter file ", " a.par"}}},
        {"a == b", {{"a", "b"}}, {{"a ", " b"}}},
        {"# key = value", {}, {{"# key ", " value"}}},
        {"   # key = value", {}, {{"   # key ", " value"}}},
        {"", {}, {}},
        {"     ", {}, {}},
        {"Number of bins", {}, {}},       // no '=': not "Number of bins = 0"
        {"Number of bins =", {}, {}},     // nothing after '='
        {"= 30", {}, {}},                 // nothing before '='
        {"  =  = 30", {}, {{"  ", "  "}}},  // blank key: nothing to match
        {"key = \t", {{"key", "\t"}}, {{"key ", " \t"}}},
        // A CR LF line end reads like LF; any other carriage return stays.
        {"key = yes\r", {{"key", "yes"}}, {{"key ", " yes"}}},
        {"key = value \r", {{"key", "value"}}, {{"key ", " value "}}},
        {"key = yes\r\r", {{"key", "yes\r"}}, {{"key ", " yes\r"}}},
        {"key = a\rb", {{"key", "a\rb"}}, {{"key ", " a\rb"}}},
        {"\r", {}, {}},
    };
    // Every case gets a "\n" appended and is read twice, once with default options and once
    // verbatim, so one table checks both modes.
    for (const LineCase& c : cases) {
        EXPECT_EQ(read(std::string(c.line) + "\n"), c.trimmed) << "[" << c.line << "]";
        ConfigReadOptions verbatim;
        verbatim.trimKeyAndValue = false;
        verbatim.skipComments = false;
        EXPECT_EQ(read(std::string(c.line) + "\n", verbatim), c.verbatim) << "verbatim [" << c.line << "]";
    }
}

// A final line with no line end still counts, a repeated key is reported again rather than merged,
// and a lone CR ending the last line is dropped.
TEST(ConfigFile, LastLineWithoutLineEndCountsAndOrderIsKept) {
    EXPECT_EQ(read("a = 1\nb = 2\na = 3"), (Settings{{"a", "1"}, {"b", "2"}, {"a", "3"}}));
    EXPECT_EQ(read("a = 1\r\nb = 2\r"), (Settings{{"a", "1"}, {"b", "2"}}));
}

TEST(ConfigFile, LineNumbersCountSkippedLinesToo) {
    std::istringstream in("# note\n\na = 1\nno setting\r\n  b = 2  \n=\nc = 3");
    std::vector<std::pair<std::string, int>> seen;
    readKeyValueSettingsWithLines(in, [&](const std::string& k, const std::string&, int line) { seen.emplace_back(k, line); });
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, int>>{{"a", 3}, {"b", 5}, {"c", 7}}));
}

// An unopenable path returns false with no callback; an existing file returns true after its
// settings are passed on.
TEST(ConfigFile, MissingFileCallsNothing) {
    testing_support::TempDir dir;
    bool called = false;
    EXPECT_FALSE(readKeyValueFile(dir.file("absent.cfg"), [&](const std::string&, const std::string&) { called = true; }));
    EXPECT_FALSE(called);
    const std::string path = dir.write("present.cfg", "x = 1\n");
    EXPECT_TRUE(readKeyValueFile(path, [&](const std::string& k, const std::string& v) { called = k == "x" && v == "1"; }));
    EXPECT_TRUE(called);
}

// Only the exact lower-case string counts: other cases, a trailing CR or space, and other
// spellings all read as off.
TEST(ConfigFile, SwitchesAreOnOnlyForLowerCaseYes) {
    EXPECT_TRUE(isYes("yes"));
    for (const char* value : {"Yes", "YES", "yes\r", "y", "1", "", "yes "}) EXPECT_FALSE(isYes(value)) << value;
}

}  // namespace
