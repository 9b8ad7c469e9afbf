// DopePW: the table form of the DOPE-PW potential.  Eight distance-binned
// atom-pair tables, one per class of residue pair (dope_pw_common.h lists
// them), each with a coefficient for its attractive values, read from the
// files a key=value configuration names.  Residue and atom names receive
// codes in the order they first appear over the eight files together (the
// DOPE code maps); the tables share DOPE's layout with eight atom slots,
// [residue 20][atom 8][residue 20][atom 8][bin].
//
// DopePW_RAMA (dope_pw_rama.h) does the per-pair lookups of the
// "dopePW_RAMA" energy on these tables.
#pragma once

#include <array>
#include <istream>
#include <string>
#include <vector>

#include "dope.h"
#include "dope_pw_common.h"

class DopePW : public DOPE {
public:
    // Atom codes 0..7.
    static constexpr int kAtomSlots = 8;
    // "Number of bins" above this allocates nothing (every energy is then 0):
    // eight tables of more bins would ask for gigabytes.
    static constexpr int kMaxBins = 1000;

    // Defaults, with eight zeroed 30-bin tables.
    DopePW();
    ~DopePW();

    void SetDefConfig();
    // Applies the key=value file at path; a missing file keeps the defaults.
    // Writes "DopePW::ReadConfigFile(<path>)" on standard error first.
    void ReadConfigFile(const std::string& path);
    // Configuration, the eight table files in index order (with one-way
    // storage), 449 'E's into ssString, and the "ESP file" when named.
    void Init(const std::string& path);

    // Rows of three integers, three tokens at a time (a token that is no
    // number gives 0).  A last group cut short, or whose third token ends the
    // input without whitespace after it, is not stored.
    void ReadEspFile(std::istream& in);

    // The first cell of the pair's bins in table `table`, or nullptr when a
    // code lies outside the tables (unknown name: code -1; a file with more
    // names than slots) or the table was not allocated.
    const double* pairRow(int table, int residueCode1, int atomCode1, int residueCode2, int atomCode2) const;

    // Always 0: the side-chain orientation lookups are DopePW_RAMA's.
    double PropWashEnergy(const std::string& res1, int i, const std::string& atom1, const std::string& res2, int j,
                          const std::string& atom2, double d) const;

    // Strand-ladder energy of residues i and j from the pair-class matrix,
    // the segment vector and ssString (no energy term calls it): 0 unless
    // 0 < d < cutoff and all four names have codes; 10 below the centre of
    // bin 1; 0 for one segment or a != 1 or b != 1.  Pair class 1 reads
    // PW_0EEp_ncont, class 2 PW_0EEap_ncont; class 0 writes "Not found pap. "
    // on standard error and gives 0, any other class 0.  A repulsive value
    // counts up to 6 A; an attractive one only when the ladder continues (i
    // and j are no chain ends of an n-residue chain, both ssString letters
    // are 'E', and a neighbouring cell along the ladder holds the same class:
    // (i - 1, j - 1) or (i + 1, j + 1) for class 1, (i - 1, j + 1) or
    // (i + 1, j - 1) for class 2), then times the table's coefficient.
    double DOPEenergy(const std::string& res1, int i, const std::string& atom1, const std::string& res2, int j,
                      const std::string& atom2, double d, int a, int b, int n);
    // Sizes the pair-class matrix for n residues (all 0).
    void SetPairClassSize(int n);
    int& pairClassAt(int i, int j) { return pairClass[static_cast<std::size_t>(i) * pairClassSize + j]; }

    double* pwTables[dope_pw::kTableCount];
    double pwCoefficients[dope_pw::kTableCount];
    bool pwStericOnly[dope_pw::kTableCount];
    // DOPEenergy's inputs: strand pair class of residue pairs (pairClassSize
    // squared cells), segment number per residue, letter per residue.
    std::vector<int> pairClass;
    int pairClassSize = 0;
    std::vector<int> segmentOf;
    std::string ssString;
    std::vector<std::array<int, 3>> espTriples;
    bool addBackboneAtoms;
    bool addHydrogenAtoms;
    bool addSideChainCentroids;
    bool addSideChainAtoms;
    bool addBetaCarbonsOnly;
    bool minimizeCBCBOnly;
    std::string pwParameterFiles[dope_pw::kTableCount];
    std::string espFile;
    std::string ramaDir;
    bool calculateSideChainEnergy;
    bool addBondedAtoms;
    bool radialConstrain;
    int minChainDistance;
    int maxChainDistance;
    int minCBCBDistance;
    double energyCoefficient;
    double cbcbCoefficient;
    double nonContinuousCutoff;
    double penaltyCoefficient;
    double burialSphereRadius;

protected:
    // Bin of distance d in tables of cutoff R: x = d / (R / bins) - 0.5, k =
    // x truncated toward zero, f = x - k.  False (no energy) unless 0 < d < R
    // and the tables have bins.  k < 1 means d lies below the centre of bin 1.
    bool binOf(double d, double cutoff, int& k, double& f) const;

private:
    // Releases the eight tables and allocates zeroed ones of `bins` bins.
    void allocateTables(int bins, const std::string& source);
    void releaseTables();

    ZeroedCells tableBuffer_;
};
