/*
 * Checks three string helpers. strtokenizer splits the whole text up front into a tokens vector,
 * read by index or with a scan cursor. StringTokenizer hands out C strings one at a time and
 * matches delimiters without regard to case. The free helpers are trim, isEmpty and the integer
 * and double parsers. Each table runs every case through its helper and prints the input text when
 * a case fails.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "tokenizer.h"

namespace {

std::vector<std::string> split(const std::string& text, const std::string& seps) {
    return strtokenizer(text, seps).tokens;
}

TEST(StrTokenizerTest, SplitsTable) {
    struct Case {
        std::string text, seps;
        std::vector<std::string> fields;
    };
    // A run of separators splits only once, and leading or trailing separators give no empty
    // field. Only the listed characters split, so "key = value" keeps its spaces. An empty
    // separator set returns the whole text as one token.
    const Case cases[] = {
        {"  ALA  1.0\t2.0 ", " \t", {"ALA", "1.0", "2.0"}},
        {"   ", " ", {}},
        {"", " ", {}},
        {"a=b=c", "=", {"a", "b", "c"}},
        {"=a", "=", {"a"}},
        {"key = value", "=", {"key ", " value"}},
        {"whole line", "", {"whole line"}},
        {"x", " ", {"x"}},
    };
    for (const Case& c : cases) EXPECT_EQ(split(c.text, c.seps), c.fields) << "'" << c.text << "'";
}

TEST(StrTokenizerTest, IndexAccessOutsideRangeIsEmpty) {
    strtokenizer t("a b", " ");
    EXPECT_EQ(t.count_tokens(), 2);
    // An index below 0, or at count_tokens(), gives an empty string rather than failing, even on a
    // tokenizer with no tokens.
    EXPECT_EQ(t.token(-1), "");
    EXPECT_EQ(t.token(2), "");
    EXPECT_EQ(t.token(1), "b");
    strtokenizer none("", " ");
    EXPECT_EQ(none.count_tokens(), 0);
    EXPECT_EQ(none.token(0), "");
}

TEST(StrTokenizerTest, SequentialScan) {
    strtokenizer t("a b", " ");
    EXPECT_EQ(t.next_token(), "a");
    EXPECT_EQ(t.next_token(), "b");
    // Past the last token, next_token keeps returning "" and idx stops at the token count, 2.
    // start_scan moves the cursor back to the first token.
    EXPECT_EQ(t.next_token(), "");
    EXPECT_EQ(t.next_token(), "");
    EXPECT_EQ(t.idx, 2);
    t.start_scan();
    EXPECT_EQ(t.next_token(), "a");
}

TEST(StringTokenizerTest, DelimitersIgnoreCase) {
    // The delimiter "x" also splits at 'X', while 'a' stays in the token. getNextToken gives
    // nullptr once the text is used up, and rewind starts again from the front.
    StringTokenizer t("1aX2", "x");
    EXPECT_STREQ(t.getNextToken(), "1a");
    EXPECT_STREQ(t.getNextToken(), "2");
    EXPECT_EQ(t.getNextToken(), nullptr);
    t.rewind();
    EXPECT_STREQ(t.getNextToken(), "1a");
}

TEST(StringTokenizerTest, OnlyDelimiters) {
    StringTokenizer t(",,,", ",");
    EXPECT_EQ(t.countTokens(), 0);
    EXPECT_EQ(t.getNextToken(), nullptr);
}

TEST(StringTokenizerTest, CountFromCurrentPosition) {
    StringTokenizer t("a b c", " ");
    EXPECT_STREQ(t.getNextToken(), "a");
    // countTokens counts only the tokens not yet handed out ("b" and "c") and does not move the
    // position.
    EXPECT_EQ(t.countTokens(), 2);
    EXPECT_STREQ(t.getNextToken(), "b");
}

TEST(TextHelpersTest, TrimBlanksOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"  A B  ", "A B"}, {"   ", ""}, {"\tA\t", "\tA\t"}, {"", ""}, {" x\r", "x\r"}};
    for (const auto& c : cases) {
        std::string s = c.first;
        trim(s);
        EXPECT_EQ(s, c.second) << "'" << c.first << "'";
    }
}

TEST(TextHelpersTest, IsEmpty) {
    for (const char* s : {"", " ", "\t", "\r", "\n", " \t\r\n"}) EXPECT_EQ(isEmpty(s), 1) << "'" << s << "'";
    EXPECT_EQ(isEmpty(" a"), 0);
}

TEST(TextHelpersTest, ParseIntPrefixReadsLikeStrtol) {
    // Leading blanks and a sign are read, and the digits stop at the first other character. Text
    // without digits gives 0, and a value past int range clamps to INT_MAX.
    const std::pair<const char*, int> cases[] = {{"12", 12},      {"  -3", -3}, {"+7x", 7},  {"5A", 5},
                                                 {"abc", 0},      {"", 0},      {"0", 0},    {" 42 ", 42},
                                                 {"99999999999", 2147483647}};
    for (const auto& c : cases) EXPECT_EQ(parseIntPrefix(c.first), c.second) << c.first;
}

// The whole-text readers refuse what the prefix readers would take as 0 or
// copy on, and leave the value alone when they do.
TEST(TextHelpersTest, WholeTextNumbersRefuseGarbageAndNonFiniteValues) {
    const struct {
        const char* text;
        bool isDouble;
        double d;
        bool isInt;
        int i;
    } cases[] = {
        {"12", true, 12, true, 12},          {"-3", true, -3, true, -3},       {"+7", true, 7, true, 7},
        {" 4", true, 4, true, 4},            {"0.25", true, 0.25, false, 0},   {"1e3", true, 1000, false, 0},
        {"", false, 0, false, 0},            {"abc", false, 0, false, 0},      {"12abc", false, 0, false, 0},
        {"5 ", false, 0, false, 0},          {"nan", false, 0, false, 0},      {"-inf", false, 0, false, 0},
        {"infinity", false, 0, false, 0},    {"1e999", false, 0, false, 0},    {"99999999999", true, 99999999999.0, false, 0},
    };
    for (const auto& c : cases) {
        // Sentinels that every refused parse must leave unchanged; only accepted text may
        // overwrite them.
        double d = -7.5;
        int i = -7;
        EXPECT_EQ(parseFiniteDouble(c.text, d), c.isDouble) << c.text;
        EXPECT_EQ(d, c.isDouble ? c.d : -7.5) << c.text;
        EXPECT_EQ(parseWholeInt(c.text, i), c.isInt) << c.text;
        EXPECT_EQ(i, c.isInt ? c.i : -7) << c.text;
    }
}

}  // namespace
