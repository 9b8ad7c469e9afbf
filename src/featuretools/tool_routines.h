// Routines and constant tables shared by tmplfeat and seqfeat: finding the
// proteins of a run, the chemical-property table, the residue alphabets and
// the conversion of HHM residue records into neff texts.
#pragma once

#include <fstream>
#include <functional>
#include <istream>
#include <string>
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

// Appends the lines of at least 100 characters of the chemical-property
// table.  0 when the file cannot be opened.
int readChemical(const std::string& fname, STR_VEC& lines);
const char* const kChemicalTable = "p.p2.c.k.mat";

// Converts the HHM residue records that follow in `in` (emission line,
// transition line, separator line each) into neff texts: the match-state
// neff / 1000 - 1 and the 20 pseudocount-mixed probabilities in HHM order.
void convertHHMResidues(std::istream& in, STR_VEC& neff_vec);

// Reads and drops up to `count` lines.
void skipLines(std::istream& in, int count);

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
