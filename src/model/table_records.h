// Reader of the parameter tables made of whitespace-separated records: a
// fixed number of name tokens (residue and atom names) followed by a fixed
// number of values.  Line breaks carry no meaning for a well-formed table:
// a record may be written on one line or spread over several.
//
// What the reader does with a table that does not fit, instead of reading
// every later record out of step or stopping at the first bad token:
// - a value that is not a number ("NA", "1.2.3", "1e999"), or a number
//   where a name should be: the record is skipped with a warning naming the
//   file, its line and the record, and reading goes on with the next record
//   (the next run of names followed by a number);
// - records holding fewer or more values than the table has bins (a
//   configuration that says 31 or 29 bins over 30-value records): skipped,
//   with one warning for the whole file, printed when the end is reached.
//   A record is short when a line that begins like a record starts where a
//   value was due; it is long when numbers follow its last value;
// - a record cut short by the end of the file: not stored, with a warning
//   (counted with the short records when it holds as many values as they).
// A name is any token that is not a number.  At most kMaxReportedRecords
// skipped records are reported one by one; the rest are counted in one line.
#pragma once

#include <deque>
#include <istream>
#include <string>
#include <vector>

struct TableRecord {
    std::vector<std::string> names;
    std::vector<double> values;
    long line = 0;    // line on which the record starts
    long number = 0;  // position of the record in the file, from 1
};

class TableRecordReader {
public:
    static constexpr int kMaxReportedRecords = 10;

    // `source` names the table in the warnings; `valueCount` may be 0.
    TableRecordReader(std::istream& in, std::string source, int nameCount, int valueCount);

    // The next well-formed record; false at the end of the input, after the
    // warnings that sum up what was skipped.
    bool next(TableRecord& record);

    long skippedRecords() const { return badRecords_ + wrongLengthRecords_ + cutShortRecords_; }

private:
    struct Token {
        std::string text;
        long line = 0;
        bool startsLine = false;
        bool numeric = false;
        double value = 0.0;
    };

    enum Outcome { kComplete, kSkipped, kCutShort };
    Outcome readRecord(TableRecord& record);

    const Token* peek(std::size_t k);
    bool take(Token& token);
    bool readLine();
    // Drops the numbers ahead (values past a record's end); returns how many.
    long skipNumbers();
    // True when the k-th token ahead begins what looks like a record: names
    // that are no numbers, then a number (or the end).
    bool recordStartsAt(std::size_t k);
    // Drops the rest of a malformed record, up to the next record's start.
    void skipToRecordStart();
    void reportBadRecord(const TableRecord& record, const std::string& what);
    void noteWrongLength(const TableRecord& record, long values);
    void reportEnd();

    std::istream& in_;
    std::string source_;
    int nameCount_;
    int valueCount_;
    std::deque<Token> ahead_;
    std::string line_;
    long lineNumber_ = 0;
    long records_ = 0;
    long badRecords_ = 0;
    long wrongLengthRecords_ = 0;
    long cutShortRecords_ = 0;
    long firstWrongLine_ = 0;
    long firstWrongRecord_ = 0;
    long firstWrongValues_ = 0;
    long valuesRead_ = -1;  // values of the record read last before it ended
    bool ended_ = false;
};
