// ScoringFunctionByTarqe: the tables shared by the table-driven Tarqe terms
// (short-range, pair, contact profile and contact number): the residue-pair
// contact table and the three (i, i+4) distance tables.
#pragma once

#include <string>

#include "scoring_function.h"

class ScoringFunctionByTarqe : public ScoringFunction {
public:
    // Rows 0..19: contact energy of type r with partner type c in
    // orientation class k; rows 20..39: contact distance (A) of type r - 20.
    double tableContact3[40][20][3] = {};
    // (i, i+4) CA-CA distance tables by the end types and 1-A bin: general,
    // helix and strand.
    double tableE15[20][20][16] = {};
    double tableE15h[20][20][16] = {};
    double tableE15s[20][20][16] = {};

    // Readers: each announces itself on standard error, reads the whole file
    // and returns 1, a missing file included (its table stays as it was).
    int ReadE15Comm(std::string path);
    int ReadE15hComm(std::string path);
    int ReadE15sComm(std::string path);
    int ReadContact3_mm(std::string path);

    // Table value for the end codes a, b (Tarqe order) and distance d; 0 for
    // a code outside 0..19.
    double E15(int a, int b, double d) const;
    double E15h(int a, int b, double d) const;
    double E15s(int a, int b, double d) const;
    // The helix table when ss[pos..pos+4] are all 'H', the strand table when
    // ss[pos] is 'S' and ss[pos+1..pos+4] are 'E', else the general table.
    double CalculateE15(int a, int b, double d, const std::string& ss, int pos) const;

    // The largest contact distance of tableContact3 (-infinity when none is
    // a number).
    double largestContactDistance() const;
};

// True when ss[pos..pos+count-1] are all `letter` (blanks past the end).
bool tarqeSSRun(const std::string& ss, int pos, int count, char letter);
