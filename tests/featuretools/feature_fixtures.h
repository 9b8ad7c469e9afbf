// Synthetic inputs of the feature tools and the rows they must give, worked
// out here from the record layout, apart from the program's code.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

#define EXPECT_CONTAINS(text, part) \
    EXPECT_NE(std::string(text).find(part), std::string::npos) << "missing: " << (part) << "\nin:\n" << (text)
#define EXPECT_NOT_CONTAINS(text, part) \
    EXPECT_EQ(std::string(text).find(part), std::string::npos) << "unexpected: " << (part) << "\nin:\n" << (text)

namespace feature_fixtures {

inline bool fileExists(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

inline std::string fmt(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

const std::string kLetters = "ARNDCQEGHILKMFPSTWYV";

inline char letter(int j) { return kLetters[j % 20]; }

// PSSM scores and percentages of residue j (k = 0..19).
inline int score(int j, int k) { return (j * 3 + k * 5) % 21 - 10; }
inline int percentage(int j, int k) { return (j == 0 && k == 0) ? -3 : (j + 7 * k) % 60; }

// One PSI-BLAST ASCII matrix row: number, letter, 20 scores, 20
// percentages, information and weight (44 fields, about 200 characters).
inline std::string pssmRow(int j) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%5d %c  ", j + 1, letter(j));
    std::string row = buffer;
    for (int k = 0; k < 20; ++k) row += fmt(" %3.0f", score(j, k));
    for (int k = 0; k < 20; ++k) row += fmt(" %4.0f", percentage(j, k));
    return row + "  0.52 0.33";
}

// The neff of residue j in the HHM fixtures: field 7 = 1000 + 250 j.
inline double neff(int j) { return 0.25 * j; }

// HHM residue record of residue j with every emission "*": the mixed
// probabilities are below 1e-29 and print as 0.000000.
inline std::string hhmRecord(int j) {
    std::string emission = std::string(1, letter(j)) + " " + std::to_string(j + 1);
    for (int c = 0; c < 20; ++c) emission += "\t*";
    emission += "\t" + std::to_string(j + 1) + "\n";
    return emission + "\t0\t*\t*\t0\t*\t0\t*\t" + std::to_string(1000 + 250 * j) + "\t0\t0\n\n";
}

inline std::string neffText(int j) {
    std::string text = fmt("%.6f", neff(j));
    for (int c = 0; c < 20; ++c) text += " 0.000000";
    return text;
}

// PSIPRED ".ss2" row of residue j and its three probabilities.
inline std::string q3Value(int j, int k) { return fmt("%.3f", ((j + k) % 10) / 10.0); }
inline std::string ss2Row(int j) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%4d %c C   ", j + 1, letter(j));
    return buffer + q3Value(j, 0) + "  " + q3Value(j, 1) + "  " + q3Value(j, 2);
}

// Q8 row: number, letter, class and eight probabilities.
inline std::string q8Value(int j, int k) { return fmt("%.3f", ((j + 2 * k) % 9) / 8.0); }
inline std::string q8Row(int j) {
    std::string row = std::to_string(j + 1) + " " + letter(j) + " H";
    for (int k = 0; k < 8; ++k) row += " " + q8Value(j, k);
    return row;
}

// Chemical-property line of the k-th letter of "ARNDCQEGHILKMFPSTWYVX":
// numbers only, as every value of a feature row must be.
inline std::string chemicalLine(int k) {
    std::string line = std::to_string(k);
    for (int v = 0; v < 20; ++v) line += fmt(" %6.3f", k + v / 100.0);
    return line;
}
inline int chemicalIndex(char c) { return static_cast<int>(std::string("ARNDCQEGHILKMFPSTWYVX").find(c)); }

// Table of 21 lines, with short lines in between that do not count.
inline std::string chemicalTable() {
    std::string table = "short header\n";
    for (int k = 0; k < 21; ++k) table += chemicalLine(k) + "\n" + (k == 10 ? "short\n" : "");
    return table;
}

// Base options followed by a case's own.
inline std::vector<std::string> withOptions(std::vector<std::string> base, const std::vector<std::string>& more) {
    base.insert(base.end(), more.begin(), more.end());
    return base;
}

// A run that skipped its one protein: status 0, nothing counted, the
// message given (when not empty), and the feature file of an earlier run,
// holding "earlier run", left alone.
inline void expectSkipped(const testing_support::RunResult& r, const std::string& featureFile, const char* what,
                          const std::string& message) {
    EXPECT_EQ(r.status, 0) << what;
    EXPECT_EQ(r.out, "Total sequence added: 0\n") << what;
    if (!message.empty()) {
        EXPECT_CONTAINS(r.err, message) << what;
    }
    EXPECT_EQ(testing_support::readFile(featureFile), "earlier run\n") << what;
}

// Parts of an expected feature row.
struct Layout {
    int ss = 0;       // 0, 1 (Q3) or 2 (Q8)
    int neff = 0;     // 0, 1 (number) or 2 (text)
    int matrix = 0;   // 0, 1 (PSSM) or 2 (profile)
    bool chemical = false;
};

inline std::string expectedRow(int j, const Layout& layout) {
    std::string row;
    if (layout.ss == 1)
        for (int k = 0; k < 3; ++k) row += q3Value(j, k) + " ";
    if (layout.ss == 2)
        for (int k = 0; k < 8; ++k) row += q8Value(j, k) + " ";
    if (layout.neff == 1) row += fmt("%.6f", neff(j)) + " ";
    if (layout.neff == 2) row += neffText(j) + " ";
    if (layout.matrix == 1)
        for (int k = 0; k < 20; ++k) row += fmt(" %.3f", score(j, k) / 8.0);
    if (layout.matrix == 2)
        for (int k = 0; k < 20; ++k) row += fmt(" %.3f", percentage(j, k) < 0 ? 0.0 : percentage(j, k) / 100.0);
    if (layout.chemical) row += " " + chemicalLine(chemicalIndex(letter(j)));
    return row + "\n";
}

inline std::string expectedRows(int length, const Layout& layout) {
    std::string rows;
    for (int j = 0; j < length; ++j) rows += expectedRow(j, layout);
    return rows;
}

// CA of residue i at (1.5 i, 0, 0): pairs 6 to 10 apart lie 9 to 15 A apart
// and are labelled; 11 apart is 16.5 A and is not.
inline std::string structureLine(int i, bool gap) {
    std::string line = fmt("%4.0f", i + 1) + " " + std::string(1, letter(i)) + " - 0 0 0 0 0 0";
    if (gap) return line;
    return line + fmt(" %.3f", 1.5 * i) + " 0.000 0.000" + fmt(" %.3f", 1.5 * i) + " 1.000 0.000";
}

// The distance labels of a structure block of `length` residues whose
// positions in `gaps` have no coordinates.
inline std::vector<std::string> expectedDistanceLabels(int length, const std::vector<int>& gaps) {
    auto isGap = [&gaps](int i) {
        for (int g : gaps)
            if (g == i) return true;
        return false;
    };
    std::vector<std::string> labels;
    for (int i = 0; i < length; ++i)
        if (isGap(i)) labels.push_back("#Gap:" + std::to_string(i));
    for (int i = 0; i < length; ++i)
        for (int j = i + 6; j < length; ++j)
            if (!isGap(i) && !isGap(j) && j - i <= 10)
                labels.push_back(fmt("%.6f", 1.5 * (j - i)) + " " + std::to_string(i) + " " + std::to_string(j));
    return labels;
}

struct TemplateParts {
    int length = 30;
    int hhmLength = -1;  // -1: same as length
    int ssLength = -1;
    bool q8 = false;
    bool structure = true;
    std::vector<int> gaps = {3, 29};
};

// A template file: header, PSSM, HHM, SS2 and structure blocks, each ended
// by the line its reader consumes.
inline std::string templateFile(const TemplateParts& parts) {
    const int hhm = parts.hhmLength < 0 ? parts.length : parts.hhmLength;
    const int ss = parts.ssLength < 0 ? parts.length : parts.ssLength;
    std::string t = ">T0001\nSEQRES sequence\nNEFF 3.5\n\n";
    t += "//////////// Original PSP file\nLast position-specific scoring matrix computed\n";
    for (int j = 0; j < parts.length; ++j) t += pssmRow(j) + "\n";
    t += "\n//////////// Original HHM file\n#\nNULL 3706 5728\nHMM A C D\nM->M M->I\n0 * * 0 * 0 * * * *\n";
    for (int j = 0; j < hhm; ++j) t += hhmRecord(j);
    t += "//\n\n";
    t += "//////////// Original SS2 file\n# PSIPRED\n";
    for (int j = 0; j < ss; ++j) t += (parts.q8 ? q8Row(j) : ss2Row(j)) + "\n";
    t += "\n";
    if (parts.structure) {
        t += "//////////// Features\nnum name x x x x x x x ca cb\n";
        for (int i = 0; i < parts.length; ++i) {
            bool gap = false;
            for (int g : parts.gaps) gap = gap || g == i;
            t += structureLine(i, gap) + "\n";
        }
        t += "\n";
    }
    return t;
}

// seqfeat's files.
inline std::string pspFile(int length) {
    std::string t = "\nLast position-specific scoring matrix computed, weighted observed percentages rounded down\n"
                    "           A  R  N  D\n";
    for (int j = 0; j < length; ++j) t += pssmRow(j) + "\n";
    return t + "\n                      K         Lambda\nStandard Ungapped    0.1346     0.3186\n";
}

inline std::string hhmFile(int length) {
    std::string t = "HHsearch 1.5\nNAME  T0001\n#\nNULL 3706 5728\nHMM A C D\nM->M M->I\n0 * * 0 * 0 * * * *\n";
    for (int j = 0; j < length; ++j) t += hhmRecord(j);
    return t + "//\n";
}

inline std::string ss2File(int length) {
    std::string t = "# PSIPRED VFORMAT (PSIPRED V2.6)\n\n";
    for (int j = 0; j < length; ++j) t += ss2Row(j) + "\n";
    return t;
}

inline std::string q8File(int length) {
    std::string t = "# Q8 prediction\n";
    for (int j = 0; j < length; ++j) t += q8Row(j) + "\n";
    return t;
}

// ".tor" residue line j with fields 13 onwards given.
inline std::string torLine(int j, const std::vector<std::string>& labelFields) {
    std::string line = std::to_string(j + 1) + " " + letter(j);
    for (int f = 2; f < 13; ++f) line += " " + std::to_string(f);
    for (const std::string& label : labelFields) line += " " + label;
    return line;
}

// ".tor" file of `length` residue lines, label field 13 holding j % 7.
inline std::string torFile(int length) {
    std::string t = "# labels\n";
    for (int j = 0; j < length; ++j) t += torLine(j, {std::to_string(j % 7)}) + "\n";
    return t;
}

// ".pdb.dst" file of a protein of `length` residues with one distance line
// per residue pair 6 or 7 apart: distance, two letters, the residue numbers
// (from 1) and a score.
inline std::string distanceFile(int length) {
    std::string t = "#seqLen=" + std::to_string(length) + "\n# model 1\n";
    for (int apart = 6; apart <= 7; ++apart)
        for (int i = 0; i + apart < length; ++i)
            t += fmt("%.3f", 9.0 + i / 10.0) + " " + letter(i) + " " + letter(i + apart) + " " +
                 std::to_string(i + 1) + " " + std::to_string(i + 1 + apart) + " 0.5\n";
    return t;
}

}  // namespace feature_fixtures
