// Text helpers of the dDFIRE potential and its molecule model: printf-style
// messages written through the C++ streams, the fatal-error exit, one error
// type for malformed data files and a whole-line reader.
//
// Every message of this folder is formatted with strprintf and written to
// std::cerr or std::cout, never with stdio: the driver writes its result
// lines through std::cout, and one sink keeps the two in the order written
// (tests capture them by swapping the streams' buffers).
#pragma once

#include <istream>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace vund {

// Where the molecule model writes its diagnostics: standard error, or the
// buffer of the innermost HeldDiagnostics while one is alive.
std::ostream& diagnostics();

// Collects the diagnostics written while it is alive and writes them to
// standard error in one piece when it ends (or at release()).  A decoy with
// a long numbering gap gets two lines per placeholder residue; written one
// by one to the unbuffered standard error they cost more than the scoring.
// die() writes what is held first.
class HeldDiagnostics {
public:
    HeldDiagnostics();
    ~HeldDiagnostics();
    HeldDiagnostics(const HeldDiagnostics&) = delete;
    HeldDiagnostics& operator=(const HeldDiagnostics&) = delete;

    // Writes what is held and stops holding.
    void release();

private:
    friend std::ostream& diagnostics();
    friend void writeHeldDiagnostics();
    std::ostringstream buffer_;
    HeldDiagnostics* outer_;
    bool holding_ = true;
};

// printf into a std::string of any length.
std::string strprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Writes the formatted text to standard error and ends the program with
// exit status 1.
[[noreturn]] void die(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A data file that cannot be used.  what() is the complete message, line end
// included, as the program prints it before it ends with status 1.  Readers
// over streams throw it; the operations that open the files catch it and
// die(), so the stream readers can also be driven by tests and fuzzers.
struct DataError : std::runtime_error {
    explicit DataError(const std::string& message) : std::runtime_error(message) {}
};

// Reads a stream one whole line at a time, whatever its length, counting
// lines so that messages can name them.
class LineReader {
public:
    LineReader(std::istream& in, std::string source) : in_(in), source_(std::move(source)) {}

    // Reads the next line; false at the end of the stream.
    bool next();
    const std::string& line() const { return line_; }
    // The line as the stream held it: with its line end, unless it was the
    // last line of a file that does not end with one.
    std::string asRead() const { return ended_ ? line_ + "\n" : line_; }
    int number() const { return number_; }
    const std::string& source() const { return source_; }

    // Throws DataError "Error, <source>: line <N>: <what>\n".
    [[noreturn]] void fail(const std::string& what) const;

private:
    std::istream& in_;
    std::string source_;
    std::string line_;
    int number_ = 0;
    bool ended_ = false;
};

// True when `line` begins with `prefix`.
inline bool startsWith(const std::string& line, const char* prefix) { return line.rfind(prefix, 0) == 0; }

// The line widened with blanks to at least `width` characters, so that fixed
// columns of a short record read as blank instead of past its end.
std::string paddedTo(const std::string& line, std::size_t width);

// Up to `count` decimal numbers read one after the other from `text` (blanks
// between them), the way sscanf("%lf %lf ...") reads them: reading stops at
// the first text that is not a number.  Returns how many were read; the
// entries after them are left as they were.
int readNumbers(const std::string& text, double* values, int count);

}  // namespace vund
