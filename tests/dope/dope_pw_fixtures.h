// Builders shared by the DOPE-PW tests: synthetic chains, table records of
// both file formats and the configuration texts that name them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "dope_fixtures.h"
#include "dope_pw_common.h"
#include "records.h"
#include "test_support.h"

namespace dope_pw_fixtures {

using dope_fixtures::AtomSpec;

// Residue of a three-letter name with one CA atom at x along a line.
inline RESIDUE caResidue(const std::string& name, double x, int seq = 0) {
    return dope_fixtures::residue(name, {{"CA", x, 0.0, 0.0}}, seq);
}

// A chain of CA-only residues `spacing` apart along x, names in order.  No
// N, C, O, HN or CB: every residue is "other" (class 2) and the whole chain
// is one segment.
inline std::vector<RESIDUE> caChain(const std::vector<std::string>& names, double spacing) {
    std::vector<RESIDUE> chain;
    for (std::size_t i = 0; i < names.size(); ++i)
        chain.push_back(caResidue(names[i], spacing * i, static_cast<int>(i)));
    return chain;
}

// One-letter sequence of a chain (a blank for names outside the table).
inline std::string sequenceOf(const std::vector<RESIDUE>& chain) {
    std::string seq;
    for (const RESIDUE& r : chain) seq += AANameToCode(r.name);
    return seq;
}

// A record of the pair-list table format: four integer codes, 30 values.
inline std::string listRecord(int residue1, int atom1, int residue2, int atom2, const std::vector<double>& values) {
    std::ostringstream out;
    out.precision(17);
    out << residue1 << " " << atom1 << " " << residue2 << " " << atom2;
    for (double v : values) out << " " << v;
    out << "\n";
    return out.str();
}

// Configuration lines naming one file per table ("" leaves a table out).
inline std::string tableKeys(const std::vector<std::string>& files) {
    std::string text;
    for (std::size_t t = 0; t < files.size() && t < static_cast<std::size_t>(dope_pw::kTableCount); ++t)
        if (!files[t].empty()) text += std::string(dope_pw::kTableNames[t]) + "_Energy parameter file = " + files[t] + "\n";
    return text;
}

using testing_support::lines;

// Everything of `text` without the lines that start with `prefix`.
inline std::string withoutLines(const std::string& text, const std::string& prefix) {
    std::string out;
    for (const std::string& line : lines(text))
        if (line.compare(0, prefix.size(), prefix) != 0) out += line + "\n";
    return out;
}

// Rows of the residue-pair table: the header line for n residues, the line
// of column numbers, then the given rows (each "> %3d" and its values).
inline std::string pairTableHead(int n) {
    std::string text = "> pairwise energies of DOPE-PW: target length=" + std::to_string(n) + "\n>    ";
    char cell[16];
    for (int k = 1; k <= n; ++k) {
        std::snprintf(cell, sizeof cell, "%7d", k);
        text += cell;
    }
    return text + "\n";
}

inline std::string pairTableRow(int residue, const std::vector<double>& values) {
    char cell[32];
    std::snprintf(cell, sizeof cell, "> %3d", residue);
    std::string text = cell;
    for (double v : values) {
        std::snprintf(cell, sizeof cell, "%7.1f", v);
        text += cell;
    }
    return text + "\n";
}

}  // namespace dope_pw_fixtures

namespace dope_pw_fixtures {

// Ten residues on a line whose O(i) ... HN(i + 4) lie 2 A apart for i = 0..5
// (every other O ... HN pair at least 3 A): residues 4..9 have a hydrogen
// bond from four residues earlier, residues 0..3 no HN.
inline std::vector<RESIDUE> bondedFromFourBefore() {
    std::vector<RESIDUE> chain;
    for (int k = 0; k < 10; ++k) {
        std::vector<AtomSpec> atoms = {{"CA", 3.0 * k, 0, 0}, {"O", 3.0 * k, 5, 0}};
        if (k >= 4) atoms.push_back({"HN", 3.0 * (k - 4) + 2.0, 5, 0});
        chain.push_back(dope_fixtures::residue("ALA", atoms, k));
    }
    return chain;
}

}  // namespace dope_pw_fixtures
