#include "tarqe_pair.h"

#include <algorithm>
#include <cmath>

#include "tarqe_frame.h"
#include "tarqe_tables.h"

namespace {
constexpr double kClashScore = 4.0;
constexpr double kClashFactor = 0.83;    // below 0.83 x contact distance: clash
constexpr double kContactFactor = 1.17;  // below 1.17 x contact distance: contact
constexpr double kContactBonus = 0.25;
}  // namespace

int ScoringByTarqePair::Init(std::string contactFile, std::string e15File) {
    ReadContact3_mm(contactFile);
    ReadE15Comm(e15File);
    return 1;
}

double ScoringByTarqePair::evaluate(std::string& sequence, std::string& ss, std::vector<RESIDUE>& residues, int) {
    TarqeFrame frame;
    if (!buildTarqeFrameOrReport(residues, false, "tarqe_pair", decoyName, frame)) return 0.0;
    const std::size_t n = residues.size();
    // The residues of the chain, wherever its numbering starts (entries
    // before `first` are placeholders for the numbers below it).
    const ChainExtent chain = chainExtent(residues);
    if (chain.span() < 7) return 0.0;
    TarqeAtoms centroid;
    collectTarqeAtoms(residues, AT_SG, centroid);
    const std::vector<int> code = tarqeResidueCodes(sequence, n);
    std::vector<float> span4(n - 4);  // |CA_k+4 - CA_k|
    for (std::size_t k = 0; k + 4 < n; ++k) span4[k] = lengthOf(frame.ca[k + 4] - frame.ca[k]);
    // Local energy of the five residues centred on k; only a favourable
    // one deepens a contact.  Without both end CA atoms the segment has no
    // span and deepens nothing.
    auto local = [&](std::size_t k) {
        if (!frame.hasCA[k - 2] || !frame.hasCA[k + 2]) return 0.0;
        return std::min(CalculateE15(code[k - 2], code[k + 2], span4[k - 2], ss, static_cast<int>(k - 2)), 0.0);
    };

    // Pairs beyond the largest contact window score 0.
    const float far = farBeyond(kContactFactor * largestContactDistance());
    double energy = 0.0;
    // The first two and the last two residues of the chain take part in no
    // pair.  A residue without a bisector (next to a gap) has no
    // orientation and takes part in none either, as one without a centroid.
    for (std::size_t p = chain.first + 2; p + 5 <= chain.end; ++p) {
        if (!centroid.present[p] || !frame.hasBisector[p]) continue;
        for (std::size_t q = p + 6; q + 3 <= chain.end; ++q) {
            // An unknown residue letter has no row or column in any table.
            if (!tarqeCodesKnown(code[p], code[q]) || !centroid.present[q] || !frame.hasBisector[q]) continue;
            const float squared = squaredLengthOf(centroid.at[q] - centroid.at[p]);
            if (squared > far) continue;
            const int k = tarqeOrientationClass(frame.bisector[p] * frame.bisector[q]);
            const double contact = tableContact3[20 + code[p]][code[q]][k];
            const double r = std::sqrt(squared);
            if (r < kClashFactor * contact)
                energy += kClashScore;
            else if (r < kContactFactor * contact)
                energy += tableContact3[code[p]][code[q]][k] - local(p) * local(q) - kContactBonus;
        }
    }
    return energy;
}
