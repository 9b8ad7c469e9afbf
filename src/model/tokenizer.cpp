/*
 * Splits strings into tokens and converts text to numbers. strtokenizer splits eagerly into a
 * public vector and hands the tokens out by index or through a cursor. StringTokenizer splits
 * lazily instead: each call scans on from a saved position and reuses one buffer for the token it
 * returns. The number parsers differ in how much of the text must be the number. The prefix
 * readers take what strtol and strtod accept, while the others demand the whole text and report
 * failure instead.
 */
#include "tokenizer.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

strtokenizer::strtokenizer(std::string str, std::string seperators) {
    parse(str, seperators);
}

void strtokenizer::parse(const std::string& str, const std::string& seperators) {
    const std::string::size_type n = str.length();
    // tokens is not cleared, so a second parse appends to the tokens of the first; with separators
    // ",", "a,,b," gives "a" and "b".
    std::string::size_type start = str.find_first_not_of(seperators);
    while (start != std::string::npos && start < n) {
        std::string::size_type stop = str.find_first_of(seperators, start);
        if (stop == std::string::npos) stop = n;
        tokens.push_back(str.substr(start, stop - start));
        // The stop at n ends after the last token; otherwise scanning resumes past the separator
        // found at stop.
        if (stop >= n) break;
        start = str.find_first_not_of(seperators, stop + 1);
    }
    start_scan();
}

std::string strtokenizer::token(int i) const {
    // Because no token is ever empty, "" marks an index out of range.
    if (i < 0 || i >= count_tokens()) return "";
    return tokens[i];
}

std::string strtokenizer::next_token() {
    // Once the cursor passes the last token, each call returns "" until start_scan resets it.
    if (idx < 0 || idx >= count_tokens()) return "";
    return tokens[idx++];
}

StringTokenizer::StringTokenizer(const char* txt, const char* delims)
    : text(txt ? txt : ""), delimiters(delims ? delims : "") {
    // No token is longer than the text, so the buffer's capacity covers every token.
    tokenBuffer.reserve(text.size() + 1);
}

int StringTokenizer::isDelimiter(char c) const {
    // Both sides are upper-cased, so with delimiters "x", "1X2" splits into "1" and "2"; digits
    // and punctuation compare as they are.
    int upper = std::toupper(static_cast<unsigned char>(c));
    for (char d : delimiters)
        if (std::toupper(static_cast<unsigned char>(d)) == upper) return 1;
    return 0;
}

const char* StringTokenizer::getNextToken() {
    const int n = static_cast<int>(text.size());
    while (position < n && isDelimiter(text[position])) ++position;
    // At the end position stays at the text's length, so later calls keep returning nullptr until
    // rewind.
    if (position >= n) return nullptr;
    int first = position;
    while (position < n && !isDelimiter(text[position])) ++position;
    tokenBuffer.assign(text, first, position - first);
    return tokenBuffer.c_str();
}

int StringTokenizer::countTokens() {
    // This counts only the tokens left after the current position; it restores the position but
    // leaves the last scanned token in tokenBuffer, so a pointer from an earlier getNextToken then
    // shows that token.
    int saved = position;
    int count = 0;
    while (getNextToken() != nullptr) ++count;
    position = saved;
    return count;
}

void trim(std::string& s) {
    std::string::size_type first = s.find_first_not_of(' ');
    // An all-blank string becomes empty; tabs are not trimmed.
    if (first == std::string::npos) {
        s.clear();
        return;
    }
    std::string::size_type last = s.find_last_not_of(' ');
    s = s.substr(first, last - first + 1);
}

int isEmpty(const char* s) {
    if (!s) return 1;
    for (; *s; ++s)
        if (!std::isspace(static_cast<unsigned char>(*s))) return 0;
    return 1;
}

int parseIntPrefix(const std::string& text) {
    // strtol returns a long, which may be wider than int; an overflowing text such as
    // "99999999999" gives LONG_MAX and is clamped to INT_MAX.
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double parseDoublePrefix(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

double parseNumberOrNaN(const std::string& text) {
    const std::string::size_type first = text.find_first_not_of(' ');
    const std::string::size_type last = text.find_last_not_of(' ');
    // Empty or all-blank text is NaN.
    if (first == std::string::npos) return std::nan("");
    const char* begin = text.c_str() + first;
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // The conversion must end right after the last non-blank character. For " 1.5 ", first is 1,
    // last is 3 and end lands at 4, giving 1.5. "1.5x" stops at 3 and gives NaN; so does text
    // where strtod reads nothing, since end then stays at begin.
    if (end != text.c_str() + last + 1) return std::nan("");
    return v;
}

bool parseFiniteDouble(const std::string& text, double& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    const double v = std::strtod(begin, &end);
    // Trailing white space is refused, since end must reach the text's end; an overflow comes back
    // as infinity and fails isfinite.
    if (end == begin || end != begin + text.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

bool parseWholeInt(const std::string& text, int& value) {
    if (text.empty()) return false;
    const char* begin = text.c_str();
    char* end = nullptr;
    // errno is cleared so that ERANGE can only come from this conversion; the explicit int bounds
    // catch values a wider long accepts.
    errno = 0;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin || end != begin + text.size() || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    value = static_cast<int>(v);
    return true;
}
