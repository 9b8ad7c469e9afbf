// Backbone analysis of the two DOPE-PW energies: from the backbone atoms of
// a decoy, which residue pairs are hydrogen-bonded, how their peptide,
// carbonyl, amide and side-chain directions lie to each other, which
// residues form helices and strand ladders, and the segments of equal
// secondary structure that choose a pair's energy table.
//
// Both energies analyse a residue pair the same way; they differ only in the
// first residue a hydrogen bond from four residues earlier can make helical
// (see markHelices).  A residue may lack any of its backbone atoms (the
// "plain" and "simple" readers keep residues without CA, or without any
// atom): a position it lacks, and a vector with an absent end, has no value
// in its frame, and every test that needs one is not met.  So is a test on
// an angle of a vector of zero length (coinciding atoms).  Such a decoy is
// scored, never stopped, and no test reads a made-up position.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dope_pw_common.h"
#include "geometry.h"
#include "records.h"

// The side chain of a residue with CA and CB: the side-chain class reads
// its direction and the CA - CA line to the partner.
struct SideChain {
    Vec3f CA;
    Vec3f cb;  // CA - CB: pointing from CB to CA
};

// What one residue contributes to the pair tests; every field is empty when
// the residue lacks an atom it needs.
struct BackboneFrame {
    std::optional<dope_pw::Point> O, HN;  // as read (double precision, for the bond distances)
    std::optional<Vec3f> N, C;            // single precision, for the angles
    std::optional<Vec3f> cn;              // N - C: direction of the peptide
    std::optional<Vec3f> oc;              // C - O: carbonyl, pointing from O to C
    std::optional<Vec3f> hn;              // N - HN: amide, pointing from H to N
    std::optional<SideChain> sideChain;   // CA and CB
};

BackboneFrame backboneFrame(const RESIDUE& residue);

// Flags of one residue pair (first, second), second at least two later.
struct BackbonePairFlags {
    std::uint8_t propWashClass = 0;     // side-chain orientation class 0, 1 or 2
    std::uint8_t bbDirection = 0;       // peptides within 90 degrees: 1; beyond: 2; undefined: 0
    std::uint8_t strandPairType = 0;    // 1 parallel, 2 antiparallel strand ladder (findStrandLadders)
    std::uint8_t coHnBond = 0;          // O of first ... HN of second within the bond range
    std::uint8_t hnCoBond = 0;          // HN of first ... O of second within the bond range
    std::uint8_t coAligned = 0;         // carbonyls aligned
    std::uint8_t nhAligned = 0;         // amides aligned
    std::uint8_t nhCoFacing = 0;        // amide of first facing the carbonyl of second
    std::uint8_t coNhFacing = 0;        // carbonyl of first facing the amide of second
    std::uint8_t parallelPair = 0;      // coAligned and nhAligned
    std::uint8_t antiparallelPair = 0;  // nhCoFacing and coNhFacing
};

// O ... HN distance of a backbone hydrogen bond: strictly between 1.7 and 2.6 A.
bool isHydrogenBondDistance(double d);

// Every flag but strandPairType for residues `first` < `second`.
BackbonePairFlags analyseBackbonePair(const BackboneFrame& first, const BackboneFrame& second);
// The two parts of it: the hydrogen bonds and propWashClass, which the
// energies need for every pair, and bbDirection with the alignment flags,
// which only strand detection reads.
void analyseBondsAndSideChains(const BackboneFrame& first, const BackboneFrame& second, BackbonePairFlags& flags);
void analyseOrientation(const BackboneFrame& first, const BackboneFrame& second, BackbonePairFlags& flags);

// The per-decoy state: the flags of every residue pair, the class (0 helix,
// 1 strand, 2 other) and segment number of every residue.  Sized by the
// decoy, so a chain of any length fits; pairs with a gap placeholder (no
// residue, so no flag could be set) hold no cell.
class BackboneState {
public:
    // The positions of `residues`; every cell zero, every class 2, every segment 0.
    void reset(const std::vector<RESIDUE>& residues);
    // n positions, all occupied.
    void reset(int n);
    int size() const { return occupied_.size(); }
    const dope_pw::OccupiedResidues& occupied() const { return occupied_; }

    // Cell (i, j) of two occupied positions.
    BackbonePairFlags& at(int i, int j) { return cells_[index(i, j)]; }
    const BackbonePairFlags& at(int i, int j) const { return cells_[index(i, j)]; }
    // Cell (i, j), or a cell with no flag set when either position lies
    // outside the chain or holds a placeholder: a test naming residue -1 or n
    // is not met.
    const BackbonePairFlags& cellOrNone(int i, int j) const;

    // Analyses every occupied pair j >= i + 2; frames[p] belongs to position p.
    // The orientation flags (bbDirection and the alignments) are found only
    // in and around hydrogen-bonded cells: strand detection reads them
    // nowhere else, and they cost most of the angles.
    void analysePairs(const std::vector<BackboneFrame>& frames);
    // The same in two steps: bonds and side chains of one pair (every cell
    // the caller sets this way starts from zero), then the orientations
    // around the bonds once all pairs are done.
    void analyseBonds(int i, int j, const BackboneFrame& first, const BackboneFrame& second);
    void orientAroundBonds(const std::vector<BackboneFrame>& frames);

    // Helix runs: residue i is helical when -90 < phi < -40 and -60 < psi <
    // -20, or when i >= firstBondedHelix and O of i - 4 bonds HN of i; every
    // run of five or more helical residues gets class 0, the rest keep 2.
    // The table form starts the bond test at residue 4, the pair-list form
    // at residue 5.
    void markHelices(const std::vector<RESIDUE>& residues, int firstBondedHelix);

    // Strand bridges of residues i and j >= i + 5 from the hydrogen bonds and
    // alignments around them: a parallel bridge marks strandPairType 1, an
    // antiparallel one 2, in the seven cells of the ladder step, and sets
    // class 1 for i - 1 .. i + 1 and j - 1 .. j + 1 (over helices).
    void findStrandLadders();

    // Segment numbers: a new number at every change of class along the chain.
    void setSegments();

    std::vector<int> ssClass;
    std::vector<int> segmentId;

private:
    void resetCells();
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(occupied_.compactOf(i)) * occupied_.count() + occupied_.compactOf(j);
    }

    dope_pw::OccupiedResidues occupied_;
    std::vector<BackbonePairFlags> cells_;
};
