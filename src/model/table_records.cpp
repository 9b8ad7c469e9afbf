#include "table_records.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "text_lines.h"

namespace {

bool isSeparator(char c) {
    // One test for the common characters: no separator lies above ' '.
    return static_cast<unsigned char>(c) <= ' ' &&
           (c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r');
}

// The plain decimals the tables are made of ("-0.42", "3.00", "0"), read
// without strtod: a full set of DopeX tables holds some seven million of
// them, and strtod would take a third of the start-up.  A mantissa of at
// most 2^53 over a power of ten of at most 10^22 are both exact doubles, so
// their one correctly rounded quotient is the very double strtod returns.
// False (value untouched) for anything else: an exponent, too many digits,
// no digit, another character; the caller then asks strtod.
bool parsePlainDecimal(const std::string& text, double& value) {
    constexpr std::uint64_t kExactMantissa = std::uint64_t{1} << 53;
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    const char* c = text.data();
    const char* const end = c + text.size();
    bool negative = false;
    if (c != end && (*c == '-' || *c == '+')) negative = *c++ == '-';
    std::uint64_t mantissa = 0;
    int digits = 0, fractionDigits = 0;
    bool point = false;
    for (; c != end; ++c) {
        if (*c >= '0' && *c <= '9') {
            // 19 digits cannot overflow 64 bits; larger mantissas go to strtod.
            if (++digits > 19) return false;
            mantissa = mantissa * 10 + static_cast<std::uint64_t>(*c - '0');
            if (point) ++fractionDigits;
        } else if (*c == '.' && !point) {
            point = true;
        } else {
            return false;
        }
    }
    if (digits == 0 || mantissa > kExactMantissa || fractionDigits > 22) return false;
    const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
    value = negative ? -magnitude : magnitude;
    return true;
}

// A number as the tables write one: digits, sign, point and exponent only
// (so no hexadecimal, "inf" or "nan"), read whole, and finite: one 1e999 in
// a table would turn every energy it reaches into inf.
bool parseNumber(const std::string& text, double& value) {
    if (parsePlainDecimal(text, value)) return true;
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// A code as the coded tables write one: an integer of the int range
// with one optional sign, read whole ("3.0", "1e1" and "+-3" are no codes;
// from_chars takes a '-' of its own, so a '+' must not come before it).
bool parseCode(const std::string& text, int& code) {
    const char* first = text.data();
    const char* const last = first + text.size();
    if (first != last && *first == '+') {
        ++first;
        if (first == last || *first == '-') return false;
    }
    if (first == last || *first == '+') return false;
    const std::from_chars_result r = std::from_chars(first, last, code);
    return r.ec == std::errc() && r.ptr == last;
}

// A token as a warning shows it: a stray megabyte of text stays one line.
std::string shown(const std::string& text) {
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

}  // namespace

TableRecordReader::TableRecordReader(std::istream& in, std::string source, int nameCount, int valueCount, Keys keys)
    : in_(in),
      source_(std::move(source)),
      nameCount_(nameCount > 0 ? nameCount : 1),
      valueCount_(valueCount > 0 ? valueCount : 0),
      keys_(keys) {}

void TableRecordReader::popFront() {
    if (++head_ < ahead_.size()) return;
    ahead_.clear();
    head_ = 0;
}

bool TableRecordReader::readLine() {
    // The tokens taken already are dropped before a line adds more, so the
    // queue holds no more than a line or two of the table.
    if (head_ > 0) {
        ahead_.erase(ahead_.begin(), ahead_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    while (getTextLine(in_, line_)) {
        ++lineNumber_;
        bool first = true;
        const std::size_t n = line_.size();
        std::size_t i = 0;
        while (true) {
            while (i < n && isSeparator(line_[i])) ++i;
            if (i >= n) break;
            std::size_t j = i;
            while (j < n && !isSeparator(line_[j])) ++j;
            // Made in place: a full set of DopeX tables is seven million
            // tokens, and moving or assigning each one in would cost a
            // tenth of the start-up.
            Token& token = ahead_.emplace_back(line_.data() + i, j - i, lineNumber_, first);
            token.numeric = parseNumber(token.text, token.value);
            first = false;
            i = j;
        }
        if (!first) return true;
    }
    return false;
}

const TableRecordReader::Token* TableRecordReader::peek(std::size_t k) {
    while (ahead_.size() - head_ <= k)
        if (!readLine()) return nullptr;
    return &ahead_[head_ + k];
}

bool TableRecordReader::take(Token& token) {
    if (!peek(0)) return false;
    token = std::move(ahead_[head_]);
    popFront();
    return true;
}

long TableRecordReader::skipNumbers() {
    long skipped = 0;
    for (const Token* t = peek(0); t && t->numeric; t = peek(0)) {
        popFront();
        ++skipped;
    }
    return skipped;
}

bool TableRecordReader::recordStartsAt(std::size_t k) {
    for (int i = 0; i < nameCount_; ++i) {
        const Token* t = peek(k + static_cast<std::size_t>(i));
        if (!t || t->numeric) return false;
    }
    if (valueCount_ == 0) return true;
    const Token* value = peek(k + static_cast<std::size_t>(nameCount_));
    return !value || value->numeric;
}

void TableRecordReader::skipToRecordStart() {
    while (peek(0) && !recordStartsAt(0)) popFront();
}

void TableRecordReader::reportBadRecord(const TableRecord& record, const std::string& what) {
    if (++badRecords_ > kMaxReportedRecords) return;
    std::cerr << "WARNING: " << source_ << ": line " << record.line << ": record " << record.number << ": " << what
              << "; record skipped" << std::endl;
}

void TableRecordReader::noteWrongLength(const TableRecord& record, long values) {
    if (wrongLengthRecords_++ > 0) return;
    firstWrongLine_ = record.line;
    firstWrongRecord_ = record.number;
    firstWrongValues_ = values;
}

void TableRecordReader::reportEnd() {
    if (ended_) return;
    ended_ = true;
    if (wrongLengthRecords_ > 0)
        std::cerr << "WARNING: " << source_ << ": line " << firstWrongLine_ << ": record " << firstWrongRecord_
                  << " holds " << countOf(firstWrongValues_, "value") << " where the table has " << valueCount_
                  << "; " << countOf(wrongLengthRecords_, "record", "record(s)") << " of another length skipped"
                  << std::endl;
    if (badRecords_ > kMaxReportedRecords)
        std::cerr << "WARNING: " << source_ << ": " << countOf(badRecords_, "malformed record") << " skipped in all"
                  << std::endl;
}

TableRecordReader::Outcome TableRecordReader::stopAt(const TableRecord& record, const std::string& what) {
    ++badRecords_;
    stopped_ = true;
    std::cerr << "WARNING: " << source_ << ": line " << record.line << ": record " << record.number << ": " << what
              << "; the rest of the file is not read" << std::endl;
    return kStopped;
}

TableRecordReader::Outcome TableRecordReader::readCodedRecord(TableRecord& record) {
    valuesRead_ = -1;
    for (int i = 0; i < nameCount_; ++i) {
        const Token* t = peek(0);
        if (!t) return kCutShort;
        if (!parseCode(t->text, record.codes[static_cast<std::size_t>(i)]))
            return stopAt(record, "code " + std::to_string(i + 1) + " (\"" + shown(t->text) + "\") is not an integer");
        popFront();
    }
    for (int k = 0; k < valueCount_; ++k) {
        valuesRead_ = k;
        const Token* t = peek(0);
        if (!t) return kCutShort;
        if (!t->numeric)
            return stopAt(record, "value " + std::to_string(k + 1) + " (\"" + shown(t->text) + "\") is not a number");
        record.values[static_cast<std::size_t>(k)] = t->value;
        popFront();
    }
    return kComplete;
}

TableRecordReader::Outcome TableRecordReader::readRecord(TableRecord& record) {
    if (keys_ == Keys::kCodes) return readCodedRecord(record);
    Token token;
    valuesRead_ = -1;
    for (int i = 0; i < nameCount_; ++i) {
        const Token* t = peek(0);
        if (!t) return kCutShort;
        if (t->numeric) {
            const std::string number = t->text;
            skipToRecordStart();
            reportBadRecord(record, "a number (\"" + shown(number) + "\") stands where name " + std::to_string(i + 1) +
                                        " should be");
            return kSkipped;
        }
        take(token);
        record.names[static_cast<std::size_t>(i)] = std::move(token.text);
    }
    for (int k = 0; k < valueCount_; ++k) {
        valuesRead_ = k;
        const Token* t = peek(0);
        if (!t) return kCutShort;
        if (t->numeric) {
            record.values[static_cast<std::size_t>(k)] = t->value;
            popFront();
            continue;
        }
        if (t->startsLine && recordStartsAt(0)) {
            // The record ended early: this line begins the next one.
            noteWrongLength(record, k);
            return kSkipped;
        }
        take(token);
        skipToRecordStart();
        reportBadRecord(record, "value " + std::to_string(k + 1) + " (\"" + shown(token.text) + "\") is not a number");
        return kSkipped;
    }
    const long extra = skipNumbers();
    if (extra > 0) {
        noteWrongLength(record, valueCount_ + extra);
        return kSkipped;
    }
    return kComplete;
}

bool TableRecordReader::next(TableRecord& record) {
    const std::size_t keys = static_cast<std::size_t>(nameCount_);
    record.names.resize(keys_ == Keys::kNames ? keys : 0);
    record.codes.resize(keys_ == Keys::kCodes ? keys : 0);
    record.values.resize(static_cast<std::size_t>(valueCount_));
    while (const Token* first = stopped_ ? nullptr : peek(0)) {
        record.number = ++records_;
        record.line = first->line;
        const Outcome outcome = readRecord(record);
        if (outcome == kComplete) return true;
        if (outcome == kStopped) break;
        if (outcome == kCutShort && wrongLengthRecords_ > 0 && valuesRead_ == firstWrongValues_) {
            // The last of a table of short records: one of them, not news.
            noteWrongLength(record, valuesRead_);
        } else if (outcome == kCutShort) {
            ++cutShortRecords_;
            std::cerr << "WARNING: " << source_ << ": line " << record.line << ": record " << record.number
                      << " is cut short by the end of the file; not stored" << std::endl;
        }
    }
    reportEnd();
    return false;
}
