// A small fixed structure for the fuzz targets whose input is a table (the
// table is read, then used on this chain), and checks on read structures.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "pdb_reader.h"
#include "records.h"
#include "text_lines.h"

namespace fuzz_support {

// Whether the structure readers refuse a file that starts with `input`
// before reading it (contentOf, text_lines.h): compressed, binary or mmCIF.
inline bool refusedBeforeReading(const std::string& input) {
    return contentOfHead(input.substr(0, kFileHeadBytes)) != FileContent::Text;
}

// Whether some residue holds a CA: every structure reader refuses a decoy
// in which none does.
inline bool anyHoldsCA(const std::vector<RESIDUE>& residues) {
    for (const RESIDUE& residue : residues)
        if (residue.hasAtom("CA")) return true;
    return false;
}

// Whether a text reader ("simple", "plain") accounted for the file that
// starts with `input` as it must: residues, one of them with a CA, and no
// reason; or no residue and a reason for the caller to print; or no
// residue and no reason, the reader having said itself why (a file in
// another format, or no usable CA: "no residue kept" on standard error
// `err`).
inline bool accountedFor(const std::vector<RESIDUE>& residues, const std::string& why, const std::string& input,
                         const std::string& err) {
    if (!residues.empty()) return why.empty() && !refusedBeforeReading(input) && anyHoldsCA(residues);
    return !why.empty() || refusedBeforeReading(input) || err.find(": no residue kept: ") != std::string::npos;
}

// Residues of the given names, CA atoms 3.8 A apart on a zig-zag, with N,
// C, O and CB next to each CA (so that no bond vector is zero).
inline std::vector<RESIDUE> smallChain(const std::vector<std::string>& names) {
    const char* atoms[] = {"CA", "N", "C", "O", "CB"};
    const double offsets[][3] = {{0, 0, 0}, {-1.2, 0.5, 0}, {1.2, 0.5, 0.2}, {1.3, 1.7, 0.4}, {0, -1.5, 0.3}};
    std::vector<RESIDUE> residues;
    for (std::size_t i = 0; i < names.size(); ++i) {
        RESIDUE residue;
        residue.name = names[i];
        residue.name_idx = residueTypeIndex(residue.name);
        residue.seq = static_cast<int>(i);
        for (int k = 0; k < 5; ++k) {
            ATOM atom(atoms[k], residue.seq);
            atom.x = 3.8 * i + offsets[k][0];
            atom.y = (i % 2) * 1.1 + offsets[k][1];
            atom.z = (i % 3) * 0.7 + offsets[k][2];
            residue.addAtom(atom);
        }
        residues.push_back(residue);
    }
    return residues;
}

// True when every atom of every residue has finite coordinates under
// kCoordinateLimit in magnitude: the structure readers leave out an atom
// whose coordinate reads as NaN, an infinity or a huge number (1.0e30).
inline bool allAtomsUsable(const std::vector<RESIDUE>& residues) {
    for (const RESIDUE& residue : residues)
        for (const ATOM& atom : residue.arrAtoms)
            for (const double c : {atom.x, atom.y, atom.z})
                if (!std::isfinite(c) || std::fabs(c) >= kCoordinateLimit) return false;
    return true;
}

}  // namespace fuzz_support
