// The dDFIRE all-atom potential: a distance-dependent pair energy between
// atom kinds (distance-scaled finite ideal-gas reference, exponent 1.61)
// plus orientation energies of polar atoms, whose directions come from
// their bonded neighbours.  The tables are computed from observed pair
// counts when the potential is initialised.
#pragma once

#include <array>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "dfire_bins.h"
#include "huge_page_table.h"
#include "score_matrix.h"
#include "topology.h"

class VundMolecule;

// The tables one dDFIRE object fills and every energy evaluation reads.
// They are per object: a second Init (a test process loads several data
// sets) starts from zero instead of reading stale values.
struct dDFIRETables {
    static constexpr int kKinds = dfire_bins::kKinds;
    static constexpr int kPolarTypes = dfire_bins::kPolarTypes;
    static constexpr int kDistanceBins = dfire_bins::kDistanceBins;
    static constexpr int kAngleBins = dfire_bins::kAngleBins;

    dDFIRETables();
    // Every table back to zero; atom types to kind 0 and polar type 0.
    void clear();

    int kind(int type) const { return iskind[static_cast<std::size_t>(type)]; }
    int polar(int type) const { return ispolar[static_cast<std::size_t>(type)]; }
    float& distance(int kind1, int kind2, int bin) { return edfire[distanceIndex(kind1, kind2, bin)]; }
    float distance(int kind1, int kind2, int bin) const { return edfire[distanceIndex(kind1, kind2, bin)]; }
    // Where the entries lie: see dfire_bins.h.
    static std::size_t distanceIndex(int kind1, int kind2, int bin) {
        return dfire_bins::distanceIndex(static_cast<std::size_t>(kind1), static_cast<std::size_t>(kind2),
                                         static_cast<std::size_t>(bin));
    }
    static std::size_t avIndex(int polar, int kind, int bin, int angle) {
        return dfire_bins::atomVectorIndex(static_cast<std::size_t>(polar), static_cast<std::size_t>(kind),
                                           static_cast<std::size_t>(bin), static_cast<std::size_t>(angle));
    }
    static std::size_t vvIndex(int polar1, int polar2, int bin, int angle) {
        return dfire_bins::vectorVectorIndex(static_cast<std::size_t>(polar1), static_cast<std::size_t>(polar2),
                                             static_cast<std::size_t>(bin), static_cast<std::size_t>(angle));
    }
    float atomVector(int polar, int kind, int bin, int angle) const { return edfire_av[avIndex(polar, kind, bin, angle)]; }
    float vectorVector(int polar1, int polar2, int bin, int angle) const {
        return edfire_vv[vvIndex(polar1, polar2, bin, angle)];
    }

    std::vector<int> iskind;      // [167] atom type -> kind
    std::vector<int> ispolar;     // [167] atom type -> polar type, -1 not polar
    // The tables the pair scans read at random (see huge_page_table.h).
    using Table = vund::HugePageTable<float>;
    Table edfire;     // kind, kind, distance bin (distanceIndex)
    Table edfire_av;  // polar type, kind, distance bin, angle bin (avIndex)
    Table edfire_vv;  // polar type, polar type, distance bin, angle bin (vvIndex)
};

class dDFIRE {
public:
    static constexpr int kMaxPlanes = 30;

    dDFIRE() = default;

    // Reads "amino.dat", "dfire.1" and "dDFIRE.cfg" from dataDir.  A file
    // that cannot be opened is reported and skipped (the config silently);
    // a malformed data file ends the program with status 1.
    void Init(bool symmetrise, bool withOrientation);
    void rdpolar();
    void initEobs();
    void ReadConfigFile(const std::string& path);

    // The stream readers behind the three files; they throw vund::DataError
    // for a file that cannot be used.
    void readAminoData(std::istream& in, const std::string& source);
    void readPairCounts(std::istream& in, const std::string& source);
    void readConfig(std::istream& in);

    // Energy of a molecule; takes the molecule and destroys it.  `start` is
    // the first residue whose pairs are computed afresh (0: all of them).
    double CalcEnergy(std::unique_ptr<VundMolecule> molecule, int start);
    // Distance-dependent energy alone of the structure file at `path`.
    double CalcEnergy(const std::string& path);

    static double bin2r(int b) { return dfire_bins::binCentre(b); }

    bool symmetrise = true;
    bool withOrientation = true;
    std::string dataDir = "./config/";
    std::vector<std::array<std::string, 4>> planes;
    int npolar = 0;
    int nkind = 0;
    int nplane = 0;
    double energyScale = 0.01;
    double energyCap = 0.1;
    double orientationCap = 0.02;
    double pCoefficient = 0.5;
    double qCoefficient = 0.5;
    double pqCoefficient = 0.5;

    dDFIRETables tables;

private:
    class CountReader;

    // Neighbours, coordinates and vectors of the molecule, then its four
    // sums: distance term, s0, s1, s2.
    std::array<double, 4> score(VundMolecule& molecule, int start);
    // Energy of one pair count against its bin-29 reference count.
    float pairEnergy(double count, double reference, double idealGas) const;
    // Reads one orientation block (per distance bin a header and `lines`
    // lines of `groups` x 6 counts) and converts it into `table`, where
    // `index`(line, group, bin, angle) places each value; the tag "vv" (or
    // "pp1") marks a symmetric block.
    template <class Index>
    void initEag(CountReader& reader, int groups, int lines, const std::string& tag, float* table, Index index);
    // Converts the n angle-bin counts of one cell in place.
    void initEag1(int n, double* counts) const;
};
