// ScoringByRIVOLocal: the RIVO local term.  Every position of a decoy is
// labelled with the library fragment closest to the five CA atoms around
// it, and the local model scores that label path.
#pragma once

#include <string>
#include <vector>

#include "fragment_library.h"
#include "records.h"
#include "rivo_local.h"
#include "rivo_profile.h"
#include "scoring_function.h"

class ScoringByRIVOLocal : public ScoringFunction {
public:
    explicit ScoringByRIVOLocal(const RivoProfile& profile = RivoProfile::strucscore());

    // Reads the fragment library and the local model (with strucscore's
    // profile after setting fixed notation with 4 decimals on standard
    // output and standard error).  Returns 1; throws RivoInputError for a
    // file the term cannot use (" Can not open the fragment library!" for
    // a missing library).
    int Init(std::string modelFile, std::string dataFile, std::string labelFile) override;

    using ScoringFunction::evaluate;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;
    double evaluate(std::vector<RESIDUE>& residues) override;
    // 0.075 x the local model's energy of the label path of positions
    // 3 .. end - 4 (end < start: the whole decoy); 0 for a decoy of fewer
    // than 7 residues, which has no full window to score.
    double evaluate(std::vector<RESIDUE>& residues, int start, int end) override;

    // Loads libraryPath.
    void readLib();
    // labels[i] = the fragment closest to the CA atoms of residues
    // i - 2 .. i + 2 (a missing CA at the origin), for i = first .. last.
    void ReLabel(int first, int last, std::vector<RESIDUE>& residues, std::vector<int>& labels);

    RIVOLocal rivoLocal;
    int fragmentLength = 0;
    int fragmentCount = 0;
    std::string libraryPath;
    FragmentLibrary library;

private:
    // One warning naming the decoy when residues of its chain (up to the
    // evaluated end) lie past the local feature file's rows.
    void warnResiduesPastFeatures(const std::vector<RESIDUE>& residues, const ChainExtent& chain) const;

    const RivoProfile* profile_;
    std::vector<int> labels_;
};
