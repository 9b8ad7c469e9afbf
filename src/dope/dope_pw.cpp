/*
 * Sets up DOPE-PW tables, one per dope_pw table name, all carved from one large-page buffer, and
 * computes a strand-ladder pair energy from them. ReadConfigFile fills each table's file name,
 * coefficient and steric flag from keys prefixed with the table's name, and a "Number of bins"
 * line reallocates every table at once. Init then loads each table, sets a strand string of 449
 * 'E' and reads the ESP triples. Before DOPEenergy, the caller must size and fill pairClass
 * (SetPairClassSize) and segmentOf: without pairClass, every pair past the first bin is class 0
 * and reads 0.
 */
#include "dope_pw.h"

#include <fstream>
#include <iostream>

#include "config_file.h"
#include "text_lines.h"
#include "tokenizer.h"

namespace {
// Length of the strand string Init sets for DOPEenergy.
constexpr std::size_t kStrandStringLength = 449;
// Reach of repulsive values of DOPEenergy.
constexpr double kLadderRepulsiveReach = 6.0;
}  // namespace

DopePW::DopePW() {
    maxAtomCode = kAtomSlots - 1;
    // Pointers start null so that SetDefConfig's test sees no table and allocates the default 30
    // bins.
    for (double*& table : pwTables) table = nullptr;
    SetDefConfig();
}

DopePW::~DopePW() { releaseTables(); }

void DopePW::releaseTables() {
    // Pointers are cleared before the buffer is replaced, so none points into released memory.
    for (double*& table : pwTables) table = nullptr;
    tableBuffer_ = ZeroedCells();
}

void DopePW::allocateTables(int bins, const std::string& source) {
    releaseTables();
    // numBins is set even when allocation is refused, so binOf and pairRow use the new count while
    // every table stays null and pairRow returns nullptr.
    numBins = bins;
    if (bins > kMaxBins) {
        std::cerr << "DopePW: " << source << ": Number of bins " << bins << " is above " << kMaxBins
                  << "; DOPE-PW energies are 0" << std::endl;
        return;
    }
    // The eight tables lie one after the other in one buffer of large pages
    // (a table of DOPE's shape each; no bins, no tables).
    const std::size_t cells = tableCells();
    tableBuffer_ = dope_pw::tableBuffer(cells * dope_pw::kTableCount);
    // An empty buffer leaves every pointer null, and the energies then read 0.
    if (tableBuffer_.empty()) return;
    for (int t = 0; t < dope_pw::kTableCount; ++t) pwTables[t] = tableBuffer_.data() + t * cells;
}

void DopePW::SetDefConfig() {
    maxDistance = 15.0;
    // The tables always match the bin count, so that loading and lookups
    // stay inside them.
    if (numBins != 30 || !pwTables[0]) allocateTables(30, "defaults");
    for (int t = 0; t < dope_pw::kTableCount; ++t) {
        pwCoefficients[t] = 1.0;
        pwStericOnly[t] = false;
        pwParameterFiles[t].clear();
    }
    // Clearing the pair classes sends DOPEenergy to class 0 for every pair until SetPairClassSize
    // runs and the classes are filled.
    pairClass.clear();
    pairClassSize = 0;
    segmentOf.clear();
    ssString.clear();
    espTriples.clear();
    addBackboneAtoms = true;
    addHydrogenAtoms = false;
    addSideChainCentroids = false;
    addSideChainAtoms = true;
    addBetaCarbonsOnly = false;
    minimizeCBCBOnly = false;
    espFile.clear();
    ramaDir.clear();
    calculateSideChainEnergy = false;
    addBondedAtoms = false;
    radialConstrain = false;
    minChainDistance = 1;
    maxChainDistance = 10000;
    minCBCBDistance = 1;
    energyCoefficient = 1.0;
    cbcbCoefficient = 1.0;
    nonContinuousCutoff = 30.0;
    penaltyCoefficient = 0.0;
    burialSphereRadius = 0.0;
}

void DopePW::ReadConfigFile(const std::string& path) {
    std::cerr << "DopePW::ReadConfigFile(" << path << ")" << std::endl;
    const bool opened = readKeyValueFile(path, [&](const std::string& key, const std::string& value) {
        for (int t = 0; t < dope_pw::kTableCount; ++t) {
            // Every table name is tried for each key. For example, a name N yields the keys
            // "N_Energy parameter file", "N_Energy coefficient" and "N_Energy steric_only".
            const std::string table = dope_pw::kTableNames[t];
            if (key == table + "_Energy parameter file") pwParameterFiles[t] = value;
            else if (key == table + "_Energy coefficient") pwCoefficients[t] = parseDoublePrefix(value);
            else if (key == table + "_Energy steric_only") pwStericOnly[t] = isYes(value);
        }
        if (key == "Distance cutoff") maxDistance = parseDoublePrefix(value);
        else if (key == "Distance cutoff non-continuous") nonContinuousCutoff = parseDoublePrefix(value);
        else if (key == "Number of bins") allocateTables(parseIntPrefix(value), path);
        else if (key == "ESP file") espFile = value;
        else if (key == "Energy coefficient") energyCoefficient = parseDoublePrefix(value);
        else if (key == "Add bonded atoms") addBondedAtoms = isYes(value);
        else if (key == "RADIAL CONSTRAIN") radialConstrain = isYes(value);
        else if (key == "Add backbone atoms") addBackboneAtoms = isYes(value);
        else if (key == "Add hydrogen atoms") addHydrogenAtoms = isYes(value);
        else if (key == "Add side-chain centroids") addSideChainCentroids = isYes(value);
        else if (key == "Add side-chain atoms") addSideChainAtoms = isYes(value);
        else if (key == "Add beta-carbons only") addBetaCarbonsOnly = isYes(value);
        else if (key == "Minimize CB_CB only") minimizeCBCBOnly = isYes(value);
        else if (key == "Calculate side-chain energy") calculateSideChainEnergy = isYes(value);
        else if (key == "PENALTY COEFFICIENT") penaltyCoefficient = parseDoublePrefix(value);
        else if (key == "BURIAL SPHERE RADIUS") burialSphereRadius = parseDoublePrefix(value);
        else if (key == "CB_CB coefficient") cbcbCoefficient = parseDoublePrefix(value);
        else if (key == "Minimum chain distance") minChainDistance = parseIntPrefix(value);
        else if (key == "Maximum chain distance") maxChainDistance = parseIntPrefix(value);
        else if (key == "Minimum CB_CB distance") minCBCBDistance = parseIntPrefix(value);
        else if (key == "RAMA DIR") ramaDir = value;
    });
    if (!opened) warnUnopenedFile(path, "DOPE-PW keeps its default settings, which name no table file: its energies are 0");
}

void DopePW::Init(const std::string& path) {
    ReadConfigFile(path);
    // false means the file is loaded without the symmetric filling that DopeBeta requests.
    for (int t = 0; t < dope_pw::kTableCount; ++t) LoadFromFile(pwParameterFiles[t], pwTables[t], false);
    // Residue positions 449 and beyond fail the strand test in DOPEenergy, so their attractive
    // energies are 0.
    ssString.assign(kStrandStringLength, 'E');
    if (!espFile.empty()) {
        std::ifstream in(espFile.c_str());
        if (in) ReadEspFile(in);
        else warnUnopenedFile(espFile, "its rows stay 0");
    }
}

void DopePW::ReadEspFile(std::istream& in) {
    std::string a, b, c;
    while (in >> a >> b >> c) {
        // A triple that ends exactly at the end of input, with no trailing blank or newline, sets
        // eof and is not stored.
        if (in.eof()) break;
        espTriples.push_back({parseIntPrefix(a), parseIntPrefix(b), parseIntPrefix(c)});
    }
}

const double* DopePW::pairRow(int table, int residueCode1, int atomCode1, int residueCode2, int atomCode2) const {
    // Uses the same layout as DopeBack's cellOffset, with numBins bins per cell. Returns nullptr
    // for a missing table or for a code outside the slots.
    if (table < 0 || table >= dope_pw::kTableCount || !pwTables[table]) return nullptr;
    const auto inside = [](int code, int slots) { return code >= 0 && code < slots; };
    if (!inside(residueCode1, kResidueSlots) || !inside(residueCode2, kResidueSlots) ||
        !inside(atomCode1, kAtomSlots) || !inside(atomCode2, kAtomSlots))
        return nullptr;
    const std::size_t pair =
        ((static_cast<std::size_t>(residueCode1) * kAtomSlots + atomCode1) * kResidueSlots + residueCode2) *
            kAtomSlots +
        atomCode2;
    return pwTables[table] + pair * static_cast<std::size_t>(numBins);
}

bool DopePW::binOf(double d, double cutoff, int& k, double& f) const {
    // The bin width is cutoff / numBins, e.g. 15 / 30 = 0.5.
    return dope_pw::binOfDistance(d, cutoff, cutoff / numBins, numBins, k, f);
}

double DopePW::PropWashEnergy(const std::string&, int, const std::string&, const std::string&, int,
                              const std::string&, double) const {
    // Always 0; no argument is read.
    return 0.0;
}

void DopePW::SetPairClassSize(int n) {
    // A negative size becomes 0, and the n by n classes all start at 0.
    pairClassSize = n > 0 ? n : 0;
    pairClass.assign(static_cast<std::size_t>(pairClassSize) * pairClassSize, 0);
}

double DopePW::DOPEenergy(const std::string& res1, int i, const std::string& atom1, const std::string& res2, int j,
                          const std::string& atom2, double d, int a, int b, int n) {
    const int r1 = GetResidueCode(res1, 0), a1 = GetAtomCode(atom1, 0);
    const int r2 = GetResidueCode(res2, 0), a2 = GetAtomCode(atom2, 0);
    int k = 0;
    double f = 0.0;
    // Names are looked up without registering (add 0). An unknown name, or a distance that binOf
    // rejects, gives 0.
    if (r1 < 0 || a1 < 0 || r2 < 0 || a2 < 0 || !binOf(d, maxDistance, k, f)) return 0.0;
    // Any distance in the first bin returns a fixed 10, before segments or classes are checked.
    if (k < 1) return 10.0;
    const auto inChain = [&](int p) { return p >= 0 && p < pairClassSize; };
    // Residues outside the segment vector belong to no segment, not to one another's.
    const auto segment = [&](int p) { return p >= 0 && p < static_cast<int>(segmentOf.size()) ? segmentOf[p] : -1 - p; };
    const auto classAt = [&](int p, int q) { return inChain(p) && inChain(q) ? pairClassAt(p, q) : 0; };
    // Pairs inside one segment, or with a or b other than 1, contribute nothing.
    if (segment(i) == segment(j) || a != 1 || b != 1) return 0.0;
    const int cls = classAt(i, j);
    int table = 0;
    if (cls == 1) {
        table = dope_pw::kEEpNcont;
    } else if (cls == 2) {
        table = dope_pw::kEEapNcont;
    } else {
        // Class 0 is reported on standard error without a newline; any other unlisted class
        // returns 0 silently.
        if (cls == 0) std::cerr << "Not found pap. ";
        return 0.0;
    }
    const double* row = pairRow(table, r1, a1, r2, a2);
    if (!row) return 0.0;
    const double e = dope_pw::betweenBins(row, numBins, k, f);
    // Positive values count only up to a distance of 6, and they are not scaled by the
    // coefficient.
    if (e > 0.0) return d > kLadderRepulsiveReach ? 0.0 : e;
    if (e == 0.0) return 0.0;
    const auto strandLetter = [&](int p) { return p >= 0 && p < static_cast<int>(ssString.size()) && ssString[p] == 'E'; };
    // n is the chain length: neither residue may be the first or the last.
    const bool notEnds = i > 0 && j > 0 && i < n - 1 && j < n - 1;
    const int along = cls == 1 ? 1 : -1;  // partner step along the ladder per step of i
    // Class 1 looks for the same class at (i-1, j-1) or (i+1, j+1), and class 2 at (i-1, j+1) or
    // (i+1, j-1). For example, i = 10, j = 20 in class 2 checks (9, 21) and (11, 19).
    const bool continues = classAt(i - 1, j - along) == cls || classAt(i + 1, j + along) == cls;
    if (!notEnds || !strandLetter(i) || !strandLetter(j) || !continues) return 0.0;
    // Only attractive values reach this point, and each is scaled by the coefficient of its table.
    return e * pwCoefficients[table];
}
