/*
 * Defines the two fixed behaviour profiles a RIVO model is built with, one per scoring program.
 * Each is a function-local static aggregate, built on the first call and returned by reference, so
 * a RIVO holding a pointer to it stays valid for the whole run. The fields are positional: the
 * inline names show the intended order, but the compiler does not check them. Adding or moving a
 * RivoProfile member therefore means updating both lists in the same order.
 */
#include "rivo_profile.h"

const RivoProfile& RivoProfile::strucscore() {
    // "TEMPLATED_BASED" is the only template-based MODEL_TYPE word readConfig accepts under this
    // profile. Its 1000 reference-cache entries give a 2000-slot cache.
    static const RivoProfile profile = {ScoreMatrixRevision::Strucscore,
                                        "TEMPLATED_BASED",
                                        /*readsTargetFile=*/true,
                                        /*readsConfigParam=*/true,
                                        /*loadsTable14=*/true,
                                        /*reportsNnzParam=*/true,
                                        /*printsSecondaryStructureElements=*/true,
                                        /*reportsGateProgress=*/false,
                                        /*predictsForSubFunction12=*/false,
                                        /*fullDecoding=*/true,
                                        /*fullSeparationTable=*/true,
                                        /*referenceCacheEntries=*/1000,
                                        /*backboneFillSetsErrorFormat=*/true,
                                        /*skipsBackboneCacheForSubFunction12=*/false,
                                        /*countsContactPairs=*/true,
                                        /*table14ForNegativeNeff=*/true,
                                        /*rescalesUntypedFarPairs=*/false,
                                        /*markedEvaluationHeader=*/true,
                                        /*printsPairReports=*/true,
                                        /*plainPairSumForUntypedModel=*/false,
                                        /*printsConfusionMatrix=*/true,
                                        /*radiusFromResidueAtoms=*/false,
                                        /*localInitSetsNumberFormat=*/true,
                                        /*localModelFileLabel=*/"^_^ :-) Model file("};
    return profile;
}

const RivoProfile& RivoProfile::rivoscore() {
    // Every value here differs from strucscore's: no target file, config_param or table14, and
    // "TEMPLATE_BASED" as the template word. Its 3000 entries give 6000 cache slots, three times
    // the range at the same 0.05 A step.
    static const RivoProfile profile = {ScoreMatrixRevision::Rivoscore,
                                        "TEMPLATE_BASED",
                                        /*readsTargetFile=*/false,
                                        /*readsConfigParam=*/false,
                                        /*loadsTable14=*/false,
                                        /*reportsNnzParam=*/false,
                                        /*printsSecondaryStructureElements=*/false,
                                        /*reportsGateProgress=*/true,
                                        /*predictsForSubFunction12=*/true,
                                        /*fullDecoding=*/false,
                                        /*fullSeparationTable=*/false,
                                        /*referenceCacheEntries=*/3000,
                                        /*backboneFillSetsErrorFormat=*/false,
                                        /*skipsBackboneCacheForSubFunction12=*/true,
                                        /*countsContactPairs=*/false,
                                        /*table14ForNegativeNeff=*/false,
                                        /*rescalesUntypedFarPairs=*/true,
                                        /*markedEvaluationHeader=*/false,
                                        /*printsPairReports=*/false,
                                        /*plainPairSumForUntypedModel=*/true,
                                        /*printsConfusionMatrix=*/false,
                                        /*radiusFromResidueAtoms=*/true,
                                        /*localInitSetsNumberFormat=*/false,
                                        /*localModelFileLabel=*/"   Model file("};
    return profile;
}
