#include "scoring_by_rivo.h"

#include "sequence.h"

ScoringByRIVO::ScoringByRIVO(const RivoProfile& profile) : rivo(profile) {
    termName = "RIVO";
    startResidue = -1;
    endResidue = -1;
    useCBAtoms = 0;
}

ScoringByRIVO::~ScoringByRIVO() = default;

int ScoringByRIVO::Init(std::string configFile, std::string featureFile) {
    return Init(configFile, featureFile, std::string());
}

int ScoringByRIVO::Init(std::string configFile, std::string featureFile, std::string targetFile) {
    rivo.Initialize(configFile, featureFile, targetFile);
    rivo.reset(startResidue, endResidue, residueMask);
    modelType = rivo.model_type;
    sequenceNeff = rivo.neff;
    const bool reportJob = subFunction == 11 || (subFunction == 12 && profile().predictsForSubFunction12);
    if ((startResidue >= 0 && endResidue >= 0) || reportJob) {
        rivo.sequence->PredictDistances(subFunction);
        predicted = true;
    }
    return 1;
}

void ScoringByRIVO::predictFromDecoy(const std::vector<RESIDUE>& residues) {
    rivo.residue_mask.clear();
    for (const RESIDUE& residue : residues) rivo.residue_mask.push_back(residue.name.empty() ? 0 : 1);
    rivo.sequence->PredictDistances(subFunction);
    predicted = true;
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
    const int n = static_cast<int>(residues.size());
    if (residueOutput != 0) residueEnergies.resize(residues.size(), 0.0);
    if (end < start) end = n;
    endResidue = end;
    rivo.reset(startResidue, end, residueMask);
    if (!predicted) predictFromDecoy(residues);
    if (minimumSeparation(profile(), subFunction, n) < 0) return 0.0;
    // The pair energies of the decoy against the prediction come with the
    // pair-energy code; until then a decoy scores 0.
    return 0.0;
}

int ScoringByRIVO::ResidueIndex(int letter) {
    static const char kAlphabet[] = "ARNDCQEGHILKMFPSTWYVZ";
    if (letter < 0 || letter > 25) return -1;
    for (int k = 0; kAlphabet[k]; ++k)
        if (kAlphabet[k] == 'A' + letter) return k;
    return -1;
}
