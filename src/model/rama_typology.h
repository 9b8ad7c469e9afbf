// Ramachandran typology: the (phi, psi) plane divided into named basins,
// each a rectangular box, loaded at start-up from "./config/RamaTypology.par".
//
// File layout (lines compared whole and exactly, settings split at "="):
//   Start typology section
//   Start basin section
//   Name=<text>
//   Code=<integer>
//   Start bounding-box section
//   Length[phi]=<degrees>   Length[psi]=<degrees>
//   Center[phi]=<degrees>   Center[psi]=<degrees>
//   End section             (closes the box)
//   End section             (closes the basin)
// A centre becomes a lower bound with the length known at that moment, so a
// box gives its lengths first.  The typology section runs to the end of file.
#pragma once

#include <istream>
#include <string>
#include <vector>

struct PhiPsiBox {
    // The box covers phiStart..phiStart+phiLength and psiStart..psiStart+psiLength,
    // bounds included.  Until a box section gives its centres the lower
    // bounds are not numbers, so a basin without a box holds no pair.
    double phiStart;
    double psiStart;
    double phiLength = 0.0;
    double psiLength = 0.0;

    PhiPsiBox();
    // Reads one box section up to its "End section"; returns 0.
    int LoadFromStream(std::istream& in);
    bool holds(double phi, double psi) const;
};

struct RamaBasin {
    int code = 0;
    std::string name;
    PhiPsiBox box;

    // Reads one basin section up to its "End section"; returns 0.
    int LoadFromStream(std::istream& in);
};

class RamaTypology {
public:
    std::string name;
    std::vector<RamaBasin> basins;

    // Writes "RamaTypology::LoadFromFile(<path>)" on standard error and reads
    // the typology section of the file; a missing file leaves it empty.  Returns 0.
    int LoadFromFile(const std::string& path);
    // Reads basin sections to the end of the stream; returns 0.
    int LoadFromStream(std::istream& in);
    // Code of the first basin (file order) whose box holds the pair; 3 when none does.
    int PhiPsiToRBasin(double phi, double psi) const;
};
