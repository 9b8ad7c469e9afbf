// DopeBeta: the DOPE atom-pair table driven by a key=value configuration
// ("./config/dCB-analysis.cfg"): distance cutoff, number of bins, the
// parameter file to load, and the switches the DopeBeta term copies.
#pragma once

#include <string>

#include "dope.h"

// The settings of the DopeBeta configuration file.  DopeX's configuration
// holds the same keys with the same defaults, and more.
struct DopeBetaSettings {
    // The defaults of every setting.
    void SetDefaults();
    // Applies one setting; false for a key that is not one of these.
    // "Number of bins" only sets numberOfBins: the owner reallocates.
    bool ApplySetting(const std::string& key, const std::string& value);

    double distanceCutoff;
    int numberOfBins;
    std::string parameterFile;
    std::string dopeFixDir;
    bool addBondedAtoms;
    bool addHydrogenAtoms;
    bool addSideChainCentroids;
    bool addSideChainAtoms;
    bool addBetaCarbonsOnly;
    bool minimizeCBCBOnly;
    bool fixConsensus;
    int minChainDistance;
    int maxChainDistance;
    int minCBCBDistance;
    double energyCoefficient;
    double cbcbCoefficient;
    bool burialRenormalization;
    bool analysis;
    double penaltyCoefficient;
    double burialSphereRadius;
    int burialMinAtomCount;
    int burialMaxAtomCount;
};

// The switches the DopeBeta and DopeX terms copy from their potential's
// settings when they are set up (tests and callers may change them after).
struct DopeTermSwitches {
    void copySwitches(const DopeBetaSettings& settings);

    bool minimizeCBCBOnly = false;
    int minChainDistance = 1;
    int maxChainDistance = 10000;
    int minCBCBDistance = 1;
    double cbcbCoefficient = 1.0;
    bool burialRenormalization = false;
    double penaltyCoefficient = 0.0;
    double burialSphereRadius = 7.0;
    int burialMinAtomCount = 5;
    int burialMaxAtomCount = 20;
};

class DopeBeta : public DOPE, public DopeBetaSettings {
public:
    DopeBeta();

    void SetDefConfig();
    // Applies the configuration file; returns 0.  A missing file is silent.
    int ReadConfigFile(const std::string& path);
    // Configuration, then the parameter file with symmetric filling.
    void Init(const std::string& path);

    // DOPE's pair energy with distanceCutoff in place of maxDistance.
    double calcAtomDOPE(int residueType1, int atomType1, int residueType2, int atomType2, double distance) const;
    double calcAtomDOPE(const std::string& residue1, const std::string& atom1, const std::string& residue2,
                        const std::string& atom2, double distance);

private:
    // Releases the table and allocates a zeroed one of numberOfBins bins.
    void allocateTable(const std::string& configPath);
    // Set once a "Number of bins" line (or Init's default) has allocated.
    bool tableAllocated_ = false;
};
