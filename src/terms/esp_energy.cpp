/*
 * Holds the ESP table as one flat vector indexed by residue code, neighbour count and size bin,
 * fills it from a whitespace-separated record stream and looks up one residue's energy. The
 * constructor allocates the zeroed table before Load writes into it by index. Cells that no record
 * reached stay 0, and a file that cannot be opened leaves the whole table 0.
 */
#include "esp_energy.h"

#include <cmath>
#include <fstream>
#include <iostream>

namespace {

// The radius truncated toward zero; far outside any size bin when it is not
// a number or beyond the int range.
long truncatedRadius(double radius) {
    // A radius that is not a number fails this test because every comparison with it is false, and
    // so does one too large for long; either gets a value outside every bin.
    if (!(std::fabs(radius) < 1e9)) return -1000000000L;
    return static_cast<long>(radius);
}

}  // namespace

ESPEnergy::ESPEnergy() {
    SetDefConfig();
    InitializeEnergy();
}

void ESPEnergy::SetDefConfig() { coefficient = 1.0; }

void ESPEnergy::InitializeEnergy() { energyTable.assign(static_cast<std::size_t>(kResidues * kMaxCount * kSizeBins), 0.0); }

int ESPEnergy::LoadFromFile(const std::string& path) {
    std::cerr << "ESP loadfile " << path << std::endl;
    std::ifstream in(path.c_str());
    if (in)
        Load(in);
    else
        std::cerr << "ESP: cannot open " << path << "; ESP energies are 0" << std::endl;
    std::cerr << "read esp done." << std::endl;
    return 0;
}

void ESPEnergy::Load(std::istream& in) {
    std::string name;
    int count = 0;
    double values[kSizeBins];
    for (;;) {
        if (!(in >> name >> count)) return;
        const int code = AANameToCode(name);
        // Values of a dropped record are still read so that the stream stays aligned on the next
        // name. Cell index example: CYS (code 1), count 3, bin 4 gives 1*675 + 2*27 + 4 = 733.
        const bool stored = code >= 0 && count >= 1 && count <= kMaxCount;
        for (int b = 0; b < kSizeBins; ++b) {
            // A record cut short keeps what it stored so far.
            if (!(in >> values[b])) return;
            if (stored)
                energyTable[static_cast<std::size_t>(code * kMaxCount * kSizeBins + (count - 1) * kSizeBins + b)] =
                    values[b];
        }
    }
}

int ESPEnergy::Init(const std::string& path) { return LoadFromFile(path); }

int ESPEnergy::AANameToCode(const std::string& name) {
    static const char* const kNames[kResidues] = {"ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS",
                                                  "ILE", "LYS", "LEU", "MET", "ASN", "PRO", "GLN",
                                                  "ARG", "SER", "THR", "VAL", "TRP", "TYR"};
    for (int k = 0; k < kResidues; ++k)
        if (name == kNames[k]) return k;
    return -1;
}

int ESPEnergy::SizeBin(double radius) {
    const long k = truncatedRadius(radius);
    // Radii of 7-8 A share bin 0 with 9 A, 35-36 A share bin 25 and 37-39 A share bin 26; in
    // between, the bin is the truncated radius minus 9, so 12.4 A gives bin 3.
    if (k == 7 || k == 8) return 0;
    if (k >= 9 && k <= 34) return static_cast<int>(k - 9);
    if (k == 35 || k == 36) return 25;
    if (k >= 37 && k <= 39) return 26;
    return -1;
}

double ESPEnergy::Energy(const std::string& residueName, int count, double radius) const {
    const int code = AANameToCode(residueName);
    if (count == 0) {
        std::cerr << "ESP:Energy(" << code << ", " << 0 << ", " << truncatedRadius(radius) - 9 << ")" << std::endl;
        return 0.0;
    }
    if (code < 0 || count < 0 || count > kMaxCount) return 0.0;
    const int bin = SizeBin(radius);
    if (bin < 0) return 0.0;
    return cell(code, count, bin);
}
