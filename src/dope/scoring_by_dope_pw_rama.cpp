#include "scoring_by_dope_pw_rama.h"

#include <algorithm>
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
// Slack of the residue-level reach test: far more than the rounding of
// distances of some 100 A, far less than anything that changes which
// residues are kept in a real chain.
constexpr double kResidueMargin = 1e-3;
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

// A vector of a residue's frame; one with an absent end (no value) is
// traced as 0,0,0.
std::string vectorText(const std::optional<Vec3f>& v) {
    std::string text;
    appendVector(text, v.value_or(Vec3f(0.0f, 0.0f, 0.0f)));
    return text;
}

// "Get HN at (r): <HN>--<amide vector>; HN_atom0(x,y,z)"; a residue without
// HN shows an empty name and (0, 0, 0): a text, no position.
std::string amideLine(int r, const BackboneFrame& f) {
    const dope_pw::Point hn = f.HN.value_or(dope_pw::Point{0.0, 0.0, 0.0});
    std::string line = "Get HN at (" + std::to_string(r) + "): <" + (f.HN ? "HN" : "") + ">--<" + vectorText(f.hn) +
                       ">; HN_atom0(";
    appendNumber(line, hn.x);
    line += ',';
    appendNumber(line, hn.y);
    line += ',';
    appendNumber(line, hn.z);
    line += ")\n";
    return line;
}

// The pair trace is some 500 bytes from thirteen pieces of 10 to 150
// bytes, 50,000 times per decoy: copied 16 bytes at a time, possibly past
// the piece's end into room that both sides keep, instead of a library
// call per piece (those calls would take a third of the trace's time).
// Four such copies per step: most pieces then take one step, and the
// loop's own count and test cost a fifth of what they cost at one copy per
// step (at one copy per step, the copies come to 12 million instructions
// of a 330-residue decoy).
constexpr std::size_t kCopyChunk = 16;
constexpr std::size_t kCopyStep = 4 * kCopyChunk;

char* copyPiece(char* out, const char* text, std::size_t length) {
    for (std::size_t k = 0; k < length; k += kCopyStep) {
        std::memcpy(out + k, text + k, kCopyChunk);
        std::memcpy(out + k + kCopyChunk, text + k + kCopyChunk, kCopyChunk);
        std::memcpy(out + k + 2 * kCopyChunk, text + k + 2 * kCopyChunk, kCopyChunk);
        std::memcpy(out + k + 3 * kCopyChunk, text + k + 3 * kCopyChunk, kCopyChunk);
    }
    return out + length;
}

// Texts "x,y,z" of p - q and of q - p.  IEEE subtraction is antisymmetric,
// so the second is the first with every sign flipped; only a zero
// component, whose sign depends on the operands, and a component outside
// positiveNumberText's range are formatted apart, in both directions.
// (The trace prints some 300,000 such vectors per decoy.)  The digits stay
// in registers until they are stored into the trace: copying them from a
// buffer just written would wait on those stores.  Both signed texts of a
// component are made at once and stored by the sign's index: a branch on
// the sign of each number, random, would mispredict half the time.
class Difference {
public:
    // Longest text of one direction: three numbers of at most 13
    // characters and two commas.
    static constexpr std::size_t kMaxLength = 3 * 13 + 2;

    // The three components one after another, not in a loop: their
    // formatting then overlaps (the compiler does not unroll that loop).
    void set(const Vec3f& p, const Vec3f& q) {
        setComponent(components_[0], p.x, q.x);
        setComponent(components_[1], p.y, q.y);
        setComponent(components_[2], p.z, q.z);
    }

    // Writes the text of p - q (or of q - p) at `out`, storing up to 16
    // bytes past each number (room the caller keeps); returns its end.
    char* put(char* out, bool backward) const {
        out = putNumber(out, components_[0].texts[backward]);
        *out++ = ',';
        out = putNumber(out, components_[1].texts[backward]);
        *out++ = ',';
        return putNumber(out, components_[2].texts[backward]);
    }

private:
    // formatNumber's text, at most 13 characters, in the words of a NumberText.
    static void generalText(dope_pw::NumberText& text, float value) {
        char buffer[dope_pw::kNumberBuffer] = {};
        text.length = dope_pw::formatNumber(buffer, value);
        std::memcpy(&text.low, buffer, 8);
        std::memcpy(&text.high, buffer + 8, 8);
    }

    struct Component {
        dope_pw::NumberText texts[2];  // of p - q and of q - p
    };

#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    static inline void setComponent(Component& out, float p, float q) {
        const float f = p - q;
        dope_pw::NumberText magnitude;
        if (f != 0.0f && dope_pw::positiveNumberText(std::fabs(f), magnitude)) {
            dope_pw::NumberText negated = magnitude;
            negated.prependMinus();
            const bool negative = std::signbit(f);
            out.texts[negative] = magnitude;  // [0] is p - q, [1] is q - p
            out.texts[!negative] = negated;
        } else {
            generalText(out.texts[0], f);
            generalText(out.texts[1], q - p);
        }
    }

    static char* putNumber(char* out, const dope_pw::NumberText& text) {
        std::memcpy(out, &text.low, 8);
        std::memcpy(out + 8, &text.high, 8);
        return out + text.length;
    }

    Component components_[3];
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
        p.amide = add(amide);
        p.secondHead = add(amide + "sheet_angle =(" + cn + ") ~ (");
        p.secondCarbonyl = add(")\nCO1_C10_angle =(" + oc + ") ~ (");
        p.secondAmide = add(oc + ")\nNH0_NCO1_angle =(");
        p.secondPeptide = add(")\nCO1_CN10_angle =(" + oc + ") ~ (");
        p.secondTail = add(oc + ")\n");
        p.firstCarbonyl = add(cn + ")\nCO0_C01_angle =(" + oc + ") ~ (");
        p.firstCarbonyls = add(")\nCO_C0_angle =(" + oc + ") ~ (");
        p.firstAmide = add(hn + ") ~ (");
        p.firstAmideCarbonyl = add(")\nHN0_CO1_angle =(" + hn + ") ~ (");
        p.asSecond = p.secondHead.length + p.secondCarbonyl.length + p.secondAmide.length +
                     p.secondPeptide.length + p.secondTail.length;
        p.asFirst = p.firstCarbonyl.length + p.firstCarbonyls.length + p.firstAmide.length +
                    p.firstAmideCarbonyl.length;
    }

    void appendResidue(dope_pw::TextBuffer& out, int r) const {
        out.append(text(pieces_[r].amide), pieces_[r].amide.length);
    }

    void appendPair(dope_pw::TextBuffer& out, int i, int j, const BackboneFrame& a, const BackboneFrame& b) {
        const Pieces& first = pieces_[i];
        const Pieces& second = pieces_[j];
        // A difference with an absent end has no value (no test uses it):
        // it is traced as zero.
        const Vec3f zero(0.0f, 0.0f, 0.0f);
        carbons_.set(a.C && b.C ? *a.C : zero, a.C && b.C ? *b.C : zero);
        peptide_.set(a.N && b.C ? *a.N : zero, a.N && b.C ? *b.C : zero);
        // Room for the longest vectors and for the last copy to run past
        // the end; cut to the length written.
        char* put = out.room(first.asFirst + second.asSecond + 4 * Difference::kMaxLength + kCopyStep);
        const auto piece = [&](const Piece& p) { put = copyPiece(put, text(p), p.length); };
        piece(second.secondHead);
        piece(first.firstCarbonyl);
        put = carbons_.put(put, false);
        piece(second.secondCarbonyl);
        put = carbons_.put(put, true);
        piece(first.firstCarbonyls);
        piece(second.secondAmide);
        piece(first.firstAmide);
        put = peptide_.put(put, false);
        piece(second.secondPeptide);
        put = peptide_.put(put, true);
        piece(first.firstAmideCarbonyl);
        piece(second.secondTail);
        out.setEnd(put);
    }

private:
    // A text of the arena.
    struct Piece {
        std::size_t offset = 0, length = 0;
    };
    struct Pieces {
        Piece amide;
        Piece secondHead, secondCarbonyl, secondAmide, secondPeptide, secondTail;
        Piece firstCarbonyl, firstCarbonyls, firstAmide, firstAmideCarbonyl;
        // Length of the pieces a pair takes from this residue as its first or second.
        std::size_t asFirst = 0, asSecond = 0;
    };

    // Stores `s` in the arena, followed by room for copyPiece.
    Piece add(const std::string& s) {
        const Piece p{arena_.size(), s.size()};
        arena_ += s;
        arena_.append(kCopyStep, '\0');
        return p;
    }
    const char* text(const Piece& p) const { return arena_.data() + p.offset; }

    std::vector<Pieces> pieces_;
    std::string arena_;
    Difference carbons_, peptide_;
};

void appendClasses(dope_pw::TextBuffer& out, const std::vector<int>& classes) {
    std::string line;
    for (int c : classes) line += std::to_string(c);
    line += '\n';
    out.append(line);
}

// An atom that can score: it has a table code and is no amide hydrogen
// (pairs with "HN" add 0; so do atoms and residues without a code, whose
// lookups all give 0).
struct ScoredAtom {
    dope_pw::Point point;
    std::size_t firstOffset, secondOffset;  // its parts of a row offset (DopePW_RAMA::TableView)
    bool isCB;
};

// How the atom pairs of residues i < j score: from `table` while closer
// than `reach`, not at all beyond.  With `zeroFar`, a pair without a CB atom
// beyond kNonContinuousReach scores 0 (zeroBeyondReach).
struct PartnerRule {
    int partner;
    int table;
    double reach;
    bool zeroFar;
};

// Whether pairs without a CB atom beyond kNonContinuousReach score exactly
// 0 in `table` whatever it holds: its rule says so, and every such distance
// lies past bin 1 (which scores 10 for any pair), as it does for bins of at
// most 5 A.  Most atom pairs of the 30 A side-chain classes are such pairs.
bool zeroBeyondReach(int table, const DopePW_RAMA::TableView& view) {
    return table >= dope_pw::k0ANcont && view.width > 0.0 && view.width <= dope_pw::kNonContinuousReach / 2;
}

// The table and reach of residues i < j, or false when no atom pair of
// theirs scores whatever the tables hold.
bool ruleOfPair(bool sameSegment, const BackbonePairFlags& flags, int firstClass, int& table, double& reach) {
    if (!sameSegment && flags.propWashClass >= 1 && flags.strandPairType == 0) {
        table = DopePW_RAMA::propWashTable(flags.propWashClass);
        reach = kPairReach;
    } else if (sameSegment) {
        table = DopePW_RAMA::continuousTable(firstClass);
        reach = kSegmentReach;
    } else {
        table = flags.strandPairType >= 1 ? DopePW_RAMA::strandTable(flags.strandPairType) : dope_pw::k0ANcont;
        reach = kTableReach;
    }
    return table >= 0;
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

// Located pairs wait this many places before their cell is read: enough for
// the prefetches to overlap, few enough that they do not queue up (reading
// all of an atom's partners after locating them all would leave the
// processor waiting on a full queue of prefetches).
constexpr std::size_t kReadDelay = 16;
// They wait in a ring of this many places (a power of two above the
// delay): a vector's push_back and its capacity test cost more than the
// ring's index.
constexpr std::size_t kPendingRing = 32;
static_assert(kPendingRing > kReadDelay && (kPendingRing & (kPendingRing - 1)) == 0, "ring of 2^n places");

// Adds the energies of one atom's pairs [pair, end) of residue i, in order,
// to their residue-pair cells and to `total`; returns the new total.  An
// atom's pairs with one residue follow each other: their cell is added up
// in a register, in the same order.  A function of its own so that the
// total stays in a register too: inlined into evaluate, it would be kept on
// the stack, and each addition would wait for the one before through a
// store and a load (a tenth of evaluate's time).
template <class PairEnergy>
[[gnu::noinline]] double addAtomPairs(dope_pw::PairEnergies& energies, int i, const PairEnergy* pair,
                                      const PairEnergy* end, double total) {
    while (pair != end) {
        const int j = pair->partner;
        double& cell = energies.at(i, j);
        double sum = cell;
        for (; pair != end && pair->partner == j; ++pair) {
            sum += pair->energy;
            total += pair->energy;
        }
        cell = sum;
    }
    return total;
}

// An atom of residue `residue` that can score, and the range of its pair
// energies (in the order of its pairs) in the sweep's arrays.
struct SweptAtom {
    int residue;
    ScoredAtom atom;
    std::size_t begin = 0, end = 0;
};

}  // namespace

ScoringByDopePW_RAMA::ScoringByDopePW_RAMA() { termName = "dopePW_RAMA"; }

int ScoringByDopePW_RAMA::Init(std::string path) {
    potential.Init(path);
    energyCoefficient = potential.energyCoefficient;
    return 1;
}

void ScoringByDopePW_RAMA::flushTrace(bool always) {
    if (always) {
        dope_pw::writeErr(trace_);
        trace_.clear();
    } else if (trace_.size() >= dope_pw::kPagedWritePiece) {
        dope_pw::writeErrPages(trace_);
    }
}

void ScoringByDopePW_RAMA::SetPropWash(std::vector<RESIDUE>& residues) {
    analyseBackbone(residues);
    flushTrace(true);
}

void ScoringByDopePW_RAMA::analyseBackbone(const std::vector<RESIDUE>& residues) {
    BackboneState& state = potential.state;
    state.reset(residues);
    // Gap placeholders are neither analysed nor traced: they have no frame
    // and none of their tests could be met.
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
            if (atomCode >= 0 && atomCode < DopePW::kAtomSlots)
                scored[r].push_back({dope_pw::pointOf(atom), potential.firstAtomOffset(code, atomCode),
                                     potential.secondAtomOffset(code, atomCode), atom.name == "CB"});
        }
    }
    // Residues with atoms that can score, in chain order; their CB atoms.
    std::vector<int> partners;
    std::vector<dope_pw::Ball> balls(n);
    std::vector<std::vector<ScoredAtom>> betaCarbons(n);
    std::vector<dope_pw::Point> points;
    for (int r = 0; r < n; ++r) {
        if (scored[r].empty()) continue;
        partners.push_back(r);
        points.clear();
        for (const ScoredAtom& atom : scored[r]) {
            points.push_back(atom.point);
            if (atom.isCB) betaCarbons[r].push_back(atom);
        }
        balls[r].cover(points);
    }
    DopePW_RAMA::TableView views[dope_pw::kTableCount];
    for (int t = 0; t < dope_pw::kTableCount; ++t) views[t] = potential.view(t);

    // The partners of every residue i with their tables: residues j >= i + 2.
    std::vector<PartnerRule> rules;
    std::vector<std::size_t> rulesOf(n + 1, 0);
    auto next = partners.begin();
    for (int i = 0; i < n; ++i) {
        rulesOf[i] = rules.size();
        while (next != partners.end() && *next < i + 2) ++next;
        if (scored[i].empty()) continue;
        for (auto it = next; it != partners.end(); ++it) {
            const int j = *it;
            PartnerRule rule{j, -1, 0.0, false};
            if (!ruleOfPair(state.segmentId[i] == state.segmentId[j], state.at(i, j), state.ssClass[i], rule.table,
                            rule.reach) ||
                !views[rule.table].cells)
                continue;
            // Every atom of i lies within balls[i] of its centre: residues
            // farther apart than both balls and the reach leave every atom
            // of i beyond balls[j] (the margin covers the rounding of the
            // distances), and the atom loop below would skip j for each of
            // them.  Most partners of a 330-residue chain are that far.
            if (balls[i].beyond(balls[j].centre, rule.reach + balls[j].radius + kResidueMargin)) continue;
            rule.zeroFar = zeroBeyondReach(rule.table, views[rule.table]);
            rules.push_back(rule);
        }
    }
    rulesOf[n] = rules.size();

    // Every atom's pair energies, found atom type by atom type: all pairs
    // of one residue and atom code read one 38 KB block of each table,
    // which then stays in the cache for the next atom of the code (in
    // chain order, reads of a decoy's 50 MB of tables would mostly miss it).
    std::vector<SweptAtom> swept;
    for (int r = 0; r < n; ++r)
        for (const ScoredAtom& a : scored[r]) swept.push_back({r, a});
    std::vector<SweptAtom*> byCode;
    for (SweptAtom& a : swept) byCode.push_back(&a);
    std::stable_sort(byCode.begin(), byCode.end(), [](const SweptAtom* x, const SweptAtom* y) {
        return x->atom.firstOffset < y->atom.firstOffset;
    });
    // pairs_ only grows: its first `stored` entries are this decoy's.
    std::size_t stored = 0;
    PendingPair pending[kPendingRing];
    for (SweptAtom* sweptAtom : byCode) {
        const int i = sweptAtom->residue;
        const ScoredAtom& a = sweptAtom->atom;
        DopePW_RAMA::PairCodes codes;
        codes.residue1 = residueCode[i];
        // Pairs are read in the order they are located, kReadDelay behind,
        // so the energies keep the pair order.
        std::size_t located = 0, read = 0;
        const auto readPair = [&](const PendingPair& pair) {
            codes.residue2 = pair.partnerCode;
            if (stored == pairs_.size()) pairs_.resize(2 * stored + 4096);
            // Member by member: a whole entry built on the stack and copied
            // would be read back wider than it is written, which stalls.
            PairEnergy& entry = pairs_[stored++];
            entry.energy = potential.energyAt(pair.table, pair.read, codes, pair.d, pair.eitherCB, pair.partner - i);
            entry.partner = pair.partner;
        };
        sweptAtom->begin = stored;
        for (std::size_t k = rulesOf[i]; k < rulesOf[i + 1]; ++k) {
            const PartnerRule& rule = rules[k];
            const int j = rule.partner;
            if (balls[j].beyond(a.point, rule.reach)) continue;
            const DopePW_RAMA::TableView& view = views[rule.table];
            const double reachSquared = rule.reach * rule.reach;
            // Without a CB in `a` and the whole residue beyond 10 A, only its CB can score.
            const bool onlyCB = rule.zeroFar && !a.isCB && balls[j].beyond(a.point, dope_pw::kNonContinuousReach);
            for (const ScoredAtom& b : onlyCB ? betaCarbons[j] : scored[j]) {
                const double dx = a.point.x - b.point.x, dy = a.point.y - b.point.y, dz = a.point.z - b.point.z;
                const double squared = dx * dx + dy * dy + dz * dz;
                // sqrt is monotonic and exact at reach^2, so a square from
                // reach^2 up has a distance from reach up.
                if (squared >= reachSquared) continue;
                const double d = std::sqrt(squared);  // dope_pw::distance
                if (!(d < rule.reach)) continue;
                PendingPair pair;
                pair.eitherCB = a.isCB || b.isCB;
                if (rule.zeroFar && !pair.eitherCB && d > dope_pw::kNonContinuousReach) continue;
                if (!dope_pw::binOfDistance(d, view.cutoff, view.width, view.bins, pair.read.bin, pair.read.fraction,
                                            view.inverseWidth))
                    continue;
                // The same for tables of wider bins: such a pair past bin 1
                // adds exactly 0 and needs no read.
                if (rule.table >= dope_pw::k0ANcont && !pair.eitherCB && pair.read.bin >= 1 &&
                    d > dope_pw::kNonContinuousReach)
                    continue;
                pair.read.row = view.cells + a.firstOffset + b.secondOffset;
                __builtin_prefetch(pair.read.row + pair.read.bin);
                pair.d = d;
                pair.table = rule.table;
                pair.partner = j;
                pair.partnerCode = residueCode[j];
                pending[located++ % kPendingRing] = pair;
                if (located - read > kReadDelay) readPair(pending[read++ % kPendingRing]);
            }
        }
        while (read < located) readPair(pending[read++ % kPendingRing]);
        sweptAtom->end = stored;
    }

    // The sums in chain order: residue by residue, atom by atom, pair by pair.
    double total = 0.0;
    auto atom = swept.begin();
    for (int i = 0; i < n; ++i) {
        for (; atom != swept.end() && atom->residue == i; ++atom)
            total = addAtomPairs(energies, i, pairs_.data() + atom->begin, pairs_.data() + atom->end, total);
        std::string line = "e_total=";
        appendNumber(line, total);
        line += '\n';
        trace_.append(line);
        flushTrace(false);
    }
    flushTrace(true);

    energies.write();
    return total * energyCoefficient;
}
