// Structure completion: terminal N, amide hydrogens, side-chain centroids,
// one-letter sequence and secondary-structure padding.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "geometry.h"
#include "records.h"

class RamaTypology;

// Side-chain centroid offsets per residue name, in the local frame of three
// consecutive CA atoms: first = virtual CA angle wider than 105 degrees,
// second = otherwise.
extern std::map<std::string, std::pair<Vec3f, Vec3f>> mSideChainCenters;

int ReadSideChainComm(const std::string& path);

int ConstructTerminalN(const Vec3f& C, const Vec3f& CB, const Vec3f& CA, double& x, double& y,
                       double& z);
int ConstructNH(const Vec3f& prevC, const Vec3f& N, const Vec3f& CA, double& x, double& y,
                double& z);
bool ConstructSG(const Vec3f& prevCA, const Vec3f& CA, const Vec3f& nextCA, Vec3f& out,
                 const std::string& name);

// Completes `residues` in place, appends one letter per residue to `seq`
// and pads `ss` with blanks to the residue count.  Adds the N of a chain's
// first residue (also after a numbering gap) when it has none, the amide
// hydrogen "HN" of interior residues but prolines, and the centroid "SG" of
// interior residues but glycines, each only from atoms the residues hold
// and only where the construction succeeds: the residues next to a gap get
// no centroid.  `name` only appears in the error message for a placeholder
// ("ERROR: Empty C at ...").  Returns 1.
int AddHN2backbone(std::vector<RESIDUE>& residues, const std::string& name, std::string& seq,
                   std::string& ss, int useBBQ, RamaTypology* typology);
