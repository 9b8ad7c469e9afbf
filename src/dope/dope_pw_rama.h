// DopePW_RAMA: the working form of the table DOPE-PW potential behind the
// "dopePW_RAMA" energy.  Holds the per-decoy backbone state (pair flags,
// residue classes, segments; sized by the decoy) that the scoring term fills
// and the four lookups that turn an atom pair into an energy:
//
//   lookup               table chosen by                       cutoff
//   DOPE_PW_continuous   class of the first residue: strand    "Distance cutoff"
//                        PW_EE_cont, helix PW_HH_cont,
//                        other PW_CC_cont
//   DOPE_PW_strand       ladder: antiparallel PW_0EEap_ncont,  "Distance cutoff"
//                        parallel PW_0EEp_ncont
//   DOPE_PW_0            PW_0A_ncont                           "Distance cutoff"
//   PropWashEnergy       side-chain class 1 PW_1A_ncont,       "Distance cutoff
//                        class 2 PW_2A_ncont                    non-continuous"
//
// Every lookup gives 0 for a name without a code, for d <= 0 or d >= the
// cutoff and for a selector outside its rows, and 10 for a distance below
// the centre of bin 1 (x = d / (cutoff / bins) - 0.5 < 1), whatever the table
// holds.  Otherwise it interpolates between the bin centres and applies the
// cut-off rules of dope_pw_common.h.
#pragma once

#include <string>

#include "dope_pw.h"
#include "dope_pw_backbone.h"

class DopePW_RAMA : public DopePW {
public:
    // Residue and atom codes of one atom pair (-1: no code).
    struct PairCodes {
        int residue1 = -1, atom1 = -1, residue2 = -1, atom2 = -1;
    };
    PairCodes codesOf(const std::string& res1, const std::string& atom1, const std::string& res2,
                      const std::string& atom2);

    double DOPE_PW_continuous(const std::string& res1, const std::string& atom1, const std::string& res2,
                              const std::string& atom2, double d, int ssClass);
    double DOPE_PW_strand(const std::string& res1, const std::string& atom1, const std::string& res2,
                          const std::string& atom2, double d, int strandPairType);
    double DOPE_PW_0(const std::string& res1, const std::string& atom1, const std::string& res2,
                     const std::string& atom2, double d, bool eitherCB, int separation);
    double PropWashEnergy(const std::string& res1, const std::string& atom1, const std::string& res2,
                          const std::string& atom2, double d, bool eitherCB, int separation, int propWashClass);

    // The same lookups by codes (the scoring term codes every atom once per decoy).
    double continuousEnergy(const PairCodes& codes, double d, int ssClass) const;
    double strandEnergy(const PairCodes& codes, double d, int strandPairType) const;
    double zeroClassEnergy(const PairCodes& codes, double d, bool eitherCB, int separation) const;
    double propWashEnergy(const PairCodes& codes, double d, bool eitherCB, int separation, int propWashClass) const;

    // The lookups in two steps, so that a caller can find the cells of many
    // pairs before reading any (the tables are too large for the caches).
    // Table of each selector; -1 for a selector outside its rows.
    static int continuousTable(int ssClass);
    static int strandTable(int strandPairType);
    static int propWashTable(int propWashClass);
    // Where a pair's value lies in a table.
    struct TableRead {
        const double* row = nullptr;  // the pair's bins
        int bin = 0;                  // k: below 1 means d lies below the centre of bin 1
        double fraction = 0.0;        // of the way from bin k to bin k + 1
    };
    // False when the pair has no value there (a code outside the tables, d
    // not inside 0 < d < the table's cutoff).
    bool locate(int table, const PairCodes& codes, double d, TableRead& read) const;
    // locate in parts, for the pair loop of a decoy (some 200,000 located
    // pairs): the table's cells and bin width found once, and each atom's
    // part of a row offset once.  The row of a pair is cells + first + second
    // offset, and binOfDistance(d, cutoff, width, bins, ..., inverseWidth) its bin.
    struct TableView {
        const double* cells = nullptr;  // nullptr: the table reads nothing
        double cutoff = 0.0, width = 0.0;
        double inverseWidth = 0.0;  // dope_pw::exactInverse(width)
        int bins = 0;
    };
    TableView view(int table) const;
    // Codes inside the tables.
    std::size_t firstAtomOffset(int residueCode, int atomCode) const {
        return secondAtomOffset(residueCode, atomCode) * (kResidueSlots * kAtomSlots);
    }
    std::size_t secondAtomOffset(int residueCode, int atomCode) const {
        return static_cast<std::size_t>(residueCode * kAtomSlots + atomCode) * static_cast<std::size_t>(numBins);
    }
    // The energy at a located cell: 10 below bin 1, else the interpolated
    // value under the rules of the table.
    double energyAt(int table, const TableRead& read, const PairCodes& codes, double d, bool eitherCB,
                    int separation) const {
        if (read.bin < 1) return kBelowBinOneEnergy;
        const double e = dope_pw::betweenBins(read.row, numBins, read.bin, read.fraction);
        if (table >= dope_pw::k0ANcont)
            return dope_pw::nonContinuousRule(e, d, eitherCB, separation, pwCoefficients[table]);
        const bool scaled = table != dope_pw::kEEapNcont || codes.residue2 - codes.residue1 > kAntiparallelCodeGap;
        return dope_pw::continuousRule(e, d, maskedChoice(scaled, pwCoefficients[table], 1.0));
    }

    // Strand ladders and segments of the analysed residues (n is the number
    // of residues the state was set up for; another n changes nothing).
    void FindBetaStrands(int n);
    void SetContinuity(int n);

    // Per-decoy state: flags of every residue pair, ssClass and segmentId.
    BackboneState state;

private:
    // Energy of every lookup for a distance below the centre of bin 1.
    static constexpr double kBelowBinOneEnergy = 10.0;
    // PW_0EEap_ncont scales attractive values only when the second residue's
    // code exceeds the first's by more than this.
    static constexpr int kAntiparallelCodeGap = 7;

    double lookup(int table, const PairCodes& codes, double d, bool eitherCB, int separation) const;
};
