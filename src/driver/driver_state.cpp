/*
 * Defines the process-wide globals declared in driver_state.h with their start values.
 * resetDriverState gives each of them back exactly those values, so a second run or parse in one
 * process starts from the state the first one had.
 */
#include "driver_state.h"

#include <algorithm>

std::vector<RESIDUE> g_backbone;
std::vector<RESIDUE> g_backbone1;
std::vector<CATrace> g_backbones;
std::vector<std::string> matrixNames;
std::vector<std::string> seqs;
ScoreMatrix dists;
std::vector<std::pair<int, int>> refine_segments;

double NEFF = 0.0;
int FUNCTION = 1;

std::string additional_f;
std::string additional_f1;
int mSSConfidenceSeq[kConfidenceSize];
std::vector<std::string> mPSPSeq;

RunSettings settings;

void resetDriverState() {
    g_backbone.clear();
    g_backbone1.clear();
    g_backbones.clear();
    matrixNames.clear();
    seqs.clear();
    dists = ScoreMatrix();
    refine_segments.clear();
    NEFF = 0.0;
    FUNCTION = 1;
    additional_f.clear();
    additional_f1.clear();
    // The confidence array is a plain C array, so it is zeroed element by element rather than
    // cleared.
    std::fill(mSSConfidenceSeq, mSSConfidenceSeq + kConfidenceSize, 0);
    mPSPSeq.clear();
    settings = RunSettings();
}
