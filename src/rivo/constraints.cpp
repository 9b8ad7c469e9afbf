#include "constraints.h"

#include <iostream>

void Constraints::getSecondaryStructure(int n, const int* labels, std::ostream* log) {
    if (n < 0) n = 0;
    lastStrand = -1;
    lastHelix = 99;
    length = n;
    strands.clear();
    helices.clear();
    elementOf.assign(static_cast<std::size_t>(n), -1);

    auto closeStrand = [&](int end) {
        if (lastStrand >= 0) strands[static_cast<std::size_t>(lastStrand)].end = end;
    };
    auto closeHelix = [&](int end) {
        if (lastHelix > 99) helices[static_cast<std::size_t>(lastHelix - 100)].end = end;
    };

    // Starts an element at position i, closing the other kind's element
    // that ends right before it.
    auto open = [&](auto& elements, int& last, int i, int previous, int otherLabel, auto closeOther) {
        ++last;
        elements.emplace_back();
        elements.back().start = i;
        elements.back().end = i;
        if (i > 0 && previous == otherLabel) closeOther(i - 1);
    };

    int previous = 0;  // label of the previous position; coil before position 0
    for (int i = 0; i < n; ++i) {
        const int label = labels[i];
        if (label == 1) {
            if (previous != 1) open(helices, lastHelix, i, previous, 2, closeStrand);
            elementOf[static_cast<std::size_t>(i)] = lastHelix;
        } else if (label == 2) {
            if (previous != 2) open(strands, lastStrand, i, previous, 1, closeHelix);
            elementOf[static_cast<std::size_t>(i)] = lastStrand;
        } else {
            if (i > 0 && previous == 2) closeStrand(i - 1);
            if (i > 0 && previous == 1) closeHelix(i - 1);
        }
        previous = label;
    }
    if (n > 0 && previous == 2) closeStrand(n - 1);
    if (n > 0 && previous == 1) closeHelix(n - 1);

    if (log) {
        static const char kLetters[3] = {'C', 'H', 'B'};
        for (int i = 0; i < n; ++i) {
            const int label = labels[i];
            *log << elementOf[static_cast<std::size_t>(i)] << (label >= 0 && label <= 2 ? kLetters[label] : 'C')
                 << ':';
        }
        *log << std::endl;
    }
}

int Constraints::getSSIdx(int i) const {
    if (i < 0 || i >= length || static_cast<std::size_t>(i) >= elementOf.size()) return -100;
    return elementOf[static_cast<std::size_t>(i)];
}

void Constraints::print(int n, int extraColumns, int helixCount, int strandCount) const {
    print(std::cout, n, extraColumns, helixCount, strandCount);
}

void Constraints::print(std::ostream& out, int n, int extraColumns, int helixCount, int strandCount) const {
    out << n << ' ' << extraColumns << ' ' << rows.size() << ' ' << helixCount << ' ' << strandCount << '\n';
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (const Coefficient& c : rows[r].coefficients) out << (r + 1) << ' ' << (c.index + 1) << ' ' << c.value << '\n';
    out.flush();
}

// The rows of the system (triangle inequalities over position triples,
// strand-pair rows, one row per strand position and ladder rows) are only
// known in outline, and nothing calls this: it lays out the columns and
// prints an empty system rather than guess at coefficients.
void Constraints::generateConstraints(int n, const int* labels, const std::string& name) {
    std::cerr << "Constraints--generateConstraints" << std::endl;
    systemName = name;
    getSecondaryStructure(n, labels);
    rows.clear();
    const int m = n / 10;
    pairCount = n * (n - 1) / 2;
    strandPairEnd = pairCount + m * (m - 1) / 2;
    columnCount = pairCount + 2 * (m * (m - 1) / 2) + 1;
    print(n, columnCount - pairCount, lastHelix - 99, lastStrand + 1);
}
