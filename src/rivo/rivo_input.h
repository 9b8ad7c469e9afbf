// Reading the RIVO input files: one error type for every file the model
// cannot use, and a number reader that knows where it is.
#pragma once

#include <fstream>
#include <istream>
#include <stdexcept>
#include <string>

#include "text_lines.h"  // WordReader
#include "tokenizer.h"   // parseFiniteDouble, parseWholeInt

// A configuration, model or feature file the model cannot use.  The message
// names the file (and the line where one applies); the programs print it and
// end with status 1.
struct RivoInputError : std::runtime_error {
    RivoInputError(const std::string& source, int line, const std::string& what);
    // An error whose message is printed as it stands (such as the fragment
    // library's " Can not open the fragment library!").
    static RivoInputError verbatim(const std::string& message) { return RivoInputError(message); }

private:
    explicit RivoInputError(const std::string& message) : std::runtime_error(message) {}
};

// Opens a RIVO input file; throws RivoInputError "cannot open the <what>"
// naming it when it cannot be opened.
std::ifstream openRivoInput(const std::string& path, const std::string& what);

// Whitespace-separated values of a stream, line ends without meaning, with
// the line number of each value for the error messages ("file: line N:").
class ValueReader : public WordReader {
public:
    ValueReader(std::istream& in, std::string source, int linesBefore = 0);

    // The next value as a finite number / an int; throws RivoInputError
    // naming `what` when the stream ends or the value is not one.
    double number(const std::string& what);
    int integer(const std::string& what);

    const std::string& source() const { return source_; }
    [[noreturn]] void fail(const std::string& what) const;

private:
    std::string source_;
};

// printf-style text (the reports whose layout is given as printf formats).
std::string formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
