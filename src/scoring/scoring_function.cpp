#include "scoring_function.h"

#include <limits>

std::vector<std::pair<ScoringFunction*, int>> mScoringFunctionList;

// Fields the Parts leave "unset" get a defined value all the same: a term
// that forgets to set one then reads 0 rather than garbage.
ScoringFunction::ScoringFunction()
    : radialRms(0.0), radialSd(0.0), burialRatio(0.0), massCenter(0.0f, 0.0f, 0.0f),
      endResidue(0), useCBAtoms(0), sequenceNeff(0.0), modelType(0), hbondEnergy(0.0),
      hbondPenalty(0.0) {}

ScoringFunction::~ScoringFunction() = default;

int ScoringFunction::Init(std::string) { return 0; }
int ScoringFunction::Init(std::string, std::string) { return 0; }
int ScoringFunction::Init(std::string, std::string, std::string) { return 0; }
int ScoringFunction::Init(std::string, int*) { return 0; }
int ScoringFunction::Init(std::string, std::vector<std::string>&) { return 0; }

double ScoringFunction::estimateNativeScore(std::string&, std::string&) {
    return std::numeric_limits<float>::min();
}

double ScoringFunction::evaluate(std::string&, std::string&, std::vector<Vec3f>&) { return 0.0; }
double ScoringFunction::evaluate(std::string&, std::string&, BALL::Protein*) { return 0.0; }
double ScoringFunction::evaluate(std::vector<RESIDUE>&) { return 0.0; }
double ScoringFunction::evaluate(std::vector<RESIDUE>&, int, int) { return 0.0; }
double ScoringFunction::evaluate(std::string&, std::vector<RESIDUE>&) { return 0.0; }
double ScoringFunction::evaluate(std::string&, std::string&, std::vector<RESIDUE>&, int) { return 0.0; }
