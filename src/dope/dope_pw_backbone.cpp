#include "dope_pw_backbone.h"

#include <algorithm>
#include <cmath>

namespace {

// Hydrogen-bond range of the O ... HN distance (both bounds strict).
constexpr double kBondMin = 1.7;
constexpr double kBondMax = 2.6;
// Angle thresholds in degrees.
constexpr double kRightAngle = 90.0;
constexpr double kAlignedBelow = 30.0;
constexpr double kFacingAbove = 140.0;
constexpr double kTwistClass1Above = 40.0;
constexpr double kTwistClass2Above = 70.0;
// A helical run needs this many consecutive helical residues.
constexpr int kMinHelixRun = 5;
// Strand bridges pair residues at least this far apart.
constexpr int kMinBridgeSeparation = 5;

const BackbonePairFlags kNoFlags{};

// p - q when both positions are there; no vector otherwise.
std::optional<Vec3f> between(const std::optional<Vec3f>& p, const std::optional<Vec3f>& q) {
    if (p && q) return *p - *q;
    return std::nullopt;
}

// A position of the frame in the single precision of the angles.
std::optional<Vec3f> singlePrecision(const std::optional<dope_pw::Point>& p) {
    if (!p) return std::nullopt;
    return Vec3f(static_cast<float>(p->x), static_cast<float>(p->y), static_cast<float>(p->z));
}

// The angle of u and v; false when either has no value or zero length.
bool angleOf(const std::optional<Vec3f>& u, const std::optional<Vec3f>& v, double& out) {
    return u && v && angleDegrees(*u, *v, out);
}

// sqrt((a - 90)^2 + (b - 90)^2) of two angles a and b.
double deviationOf(double a, double b) {
    return std::sqrt((a - kRightAngle) * (a - kRightAngle) + (b - kRightAngle) * (b - kRightAngle));
}

// deviationOf ang(u1, v1) and ang(u2, v2); false when either angle is undefined.
bool deviation(const Vec3f& u1, const Vec3f& v1, const Vec3f& u2, const Vec3f& v2, double& out) {
    double a = 0.0, b = 0.0;
    if (!angleDegrees(u1, v1, a) || !angleDegrees(u2, v2, b)) return false;
    out = deviationOf(a, b);
    return true;
}

// Both groups of the pair point away from the perpendicular by more than
// 90; not met when any of the four vectors has no value.
bool farFromPerpendicular(const std::optional<Vec3f>& u1, const std::optional<Vec3f>& v1,
                          const std::optional<Vec3f>& u2, const std::optional<Vec3f>& v2) {
    double a = 0.0, b = 0.0;
    return angleOf(u1, v1, a) && angleOf(u2, v2, b) && deviationOf(a, b) > kRightAngle;
}

bool angleBelow(const std::optional<Vec3f>& u, const std::optional<Vec3f>& v, double limit) {
    double a = 0.0;
    return angleOf(u, v, a) && a < limit;
}

bool angleAbove(const std::optional<Vec3f>& u, const std::optional<Vec3f>& v, double limit) {
    double a = 0.0;
    return angleOf(u, v, a) && a > limit;
}

// The side-chain twist class (0, 1 or 2) of two residues with CB atoms:
// sqrt((a - 90)^2 + (b - 90)^2) of the angles a, b above 70, above 40 or
// neither; 0 when either angle is undefined.  Every residue pair of a
// decoy needs it (55,000 of a 330-residue chain), and the two arc cosines
// would take a tenth of the energy's time.  The angles are first found from
// a polynomial (error below 7e-5 rad, 0.004 degrees): a twist farther than
// kTwistMargin from both limits has the class the exact angles give, and
// only the few pairs nearer a limit take the arc cosines.
constexpr double kTwistMargin = 0.05;  // degrees, ten times the polynomial's error

// Arc cosine of c in [-1, 1], in degrees: Abramowitz and Stegun 4.4.45,
// |error| <= 6.8e-5 rad over the whole range.
double roughArcCosineDegrees(float c) {
    const double x = std::fabs(static_cast<double>(c));
    double r = std::sqrt(1.0 - x) * (1.5707288 + x * (-0.2121144 + x * (0.0742610 + x * -0.0187293)));
    if (c < 0.0f) r = M_PI - r;
    return r * (180.0 / M_PI);
}

int twistClassOf(double twist) { return twist > kTwistClass2Above ? 2 : twist > kTwistClass1Above ? 1 : 0; }

int twistClass(const Vec3f& u1, const Vec3f& v1, const Vec3f& u2, const Vec3f& v2) {
    float c1 = 0.0f, c2 = 0.0f;
    if (!angleCosine(u1, v1, c1) || !angleCosine(u2, v2, c2)) return 0;
    if (c1 >= -1.0f && c1 <= 1.0f && c2 >= -1.0f && c2 <= 1.0f) {
        // The squared twist against the squared limits and margins: no root.
        const double a = roughArcCosineDegrees(c1) - kRightAngle, b = roughArcCosineDegrees(c2) - kRightAngle;
        const double squared = a * a + b * b;
        const auto square = [](double x) { return x * x; };
        // The three ranges do not overlap: one test of whether the twist
        // lies in any, instead of a branch per range (the class follows no
        // pattern from pair to pair, and those branches would mispredict).
        const bool two = squared > square(kTwistClass2Above + kTwistMargin);
        const bool one = static_cast<int>(squared > square(kTwistClass1Above + kTwistMargin)) &
                         static_cast<int>(squared < square(kTwistClass2Above - kTwistMargin));
        const bool zero = squared < square(kTwistClass1Above - kTwistMargin);
        if (two | one | zero) return 2 * static_cast<int>(two) + static_cast<int>(one);
    }
    double twist = 0.0;
    return deviation(u1, v1, u2, v2, twist) ? twistClassOf(twist) : 0;
}

// O ... HN within the bond range, the distance as BBQ::dist finds it.  A
// square of 7 or more has a distance above 2.64, past the range (nearly
// every pair): sqrt is monotonic, so no root is needed to say so.
constexpr double kBeyondBondSquared = 7.0;
bool hydrogenBonded(const dope_pw::Point& hn, const dope_pw::Point& o) {
    const double dx = hn.x - o.x, dy = hn.y - o.y, dz = hn.z - o.z;
    const double squared = dx * dx + dy * dy + dz * dz;
    return !(squared >= kBeyondBondSquared) && isHydrogenBondDistance(std::sqrt(squared));
}

bool isHelicalTorsion(const RESIDUE& r) { return r.phi > -90.0 && r.phi < -40.0 && r.psi > -60.0 && r.psi < -20.0; }

}  // namespace

BackboneFrame backboneFrame(const RESIDUE& residue) {
    const auto point = [&](int type) -> std::optional<dope_pw::Point> {
        if (const ATOM* atom = residue.findAtom(type)) return dope_pw::pointOf(*atom);
        return std::nullopt;
    };
    BackboneFrame f;
    f.O = point(AT_O);
    f.HN = point(AT_HN);
    f.N = singlePrecision(point(AT_N));
    f.C = singlePrecision(point(AT_C));
    f.cn = between(f.N, f.C);
    f.oc = between(f.C, singlePrecision(f.O));
    f.hn = between(f.N, singlePrecision(f.HN));
    const std::optional<Vec3f> ca = singlePrecision(point(AT_CA));
    if (const std::optional<Vec3f> cb = between(ca, singlePrecision(point(AT_CB)))) f.sideChain = SideChain{*ca, *cb};
    return f;
}

bool isHydrogenBondDistance(double d) { return d > kBondMin && d < kBondMax; }

void analyseBondsAndSideChains(const BackboneFrame& a, const BackboneFrame& b, BackbonePairFlags& f) {
    f.coHnBond = b.HN && a.O && hydrogenBonded(*b.HN, *a.O);
    f.hnCoBond = a.HN && b.O && hydrogenBonded(*a.HN, *b.O);
    // The twist reads both side chains and the CA - CA line: a residue
    // without CA has no side chain, whether it has a CB or not.
    if (a.sideChain && b.sideChain) {
        const SideChain &p = *a.sideChain, &q = *b.sideChain;
        f.propWashClass = static_cast<std::uint8_t>(twistClass(p.cb, p.CA - q.CA, q.cb, q.CA - p.CA));
    } else {
        f.propWashClass = 0;
    }
}

void analyseOrientation(const BackboneFrame& a, const BackboneFrame& b, BackbonePairFlags& f) {
    double sheet = 0.0;
    f.bbDirection = 0;
    if (angleOf(b.cn, a.cn, sheet)) f.bbDirection = sheet < kRightAngle ? 1 : 2;
    // The cheap single-angle test of each flag goes first: most pairs fail
    // it.  A difference of the two residues' positions is taken only when
    // both are there (between).
    f.coAligned = angleBelow(a.oc, b.oc, kAlignedBelow) &&
                  farFromPerpendicular(a.oc, between(a.C, b.C), b.oc, between(b.C, a.C));
    f.nhAligned = angleBelow(a.hn, b.hn, kAlignedBelow) &&
                  farFromPerpendicular(a.hn, between(a.N, b.N), b.hn, between(b.N, a.N));
    f.nhCoFacing = angleAbove(a.hn, b.oc, kFacingAbove) &&
                   farFromPerpendicular(a.hn, between(a.N, b.C), b.oc, between(b.C, a.N));
    f.coNhFacing = angleAbove(b.hn, a.oc, kFacingAbove) &&
                   farFromPerpendicular(a.oc, between(a.C, b.N), b.hn, between(b.N, a.C));
    f.parallelPair = f.coAligned && f.nhAligned;
    f.antiparallelPair = f.nhCoFacing && f.coNhFacing;
}

BackbonePairFlags analyseBackbonePair(const BackboneFrame& a, const BackboneFrame& b) {
    BackbonePairFlags f;
    analyseBondsAndSideChains(a, b, f);
    analyseOrientation(a, b, f);
    return f;
}

void BackboneState::reset(const std::vector<RESIDUE>& residues) {
    occupied_.assign(residues);
    resetCells();
}

void BackboneState::reset(int n) {
    occupied_.assignAll(std::max(n, 0));
    resetCells();
}

void BackboneState::resetCells() {
    const std::size_t m = static_cast<std::size_t>(occupied_.count());
    cells_.assign(m * m, BackbonePairFlags());
    ssClass.assign(size(), 2);
    segmentId.assign(size(), 0);
}

const BackbonePairFlags& BackboneState::cellOrNone(int i, int j) const {
    if (occupied_.compactOf(i) < 0 || occupied_.compactOf(j) < 0) return kNoFlags;
    return at(i, j);
}

void BackboneState::analyseBonds(int i, int j, const BackboneFrame& first, const BackboneFrame& second) {
    BackbonePairFlags& f = at(i, j);
    f = BackbonePairFlags();
    analyseBondsAndSideChains(first, second, f);
}

void BackboneState::orientAroundBonds(const std::vector<BackboneFrame>& frames) {
    const int m = occupied_.count();
    std::vector<char> oriented(static_cast<std::size_t>(m) * m, 0);
    const std::vector<int>& positions = occupied_.positions();
    for (int a = 0; a < m; ++a)
        for (int b = a + 1; b < m; ++b) {
            const BackbonePairFlags& bonded = cells_[static_cast<std::size_t>(a) * m + b];
            if (!bonded.coHnBond && !bonded.hnCoBond) continue;
            // Every cell strand detection reads for a bridge lies next to a
            // cell with a bond: (i, j) and its eight neighbours.
            for (int di = -1; di <= 1; ++di)
                for (int dj = -1; dj <= 1; ++dj) {
                    const int i = positions[a] + di, j = positions[b] + dj;
                    const int ci = occupied_.compactOf(i), cj = occupied_.compactOf(j);
                    if (ci < 0 || cj < 0 || j < i + 2) continue;
                    char& done = oriented[static_cast<std::size_t>(ci) * m + cj];
                    if (done) continue;
                    done = 1;
                    analyseOrientation(frames[i], frames[j], at(i, j));
                }
        }
}

void BackboneState::analysePairs(const std::vector<BackboneFrame>& frames) {
    const std::vector<int>& positions = occupied_.positions();
    for (std::size_t a = 0; a < positions.size(); ++a)
        for (std::size_t b = a + 1; b < positions.size(); ++b) {
            const int i = positions[a], j = positions[b];
            if (j >= i + 2) analyseBonds(i, j, frames[i], frames[j]);
        }
    orientAroundBonds(frames);
}

void BackboneState::markHelices(const std::vector<RESIDUE>& residues, int firstBondedHelix) {
    // The bond comes from four residues earlier, so residue 4 is the first that can have one.
    firstBondedHelix = std::max(firstBondedHelix, 4);
    const int n = size();
    int run = 0;
    auto closeRun = [&](int end) {
        if (run >= kMinHelixRun)
            for (int k = end - run; k < end; ++k) ssClass[k] = 0;
        run = 0;
    };
    for (int i = 0; i < n; ++i) {
        ssClass[i] = 2;
        const bool helical =
            (i < static_cast<int>(residues.size()) && isHelicalTorsion(residues[i])) ||
            (i >= firstBondedHelix && cellOrNone(i - 4, i).coHnBond);
        if (helical)
            ++run;
        else
            closeRun(i);
    }
    closeRun(n);
}

void BackboneState::findStrandLadders() {
    auto markStrand = [&](int i, int j) {
        for (int r : {i - 1, i, i + 1, j - 1, j, j + 1}) ssClass[r] = 1;
    };
    const std::vector<int>& positions = occupied_.positions();
    for (std::size_t a = 0; a < positions.size(); ++a) {
        for (std::size_t b = a + 1; b < positions.size(); ++b) {
            const int i = positions[a], j = positions[b];
            if (j < i + kMinBridgeSeparation) continue;
            const int direction = at(i, j).bbDirection;
            if (direction == 1) {
                const bool bonded = (cellOrNone(i, j - 1).hnCoBond && cellOrNone(i, j + 1).coHnBond) ||
                                    (cellOrNone(i + 1, j).hnCoBond && cellOrNone(i - 1, j).coHnBond);
                if (bonded && at(i, j).parallelPair && cellOrNone(i - 1, j - 1).coAligned &&
                    cellOrNone(i + 1, j + 1).nhAligned) {
                    // The tests above named residues i - 1 and j + 1: all seven cells exist.
                    for (const auto& cell : {std::make_pair(i, j), std::make_pair(i, j + 1), std::make_pair(i + 1, j),
                                             std::make_pair(i + 1, j + 1), std::make_pair(i, j - 1),
                                             std::make_pair(i - 1, j), std::make_pair(i - 1, j - 1)})
                        at(cell.first, cell.second).strandPairType = 1;
                    markStrand(i, j);
                }
            } else if (direction == 2) {
                if (cellOrNone(i - 1, j + 1).coHnBond && cellOrNone(i + 1, j - 1).hnCoBond &&
                    cellOrNone(i - 1, j + 1).coNhFacing && cellOrNone(i + 1, j - 1).nhCoFacing &&
                    at(i, j).antiparallelPair) {
                    for (const auto& cell : {std::make_pair(i, j), std::make_pair(i, j + 1), std::make_pair(i + 1, j),
                                             std::make_pair(i + 1, j - 1), std::make_pair(i, j - 1),
                                             std::make_pair(i - 1, j), std::make_pair(i - 1, j + 1)})
                        at(cell.first, cell.second).strandPairType = 2;
                    markStrand(i, j);
                }
            }
        }
    }
}

void BackboneState::setSegments() {
    for (int k = 0; k < size(); ++k)
        segmentId[k] = k == 0 ? 0 : segmentId[k - 1] + (ssClass[k] != ssClass[k - 1] ? 1 : 0);
}
