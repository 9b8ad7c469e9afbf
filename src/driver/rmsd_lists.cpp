#include "rmsd_lists.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "driver_state.h"
#include "text_lines.h"

namespace {

// Reused between calls: the RMSD list of a long decoy run, and every pair
// of the matrix, would otherwise allocate two coordinate lists each.
CATrace scratchA, scratchB;
std::vector<double> sharedA, sharedB;
std::vector<int> chainMap;

bool holdsIdentifier(const CATrace& trace, char id) {
    for (const TraceChain& chain : trace.chains)
        if (chain.id == id) return true;
    return false;
}

bool identifiersOccurIn(const CATrace& a, const CATrace& b) {
    for (const TraceChain& chain : a.chains)
        if (!holdsIdentifier(b, chain.id)) return false;
    return true;
}

// chainMap[i] = the chain of b that chain i of a pairs with, -1 for none:
// by identifier (and occurrence under it) when every identifier of a
// occurs in b or every one of b in a, otherwise by order.  Either way
// round, so that a pair of the distance matrix does not depend on which
// decoy was listed first.
void mapChains(const CATrace& a, const CATrace& b) {
    chainMap.assign(a.chains.size(), -1);
    if (identifiersOccurIn(a, b) || identifiersOccurIn(b, a)) {
        for (std::size_t i = 0; i < a.chains.size(); ++i)
            for (std::size_t j = 0; j < b.chains.size(); ++j)
                if (b.chains[j].id == a.chains[i].id && b.chains[j].occurrence == a.chains[i].occurrence) {
                    chainMap[i] = static_cast<int>(j);
                    break;
                }
    } else {
        for (std::size_t i = 0; i < a.chains.size() && i < b.chains.size(); ++i) chainMap[i] = static_cast<int>(i);
    }
}

// Whether the residue of a at `position` (which holds a CA) lies beyond
// the ends of b: in a chain that pairs with none, or numbered before the
// first or after the last residue of the paired chain.
bool beyondTheEnds(const CATrace& a, int position, const CATrace& b) {
    const ResidueKey& key = a.keys[static_cast<std::size_t>(position)];
    const int paired = chainMap[static_cast<std::size_t>(key.chain)];
    if (paired < 0) return true;
    const TraceChain& chain = b.chains[static_cast<std::size_t>(paired)];
    return key.number < chain.lowestNumber || chain.highestNumber < key.number;
}

// The number, code and place in its run of a residue, for the merge inside
// two paired chains.
bool before(const ResidueKey& x, const ResidueKey& y) {
    if (x.number != y.number) return x.number < y.number;
    if (x.insertion != y.insertion)
        return static_cast<unsigned char>(x.insertion) < static_cast<unsigned char>(y.insertion);
    return x.placeInRun < y.placeInRun;
}

// Whether two paired residues are of different amino acids (residueNameCode;
// an unknown one differs from none).
bool namesDiffer(std::uint32_t x, std::uint32_t y) { return x != y && x != 0 && y != 0; }

// What a pairing left out of the first structure that is worth a word.
struct LeftOut {
    int beyond = 0;     // residues with a CA beyond the ends of the other structure
    int runs = 0;       // residues with a CA of a run whose number the other holds in a run of another length
    int ambiguous = 0;  // residues with a CA whose number either structure holds ambiguously
};

// How the other structure holds a residue's number and code: the length of
// its run under them (0 when it holds no CA under them), and whether it
// holds them ambiguously.
struct Holding {
    int runLength = 0;
    bool ambiguous = false;
};

// How b holds the number and code of `key`, told by b's residue at or just
// before the merge point `j` of b's chain [jBegin, jEnd) (its residues in
// key order).
Holding holding(const CATrace& b, std::size_t j, std::size_t jBegin, std::size_t jEnd, const ResidueKey& key) {
    for (std::size_t at : {j, j - 1}) {
        if (at < jBegin || at >= jEnd) continue;
        const ResidueKey& other = b.keys[static_cast<std::size_t>(b.byKey[at])];
        if (other.number == key.number && other.insertion == key.insertion)
            return Holding{other.runLength, other.ambiguous};
    }
    return Holding();
}

// Fills the front of sharedA and sharedB with the CA points of the residues
// that a (among its first `wanted` positions) and b both hold, chain pair by
// chain pair, residue by residue (chainMap must be set); `paired` gets
// their number, `differing` the number of those pairs whose names differ.
// A residue of a run (ca_trace.h) pairs with the residue of the same place
// in a run of the same length only; an ambiguous residue, or one whose
// number and code the other holds ambiguously, pairs with none.
LeftOut pairSharedResidues(const CATrace& a, const CATrace& b, int wanted, int& paired, int& differing) {
    sharedA.resize(a.xyz.size());
    sharedB.resize(a.xyz.size());
    double* toA = sharedA.data();
    double* toB = sharedB.data();
    LeftOut left;
    differing = 0;
    for (std::size_t c = 0; c < a.chains.size(); ++c) {
        const int pairedChain = chainMap[c];
        std::size_t j = 0, jEnd = 0;
        if (pairedChain >= 0) {
            j = b.chains[static_cast<std::size_t>(pairedChain)].begin;
            jEnd = b.chains[static_cast<std::size_t>(pairedChain)].end;
        }
        const std::size_t jBegin = j;
        for (std::size_t k = a.chains[c].begin; k < a.chains[c].end; ++k) {
            const int positionA = a.byKey[k];
            if (positionA >= wanted) continue;
            const ResidueKey& key = a.keys[static_cast<std::size_t>(positionA)];
            while (j < jEnd && before(b.keys[static_cast<std::size_t>(b.byKey[j])], key)) ++j;
            const Holding inB = holding(b, j, jBegin, jEnd, key);
            const int runLengthInB = inB.runLength;
            const bool ambiguous = key.ambiguous || inB.ambiguous;
            if (!ambiguous && runLengthInB == key.runLength && j < jEnd &&
                !before(key, b.keys[static_cast<std::size_t>(b.byKey[j])])) {
                const double* pointA = a.xyz.data() + 3 * static_cast<std::size_t>(positionA);
                const double* pointB = b.xyz.data() + 3 * static_cast<std::size_t>(b.byKey[j]);
                toA = std::copy(pointA, pointA + 3, toA);
                toB = std::copy(pointB, pointB + 3, toB);
                differing += namesDiffer(a.names[static_cast<std::size_t>(positionA)],
                                         b.names[static_cast<std::size_t>(b.byKey[j])]);
                ++j;
                continue;
            }
            // A residue inside the other chain that it lacks (a gap, a residue
            // without CA) is left out silently: that is what the comparison over
            // shared residues is for.  One past its ends is worth a word, and
            // so is one whose number either structure holds twice, apart, and
            // one of a run of residues under one number that the other holds
            // in a run of another length, or not at all: they cannot be told
            // apart (insertion codes lost).  Each is counted once, under the
            // first of these that applies, in this order.
            if (beyondTheEnds(a, positionA, b))
                ++left.beyond;
            else if (ambiguous)
                ++left.ambiguous;
            else if (runLengthInB != key.runLength && (key.runLength > 1 || runLengthInB > 1))
                ++left.runs;
        }
    }
    paired = static_cast<int>((toA - sharedA.data()) / 3);
    return left;
}

// True when the traces pair position by position over the shorter one:
// both hold a CA at every position, the same keys over the shorter one,
// and each chain pairs with the chain of the same place.
bool pairByPosition(const CATrace& a, const CATrace& b, std::size_t common) {
    if (!a.complete || !b.complete || a.ambiguous > 0 || b.ambiguous > 0) return false;
    for (std::size_t i = 0; i < chainMap.size(); ++i)
        if (chainMap[i] != (i < b.chains.size() ? static_cast<int>(i) : -1)) return false;
    return std::equal(a.keys.begin(), a.keys.begin() + static_cast<long>(common), b.keys.begin());
}

}  // namespace

double sharedResidueRMSD(const std::string& name, const CATrace& a, const CATrace& b, int count, int& paired,
                         const char* firstLabel, const char* secondLabel, int* namesDiffering) {
    const int lengthA = traceLength(a), lengthB = traceLength(b);
    const int wanted = count > 0 ? count : lengthA;
    double result = kNoRMSD;
    LeftOut left;
    int differing = 0;
    const int common = std::min(lengthA, lengthB);
    mapChains(a, b);
    if (pairByPosition(a, b, static_cast<std::size_t>(common))) {
        // The usual matrix pair, chains numbered alike: the stored lists
        // pair as they are, nothing to copy.  The longer one's further
        // residues pair with nothing.
        paired = std::min(wanted, common);
        for (int position = common; position < std::min(wanted, lengthA); ++position)
            if (beyondTheEnds(a, position, b)) ++left.beyond;
        for (int position = 0; position < paired; ++position)
            differing += namesDiffer(a.names[static_cast<std::size_t>(position)],
                                     b.names[static_cast<std::size_t>(position)]);
        superposedRMSD(a.xyz.data(), b.xyz.data(), paired, &result);
    } else {
        left = pairSharedResidues(a, b, wanted, paired, differing);
        superposedRMSD(sharedA.data(), sharedB.data(), paired, &result);
    }
    if (namesDiffering) *namesDiffering = differing;
    // When nothing pairs, the caller's line says there is no value; a
    // warning "over 0 residues only" before it would contradict it.
    if (paired > 0 && (wanted > lengthA || left.beyond > 0 || left.runs > 0 || left.ambiguous > 0)) {
        // One write: standard error is unbuffered, and a matrix of decoys of
        // mixed lengths warns for most pairs.
        std::ostringstream warning;
        warning << "Warning: RMSD of " << name << " over " << countOf(paired, "residue") << " only: ";
        const char* separator = "";
        if (wanted > lengthA) {
            warning << countOf(wanted, "position") << " asked for, the " << firstLabel << " structure holds "
                    << lengthA;
            separator = "; ";
        }
        if (left.beyond > 0) {
            warning << separator << countOf(left.beyond, "residue") << " of the " << firstLabel << " structure "
                    << (left.beyond == 1 ? "lies" : "lie") << " beyond the ends of the " << secondLabel;
            separator = "; ";
        }
        if (left.runs > 0) {
            warning << separator << countOf(left.runs, "residue") << " of the " << firstLabel << " structure "
                    << (left.runs == 1 ? "lies" : "lie") << " under a number that the " << secondLabel
                    << " holds by another count of residues in a row (insertion codes lost?) and "
                    << (left.runs == 1 ? "pairs" : "pair") << " with none";
            separator = "; ";
        }
        if (left.ambiguous > 0)
            warning << separator << countOf(left.ambiguous, "residue") << " of the " << firstLabel << " structure "
                    << (left.ambiguous == 1 ? "lies" : "lie") << " under a number that the " << firstLabel
                    << " or the " << secondLabel << " holds twice, apart, along one chain (insertion codes lost?) "
                    << "and " << (left.ambiguous == 1 ? "pairs" : "pair") << " with none";
        warning << "\n";
        std::cerr << warning.str() << std::flush;
    }
    return result;
}

double GenerateRMSDFile(const std::string& name, const CATrace& a, const CATrace& b, int count, int* paired,
                        int* namesDiffering) {
    int shared = 0;
    const double result = sharedResidueRMSD(name, a, b, count, shared, "first", "second", namesDiffering);
    if (paired) *paired = shared;
    std::cout << " " << result << "\n";
    return result;
}

bool namesMostlyDiffer(int paired, int namesDiffering) { return paired > 0 && 2 * namesDiffering > paired; }

bool printRMSDToNative(const std::string& name, const CATrace& decoy, const CATrace& native,
                       const std::string& nativeName) {
    int paired = 0, differing = 0;
    const double result = sharedResidueRMSD(name, decoy, native, 0, paired, "decoy", "native", &differing);
    if (paired == 0) return false;
    if (namesMostlyDiffer(paired, differing)) {
        std::ostringstream warning;
        warning << "WARNING: RMSD of " << name << " to the native " << nativeName << ": residue names differ in "
                << differing << " of the " << countOf(paired, "paired residue") << ", so the structures are "
                << "different proteins or are numbered differently\n";
        std::cerr << warning.str() << std::flush;
    }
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
        warning << "Warning: " << countOf(missing, "segment position") << (missing == 1 ? " lies" : " lie")
                << " beyond the compared structures (" << traceLength(a) << " and "
                << countOf(traceLength(b), "residue") << ") and " << (missing == 1 ? "is" : "are")
                << " left out\n";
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
