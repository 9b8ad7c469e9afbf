#include "scoring_by_rivo_local.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <iostream>

#include "rivo_input.h"
#include "text_lines.h"

namespace {
const char* const kLibraryPath = "./config/lib_100_z_5.txt";
}  // namespace

ScoringByRIVOLocal::ScoringByRIVOLocal(const RivoProfile& profile) : rivoLocal(profile), profile_(&profile) {
    termName = "RIVOLocal";
}

int ScoringByRIVOLocal::Init(std::string modelFile, std::string dataFile, std::string labelFile) {
    if (profile_->localInitSetsNumberFormat) {
        std::cout << std::fixed << std::setprecision(4);
        std::cerr << std::fixed << std::setprecision(4);
    }
    readLib();
    rivoLocal.Initialize(modelFile, labelFile, dataFile);
    return 1;
}

void ScoringByRIVOLocal::readLib() {
    fragmentLength = FragmentLibrary::kPoints;
    fragmentCount = FragmentLibrary::kFragments;
    libraryPath = kLibraryPath;
    std::ifstream in(libraryPath.c_str());
    if (!in) {
        // The exception's words are the program's own; this line names the file.
        std::cerr << "ERROR: " << libraryPath << ": cannot open the RIVO local fragment library" << std::endl;
        throw RivoInputError::verbatim(" Can not open the fragment library!\n");
    }
    std::cerr << "============= start to read lib======" << std::endl;
    library.read(in, libraryPath);
}

void ScoringByRIVOLocal::ReLabel(int first, int last, std::vector<RESIDUE>& residues, std::vector<int>& labels) {
    std::cerr << "\nReLabel" << std::endl;
    const int n = static_cast<int>(residues.size());
    double window[FragmentLibrary::kPoints * 3];
    int previous = 0;
    for (int i = first; i <= last; ++i) {
        if (i - 2 < 0 || i + 2 >= n || i >= static_cast<int>(labels.size())) continue;
        // A window with a CA the decoy lacks (a numbering gap) fits no
        // fragment: its label stays 0, as for a window no fragment comes
        // near.  Taken as the origin, that CA would make the label depend
        // on where the file puts the decoy.
        bool whole = true;
        for (int t = 0; t < FragmentLibrary::kPoints; ++t) {
            const ATOM* atom = residues[static_cast<std::size_t>(i - 2 + t)].findAtom(AT_CA);
            if (!atom) {
                whole = false;
                break;
            }
            window[3 * t] = atom->x;
            window[3 * t + 1] = atom->y;
            window[3 * t + 2] = atom->z;
        }
        if (!whole) {
            labels[static_cast<std::size_t>(i)] = 0;
            continue;
        }
        previous = library.closest(window, previous);
        labels[static_cast<std::size_t>(i)] = previous;
    }
}

void ScoringByRIVOLocal::warnResiduesPastFeatures(const std::vector<RESIDUE>& residues,
                                                  const ChainExtent& chain) const {
    // Counted as the RIVO term counts its own: the residues (not the
    // placeholders) whose place has no row in the file, however many of
    // them fall among the scored positions.  Counting only the scored
    // positions past the file would miss a decoy one to three residues
    // longer than it; the warning names the decoy and counts its residues.
    const int L = rivoLocal.length;
    int past = 0;
    for (std::size_t r = std::max(chain.first, static_cast<std::size_t>(std::max(L, 0))); r < chain.end; ++r)
        if (!residues[r].isPlaceholder()) ++past;
    if (past == 0) return;
    std::cerr << "WARNING: RIVO local: " << (decoyName.empty() ? std::string("decoy") : decoyName) << ": "
              << countOf(past, "residue") << (past == 1 ? " lies" : " lie") << " past the local feature file's "
              << countOf(L, "row") << " (residue r reads row r) and " << (past == 1 ? "is" : "are") << " not scored"
              << std::endl;
}

double ScoringByRIVOLocal::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int) {
    return evaluate(residues);
}

double ScoringByRIVOLocal::evaluate(std::vector<RESIDUE>& residues) { return evaluate(residues, 0, -1); }

double ScoringByRIVOLocal::evaluate(std::vector<RESIDUE>& residues, int start, int end) {
    const int n = static_cast<int>(residues.size());
    if (residueOutput != 0) residueEnergies.assign(residues.size(), 0.0);
    if (end < start || end > n) end = n;
    // The decoy runs from its first to its last residue: placeholders before
    // the first (numbering that starts above 1) and after the last are no
    // positions of its chain.  Over that stretch f .. l, positions f + 2 ..
    // l - 2 are labelled, l - 1 and l take label 5, and f + 3 .. l - 3 are
    // scored: for a chain numbered from 1 (f = 0, l = N - 1) the positions
    // 2 .. N - 3 and 3 .. N - 4.  Counted from entry 0, each leading
    // placeholder would add a label-0 position to the energy.  Fewer than
    // 7 residues leave no position to score, though from 2 residues on the
    // labelling runs (and says so).
    const ChainExtent chain = chainExtent(residues, static_cast<std::size_t>(end));
    const int first = static_cast<int>(chain.first), last = static_cast<int>(chain.end) - 1;
    const int span = static_cast<int>(chain.span());
    double E = 0.0;
    if (span >= 2) {
        labels_.assign(static_cast<std::size_t>(last + 1), 0);
        labels_[static_cast<std::size_t>(last - 1)] = 5;
        labels_[static_cast<std::size_t>(last)] = 5;
        ReLabel(first + 2, last - 2, residues, labels_);
    }
    warnResiduesPastFeatures(residues, chain);
    if (span >= 7) {
        E = rivoLocal.Calculate1orderEnergy(labels_, first + 3, last - 3);
        // An impossible path (infinite) or an undefined one (not a number).
        if (E > 1e20 || !std::isfinite(E)) E = 0.0;
    }
    std::cerr << " RIVOLocal=" << E << std::endl;
    return E * 0.0015 * 50;
}
