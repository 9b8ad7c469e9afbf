// ScoringByRIVO: the scoring term of the RIVO potential.  It owns the RIVO
// model and scores every decoy against the model's prediction: the one Init
// makes when the scored range is known (a native structure) or for the
// report jobs, otherwise the prediction for the decoy's own residues, so
// that a decoy's energy never depends on the other decoys of the run.
#pragma once

#include <string>
#include <vector>

#include "records.h"
#include "rivo_model.h"
#include "rivo_profile.h"
#include "scoring_function.h"

class ScoringByRIVO : public ScoringFunction {
public:
    explicit ScoringByRIVO(const RivoProfile& profile = RivoProfile::strucscore());
    ~ScoringByRIVO() override;

    // Loads the model (RIVO::Initialize), sets its range from startResidue,
    // endResidue and residueMask, copies the model type and neff out, and
    // predicts at once when the range is set or for sub-function 11 (and 12
    // with rivoscore's profile).  Returns 1; throws RivoInputError for a
    // file the model cannot use.
    int Init(std::string configFile, std::string featureFile) override;
    int Init(std::string configFile, std::string featureFile, std::string targetFile) override;

    using ScoringFunction::evaluate;
    double evaluate(std::vector<RESIDUE>& residues) override;
    double evaluate(std::vector<RESIDUE>& residues, int start, int end) override;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    // Position of a letter (letter - 'A', 0..25) in "ARNDCQEGHILKMFPSTWYVZ",
    // -1 for B, J, O, U, X and anything outside 0..25.
    static int ResidueIndex(int letter);

    // Smallest sequence separation of the scored pairs for a decoy of
    // `residueCount` entries, or -1 when the sub-function scores nothing.
    static int minimumSeparation(const RivoProfile& profile, int subFunction, int residueCount);

    const RivoProfile& profile() const { return rivo.profile(); }

    int subFunction = 4;
    RIVO rivo;
    bool predicted = false;
    // Init enables every residue of the feature file, whatever residueMask
    // held (the contact-number job: a protein of any length).
    bool maskWholeProtein = false;

private:
    // Runs a prediction; a failed allocation becomes the feature file's error.
    template <typename Work>
    void withMemory(Work work);
    // Init predicted (a native structure or a report job fixed the range):
    // every decoy is scored against that prediction.
    bool predictedAtInit_ = false;
    // The model's range as Init left it, where every evaluation starts.
    int initRange_[2] = {1, 0};
    // The energy of a decoy (evaluate's work, under withMemory).  Without a
    // native structure the model's mask becomes the decoy's residue
    // presence, 0 for a numbering-gap placeholder.
    double evaluateDecoy(std::vector<RESIDUE>& residues, int start, int end);
    // Radius of gyration of the decoy's CA atoms (those there are).
    double decoyRadius(std::vector<RESIDUE>& residues) const;
    // Sum of the CA-CA (or CB-CB) pair energies of pairs `minSep` or more
    // apart, per first residue into residueEnergies when asked for.
    double pairSum(std::vector<RESIDUE>& residues, int minSep, double rg);
    // Sum of the conditional backbone-atom energies of the same pairs.
    double conditionalSum(std::vector<RESIDUE>& residues, int minSep, double rg);
    // Sub-function 10's line of one residue pair (at places i and j): the
    // pair energy over 4 .. 28 A.
    void printPairProfile(int i, const RESIDUE& a, int j, const RESIDUE& b, double d, double rg);
    void printAtomPairProfile(int i, const RESIDUE& a, const ATOM& A, int j, const RESIDUE& b, const ATOM& B,
                              double d, double rg);
    // One warning naming the decoy when residues lie past the feature
    // file's rows (they are not scored).
    void warnResiduesPastFeatures(const std::vector<RESIDUE>& residues) const;

    // The conditional sum's atoms of each residue (scratch, reused).
    std::vector<const ATOM*> conditionalAtoms_;
    std::vector<int> atomStarts_;
};
