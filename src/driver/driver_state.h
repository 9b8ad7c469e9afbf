// Process-wide state of strucscore: run settings, side inputs and the
// structures the decoy loop works on.  One instance per process, as the
// decoy loop, the factory and the output writers all share it;
// resetDriverState() restores the start-of-program values (used by tests).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "exit_request.h"
#include "records.h"
#include "ca_trace.h"
#include "rmsd.h"
#include "score_matrix.h"

constexpr int kConfidenceSize = 4096;

// Structures.
extern std::vector<RESIDUE> g_backbone;                // current decoy
extern std::vector<RESIDUE> g_backbone1;               // native structure
// Matrix mode keeps only what the pairwise RMSDs need: the CA coordinates
// of every kept decoy (full residue copies of hundreds of decoys cost far
// more) and its name, row k of `dists` belonging to entry k of both.
extern std::vector<CATrace> g_backbones;
extern std::vector<std::string> matrixNames;
extern std::vector<std::string> seqs;                  // decoy names, in order
extern ScoreMatrix dists;                              // pairwise decoy RMSDs
extern std::vector<std::pair<int, int>> refine_segments;

// Values handed from the RIVO term to the weights and the DopeBeta term.
extern double NEFF;
extern int FUNCTION;

// Side inputs for the terms.
extern std::string additional_f;
extern std::string additional_f1;
extern int mSSConfidenceSeq[kConfidenceSize];
extern std::vector<std::string> mPSPSeq;

// Run settings filled from the command line.
struct RunSettings {
    std::string dir = "./";
    std::string native;
    std::string traceOutFile;
    std::string matrixFile = "Mx.dat";
    std::string ssPrediction;
    int energyNumber = 2;
    int inputFormat = 0;  // 0 PDB, 1 "plain", 2 "simple"
    int residueTable = 0;
    int useBBQ = 0;
    bool sequenceOnly = false;
    bool matrixMode = false;
    bool rmsdMode = false;

    std::string protein = "./";
    std::string listFile;
    std::string segmentFile;
    std::string targetFile;
    int subFunction = 0;
    bool directoryMode = false;
};
extern RunSettings settings;

enum InputFormat { kFormatPDB = 0, kFormatPlain = 1, kFormatSimple = 2 };

void resetDriverState();

