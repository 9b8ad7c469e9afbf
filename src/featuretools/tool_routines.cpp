/*
 * Provides shared helpers for the feature tools. These cover residue tables, printf-style
 * formatting, name lists from a folder or a list file, and a line-counting reader whose positions
 * prefix every message. They also cover numeric checks that return a message instead of failing,
 * chemical-property tables, PSSM row shape tests, conversion of HHM residue records into neff
 * rows, and the command-line driver. Messages take the form "<source>: line N: ..." from
 * LineReader::where. That form is correct only while every consumed line passes through next, skip
 * included.
 */
#include "tool_routines.h"

#include <dirent.h>
#include <getopt.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "text_lines.h"
#include "tokenizer.h"

// oneLinePerLetter requires the chemical table to have exactly as many lines as this string has
// letters.
const std::string amino_seq = "ARNDCQEGHILKMFPSTWYVX";

// convertHHMResidues passes both gonnet indices through this table.
const int AA1Coding[21] = {0, 4, 3, 6, 13, 7, 8, 9, 11, 10, 12, 2, 14, 5, 1, 15, 16, 19, 17, 18, 20};

// Only the first 20 entries are read. Each becomes a background probability 2^(-x/1000).
const double HMMNull[21] = {3706, 5728, 4211, 4064, 4839, 3729, 4763, 4308, 4069, 3323, 5509,
                            4640, 4464, 4937, 4285, 4423, 3815, 3783, 6325, 4665, 0};

// 10^(s/10) of the published scores s, to six significant digits.
const double gonnet[20][20] = {
    {1.7378, 0.870964, 0.933254, 0.933254, 1.12202, 0.954993, 1, 1.12202, 0.831764, 0.831764, 0.758578, 0.912011, 0.851138, 0.588844, 1.07152, 1.28825, 1.14815, 0.436516, 0.60256, 1.02329},  // A
    {0.870964, 2.95121, 1.07152, 0.933254, 0.60256, 1.41254, 1.09648, 0.794328, 1.14815, 0.57544, 0.60256, 1.86209, 0.676083, 0.47863, 0.812831, 0.954993, 0.954993, 0.691831, 0.660693, 0.630957},  // R
    {0.933254, 1.07152, 2.39883, 1.65959, 0.660693, 1.1749, 1.23027, 1.09648, 1.31826, 0.524807, 0.501187, 1.20226, 0.60256, 0.489779, 0.812831, 1.23027, 1.12202, 0.436516, 0.724436, 0.60256},  // N
    {0.933254, 0.933254, 1.65959, 2.95121, 0.47863, 1.23027, 1.86209, 1.02329, 1.09648, 0.416869, 0.398107, 1.12202, 0.501187, 0.354813, 0.851138, 1.12202, 1, 0.301995, 0.524807, 0.512861},  // D
    {1.12202, 0.60256, 0.660693, 0.47863, 14.1254, 0.57544, 0.501187, 0.630957, 0.74131, 0.776247, 0.707946, 0.524807, 0.812831, 0.831764, 0.489779, 1.02329, 0.891251, 0.794328, 0.891251, 1},  // C
    {0.954993, 1.41254, 1.1749, 1.23027, 0.57544, 1.86209, 1.47911, 0.794328, 1.31826, 0.645654, 0.691831, 1.41254, 0.794328, 0.549541, 0.954993, 1.04713, 1, 0.537032, 0.676083, 0.707946},  // Q
    {1, 1.09648, 1.23027, 1.86209, 0.501187, 1.47911, 2.29087, 0.831764, 1.09648, 0.537032, 0.524807, 1.31826, 0.630957, 0.40738, 0.891251, 1.04713, 0.977237, 0.371535, 0.537032, 0.645654},  // E
    {1.12202, 0.794328, 1.09648, 1.02329, 0.630957, 0.794328, 0.831764, 4.57088, 0.724436, 0.354813, 0.363078, 0.776247, 0.446684, 0.301995, 0.691831, 1.09648, 0.776247, 0.398107, 0.398107, 0.467735},  // G
    {0.831764, 1.14815, 1.31826, 1.09648, 0.74131, 1.31826, 1.09648, 0.724436, 3.98107, 0.60256, 0.645654, 1.14815, 0.74131, 0.977237, 0.776247, 0.954993, 0.933254, 0.831764, 1.65959, 0.630957},  // H
    {0.831764, 0.57544, 0.524807, 0.416869, 0.776247, 0.645654, 0.537032, 0.354813, 0.60256, 2.51189, 1.90546, 0.616595, 1.77828, 1.25893, 0.549541, 0.660693, 0.870964, 0.660693, 0.851138, 2.04174},  // I
    {0.758578, 0.60256, 0.501187, 0.398107, 0.707946, 0.691831, 0.524807, 0.363078, 0.645654, 1.90546, 2.51189, 0.616595, 1.90546, 1.58489, 0.588844, 0.616595, 0.74131, 0.851138, 1, 1.51356},  // L
    {0.912011, 1.86209, 1.20226, 1.12202, 0.524807, 1.41254, 1.31826, 0.776247, 1.14815, 0.616595, 0.616595, 2.0893, 0.724436, 0.467735, 0.870964, 1.02329, 1.02329, 0.446684, 0.616595, 0.676083},  // K
    {0.851138, 0.676083, 0.60256, 0.501187, 0.812831, 0.794328, 0.630957, 0.446684, 0.74131, 1.77828, 1.90546, 0.724436, 2.69153, 1.44544, 0.57544, 0.724436, 0.870964, 0.794328, 0.954993, 1.44544},  // M
    {0.588844, 0.47863, 0.489779, 0.354813, 0.831764, 0.549541, 0.40738, 0.301995, 0.977237, 1.25893, 1.58489, 0.467735, 1.44544, 5.01187, 0.416869, 0.524807, 0.60256, 2.29087, 3.23594, 1.02329},  // F
    {1.07152, 0.812831, 0.812831, 0.851138, 0.489779, 0.954993, 0.891251, 0.691831, 0.776247, 0.549541, 0.588844, 0.870964, 0.57544, 0.416869, 5.7544, 1.09648, 1.02329, 0.316228, 0.489779, 0.660693},  // P
    {1.28825, 0.954993, 1.23027, 1.12202, 1.02329, 1.04713, 1.04713, 1.09648, 0.954993, 0.660693, 0.616595, 1.02329, 0.724436, 0.524807, 1.09648, 1.65959, 1.41254, 0.467735, 0.645654, 0.794328},  // S
    {1.14815, 0.954993, 1.12202, 1, 0.891251, 1, 0.977237, 0.776247, 0.933254, 0.870964, 0.74131, 1.02329, 0.870964, 0.60256, 1.02329, 1.41254, 1.77828, 0.446684, 0.645654, 1},  // T
    {0.436516, 0.691831, 0.436516, 0.301995, 0.794328, 0.537032, 0.371535, 0.398107, 0.831764, 0.660693, 0.851138, 0.446684, 0.794328, 2.29087, 0.316228, 0.467735, 0.446684, 26.3027, 2.5704, 0.549541},  // W
    {0.60256, 0.660693, 0.724436, 0.524807, 0.891251, 0.676083, 0.537032, 0.398107, 1.65959, 0.851138, 1, 0.616595, 0.954993, 3.23594, 0.489779, 0.645654, 0.645654, 2.5704, 6.0256, 0.776247},  // Y
    {1.02329, 0.630957, 0.60256, 0.512861, 1, 0.707946, 0.645654, 0.467735, 0.630957, 2.04174, 1.51356, 0.676083, 1.44544, 1.02329, 0.660693, 0.794328, 1, 0.549541, 0.776247, 2.18776},  // V
};

// Works in two passes. The first vsnprintf runs on a copy of the arguments and only measures,
// because one use spends a va_list. The second writes into a string of that length. Size + 1 lets
// the terminating null fall into the slot std::string keeps past its end; e.g. "%d" with 42
// measures 2 and writes "42". A negative length gives an empty string.
std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, args);
    va_end(args);
    return text;
}

// Appends, for each entry whose name contains suffix, the part before the first occurrence.
// Returns 1 when files holds any name afterwards, including names from earlier calls.
int lookup(STR_VEC& files, const std::string& dir, const std::string& suffix) {
    DIR* dp = ::opendir(dir.c_str());
    if (!dp) {
        std::cerr << "couldn't open directory" << std::endl;
        return 0;
    }
    std::cerr << "Looking up *" << suffix << " files under the directory " << dir << "\n";
    int count = 0;
    // errno is cleared before every readdir so that a null return can be told apart: at the end of
    // the directory errno stays 0, while a read error sets it.
    errno = 0;
    while (struct dirent* entry = ::readdir(dp)) {
        const std::string name = entry->d_name;
        const std::string::size_type at = name.find(suffix);
        if (at != std::string::npos) {
            files.push_back(name.substr(0, at));
            ++count;
        } else if (name.empty()) {
            break;
        }
        errno = 0;
    }
    if (errno != 0) std::cerr << "error reading directory";
    std::cerr << "Found " << count << " files." << std::endl;
    ::closedir(dp);
    return files.empty() ? 0 : 1;
}

int get_files_from_list(STR_VEC& files, const std::string& list_file) {
    std::ifstream in(list_file.c_str());
    if (!in) {
        std::cerr << "Can't open file: " << list_file << std::endl;
        return 0;
    }
    // Every read appends, the one that meets the end too: a list ending with
    // a line end gives a last, empty entry, which the callers skip but count.
    std::string line;
    do {
        getTextLine(in, line);
        files.push_back(line);
    } while (in.good());
    return 1;
}

// line_ counts the lines consumed, so after a successful next it is the number of the line just
// returned.
bool LineReader::next(std::string& line) {
    if (!getTextLine(in_, line)) return false;
    ++line_;
    return true;
}

// Stops early at the end of input, with no signal that fewer lines were skipped.
void LineReader::skip(int count) {
    std::string line;
    for (int k = 0; k < count && next(line); ++k) {
    }
}

std::string LineReader::where(int line) const { return source_ + ": line " + std::to_string(line) + ": "; }

// Accepts "2.5" and "1e3" but not "0x10", nor anything parseFiniteDouble refuses.
bool parseDecimal(const std::string& text, double& value) {
    // Of what strtod reads, the finite numbers are decimal or hexadecimal,
    // and only the hexadecimal ones hold an x.
    return text.find_first_of("xX") == std::string::npos && parseFiniteDouble(text, value);
}

// Checks fields first to last, clipped to the fields present. Returns a message on the first
// failure, or empty when all pass. Fields are counted from 1 in the message: with first 9 and last
// 11, a bad fields[10] "abc" gives "field 11 'abc' is not a finite number".
std::string numericFault(const std::vector<std::string>& fields, int first, int last, bool whole) {
    for (int k = first; k <= last && k < static_cast<int>(fields.size()); ++k) {
        const std::string& field = fields[static_cast<std::size_t>(k)];
        int i = 0;
        double d = 0.0;
        if (whole ? !parseWholeInt(field, i) : !parseDecimal(field, d))
            return "field " + std::to_string(k + 1) + " '" + field + "' is not " +
                   (whole ? "a whole number" : "a finite number");
    }
    return "";
}

// True only when strtod consumes the whole text. "12" passes, while "12a" and "12 " fail; "inf"
// and "nan" pass, since strtod reads them.
bool readsAsNumber(const std::string& text) {
    if (text.empty()) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    return end != text.c_str() && end == text.c_str() + text.size();
}

// Keeps every line of 100 or more characters, and every shorter line whose first field reads as a
// number. A fault string, empty for a good line, goes in faults at the same index. Short lines
// that do not start with a number are skipped. Returns 0 only when the file cannot be opened.
int readChemical(const std::string& fname, ChemicalTable& table) {
    std::ifstream in(fname.c_str());
    if (!in) {
        std::cerr << "Can't open file: " << fname << std::endl;
        return 0;
    }
    LineReader reader(in, fname);
    std::string line;
    while (reader.next(line)) {
        const strtokenizer fields(line, " \t");
        std::string fault;
        if (line.length() < 100) {
            if (!readsAsNumber(fields.token(0))) continue;  // a heading or a blank line
            fault = "chemical-property line cut short (" +
                    countOf(static_cast<long long>(line.length()), "character") + ", 100 or more needed)";
        } else {
            fault = numericFault(fields.tokens, 0, fields.count_tokens() - 1, false);
        }
        table.lines.push_back(line);
        table.faults.push_back(fault.empty() ? "" : reader.where() + fault);
    }
    return 1;
}

// When the line count differs from the number of letters, the table is emptied instead of used.
bool oneLinePerLetter(const std::string& fname, ChemicalTable& table) {
    if (table.lines.size() == amino_seq.size()) return true;
    std::cerr << fname << ": " << countOf(static_cast<long long>(table.lines.size()), "chemical-property line")
              << " for the " << amino_seq.size() << " letters " << amino_seq
              << " (the table is not used: a missing or extra line cannot be placed)" << std::endl;
    table = ChemicalTable();
    return false;
}

// Keeps only the lines of 100 or more characters and drops the fault strings. The status comes
// from the table reader.
int readChemical(const std::string& fname, STR_VEC& lines) {
    ChemicalTable table;
    const int status = readChemical(fname, table);
    for (const std::string& line : table.lines)
        if (line.length() >= 100) lines.push_back(line);
    return status;
}

// True for a line that starts with a whole number followed by a one-letter alphabetic field, as in
// "12 A ...". "A 12" and "12 AB" do not count.
bool startsLikePssmRow(const std::string& line) {
    const strtokenizer fields(line, " ");
    int number = 0;
    return fields.count_tokens() >= 2 && parseWholeInt(fields.token(0), number) && fields.token(1).length() == 1 &&
           std::isalpha(static_cast<unsigned char>(fields.token(1)[0]));
}

// A row is cut short when it starts like a PSSM row but has fewer than the 100 characters a full
// matrix row needs.
bool looksLikeCutPssmRow(const std::string& line) { return line.length() < 100 && startsLikePssmRow(line); }

void keepOrReport(std::string* fault, const std::string& message) {
    if (fault)
        *fault = message;
    else
        std::cerr << message << std::endl;
}

// Turns each HHM residue record into one row: n, then 20 mixed probabilities. A record is an
// emission line (scores in fields 2-21), a transition line of at least 8 fields (NEFF in field 7)
// and a separator. The end of input or a shorter transition line ends the profile with true. Rows
// pushed before a fault stay in neff_vec.
bool convertHHMResidues(LineReader& in, STR_VEC& neff_vec, std::string& fault) {
    double background[20];
    // For example, a null score of 1000 gives a background of 0.5.
    for (int c = 0; c < 20; ++c) background[c] = std::pow(2.0, -HMMNull[c] / 1000.0);
    std::string line;
    while (in.next(line)) {
        const int emissionLine = in.line();
        strtokenizer emission(line, " \t");
        double p[20];
        // Checked only once the transition line shows this is a residue
        // record: "//" and a short line end the profile.
        std::string emissionFault;
        for (int c = 0; c < 20; ++c) {
            const std::string field = emission.token(c + 2);
            int score = 0;
            if (!field.empty() && field[0] == '*') {
                // '*' is computed as the score 99999, a probability near 2^-100.
                p[c] = std::pow(2.0, -99999.0 / 1000.0);
            } else if (parseWholeInt(field, score)) {
                p[c] = std::pow(2.0, -static_cast<double>(score) / 1000.0);
                if (!std::isfinite(p[c]))
                    emissionFault = in.where() + "HHM emission score " + std::to_string(c + 1) + " '" + field +
                                    "' gives a probability that is not finite";
            } else {
                emissionFault = in.where() + "HHM emission score " + std::to_string(c + 1) + " '" + field +
                                "' is neither '*' nor a whole number";
            }
            if (!emissionFault.empty()) break;
        }
        // A missing transition line ends the profile without error, even after a bad emission
        // score.
        if (!in.next(line)) break;
        strtokenizer transition(line, " \t");
        if (transition.count_tokens() < 8) break;
        if (!emissionFault.empty()) {
            fault = emissionFault;
            return false;
        }
        const std::string neffField = transition.token(7);
        double neff = 0.0;
        if (!parseDecimal(neffField, neff)) {
            fault = in.where() + "HHM NEFF '" + neffField + "' is not a finite number";
            return false;
        }
        // For example, NEFF 3000 gives n = 2 and weight 12, so each q = (2 p + 10 g) / 12.
        const float n = static_cast<float>(neff / 1000.0 - 1.0);
        const float weight = 10.0f + n;
        // Written as "inf" or "nan", or, through "%4f", as " inf" with a
        // blank that makes the neff field of "-H 1" empty.  A negative
        // weight (a NEFF below -9000, where real ones are 1000 or more)
        // gives finite but negative "probabilities".
        if (!std::isfinite(n) || weight <= 0.0f) {
            fault = in.where() + "HHM NEFF '" + neffField + "' gives " +
                    (!std::isfinite(n)     ? "a neff beyond single precision"
                     : weight == 0.0f      ? "a mixing weight of 0 (neff + 10)"
                                           : "a negative mixing weight (neff + 10)");
            return false;
        }
        std::string text = formatText("%4f", n);
        for (int c = 0; c < 20; ++c) {
            double g = 0.0;
            // g mixes all 20 emission probabilities through gonnet and scales the sum by the
            // background of target column c.
            for (int b = 0; b < 20; ++b) g += p[b] * gonnet[AA1Coding[b]][AA1Coding[c]] * background[c];
            const double q = (n * p[c] + 10.0 * g) / weight;
            if (!std::isfinite(q)) {
                fault = in.where(emissionLine) + "HHM emission scores with NEFF '" + neffField + "' (line " +
                        std::to_string(in.line()) + ") give probability " + std::to_string(c + 1) +
                        " that is not finite";
                return false;
            }
            text += formatText(" %4f", q);
        }
        neff_vec.push_back(text);
        in.next(line);  // separator between residue records
    }
    fault.clear();
    return true;
}

// Messages would name the source "HHM", but the fault is discarded here, so a malformed record
// simply ends the rows.
void convertHHMResidues(std::istream& in, STR_VEC& neff_vec) {
    LineReader reader(in, "HHM");
    std::string fault;
    convertHHMResidues(reader, neff_vec, fault);
}

// Echoes each option letter to standard error as "<c>". Returns the index of the first non-option
// argument. Returns -1 on an unknown option or a missing argument, without passing that option to
// handle.
int parseToolOptions(int argc, char** argv, const char* optstring,
                     const std::function<void(int option, const std::string& value)>& handle) {
    optind = 0;  // GNU getopt: a fresh scan, arguments and options mixed
    int c;
    while ((c = ::getopt(argc, argv, optstring)) != -1) {
        std::cerr << "<" << static_cast<char>(c) << ">";
        if (c == '?' || c == ':') return -1;
        handle(c, optarg ? optarg : "");
    }
    return optind;
}

// With fewer than three arguments, prints the help and returns 0. An option error prints the help
// and returns 255. Otherwise run gets the index of the first remaining argument.
int toolMain(int argc, char** argv, const char* optstring, void (*usage)(),
             const std::function<void(int option, const std::string& value)>& handle,
             const std::function<int(int firstArgument)>& run) {
    if (argc < 3) {
        usage();
        return 0;
    }
    const int firstArgument = parseToolOptions(argc, argv, optstring, handle);
    if (firstArgument < 0) {
        usage();
        return 255;
    }
    return run(firstArgument);
}

// "data" becomes "data/", while "data/" and "" stay as they are.
std::string dataFolder(const std::string& value) {
    if (value.empty() || value.back() == '/') return value;
    return value + "/";
}

void writeHelp(const char* const* lines, std::size_t count) {
    for (std::size_t k = 0; k < count; ++k) std::cerr << lines[k] << "\n";
    std::cerr.flush();
}

// Truncates any existing file. On failure, reports the path and returns false.
bool openTrainingFile(std::ofstream& out, const std::string& path) {
    out.open(path.c_str(), std::ios::out | std::ios::trunc);
    if (out) return true;
    std::cerr << "Can't open file: " << path << std::endl;
    return false;
}
