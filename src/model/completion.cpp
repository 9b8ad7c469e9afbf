#include "completion.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iostream>

#include "text_lines.h"
#include "tokenizer.h"

std::map<std::string, std::pair<Vec3f, Vec3f>> mSideChainCenters;

namespace {
// Tetrahedral and 105-degree thresholds, converted with pi taken as 3.14159.
constexpr double kTetrahedral = 1.9106103183333334;
constexpr double kWideAngle = 1.8325941666666665;
constexpr double kNBond = 1.48;

void setAtom(ATOM& atom, double x, double y, double z) {
    atom.x = x;
    atom.y = y;
    atom.z = z;
}
}  // namespace

int ReadSideChainComm(const std::string& path) {
    std::cerr << "Reading SideChain commFile file " << path << std::endl;
    std::ifstream in(path.c_str());
    if (!in) {
        warnUnopenedFile(path, "no side-chain centroids are placed");
        return 1;
    }
    std::string name, numbers;
    while (in.good()) {
        getTextLine(in, name);
        if (in.eof()) break;
        if (!getTextLine(in, numbers)) break;
        strtokenizer fields(numbers, " ");
        if (fields.count_tokens() > 5) {
            float v[6];
            for (int k = 0; k < 6; ++k)
                v[k] = static_cast<float>(std::strtod(fields.token(k).c_str(), nullptr));
            mSideChainCenters.insert(
                std::make_pair(name, std::make_pair(Vec3f(v[0], v[1], v[2]), Vec3f(v[3], v[4], v[5]))));
        }
    }
    return 1;
}

int ConstructNH(const Vec3f& prevC, const Vec3f& N, const Vec3f& CA, double& x, double& y,
                double& z) {
    Vec3f u = prevC - N;
    if (isZeroVector(u)) return 0;
    Vec3f v = CA - N;
    if (isZeroVector(v)) return 0;
    Vec3f w = u + v;
    if (!normalizeGuarded(w)) return 0;
    Vec3f h = N - w;
    x = h.x;
    y = h.y;
    z = h.z;
    return 1;
}

int ConstructTerminalN(const Vec3f& C, const Vec3f& CB, const Vec3f& CA, double& x, double& y,
                       double& z) {
    Vec3f a = CB - CA;
    Vec3f b = C - CA;
    if (isZeroVector(a) || isZeroVector(b)) return 0;
    if (!normalizeGuarded(a) || !normalizeGuarded(b)) return 0;
    Vec3f L = a % b;
    if (!normalizeGuarded(L)) return 0;

    // The unit vector d at the tetrahedral angle from both bonds, on the
    // side opposite a x b: d = s (a + b) + t L with s = c / (1 + a.b), and
    // t < 0 making it unit.  Written in the bonds' own frame, so that it
    // does not depend on where the decoy sits: solved in the file's axes
    // (d's z component as the unknown) it would fail for an orientation
    // whose bonds project onto parallel lines in the xy plane, and lose
    // precision near one, and -b 1 builds every chain start's N this way.
    const double c = std::cos(kTetrahedral);
    const double ab = static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y + static_cast<double>(a.z) * b.z;
    const double s = c / (1.0 + ab);
    const double tt = 1.0 - 2.0 * c * s;
    // No such direction (the bonds more than twice the angle apart), or
    // only one, in their plane: nothing is placed.
    if (!(tt > 0.0) || !std::isfinite(tt)) return 0;
    const double t = -std::sqrt(tt);
    x = CA.x + kNBond * (s * (static_cast<double>(a.x) + b.x) + t * L.x);
    y = CA.y + kNBond * (s * (static_cast<double>(a.y) + b.y) + t * L.y);
    z = CA.z + kNBond * (s * (static_cast<double>(a.z) + b.z) + t * L.z);
    return 1;
}

bool ConstructSG(const Vec3f& prevCA, const Vec3f& CA, const Vec3f& nextCA, Vec3f& out,
                 const std::string& name) {
    auto entry = mSideChainCenters.find(name);
    if (entry == mSideChainCenters.end() || name == "GLY") return false;
    Vec3f d1 = prevCA - CA;
    Vec3f d2 = nextCA - CA;
    if (isZeroVector(d1) || isZeroVector(d2)) return false;
    Vec3f e1 = d2 - d1;
    if (isZeroVector(e1)) return false;
    Vec3f e2 = d2 % d1;
    // Collinear CA atoms leave no frame to place a centroid in.
    if (!normalizeGuarded(e1) || !normalizeGuarded(e2)) return false;
    Vec3f e3 = e1 % e2;
    float cosine = (d1 * d2) / (d1.getLength() * d2.getLength());
    float gamma = std::acos(cosine);
    const Vec3f& offset = gamma > kWideAngle ? entry->second.first : entry->second.second;
    out = CA + e1 * offset.x + e2 * offset.y + e3 * offset.z;
    return true;
}

namespace {

// The position of the residue's atom of a type; false when it has none.
bool positionOf(const RESIDUE& residue, int type, Vec3f& out) {
    const ATOM* atom = residue.findAtom(type);
    if (!atom) return false;
    out = toVec3f(*atom);
    return true;
}

void addPlaced(RESIDUE& residue, const char* name, double x, double y, double z) {
    ATOM atom(name, residue.seq);
    setAtom(atom, x, y, z);
    residue.addAtom(atom);
}

}  // namespace

int AddHN2backbone(std::vector<RESIDUE>& residues, const std::string& name, std::string& seq,
                   std::string& ss, int /*useBBQ*/, RamaTypology* /*typology*/) {
    const std::size_t n = residues.size();
    for (std::size_t i = 0; i < n; ++i) {
        RESIDUE& res = residues[i];
        seq += AANameToCode(res.name);
        if (ss.length() < n) ss += ' ';
        if (res.isPlaceholder()) {
            std::cerr << "ERROR: Empty C at " << i << " of Protein " << name << std::endl;
            continue;
        }

        // Every atom is built from atoms that are there, and only where the
        // construction has a defined geometry: a neighbour across a
        // numbering gap has no position to lend (taken as the origin, it
        // would make the decoy's energy depend on where the file puts it),
        // and an atom that cannot be placed stays absent.  So the residue
        // after a gap is completed as the first residue of the chain is, and
        // the residues next to a gap get no centroid, as the chain ends get
        // none.
        Vec3f CA, CB, C, N;
        const bool hasCA = positionOf(res, AT_CA, CA);
        if (i == 0 || residues[i - 1].isPlaceholder()) {
            if (res.name != "GLY" && !res.hasAtom(AT_N) && hasCA && positionOf(res, AT_CB, CB) &&
                positionOf(res, AT_C, C)) {
                double x = 0, y = 0, z = 0;
                if (ConstructTerminalN(C, CB, CA, x, y, z)) addPlaced(res, "N", x, y, z);
            }
            continue;
        }
        if (i == n - 1) continue;

        Vec3f prevC;
        if (res.name != "PRO" && !res.hasAtom(AT_HN) && hasCA && positionOf(res, AT_N, N) &&
            positionOf(residues[i - 1], AT_C, prevC)) {
            double x = 0, y = 0, z = 0;
            if (ConstructNH(prevC, N, CA, x, y, z)) addPlaced(res, "HN", x, y, z);
        }
        Vec3f prevCA, nextCA, out;
        if (res.name != "GLY" && hasCA && positionOf(residues[i - 1], AT_CA, prevCA) &&
            positionOf(residues[i + 1], AT_CA, nextCA) && ConstructSG(prevCA, CA, nextCA, out, res.name))
            addPlaced(res, "SG", out.x, out.y, out.z);
    }
    return 1;
}
