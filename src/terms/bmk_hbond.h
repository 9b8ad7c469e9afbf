// BMK backbone hydrogen-bond potential.  One bond between the C=O of an
// acceptor residue and the N-H of a donor residue is described by the H...O
// distance delta (A), the angle theta at the hydrogen (N-H...O), the angle
// psi at the oxygen (C=O...H) and the dihedral chi (CA-C=O...H), all in
// degrees.  Each has a table with one row per pair class (0 helix, 1 strand,
// 2 other); the pair energy is a weighted sum of the four table values,
// computed only when the geometry lies inside configured windows.
//
// Configuration ("./config/BMKhbond-B.cfg"): upper-case "KEY = value" lines
// (see TBMKhbond::ReadConfig), among them the twelve table files, each a
// stream of whitespace-separated numbers: the row's bin values in order.
// Table file names are used as given, relative to the working directory.
#pragma once

#include <istream>
#include <string>
#include <vector>

// Three rows (pair classes) of `bins` values; bin k holds the energy at
// firstCentre + k x width, linearly interpolated in between and clamped to
// the end bins outside.  Every value is 0 until a table file sets it.
class BMKBinnedTable {
public:
    static constexpr int kRows = 3;

    BMKBinnedTable(int bins, double firstCentre, double width, double inverseWidth);

    // Fills one row from a table file; false when it cannot be opened.
    // Reading stops at the end of the file, at a token that is not a
    // number, or when the row is full (further numbers are ignored).
    bool LoadFromFile(int row, const std::string& path);
    void Load(int row, std::istream& in);
    double Energy(int row, double x) const;
    double Minimum(int row) const;

    int bins() const { return bins_; }
    double bin(int row, int k) const { return values_[static_cast<std::size_t>(row * bins_ + k)]; }

private:
    int bins_;
    double firstCentre_, width_, inverseWidth_;
    std::vector<double> values_;
};

// H...O distance: 32 bins of 0.05 A centred from 1.425 to 2.975 A.
class TDeltaEnergy : public BMKBinnedTable {
public:
    TDeltaEnergy() : BMKBinnedTable(32, 1.425, 0.05, 20.0) {}
    static bool InRange(double x) { return 1.4 <= x && x <= 3.0; }
};

// Theta and psi: 36 bins of 5 degrees centred from 2.5 to 177.5.
class TAngleEnergy : public BMKBinnedTable {
public:
    TAngleEnergy() : BMKBinnedTable(36, 2.5, 5.0, 0.2) {}
};

// Chi: 72 bins of 5 degrees centred from -177.5 to 177.5.
class TChiEnergy : public BMKBinnedTable {
public:
    TChiEnergy() : BMKBinnedTable(72, -177.5, 5.0, 0.2) {}
};

class TBMKhbond {
public:
    // File name of each table row: [table][row], tables in the order delta,
    // chi, theta, psi (the loading order).
    enum Table { kDelta = 0, kChi = 1, kTheta = 2, kPsi = 3 };

    TBMKhbond();

    void SetDefConfig();
    // Applies a configuration file; a missing file leaves every setting.
    void ReadConfigFile(const std::string& path);
    void ReadConfig(std::istream& in);
    // Configuration, the twelve table files (one warning on standard error
    // naming each file that cannot be opened), then referenceMinimum.
    void Init(const std::string& path);

    // 0 for (helix, helix), 1 for (strand, strand), 2 otherwise.
    static int IntType(int acceptorClass, int donorClass);
    // The pair energy; 0 outside the windows.  The last two values are not used.
    double BMKHBPairEnergy(int acceptorClass, int donorClass, int seqSeparation, double delta, double theta,
                           double psi, double chi, double, double) const;

    double referenceMinimum = 0.0;
    double energyCoefficient;
    double penaltyCoefficient;
    double burialSphereRadius;
    int burialMinAtomCount;
    int burialMaxAtomCount;
    double minDelta;
    double maxDelta;
    int minChainDist;
    double minTheta;
    double maxTheta;
    double minPsi;
    double maxPsi;
    bool capEnergyToZero;
    std::string tableFile[4][BMKBinnedTable::kRows];
    double deltaCoefficient;
    double thetaCoefficient;
    double psiCoefficient;
    double chiCoefficient;
    TDeltaEnergy delta;
    TChiEnergy chi;
    TAngleEnergy theta;
    TAngleEnergy psi;

private:
    BMKBinnedTable& table(int which);
};
