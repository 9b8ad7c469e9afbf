// The interface every energy term implements, and the registry of the
// terms active in a run.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "records.h"

namespace BALL {
class Protein;
}

class ScoringFunction {
public:
    ScoringFunction();
    virtual ~ScoringFunction();

    virtual int Init(std::string file);
    virtual int Init(std::string file1, std::string file2);
    virtual int Init(std::string file1, std::string file2, std::string file3);
    virtual int Init(std::string file, int* confidence);
    virtual int Init(std::string file, std::vector<std::string>& lines);

    // Base value: the smallest positive normalised float.
    virtual double estimateNativeScore(std::string& sequence, std::string& secondaryStructure);

    // The six evaluation forms.  The decoy loop calls only the decoy form, so
    // a term that does not override it scores 0.
    virtual double evaluate(std::string& sequence, std::string& secondaryStructure,
                            std::vector<Vec3f>& points);                                // point form
    virtual double evaluate(std::string& sequence, std::string& secondaryStructure,
                            BALL::Protein* protein);                                   // protein form
    virtual double evaluate(std::vector<RESIDUE>& residues);                           // residue form
    virtual double evaluate(std::vector<RESIDUE>& residues, int from, int to);         // range form
    virtual double evaluate(std::string& text, std::vector<RESIDUE>& residues);        // string form
    virtual double evaluate(std::string& sequence, std::string& secondaryStructure,
                            std::vector<RESIDUE>& residues, int flag);                 // decoy form

    // Radius of gyration from all point pairs: sqrt(sum |pi - pj|^2 / (N (N - 1))).
    // Not a number with fewer than two points.
    static double CalculateRadius(std::vector<Vec3f>& points);
    // The same in double precision from the CA atoms the residues hold (a
    // residue without CA, such as a numbering-gap placeholder, takes no
    // part); 0 with fewer than two CA atoms.
    static double CalculateRadius(std::vector<RESIDUE>& residues);
    // Mean of every atom's coordinates into massCenter ((0, 0, 0) without atoms).
    void MassCenter(std::vector<RESIDUE>& residues);
    // RMS and sample standard deviation of the CA distances to massCenter
    // into radialRms and radialSd, over the residues that have a CA.
    void radial(std::vector<RESIDUE>& residues);
    // Ratio of the RMS squared CB distances to massCenter of hydrophobic and
    // other residues into burialRatio.
    void burial_ratio(std::vector<RESIDUE>& residues);

    double radialRms;
    double radialSd;
    double burialRatio;
    Vec3f massCenter;
    std::string termName;
    // Name of the decoy being scored, set by the decoy loop before every
    // evaluation, so that a term's diagnostics can say which decoy they
    // concern; empty outside the loop.
    std::string decoyName;
    int residueOutput = 0;
    int startResidue = 1;
    int endResidue;
    int useCBAtoms;
    double sequenceNeff;
    int modelType;
    std::vector<int> residueMask;
    std::vector<double> residueEnergies;
    double hbondEnergy;
    double hbondPenalty;
};

// The three short-range partial sums (residues 1-3, 1-4 and 1-5 apart) of
// the short-range CA term.  One term serves energy numbers 9, 10 and 11 and
// returns the first sum; the decoy loop picks the sum its number asks for.
// A term that keeps these sums derives from this as well as from
// ScoringFunction.
struct ShortRangeSums {
    virtual ~ShortRangeSums() = default;
    double sumE13 = 0.0;
    double sumE14 = 0.0;
    double sumE15 = 0.0;
};

// Active terms with their energy numbers, in registration (= evaluation and
// print) order.  The registry owns its terms: they live to the end of the
// run and are deleted with it (clearing the list deletes them), so that a
// run ends with nothing allocated left behind (the DOPE table alone is
// 131 MB) and leak checks see real leaks only.
extern std::vector<std::pair<std::unique_ptr<ScoringFunction>, int>> mScoringFunctionList;
