// Secondary-structure elements of one protein: maximal runs of helix and of
// strand positions, numbered so that the pair energies can tell whether two
// residues lie in one element.
#pragma once

#include <ostream>
#include <string>
#include <vector>

struct BetaStruct {
    int start = 0;
    int end = 0;  // inclusive
};

struct AlphaStruct {
    int start = 0;
    int end = 0;  // inclusive
};

struct Coefficient {
    int index = 0;
    double value = 0.0;
};

struct Constraint {
    std::vector<Coefficient> coefficients;
};

class Constraints {
public:
    // Position labels: 0 coil, 1 helix, 2 strand (printed C, H, B).
    // Strands are numbered 0, 1, ... and helices 100, 101, ... in the order
    // they start; coil positions get -1.  With more than 100 strands the
    // numbers meet the helices' and getSSIdx cannot tell them apart.
    //
    // With `log` set, every position's element number and letter followed by
    // ':' are written to it, then a line end.
    void getSecondaryStructure(int n, const int* labels, std::ostream* log = nullptr);

    // Element number of position i; -100 outside 0 .. length-1.
    int getSSIdx(int i) const;

    // The linear system: a header line "n extraColumns rows helices strands"
    // and one line "row column value" per coefficient (1-based row and
    // column), on standard output.
    void print(int n, int extraColumns, int helixCount, int strandCount) const;
    void print(std::ostream& out, int n, int extraColumns, int helixCount, int strandCount) const;

    // Sets up the pair-distance columns of a linear system over the
    // protein's elements and prints it.  Only the column layout is built:
    // no row groups are generated (see the source).
    void generateConstraints(int n, const int* labels, const std::string& name);

    // Column of the distance of positions a < b among n positions.
    static int pairColumn(int n, int a, int b) { return b + n * a - a * (a + 3) / 2; }

    std::vector<Constraint> rows;
    int pairCount = 0;
    int strandPairEnd = 0;
    int columnCount = 0;
    std::string systemName;
    int length = 0;
    std::vector<BetaStruct> strands;
    std::vector<AlphaStruct> helices;
    std::vector<int> elementOf;
    int lastStrand = -1;
    int lastHelix = 99;
};
