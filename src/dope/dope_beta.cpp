/*
 * Configures and loads the single DOPE pair table of DopeBeta. Settings come from a key=value file
 * through DopeBetaSettings::ApplySetting, and a "Number of bins" line reallocates the table at
 * once. Init then makes sure a table exists, loads the parameter file into it with symmetric
 * filling, and indexes it by type. The calcAtomDOPE overloads read the table with distanceCutoff
 * as their reach, and DopeTermSwitches::copySwitches hands a subset of the settings to the terms.
 */
#include "dope_beta.h"

#include <iostream>

#include "config_file.h"
#include "text_lines.h"
#include "tokenizer.h"

DopeBeta::DopeBeta() { SetDefConfig(); }

// Copies every field of DopeTermSwitches. Right after SetDefaults the copy changes nothing, since
// both structs start with the same values.
void DopeTermSwitches::copySwitches(const DopeBetaSettings& settings) {
    minimizeCBCBOnly = settings.minimizeCBCBOnly;
    minChainDistance = settings.minChainDistance;
    maxChainDistance = settings.maxChainDistance;
    minCBCBDistance = settings.minCBCBDistance;
    cbcbCoefficient = settings.cbcbCoefficient;
    burialRenormalization = settings.burialRenormalization;
    penaltyCoefficient = settings.penaltyCoefficient;
    burialSphereRadius = settings.burialSphereRadius;
    burialMinAtomCount = settings.burialMinAtomCount;
    burialMaxAtomCount = settings.burialMaxAtomCount;
}

void DopeBetaSettings::SetDefaults() {
    distanceCutoff = 15.0;
    numberOfBins = 30;
    parameterFile = "";
    dopeFixDir = "";
    addBondedAtoms = false;
    addHydrogenAtoms = false;
    addSideChainCentroids = false;
    addSideChainAtoms = true;
    addBetaCarbonsOnly = false;
    minimizeCBCBOnly = false;
    fixConsensus = false;
    minChainDistance = 1;
    maxChainDistance = 10000;
    minCBCBDistance = 1;
    energyCoefficient = 1.0;
    cbcbCoefficient = 1.0;
    burialRenormalization = false;
    analysis = false;
    penaltyCoefficient = 0.0;
    burialSphereRadius = 7.0;
    burialMinAtomCount = 5;
    burialMaxAtomCount = 20;
}

// Leaves the table and tableAllocated_ alone.
void DopeBeta::SetDefConfig() { SetDefaults(); }

// Releasing first drops anything already loaded, which is why Init loads the parameter file only
// after the configuration is read. The configuration path labels DOPE's messages.
void DopeBeta::allocateTable(const std::string& configPath) {
    ReleaseMemory(energyTable);
    InitializeMemory(numberOfBins, energyTable, "DopeBeta: " + configPath);
    InitializeEnergy(energyTable);
    tableAllocated_ = true;
}

// Keys must match exactly, case included; a later line with the same key overwrites the earlier
// one.
bool DopeBetaSettings::ApplySetting(const std::string& key, const std::string& value) {
    if (key == "Distance cutoff") distanceCutoff = parseDoublePrefix(value);
    else if (key == "Number of bins") numberOfBins = parseIntPrefix(value);
    else if (key == "Parameter file") parameterFile = value;
    else if (key == "DOPE FIX DIR") dopeFixDir = value;
    else if (key == "Add bonded atoms") addBondedAtoms = isYes(value);
    else if (key == "Add hydrogen atoms") addHydrogenAtoms = isYes(value);
    else if (key == "Add side-chain centroids") addSideChainCentroids = isYes(value);
    else if (key == "Add side-chain atoms") addSideChainAtoms = isYes(value);
    else if (key == "Add beta-carbons only") addBetaCarbonsOnly = isYes(value);
    else if (key == "Minimize CB_CB only") minimizeCBCBOnly = isYes(value);
    else if (key == "FIX CONSENSUS") fixConsensus = isYes(value);
    else if (key == "Minimum chain distance") minChainDistance = parseIntPrefix(value);
    else if (key == "Maximum chain distance") maxChainDistance = parseIntPrefix(value);
    else if (key == "Minimum CB_CB distance") minCBCBDistance = parseIntPrefix(value);
    else if (key == "Energy coefficient") energyCoefficient = parseDoublePrefix(value);
    else if (key == "CB_CB coefficient") cbcbCoefficient = parseDoublePrefix(value);
    else if (key == "BURIAL RENORMALIZATION") burialRenormalization = isYes(value);
    else if (key == "ANALYSIS") analysis = isYes(value);
    else if (key == "PENALTY COEFFICIENT") penaltyCoefficient = parseDoublePrefix(value);
    else if (key == "BURIAL SPHERE RADIUS") burialSphereRadius = parseDoublePrefix(value);
    else if (key == "BURIAL MIN ATOM COUNT") burialMinAtomCount = parseIntPrefix(value);
    else if (key == "BURIAL MAX ATOM COUNT") burialMaxAtomCount = parseIntPrefix(value);
    else return false;
    return true;
}

int DopeBeta::ReadConfigFile(const std::string& path) {
    if (!readKeyValueFile(path, [&](const std::string& key, const std::string& value) {
            // ApplySetting has already stored the new count, so allocateTable sizes the table from
            // it.
            if (ApplySetting(key, value) && key == "Number of bins") allocateTable(path);
        }))
        warnUnopenedFile(path, "DopeBeta keeps its default settings, which name no parameter file: its energies are 0");
    // Always 0, whether or not the file opened.
    return 0;
}

void DopeBeta::Init(const std::string& path) {
    ReadConfigFile(path);
    // Only the "Number of bins" line allocates; a configuration without it
    // (or no configuration at all) gets the default 30-bin table instead of
    // leaving the loader and the lookups without one.
    if (!tableAllocated_) allocateTable(path);
    // The parameter file is loaded after any reallocation, so nothing loaded is dropped; its
    // result is not checked.
    LoadFromFile(parameterFile, energyTable, true);
    indexByType();
}

double DopeBeta::calcAtomDOPE(int residueType1, int atomType1, int residueType2, int atomType2,
                              double distance) const {
    return energyByTypes(residueType1, atomType1, residueType2, atomType2, distance, distanceCutoff);
}

double DopeBeta::calcAtomDOPE(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                              const std::string& atom2, double distance) {
    return energyByNames(residue1, atom1, residue2, atom2, distance, distanceCutoff);
}
