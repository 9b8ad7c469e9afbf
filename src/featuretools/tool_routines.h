// Routines and constant tables shared by tmplfeat and seqfeat: finding the
// proteins of a run, the chemical-property table, the residue alphabets and
// the conversion of HHM residue records into neff texts.
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::string> STR_VEC;
typedef double Score;

// Residue letters in chemical-property table order.
extern const std::string amino_seq;
// HHM column c (order ACDEFGHIKLMNPQRSTVWY, then X) -> residue index in the
// order ARNDCQEGHILKMFPSTWYV, then X.
extern const int AA1Coding[21];
// HHsuite null model per HHM column, in -1000 log2 units; 0 for X.
extern const double HMMNull[21];
// Gonnet (1992) substitution matrix in odds form, rows and columns in the
// order ARNDCQEGHILKMFPSTWYV.
extern const double gonnet[20][20];

// printf into a string of whatever length the values need.
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Appends the part before the suffix of every entry of `dir` whose name
// contains `suffix` (plain substring search, entries in directory order).
// Returns 1 when `files` is non-empty afterwards.
int lookup(STR_VEC& files, const std::string& dir, const std::string& suffix);

// Appends every line of the list file, plus the empty entry a final line end
// leaves.  0 when the file cannot be opened.
int get_files_from_list(STR_VEC& files, const std::string& list_file);

// A text stream read line by line that knows its name and the number of
// the last line read, so that a message about a row can say where it is
// ("<file>: line N: ...").  Template files hold several blocks, and a row's
// number within its block would not find it.
class LineReader {
public:
    LineReader(std::istream& in, std::string source) : in_(in), source_(std::move(source)) {}
    // getTextLine, counting the line.
    bool next(std::string& line);
    // Reads and drops up to `count` lines.
    void skip(int count);
    int line() const { return line_; }
    const std::string& source() const { return source_; }
    // "<source>: line <line>: ".
    std::string where() const { return where(line_); }
    std::string where(int line) const;

private:
    std::istream& in_;
    std::string source_;
    int line_ = 0;
};

// The one rule for the numbers of the tools' input files that are not
// whole: the whole text is a finite number written in decimal.  "nan" and
// "inf" are refused (copied into a feature file they would poison every
// energy that reads it), and so are strtod's hexadecimal numbers ("0x10"):
// copied as text into a feature row, they are no number to its readers.
// `value` is left alone when the text is refused.
bool parseDecimal(const std::string& text, double& value);

// Checks that fields first..last of `fields` are numbers: whole numbers
// when `whole`, else parseDecimal numbers.  Returns "" when they are, else
// what is wrong with the first that is not ("field 5 'x' is not a whole
// number").
std::string numericFault(const std::vector<std::string>& fields, int first, int last, bool whole);

// True when the whole text is a number to strtod, finite or not ("nan",
// "inf" and "1e999" included): what a reader of the written files would
// take for a number.
bool readsAsNumber(const std::string& text);

// The chemical-property table: its lines of at least 100 characters, with,
// for each, "" or the message about it when one of its fields is not a
// finite number (the line is copied into feature rows, whose readers take
// every value as a number).  A malformed line keeps its place, so that the
// lines after it still belong to their letters.  So does a shorter line
// that begins with a number: it is a table line cut short, not a heading,
// and passing it over would give every later letter its neighbour's line.
struct ChemicalTable {
    STR_VEC lines;
    STR_VEC faults;
};
int readChemical(const std::string& fname, ChemicalTable& table);
// A table gives each letter its line by place, so a table of more or fewer
// lines than letters cannot be used: a missing line cannot be placed, and
// every letter after it would take its neighbour's values.  Says so, with
// the count, and empties the table, which is then used as one that cannot
// be opened (every protein skipped, each with its message).  True when the
// table has one line per letter.
bool oneLinePerLetter(const std::string& fname, ChemicalTable& table);
// Appends the lines of at least 100 characters of the chemical-property
// table (a line cut short is left out).  0 when the file cannot be opened.
int readChemical(const std::string& fname, STR_VEC& lines);
const char* const kChemicalTable = "p.p2.c.k.mat";

// Converts the HHM residue records that follow in `in` (emission line,
// transition line, separator line each) into neff texts: the match-state
// neff / 1000 - 1 and the 20 pseudocount-mixed probabilities in HHM order.
// An emission score that is neither "*" nor a whole number, a NEFF that
// is not a finite number, or values that pass those checks but give a
// result that is not finite (a probability 2^(-score/1000) beyond double
// range, a neff beyond single precision, a mixing weight 10 + neff of 0
// or less),
// end the conversion: `fault` gets the message naming its line and the
// function returns false (the texts of the records before it stay).
bool convertHHMResidues(LineReader& in, STR_VEC& neff_vec, std::string& fault);
// The same over a stream without a name, the fault not reported.
void convertHHMResidues(std::istream& in, STR_VEC& neff_vec);

// Hands a reader's message to the caller through `fault` when it asked
// for it, else prints it on standard error (the readers' callers that
// report nothing themselves).
void keepOrReport(std::string* fault, const std::string& message);

// A line that begins as a PSI-BLAST matrix row: a residue number and a
// one-letter residue name.
bool startsLikePssmRow(const std::string& line);
// Such a line too short to be a row (under 100 characters) is a row cut
// short, not a line around the matrix: passed over, it would drop its row
// and move every later row up by one.
bool looksLikeCutPssmRow(const std::string& line);

// Command line.  getopt over `optstring`, echoing "<letter>" for every
// option; `handle` gets each option letter with its value.  Returns the
// index of the first argument that is not an option, or -1 for an unknown
// option or one without its value.
int parseToolOptions(int argc, char** argv, const char* optstring,
                     const std::function<void(int option, const std::string& value)>& handle);

// The start both tools share: with at most one argument the help text and
// status 0; the options (help text and status 255 for a bad one); then
// `run` with the index of the first argument that is not an option.
int toolMain(int argc, char** argv, const char* optstring, void (*usage)(),
             const std::function<void(int option, const std::string& value)>& handle,
             const std::function<int(int firstArgument)>& run);

// The data folder as given with -d: "/" appended when missing; an empty
// value stays empty (the working directory) instead of becoming "/".
std::string dataFolder(const std::string& value);

// Writes each line of a help text to standard error, one line end after each.
void writeHelp(const char* const* lines, std::size_t count);

// Opens the training file, truncating it.  When it cannot be created says
// "Can't open file: <path>" and returns false, before any protein is read.
bool openTrainingFile(std::ofstream& out, const std::string& path);
