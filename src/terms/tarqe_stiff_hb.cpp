#include "tarqe_stiff_hb.h"

#include <cmath>

#include "tarqe_frame.h"

namespace {
constexpr double kBondReach = 5.8;  // CA-CA distance of a hydrogen-bonded pair stays below
}  // namespace

double ScoringByTarqeStiff::evaluate(std::string&, std::string& ss, std::vector<RESIDUE>& residues, int) {
    return evaluate(ss, residues);
}

double ScoringByTarqeHB::evaluate(std::string&, std::string& ss, std::vector<RESIDUE>& residues, int) {
    return evaluate(ss, residues);
}

double ScoringByTarqeStiff::evaluate(std::string& ss, std::vector<RESIDUE>& residues) {
    TarqeFrame frame;
    if (!buildTarqeFrameOrReport(residues, true, "tarqe_stiff", decoyName, frame)) return 0.0;
    const std::size_t n = frame.ca.size();
    if (n < 2) return 0.0;
    const std::vector<Vec3f>& ca = frame.ca;
    const std::vector<char>& hasCA = frame.hasCA;
    const std::vector<Vec3f>& u = frame.unitBond;
    const std::vector<char>& hasU = frame.hasBond;
    const std::vector<Vec3f>& b = frame.bisector;
    const std::vector<char>& hasB = frame.hasBisector;
    const std::vector<Vec3f>& w = frame.normal;
    // The centroid and the radius of the CA atoms there are.
    std::vector<Vec3f> present;
    present.reserve(n);
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
        if (!hasCA[k]) continue;
        present.push_back(ca[k]);
        sx += ca[k].x;
        sy += ca[k].y;
        sz += ca[k].z;
    }
    if (present.empty()) return 0.0;
    const double m = static_cast<double>(present.size());
    const Vec3f centroid(static_cast<float>(sx / m), static_cast<float>(sy / m), static_cast<float>(sz / m));
    const double rg = CalculateRadius(present);
    // Spans between two CA atoms there are; each window below scores only
    // when every vector and span it reads exists (a gap takes it out).
    auto span = [&](std::size_t k, std::size_t reach) { return ca[k + reach] - ca[k]; };
    auto hasSpan = [&](std::size_t k, std::size_t reach) { return hasCA[k] && hasCA[k + reach]; };

    double energy = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Each window test keeps its indexes inside the vectors it reads.
        const double t1 = i + 6 <= n && hasU[i] && hasU[i + 4] ? u[i] * u[i + 4] : 0.0;
        const double t2 = i >= 1 && i + 4 <= n && hasB[i] && hasB[i + 2] ? b[i] * b[i + 2] : 0.0;
        double t3 = 0.0, t5 = 0.0;
        if (i + 5 <= n && hasSpan(i, 4)) {
            const double reach = lengthOf(span(i, 4));
            const bool compactReversal = hasU[i] && hasU[i + 2] && hasU[i + 3] && u[i] * u[i + 2] < 0.0f &&
                                         u[i] * u[i + 3] > 0.0f && reach < 7.5;
            const bool extendedAlternation = i >= 1 && hasB[i] && hasB[i + 1] && hasB[i + 2] &&
                                             w[i] * w[i + 1] < 0.0f && w[i] * w[i + 2] > 0.0f && reach > 11.0;
            t3 = compactReversal || extendedAlternation ? 1.0 : 0.0;
        }
        if (i + 13 <= n && hasSpan(i, 4) && hasSpan(i + 4, 4) && hasSpan(i + 8, 4)) {
            const Vec3f a = span(i, 4), c = span(i + 4, 4), e = span(i + 8, 4);
            t5 = a * c < 0.0f && c * e > 0.0f && a * e > 0.0f ? 1.0 : 0.0;
        }
        double t4 = 0.0;
        if (i + 8 <= n && ssAt(ss, i) == 'H') {
            if (hasSpan(i, 7)) t4 = std::fabs(lengthOf(span(i, 7)) - 10.5);
        } else if (i + 7 <= n && ssAt(ss, i) == 'E') {
            if (hasSpan(i, 6)) t4 = std::fabs(lengthOf(span(i, 6)) - 19.1);
        }
        // A residue without CA has no window of its own (all of t1 to t5 are 0).
        if (!hasCA[i]) continue;
        const double weight = lengthOf(ca[i] - centroid) < rg ? 1.0 : 0.5;
        energy += weight * (-t1 - t2 - t3) + t4 + t5;
    }
    return energy;
}

bool tarqeHydrogenBonded(double r, double cb, double cw, double alongNormalI, double alongNormalJ) {
    if (!(r > 0.0) || !(r < kBondReach)) return false;
    return cb > 0.0 && cw > 0.43 && alongNormalI / r > 0.9 && alongNormalJ / r > 0.9;
}

double ScoringByTarqeHB::evaluate(std::string& ss, std::vector<RESIDUE>& residues) {
    TarqeFrame frame;
    if (!buildTarqeFrameOrReport(residues, true, "tarqe_hb", decoyName, frame)) return 0.0;
    const std::size_t n = frame.ca.size();
    if (n < 5) return 0.0;
    const std::vector<Vec3f>& b = frame.bisector;
    const std::vector<Vec3f>& w = frame.normal;
    const float far = farBeyond(kBondReach);
    double energy = 0.0;
    // A residue without a bisector (next to a gap) has no frame to bond with.
    const std::vector<char>& hasB = frame.hasBisector;
    for (std::size_t i = 1; i + 4 <= n; ++i) {
        if (!hasB[i]) continue;
        const char first = ssAt(ss, i);
        for (std::size_t j = i + 4; j + 2 <= n; ++j) {
            if (!hasB[j]) continue;
            const char second = ssAt(ss, j);
            // No bond across a predicted helix and strand; inside a helix
            // only the i, i+4 pair.
            if ((first == 'H' && second == 'E') || (first == 'E' && second == 'H')) continue;
            if (first == 'H' && second == 'H' && j != i + 4) continue;
            const Vec3f d = frame.ca[i] - frame.ca[j];
            const float squared = squaredLengthOf(d);
            if (squared > far) continue;
            const float cb = b[i] * b[j];
            const float cw = std::fabs(w[i] * w[j]);
            if (!tarqeHydrogenBonded(std::sqrt(squared), cb, cw, std::fabs(d * w[i]), std::fabs(d * w[j]))) continue;
            const double weight = first == 'H' || first == 'E' ? -1.5 : -1.0;
            energy += weight * cb * cw;
        }
    }
    return energy;
}
