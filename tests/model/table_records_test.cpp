// Records of the whitespace-separated parameter tables, and what happens to
// tables that do not fit: bad values, records of another length, a record
// cut short by the end of the file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "table_records.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::countOccurrences;

namespace {

struct Read {
    std::vector<std::string> records;  // "names|values", values printed with %g
    std::string err;
    long skipped = 0;
};

// Reads `text` as a table of two names (or codes) and three values.
Read readTable(const std::string& text, int names = 2, int values = 3,
               TableRecordReader::Keys keys = TableRecordReader::Keys::kNames) {
    std::istringstream in(text);
    TableRecordReader reader(in, "t.par", names, values, keys);
    Read read;
    CapturedStreams streams;
    TableRecord record;
    while (reader.next(record)) {
        std::ostringstream line;
        for (const std::string& name : record.names) line << name << " ";
        for (int code : record.codes) line << code << " ";
        line << "|";
        for (double v : record.values) line << " " << v;
        line << " @" << record.line << "#" << record.number;
        read.records.push_back(line.str());
    }
    read.err = streams.err();
    read.skipped = reader.skippedRecords();
    return read;
}

TEST(TableRecords, WellFormedTablesInAnyLayout) {
    const struct {
        const char* text;
        std::vector<std::string> records;
    } cases[] = {
        {"A B 1 2 3\nC D 4 5 6\n", {"A B | 1 2 3 @1#1", "C D | 4 5 6 @2#2"}},
        {"A B 1 2 3 C D 4 5 6", {"A B | 1 2 3 @1#1", "C D | 4 5 6 @1#2"}},      // two records on one line
        {"A B\n1\n2 3\n\nC D 4\n5 6", {"A B | 1 2 3 @1#1", "C D | 4 5 6 @5#2"}},  // spread over lines
        {"A B -1.5e2 +.5 7.\r\n", {"A B | -150 0.5 7 @1#1"}},                   // CR LF; signs, exponents
        {"\t A\tB 1 2 3 \n\n", {"A B | 1 2 3 @1#1"}},
        {"", {}},
        {" \n\n", {}},
    };
    for (const auto& c : cases) {
        const Read read = readTable(c.text);
        EXPECT_EQ(read.records, c.records) << c.text;
        EXPECT_EQ(read.err, "") << c.text;
        EXPECT_EQ(read.skipped, 0) << c.text;
    }
}

// A bad value costs its record only: reading goes on with the next record,
// and the warning names the file, the line and the record.
TEST(TableRecords, BadValuesSkipTheirRecordWithAWarning) {
    const struct {
        const char* text;
        std::vector<std::string> records;
        const char* warning;
    } cases[] = {
        {"A B 1 2 3\nC D 1 NA 3\nE F 4 5 6\n", {"A B | 1 2 3 @1#1", "E F | 4 5 6 @3#3"},
         "t.par: line 2: record 2: value 2 (\"NA\") is not a number"},
        {"C D 1 NA NA\nE F 4 5 6\n", {"E F | 4 5 6 @2#2"}, "value 2 (\"NA\")"},  // a second bad value: still one record
        {"C D 1e999 2 3\nE F 4 5 6\n", {"E F | 4 5 6 @2#2"}, "(\"1e999\") is not a number"},
        {"C D 0x10 2 3\nE F 4 5 6\n", {"E F | 4 5 6 @2#2"}, "(\"0x10\")"},
        {"C D nan 2 3\nE F 4 5 6\n", {"E F | 4 5 6 @2#2"}, "(\"nan\")"},
        {"C D 1.2.3 2 3\nE F 4 5 6\n", {"E F | 4 5 6 @2#2"}, "(\"1.2.3\")"},
        {"C D\n1 2\nNA\nE F 4 5 6\n", {"E F | 4 5 6 @4#2"}, "line 1: record 1: value 3 (\"NA\")"},
        {"7 8 A B 1 2 3\n", {"A B | 1 2 3 @1#2"}, "record 1: a number (\"7\") stands where name 1 should be"},
        {"A 9 1 2 3\nE F 4 5 6\n", {"E F | 4 5 6 @2#2"}, "a number (\"9\") stands where name 2 should be"},
    };
    for (const auto& c : cases) {
        const Read read = readTable(c.text);
        EXPECT_EQ(read.records, c.records) << c.text;
        EXPECT_EQ(countOccurrences(read.err, "\n"), 1u) << read.err;
        EXPECT_NE(read.err.find(c.warning), std::string::npos) << read.err;
        EXPECT_NE(read.err.find("record skipped"), std::string::npos) << read.err;
        EXPECT_EQ(read.skipped, 1) << c.text;
    }
}

// Records of another length than the table's: every one is skipped (none
// is read out of step), and the file gets one warning in all.
TEST(TableRecords, RecordsOfAnotherLengthAreSkippedWithOneWarning) {
    const struct {
        const char* text;
        std::size_t kept;
        long skipped;
        const char* warning;
    } cases[] = {
        // The last short record ends with the file: counted with the others.
        {"A B 1 2\nC D 4 5\nE F 7 8\n", 0, 3, "t.par: line 1: record 1 holds 2 values where the table has 3; 3 record"},
        {"A B 1 2 3 4\nC D 4 5 6 7\nE F 7 8 9 10\n", 0, 3, "line 1: record 1 holds 4 values where the table has 3; 3"},
        {"A B 1 2 3\nC D 4 5 6 7 8\nE F 7 8 9\n", 2, 1, "line 2: record 2 holds 5 values"},
        {"A B\nC D 4 5 6\n", 1, 1, "record 1 holds 0 values"},
    };
    for (const auto& c : cases) {
        const Read read = readTable(c.text);
        EXPECT_EQ(read.records.size(), c.kept) << c.text;
        EXPECT_EQ(read.skipped, c.skipped) << c.text;
        EXPECT_EQ(countOccurrences(read.err, "\n"), 1u) << read.err;
        EXPECT_NE(read.err.find(c.warning), std::string::npos) << read.err;
    }
}

TEST(TableRecords, RecordCutShortByTheEndIsNotStored) {
    for (const char* text : {"A B 1 2 3\nC D 4 5", "A B 1 2 3\nC", "A B 1 2 3\nC D"}) {
        const Read read = readTable(text);
        EXPECT_EQ(read.records, std::vector<std::string>{"A B | 1 2 3 @1#1"}) << text;
        EXPECT_EQ(read.err, "WARNING: t.par: line 2: record 2 is cut short by the end of the file; not stored\n");
    }
}

TEST(TableRecords, TenSkippedRecordsAreListedAndTheRestCounted) {
    std::string text;
    for (int i = 0; i < 25; ++i) text += "A B 1 x 3\n";
    text += "C D 4 5 6\n";
    const Read read = readTable(text);
    EXPECT_EQ(read.records, std::vector<std::string>{"C D | 4 5 6 @26#26"});
    EXPECT_EQ(countOccurrences(read.err, "is not a number"), 10u);
    EXPECT_NE(read.err.find("WARNING: t.par: 25 malformed records skipped in all\n"), std::string::npos) << read.err;
    EXPECT_EQ(read.skipped, 25);
}

TEST(TableRecords, NoValuesAndOneName) {
    Read read = readTable("A B\nC D\n", 2, 0);
    EXPECT_EQ(read.records, (std::vector<std::string>{"A B | @1#1", "C D | @2#2"}));
    read = readTable("A 1 2 3\nB 4 5 6\n", 1, 3);
    EXPECT_EQ(read.records, (std::vector<std::string>{"A | 1 2 3 @1#1", "B | 4 5 6 @2#2"}));
    EXPECT_EQ(read.err, "");
}

// Records that begin with integer codes have no names to find the next
// record by: the first token that cannot be read ends the file, named.
TEST(TableRecords, CodedRecordsEndAtTheFirstTokenThatCannotBeRead) {
    const struct {
        const char* text;
        std::vector<std::string> records;
        const char* warning;  // "" for none
    } cases[] = {
        {"1 2 3 4 5\n-6 +7\n8 9 10", {"1 2 | 3 4 5 @1#1", "-6 7 | 8 9 10 @2#2"}, ""},
        {"1 2 3 4 5 007 8 1e1 -2 .5", {"1 2 | 3 4 5 @1#1", "7 8 | 10 -2 0.5 @1#2"}, ""},
        {"1 2 3 4 5\nA 7 8 9 10\n1 2 3 4 5\n", {"1 2 | 3 4 5 @1#1"},
         "WARNING: t.par: line 2: record 2: code 1 (\"A\") is not an integer; the rest of the file is not read\n"},
        {"1 2.0 3 4 5\n1 2 3 4 5\n", {},
         "WARNING: t.par: line 1: record 1: code 2 (\"2.0\") is not an integer; the rest of the file is not read\n"},
        {"1 +-2 3 4 5\n", {},
         "WARNING: t.par: line 1: record 1: code 2 (\"+-2\") is not an integer; the rest of the file is not read\n"},
        {"1 -+2 3 4 5\n", {},
         "WARNING: t.par: line 1: record 1: code 2 (\"-+2\") is not an integer; the rest of the file is not read\n"},
        {"+ 2 3 4 5\n", {},
         "WARNING: t.par: line 1: record 1: code 1 (\"+\") is not an integer; the rest of the file is not read\n"},
        {"1 2 3 NA 5 1 2 3 4 5", {},
         "WARNING: t.par: line 1: record 1: value 2 (\"NA\") is not a number; the rest of the file is not read\n"},
        {"1 2 3 4 5\n6 7 8", {"1 2 | 3 4 5 @1#1"},
         "WARNING: t.par: line 2: record 2 is cut short by the end of the file; not stored\n"},
    };
    for (const auto& c : cases) {
        const Read read = readTable(c.text, 2, 3, TableRecordReader::Keys::kCodes);
        EXPECT_EQ(read.records, c.records) << c.text;
        EXPECT_EQ(read.err, c.warning) << c.text;
        EXPECT_EQ(read.skipped, *c.warning ? 1 : 0) << c.text;
    }
}

}  // namespace

// Every value is the double strtod reads from its text, to the bit: the
// shapes of plain decimals (signs, a point at either end, zeros), and the
// edges of what exact decimal arithmetic covers (2^53 and past it, 19 and
// 20 digits, 22 and 23 fraction digits), next to exponents.  Numbers too
// small for a double read as 0 (or subnormal) and the records after them
// are read: one 1e-400 in a table must not end it.
TEST(TableRecords, ValuesAreTheDoublesStrtodReads) {
    const std::vector<std::string> numbers = {
        "0", "-0", "+0", "-0.00", "3.00", "-0.42", "0.1", "0.3", "-2.675", ".5", "7.", "+.25", "-.0",
        "123456.789", "0.000001", "9007199254740992", "9007199254740993", "-9007199254740995",
        "900719925474099.3", "1234567890123456789", "12345678901234567891", "0.1234567890123456789",
        "0.0000000000000000000001", "0.00000000000000000000001", "0000000000000000000000000.5",
        "1e5", "-1.5E-3", "2.5e+300", "4.9e-324", "1.7976931348623157e308",
        "1e-400", "-1e-400", "2e-324", "1e-310", "1" + std::string(400, '0') + "e-800"};
    std::string text;
    for (const std::string& number : numbers) text += "A B " + number + "\n";
    std::istringstream in(text);
    TableRecordReader reader(in, "t.par", 2, 1);
    TableRecord record;
    for (const std::string& number : numbers) {
        ASSERT_TRUE(reader.next(record)) << number;
        const double expected = std::strtod(number.c_str(), nullptr);
        EXPECT_EQ(std::memcmp(&record.values[0], &expected, sizeof expected), 0)
            << number << ": " << record.values[0] << " where strtod reads " << expected;
    }
    EXPECT_FALSE(reader.next(record));
    EXPECT_EQ(reader.skippedRecords(), 0);
}
