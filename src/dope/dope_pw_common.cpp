#include "dope_pw_common.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <utility>

#include <unistd.h>

#include "text_lines.h"

namespace dope_pw {

ZeroedCells tableBuffer(std::size_t count) {
    if (count == 0) return ZeroedCells();
    ZeroedCells cells(count);
    if (cells.empty())
        std::cerr << "DOPE-PW: cannot allocate a table buffer of " << countOf(static_cast<long long>(count), "value")
                  << "; its energies are 0" << std::endl;
    return cells;
}

const char* const kTableNames[kTableCount] = {"PW_EE_cont",     "PW_HH_cont",    "PW_CC_cont",  "PW_0EEap_ncont",
                                              "PW_0EEp_ncont", "PW_0A_ncont", "PW_1A_ncont", "PW_2A_ncont"};

void Ball::cover(const std::vector<Point>& points) {
    radius = -1.0;
    if (points.empty()) return;
    centre = {0.0, 0.0, 0.0};
    for (const Point& p : points) {
        centre.x += p.x;
        centre.y += p.y;
        centre.z += p.z;
    }
    centre.x /= points.size();
    centre.y /= points.size();
    centre.z /= points.size();
    radius = 0.0;
    for (const Point& p : points) radius = std::max(radius, distance(p, centre));
}

void appendFormatted(std::string& out, const char* format, ...) {
    char buffer[256];
    va_list args;
    va_start(args, format);
    va_list again;
    va_copy(again, args);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length >= 0 && static_cast<std::size_t>(length) < sizeof buffer) {
        out.append(buffer, static_cast<std::size_t>(length));
    } else if (length > 0) {
        // A long name in a "%s": format again into room of the right size.
        const std::size_t start = out.size();
        out.resize(start + static_cast<std::size_t>(length) + 1);
        std::vsnprintf(&out[start], static_cast<std::size_t>(length) + 1, format, again);
        out.resize(start + static_cast<std::size_t>(length));
    }
    va_end(again);
}

namespace {
template <typename T>
std::size_t formatGeneral(char (&buffer)[kNumberBuffer], T value) {
    // Same digits as printf's "%.6g", which a default-formatted stream uses.
    const std::to_chars_result r = std::to_chars(buffer, buffer + kNumberBuffer, value, std::chars_format::general, 6);
    return static_cast<std::size_t>(r.ptr - buffer);
}
}  // namespace

namespace {

// formatNumber's digits for a value positiveNumberText takes (with its
// sign), or 0.
std::size_t formatFixedFloat(char (&buffer)[kNumberBuffer], float value) {
    NumberText text;
    if (!(value != 0.0f) || !positiveNumberText(std::fabs(value), text)) return 0;
    if (std::signbit(value)) text.prependMinus();
    std::memcpy(buffer, &text.low, 8);
    std::memcpy(buffer + 8, &text.high, 8);
    return text.length;
}

}  // namespace

std::size_t formatNumber(char (&buffer)[kNumberBuffer], float value) {
    const std::size_t n = formatFixedFloat(buffer, value);
    return n > 0 ? n : formatGeneral(buffer, value);
}

void appendNumber(std::string& out, double value) {
    char buffer[kNumberBuffer];
    out.append(buffer, formatGeneral(buffer, value));
}

void appendNumber(std::string& out, float value) {
    char buffer[kNumberBuffer];
    out.append(buffer, formatNumber(buffer, value));
}

void OccupiedResidues::assign(const std::vector<RESIDUE>& residues) {
    compact_.assign(residues.size(), -1);
    positions_.clear();
    for (std::size_t p = 0; p < residues.size(); ++p)
        if (!residues[p].isPlaceholder()) {
            compact_[p] = static_cast<int>(positions_.size());
            positions_.push_back(static_cast<int>(p));
        }
}

void OccupiedResidues::assignAll(int n) {
    compact_.clear();
    positions_.clear();
    for (int p = 0; p < n; ++p) {
        compact_.push_back(p);
        positions_.push_back(p);
    }
}

PairEnergies::PairEnergies(const OccupiedResidues& residues) : residues_(residues) {
    matrix_.name = "dopePW";
    matrix_.resize(residues.count(), residues.count());
}

double PairEnergies::energy(int i, int j) const {
    const int a = residues_.compactOf(i), b = residues_.compactOf(j);
    if (a < 0 || b < 0) return 0.0;
    return matrix_.data[static_cast<std::size_t>(a) * residues_.count() + b];
}

// "%7.1f" of `value`, appended to `out`.  The table of a 330-residue decoy
// prints some 50,000 non-zero cells, and vsnprintf would take 11 million
// instructions of it; this takes a tenth.  Exact: value = m 2^e, and
// q = m 10 2^e is rounded to an integer as printf rounds the exact value
// (to nearest, ties to even); m 10 < 2^57, so the shifts lose nothing.
// Values of 10^15 and above and those that are not finite take vsnprintf.
void appendFixedTenths(std::string& out, double value) {
    constexpr double kLargest = 1e15;
    if (!(std::fabs(value) < kLargest)) {
        appendFormatted(out, "%7.1f", value);
        return;
    }
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t fraction = bits & ((std::uint64_t(1) << 52) - 1);
    // Subnormals carry no hidden bit and the exponent of the smallest normal.
    const std::uint64_t m = biased == 0 ? fraction : fraction | (std::uint64_t(1) << 52);
    const int e = (biased == 0 ? 1 : biased) - 1075;
    const std::uint64_t tenfold = m * 10;
    std::uint64_t q = 0;
    if (e >= 0) {
        q = tenfold << e;  // below 10^16: value < 10^15
    } else if (e >= -60) {
        const int k = -e;
        q = tenfold >> k;
        const std::uint64_t remainder = tenfold & ((std::uint64_t(1) << k) - 1), half = std::uint64_t(1) << (k - 1);
        q += (remainder > half || (remainder == half && (q & 1))) ? 1 : 0;
    }  // else: value 10 < 2^57 2^-61, which rounds to 0
    // Digits from the right: the tenth, '.', then the integer part.
    char text[32];
    char* end = text + sizeof text;
    char* put = end;
    *--put = static_cast<char>('0' + q % 10);
    *--put = '.';
    std::uint64_t whole = q / 10;
    do {
        *--put = static_cast<char>('0' + whole % 10);
        whole /= 10;
    } while (whole > 0);
    if (bits >> 63) *--put = '-';  // printf keeps the sign of what rounds to 0
    constexpr std::ptrdiff_t kWidth = 7;
    if (end - put < kWidth) out.append(static_cast<std::size_t>(kWidth - (end - put)), ' ');
    out.append(put, static_cast<std::size_t>(end - put));
}

void PairEnergies::write() const {
    // A chain numbered to 3,000 prints 30 MB, nearly all of it zeros: the
    // rows of placeholders are copied from one line of zeros.
    static const std::string kZero = "    0.0";
    const int n = residues_.size();
    const std::size_t count = static_cast<std::size_t>(residues_.count());
    std::string zeros;
    std::string out;
    appendFormatted(out, "> pairwise energies of DOPE-PW: target length=%d\n>    ", n);
    for (int k = 1; k <= n; ++k) appendFormatted(out, "%7d", k);
    out += '\n';
    for (int r = 2; r < n; ++r) {
        appendFormatted(out, "> %3d", r + 1);
        if (residues_.compactOf(r) < 0) {
            while (zeros.size() < static_cast<std::size_t>(r - 1) * kZero.size()) zeros += kZero;
            out.append(zeros, 0, static_cast<std::size_t>(r - 1) * kZero.size());
        } else {
            // Column r of the matrix: energy(c, r) without its checks.
            const double* column = matrix_.data.data() + residues_.compactOf(r);
            for (int c = 0; c <= r - 2; ++c) {
                const int a = residues_.compactOf(c);
                const double e = a < 0 ? 0.0 : column[static_cast<std::size_t>(a) * count];
                if (e == 0.0 && !std::signbit(e))
                    out += kZero;
                else
                    appendFixedTenths(out, e);
            }
        }
        out += '\n';
        if (out.size() >= kWritePiece) {
            writeOut(out);
            out.clear();
        }
    }
    writeOut(out);
}

void writeOut(const std::string& text) { std::cout.write(text.data(), static_cast<std::streamsize>(text.size())); }

void TextBuffer::grow(std::size_t length) {
    const std::size_t capacity = std::max(size_ + length, 2 * capacity_);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (size_ > 0) std::memcpy(data.get(), data_.get(), size_);
    data_ = std::move(data);
    capacity_ = capacity;
}

void TextBuffer::eraseFront(std::size_t length) {
    length = std::min(length, size_);
    if (length < size_) std::memmove(data_.get(), data_.get() + length, size_ - length);
    size_ -= length;
}

void writeErr(const TextBuffer& text) {
    if (text.size() > 0) std::cerr.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void writeErrPages(TextBuffer& text) {
    constexpr std::size_t kPage = 4096;
    std::size_t length = text.size();
    // Standard error is unit-buffered: what went before has reached the
    // file, and the position is where this text starts.  Not a file (a pipe,
    // a terminal, a captured stream's process): no position, no alignment.
    const off_t position = ::lseek(STDERR_FILENO, 0, SEEK_CUR);
    if (position >= 0) {
        const std::size_t end = (static_cast<std::size_t>(position) + length) % kPage;
        if (end < length) length -= end;
    }
    std::cerr.write(text.data(), static_cast<std::streamsize>(length));
    text.eraseFront(length);
}

}  // namespace dope_pw
