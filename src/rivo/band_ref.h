// Built-in reference distributions of CA-CA distance labels by sequence
// separation, one table per protein-length band.
//
// Row r is the separation r + 6 (6 .. 30), column y the distance label y.
// Seven rows are fixed data; the others are filled by one rule (see
// bandReferenceTable) so that every row is a distribution over the labels.
#pragma once

#include <array>

constexpr int kBandCount = 4;
constexpr int kBandRows = 25;
constexpr int kBandLabels = 12;

typedef std::array<std::array<double, kBandLabels>, kBandRows> BandTable;

// Probabilities (not logarithms) of band t: 0 for proteins of fewer than 66
// residues, 1 for 66 .. 119, 2 for 120 .. 199, 3 for 200 and more.
//
// Fill rule: bands 1 and 2 take as row 24 the interpolation between band
// 0's and band 3's row 24 at 1/3 and 2/3; within a band, the rows between
// two given rows are the linear interpolation of those rows; each filled row
// is renormalised to sum 1.  The given rows are kept exactly as given.
const BandTable& bandReferenceTable(int band);

// True for the rows given as data (the others are filled by the rule).
bool isGivenBandRow(int band, int row);
