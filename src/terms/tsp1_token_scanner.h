// Block reader of whitespace-separated tokens for the TSP1 parameter file.
#pragma once

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <istream>
#include <string>
#include <vector>

// Reads a whitespace-separated token stream in blocks.  A full triplet
// table holds ten million numbers; reading them one by one through the
// stream's formatted input takes seconds, a block scanner a fraction of one.
// Numbers read as the stream would read them: an optional sign, digits with
// an optional point and exponent; "inf", "nan" and hexadecimal are no
// numbers, and reading stops in the middle of a token at the first
// character that does not fit (the rest is the next token).  A number too
// small for a double reads as 0 (or the nearest subnormal) and one too
// large is no number, as for the stream: a table holding 1e-400 reads on
// past it, where stopping would leave every grid after it at 0.
class TSP1TokenScanner {
public:
    explicit TSP1TokenScanner(std::istream& in) : in_(in), buffer_(kBlock) {}

    // The next non-blank character; false at the end of the stream.
    bool nextChar(char& ch) {
        if (!skipBlanks()) return false;
        ch = buffer_[pos_++];
        return true;
    }

    // The next number; false at the end of the stream or when the next
    // token does not start with a number.
    bool nextNumber(double& value) {
        if (!skipBlanks()) return false;
        for (;;) {
            // A number ending at the end of the block may go on in the next one.
            if (end_ - pos_ < kLookahead && !atEnd_) {
                fill();
                continue;
            }
            const char* first = buffer_.data() + pos_;
            const char* last = buffer_.data() + end_;
            if (plainDecimal(first, last, value)) return true;
            const char* p = first;
            if (*p == '+' || *p == '-') ++p;
            if (p == last || !(std::isdigit(static_cast<unsigned char>(*p)) || *p == '.')) return false;
            // from_chars takes the minus sign itself but not a plus sign.
            const char* from = *first == '+' ? first + 1 : first;
            double v = 0.0;
            const std::from_chars_result r = std::from_chars(from, last, v, std::chars_format::general);
            if (r.ec == std::errc::invalid_argument) return false;
            if (r.ptr == last && !atEnd_) {
                // The token runs to the end of what was read: read on
                // (fill() makes room for tokens longer than the block).
                fill();
                continue;
            }
            // Out of range: strtod tells underflow (0 or a subnormal) from overflow.
            if (r.ec != std::errc() && !std::isfinite(v = std::strtod(std::string(first, r.ptr).c_str(), nullptr)))
                return false;
            pos_ = static_cast<std::size_t>(r.ptr - buffer_.data());
            value = v;
            return true;
        }
    }

    // Takes the next token whole, for a message: at most kShownChars of it,
    // then "..."; empty at the end of the stream.
    std::string takeToken() {
        std::string token;
        if (!skipBlanks()) return token;
        for (;;) {
            for (; pos_ < end_ && !isBlank(buffer_[pos_]); ++pos_)
                if (token.size() <= kShownChars) token += buffer_[pos_];
            if (pos_ < end_ || atEnd_) break;
            fill();
        }
        if (token.size() > kShownChars) token.replace(kShownChars, std::string::npos, "...");
        return token;
    }

private:
    static constexpr std::size_t kBlock = 1 << 16;
    static constexpr std::size_t kShownChars = 40;

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A number without exponent of at most 15 significant digits ("-0.125",
    // "17"), the form of nearly every table value: an integer below 2^53
    // divided by an exact power of ten, which one division rounds exactly
    // as from_chars would (Clinger's fast path), in a fraction of its time.
    // False (nothing read) for any other form.
    bool plainDecimal(const char* first, const char* last, double& value) {
        static const double kPowers[16] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                           1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        const char* p = first;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        std::uint64_t mantissa = 0;
        int digits = 0, fraction = 0;
        for (; p < last && isDigit(*p) && digits <= 15; ++p, ++digits) mantissa = mantissa * 10 + (*p - '0');
        if (p < last && *p == '.')
            for (++p; p < last && isDigit(*p) && digits <= 15; ++p, ++digits, ++fraction)
                mantissa = mantissa * 10 + (*p - '0');
        // More digits, an exponent, or a number that may go on beyond what
        // was read: the general reader decides.
        if (digits == 0 || digits > 15 || (p == last && !atEnd_)) return false;
        if (p < last && (*p == 'e' || *p == 'E')) return false;
        const double v = static_cast<double>(mantissa) / kPowers[fraction];
        value = negative ? -v : v;
        pos_ = static_cast<std::size_t>(p - buffer_.data());
        return true;
    }
    static constexpr std::size_t kLookahead = 64;

    static bool isBlank(char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    bool skipBlanks() {
        for (;;) {
            while (pos_ < end_ && isBlank(buffer_[pos_])) ++pos_;
            if (pos_ < end_) return true;
            if (atEnd_) return false;
            fill();
        }
    }

    // Moves the unread rest to the front and reads more behind it.
    void fill() {
        std::copy(buffer_.begin() + static_cast<std::ptrdiff_t>(pos_), buffer_.begin() + static_cast<std::ptrdiff_t>(end_),
                  buffer_.begin());
        end_ -= pos_;
        pos_ = 0;
        if (end_ == buffer_.size()) buffer_.resize(buffer_.size() * 2);
        in_.read(buffer_.data() + end_, static_cast<std::streamsize>(buffer_.size() - end_));
        const std::streamsize got = in_.gcount();
        end_ += static_cast<std::size_t>(got);
        if (got == 0 || !in_) atEnd_ = true;
    }

    std::istream& in_;
    std::vector<char> buffer_;
    std::size_t pos_ = 0, end_ = 0;
    bool atEnd_ = false;
};

