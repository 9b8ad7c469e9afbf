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

namespace dope_pw {

ZeroedCells tableBuffer(std::size_t count) {
    if (count == 0) return ZeroedCells();
    ZeroedCells cells(count);
    if (cells.empty())
        std::cerr << "DOPE-PW: cannot allocate a table buffer of " << count << " values; its energies are 0"
                  << std::endl;
    return cells;
}

const char* const kTableNames[kTableCount] = {"PW_EE_cont",     "PW_HH_cont",    "PW_CC_cont",  "PW_0EEap_ncont",
                                              "PW_0EEp_ncont", "PW_0A_ncont", "PW_1A_ncont", "PW_2A_ncont"};

namespace {
// Reach of repulsive values in the tables of one segment and of ladders.
constexpr double kContinuousRepulsiveReach = 6.0;
// Pairs of different segments without a CB atom: nothing beyond this, and
// repulsive values only up to kShortRepulsiveReach.
constexpr double kNonContinuousReach = 10.0;
constexpr double kShortRepulsiveReach = 4.0;
// With a CB atom: repulsive values of residues more than 4 apart reach 8 A.
constexpr double kCBRepulsiveReach = 8.0;
constexpr int kNearSeparation = 4;
// Attractive values of different segments count only beyond 6 residues apart.
constexpr int kAttractiveMinSeparation = 7;
}  // namespace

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

double continuousRule(double e, double d, double coefficient) {
    if (e > 0.0 && d > kContinuousRepulsiveReach) return 0.0;
    if (e >= 0.0) return e;
    return e * coefficient;
}

double nonContinuousRule(double e, double d, bool eitherCB, int separation, double coefficient) {
    if (eitherCB) {
        if (e > 0.0 && d > kShortRepulsiveReach && separation <= kNearSeparation) return 0.0;
        if (e < 0.0 && separation < kAttractiveMinSeparation) return 0.0;
        if (e > 0.0 && d > kCBRepulsiveReach) return 0.0;
        return e;
    }
    if (d > kNonContinuousReach) return 0.0;
    if (e > 0.0 && d > kShortRepulsiveReach) return 0.0;
    if (e >= 0.0) return e;
    return separation < kAttractiveMinSeparation ? 0.0 : e * coefficient;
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

// "%.6g" of a float whose value lies from 1e-4 up to 1e6, where the
// notation is fixed: exact integer arithmetic instead of the general
// conversion, which a decoy's trace would otherwise call 400,000 times.
// Returns 0 for any other value (the caller then takes the general path).
std::size_t formatFixedFloat(char (&buffer)[kNumberBuffer], float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>((bits >> 23) & 0xff);
    if (biased == 0 || biased == 0xff) return 0;  // zero, subnormal, infinite, not a number
    // value = m 2^-k
    const std::uint64_t m = (bits & 0x7fffff) | 0x800000;
    const int k = 150 - biased;
    if (k < 1 || k > 63) return 0;
    static const std::uint64_t kPowers[11] = {1,      10,      100,      1000,      10000,     100000,
                                              1000000, 10000000, 100000000, 1000000000, 10000000000};
    // Find s with floor(|value| 10^s) in [10^5, 10^6): then the decimal
    // exponent is 5 - s.
    // log10 |value| from the binary exponent (1233 / 4096 ~ log10 2), to
    // within a step or two that the search below makes up.
    int s = 5 - (biased - 127) * 1233 / 4096;
    std::uint64_t scaled = 0, q = 0;
    for (int tries = 0;; ++tries) {
        if (s < 0 || s > 9 || tries > 4) return 0;
        scaled = m * kPowers[s];
        q = scaled >> k;
        if (q >= kPowers[6]) --s;
        else if (q < kPowers[5]) ++s;
        else break;
    }
    // Round the remainder to nearest, ties to even, as printf does on the exact value.
    const std::uint64_t remainder = scaled & ((std::uint64_t(1) << k) - 1), half = std::uint64_t(1) << (k - 1);
    if (remainder > half || (remainder == half && (q & 1))) ++q;
    if (q == kPowers[6]) {
        q = kPowers[5];
        --s;
    }
    const int exponent = 5 - s;
    if (exponent < -4 || exponent > 5) return 0;
    char digits[6];
    for (int d = 5; d >= 0; --d) {
        digits[d] = static_cast<char>('0' + q % 10);
        q /= 10;
    }
    std::size_t n = 0;
    if (bits >> 31) buffer[n++] = '-';
    int last = 5;  // trailing zeros of the fraction are dropped
    while (last > exponent && last > 0 && digits[last] == '0') --last;
    if (exponent >= 0) {
        for (int d = 0; d <= exponent; ++d) buffer[n++] = digits[d];
        if (last > exponent) {
            buffer[n++] = '.';
            for (int d = exponent + 1; d <= last; ++d) buffer[n++] = digits[d];
        }
    } else {
        buffer[n++] = '0';
        buffer[n++] = '.';
        for (int z = 0; z < -exponent - 1; ++z) buffer[n++] = '0';
        for (int d = 0; d <= last; ++d) buffer[n++] = digits[d];
    }
    return n;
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
        if (!residues[p].arrAtoms.empty()) {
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

void PairEnergies::write() const {
    // A chain numbered to 3,000 prints 30 MB, nearly all of it zeros: the
    // rows of placeholders are copied from one line of zeros.
    static const std::string kZero = "    0.0";
    const int n = residues_.size();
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
            for (int c = 0; c <= r - 2; ++c) {
                const double e = energy(c, r);
                if (e == 0.0 && !std::signbit(e))
                    out += kZero;
                else
                    appendFormatted(out, "%7.1f", e);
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

void writeErr(const std::string& text) { std::cerr.write(text.data(), static_cast<std::streamsize>(text.size())); }

}  // namespace dope_pw
