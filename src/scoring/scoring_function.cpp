/*
 * Defines the registry of active terms and the ScoringFunction base. The base has Init forms that
 * ignore their input and report 0, evaluation forms that score 0, and shared geometry helpers.
 * MassCenter writes massCenter, which radial and burial_ratio then read, so it has to run first on
 * the same residues. Those two store their results in fields rather than returning them. The two
 * static CalculateRadius forms touch no state.
 */
#include "scoring_function.h"

#include <cmath>
#include <limits>

// The single definition of the registry declared extern in the header.
std::vector<std::pair<std::unique_ptr<ScoringFunction>, int>> mScoringFunctionList;

// The geometry, RIVO and hydrogen-bond fields are written only by the code
// that computes them (the radius and burial routines, the RIVO and BMK
// terms); they start at 0 so that a term reading one before anything wrote
// it gets 0 rather than garbage.
ScoringFunction::ScoringFunction()
    : radialRms(0.0), radialSd(0.0), burialRatio(0.0), massCenter(0.0f, 0.0f, 0.0f),
      endResidue(0), useCBAtoms(0), sequenceNeff(0.0), modelType(0), hbondEnergy(0.0),
      hbondPenalty(0.0) {}

ScoringFunction::~ScoringFunction() = default;

// Each Init form ignores its arguments and reports 0; a term overrides the forms it uses.
int ScoringFunction::Init(std::string) { return 0; }
int ScoringFunction::Init(std::string, std::string) { return 0; }
int ScoringFunction::Init(std::string, std::string, std::string) { return 0; }
int ScoringFunction::Init(std::string, int*) { return 0; }
int ScoringFunction::Init(std::string, std::vector<std::string>&) { return 0; }

double ScoringFunction::estimateNativeScore(std::string&, std::string&) {
    // A tiny positive value (about 1.2e-38), not the most negative float.
    return std::numeric_limits<float>::min();
}

double ScoringFunction::evaluate(std::string&, std::string&, std::vector<Vec3f>&) { return 0.0; }
double ScoringFunction::evaluate(std::string&, std::string&, BALL::Protein*) { return 0.0; }
double ScoringFunction::evaluate(std::vector<RESIDUE>&) { return 0.0; }
double ScoringFunction::evaluate(std::vector<RESIDUE>&, int, int) { return 0.0; }
double ScoringFunction::evaluate(std::string&, std::vector<RESIDUE>&) { return 0.0; }
double ScoringFunction::evaluate(std::string&, std::string&, std::vector<RESIDUE>&, int) { return 0.0; }

namespace {

// Marks a result left undefined by too few atoms; it carries through any arithmetic and compares
// false with every number.
const double kNotANumber = std::numeric_limits<double>::quiet_NaN();

// Each float is widened before subtracting, so the difference and its square are formed in double.
double squaredDistance(const Vec3f& a, const Vec3f& b) {
    const double dx = static_cast<double>(a.x) - b.x;
    const double dy = static_cast<double>(a.y) - b.y;
    const double dz = static_cast<double>(a.z) - b.z;
    return dx * dx + dy * dy + dz * dz;
}

bool isHydrophobic(const std::string& name) {
    // Exact upper-case three-letter names; any other spelling counts as not hydrophobic.
    static const char* const kNames[8] = {"ALA", "PHE", "ILE", "LEU", "MET", "VAL", "TRP", "TYR"};
    for (const char* hydrophobic : kNames)
        if (name == hydrophobic) return true;
    return false;
}

}  // namespace

double ScoringFunction::CalculateRadius(std::vector<Vec3f>& points) {
    const std::size_t n = points.size();
    // With fewer than two points the divisor N (N - 1) would be 0.
    if (n < 2) return kNotANumber;
    double sum = 0.0;
    // For (0, 0, 0) and (2, 0, 0): the sum is 4, divided by 2 × 1 gives 2, and the root is about
    // 1.41.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) sum += squaredDistance(points[i], points[j]);
    // N (N - 1), not N^2: every pair is summed once.
    return std::sqrt(sum / (static_cast<double>(n) * static_cast<double>(n - 1)));
}

double ScoringFunction::CalculateRadius(std::vector<RESIDUE>& residues) {
    std::vector<double> xyz;
    xyz.reserve(3 * residues.size());
    for (const RESIDUE& residue : residues)
        if (const ATOM* ca = residue.findAtom(AT_CA)) xyz.insert(xyz.end(), {ca->x, ca->y, ca->z});
    const std::size_t n = xyz.size() / 3;
    // Returns 0 here, where the point form returns not a number.
    if (n < 2) return 0.0;
    double sum = 0.0;
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) {
            const double dx = xyz[3 * i] - xyz[3 * j], dy = xyz[3 * i + 1] - xyz[3 * j + 1],
                         dz = xyz[3 * i + 2] - xyz[3 * j + 2];
            sum += dx * dx + dy * dy + dz * dz;
        }
    // n² − n = n (n − 1) in unsigned long long, the same divisor as the point form.
    const unsigned long long pairs = static_cast<unsigned long long>(n) * n - n;
    return std::sqrt(sum / static_cast<double>(pairs));
}

// Every atom counts equally; no masses are used.
void ScoringFunction::MassCenter(std::vector<RESIDUE>& residues) {
    double sx = 0.0, sy = 0.0, sz = 0.0;
    std::size_t count = 0;
    for (const RESIDUE& residue : residues)
        for (const ATOM& atom : residue.arrAtoms) {
            const Vec3f p = toVec3f(atom);
            sx += p.x;
            sy += p.y;
            sz += p.z;
            ++count;
        }
    // Computed afresh on every call: a second call on the same structure
    // must not build on the first one's centre.
    if (count == 0) {
        massCenter = Vec3f(0.0f, 0.0f, 0.0f);
        return;
    }
    // Divided in double, then narrowed to the float fields of Vec3f.
    massCenter = Vec3f(static_cast<float>(sx / count), static_cast<float>(sy / count), static_cast<float>(sz / count));
}

// Reads massCenter, so MassCenter must have run on these residues first.
void ScoringFunction::radial(std::vector<RESIDUE>& residues) {
    // Over the CA atoms there are: a placeholder has no distance to the centre.
    std::vector<double> distances;
    distances.reserve(residues.size());
    double sumSquares = 0.0, sum = 0.0;
    for (const RESIDUE& residue : residues) {
        const ATOM* ca = residue.findAtom(AT_CA);
        if (!ca) continue;
        const double d = std::sqrt(squaredDistance(massCenter, toVec3f(*ca)));
        distances.push_back(d);
        sumSquares += d * d;
        sum += d;
    }
    const std::size_t n = distances.size();
    radialRms = n == 0 ? kNotANumber : std::sqrt(sumSquares / n);
    // The sample deviation divides by n − 1, so it needs two distances. For distances 3 and 5: RMS
    // = sqrt(17) ≈ 4.12, mean 4, deviation sqrt(2 / 1) ≈ 1.41.
    if (n < 2) {
        radialSd = kNotANumber;
        return;
    }
    const double mean = sum / n;
    double deviations = 0.0;
    for (double d : distances) deviations += (d - mean) * (d - mean);
    radialSd = std::sqrt(deviations / (n - 1));
}

void ScoringFunction::burial_ratio(std::vector<RESIDUE>& residues) {
    double hydrophobicSum = 0.0, otherSum = 0.0;
    std::size_t hydrophobicCount = 0, otherCount = 0;
    for (const RESIDUE& residue : residues) {
        const ATOM* cb = residue.findAtom(AT_CB);
        if (!cb) continue;
        const double s = squaredDistance(massCenter, toVec3f(*cb));
        if (isHydrophobic(residue.name)) {
            // s is already a squared distance, so s * s is its fourth power; the root of the mean
            // of these is the RMS squared distance.
            hydrophobicSum += s * s;
            ++hydrophobicCount;
        } else {
            otherSum += s * s;
            ++otherCount;
        }
    }
    // A ratio needs both groups; an empty group would leave a zero count to divide by.
    if (hydrophobicCount == 0 || otherCount == 0) {
        burialRatio = kNotANumber;
        return;
    }
    // Hydrophobic CB at distance 2 (s² = 16) and another at distance 4 (s² = 256): sqrt(16) /
    // sqrt(256) = 4 / 16 = 0.25.
    burialRatio = std::sqrt(hydrophobicSum / hydrophobicCount) / std::sqrt(otherSum / otherCount);
}
