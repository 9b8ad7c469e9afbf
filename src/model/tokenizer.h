// Line splitting shared by every reader of the suite.
#pragma once

#include <string>
#include <vector>

// Splits a string at any of a set of separator characters.  Runs of
// separators count as one and no field is ever empty.
class strtokenizer {
public:
    strtokenizer(std::string str, std::string seperators);

    void parse(const std::string& str, const std::string& seperators);
    int count_tokens() const { return static_cast<int>(tokens.size()); }
    std::string token(int i) const;
    std::string next_token();
    void start_scan() { idx = 0; }

    std::vector<std::string> tokens;
    int idx = 0;
};

// A second tokenizer, over C strings, whose delimiters match without regard
// to case (a letter delimiter 'x' also splits at 'X').  Used by the torsion
// field parser.  A returned token stays valid until the next call.
class StringTokenizer {
public:
    StringTokenizer(const char* text, const char* delimiters);
    StringTokenizer(const StringTokenizer&) = delete;
    StringTokenizer& operator=(const StringTokenizer&) = delete;

    const char* getNextToken();
    int countTokens();
    void rewind() { position = 0; }
    int isDelimiter(char c) const;

private:
    std::string text;
    std::string delimiters;
    int position = 0;
    std::string tokenBuffer;
};

// Removes blanks (code 32 only) at both ends of s.
void trim(std::string& s);

// 1 when s is empty or holds only isspace() characters.
int isEmpty(const char* s);

// Base-10 integer read the way strtol reads it: leading white space and a
// sign accepted, conversion stops at the first non-digit, no digit gives 0.
// Values beyond the int range are clamped to it.
int parseIntPrefix(const std::string& text);

// Decimal number read the way strtod reads it: leading white space accepted,
// conversion stops at the first character that does not fit, nothing
// readable gives 0.
double parseDoublePrefix(const std::string& text);

// A coordinate as the structure readers take it: the whole text, blanks
// around it aside, as one decimal number, "nan" and "inf" read as what they
// say; NaN when the text is not a number as a whole (empty, a word,
// "********" as writers print an overflow, a number run into other
// characters), so that the reader treats the atom as absent, with its
// warning, instead of placing it at the origin as strtod's 0 would.
double parseNumberOrNaN(const std::string& text);

// Whole-text conversions for readers that refuse what the prefix readers
// above would quietly turn into 0 or copy on: the entire text must be the
// number (leading white space aside), and the double must be finite, so
// "12abc", "", "nan" and "inf" are refused.  `value` is left alone then.
bool parseFiniteDouble(const std::string& text, double& value);
bool parseWholeInt(const std::string& text, int& value);
