#include "table_records.h"

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <utility>

#include "text_lines.h"

namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// A number as the tables write one: digits, sign, point and exponent only
// (so no hexadecimal, "inf" or "nan"), read whole, and finite: one 1e999 in
// a table would turn every energy it reaches into inf.
bool parseNumber(const std::string& text, double& value) {
    if (text.empty()) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E')) return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return end == text.c_str() + text.size() && std::isfinite(value);
}

// A token as a warning shows it: a stray megabyte of text stays one line.
std::string shown(const std::string& text) {
    constexpr std::size_t kShown = 40;
    return text.size() <= kShown ? text : text.substr(0, kShown) + "...";
}

}  // namespace

TableRecordReader::TableRecordReader(std::istream& in, std::string source, int nameCount, int valueCount)
    : in_(in),
      source_(std::move(source)),
      nameCount_(nameCount > 0 ? nameCount : 1),
      valueCount_(valueCount > 0 ? valueCount : 0) {}

bool TableRecordReader::readLine() {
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
            Token token;
            token.text.assign(line_, i, j - i);
            token.line = lineNumber_;
            token.startsLine = first;
            token.numeric = parseNumber(token.text, token.value);
            ahead_.push_back(std::move(token));
            first = false;
            i = j;
        }
        if (!first) return true;
    }
    return false;
}

const TableRecordReader::Token* TableRecordReader::peek(std::size_t k) {
    while (ahead_.size() <= k)
        if (!readLine()) return nullptr;
    return &ahead_[k];
}

bool TableRecordReader::take(Token& token) {
    if (!peek(0)) return false;
    token = std::move(ahead_.front());
    ahead_.pop_front();
    return true;
}

long TableRecordReader::skipNumbers() {
    long skipped = 0;
    for (const Token* t = peek(0); t && t->numeric; t = peek(0)) {
        ahead_.pop_front();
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
    while (peek(0) && !recordStartsAt(0)) ahead_.pop_front();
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
                  << " holds " << firstWrongValues_ << " values where the table has " << valueCount_ << "; "
                  << wrongLengthRecords_ << " record(s) of another length skipped" << std::endl;
    if (badRecords_ > kMaxReportedRecords)
        std::cerr << "WARNING: " << source_ << ": " << badRecords_ << " malformed records skipped in all"
                  << std::endl;
}

TableRecordReader::Outcome TableRecordReader::readRecord(TableRecord& record) {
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
            ahead_.pop_front();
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
    record.names.resize(static_cast<std::size_t>(nameCount_));
    record.values.resize(static_cast<std::size_t>(valueCount_));
    while (const Token* first = peek(0)) {
        record.number = ++records_;
        record.line = first->line;
        const Outcome outcome = readRecord(record);
        if (outcome == kComplete) return true;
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
