/*
 * Builds the messages for the errors the RIVO loaders throw, and reads their values. Each message
 * starts with ERROR: and the source, plus the line when the line is positive. ValueReader takes
 * words from its WordReader base and accepts only finite doubles or whole ints, failing at the
 * current line. formatted renders printf-style text into a std::string by measuring it first and
 * writing it second.
 */
#include "rivo_input.h"
#include "text_lines.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace {
std::string located(const std::string& source, int line, const std::string& what) {
    std::string text = "ERROR: " + source + ": ";
    if (line > 0) text += "line " + std::to_string(line) + ": ";
    return text + what;
}

}  // namespace

RivoInputError::RivoInputError(const std::string& source, int line, const std::string& what)
    : std::runtime_error(located(source, line, what)) {}

std::ifstream openRivoInput(const std::string& path, const std::string& what) {
    std::ifstream in(path.c_str());
    if (!in) throw RivoInputError(path, 0, "cannot open the " + what);
    return in;
}

ValueReader::ValueReader(std::istream& in, std::string source, int linesBefore)
    : WordReader(in, linesBefore), source_(std::move(source)) {}

void ValueReader::fail(const std::string& what) const { throw RivoInputError(source_, line(), what); }

double ValueReader::number(const std::string& what) {
    std::string token;
    if (!next(token)) fail("the file ends before " + what);
    double value = 0.0;
    if (!parseFiniteDouble(token, value)) fail(what + " is not a number: '" + token + "'");
    return value;
}

int ValueReader::integer(const std::string& what) {
    std::string token;
    if (!next(token)) fail("the file ends before " + what);
    int value = 0;
    if (!parseWholeInt(token, value)) fail(what + " is not an integer: '" + token + "'");
    return value;
}

std::string formatted(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // With a null buffer, vsnprintf only returns the length. The copy is needed because a va_list
    // cannot be read twice.
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    // size + 1 lets vsnprintf write its closing null into the string's own terminator slot.
    if (n > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    return text;
}
