/*
 * Reads a key = value configuration, then loads the named parameter file into one (phi, psi) grid
 * per residue-code triplet, and answers torsion-energy lookups from those grids. Init runs
 * ReadConfigFile and then LoadFromFile with the configured mode. A "Number of bins" setting
 * resizes the store and drops every grid at the moment it is read, so grids must be loaded after
 * the configuration. Energy gives the nearest edge value for angles at or beyond halfSpan, and
 * inside that range interpolates linearly on one of the two triangles of a grid cell.
 */
#include "tsp1_energy.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "config_file.h"
#include "text_lines.h"
#include "records.h"
#include "tokenizer.h"
#include "tsp1_token_scanner.h"


// These starting values are the 36-bin geometry, which Resize(36) sets again anyway.
TSP1Energy::TSP1Energy() : binWidth(10.0), inverseBinWidth(0.1), halfSpan(175.0) {
    SetDefConfig();
    Resize(36);
}

void TSP1Energy::SetDefConfig() {
    mode = 3;
    coefficient = 1.0;
    configuredBins = 36;
    parameterFile.clear();
}

void TSP1Energy::InitializeMemory(int n) {
    binCount = n;
    // Grid value k sits at angle k * binWidth - halfSpan; for 36 bins that is -175, -165, ...,
    // 175.
    if (n >= 1 && n <= kMaxBins) {
        binWidth = 360.0 / n;
        inverseBinWidth = 1.0 / binWidth;
        halfSpan = 180.0 - binWidth / 2.0;
    } else {
        // A count below 1 is kept as it is and one above kMaxBins becomes 0, so binCount < 1
        // either way, and Load and Energy both return 0.
        binCount = n < 1 ? n : 0;
    }
    // With no bins the store gets grids of 0 values, so fill hands out nullptr for every slot.
    const std::size_t values = binCount >= 1 ? static_cast<std::size_t>(binCount) * static_cast<std::size_t>(binCount) : 0;
    grids_.reset(static_cast<std::size_t>(kCodes) * kCodes * kCodes, values);
}

void TSP1Energy::InitializeEnergy() {
    grids_.zero();
}

void TSP1Energy::ReleaseMemory() {
    grids_.reset(0, 0);
}

void TSP1Energy::Resize(int n) {
    ReleaseMemory();
    InitializeMemory(n);
    InitializeEnergy();
}

int TSP1Energy::ReadConfigFile(const std::string& path) {
    std::ifstream in(path.c_str());
    if (in) ReadConfig(in, path);
    else warnUnopenedFile(path, "TSP1 keeps its default settings, which name no parameter file: its energies are 0");
    return 0;
}

int TSP1Energy::ReadConfig(std::istream& in, const std::string& source) {
    // Settings apply in file order; a "Number of bins" line calls Resize at once, which throws
    // away any grids already loaded.
    readKeyValueSettings(in, [&](const std::string& key, const std::string& value) {
        std::cerr << key << "=" << value << std::endl;
        if (key == "Potential mode") {
            mode = parseIntPrefix(value);
        } else if (key == "Number of bins") {
            configuredBins = parseIntPrefix(value);
            if (configuredBins < 1 || configuredBins > kMaxBins)
                std::cerr << "TSP1: " << source << ": Number of bins " << configuredBins << " is outside 1.."
                          << kMaxBins << "; TSP1 energies are 0" << std::endl;
            Resize(configuredBins);
        } else if (key == "Parameter file") {
            parameterFile = value;
        } else if (key == "Energy coefficient") {
            coefficient = parseDoublePrefix(value);
        }
    });
    return 0;
}

int TSP1Energy::LoadFromFile(const std::string& path, int letters) {
    std::ifstream in(path.c_str(), std::ios::binary);
    if (in) Load(in, letters, path);
    else warnUnopenedFile(path, "TSP1 energies are 0");
    return 0;
}

int TSP1Energy::Load(std::istream& in, int recordMode, const std::string& source) {
    // Without bins a record has no numbers and every lookup is 0 anyway.
    if (binCount < 1) return 0;
    // One letter for mode 1 or below, two for mode 2, three otherwise.
    const int letters = recordMode <= 1 ? 1 : recordMode == 2 ? 2 : 3;
    const std::size_t values = static_cast<std::size_t>(binCount) * static_cast<std::size_t>(binCount);
    std::vector<double> discarded;
    TSP1TokenScanner scanner(in);
    // The end of the file ends the table quietly (a record cut short keeps
    // what it read); a token that is no number ends it too, but loudly: the
    // grids after it read 0, and the energy with them.
    long record = 0;
    // takeToken gives an empty token at the end of the file, so a record cut short by the end of
    // the file ends quietly.
    const auto stop = [&] {
        const std::string token = scanner.takeToken();
        if (!token.empty())
            std::cerr << "TSP1: " << source << ": record " << record << ": \"" << token
                      << "\" is not a number; the rest of the file is not read" << std::endl;
        return 0;
    };
    for (;;) {
        // Letters the mode does not read stay 'A' (code 0), so a one-letter record for residue r
        // fills slot (r, 0, 0), which is where Energy(code, 0, 0) looks.
        char letter[3] = {'A', 'A', 'A'};
        for (int k = 0; k < letters; ++k)
            if (!scanner.nextChar(letter[k])) return 0;
        ++record;
        const int a = AALetterToCode(letter[0], false, false);
        const int b = AALetterToCode(letter[1], false, false);
        const int c = AALetterToCode(letter[2], false, false);
        double first = 0.0;
        if (!scanner.nextNumber(first)) return stop();
        // A grid is allocated by the first number of a record that fills
        // it; a record of a letter outside the twenty is read and dropped.
        double* target = nullptr;
        if (a >= 0 && b >= 0 && c >= 0) {
            // A second record for the same triplet gets the same grid back and overwrites it value
            // by value.
            target = grids_.fill(static_cast<std::size_t>(cellIndex(a, b, c)));
        } else {
            discarded.resize(values);
            target = discarded.data();
        }
        target[0] = first;
        // Value k goes to phi bin k / binCount and psi bin k % binCount, which matches value().
        for (std::size_t k = 1; k < values; ++k)
            if (!scanner.nextNumber(target[k])) return stop();
    }
}

int TSP1Energy::Init(const std::string& path) {
    ReadConfigFile(path);
    return LoadFromFile(parameterFile, mode);
}

int TSP1Energy::clampedBin(double angle) const {
    if (angle <= -halfSpan) return 0;
    if (angle >= halfSpan) return binCount - 1;
    // Example at 36 bins: angle 0 gives floor(175 * 0.1) = 17.
    const int bin = static_cast<int>(std::floor((angle + halfSpan) * inverseBinWidth));
    return std::max(0, std::min(binCount - 1, bin));
}

double TSP1Energy::Energy(int a, int b, int c, double phi, double psi) const {
    if (a < 0 || a >= kCodes || b < 0 || b >= kCodes || c < 0 || c >= kCodes) return 0.0;
    if (binCount < 1 || std::isnan(phi) || std::isnan(psi)) return 0.0;
    const double* grid = grids_.grid(static_cast<std::size_t>(cellIndex(a, b, c)));
    if (!grid) return 0.0;
    const double g = halfSpan;
    const bool inside = -g < phi && phi < g && -g < psi && psi < g;
    // Angles within half a bin of +-180 take the edge value of their own side; the grid does not
    // wrap around.
    if (!inside || binCount < 2) return value(grid, clampedBin(phi), clampedBin(psi));

    // Rounding may put an angle just below g into the last bin, whose
    // upper neighbour does not exist: interpolate in the last cell instead.
    const int i = std::max(0, std::min(binCount - 2, static_cast<int>(std::floor((phi + g) * inverseBinWidth))));
    const int j = std::max(0, std::min(binCount - 2, static_cast<int>(std::floor((psi + g) * inverseBinWidth))));
    // Example at 36 bins: phi -170 and psi 12 give i 0 and j 18, tx 0.5 and ty 0.7; since ty > tx
    // the upper triangle is used: d00 + 0.7 (d01 - d00) + 0.5 (d11 - d01).
    const double tx = (phi - (i * binWidth - g)) * inverseBinWidth;
    const double ty = (psi - (j * binWidth - g)) * inverseBinWidth;
    const double d00 = value(grid, i, j), d10 = value(grid, i + 1, j);
    const double d01 = value(grid, i, j + 1), d11 = value(grid, i + 1, j + 1);
    if (ty > tx) return d00 + ty * (d01 - d00) + tx * (d11 - d01);
    return d00 + tx * (d10 - d00) + ty * (d11 - d10);
}

int TSP1Energy::AALetterToCode(char ch, bool allowZ, bool allowSpecial) {
    // The special characters are tested before the letter table, so with allowSpecial 'X' gives -1
    // without a search.
    if (allowSpecial) {
        if (ch == '<') return -3;
        if (ch == '>') return -2;
        if (ch == 'X') return -1;
    }
    // Codes are positions in this string, 0..19; lowercase letters find nothing and give -1.
    static const char kLetters[] = "ARNDCQEGHILKMFPSTWYV";
    for (int k = 0; k < kCodes; ++k)
        if (kLetters[k] == ch) return k;
    if (allowZ && ch == 'Z') return 20;
    return -1;
}

int TSP1Energy::AANameToCode(const std::string& name) {
    // Code 20 lies outside Energy's range of 0..19, so a residue with that name scores 0.
    for (int k = 0; k < 21; ++k)
        if (arrResidueName[k] == name) return k;
    return -1;
}

int TSP1Energy::filledGrids() const { return grids_.filled(); }
