// TSP1 backbone-torsion potential: for a residue type, optionally qualified
// by its chain neighbours' types, a square grid over (phi, psi) whose value
// at an angle pair is interpolated on the triangle of the grid cell that
// holds it.
//
// Configuration ("./config/tsp1-3A.cfg", key = value): "Potential mode"
// (1 one grid per residue type, 2 per (residue, next), anything else per
// (previous, residue, next)), "Number of bins" per angle (36: 10 degree
// bins), "Parameter file" and "Energy coefficient".  The parameter file is
// a stream of records: one, two or three residue letters (as the mode
// asks), then binCount x binCount numbers, phi bin by phi bin.
//
// A full triplet table at 36 bins is 8000 grids of 1296 values (83 MB): a
// grid is allocated only when a record fills it, and reads 0 until then.
// Parameter files are read in blocks (tsp1_token_scanner.h): a full table
// loads in a few tenths of a second.
#pragma once

#include <istream>
#include <string>
#include <vector>

#include "tsp1_grid_store.h"

class TSP1Energy {
public:
    static constexpr int kCodes = 20;
    // Largest accepted "Number of bins" (quarter-degree bins: one grid of
    // 1440 x 1440 values is already 16 MB).
    static constexpr int kMaxBins = 1440;

    TSP1Energy();

    void SetDefConfig();
    // Sets the bin geometry for n bins per angle and drops every grid.
    // n < 1 (or above kMaxBins) leaves the geometry as it was, and every
    // lookup gives 0.
    void InitializeMemory(int n);
    // Every grid value back to 0 (unfilled grids already read 0).
    void InitializeEnergy();
    void ReleaseMemory();
    void Resize(int n);

    // Reads the key = value configuration, echoing each setting on standard
    // error as "key=value"; returns 0.  A missing file is silent.
    int ReadConfigFile(const std::string& path);
    int ReadConfig(std::istream& in, const std::string& source);
    // Reads a parameter file with `mode`'s number of letters per record;
    // returns 0.  A file that cannot be opened loads nothing.  Reading ends
    // at the end of the file or at a token that is no number, which is named
    // on standard error with `source`; the records before it stay.
    int LoadFromFile(const std::string& path, int mode);
    int Load(std::istream& in, int mode, const std::string& source);
    int Init(const std::string& path);

    // Value of grid [a][b][c] at (phi, psi) degrees; 0 for a code outside
    // 0..19, an angle that is not a number, or a grid no record filled.
    double Energy(int a, int b, int c, double phi, double psi) const;

    static int AALetterToCode(char ch, bool allowZ, bool allowSpecial);
    // Index of a three-letter name in ALA ARG ... VAL HET (0..20), else -1.
    static int AANameToCode(const std::string& name);

    // Number of grids a record has filled (memory is proportional to it).
    int filledGrids() const;

    int mode;
    double coefficient;
    int binCount;
    double binWidth;
    double inverseBinWidth;
    double halfSpan;
    std::string parameterFile;
    int configuredBins;

private:
    static int cellIndex(int a, int b, int c) { return (a * kCodes + b) * kCodes + c; }
    double value(const double* grid, int phiBin, int psiBin) const {
        return grid[static_cast<std::size_t>(phiBin) * static_cast<std::size_t>(binCount) + psiBin];
    }
    // Grid index of an angle outside the interpolated range.
    int clampedBin(double angle) const;

    // kCodes^3 grids of binCount x binCount values each, or empty.
    TSP1GridStore grids_;
};
