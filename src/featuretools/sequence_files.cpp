#include "sequence_files.h"

#include <cctype>
#include <fstream>
#include <iostream>

#include "text_lines.h"
#include "tokenizer.h"

namespace seqfeat {

namespace {

bool openOrSay(std::ifstream& in, const std::string& path) {
    in.open(path.c_str());
    if (in) return true;
    std::cerr << "Can't open file: " << path << std::endl;
    return false;
}

// A label that is a residue index read from a distance file, less one when
// the file counts residues from 1.
long long residueIndex(const std::string& field, bool use_residue) {
    return static_cast<long long>(parseIntPrefix(field)) - (use_residue ? 1 : 0);
}

}  // namespace

int readPSPFile(const std::string& path, STR_VEC& psp_vec, std::vector<int>* lines, std::string* fault) {
    std::ifstream in;
    if (!openOrSay(in, path)) return 0;
    LineReader reader(in, path);
    reader.skip(3);
    std::string line;
    // Short lines between rows are passed over, but one that starts like a
    // row is a row cut short, wherever it stands: the file was cut off
    // there, or, with rows after it, every later row would move up by one.
    int cutLine = 0;
    bool rowsAfterCut = false;
    while (reader.next(line)) {
        if (line.length() >= 100) {
            psp_vec.push_back(line);
            if (lines) lines->push_back(reader.line());
            rowsAfterCut = rowsAfterCut || cutLine != 0;
        } else if (cutLine == 0 && looksLikeCutPssmRow(line)) {
            cutLine = reader.line();
        }
    }
    if (cutLine != 0) {
        keepOrReport(fault, reader.where(cutLine) + "PSSM row cut short (" +
                                (rowsAfterCut ? "the rows after it would move up by one"
                                              : "the file ends inside the matrix") +
                                ")");
        return 0;
    }
    return 1;
}

int readSSFile(const std::string& path, STR_VEC& ss_vec, int type, std::vector<int>* lines, std::string* opened) {
    std::string source = path;
    std::ifstream in(path.c_str());
    if (!in) {
        source = path + ".ss8";
        in.open(source.c_str());
    }
    if (!in) {
        std::cerr << "Can't open file: " << path << std::endl;
        return 0;
    }
    if (opened) *opened = source;
    LineReader reader(in, source);
    if (type == 1) reader.skip(2);
    std::string line;
    while (reader.next(line))
        if (line.length() > 9 && line[0] != '#') {
            ss_vec.push_back(line);
            if (lines) lines->push_back(reader.line());
        }
    return 1;
}

int ReadTorFile(const std::string& path, STR_VEC& labels, int nLabelCol) {
    if (nLabelCol < 0 || nLabelCol == 100) return 1;
    const long long column = 13LL + nLabelCol;
    std::ifstream in(path.c_str());
    LineReader reader(in, path);
    std::string line;
    while (reader.next(line)) {
        if (line.empty() || line[0] == '#') continue;
        strtokenizer fields(line, " \t");
        if (fields.count_tokens() < 2) {
            std::cerr << "Bad TRN file: " << path << ".trn" << std::endl;
            return 0;
        }
        // The label column must be there too: without it the line has no
        // label, and a made-up one would shift every later label.
        if (fields.count_tokens() < 5 || column >= fields.count_tokens()) {
            std::cerr << "Bad TRN file: " << path << " at line #" << reader.line() << std::endl;
            return 0;
        }
        const std::string field = fields.token(static_cast<int>(column));
        const bool unlabelled = field == "d0" || field == "-1";
        const bool dropFirst = !unlabelled && !std::isdigit(static_cast<unsigned char>(field[0]));
        const std::string label = unlabelled ? "100" : dropFirst ? field.substr(1) : field;
        // The trainer reads every label as a number: "xinf" would reach it
        // as inf, and "inf" or "NA" (written as "nf" or "A") as no number
        // at all.
        double value = 0.0;
        if (!parseDecimal(label, value)) {
            std::cerr << reader.where() << "label '" << field << "' (field " << column + 1 << ")"
                      << (dropFirst ? ": '" + label + "' after its first character" : std::string())
                      << " is not a finite number" << std::endl;
            return 0;
        }
        labels.push_back(label);
    }
    if (!labels.empty()) return 1;
    std::cerr << "Empty TRN file: " << path << std::endl;
    return 0;
}

int ReadDistanceFile(const std::string& path, STR_VEC& labels, bool use_residue, std::string* fault) {
    int length = 0;
    std::ifstream in(path.c_str());
    LineReader reader(in, path);
    std::string line;
    while (reader.next(line)) {
        if (line.empty()) continue;
        if (line[0] == '#') {
            if (line.compare(0, 8, "#seqLen=") == 0)
                length = parseIntPrefix(line.substr(8));
            else
                labels.push_back(line);
            std::cerr << line << ":" << length << std::endl;
            continue;
        }
        strtokenizer fields(line, " ,\t");
        if (fields.count_tokens() < 6) {
            std::cerr << "Bad Distance file: " << path << std::endl;
            return 0;
        }
        // A distance of nan or inf would be written as such, and a word
        // would be read as 0, as a distance or as a residue index.
        std::string bad = numericFault(fields.tokens, 0, 0, false);
        if (bad.empty()) bad = numericFault(fields.tokens, 3, 4, true);
        if (!bad.empty()) {
            keepOrReport(fault, reader.where() + "malformed distance row: " + bad);
            return 0;
        }
        labels.push_back(formatText("%f %lld %lld", parseDoublePrefix(fields.token(0)),
                                    residueIndex(fields.token(3), use_residue),
                                    residueIndex(fields.token(4), use_residue)));
    }
    if (!labels.empty()) {
        std::cerr << "distance file " << path << " has " << length << " residue and " << labels.size() << " dists"
                  << std::endl;
        return length;
    }
    std::cerr << "Empty distance file: " << path << std::endl;
    return 0;
}

int readHHM_neff(const std::string& path, STR_VEC& neff_vec, std::string* fault) {
    std::ifstream in;
    if (!openOrSay(in, path)) return 0;
    LineReader reader(in, path);
    std::string line;
    while (reader.next(line) && line != "#") {
    }
    reader.skip(4);
    std::string message;
    convertHHMResidues(reader, neff_vec, message);
    if (fault) *fault = message;
    return 1;
}

std::string q8Path(const std::string& model_dir, const std::string& name) {
    std::string file = name;
    if (file.length() == 5) file[4] = static_cast<char>(std::tolower(static_cast<unsigned char>(file[4])));
    return model_dir + "q8_output/" + file;
}

int ReadCenterFile(const std::string& path, std::vector<vector3>& centers) {
    std::ifstream in(path.c_str());
    std::string line;
    bool any = false;
    while (getTextLine(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        strtokenizer fields(line, " ,\t");
        if (fields.count_tokens() < 3) {
            std::cerr << "Bad center file: " << path << std::endl;
            return 0;
        }
        vector3 point;
        point.x = parseDoublePrefix(fields.token(0));
        point.y = parseDoublePrefix(fields.token(1));
        point.z = parseDoublePrefix(fields.token(2));
        centers.push_back(point);
        any = true;
    }
    if (any) return 1;
    std::cerr << "Empty center file: " << path << std::endl;
    return 0;
}

}  // namespace seqfeat
