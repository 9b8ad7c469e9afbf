// Pieces the two DOPE-PW energies share: the table form ("dopePW_RAMA") and
// the pair-list form ("dopePW") read their tables with different bin rules
// but interpolate between bin centres alike, apply the same cut-off rules to
// a looked-up pair energy, and print the same residue-pair table inside the
// decoy's result line.  Also the text helpers their output goes through:
// every byte reaches std::cout / std::cerr in the order it was produced, so
// it interleaves correctly with the driver's own stream output (and tests
// capturing the streams see it).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "masked_choice.h"
#include "records.h"
#include "score_matrix.h"
#include "zeroed_cells.h"

namespace dope_pw {

// The eight tables of both forms, in their fixed index order.
constexpr int kTableCount = 8;
extern const char* const kTableNames[kTableCount];
enum TableIndex {
    kEEcont = 0,     // one segment, strand
    kHHcont = 1,     // one segment, helix
    kCCcont = 2,     // one segment, neither
    kEEapNcont = 3,  // different segments, antiparallel strand ladder
    kEEpNcont = 4,   // different segments, parallel strand ladder
    k0ANcont = 5,    // different segments, side-chain class 0
    k1ANcont = 6,    // different segments, side-chain class 1
    k2ANcont = 7,    // different segments, side-chain class 2
};

// Zero-filled doubles for the eight tables (read at random, one pair at a
// time: see ZeroedCells).  An empty buffer when the system refuses the
// memory, with a message on standard error: the energies are then 0.
ZeroedCells tableBuffer(std::size_t count);

// An atom's coordinates, copied once so that the pair loops read 24
// contiguous bytes instead of an ATOM each.
struct Point {
    double x, y, z;
};
inline Point pointOf(const ATOM& atom) { return {atom.x, atom.y, atom.z}; }
// BBQ::dist of two atoms, the same arithmetic, inlined into the pair loops.
inline double distance(const Point& a, const Point& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A ball holding a group of atoms (a residue's): an atom farther than
// reach + radius from its centre has no partner in the group within reach,
// which spares the pair loops most distances of a large decoy.
struct Ball {
    Point centre{0.0, 0.0, 0.0};
    double radius = -1.0;  // no atoms
    void cover(const std::vector<Point>& points);
    // True only when no point of the ball lies within `reach` of p (a
    // margin keeps rounding from hiding a pair at the limit).  Squares are
    // compared, without a root: the rounding of the squares is some 1e-14
    // A, far inside the margin (a 330-residue decoy tests some 100,000
    // atoms against residues, and the roots would be a twentieth of its
    // sweep).
    bool beyond(const Point& p, double reach) const {
        const double limit = reach + radius + 1e-6;
        const double dx = p.x - centre.x, dy = p.y - centre.y, dz = p.z - centre.z;
        return radius >= 0.0 && (limit < 0.0 || dx * dx + dy * dy + dz * dz > limit * limit);
    }
};

// 1 / width when width is a power of two (bins of 0.5 A over 15 A, of 1 A
// over 30 A), else 0.  Then d * (1 / width) is d / width bit for bit: both
// round the same exact quotient.  A multiplication instead of a division
// per located atom pair (some 200,000 a decoy).
inline double exactInverse(double width) {
    if (!(width > 0.0) || !std::isfinite(width)) return 0.0;
    int exponent = 0;
    if (std::frexp(width, &exponent) != 0.5) return 0.0;
    const double inverse = std::ldexp(1.0, 1 - exponent);
    return std::isfinite(inverse) && inverse > 0.0 ? inverse : 0.0;
}

// Bin of distance d in a table of `bins` bins of `width` = cutoff / bins:
// x = d / width - 0.5, k = x truncated toward zero, f = x - k.  False (no
// energy) unless 0 < d < cutoff and the table has bins.  k < 1 means d lies
// below the centre of bin 1.  `inverseWidth`: exactInverse(width).
inline bool binOfDistance(double d, double cutoff, double width, int bins, int& k, double& f,
                          double inverseWidth = 0.0) {
    if (bins <= 0 || !(d > 0.0) || !(d < cutoff)) return false;
    const double x = (inverseWidth != 0.0 ? d * inverseWidth : d / width) - 0.5;
    // d < cutoff keeps x below bins - 0.5; the test guards the int conversion.
    if (!(x < bins)) return false;
    k = static_cast<int>(x);
    f = x - k;
    return true;
}

// Value between the centres of bins k and k + 1 of `row` (k >= 0), f the
// fraction of the way to k + 1; the value past the last bin counts as 0.
inline double betweenBins(const double* row, int bins, int k, double f) {
    const double next = k + 1 < bins ? row[k + 1] : 0.0;
    return (1.0 - f) * row[k] + f * next;
}

// Reach of repulsive values in the tables of one segment and of ladders.
constexpr double kContinuousRepulsiveReach = 6.0;
// Pairs of different segments without a CB atom: nothing beyond this
// (whatever the table holds), and repulsive values only up to
// kShortRepulsiveReach.
constexpr double kNonContinuousReach = 10.0;
constexpr double kShortRepulsiveReach = 4.0;
// With a CB atom: repulsive values of residues more than 4 apart reach 8 A.
constexpr double kCBRepulsiveReach = 8.0;
constexpr int kNearSeparation = 4;
// Attractive values of different segments count only beyond 6 residues apart.
constexpr int kAttractiveMinSeparation = 7;

// The rules are applied to every located pair (inline: some 200,000 a
// decoy), without branches: tests of the energy's sign and of the distance
// follow no pattern from pair to pair, and as branches they mispredicted.
// Tables of one segment and of strand ladders: a repulsive value counts up to
// 6 A only; an attractive one is multiplied by `coefficient`.
inline double continuousRule(double e, double d, double coefficient) {
    const double kept = maskedChoice(e >= 0.0, e, e * coefficient);
    return maskedChoice((e > 0.0) & (d > kContinuousRepulsiveReach), 0.0, kept);
}

// Tables of pairs in different segments outside strand ladders.  With a CB
// atom in the pair: repulsive values count up to 4 A for residues at most 4
// apart and up to 8 A otherwise, attractive ones only beyond 6 residues
// apart and unscaled.  Without: nothing beyond 10 A, repulsive values up to
// 4 A, attractive ones only beyond 6 residues apart, times `coefficient`.
inline double nonContinuousRule(double e, double d, bool eitherCB, int separation, double coefficient) {
    const bool repulsive = e > 0.0, attractive = e < 0.0, near = separation < kAttractiveMinSeparation;
    const bool zeroWithCB = (repulsive & (d > kShortRepulsiveReach) & (separation <= kNearSeparation)) |
                            (attractive & near) | (repulsive & (d > kCBRepulsiveReach));
    // Not attractive here also takes a NaN energy, as e >= 0 fails for it.
    const bool zeroWithout = (d > kNonContinuousReach) | (repulsive & (d > kShortRepulsiveReach)) |
                             (!(e >= 0.0) & near);
    const bool zero = (eitherCB & zeroWithCB) | (!eitherCB & zeroWithout);
    return maskedChoice(zero, 0.0, maskedChoice(eitherCB | (e >= 0.0), e, e * coefficient));
}

// printf-style formatting appended to `out` (any length).
void appendFormatted(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Numbers as a default-formatted stream writes them (6 significant digits,
// "%g" style), without the cost of a stream per number.
void appendNumber(std::string& out, double value);
void appendNumber(std::string& out, float value);
// The same digits into `buffer`; returns their count.
constexpr std::size_t kNumberBuffer = 48;
std::size_t formatNumber(char (&buffer)[kNumberBuffer], float value);
// A number's text as the bytes of two words in reading order (little-endian).
struct NumberText {
    std::uint64_t low = 0, high = 0;  // at most twelve bytes with a sign
    std::size_t length = 0;
    void prependMinus() {
        high = high << 8 | low >> 56;
        low = low << 8 | '-';
        ++length;
    }
};
// The tables of positiveNumberText.
namespace number_text {

// "%.6g" of a float whose value lies from 1e-4 up to 1e6, where the
// notation is fixed, without the general conversion, which a 330-residue
// decoy's trace calls some 300,000 times (the general conversion would
// take a fifth of the energy's time).
//
// value = m 2^-k with m < 2^24.  Six significant digits are q = value 10^s
// rounded, for the s that puts value 10^s in [10^5, 10^6).  Here s <= 10,
// and value 10^s = m 5^s 2^(s - k) with m 5^s < 2^48: the product of the
// value and 10^s in double precision is exact, and adding 2^52 to it
// rounds it to an integer as printf rounds the exact value (to nearest,
// ties to even, in the default rounding mode).  Exact integer arithmetic
// (the product m 10^s, a shift and a remainder test) does the same in
// twice the instructions, and a branch on the digits would mispredict.
inline constexpr int kFixedMinBiased = 113;  // 2^-14 = 6.1e-5
inline constexpr int kFixedMaxBiased = 146;  // 2^19 = 524,288; 2^20 exceeds 10^6
inline constexpr std::uint64_t kPowers[12] = {1,         10,         100,         1000,         10000,      100000,
                                       1000000,   10000000,   100000000,   1000000000,   10000000000, 100000000000};

// For each binary exponent of the fixed range, the s of its smallest value
// 2^e and the powers 10^s and 10^(s - 1): value 10^s lies in [10^5, 2 10^6),
// and when it rounds to 10^6 or more, value 10^(s - 1) gives the digits.
struct DecimalScales {
    struct Binade {
        double larger = 0.0, smaller = 0.0;  // 10^s and 10^(s - 1) (0 for s = 0)
        int s = 0;
    };
    Binade binade[kFixedMaxBiased - kFixedMinBiased + 1];
    constexpr DecimalScales() : binade() {
        for (int biased = kFixedMinBiased; biased <= kFixedMaxBiased; ++biased) {
            // The largest D with 10^D <= 2^e, e = biased - 127, by exact
            // integer comparison; s = 5 - D.
            const int e = biased - 127;
            int d = -6;
            while (true) {
                const int next = d + 1;
                bool fits = false;  // 10^next <= 2^e
                if (next >= 0 && e >= 0) fits = kPowers[next] <= (std::uint64_t(1) << e);
                else if (next < 0 && e < 0) fits = kPowers[-next] >= (std::uint64_t(1) << -e);
                else fits = next < 0;  // 10^next < 1 <= 2^e
                if (!fits) break;
                d = next;
            }
            Binade& b = binade[biased - kFixedMinBiased];
            b.s = 5 - d;
            b.larger = static_cast<double>(kPowers[b.s]);
            b.smaller = b.s > 0 ? static_cast<double>(kPowers[b.s - 1]) : 0.0;
        }
    }
};
inline constexpr DecimalScales kScales;

// y rounded to an integer, ties to even, for 0 <= y < 2^52: y + 2^52 keeps
// no fraction bits.
inline std::uint64_t roundedToInteger(double y) {
    const double shifted = y + 0x1p52;
    std::uint64_t bits = 0;
    std::memcpy(&bits, &shifted, sizeof bits);
    return bits - 0x4330000000000000;  // the bits of 2^52
}

// For 0..999: its three decimal digits as characters in the low three
// bytes (first digit lowest, so that the bytes lie in reading order in
// memory), and the count of its trailing zero digits in the top byte.
struct DigitGroups {
    std::uint32_t group[1000];
    constexpr DigitGroups() : group() {
        for (unsigned v = 0; v < 1000; ++v) {
            const unsigned zeros = v == 0 ? 3 : v % 100 == 0 ? 2 : v % 10 == 0 ? 1 : 0;
            group[v] = ('0' + v / 100) | ('0' + v / 10 % 10) << 8 | ('0' + v % 10) << 16 | zeros << 24;
        }
    }
};
inline constexpr DigitGroups kDigitGroups;

}  // namespace number_text

// formatNumber's digits of a positive float, for the values from 1e-4 up
// to 1e6 that print in fixed notation; false for any other value.  Built
// in registers: the trace stores them straight into its text (a copy of
// digits just written to memory would wait on those stores, a third of the
// trace's time).  Inline, so that the pair trace's six numbers overlap;
// forced, as the compiler keeps it apart otherwise, and the text then goes
// through memory: the pair trace's reads of it, wider than the stores, wait
// for them to complete (two fifths of the time of the trace's vectors).
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline bool positiveNumberText(float value, NumberText& text) {
    using namespace number_text;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ && defined(__FLT_EVAL_METHOD__) && \
    __FLT_EVAL_METHOD__ == 0
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    const int biased = static_cast<int>(bits >> 23);  // the sign bit is clear
    if (biased < kFixedMinBiased || biased > kFixedMaxBiased) return false;
    const DecimalScales::Binade& binade = kScales.binade[biased - kFixedMinBiased];
    // Both candidates at once, one selected: whether value 10^s rounds to
    // 10^6 depends on the digits, and a branch on it would mispredict.
    const double v = value;
    const std::uint64_t larger = roundedToInteger(v * binade.larger), smaller = roundedToInteger(v * binade.smaller);
    const std::uint64_t over = larger >= kPowers[6] ? 1 : 0;
    // A mask, not a conditional: the compiler makes that a branch again.
    const std::uint64_t q = larger ^ ((larger ^ smaller) & (0 - over));
    const int exponent = 5 - binade.s + static_cast<int>(over);  // of the leading digit
    // 10^6 and above (s = 0 and over) and below 10^-4: exponent notation.
    if (exponent < -4 || exponent > 5) return false;
    // The six digits in the low six bytes of `digits`, in reading order; the
    // last one that prints is the last non-zero one (q >= 10^5, so the
    // first digit is never zero).
    // q < 10^6 fits 32 bits, whose division by 1000 the compiler does in a
    // narrower multiplication than that of a 64-bit q.
    const std::uint32_t q32 = static_cast<std::uint32_t>(q), thousands = q32 / 1000;
    const std::uint32_t high = kDigitGroups.group[thousands], low = kDigitGroups.group[q32 - 1000 * thousands];
    const std::uint64_t digits = (high & 0xffffff) | std::uint64_t(low & 0xffffff) << 24;
    const int lowZeros = static_cast<int>(low >> 24);
    const int last = 5 - (lowZeros == 3 ? 3 + static_cast<int>(high >> 24) : lowZeros);
    if (exponent >= 0) {
        // Integer digits 0..exponent, then '.' and the fraction digits up to
        // `last` when there are any: at most seven bytes.
        const int shift = 8 * (exponent + 1);
        text.low = (digits & ((std::uint64_t(1) << shift) - 1)) | std::uint64_t('.') << shift |
                   (digits >> shift) << (shift + 8);
        text.high = 0;
        text.length = static_cast<std::size_t>(last > exponent ? last + 2 : exponent + 1);
        return true;
    }
    // "0." and -exponent - 1 zeros before the digits: at most eleven bytes.
    constexpr std::uint64_t kZeroPoint = 0x3030303030302e30;  // "0.000000"
    const int shift = 8 * (1 - exponent);  // 16..40
    text.low = (kZeroPoint & ((std::uint64_t(1) << shift) - 1)) | digits << shift;
    text.high = digits >> (64 - shift);
    text.length = static_cast<std::size_t>(1 - exponent + last + 1);
    return true;
#else
    (void)value;
    (void)text;
    return false;  // the digit bytes above assume little-endian order, the rounding double arithmetic
#endif
}
// printf's "%7.1f" of `value` (the cells of the residue-pair table).
void appendFixedTenths(std::string& out, double value);

// The positions of a residue vector that hold a residue, not a gap
// placeholder (RESIDUE::isPlaceholder), numbered 0, 1, 2, ... in order.
// Placeholders (thousands of them before a ligand numbered far beyond the
// chain, as some PDB files carry) take part in no pair, so the per-pair
// state of the DOPE-PW energies is kept for occupied residues only, and a
// chain whose numbering runs to 3,000 costs what its real residues do.  A
// residue a reader stored without atoms (a "plain" or "simple" residue whose
// atom lines were all unusable) is occupied: it is a residue of the chain,
// traced like any other, whose frame has no position, so it sets no flag and
// scores no pair.
class OccupiedResidues {
public:
    void assign(const std::vector<RESIDUE>& residues);
    // n positions, every one occupied.
    void assignAll(int n);
    // Positions, placeholders included.
    int size() const { return static_cast<int>(compact_.size()); }
    // Occupied positions.
    int count() const { return static_cast<int>(positions_.size()); }
    // Number of an occupied position; -1 for a placeholder or outside 0..size() - 1.
    int compactOf(int position) const {
        return position >= 0 && position < size() ? compact_[static_cast<std::size_t>(position)] : -1;
    }
    // The occupied positions, ascending.
    const std::vector<int>& positions() const { return positions_; }

private:
    std::vector<int> compact_;
    std::vector<int> positions_;
};

// Residue-pair energies of a chain: a matrix named "dopePW" over the occupied
// residues (its resize message for an empty chain goes to standard error).
class PairEnergies {
public:
    explicit PairEnergies(const OccupiedResidues& residues);
    // Cell of positions i < j, both occupied.
    double& at(int i, int j) {
        return matrix_.data[static_cast<std::size_t>(residues_.compactOf(i)) * residues_.count() +
                            residues_.compactOf(j)];
    }
    double energy(int i, int j) const;

    // Writes the residue-pair table on standard output:
    //   "> pairwise energies of DOPE-PW: target length=N", then ">    " and
    //   the residue numbers 1..N in "%7d", then for every residue r + 1 from 3
    //   to N "> %3d" and the energies of residues 1..r - 1 with it in "%7.1f".
    // N counts placeholders: residues are numbered by vector position.
    void write() const;

private:
    const OccupiedResidues& residues_;
    ScoreMatrix matrix_;
};

// A text built at its end into room asked for ahead and cut to what was
// written, with no fill of that room: the pair trace of dopePW_RAMA asks
// for some 800 bytes per residue pair and writes some 500, and
// std::string::resize would zero the 800 first (a sixth of the trace's
// instructions, 50,000 pairs per decoy).
class TextBuffer {
public:
    // Room for `length` bytes after the text, valid until the next call
    // that adds text.
    char* room(std::size_t length) {
        if (length > capacity_ - size_) grow(length);
        return data_.get() + size_;
    }
    // The text now ends at `end`, inside the room last asked for.
    void setEnd(const char* end) { size_ = static_cast<std::size_t>(end - data_.get()); }
    void append(const char* text, std::size_t length) {
        if (length == 0) return;
        std::memcpy(room(length), text, length);
        size_ += length;
    }
    void append(const std::string& text) { append(text.data(), text.size()); }
    const char* data() const { return data_.get(); }
    std::size_t size() const { return size_; }
    void clear() { size_ = 0; }
    // Removes the first `length` bytes.
    void eraseFront(std::size_t length);

private:
    void grow(std::size_t length);

    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0, capacity_ = 0;
};

// Writes through std::cout / std::cerr, so that the bytes land in order
// with the driver's stream output.  Long texts (a trace of 30 MB) go out in
// pieces of kWritePiece bytes: much larger writes cost several times more
// system time per byte, and the buffer stays small.
constexpr std::size_t kWritePiece = std::size_t(64) << 10;
void writeOut(const std::string& text);
void writeErr(const TextBuffer& text);

// For a long text written piece by piece to standard error (the trace of
// dopePW_RAMA, 27 MB per 330-residue decoy): writes the front of `text` and
// removes it, keeping back a tail shorter than a page when standard error
// is a file, so that the write ends on a page boundary of the file.  Sent
// to a file, 27 MB in pieces of about 64 KB at any offset costs twice the
// system time of whole pages in pieces of 256 KB: a page that two writes
// share is looked up and zeroed twice.  Ending every write on a multiple
// of 256 KB instead (so that the page cache can use larger blocks) takes
// more system time over the whole benchmark set, 4.3 to 5.0 s against 1.4
// to 3.1 s.
constexpr std::size_t kPagedWritePiece = std::size_t(256) << 10;
void writeErrPages(TextBuffer& text);

}  // namespace dope_pw
