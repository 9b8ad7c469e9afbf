// The two builds of the RIVO code.
//
// strucscore and rivoscore run the same RIVO model code, but rivoscore's
// revision differs in a handful of observable ways (the spelling of one
// model type, no target file, no "config_param" tuning, strict score
// matrices that end the run, fewer and other progress lines, a plainer
// decoding).  Each main picks one profile and hands it to the model and its
// scoring term; the code asks the profile, never the program name.
#pragma once

#include "score_matrix.h"

struct RivoProfile {
    // Element access and resizing of the model's matrices (strict in rivoscore).
    ScoreMatrixRevision matrices;
    // The "MODEL_TYPE" word that selects model type 1.
    const char* templateBasedWord;
    // Initialize reads the target file named by the caller (-T).
    bool readsTargetFile;
    // "config_param" is parsed into param_mode and the weight table, with its
    // two "Params: " lines; without it param_mode stays 0.
    bool readsConfigParam;
    // "config/table14" is loaded (rivoscore's model has no such table).
    bool loadsTable14;
    // The loading reports carry "nnz_param" and the data line the length.
    bool reportsNnzParam;
    // Constraints print each position's element while they are built.
    bool printsSecondaryStructureElements;
    // ComputeGates reports progress every 10000 pairs.
    bool reportsGateProgress;
    // The term's Init predicts at once for sub-function 12 as for 11.
    bool predictsForSubFunction12;
    // PredictDistances knows the sub-function table with its quotas,
    // reports and the contact-number job; otherwise every sub-function but
    // 11 is one plain decoding of all pairs.
    bool fullDecoding;
    // Pair separations of an evaluation by sub-function: with the full table
    // 0, 1, 2 and 7 score from separation 6 and 5, 6 and 8 score nothing;
    // without it only 3, 4, 9 and 10 have a separation of their own.
    bool fullSeparationTable;
    // Entries of the reference-state cache (0.05 A steps).
    int referenceCacheEntries;

    static const RivoProfile& strucscore();
    static const RivoProfile& rivoscore();
};
