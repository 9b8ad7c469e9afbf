// BMK term (energy "bmk", and the first part of the combined energy): for
// every residue pair it takes the C=O of the earlier residue (acceptor) and
// the N-H of the later residue (donor) and sums the BMK pair energies, with
// an optional penalty for buried backbone N and O atoms.  Pair classes come
// from the predicted secondary structure (-s) and its per-residue
// confidence, not from the coordinates.
#pragma once

#include <string>
#include <vector>

#include "bmk_hbond.h"
#include "geometry.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByBMKHBBond : public ScoringFunction {
public:
    static constexpr int kConfidenceSize = 4096;

    ScoringByBMKHBBond();

    // Reads the potential, copies the settings the term uses and the
    // confidence of each predicted secondary-structure position (4096
    // values; none when `confidence` is null); returns 1.
    int Init(std::string path, int* confidence) override;

    // The decoy's energy: its hydrogen-bond part, plus its penalty times
    // the penalty coefficient when that is above 0.  Both parts, scaled but
    // without the coefficient on the penalty, are left in hbondEnergy and
    // hbondPenalty.
    using ScoringFunction::evaluate;
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    // Energy of the bond from the donor's N-H to the acceptor's C=O; 0
    // after measuring the geometry when `compute` is false.
    double calcResidueBMKHBBond(const RESIDUE& acceptor, const RESIDUE& donor, bool compute, int acceptorClass,
                                int donorClass) const;
    // Burial of every residue's backbone O and N into oxygenBurial and
    // nitrogenBurial.
    void CalculateBurial(const std::vector<RESIDUE>& residues);
    // The raw burial penalty of the values CalculateBurial left.
    double HBpenalty(const std::vector<RESIDUE>& residues);

    // Secondary-structure class of a position: 0 'H', 1 'E', 2 anything
    // else, positions beyond the string included.
    static int ssClass(const std::string& secondaryStructure, std::size_t position);
    // Confidence of a position; 0 beyond the 4096 entries.
    int confidenceAt(std::size_t position) const;

    TBMKhbond hbond;
    double minDelta = 1.7;
    double maxDelta = 2.6;
    int minChainDist = 5;
    int burialMinAtomCount = 5;
    int burialMaxAtomCount = 20;
    double burialSphereRadius = 7.0;
    double penaltyCoefficient = 0.0;
    double energyCoefficient = 1.0;
    double referenceMinimum = 0.0;
    std::vector<double> oxygenBurial;
    std::vector<double> nitrogenBurial;
    int ssConfidence[kConfidenceSize];

private:
    // The atoms one residue brings to the bonds and the burial, taken out
    // of the records once per evaluation; an atom the residue lacks is
    // absent and takes part in nothing.
    struct Sites {
        int seq = -1;
        bool hasO = false, hasC = false, hasCA = false, hasN = false, hasH = false, hasCB = false;
        ATOM O, H;  // the bond distance is measured in double precision
        Vec3f o, c, ca, n, h, cb;
    };
    static Sites sitesOf(const RESIDUE& residue);
    static std::vector<Sites> sitesOf(const std::vector<RESIDUE>& residues);

    double bondEnergy(const Sites& acceptor, const Sites& donor, bool compute, int acceptorClass,
                      int donorClass) const;
    void calculateBurial(const std::vector<Sites>& sites);
};
