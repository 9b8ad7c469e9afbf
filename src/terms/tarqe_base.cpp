/*
 * Fills and reads the tables shared by the Tarqe terms. Each reader passes a path, a banner and a
 * layout to readCommFile, which writes from the first element of one table. The E15 lookups turn a
 * distance into a bin with tarqeE15Bin, and CalculateE15 picks one of the three (i, i+4) tables by
 * the secondary structure starting at pos.
 */
#include "tarqe_base.h"

#include <limits>

#include "tarqe_frame.h"
#include "tarqe_tables.h"

namespace {

double e15Lookup(const double (&table)[20][20][16], int a, int b, double d) {
    // Codes are checked before indexing, so an unknown letter scores 0 instead of indexing past
    // the 20 x 20 rows.
    if (!tarqeCodesKnown(a, b)) return 0.0;
    return table[a][b][tarqeE15Bin(d)];
}

}  // namespace

// The three (i, i+4) readers announce themselves with one literal and
// differ only in the path that follows it.
int ScoringFunctionByTarqe::ReadE15Comm(std::string path) {
    readCommFile(path, "Reading CA15.comm file ", CommLayout::CA15, &tableE15[0][0][0]);
    return 1;
}

int ScoringFunctionByTarqe::ReadE15hComm(std::string path) {
    readCommFile(path, "Reading CA15.comm file ", CommLayout::CA15, &tableE15h[0][0][0]);
    return 1;
}

int ScoringFunctionByTarqe::ReadE15sComm(std::string path) {
    readCommFile(path, "Reading CA15.comm file ", CommLayout::CA15, &tableE15s[0][0][0]);
    return 1;
}

int ScoringFunctionByTarqe::ReadContact3_mm(std::string path) {
    readCommFile(path, "Reading contact3.comm file ", CommLayout::Contact3, &tableContact3[0][0][0]);
    return 1;
}

double ScoringFunctionByTarqe::E15(int a, int b, double d) const { return e15Lookup(tableE15, a, b, d); }
double ScoringFunctionByTarqe::E15h(int a, int b, double d) const { return e15Lookup(tableE15h, a, b, d); }
double ScoringFunctionByTarqe::E15s(int a, int b, double d) const { return e15Lookup(tableE15s, a, b, d); }

bool tarqeSSRun(const std::string& ss, int pos, int count, char letter) {
    for (int k = 0; k < count; ++k)
        if (pos + k < 0 || ssAt(ss, static_cast<std::size_t>(pos + k)) != letter) return false;
    return true;
}

double ScoringFunctionByTarqe::CalculateE15(int a, int b, double d, const std::string& ss, int pos) const {
    if (tarqeSSRun(ss, pos, 5, 'H')) return E15h(a, b, d);
    // The strand tables were collected for runs opening with 'S'; an
    // all-'E' run uses the general table.
    if (tarqeSSRun(ss, pos, 1, 'S') && tarqeSSRun(ss, pos + 1, 4, 'E')) return E15s(a, b, d);
    return E15(a, b, d);
}

double ScoringFunctionByTarqe::largestContactDistance() const {
    // Because the scan starts at -infinity, a NaN entry never wins a comparison; only rows 20..39
    // hold distances.
    double largest = -std::numeric_limits<double>::infinity();
    for (int r = 20; r < 40; ++r)
        for (const auto& partner : tableContact3[r])
            for (double distance : partner)
                if (distance > largest) largest = distance;
    return largest;
}
