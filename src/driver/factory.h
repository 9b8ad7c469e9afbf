// Term factory: creates, initialises and registers the term of an energy
// number, and the registration step that picks the numbers for -e.
#pragma once

#include <functional>
#include <string>

#include "scoring_function.h"

typedef std::function<ScoringFunction*()> TermCreator;

// The term class of an energy number, created with new; nullptr for the
// numbers that create nothing (14, 20, outside 1..26, and terms not built).
ScoringFunction* createTerm(int number);

// Creates the term of `number`, calls the Init overload its row names with
// the fixed configuration paths and side inputs, and appends it to
// mScoringFunctionList.  `native` is only used by number 25.
void setScoringFunction(int number, std::string native);

// Registration step run once before the decoy loop: number 25 adds
// DopeBeta and RIVO local after the RIVO term unless FUNCTION is then 3;
// number 0 registers 4, 7 and 25; any other number registers itself.
void registerEnergyTerms();

// Test seam: replaces the class created for an energy number.
void overrideTermCreator(int number, TermCreator creator);
void clearTermCreatorOverrides();
