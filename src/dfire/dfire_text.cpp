/*
 * Formats printf-style text into strings, sends diagnostics either to std::cerr or to a stack of
 * held buffers, ends the program on fatal errors, and reads numbered lines and numbers from text.
 * The held buffers are linked through g_held and outer_: each constructor pushes itself, and
 * release unlinks it and passes its text on to the next outer holder or to std::cerr. die writes
 * the whole chain before its own message, so the output keeps the order in which it was written.
 */
#include "dfire_text.h"
#include "text_lines.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <vector>

namespace vund {

namespace {

std::string vformat(const char* format, va_list args) {
    va_list copy;
    // The first vsnprintf consumes a va_list, so it measures on a copy and leaves args for the
    // real write.
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative length is a formatting error; both it and zero give an empty string.
    if (length <= 0) return std::string();
    // One extra byte for the terminating null that vsnprintf writes; the returned string leaves it
    // out.
    std::vector<char> buffer(static_cast<std::size_t>(length) + 1);
    std::vsnprintf(buffer.data(), buffer.size(), format, args);
    return std::string(buffer.data(), static_cast<std::size_t>(length));
}

HeldDiagnostics* g_held = nullptr;

}  // namespace

// Writes every held buffer, outermost first, and empties them.
void writeHeldDiagnostics() {
    std::vector<HeldDiagnostics*> chain;
    // This walks from the innermost holder outward, so the loop below runs in reverse to write the
    // outermost first.
    for (HeldDiagnostics* h = g_held; h; h = h->outer_) chain.push_back(h);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        std::cerr << (*it)->buffer_.str();
        (*it)->buffer_.str(std::string());
    }
    std::cerr << std::flush;
}

std::ostream& diagnostics() {
    if (g_held) return g_held->buffer_;
    return std::cerr;
}

HeldDiagnostics::HeldDiagnostics() : outer_(g_held) { g_held = this; }

HeldDiagnostics::~HeldDiagnostics() { release(); }

void HeldDiagnostics::release() {
    if (!holding_) return;
    // Cleared first, so the destructor does nothing after an explicit release.
    holding_ = false;
    // Held ones are unlinked innermost first, so this is the innermost.
    g_held = outer_;
    const std::string text = buffer_.str();
    // g_held already points to the outer holder, so the text goes there, or to std::cerr when none
    // is left.
    if (!text.empty()) diagnostics() << text;
}

std::string strprintf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformat(format, args);
    va_end(args);
    return text;
}

void die(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string text = vformat(format, args);
    va_end(args);
    writeHeldDiagnostics();
    std::cerr << text << std::flush;
    std::exit(1);
}

bool LineReader::next() {
    if (!getTextLine(in_, line_)) {
        line_.clear();
        return false;
    }
    ++number_;
    // Records whether the stream is past its end after this line, which asRead uses to decide on
    // the line end.
    ended_ = !in_.eof();
    return true;
}

void LineReader::fail(const std::string& what) const {
    throw DataError(strprintf("Error, %s: line %d: %s\n", source_.c_str(), number_, what.c_str()));
}

std::string paddedTo(const std::string& line, std::size_t width) {
    if (line.size() >= width) return line;
    return line + std::string(width - line.size(), ' ');
}

int readNumbers(const std::string& text, double* values, int count) {
    const char* p = text.c_str();
    int read = 0;
    while (read < count) {
        char* end = nullptr;
        const double v = std::strtod(p, &end);
        // strtod skips leading blanks; an unchanged end means no number here. For example, "1.5 2
        // x" with count 3 reads two numbers and returns 2.
        if (end == p) break;
        values[read++] = v;
        p = end;
    }
    return read;
}

}  // namespace vund
