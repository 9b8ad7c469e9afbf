// The interface every energy term implements, and the registry of the
// terms active in a run.
#pragma once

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

    double radialRms;
    double radialSd;
    double burialRatio;
    Vec3f massCenter;
    std::string termName;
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

// Active terms with their energy numbers, in registration (= evaluation and
// print) order.  Terms live to the end of the run.
extern std::vector<std::pair<ScoringFunction*, int>> mScoringFunctionList;
