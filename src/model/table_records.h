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
//
// Tables whose records begin with integer codes instead of names
// ("3 2 5 3 v0 ... v29") give nothing to find the start of a record by: a
// record is the next codes and values in turn, and a code that is no
// integer or a value that is no number ends the reading of the file, with
// a warning naming the file, the record and the token (the records before
// it stay).  A record cut short by the end is not stored, with a warning.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

struct TableRecord {
    std::vector<std::string> names;  // records with names
    std::vector<int> codes;          // records with codes
    std::vector<double> values;
    long line = 0;    // line on which the record starts
    long number = 0;  // position of the record in the file, from 1
};

class TableRecordReader {
public:
    static constexpr int kMaxReportedRecords = 10;

    // What a record holds before its values.
    enum class Keys { kNames, kCodes };

    // `source` names the table in the warnings; `valueCount` may be 0.
    // Each record begins with `nameCount` names, or codes.
    TableRecordReader(std::istream& in, std::string source, int nameCount, int valueCount,
                      Keys keys = Keys::kNames);

    // The next well-formed record; false at the end of the input, after the
    // warnings that sum up what was skipped.
    bool next(TableRecord& record);

    long skippedRecords() const { return badRecords_ + wrongLengthRecords_ + cutShortRecords_; }

private:
    struct Token {
        Token() = default;
        Token(const char* chars, std::size_t size, long lineNumber, bool firstOnLine)
            : text(chars, size), line(lineNumber), startsLine(firstOnLine) {}
        std::string text;
        long line = 0;
        bool startsLine = false;
        bool numeric = false;
        double value = 0.0;
    };

    enum Outcome { kComplete, kSkipped, kCutShort, kStopped };
    Outcome readRecord(TableRecord& record);
    Outcome readCodedRecord(TableRecord& record);
    // Ends the reading at a token of a coded record that cannot be read.
    Outcome stopAt(const TableRecord& record, const std::string& what);

    const Token* peek(std::size_t k);
    void popFront();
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
    Keys keys_;
    // The tokens read ahead are ahead_[head_ ..]: a vector with a moving
    // front: a tenth less of the start-up of a full DopeX set than a deque.
    std::vector<Token> ahead_;
    std::size_t head_ = 0;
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
    bool stopped_ = false;
};
