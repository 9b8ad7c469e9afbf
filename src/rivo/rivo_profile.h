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

    // Pair energies.
    // Filling a pair's backbone cache sets standard error to fixed
    // notation with 4 decimals.
    bool backboneFillSetsErrorFormat;
    // Sub-function 12 fills no backbone cache (as 9 does in both builds).
    bool skipsBackboneCacheForSubFunction12;
    // energy_pair_count counts the pairs given label 0.
    bool countsContactPairs;
    // A negative neff replaces the energy by the table14 form.
    bool table14ForNegativeNeff;
    // With model type 0, pairs 16 A or more apart are rescaled by their
    // distance and left out of the statistics.
    bool rescalesUntypedFarPairs;

    // The scoring term.
    // The evaluation header carries "--10" after the sub-function.
    bool markedEvaluationHeader;
    // Sub-functions 9 and 10 print their per-pair lines on standard output.
    bool printsPairReports;
    // With model type 0 an evaluation returns 0.075 x the pair sum alone:
    // no factor 0.2, no conditional sum, no energy line.
    bool plainPairSumForUntypedModel;
    // The confusion-matrix lines end every evaluation.
    bool printsConfusionMatrix;
    // The radius of gyration is computed from the residues' CA atoms in
    // double precision (otherwise from a single-precision point list).
    bool radiusFromResidueAtoms;

    // The RIVO local term.
    // Its Init sets fixed notation with 4 decimals on both streams.
    bool localInitSetsNumberFormat;
    // The text before the model file name in the local model's report.
    const char* localModelFileLabel;

    static const RivoProfile& strucscore();
    static const RivoProfile& rivoscore();
};
