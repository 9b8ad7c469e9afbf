/*
 * Builds one reference table per band once, from a few literal rows, and fills the remaining rows
 * by linear interpolation. build first sets row 0 of every band, rows 1 and 24 of band 0 and row
 * 24 of band 3 from the literals. It then derives row 24 of bands 1 and 2 from those of bands 0
 * and 3 and interpolates within each band. bandReferenceTable builds the tables on its first call
 * and returns the same ones after that. isGivenBandRow tells which rows were taken straight from
 * the literals.
 */
#include "band_ref.h"

namespace {

typedef std::array<double, kBandLabels> Row;

const Row kBand0Row0 = {0.00499, 0.02355, 0.02355, 0.01634, 0.03617, 0.31484,
                        0.1885,  0.06153, 0.04827, 0.04105, 0.03745, 0.20378};
const Row kBand0Row1 = {0.00769, 0.01668, 0.01484, 0.0157,  0.03065, 0.04766,
                        0.38579, 0.07744, 0.05545, 0.06098, 0.04928, 0.23784};
const Row kBand0Row24 = {0.00272, 0.00691, 0.01151, 0.00963, 0.02428, 0.04144,
                         0.04584, 0.04416, 0.05023, 0.0586,  0.0609,  0.64378};
const Row kBand1Row0 = {0.00711, 0.02248, 0.02544, 0.02067, 0.04002, 0.20959,
                        0.1673,  0.07044, 0.05493, 0.04762, 0.04334, 0.29105};
const Row kBand2Row0 = {0.00718, 0.02026, 0.02358, 0.02225, 0.04024, 0.19309,
                        0.1603,  0.07131, 0.05858, 0.05067, 0.04666, 0.30587};
const Row kBand3Row0 = {0.00638, 0.01874, 0.0232,  0.02443, 0.04513, 0.19282,
                        0.17244, 0.0779,  0.06444, 0.05568, 0.04884, 0.27002};
const Row kBand3Row24 = {0.00342, 0.00752, 0.00966, 0.01104, 0.01843, 0.02654,
                         0.0342,  0.03643, 0.04018, 0.04529, 0.04718, 0.72011};

Row mix(const Row& a, const Row& b, double t) {
    Row r;
    // t = 0 gives a, t = 1 gives b, and values between blend linearly.
    for (int y = 0; y < kBandLabels; ++y) r[y] = a[y] + (b[y] - a[y]) * t;
    return r;
}

// Rescales the row so its entries sum to 1; the literal rows are stored as given, without this.
Row normalised(Row r) {
    double sum = 0.0;
    for (double v : r) sum += v;
    for (double& v : r) v /= sum;
    return r;
}

// Rows `from` and `to` are set; fills the rows between them.
void interpolate(BandTable& table, int from, int to) {
    // Row r takes t = (r - from) / (to - from): in band 0, interpolated from row 1 to 24, row 12
    // has t = 11/23. Each blended row is renormalised.
    for (int r = from + 1; r < to; ++r)
        table[r] = normalised(mix(table[from], table[to], static_cast<double>(r - from) / (to - from)));
}

std::array<BandTable, kBandCount> build() {
    // Value-initialised, so any row not set below reads all zeros.
    std::array<BandTable, kBandCount> tables{};
    tables[0][0] = kBand0Row0;
    tables[0][1] = kBand0Row1;
    tables[0][24] = kBand0Row24;
    tables[1][0] = kBand1Row0;
    // Band 1's row 24 lies a third of the way from band 0's row 24 to band 3's, and band 2's lies
    // two thirds of the way.
    tables[1][24] = normalised(mix(kBand0Row24, kBand3Row24, 1.0 / 3.0));
    tables[2][0] = kBand2Row0;
    tables[2][24] = normalised(mix(kBand0Row24, kBand3Row24, 2.0 / 3.0));
    tables[3][0] = kBand3Row0;
    tables[3][24] = kBand3Row24;
    // Both end rows of each band are set before interpolating, because interpolate reads both;
    // band 0 starts at row 1 so that its literal row 1 is kept.
    interpolate(tables[0], 1, 24);
    for (int band = 1; band < kBandCount; ++band) interpolate(tables[band], 0, 24);
    return tables;
}

}  // namespace

const BandTable& bandReferenceTable(int band) {
    // The local static is built once, on first use, and the language makes that initialisation
    // thread-safe; `band` is not checked and must index a built band.
    static const std::array<BandTable, kBandCount> tables = build();
    return tables[static_cast<std::size_t>(band)];
}

bool isGivenBandRow(int band, int row) {
    // Row 24 of bands 1 and 2 is derived rather than given, so it gives false here.
    if (row == 0) return true;
    if (band == 0 && (row == 1 || row == 24)) return true;
    return band == 3 && row == 24;
}
