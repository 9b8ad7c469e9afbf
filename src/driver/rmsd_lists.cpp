#include "rmsd_lists.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "driver_state.h"

namespace {

// Reused between calls: the RMSD list of a long decoy run, and every pair
// of the matrix, would otherwise allocate two coordinate lists each.
CATrace scratchA, scratchB;
std::vector<double> sharedA, sharedB;

}  // namespace

double GenerateRMSDFile(const std::string& name, const CATrace& a, const CATrace& b, int count) {
    const int lengthA = traceLength(a), lengthB = traceLength(b);
    // The positions of the first structure are compared (all of them unless
    // the caller names a count); a longer second structure loses nothing, so
    // only positions asked for that either structure lacks are worth a word.
    const int wanted = count > 0 ? count : lengthA;
    const int compared = std::min(wanted, std::min(lengthA, lengthB));
    if (compared < wanted) {
        // One write: standard error is unbuffered, and a matrix of decoys of
        // mixed lengths warns for most pairs.
        std::ostringstream warning;
        warning << "Warning: RMSD of " << name << " over the first " << compared
                << " residue positions only: the structures hold " << lengthA << " and " << lengthB << "\n";
        std::cerr << warning.str() << std::flush;
    }
    double result = kNoRMSD;
    if (a.complete && b.complete) {
        superposedRMSD(a.xyz.data(), b.xyz.data(), compared, &result);
    } else {
        // Superposed over the positions where both hold a CA: a numbering
        // gap has no point to superpose (as the origin it made the RMSD
        // depend on where each file put its decoy).
        sharedA.clear();
        sharedB.clear();
        for (int k = 0; k < compared; ++k) {
            if (!a.present[static_cast<std::size_t>(k)] || !b.present[static_cast<std::size_t>(k)]) continue;
            sharedA.insert(sharedA.end(), a.xyz.begin() + 3 * k, a.xyz.begin() + 3 * k + 3);
            sharedB.insert(sharedB.end(), b.xyz.begin() + 3 * k, b.xyz.begin() + 3 * k + 3);
        }
        superposedRMSD(sharedA.data(), sharedB.data(), static_cast<int>(sharedA.size() / 3), &result);
    }
    std::cout << " " << result << "\n";
    return result;
}

double GenerateRMSDFile(const std::string& name, std::vector<RESIDUE>& a, std::vector<RESIDUE>& b, int count) {
    extractCATrace(a, scratchA);
    extractCATrace(b, scratchB);
    return GenerateRMSDFile(name, scratchA, scratchB, count);
}

double quickRMSD(const CATrace& a, const CATrace& b) {
    if (refine_segments.empty()) return 0.0;
    const long long present = std::min(traceLength(a), traceLength(b));
    double sum = 0.0;
    long long count = 0, missing = 0;
    for (const auto& segment : refine_segments) {
        const long long first = segment.first, last = segment.second;
        if (last < first) continue;
        const long long from = std::max(first, 0LL), to = std::min(last, present - 1);
        missing += (last - first + 1) - std::max(0LL, to - from + 1);
        for (long long k = from; k <= to; ++k) {
            // A position where either decoy has no CA is not compared.
            if (!a.present[static_cast<std::size_t>(k)] || !b.present[static_cast<std::size_t>(k)]) continue;
            for (int j = 0; j < 3; ++j) {
                const double d =
                    a.xyz[static_cast<std::size_t>(3 * k + j)] - b.xyz[static_cast<std::size_t>(3 * k + j)];
                sum += d * d;
            }
            ++count;
        }
    }
    if (missing > 0) {
        std::ostringstream warning;
        warning << "Warning: " << missing << " segment positions lie beyond the compared structures ("
                << traceLength(a) << " and " << traceLength(b) << " residues) and are left out\n";
        std::cerr << warning.str() << std::flush;
    }
    if (count == 0) return kNoRMSD;
    return std::sqrt(sum / static_cast<double>(count));
}

double quickRMSD(std::vector<RESIDUE>& a, std::vector<RESIDUE>& b) {
    extractCATrace(a, scratchA);
    extractCATrace(b, scratchB);
    return quickRMSD(scratchA, scratchB);
}

void writeMaxcluster(std::ostream& out, const std::vector<std::string>& names, const ScoreMatrix& distances) {
    const char* const longRule = "###################################\n";
    const char* const shortRule = "##########################\n";
    out << longRule << "# Maxcluster Distance Matrix File\n" << longRule;
    out << "SIZE : " << names.size() << "\n";
    out << shortRule << "# Chain records\n" << "# PDB  : >ID< >Filename<\n" << shortRule;
    for (std::size_t k = 0; k < names.size(); ++k) out << "PDB  :     " << k + 1 << "    " << names[k] << "\n";
    out << longRule << "# Distance records\n" << "# DIST : >ID1< >ID2< >Distance<\n" << longRule;
    // Fixed notation with four decimals, as printf's %.4f (integers are
    // not affected by either setting).
    out << std::fixed << std::setprecision(4);
    const std::size_t n = names.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = 0; j < n; ++j) {
            double value = 0.0;
            if (i < static_cast<std::size_t>(std::max(distances.rows, 0)) &&
                j < static_cast<std::size_t>(std::max(distances.cols, 0)))
                value = distances.data[i * static_cast<std::size_t>(distances.cols) + j];
            out << "DIST :      " << i + 1 << "      " << j + 1 << "     " << value << "\n";
        }
}

void outputMaxcluster(const std::string& fileName) {
    std::ofstream out(fileName.c_str(), std::ios::trunc);
    if (out) {
        writeMaxcluster(out, matrixNames, dists);
        out.close();
    }
    if (!out) {
        std::cerr << "ERROR: cannot write the Maxcluster distance-matrix file " << fileName << std::endl;
        throw ExitRequest{1};
    }
}
