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
    const std::vector<Vec3f>& u = frame.unitBond;
    const std::vector<Vec3f>& b = frame.bisector;
    const std::vector<Vec3f>& w = frame.normal;
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (const Vec3f& p : ca) {
        sx += p.x;
        sy += p.y;
        sz += p.z;
    }
    const Vec3f centroid(static_cast<float>(sx / n), static_cast<float>(sy / n), static_cast<float>(sz / n));
    const double rg = CalculateRadius(frame.ca);
    auto span = [&](std::size_t k, std::size_t reach) { return ca[k + reach] - ca[k]; };

    double energy = 0.0;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        // Each window test keeps its indexes inside the vectors it reads.
        const double t1 = i + 6 <= n ? u[i] * u[i + 4] : 0.0;
        const double t2 = i >= 1 && i + 4 <= n ? b[i] * b[i + 2] : 0.0;
        double t3 = 0.0, t5 = 0.0;
        if (i + 5 <= n) {
            const double reach = lengthOf(span(i, 4));
            const bool compactReversal = u[i] * u[i + 2] < 0.0f && u[i] * u[i + 3] > 0.0f && reach < 7.5;
            const bool extendedAlternation =
                i >= 1 && w[i] * w[i + 1] < 0.0f && w[i] * w[i + 2] > 0.0f && reach > 11.0;
            t3 = compactReversal || extendedAlternation ? 1.0 : 0.0;
        }
        if (i + 13 <= n) {
            const Vec3f a = span(i, 4), c = span(i + 4, 4), e = span(i + 8, 4);
            t5 = a * c < 0.0f && c * e > 0.0f && a * e > 0.0f ? 1.0 : 0.0;
        }
        double t4 = 0.0;
        if (i + 8 <= n && ssAt(ss, i) == 'H')
            t4 = std::fabs(lengthOf(span(i, 7)) - 10.5);
        else if (i + 7 <= n && ssAt(ss, i) == 'E')
            t4 = std::fabs(lengthOf(span(i, 6)) - 19.1);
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
    for (std::size_t i = 1; i + 4 <= n; ++i) {
        const char first = ssAt(ss, i);
        for (std::size_t j = i + 4; j + 2 <= n; ++j) {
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
