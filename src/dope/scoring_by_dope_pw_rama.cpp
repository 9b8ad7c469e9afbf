#include "scoring_by_dope_pw_rama.h"

#include <cmath>
#include <cstring>

#include "dope_pw_common.h"

namespace {

// No atom pair scores at or beyond this distance.
constexpr double kPairReach = 30.0;
// Pairs without a side-chain class score only below this distance...
constexpr double kTableReach = 15.0;
// ...and pairs inside one segment only below this one.
constexpr double kSegmentReach = 10.0;
// First residue a hydrogen bond from four residues earlier makes helical.
constexpr int kFirstBondedHelix = 4;

using dope_pw::appendNumber;

void appendVector(std::string& out, const Vec3f& v) {
    appendNumber(out, v.x);
    out += ',';
    appendNumber(out, v.y);
    out += ',';
    appendNumber(out, v.z);
}

std::string vectorText(const Vec3f& v) {
    std::string text;
    appendVector(text, v);
    return text;
}

// "Get HN at (r): <HN>--<amide vector>; HN_atom0(x,y,z)"
std::string amideLine(int r, const BackboneFrame& f) {
    std::string line = "Get HN at (" + std::to_string(r) + "): <" + f.hnAtom.name + ">--<" + vectorText(f.hn) +
                       ">; HN_atom0(";
    appendNumber(line, f.hnAtom.x);
    line += ',';
    appendNumber(line, f.hnAtom.y);
    line += ',';
    appendNumber(line, f.hnAtom.z);
    line += ")\n";
    return line;
}

// Texts "x,y,z" of p - q and of q - p.  IEEE subtraction is antisymmetric,
// so the second is the first with every sign flipped; only a zero
// component, whose sign depends on the operands, and a component that is
// not finite are formatted again.  (The trace prints some 300,000 such
// vectors per decoy.)
struct DifferenceTexts {
    static constexpr std::size_t kSize = 3 * (dope_pw::kNumberBuffer + 2);
    char forward[kSize], backward[kSize];
    std::size_t forwardLength = 0, backwardLength = 0;

    void set(const Vec3f& p, const Vec3f& q) {
        forwardLength = backwardLength = 0;
        const float pc[3] = {p.x, p.y, p.z}, qc[3] = {q.x, q.y, q.z};
        for (int c = 0; c < 3; ++c) {
            if (c > 0) forward[forwardLength++] = backward[backwardLength++] = ',';
            const float f = pc[c] - qc[c];
            char digits[dope_pw::kNumberBuffer];
            std::size_t length = dope_pw::formatNumber(digits, f);
            std::memcpy(forward + forwardLength, digits, length);
            forwardLength += length;
            const char* back = digits;
            if (f == 0.0f || !std::isfinite(f)) {
                length = dope_pw::formatNumber(digits, qc[c] - pc[c]);
            } else if (digits[0] == '-') {
                ++back;
                --length;
            } else {
                backward[backwardLength++] = '-';
            }
            std::memcpy(backward + backwardLength, back, length);
            backwardLength += length;
        }
    }
};

// The eight trace lines of a residue pair (i, j):
//   the "Get HN at" line of j
//   "sheet_angle =(" cn(j) ") ~ (" cn(i) ")"
//   "CO0_C01_angle =(" oc(i) ") ~ (" C_i - C_j ")"
//   "CO1_C10_angle =(" oc(j) ") ~ (" C_j - C_i ")"
//   "CO_C0_angle =(" oc(i) ") ~ (" oc(j) ")"
//   "NH0_NCO1_angle =(" hn(i) ") ~ (" N_i - C_j ")"
//   "CO1_CN10_angle =(" oc(j) ") ~ (" C_j - N_i ")"
//   "HN0_CO1_angle =(" hn(i) ") ~ (" oc(j) ")"
// A decoy of 300 residues traces some 45,000 pairs, so everything that
// depends on one residue only is put together once per residue, and a pair
// adds thirteen pieces, four of them formatted for the pair.
class PairTrace {
public:
    explicit PairTrace(std::size_t positions) : pieces_(positions) {}

    void addResidue(int r, const BackboneFrame& f) {
        const std::string amide = amideLine(r, f), cn = vectorText(f.cn), oc = vectorText(f.oc), hn = vectorText(f.hn);
        Pieces& p = pieces_[r];
        p.amide = amide;
        p.secondHead = amide + "sheet_angle =(" + cn + ") ~ (";
        p.secondCarbonyl = ")\nCO1_C10_angle =(" + oc + ") ~ (";
        p.secondAmide = oc + ")\nNH0_NCO1_angle =(";
        p.secondPeptide = ")\nCO1_CN10_angle =(" + oc + ") ~ (";
        p.secondTail = oc + ")\n";
        p.firstCarbonyl = cn + ")\nCO0_C01_angle =(" + oc + ") ~ (";
        p.firstCarbonyls = ")\nCO_C0_angle =(" + oc + ") ~ (";
        p.firstAmide = hn + ") ~ (";
        p.firstAmideCarbonyl = ")\nHN0_CO1_angle =(" + hn + ") ~ (";
        p.asSecond = p.secondHead.size() + p.secondCarbonyl.size() + p.secondAmide.size() + p.secondPeptide.size() +
                     p.secondTail.size();
        p.asFirst = p.firstCarbonyl.size() + p.firstCarbonyls.size() + p.firstAmide.size() + p.firstAmideCarbonyl.size();
    }

    void appendResidue(std::string& out, int r) const { out += pieces_[r].amide; }

    void appendPair(std::string& out, int i, int j, const BackboneFrame& a, const BackboneFrame& b) {
        const Pieces& first = pieces_[i];
        const Pieces& second = pieces_[j];
        carbons_.set(a.C, b.C);
        peptide_.set(a.N, b.C);
        const std::size_t length = first.asFirst + second.asSecond + carbons_.forwardLength +
                                   carbons_.backwardLength + peptide_.forwardLength + peptide_.backwardLength;
        // One resize and plain copies: some 45,000 pairs a decoy.
        std::size_t at = out.size();
        out.resize(at + length);
        const auto put = [&](const char* text, std::size_t n) {
            std::memcpy(&out[at], text, n);
            at += n;
        };
        const auto piece = [&](const std::string& text) { put(text.data(), text.size()); };
        piece(second.secondHead);
        piece(first.firstCarbonyl);
        put(carbons_.forward, carbons_.forwardLength);
        piece(second.secondCarbonyl);
        put(carbons_.backward, carbons_.backwardLength);
        piece(first.firstCarbonyls);
        piece(second.secondAmide);
        piece(first.firstAmide);
        put(peptide_.forward, peptide_.forwardLength);
        piece(second.secondPeptide);
        put(peptide_.backward, peptide_.backwardLength);
        piece(first.firstAmideCarbonyl);
        piece(second.secondTail);
    }

private:
    struct Pieces {
        std::string amide;
        std::string secondHead, secondCarbonyl, secondAmide, secondPeptide, secondTail;
        std::string firstCarbonyl, firstCarbonyls, firstAmide, firstAmideCarbonyl;
        // Length of the pieces a pair takes from this residue as its first or second.
        std::size_t asFirst = 0, asSecond = 0;
    };
    std::vector<Pieces> pieces_;
    DifferenceTexts carbons_, peptide_;
};

void appendClasses(std::string& out, const std::vector<int>& classes) {
    for (int c : classes) out += std::to_string(c);
    out += '\n';
}

// An atom that can score: it has a table code and is no amide hydrogen
// (pairs with "HN" add 0; so do atoms and residues without a code, whose
// lookups all give 0).
struct ScoredAtom {
    dope_pw::Point point;
    int code;
    bool isCB;
};

// The table of an atom pair d apart, or -1 when it scores 0 whatever the tables hold.
int tableOfPair(double d, bool sameSegment, const BackbonePairFlags& flags, int firstClass) {
    if (d >= kPairReach) return -1;
    if (!sameSegment && flags.propWashClass >= 1 && flags.strandPairType == 0)
        return DopePW_RAMA::propWashTable(flags.propWashClass);
    if (d >= kTableReach) return -1;
    if (sameSegment) return d >= kSegmentReach ? -1 : DopePW_RAMA::continuousTable(firstClass);
    if (flags.strandPairType >= 1) return DopePW_RAMA::strandTable(flags.strandPairType);
    return dope_pw::k0ANcont;
}

// Beyond this distance no atom pair of the two residues scores.
double reachOfPair(bool sameSegment, const BackbonePairFlags& flags) {
    if (!sameSegment && flags.propWashClass >= 1 && flags.strandPairType == 0) return kPairReach;
    return sameSegment ? kSegmentReach : kTableReach;
}

// An atom pair whose cell is located but not read yet.
struct PendingPair {
    DopePW_RAMA::TableRead read;
    double d;
    int table;
    int partner;
    int partnerCode;
    bool eitherCB;
};

}  // namespace

ScoringByDopePW_RAMA::ScoringByDopePW_RAMA() { termName = "dopePW_RAMA"; }

int ScoringByDopePW_RAMA::Init(std::string path) {
    potential.Init(path);
    energyCoefficient = potential.energyCoefficient;
    return 1;
}

void ScoringByDopePW_RAMA::flushTrace(bool always) {
    if (!always && trace_.size() < dope_pw::kWritePiece) return;
    dope_pw::writeErr(trace_);
    trace_.clear();
}

void ScoringByDopePW_RAMA::SetPropWash(std::vector<RESIDUE>& residues) {
    analyseBackbone(residues);
    flushTrace(true);
}

void ScoringByDopePW_RAMA::analyseBackbone(const std::vector<RESIDUE>& residues) {
    BackboneState& state = potential.state;
    state.reset(residues);
    // Only residues holding atoms are analysed and traced: a placeholder's
    // vectors are all zero and none of its tests can be met.
    const std::vector<int>& positions = state.occupied().positions();
    std::vector<BackboneFrame> frames(residues.size());
    PairTrace trace(residues.size());
    for (int r : positions) {
        frames[r] = backboneFrame(residues[r]);
        trace.addResidue(r, frames[r]);
    }
    for (std::size_t p = 0; p < positions.size(); ++p) {
        const int i = positions[p];
        trace.appendResidue(trace_, i);
        for (std::size_t q = p + 1; q < positions.size(); ++q) {
            const int j = positions[q];
            if (j < i + 2) continue;
            state.analyseBonds(i, j, frames[i], frames[j]);
            trace.appendPair(trace_, i, j, frames[i], frames[j]);
            flushTrace(false);
        }
    }
    state.orientAroundBonds(frames);
    state.markHelices(residues, kFirstBondedHelix);
}

double ScoringByDopePW_RAMA::evaluate(std::string& sequence, std::string&, std::vector<RESIDUE>& residues, int) {
    const int n = static_cast<int>(residues.size());
    analyseBackbone(residues);
    const BackboneState& state = potential.state;
    appendClasses(trace_, state.ssClass);
    potential.FindBetaStrands(n);
    appendClasses(trace_, state.ssClass);
    potential.SetContinuity(n);
    flushTrace(true);

    dope_pw::PairEnergies energies(state.occupied());

    // Codes once per residue and atom, not once per atom pair.
    std::vector<int> residueCode(n, -1);
    std::vector<std::vector<ScoredAtom>> scored(n);
    for (int r = 0; r < n; ++r) {
        // A sequence shorter than the chain leaves the rest without a letter.
        const char letter = r < static_cast<int>(sequence.size()) ? sequence[r] : ' ';
        const int code = potential.GetResidueCode(std::string(1, letter), 0);
        if (code < 0 || code >= DOPE::kResidueSlots) continue;
        residueCode[r] = code;
        for (const ATOM& atom : residues[r].arrAtoms) {
            if (atom.name == "HN") continue;
            const int atomCode = potential.GetAtomCode(atom.name, 0);
            if (atomCode >= 0 && atomCode < DopePW::kAtomSlots) scored[r].push_back({dope_pw::pointOf(atom), atomCode, atom.name == "CB"});
        }
    }
    // Residues with atoms that can score, in chain order.
    std::vector<int> partners;
    std::vector<dope_pw::Ball> balls(n);
    std::vector<dope_pw::Point> points;
    for (int r = 0; r < n; ++r) {
        if (scored[r].empty()) continue;
        partners.push_back(r);
        points.clear();
        for (const ScoredAtom& atom : scored[r]) points.push_back(atom.point);
        balls[r].cover(points);
    }

    // The cells of all pairs of one atom are located first and read after:
    // the reads then overlap instead of waiting for memory one by one.  The
    // sums keep the pair order.
    std::vector<PendingPair> pending;
    double total = 0.0;
    auto next = partners.begin();
    for (int i = 0; i < n; ++i) {
        while (next != partners.end() && *next < i + 2) ++next;
        for (const ScoredAtom& a : scored[i]) {
            DopePW_RAMA::PairCodes codes;
            codes.residue1 = residueCode[i];
            codes.atom1 = a.code;
            pending.clear();
            for (auto it = next; it != partners.end(); ++it) {
                const int j = *it;
                const BackbonePairFlags& flags = state.at(i, j);
                const bool sameSegment = state.segmentId[i] == state.segmentId[j];
                if (balls[j].beyond(a.point, reachOfPair(sameSegment, flags))) continue;
                codes.residue2 = residueCode[j];
                for (const ScoredAtom& b : scored[j]) {
                    const double d = dope_pw::distance(a.point, b.point);
                    const int table = tableOfPair(d, sameSegment, flags, state.ssClass[i]);
                    if (table < 0) continue;
                    codes.atom2 = b.code;
                    PendingPair pair{{}, d, table, j, codes.residue2, a.isCB || b.isCB};
                    if (!potential.locate(table, codes, d, pair.read)) continue;
                    __builtin_prefetch(pair.read.row + pair.read.bin);
                    pending.push_back(pair);
                }
            }
            for (const PendingPair& pair : pending) {
                codes.residue2 = pair.partnerCode;
                const double e =
                    potential.energyAt(pair.table, pair.read, codes, pair.d, pair.eitherCB, pair.partner - i);
                energies.at(i, pair.partner) += e;
                total += e;
            }
        }
        trace_ += "e_total=";
        appendNumber(trace_, total);
        trace_ += '\n';
        flushTrace(false);
    }
    flushTrace(true);

    energies.write();
    return total * energyCoefficient;
}
