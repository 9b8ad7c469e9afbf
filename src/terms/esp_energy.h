// ESP burial potential: an energy per residue type, CA neighbour count
// (1..25) and chain size (CA radius of gyration in 27 bins from 7 to 40 A).
//
// Parameter file ("./config/esp_pkwel.par"): whitespace-separated records
// of a three-letter residue name, a neighbour count 1..25 and the 27
// energies of size bins 0..26; line breaks carry no meaning.  A later
// record for the same (residue, count) replaces the earlier one.
#pragma once

#include <istream>
#include <string>
#include <vector>

class ESPEnergy {
public:
    static constexpr int kResidues = 20;
    static constexpr int kMaxCount = 25;
    static constexpr int kSizeBins = 27;

    ESPEnergy();

    void SetDefConfig();
    // Allocates the table with every cell 0.
    void InitializeEnergy();
    // Writes "ESP loadfile <path>" and "read esp done." on standard error
    // around the reading; returns 0.
    int LoadFromFile(const std::string& path);
    // Reads records until the end of the stream or the first token that
    // cannot be read (a name where a number should be, a number cut short).
    // A record whose name is not one of the twenty or whose count lies
    // outside 1..25 is read in full and dropped.
    void Load(std::istream& in);
    int Init(const std::string& path);

    // 0..19 in the order ALA CYS ASP GLU PHE GLY HIS ILE LYS LEU MET ASN PRO
    // GLN ARG SER THR VAL TRP TYR (one-letter A C D E F ...), -1 otherwise.
    static int AANameToCode(const std::string& name);
    // Size bin of a radius of gyration; -1 outside 7..40 A.
    static int SizeBin(double radius);
    // One residue's energy.  A count of 0 writes the "ESP:Energy(" line on
    // standard error and gives 0; a name outside the twenty, a count above
    // 25 or a radius without a size bin give 0.
    double Energy(const std::string& residueName, int count, double radius) const;

    double cell(int code, int count, int bin) const {
        return energyTable[static_cast<std::size_t>(code * kMaxCount * kSizeBins + (count - 1) * kSizeBins + bin)];
    }

    double coefficient;
    std::vector<double> energyTable;
};
