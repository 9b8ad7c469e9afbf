/*
 * Builds the single-precision CA frame that the geometric Tarqe terms use. collectTarqeAtoms
 * gathers one atom type per residue, and buildTarqeFrame takes its CA positions from it. It then
 * derives unit bonds from consecutive present CA pairs, bisectors from consecutive bonds and, on
 * request, normals. It stops at the first vector too short to normalise and records which kind
 * failed and where. reportDegenerateTrace turns that record into one diagnostic line, and
 * buildTarqeFrameOrReport joins the two for the scoring terms.
 */
#include "tarqe_frame.h"

#include <iostream>
#include <sstream>

void collectTarqeAtoms(const std::vector<RESIDUE>& residues, int atomType, TarqeAtoms& atoms) {
    const std::size_t n = residues.size();
    // assign resets both vectors, so a reused object keeps nothing from an earlier chain.
    atoms.at.assign(n, Vec3f(0.0f, 0.0f, 0.0f));
    atoms.present.assign(n, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const ATOM* atom = residues[k].findAtom(atomType);
        if (!atom) continue;
        atoms.at[k] = toVec3f(*atom);
        atoms.present[k] = 1;
    }
}

namespace {

bool fail(TarqeFrame& frame, FrameDefect defect, std::size_t k) {
    frame.defect = defect;
    frame.defectAt = static_cast<int>(k);
    return false;
}

}  // namespace

bool buildTarqeFrame(const std::vector<RESIDUE>& residues, bool withNormals, TarqeFrame& frame) {
    TarqeAtoms ca;
    collectTarqeAtoms(residues, AT_CA, ca);
    frame.ca.swap(ca.at);
    frame.hasCA.swap(ca.present);
    frame.defect = FrameDefect::None;
    frame.defectAt = -1;
    const std::size_t n = frame.ca.size();
    const Vec3f zero(0.0f, 0.0f, 0.0f);
    // The guard keeps n - 1 from wrapping around for an empty chain.
    frame.unitBond.assign(n > 0 ? n - 1 : 0, zero);
    frame.hasBond.assign(n > 0 ? n - 1 : 0, 0);
    frame.bisector.assign(n, zero);
    frame.normal.assign(withNormals ? n : 0, zero);
    frame.hasBisector.assign(n, 0);
    for (std::size_t k = 0; k + 1 < n; ++k) {
        if (!frame.hasCA[k] || !frame.hasCA[k + 1]) continue;
        frame.unitBond[k] = frame.ca[k + 1] - frame.ca[k];
        if (!normalizeGuarded(frame.unitBond[k])) return fail(frame, FrameDefect::Bond, k);
        frame.hasBond[k] = 1;
    }
    for (std::size_t k = 1; k + 1 < n; ++k) {
        if (!frame.hasBond[k - 1] || !frame.hasBond[k]) continue;
        frame.hasBisector[k] = 1;
        // Collinear CA atoms give u_k-1 = u_k and so a zero bisector. A chain folding straight
        // back gives u_k = -u_k-1, a bisector parallel to u_k, and so a zero normal.
        frame.bisector[k] = frame.unitBond[k - 1] - frame.unitBond[k];
        if (!normalizeGuarded(frame.bisector[k])) return fail(frame, FrameDefect::Bisector, k);
        if (!withNormals) continue;
        frame.normal[k] = frame.bisector[k] % frame.unitBond[k];
        if (!normalizeGuarded(frame.normal[k])) return fail(frame, FrameDefect::Normal, k);
    }
    return true;
}

void reportDegenerateTrace(std::ostream& out, const std::string& energyName, const std::string& decoyName,
                           const TarqeFrame& frame) {
    // A Bond defect at 2 names residues 3 and 4; a Bisector defect at 4 names residues 4 to 6.
    const int k = frame.defectAt + 1;  // residue number of CA k
    std::ostringstream line;
    line << energyName << ": degenerate CA trace in " << (decoyName.empty() ? "decoy" : decoyName) << ": ";
    switch (frame.defect) {
        case FrameDefect::Bond:
            line << "CA atoms of residues " << k << " and " << k + 1 << " coincide";
            break;
        case FrameDefect::Bisector:
            line << "CA atoms of residues " << k - 1 << " to " << k + 1 << " lie on a straight line";
            break;
        case FrameDefect::Normal: line << "the chain folds straight back at residue " << k; break;
        case FrameDefect::None: line << "no defect"; break;
    }
    line << "; energy set to 0\n";
    out << line.str() << std::flush;
}

bool buildTarqeFrameOrReport(const std::vector<RESIDUE>& residues, bool withNormals, const std::string& energyName,
                             const std::string& decoyName, TarqeFrame& frame) {
    if (buildTarqeFrame(residues, withNormals, frame)) return true;
    reportDegenerateTrace(std::cerr, energyName, decoyName, frame);
    return false;
}
