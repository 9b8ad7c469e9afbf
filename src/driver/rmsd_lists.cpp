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

// Fills sharedA and sharedB with the CA points of the residues that a
// (among its first `wanted` positions) and b both hold, residue by residue:
// the residue of b paired with one of a is the one with the same number,
// insertion code and segment (ResidueKey), wherever each file put it.
// Paired by entry, a decoy read as "simple" (residues one after another)
// was 3.68 A from itself read as the native by the PDB reader (residue r
// at entry r - 1) when numbered from -5, and 21 A for 1a5z_A.
// Returns how many residues of a with a CA lie beyond the ends of b.
int pairSharedResidues(const CATrace& a, const CATrace& b, int wanted) {
    sharedA.clear();
    sharedB.clear();
    int beyond = 0;
    std::size_t j = 0;
    for (const int positionA : a.byKey) {
        if (positionA >= wanted) continue;
        const ResidueKey& key = a.keys[static_cast<std::size_t>(positionA)];
        while (j < b.byKey.size() && b.keys[static_cast<std::size_t>(b.byKey[j])] < key) ++j;
        if (j < b.byKey.size() && b.keys[static_cast<std::size_t>(b.byKey[j])] == key) {
            const double* pointA = a.xyz.data() + 3 * static_cast<std::size_t>(positionA);
            const double* pointB = b.xyz.data() + 3 * static_cast<std::size_t>(b.byKey[j]);
            sharedA.insert(sharedA.end(), pointA, pointA + 3);
            sharedB.insert(sharedB.end(), pointB, pointB + 3);
            ++j;
            continue;
        }
        // A residue inside the other chain that it lacks (a gap, a residue
        // without CA) is left out silently: that is what the comparison over
        // shared residues is for.  One past its ends is worth a word.
        if (!b.hasResidues || key < b.firstKey || b.lastKey < key) ++beyond;
    }
    return beyond;
}

}  // namespace

double sharedResidueRMSD(const std::string& name, const CATrace& a, const CATrace& b, int count, int& paired,
                         const char* firstLabel, const char* secondLabel) {
    const int lengthA = traceLength(a), lengthB = traceLength(b);
    const int wanted = count > 0 ? count : lengthA;
    double result = kNoRMSD;
    int beyond = 0;
    const int common = std::min(lengthA, lengthB);
    if (a.complete && b.complete &&
        std::equal(a.keys.begin(), a.keys.begin() + common, b.keys.begin())) {
        // The usual matrix pair, chains numbered alike without gaps: the
        // stored lists pair as they are, nothing to copy.  Keys rise along
        // a trace, so the longer one's further residues pair with nothing
        // and lie beyond the shorter one's end.
        paired = std::min(wanted, common);
        if (lengthB < lengthA) beyond = std::max(0, std::min(wanted, lengthA) - common);
        superposedRMSD(a.xyz.data(), b.xyz.data(), paired, &result);
    } else {
        beyond = pairSharedResidues(a, b, wanted);
        paired = static_cast<int>(sharedA.size() / 3);
        superposedRMSD(sharedA.data(), sharedB.data(), paired, &result);
    }
    if (wanted > lengthA || beyond > 0) {
        // One write: standard error is unbuffered, and a matrix of decoys of
        // mixed lengths warns for most pairs.
        std::ostringstream warning;
        warning << "Warning: RMSD of " << name << " over " << paired << " residues only: ";
        if (wanted > lengthA)
            warning << wanted << " positions asked for, the " << firstLabel << " structure holds " << lengthA
                    << (beyond > 0 ? "; " : "");
        if (beyond > 0)
            warning << beyond << " residues of the " << firstLabel << " structure lie beyond the ends of the "
                    << secondLabel;
        warning << "\n";
        std::cerr << warning.str() << std::flush;
    }
    return result;
}

double GenerateRMSDFile(const std::string& name, const CATrace& a, const CATrace& b, int count) {
    int paired = 0;
    const double result = sharedResidueRMSD(name, a, b, count, paired);
    std::cout << " " << result << "\n";
    return result;
}

bool printRMSDToNative(const std::string& name, const std::vector<RESIDUE>& decoy, const CATrace& native) {
    extractCATrace(decoy, scratchA);
    int paired = 0;
    const double result = sharedResidueRMSD(name, scratchA, native, 0, paired, "decoy", "native");
    if (paired == 0) return false;
    std::cout << name << " " << result << "\n";
    return true;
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
