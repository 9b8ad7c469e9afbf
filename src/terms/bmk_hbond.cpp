/*
 * Implements the binned BMK tables and the configuration and pair energy of the hydrogen-bond
 * potential. The constructor sets defaults. TBMKhbond::Init then applies the configuration file,
 * loads each table row from its file, and derives referenceMinimum from the loaded rows, so that
 * step has to follow loading. BMKHBPairEnergy checks a bond's geometry against the configured
 * windows and picks a table row from the pair class. It then interpolates each of the four tables
 * and returns their weighted sum.
 */
#include "bmk_hbond.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>

#include "config_file.h"
#include "text_lines.h"
#include "tokenizer.h"

BMKBinnedTable::BMKBinnedTable(int bins, double firstCentre, double width, double inverseWidth)
    : bins_(bins), firstCentre_(firstCentre), width_(width), inverseWidth_(inverseWidth),
      values_(static_cast<std::size_t>(kRows * bins), 0.0) {}

bool BMKBinnedTable::LoadFromFile(int row, const std::string& path) {
    std::ifstream in(path.c_str());
    if (!in) return false;
    Load(row, in);
    return true;
}

void BMKBinnedTable::Load(int row, std::istream& in) {
    // A row outside 0..2 is ignored without a message.
    if (row < 0 || row >= kRows) return;
    // Rows are stored one after another: row r starts at r × bins, so delta's row 2 (32 bins)
    // starts at index 64.
    double* bin = values_.data() + static_cast<std::size_t>(row * bins_);
    // Through a temporary: a failed extraction writes 0 (or the largest
    // double, for a number out of range) into its target.
    double v = 0.0;
    // Bins past the point where reading stops keep their earlier values, 0 if nothing set them.
    for (int k = 0; k < bins_ && in >> v; ++k) bin[k] = v;
}

double BMKBinnedTable::Energy(int row, double x) const {
    // A value that is not a number scores 0 rather than a table value.
    if (row < 0 || row >= kRows || std::isnan(x)) return 0.0;
    const double* bin = values_.data() + static_cast<std::size_t>(row * bins_);
    if (x <= firstCentre_) return bin[0];
    // For delta the last centre is 1.425 + 31 × 0.05 = 2.975.
    if (x >= firstCentre_ + (bins_ - 1) * width_) return bin[bins_ - 1];
    // Rounding can put x just below the last centre into the last bin,
    // which has no upper neighbour.
    const int k = std::min(bins_ - 2, static_cast<int>((x - firstCentre_) * inverseWidth_));
    // For delta at x = 1.5: k = (1.5 − 1.425) × 20 = 1.5 truncated to 1, and t = (1.5 − 1.475) ×
    // 20 = 0.5, which gives half of bin 1 plus half of bin 2.
    const double t = (x - (k * width_ + firstCentre_)) * inverseWidth_;
    return t * bin[k + 1] + (1.0 - t) * bin[k];
}

double BMKBinnedTable::Minimum(int row) const {
    if (row < 0 || row >= kRows) return 0.0;
    const auto first = values_.begin() + row * bins_;
    // The lowest value of one row; a row no file filled gives 0.
    return *std::min_element(first, first + bins_);
}

// Defaults come first, so a configuration only has to name the settings it changes.
TBMKhbond::TBMKhbond() { SetDefConfig(); }

void TBMKhbond::SetDefConfig() {
    energyCoefficient = 1.0;
    penaltyCoefficient = 0.0;
    burialSphereRadius = 7.0;
    burialMinAtomCount = 5;
    burialMaxAtomCount = 20;
    minDelta = 1.7;
    maxDelta = 2.6;
    minChainDist = 3;
    minTheta = 85.0;
    maxTheta = 180.0;
    minPsi = 75.0;
    maxPsi = 180.0;
    capEnergyToZero = false;
    const char* tables[4] = {"Delta", "Chi", "Theta", "Psi"};
    const char* rows[BMKBinnedTable::kRows] = {"helix", "strand", "other"};
    for (int t = 0; t < 4; ++t)
        for (int r = 0; r < BMKBinnedTable::kRows; ++r) tableFile[t][r] = std::string(tables[t]) + "-" + rows[r] + ".par";
    deltaCoefficient = 1.0;
    thetaCoefficient = 1.0;
    psiCoefficient = 1.0;
    chiCoefficient = 1.0;
}

void TBMKhbond::ReadConfigFile(const std::string& path) {
    std::ifstream in(path.c_str());
    if (in) ReadConfig(in);
    else warnUnopenedFile(path, "BMK keeps its default settings and table file names");
}

void TBMKhbond::ReadConfig(std::istream& in) {
    static const char* const kTableKeys[4] = {"DELTA", "CHI", "THETA", "PSI"};
    static const char* const kRowKeys[BMKBinnedTable::kRows] = {"HELIX", "STRAND", "OTHER"};
    readKeyValueSettings(in, [&](const std::string& key, const std::string& value) {
        // Keys must match exactly; each recognised key overwrites one setting, and keys not listed
        // keep their current value.
        if (key == "MIN CHAIN DIST") minChainDist = parseIntPrefix(value);
        else if (key == "ENERGY COEFFICIENT") energyCoefficient = parseDoublePrefix(value);
        else if (key == "PENALTY COEFFICIENT") penaltyCoefficient = parseDoublePrefix(value);
        else if (key == "BURIAL SPHERE RADIUS") burialSphereRadius = parseDoublePrefix(value);
        else if (key == "BURIAL MIN ATOM COUNT") burialMinAtomCount = parseIntPrefix(value);
        else if (key == "BURIAL MAX ATOM COUNT") burialMaxAtomCount = parseIntPrefix(value);
        else if (key == "CAP ENERGY TO ZERO") capEnergyToZero = isYes(value);
        else if (key == "MINIMUM DELTA") minDelta = parseDoublePrefix(value);
        else if (key == "MAXIMUM DELTA") maxDelta = parseDoublePrefix(value);
        else if (key == "MINIMUM THETA") minTheta = parseDoublePrefix(value);
        else if (key == "MAXIMUM THETA") maxTheta = parseDoublePrefix(value);
        else if (key == "MINIMUM PSI") minPsi = parseDoublePrefix(value);
        else if (key == "MAXIMUM PSI") maxPsi = parseDoublePrefix(value);
        else if (key == "DELTA COEFFICIENT") deltaCoefficient = parseDoublePrefix(value);
        else if (key == "THETA COEFFICIENT") thetaCoefficient = parseDoublePrefix(value);
        else if (key == "PSI COEFFICIENT") psiCoefficient = parseDoublePrefix(value);
        else if (key == "CHI COEFFICIENT") chiCoefficient = parseDoublePrefix(value);
        else {
            // "<TABLE> <ROW> FILE"; "BURIAL RENORMALIZATION" and unknown keys change nothing.
            for (int t = 0; t < 4; ++t)
                for (int r = 0; r < BMKBinnedTable::kRows; ++r)
                    if (key == std::string(kTableKeys[t]) + " " + kRowKeys[r] + " FILE") tableFile[t][r] = value;
        }
    });
}

BMKBinnedTable& TBMKhbond::table(int which) {
    switch (which) {
        case kDelta: return delta;
        case kChi: return chi;
        case kTheta: return theta;
        // kPsi and any other value both give psi.
        default: return psi;
    }
}

void TBMKhbond::Init(const std::string& path) {
    ReadConfigFile(path);
    // Relies on kDelta..kPsi being 0..3, the first index of tableFile.
    for (int t = kDelta; t <= kPsi; ++t)
        for (int r = 0; r < BMKBinnedTable::kRows; ++r)
            if (!table(t).LoadFromFile(r, tableFile[t][r]))
                std::cerr << "BMK: cannot open table file " << tableFile[t][r] << "; its values are 0" << std::endl;
    auto meanMinimum = [](const BMKBinnedTable& table) {
        return (table.Minimum(0) + table.Minimum(1) + table.Minimum(2)) / 3.0;
    };
    // If each table's three row minima average −1 and all coefficients are 1, referenceMinimum is
    // −4. HBpenalty scales the burial penalty by this value.
    referenceMinimum = deltaCoefficient * meanMinimum(delta) + thetaCoefficient * meanMinimum(theta) +
                       psiCoefficient * meanMinimum(psi) + chiCoefficient * meanMinimum(chi);
}

int TBMKhbond::IntType(int acceptorClass, int donorClass) {
    // A mixed pair such as (helix, strand) falls to class 2.
    if (acceptorClass == 0 && donorClass == 0) return 0;
    if (acceptorClass == 1 && donorClass == 1) return 1;
    return 2;
}

double TBMKhbond::BMKHBPairEnergy(int acceptorClass, int donorClass, int seqSeparation, double deltaValue,
                                  double thetaValue, double psiValue, double chiValue, double, double) const {
    // Written so that a value that is not a number fails its test.
    if (!(minDelta <= deltaValue && deltaValue <= maxDelta)) return 0.0;
    // The delta table's own span of 1.4–3.0 Å applies on top of the configured window; the
    // defaults 1.7–2.6 lie inside it.
    if (!TDeltaEnergy::InRange(deltaValue)) return 0.0;
    // Strictly greater: with the default of 3, residues must be at least 4 apart.
    if (!(seqSeparation > minChainDist)) return 0.0;
    if (!(minTheta <= thetaValue && thetaValue <= maxTheta)) return 0.0;
    if (!(minPsi <= psiValue && psiValue <= maxPsi)) return 0.0;
    const int row = IntType(acceptorClass, donorClass);
    double d = delta.Energy(row, deltaValue);
    double t = theta.Energy(row, thetaValue);
    double p = psi.Energy(row, psiValue);
    double x = chi.Energy(row, chiValue);
    // Keeps only favourable (negative) contributions; a positive table value becomes 0.
    if (capEnergyToZero) {
        d = std::min(d, 0.0);
        t = std::min(t, 0.0);
        p = std::min(p, 0.0);
        x = std::min(x, 0.0);
    }
    // energyCoefficient is not applied here; the scoring term applies it to the summed energies.
    return deltaCoefficient * d + thetaCoefficient * t + psiCoefficient * p + chiCoefficient * x;
}
