#include "tarqe_profile.h"

#include <array>
#include <cmath>
#include <iostream>

#include "tarqe_frame.h"
#include "tarqe_tables.h"

namespace {
constexpr double kContactFactor = 1.17;
constexpr double kContactsPerResidue = 1.9;
constexpr int kMaxCount = 8;  // the profile table ends at 8 contacts per class
}  // namespace

int ScoringByTarqeProfile::Init(std::string contactFile, std::string profileFile) {
    ReadContact3_mm(contactFile);
    Read_contact_profile_comm(profileFile);
    return 1;
}

int ScoringByTarqeProfile::Read_contact_profile_comm(std::string path) {
    readCommFile(path, "", CommLayout::ContactProfile, &tableContactProfile[0][0][0][0]);
    return 1;
}

double ScoringByTarqeProfile::evaluate(std::string& sequence, std::string&, std::vector<RESIDUE>& residues, int) {
    return profileEnergy(sequence, residues, "tarqe_profile");
}

double ScoringByTarqeCOCN::evaluate(std::string& sequence, std::string&, std::vector<RESIDUE>& residues, int) {
    profileEnergy(sequence, residues, "tarqe_cocn");
    return cocnScore;
}

double ScoringByTarqeProfile::profileEnergy(const std::string& sequence, const std::vector<RESIDUE>& residues,
                                            const char* energyName) {
    // Reset first: a degenerate decoy must not report the previous decoy's
    // contact number.
    cocnScore = 0.0;
    TarqeFrame frame;
    if (!buildTarqeFrameOrReport(residues, false, energyName, decoyName, frame)) return 0.0;
    const std::size_t n = residues.size();
    // The residues of the chain, wherever its numbering starts: its first
    // and last residue neither count contacts nor add a profile cell, and
    // the contact number expects 1.9 per residue, placeholders not counted
    // (they have no position to make a contact with).
    const ChainExtent chain = chainExtent(residues);
    double energy = 0.0;
    if (chain.span() > 2) {
        TarqeAtoms centroid;
        collectTarqeAtoms(residues, AT_SG, centroid);
        const std::vector<int> code = tarqeResidueCodes(sequence, n);
        std::vector<char> takesPart(n);
        // Residues without a bisector (the chain's ends and those next to a
        // gap) neither count contacts nor serve as partners.
        for (std::size_t k = 0; k < n; ++k)
            takesPart[k] = centroid.present[k] && frame.hasBisector[k] && isTarqeCode(code[k]);
        std::vector<std::array<int, 3>> counts(n, std::array<int, 3>{0, 0, 0});
        double contacts = 0.0;
        const float far = farBeyond(kContactFactor * largestContactDistance());
        // Both orders of a pair count, each with its own first residue's
        // row of the distance table; distance and orientation are the same
        // both ways, so each pair is measured once.
        auto count = [&](std::size_t first, std::size_t second, int k, double r) {
            if (r < kContactFactor * tableContact3[20 + code[first]][code[second]][k]) {
                ++counts[first][k];
                contacts += 1.0;
            }
        };
        for (std::size_t i = chain.first + 1; i + 1 < chain.end; ++i) {
            if (!takesPart[i]) continue;
            for (std::size_t j = i + 6; j + 1 < chain.end; ++j) {
                if (!takesPart[j]) continue;
                const float squared = squaredLengthOf(centroid.at[j] - centroid.at[i]);
                if (squared > far) continue;
                const int k = tarqeOrientationClass(frame.bisector[i] * frame.bisector[j]);
                const double r = std::sqrt(squared);
                count(i, j, k, r);
                count(j, i, k, r);
            }
        }
        cocnScore = contacts;
        for (std::size_t i = chain.first + 1; i + 1 < chain.end; ++i) {
            const std::array<int, 3>& c = counts[i];
            if (!isTarqeCode(code[i]) || c[0] > kMaxCount || c[1] > kMaxCount || c[2] > kMaxCount) continue;
            energy += tableContactProfile[c[2]][c[1]][c[0]][code[i]];
        }
    }
    cocnScore = std::fabs(cocnScore - kContactsPerResidue * static_cast<double>(chain.residues));
    std::cerr << "energy = " << energy << std::endl;
    return energy;
}
