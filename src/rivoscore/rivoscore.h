// rivoscore: scores every decoy of a list with the RIVO term alone, or
// (-F 11) prints the RIVO model's distance-label distribution of every
// residue pair.
#pragma once

#include <string>
#include <vector>

// The whole program: returns the exit status (0 after a run or the -F 11
// job, 255 for bad usage, 1 for an unusable list, configuration, model or
// feature file).
int rivoscoreMain(int argc, char** argv);

// The usage text, on standard error.
void rivoscoreUsage();

// Feature file of -A, and its "_local" companion for the RIVO local term.
extern std::string feature_f;
extern std::string feature_f1;

// Creates, initialises and registers the term of a kind (1: the RIVO term,
// 2: the RIVO local term, which the scoring run does not ask for); other
// kinds create nothing.
void setScoringFunction(int kind);

// True when `path` names a file that exists but cannot be read (no read
// access).  Such a decoy is reported empty without reaching the structure
// reader, after "ERROR: <path>: cannot be read: <reason>"; a missing file
// or a directory reaches the reader and is named there.
bool isUnreadableDecoy(const std::string& path);
