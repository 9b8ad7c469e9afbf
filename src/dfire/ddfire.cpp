#include "ddfire.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "config_file.h"
#include "dfire_text.h"
#include "text_lines.h"
#include "tokenizer.h"
#include "vund_molecule.h"

using vund::DataError;
using vund::LineReader;
using vund::strprintf;

// The three tables of a full set take 17 MB on huge pages (see
// huge_page_table.h); in 4 KB pages their first touch would cost some 4,000
// page faults, about a third of the start-up time on the virtual machine we
// measured.  The memory comes zeroed: nothing is written here, and pages no
// data file fills are never touched (4 MB less at the peak).
dDFIRETables::dDFIRETables()
    : iskind(kKinds, 0),
      ispolar(kKinds, 0),
      edfire(dfire_bins::kDistanceEntries),
      edfire_av(dfire_bins::kAtomVectorEntries),
      edfire_vv(dfire_bins::kVectorVectorEntries) {}

void dDFIRETables::clear() {
    std::fill(iskind.begin(), iskind.end(), 0);
    std::fill(ispolar.begin(), ispolar.end(), 0);
    // Given back to the system rather than written (see rezeroMapped).
    edfire.rezero();
    edfire_av.rezero();
    edfire_vv.rezero();
}

namespace {

constexpr std::array<bool, 256> blankTable() {
    std::array<bool, 256> t{};
    t[' '] = t['\t'] = t['\n'] = t['\r'] = t['\v'] = t['\f'] = true;
    return t;
}
constexpr std::array<bool, 256> kBlanks = blankTable();

}  // namespace

// The count lines of "dfire.1": whitespace-separated numbers, read as atof
// and atoi read them (a token that is no number counts, as 0).  The file of
// a full table holds some four million numbers on lines of a thousand, so
// the tokens of a line go straight to where they are used: no per-token
// vector growth, and a count-only scan for lines whose values are not used.
class dDFIRE::CountReader {
public:
    CountReader(std::istream& in, const std::string& source) : lines(in, source) {}

    // The next line, which the file must have.
    const std::string& require() {
        if (!lines.next()) lines.fail("unexpected end of file");
        return lines.line();
    }

    // The numbers of the current line: onNumber(index, value) for each; their count.
    template <typename F>
    int numbers(F onNumber) const {
        return forEachToken([&](int k, const char* token, bool plain, long long v) {
            onNumber(k, plain ? static_cast<double>(v) : std::strtod(token, nullptr));
        });
    }

    // The integers of the current line into `values` (grown as needed, never
    // shrunk: its size is not the count); their count.  Reused from line to
    // line, it grows on the first line only.
    int integers(std::vector<int>& values) const {
        int* out = values.data();
        std::size_t room = values.size();
        return forEachToken([&](int k, const char* token, bool plain, long long v) {
            if (static_cast<std::size_t>(k) == room) {
                values.resize(2 * room + 64);
                out = values.data();
                room = values.size();
            }
            if (!plain) v = std::strtoll(token, nullptr, 10);
            out[k] = static_cast<int>(std::max<long long>(INT_MIN, std::min<long long>(INT_MAX, v)));
        });
    }

    // The number of tokens of the current line, for lines that are only
    // checked for their length.
    int count() const {
        return forEachToken([](int, const char*, bool, long long) {});
    }

    LineReader lines;

private:
    // The blanks of the C locale, which strtod also skips.
    static bool blank(unsigned char c) { return kBlanks[c]; }

    // Calls onToken(index, start, plain, value) for each blank-separated
    // token and returns their count; `plain` when the token is an optional
    // sign and at most 18 digits, whose value is then `value` (anything else
    // is left to strtod or strtoll).  One pass over the line; the single
    // space between numbers and a token of digits are tested first, as
    // nearly every character of the file is one of these.
    template <typename F>
    int forEachToken(F onToken) const {
        const unsigned char* p = reinterpret_cast<const unsigned char*>(lines.line().c_str());
        int k = 0;
        while (true) {
            const unsigned char c = *p;
            if (c == ' ') {
                ++p;
                continue;
            }
            const unsigned char* start = p;
            bool negative = false;
            if (static_cast<unsigned>(c - '0') >= 10) {
                if (c == '\0') return k;
                if (blank(c)) {
                    ++p;
                    continue;
                }
                if (c == '-' || c == '+') {
                    negative = c == '-';
                    ++p;
                }
            }
            // Unsigned, so that a long run of digits wraps instead of
            // overflowing; more than 18 digits may not fit a long long and
            // go to strtod or strtoll.
            const unsigned char* digits = p;
            unsigned long long v = 0;
            unsigned d;
            while ((d = static_cast<unsigned>(*p) - '0') < 10) {
                v = v * 10 + d;
                ++p;
            }
            const std::ptrdiff_t length = p - digits;
            if (length > 0 && length <= 18 && (*p == ' ' || *p == '\0' || blank(*p))) {
                const long long value = static_cast<long long>(v);
                onToken(k++, reinterpret_cast<const char*>(start), true, negative ? -value : value);
                continue;
            }
            while (*p != '\0' && !blank(*p)) ++p;
            onToken(k++, reinterpret_cast<const char*>(start), false, 0LL);
        }
    }
};

namespace {

// An integer field as sscanf("%d") reads it: leading blanks, optional sign,
// at least one digit; false when there is none.
bool readIntField(const std::string& text, int& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const long v = std::strtol(begin, &end, 10);
    if (end == begin) return false;
    value = static_cast<int>(std::max<long>(INT_MIN, std::min<long>(INT_MAX, v)));
    return true;
}

}  // namespace

void dDFIRE::Init(bool symmetriseCounts, bool readOrientation) {
    symmetrise = symmetriseCounts;
    withOrientation = readOrientation;
    tables.clear();
    nkind = npolar = nplane = 0;
    planes.clear();
    rdpolar();
    initEobs();
    ReadConfigFile(dataDir + "dDFIRE.cfg");
}

void dDFIRE::rdpolar() {
    const std::string path = dataDir + "amino.dat";
    vund::diagnostics() << strprintf("Init dDFIRE: reading %s\n", path.c_str());
    vund::ensureTopology();
    std::ifstream in(path.c_str());
    if (!in) {
        vund::diagnostics() << strprintf("Warning, Fail to open file: %s\n", path.c_str());
        return;
    }
    try {
        readAminoData(in, path);
    } catch (const DataError& e) {
        vund::die("%s", e.what());
    }
    vund::diagnostics() << strprintf("nkind: %d; npolar: %d; nplane: %d\n", nkind, npolar, nplane);
}

void dDFIRE::readAminoData(std::istream& in, const std::string& source) {
    vund::ensureTopology();
    nkind = npolar = nplane = 0;
    planes.clear();
    LineReader lines(in, source);
    lines.next();  // the title line
    while (lines.next()) {
        const std::string& line = lines.line();
        if (vund::startsWith(line, "END")) break;
        if (!vund::startsWith(line, "ATOM ")) continue;
        std::istringstream fields(line.substr(4));
        std::string residue, atom, newKindField, polarField;
        fields >> residue >> atom >> newKindField >> polarField;
        int newKind = 0, polarFlag = 0;
        if (!readIntField(newKindField, newKind) || !readIntField(polarField, polarFlag)) {
            vund::diagnostics() << strprintf("Warning, %s: line %d: incomplete atom record skipped\n", source.c_str(),
                                   lines.number());
            continue;
        }
        const int type = vund::defineAtype(residue, atom);
        if (type < 0 || type >= dDFIRETables::kKinds) continue;
        // A record that continues a kind before the file has started one
        // would get kind -1, which no table can index: it starts one.
        if (newKind != 0 && nkind == 0) {
            vund::diagnostics() << strprintf("Warning, %s: line %d: %s %s continues a kind before any kind exists; "
                                   "it starts a new kind\n",
                                   source.c_str(), lines.number(), residue.c_str(), atom.c_str());
            newKind = 0;
        }
        if (newKind == 0) {
            if (nkind == dDFIRETables::kKinds)
                lines.fail(strprintf("more than %d atom kinds", dDFIRETables::kKinds));
            ++nkind;
            if (polarFlag > 0) {
                if (npolar == dDFIRETables::kPolarTypes)
                    lines.fail(strprintf("more than %d polar types", dDFIRETables::kPolarTypes));
                ++npolar;
            }
        }
        tables.iskind[static_cast<std::size_t>(type)] = nkind - 1;
        tables.ispolar[static_cast<std::size_t>(type)] = polarFlag < 1 ? -1 : npolar - 1;
    }
    bool warnedPlanes = false;
    while (lines.next()) {
        const std::string& line = lines.line();
        if (vund::startsWith(line, "END")) break;
        if (!vund::startsWith(line, "PLN ")) continue;
        if (nplane == kMaxPlanes) {
            if (!warnedPlanes)
                vund::diagnostics() << strprintf("Warning, %s: line %d: more than %d planes; the rest are ignored\n",
                                       source.c_str(), lines.number(), kMaxPlanes);
            warnedPlanes = true;
            continue;
        }
        std::istringstream fields(line.substr(4));
        std::array<std::string, 4> plane;
        for (std::string& name : plane) fields >> name;
        planes.push_back(plane);
        ++nplane;
    }
}

void dDFIRE::initEobs() {
    const std::string path = dataDir + "dfire.1";
    // The 11 MB of a full table in 256 KB reads instead of the stream's
    // default 8 KB: some 1,400 system calls fewer at start-up.  The buffer
    // must be set before the file is opened and outlive the stream.
    std::vector<char> buffer(std::size_t(256) << 10);
    std::ifstream in;
    in.rdbuf()->pubsetbuf(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    in.open(path.c_str());
    if (!in) {
        vund::diagnostics() << strprintf("Warning, Fail to open file: %s\n", path.c_str());
        return;
    }
    vund::diagnostics() << path + "\n";
    try {
        readPairCounts(in, path);
    } catch (const DataError& e) {
        vund::die("%s", e.what());
    }
}

float dDFIRE::pairEnergy(double count, double reference, double idealGas) const {
    const double e = -energyScale * std::log(count / (idealGas * reference));
    return static_cast<float>(std::min(e, energyCap));
}

void dDFIRE::readPairCounts(std::istream& in, const std::string& source) {
    const int bins = dDFIRETables::kDistanceBins;
    const std::size_t n = static_cast<std::size_t>(nkind);
    // The counts wait in the distance table itself, in the cells their
    // energies will take, as floats while each is exactly a float (counts
    // of a real table are integers far below 2^24): a separate table of
    // doubles would be 6.7 MB more memory to map and zero at start-up.  The
    // first count that is not exactly a float moves them all to `wide`.
    float* narrow = tables.edfire.data();
    std::vector<double> wide;  // [(a * nkind + c) * 30 + b]
    const auto cellOf = [](std::size_t a, std::size_t c, int b) {
        return dfire_bins::distanceIndex(a, c, static_cast<std::size_t>(b));
    };
    const auto wideOf = [&](std::size_t a, std::size_t c, int b) { return (a * n + c) * bins + static_cast<std::size_t>(b); };
    const auto store = [&](std::size_t a, std::size_t c, int b, double v) {
        // In range first: converting a larger double to float is undefined.
        const bool exact = (std::fabs(v) <= FLT_MAX && static_cast<double>(static_cast<float>(v)) == v) ||
                           std::isinf(v) || v != v;
        if (!exact && wide.empty()) {
            wide.assign(n * n * bins, 0.0);
            for (std::size_t i = 0; i < n; ++i)
                for (std::size_t k = 0; k < n; ++k)
                    for (int t = 0; t < bins; ++t) wide[wideOf(i, k, t)] = narrow[cellOf(i, k, t)];
        }
        if (wide.empty()) narrow[cellOf(a, c, b)] = static_cast<float>(v);
        else wide[wideOf(a, c, b)] = v;
    };
    const auto count = [&](std::size_t a, std::size_t c, int b) {
        return wide.empty() ? static_cast<double>(narrow[cellOf(a, c, b)]) : wide[wideOf(a, c, b)];
    };
    CountReader reader(in, source);
    try {
        for (int b = 0; b < bins; ++b) {
            const std::string& header = reader.require();
            if (header.find(':') == std::string::npos) throw DataError("Error, " + reader.lines.asRead() + "\n");
            for (std::size_t a = 0; a < n; ++a) {
                reader.require();
                const int found = reader.numbers([&](int c, double v) {
                    if (c < nkind) store(a, static_cast<std::size_t>(c), b, v);
                });
                if (found != nkind) vund::diagnostics() << "Nobs:" + reader.lines.asRead() + "\n";
                for (std::size_t c = static_cast<std::size_t>(std::max(found, 0)); c < n; ++c) store(a, c, b, 0.0);
            }
        }
        // Totals per bin: checked for their length, not used.
        reader.require();
        for (int b = 0; b < bins; ++b) {
            reader.require();
            if (reader.count() != nkind) vund::diagnostics() << "Nobs0:" + reader.lines.asRead() + "\n";
        }
    } catch (const DataError&) {
        // No counts are left where energies are read.
        for (std::size_t a = 0; a < n; ++a)
            for (std::size_t c = 0; c < n; ++c) std::fill_n(narrow + cellOf(a, c, 0), bins, 0.0f);
        throw;
    }

    // Ideal-gas share of each bin against the reference bin, (r / r29)^1.61.
    double idealGas[dDFIRETables::kDistanceBins];
    for (int b = 0; b < bins; ++b) idealGas[b] = std::pow(bin2r(b) / bin2r(bins - 1), 1.61);
    bool warnedReference = false;
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t c = 0; c < n; ++c) {
            // Symmetrised, kinds a c and c a both count the sum of the two
            // orders: worked out once, at the first of them, before its
            // energies replace the counts of a c.
            if (symmetrise && c < a) continue;
            double cell[dDFIRETables::kDistanceBins];
            for (int b = 0; b < bins; ++b) cell[b] = count(a, c, b);
            if (symmetrise && c != a)
                for (int b = 0; b < bins; ++b) cell[b] = cell[b] + count(c, a, b);
            const double reference = cell[bins - 1];
            for (int b = 0; b < bins; ++b) {
                float& e = tables.distance(static_cast<int>(a), static_cast<int>(c), b);
                if (cell[b] == 0.0) {
                    e = static_cast<float>(energyCap);
                } else if (!(reference > 0.0) || !(cell[b] > 0.0)) {
                    // No statistics to compare with: a bin-29 count of 0
                    // would give minus infinity and swamp every total.
                    if (!warnedReference)
                        vund::diagnostics() << strprintf("Warning, %s: kinds %d %d have no positive bin-29 count; "
                                               "such pairs get the cap %g\n",
                                               source.c_str(), static_cast<int>(a), static_cast<int>(c), energyCap);
                    warnedReference = true;
                    e = static_cast<float>(energyCap);
                } else {
                    e = pairEnergy(cell[b], reference, idealGas[b]);
                }
            }
            if (symmetrise && c != a)
                for (int b = 0; b < bins; ++b)
                    tables.distance(static_cast<int>(c), static_cast<int>(a), b) =
                        tables.distance(static_cast<int>(a), static_cast<int>(c), b);
        }

    if (!withOrientation) return;
    reader.require();
    initEag(reader, nkind, npolar, "av", tables.edfire_av.data(),
            [](int p, int c, int b, int t) { return dDFIRETables::avIndex(p, c, b, t); });
    reader.require();
    initEag(reader, npolar, npolar, "vv", tables.edfire_vv.data(),
            [](int p, int q, int b, int t) { return dDFIRETables::vvIndex(p, q, b, t); });
}

void dDFIRE::initEag1(int n, double* v) const {
    double sum = 0.0;
    for (int t = 0; t < n; ++t) sum += v[t];
    const double mean = sum / n;
    for (int t = 0; t < n; ++t) {
        const double ratio = v[t] / mean;
        v[t] = (v[t] <= 0.0 || !(ratio > 0.0)) ? energyCap : std::min(-energyScale * std::log(ratio), energyCap);
    }
}

template <class Index>
void dDFIRE::initEag(CountReader& reader, int groups, int lines, const std::string& tag, float* table, Index index) {
    // A symmetric block takes its lower triangle (c <= p) and mirrors it;
    // the entries above the diagonal are not used.
    const bool symmetric = tag == "vv" || tag == "pp1";
    const int bins = dDFIRETables::kDistanceBins;
    const int angles = dDFIRETables::kAngleBins;
    // A cell's six angle bins lie next to each other.
    static_assert(dfire_bins::AtomVectorStrides::kAngle == 1 && dfire_bins::VectorVectorStrides::kAngle == 1);
    auto cell = [&](int p, int c, int b) { return table + index(p, c, b, 0); };
    std::vector<int> values;
    for (int b = 0; b < bins; ++b) {
        reader.require();  // the bin's header
        for (int p = 0; p < lines; ++p) {
            reader.require();
            const int found = reader.integers(values);
            if (found != groups * angles)
                reader.lines.fail(countOf(found, "integer") + strprintf(" where %d are expected", groups * angles));
            for (int c = 0; c < groups && (!symmetric || c <= p); ++c) {
                double v[dDFIRETables::kAngleBins];
                for (int t = 0; t < angles; ++t) v[t] = values[static_cast<std::size_t>(c) * angles + t];
                initEag1(angles, v);
                float* target = cell(p, c, b);
                for (int t = 0; t < angles; ++t) target[t] = static_cast<float>(std::min(v[t], orientationCap));
                if (symmetric) std::copy(target, target + angles, cell(c, p, b));
            }
        }
    }
}

void dDFIRE::ReadConfigFile(const std::string& path) {
    std::ifstream in(path.c_str());
    if (!in) return;
    readConfig(in);
}

void dDFIRE::readConfig(std::istream& in) {
    // Keys exact and untrimmed: "P_COEFFICIENT =1" sets nothing.
    ConfigReadOptions options;
    options.trimKeyAndValue = false;
    options.skipComments = true;
    readKeyValueSettings(
        in,
        [&](const std::string& key, const std::string& value) {
            if (key == "P_COEFFICIENT") pCoefficient = parseDoublePrefix(value);
            else if (key == "Q_COEFFICIENT") qCoefficient = parseDoublePrefix(value);
            else if (key == "PQ_COEFFICIENT") pqCoefficient = parseDoublePrefix(value);
        },
        options);
}
