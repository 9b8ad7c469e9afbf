// The Tarqe ".comm" tables: residue codes, distance bins and the readers.
//
// Nine plain-text tables with no counts or checks: the line layout alone
// places each value.  All readers walk one cursor over the table's cells in
// the order the file lists them, so a line with too many fields runs on into
// the cells of the following lines and never past the table's end.
#pragma once

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

// Tarqe residue order G A S C V T I P M D N L K E Q R H F Y W (codes 0..19),
// by capital letter 'A'..'Y'; -1 for B, J, O, U and X.
extern const int arrTarqeResidueCode[25];

// Code of a one-letter residue; -1 for any character outside 'A'..'Y' and
// for the five letters without a residue.
int tarqeResidueCode(char letter);

// Codes of the first n letters of a one-letter sequence; -1 past its end.
std::vector<int> tarqeResidueCodes(const std::string& sequence, std::size_t n);

inline bool isTarqeCode(int code) { return code >= 0 && code < 20; }
// Both ends of a residue-pair lookup carry a residue code.
inline bool tarqeCodesKnown(int a, int b) { return isTarqeCode(a) && isTarqeCode(b); }

// Bin of a signed (i, i+3) CA-CA distance x: 0 below -10.5, 23 from 11.5
// on, 1-A bins in between.
int tarqeE14Bin(double x);
// Bin of an (i, i+4) CA-CA distance d: 0 below 1.5, 15 from 15.5 on, 1-A
// bins in between.
int tarqeE15Bin(double d);

// How a ".comm" file lays out its cells.
enum class CommLayout {
    CA13,            // per residue pair: header, 1 line of 2 cells
    CA14,            // per residue pair: header, 3 lines of 8 cells
    CA15,            // per residue pair: header, 2 lines of 8 cells
    ContactProfile,  // per residue type: header, 9 blocks of 9 lines of 9 cells + separator, 1 more line
    Contact3,        // header, 6 blocks of 20 labelled rows of 20 cells, 2 lines between blocks
};

// Number of cells the layout fills: the size of the table it reads into.
std::size_t commLayoutCells(CommLayout layout);

// Reads the stream into `cells` (commLayoutCells(layout) doubles, in the
// storage order of the owning table).  Only cells that accepted lines reach
// change; fields are split at the space character only and read as their
// longest numeric prefix (0 when there is none).
void readCommTable(std::istream& in, CommLayout layout, double* cells);

// The same for a file: writes `announce` + path on standard error first (no
// line when `announce` is empty), and one warning naming the file when it
// cannot be opened, leaving the cells as they were.
void readCommFile(const std::string& path, const std::string& announce, CommLayout layout, double* cells);
