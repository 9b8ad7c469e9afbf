#include "scoring_by_rivo.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <new>
#include <iostream>

#include "bbq.h"
#include "rivo_input.h"
#include "sequence.h"
#include "text_lines.h"

ScoringByRIVO::ScoringByRIVO(const RivoProfile& profile) : rivo(profile) {
    termName = "RIVO";
    startResidue = -1;
    endResidue = -1;
    useCBAtoms = 0;
}

ScoringByRIVO::~ScoringByRIVO() = default;

template <typename Work>
void ScoringByRIVO::withMemory(Work work) {
    try {
        work();
    } catch (const std::bad_alloc&) {
        // A protein too long for this process's memory is an input the
        // model cannot use, named like any other.
        throw RIVO::outOfMemory(rivo.feature_path, rivo.sequence ? rivo.sequence->seq_length : 0);
    }
}

int ScoringByRIVO::Init(std::string configFile, std::string featureFile) {
    return Init(configFile, featureFile, std::string());
}

int ScoringByRIVO::Init(std::string configFile, std::string featureFile, std::string targetFile) {
    rivo.Initialize(configFile, featureFile, targetFile);
    if (maskWholeProtein) residueMask.assign(static_cast<std::size_t>(rivo.sequence->seq_length), 1);
    rivo.reset(startResidue, endResidue, residueMask);
    modelType = rivo.model_type;
    sequenceNeff = rivo.neff;
    const bool reportJob = subFunction == 11 || (subFunction == 12 && profile().predictsForSubFunction12);
    if ((startResidue >= 0 && endResidue >= 0) || reportJob) {
        withMemory([&] { rivo.sequence->PredictDistances(subFunction); });
        predicted = true;
        predictedAtInit_ = true;
    }
    initRange_[0] = rivo.range_start;
    initRange_[1] = rivo.range_end;
    return 1;
}

int ScoringByRIVO::minimumSeparation(const RivoProfile& profile, int subFunction, int residueCount) {
    if (subFunction == 4) return residueCount > 84 ? 7 : 6;
    const bool byJob = profile.fullSeparationTable;
    switch (subFunction) {
        case 3:
        case 9:
        case 10:
            return 6;
        case 0:
        case 1:
        case 2:
        case 7:
            if (byJob) return 6;
            break;
        case 5:
        case 6:
        case 8:
            if (byJob) return -1;
            break;
        default:
            break;
    }
    return residueCount < 66 ? 9 : 12;
}

double ScoringByRIVO::evaluate(std::string&, std::string&, std::vector<RESIDUE>& residues, int) {
    return evaluate(residues);
}

double ScoringByRIVO::evaluate(std::vector<RESIDUE>& residues) { return evaluate(residues, 0, -1); }

double ScoringByRIVO::evaluate(std::vector<RESIDUE>& residues, int start, int end) {
    double energy = 0.0;
    withMemory([&] { energy = evaluateDecoy(residues, start, end); });
    return energy;
}

double ScoringByRIVO::evaluateDecoy(std::vector<RESIDUE>& residues, int start, int end) {
    const RivoProfile& prof = profile();
    const int n = static_cast<int>(residues.size());
    // From zeros: an entry this decoy does not write (a placeholder, the
    // last residue) must not show the decoy before's value.
    if (residueOutput != 0) residueEnergies.assign(residues.size(), 0.0);
    if (end < start) end = n;
    endResidue = end;
    rivo.restoreErrorFormat();
    // A decoy whose first residue number is negative leaves the range as
    // Init left it (reset ignores a negative start), not as the decoy
    // before set it.
    rivo.range_start = initRange_[0];
    rivo.range_end = initRange_[1];
    rivo.reset(startResidue, end, residueMask);
    // Without a native structure every decoy is scored against the
    // prediction for its own residues (the pairs its numbering leaves out
    // are not listed), as it would be alone: what earlier decoys needed is
    // kept and reused, never imposed.
    if (!predictedAtInit_) {
        rivo.residue_mask.clear();
        for (const RESIDUE& residue : residues) rivo.residue_mask.push_back(residue.isPlaceholder() ? 0 : 1);
        rivo.sequence->predictForDecoy(subFunction, !predicted);
        predicted = true;
    }
    // The length rules (separation, the conditional sum) go by the decoy's
    // span from its first residue: leading placeholders are where its
    // numbering starts, not residues.  For a chain numbered from 1 the span
    // is every entry.
    const int span = static_cast<int>(chainExtent(residues).span());
    const int minSep = minimumSeparation(prof, subFunction, span);
    if (minSep < 0) return 0.0;

    std::cout << std::fixed << std::setprecision(3);
    const double rg = decoyRadius(residues);
    std::cerr << subFunction;
    if (prof.markedEvaluationHeader) std::cerr << "--" << 10;
    std::cerr << "::::::::::::::::: " << minSep << " start=" << start << ";  end=" << end
              << " structure length=" << n << std::endl;
    warnResiduesPastFeatures(residues);

    const double P = pairSum(residues, minSep, rg) * 0.0015 * 50;
    if (subFunction == 9) return P;
    if (prof.plainPairSumForUntypedModel && modelType == kModelTypeUnset) return P;

    double Q = 0.0;
    if (rivo.conditional_backbone_weight != 0 && span > 44 && modelType != kAlignment)
        Q = conditionalSum(residues, minSep, rg);
    const double G = Q * 0.0015 * rivo.conditional_backbone_weight;
    std::cerr << " DPN energy=" << 0.2 * P << "; energyB=" << G << std::endl;
    if (prof.printsConfusionMatrix) rivo.printConfusionMatrix(rg);
    return 0.2 * P + G;
}

double ScoringByRIVO::decoyRadius(std::vector<RESIDUE>& residues) const {
    if (profile().radiusFromResidueAtoms) return CalculateRadius(residues);
    // The CA atoms there are: a placeholder has none, and taken as the
    // origin it would make the energy depend on where the file puts the
    // decoy.
    std::vector<Vec3f> points;
    points.reserve(residues.size());
    for (const RESIDUE& residue : residues)
        if (const ATOM* ca = residue.findAtom(AT_CA)) points.push_back(toVec3f(*ca));
    return CalculateRadius(points);
}

void ScoringByRIVO::warnResiduesPastFeatures(const std::vector<RESIDUE>& residues) const {
    const int L = rivo.sequence->seq_length;
    int past = 0;
    for (std::size_t r = static_cast<std::size_t>(std::max(L, 0)); r < residues.size(); ++r)
        if (!residues[r].isPlaceholder()) ++past;
    if (past == 0) return;
    std::cerr << "WARNING: RIVO: " << (decoyName.empty() ? std::string("decoy") : decoyName) << ": "
              << countOf(past, "residue") << (past == 1 ? " lies" : " lie") << " past the feature file's "
              << countOf(L, "row") << " (residue r reads row r) and " << (past == 1 ? "is" : "are") << " not scored"
              << std::endl;
}

namespace {

// The atom a pair distance is taken from: CA, or with CB atoms the CB of
// every residue but GLY; nullptr when the residue lacks it (the pair gets no
// CA-CA energy, as a pair with a residue of no known type does not; its
// backbone-atom pairs are scored with the atoms there are).
const ATOM* distanceAtom(const RESIDUE& residue, bool cbAtoms) {
    return residue.findAtom(cbAtoms && residue.name != "GLY" ? AT_CB : AT_CA);
}

// Appends the residue's atoms that take part in the conditional sum: every
// N, CA, O and CB it holds (a read residue holds at most one of each), in
// file order.  Whatever other atoms the file writes between them (HN right
// after N in a CHARMM-style file) leaves none of them out.
void addConditionalAtoms(const RESIDUE& residue, std::vector<const ATOM*>& atoms) {
    for (const ATOM& atom : residue.arrAtoms) {
        const int kind = atom.name_idx;
        if (kind == AT_CA || kind == AT_CB || kind == AT_O || kind == AT_N) atoms.push_back(&atom);
    }
}

}  // namespace

double ScoringByRIVO::pairSum(std::vector<RESIDUE>& residues, int minSep, double rg) {
    const int n = static_cast<int>(residues.size());
    const bool reports = profile().printsPairReports;
    double S = 0.0;
    // A residue is looked up by its place in the vector (residue number r
    // at entry r - 1), as the prediction's mask and range are: its feature
    // row, its predicted pairs and its backbone cache.  Residues past the
    // feature file's rows have none and are not scored.
    const int last = std::min(n, rivo.sequence->seq_length);
    for (int k = 0; k + 1 < last; ++k) {
        const RESIDUE& a = residues[static_cast<std::size_t>(k)];
        if (a.isPlaceholder()) continue;
        double sum = 0.0;
        for (int j = k + minSep; j < last; ++j) {
            const RESIDUE& b = residues[static_cast<std::size_t>(j)];
            if (a.name_idx < 0 || b.name_idx < 0) continue;
            const ATOM* atomA = distanceAtom(a, useCBAtoms != 0);
            const ATOM* atomB = distanceAtom(b, useCBAtoms != 0);
            if (!atomA || !atomB) {
                // No distance to score, but the pair's backbone atoms are
                // scored in the conditional sum all the same.
                rivo.backboneWithoutDistance(k, j, subFunction, a.name_idx, b.name_idx);
                continue;
            }
            const double d = BBQ::dist(*atomA, *atomB);
            const double e = rivo.CalculatePairEnergyS12(k, j, d, rg, subFunction, a.name_idx, b.name_idx);
            if (reports && subFunction == 9) std::cout << k << ' ' << j << ' ' << e * 0.0015 * 50 << '\n';
            if (reports && subFunction == 10) printPairProfile(k, a, j, b, d, rg);
            sum += e;
        }
        if (residueOutput != 0) residueEnergies[static_cast<std::size_t>(k)] = sum;
        S += sum;
    }
    return S;
}

double ScoringByRIVO::conditionalSum(std::vector<RESIDUE>& residues, int minSep, double rg) {
    const int n = static_cast<int>(residues.size());
    const bool reports = profile().printsPairReports && subFunction == 10;
    // Per residue, the atoms that take part, in their order.
    conditionalAtoms_.clear();
    atomStarts_.assign(1, 0);
    for (const RESIDUE& residue : residues) {
        addConditionalAtoms(residue, conditionalAtoms_);
        atomStarts_.push_back(static_cast<int>(conditionalAtoms_.size()));
    }
    double Q = 0.0;
    const int last = std::min(n, rivo.sequence->seq_length);
    for (int k = 0; k + 1 < last; ++k) {
        const RESIDUE& a = residues[static_cast<std::size_t>(k)];
        if (a.isPlaceholder()) continue;
        double sum = 0.0;
        for (int j = k + minSep; j < last; ++j) {
            const RESIDUE& b = residues[static_cast<std::size_t>(j)];
            // What the residue pair decides for all its atom pairs, once; a
            // pair the model did not predict scores 0 atom pair by atom pair.
            const RIVO::ConditionalPair pair = rivo.conditionalPair(k, j);
            if (!reports && !pair.scored) continue;
            const int fromA = atomStarts_[static_cast<std::size_t>(k)], toA = atomStarts_[static_cast<std::size_t>(k) + 1];
            const int fromB = atomStarts_[static_cast<std::size_t>(j)], toB = atomStarts_[static_cast<std::size_t>(j) + 1];
            if (!reports) {
                rivo.addConditionalAtomPairs(pair, conditionalAtoms_.data() + fromA, toA - fromA,
                                             conditionalAtoms_.data() + fromB, toB - fromB, rg, subFunction, sum);
                continue;
            }
            for (int x = fromA; x < toA; ++x) {
                const ATOM& A = *conditionalAtoms_[static_cast<std::size_t>(x)];
                for (int z = fromB; z < toB; ++z) {
                    const ATOM& B = *conditionalAtoms_[static_cast<std::size_t>(z)];
                    if (!RIVO::conditionalKinds(A.name_idx, B.name_idx)) continue;
                    const double d = BBQ::dist(A, B);
                    sum += rivo.conditionalAtomEnergy(pair, d, rg, subFunction, A.name_idx, B.name_idx);
                    printAtomPairProfile(k, a, A, j, b, B, d, rg);
                }
            }
        }
        if (residueOutput != 0) residueEnergies[static_cast<std::size_t>(k)] = sum;
        Q += sum;
    }
    return Q;
}

void ScoringByRIVO::printPairProfile(int i, const RESIDUE& a, int j, const RESIDUE& b, double d, double rg) {
    std::cout << a.name << " CA " << b.name << " CA " << i << ' ' << j << ' ' << d << ' ';
    std::string text;
    double best = 0.0, lowest = 100.0;
    for (int x = 4; x <= 28; ++x) {
        const double e = rivo.CalculatePairEnergyS12(i, j, x, rg, subFunction, a.name_idx, b.name_idx);
        if (x == 8 || x == 15 || x == 25) text += "*";
        text += formatted("%5.3f ", e * 0.0015 * 50);
        if (e < lowest) {
            lowest = e;
            best = x + 0.5;
        }
    }
    std::cout << best << ' ' << text << '\n';
}

void ScoringByRIVO::printAtomPairProfile(int i, const RESIDUE& a, const ATOM& A, int j, const RESIDUE& b,
                                         const ATOM& B, double d, double rg) {
    std::cout << a.name_idx << ' ' << A.name_idx << ' ' << b.name_idx << ' ' << B.name_idx << ' ' << a.name << ' '
              << A.name << ' ' << b.name << ' ' << B.name << ' ' << i << ' ' << j << ' ' << d << ' ';
    for (int m = 0; m < 34; ++m) {
        const double x = 2.8 + 0.5 * m;
        if (m == 11 || m == 25) std::cout << '*';  // before 8.3 and 15.3 A
        std::cout << rivo.CalculateConditionalPairEnergyS12(i, j, x, rg, subFunction, a.name_idx, b.name_idx,
                                                            A.name_idx, B.name_idx) *
                         0.0015 * 50
                  << ' ';
    }
    std::cout << '\n';
}

int ScoringByRIVO::ResidueIndex(int letter) {
    static const char kAlphabet[] = "ARNDCQEGHILKMFPSTWYVZ";
    if (letter < 0 || letter > 25) return -1;
    for (int k = 0; kAlphabet[k]; ++k)
        if (kAlphabet[k] == 'A' + letter) return k;
    return -1;
}
