// DopeX term ("dopeX"): DopeX energies of the atom pairs of every residue
// pair within the chain-distance window.  Before summing, every residue
// pair is classified by the direction of the two backbones (C-N vectors)
// and the orientation of the CA-CB vectors; the classes pick the table of
// pairs five or more residues apart.  The same pass counts neighbours
// around each residue's CB, N and O atoms (the burial count), which is
// kept but does not enter the energy.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "dope_x.h"
#include "records.h"
#include "scoring_function.h"

class ScoringByDopeX : public ScoringFunction, public DopeTermSwitches {
public:
    ScoringByDopeX();

    // Loads the potential and copies the settings the term uses; returns 1.
    int Init(std::string path) override;

    using ScoringFunction::evaluate;
    // The decoy energy.  `sequence` holds one one-letter code per residue
    // (the residue lookups use it); `secondaryStructure` one prediction
    // letter per residue, read as a blank past its end.  Fills no
    // per-residue energies.
    double evaluate(std::string& sequence, std::string& secondaryStructure, std::vector<RESIDUE>& residues,
                    int flag) override;

    // Classifies every residue pair into pairDirection and cabOrientation
    // and returns the burial count.
    double CalculateBurial(const std::string& sequence, const std::vector<RESIDUE>& residues);

    // Classes of the last CalculateBurial, row i classified from residue
    // i's side: direction 1 parallel backbones, 2 antiparallel; orientation
    // 1 CB atoms close with CA-CB vectors less than 90 degrees apart, 2
    // close, 90 degrees or more apart and facing each other; 0 otherwise
    // and outside the last decoy.
    int pairDirection(std::size_t i, std::size_t j) const;
    int cabOrientation(std::size_t i, std::size_t j) const;

    // The last burial count, truncated; written only when penaltyCoefficient > 0.
    int burialScore = 0;
    DopeX dopeX;
    double energyCoefficient = 1.0;

private:
    // An atom that can score: not HN or SG, and named in the tables.
    struct ScoredAtom {
        double x, y, z;
        int code;
        bool isCB;
    };
    // An atom pair in reach whose energy is still to be added, with what
    // its table and the pair rule need.
    struct PendingPair {
        const double* cells;
        double binPosition;  // distance / bin width - 0.5
        double coefficient;
        int bins, separation, espType2;
        unsigned char orientation;
        bool bothCB;
    };
    // Atom pairs between asking for a pair's cells and adding its energy.
    static constexpr std::size_t kLookahead = 32;
    // Codes, scored atoms and a bounding sphere of every residue.
    void prepareResidues(const std::string& sequence, const std::vector<RESIDUE>& residues);
    // Applies the rule of "Minimize CB_CB only" to the energy e of an atom
    // pair (orientation: the pair's class; ESP types of the two residues);
    // false when e is rejected.
    bool acceptPairEnergy(double& e, bool bothCB, int separation, int orientation, int espType1,
                          int espType2) const;
    // ESP row (0..19) of the residue type of sequence letter k, -1 for none.
    static int espType(const std::string& sequence, std::size_t k);
    int espColumn(int type, int column) const { return type < 0 ? 0 : dopeX.espRows[type][column]; }

    // Cell of the pair (i, j) in the class matrices, -1 when either is a gap
    // placeholder or lies outside the last decoy.
    long long classIndex(std::size_t i, std::size_t j) const;

    // The residues of the last decoy (its positions that are not gap
    // placeholders), their position in that list (-1 for a placeholder),
    // and m x m class matrices over them (row-major).
    std::vector<std::size_t> present_;
    std::vector<int> compactIndex_;
    std::vector<unsigned char> directions_;
    std::vector<unsigned char> orientations_;

    // Scratch of one evaluation, kept for its capacity.
    std::vector<int> residueCodes_;
    std::vector<int> espTypes_;
    std::vector<ScoredAtom> atoms_;
    std::vector<std::size_t> firstAtom_;  // residue i's atoms: [firstAtom_[i], firstAtom_[i + 1])
    std::vector<double> reach_;           // every scored atom lies within reach_ of the first one
    std::vector<int> ssCodes_;
};
