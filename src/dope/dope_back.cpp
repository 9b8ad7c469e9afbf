/*
 * Builds an atom-pair distance potential that depends on the secondary-structure classes of both
 * residues. A key=value configuration sets the switches and the bin count, up to four class-pair
 * files fill ten tables, and lookups interpolate between bins. Init must run ReadConfigFile before
 * the loaders, because a "Number of bins" line calls Resize, which drops every table.
 * LoadFromStream registers residue and atom codes as it reads, routes each record through
 * recordTable, and allocates a table only when its first record is stored. PairEnergy filters by
 * interaction type, PairEnergyByCodes applies the chain-distance window and the interpolation, and
 * PairEnergyFromTable orders the partners the way the loader stored them.
 */
#include "dope_back.h"

#include <algorithm>
#include <fstream>
#include <iostream>
#include <vector>

#include "config_file.h"
#include "text_lines.h"
#include "records.h"
#include "tokenizer.h"

namespace {

// Positions of GLY and PRO in the ALA..VAL order that residueCodes and sideChainColumns share.
constexpr int kGly = 7;
constexpr int kPro = 14;

// Class groups: sheet 1, sheet 2, helix, other.
constexpr int kNoGroup = -1;

// Group of a class in file numbering (1, 2 sheet; 4 helix; 3, 5, 6 other).
int fileClassGroup(int fileClass) {
    // Classes outside 1..6, 0 included, give kNoGroup. That makes InteractionType return -1 and
    // makes PairEnergyFromTable read 0.
    switch (fileClass) {
        case 1: return 0;
        case 2: return 1;
        case 4: return 2;
        case 3:
        case 5:
        case 6: return 3;
        default: return kNoGroup;
    }
}

// Table (= interaction type) of two groups in either order; the partner of
// the lower group comes first in the table.
constexpr int kGroupPairTable[4][4] = {{0, 1, 3, 6}, {1, 2, 4, 7}, {3, 4, 5, 8}, {6, 7, 8, 9}};

// Side-chain atoms with codes 7 onwards, by residue type; names separated
// by '|' share a code.  ALA and GLY have none.
const std::vector<std::string>& sideChainColumns(int type) {
    // Built once, on the first call; `type` must lie in 0..19. Column k of a residue gives atom
    // code 7 + k, so TRP's nine columns take codes 7..15, which is the last slot of kAtomSlots.
    static const std::vector<std::string> kColumns[20] = {
        {},                                                                        // ALA
        {"CG", "CD", "NE", "CZ", "NH1|NH2|NH"},                                    // ARG
        {"CG", "OD1", "ND2"},                                                      // ASN
        {"CG", "OD1|OD2|OD"},                                                      // ASP
        {"SG"},                                                                    // CYS
        {"CG", "CD", "OE1", "NE2"},                                                // GLN
        {"CG", "CD", "OE1|OE2|OE"},                                                // GLU
        {},                                                                        // GLY
        {"CG", "ND1", "CD2", "CE1", "NE2"},                                        // HIS
        {"CG1", "CG2", "CD1|CD2|CD"},                                              // ILE
        {"CG", "CD1|CD2|CD"},                                                      // LEU
        {"CG", "CD", "CE", "NZ"},                                                  // LYS
        {"CG", "SD", "CE"},                                                        // MET
        {"CG", "CD1|CD2|CD", "CE1|CE2|CE", "CZ"},                                  // PHE
        {"CG", "CD"},                                                              // PRO
        {"OG"},                                                                    // SER
        {"OG1", "CG2"},                                                            // THR
        {"CG", "CD1", "CD2", "NE1", "CE2", "CE3", "CZ2", "CZ3", "CH2"},            // TRP
        {"CG", "CD1|CD2|CD", "CE1|CE2|CE", "CZ", "OH"},                            // TYR
        {"CG1|CG2|CG"},                                                            // VAL
    };
    return kColumns[type];
}

// Each '|'-separated name is compared exactly: "CD" matches "CD1|CD2|CD", but "CD3" does not.
bool isOneOf(const std::string& name, const std::string& alternatives) {
    strtokenizer names(alternatives, "|");
    for (int k = 0; k < names.count_tokens(); ++k)
        if (names.token(k) == name) return true;
    return false;
}

// The other file and any unknown number share the generic message.
const char* formatErrorMessage(int fileNumber) {
    switch (fileNumber) {
        case DopeBack::kSheetSheetFile: return "Incorrectly Formatted Sheet-Sheet Input File";
        case DopeBack::kSheetHelixFile: return "Incorrectly Formatted Sheet-Helix Input File";
        case DopeBack::kHelixHelixFile: return "Incorrectly Formatted Helix-Helix Input File";
        default: return "Incorrectly Formatted Input File";
    }
}

// Reads and drops `count` numbers; false when the input ends first or
// holds a token that is no number.
bool skipValues(std::istream& in, int count) {
    // A token that is no number sets the stream's fail state, so every later read on that stream
    // fails too and the record loop ends.
    double value;
    for (int k = 0; k < count; ++k)
        if (!(in >> value)) return false;
    return true;
}

}  // namespace

// maxAtomCode becomes 15, so DOPE's code range matches the sixteen slots per partner. The shape is
// set to 30 bins before SetDefConfig runs, and SetDefConfig does not resize, so tableBins and
// numberOfBins agree on 30 until a configuration says otherwise.
DopeBack::DopeBack() {
    maxAtomCode = kAtomSlots - 1;
    for (int type = 0; type < 20; ++type) residueCodes[type] = GetResidueCode(arrResidueName[type], 0);
    InitializeMemory(30);
    InitializeEnergy();
    SetDefConfig();
}

DopeBack::~DopeBack() { ReleaseMemory(); }

void DopeBack::SetDefConfig() {
    // Resets only switches and names: the table shape and any loaded table stay as they are, even
    // though numberOfBins goes back to 30.
    energyCoefficient = 1.0;
    sheetSheetCoefficient = 1.0;
    sheetHelixCoefficient = 1.0;
    helixHelixCoefficient = 1.0;
    otherCoefficient = 1.0;
    addBondedAtoms = false;
    useDistanceMatrix = false;
    distanceCutoff = 15.0;
    numberOfBins = 30;
    sheetSheetFile = "";
    sheetHelixFile = "";
    helixHelixFile = "";
    otherFile = "";
    backboneDependentCentroidFile = "";
    addBackboneAtoms = true;
    addHydrogenAtoms = false;
    addSideChainCentroids = false;
    addBackboneDependentCentroids = false;
    addSideChainAtoms = true;
    addBetaCarbonsOnly = true;
    minChainDistance = 1;
    maxChainDistance = 10000;
    updateAtomCodes = true;
}

// Records the shape only; no table is allocated here. Clearing allocationRefused_ gives the new
// shape a fresh allocation attempt.
void DopeBack::InitializeMemory(int bins) {
    ReleaseMemory();
    tableBins = bins;
    numBins = bins;  // DOPE's table shape, which AllocateTable uses
    allocationRefused_ = false;
}

void DopeBack::InitializeEnergy() {
    for (double* table : classTables) DOPE::InitializeEnergy(table);
}

void DopeBack::ReleaseMemory() {
    for (double*& table : classTables) DOPE::ReleaseMemory(table);
}

// Every loaded record is lost, so a resize must come before the class files are read.
void DopeBack::Resize(int bins) {
    ReleaseMemory();
    InitializeMemory(bins);
    InitializeEnergy();
}

void DopeBack::ReadConfigFile(const std::string& path) {
    std::cerr << "Dope-Back Reading configuration file " << path << std::endl;
    // Keys are compared as they stand: "Distance cutoff =" does not set
    // the cutoff, because its key ends with a blank.
    ConfigReadOptions untrimmed;
    // Keys and values keep their blanks, and lines are not skipped as comments.
    untrimmed.trimKeyAndValue = false;
    untrimmed.skipComments = false;
    // Unknown keys are ignored. Each line is applied as it is read, so a key given twice keeps its
    // last value.
    const bool opened = readKeyValueFile(path, [&](const std::string& key, const std::string& value) {
        if (key == "Energy coefficient") energyCoefficient = parseDoublePrefix(value);
        else if (key == "Sheet-Sheet coefficient") sheetSheetCoefficient = parseDoublePrefix(value);
        else if (key == "Sheet-Helix coefficient") sheetHelixCoefficient = parseDoublePrefix(value);
        else if (key == "Helix-Helix coefficient") helixHelixCoefficient = parseDoublePrefix(value);
        else if (key == "Other coefficient") otherCoefficient = parseDoublePrefix(value);
        else if (key == "Add bonded atoms") addBondedAtoms = parseIntPrefix(value) != 0;
        else if (key == "Use Distance Matrix") useDistanceMatrix = parseIntPrefix(value) != 0;
        else if (key == "Distance cutoff") distanceCutoff = parseDoublePrefix(value);
        else if (key == "Number of bins") {
            // The resize happens at once, so the tables follow the last "Number of bins" line of
            // the file.
            numberOfBins = parseIntPrefix(value);
            Resize(numberOfBins);
        }
        else if (key == "Sheet-Sheet parameter file") sheetSheetFile = value;
        else if (key == "Sheet-Helix parameter file") sheetHelixFile = value;
        else if (key == "Helix-Helix parameter file") helixHelixFile = value;
        else if (key == "Other parameter file") otherFile = value;
        else if (key == "Backbone dependent centroid file") backboneDependentCentroidFile = value;
        else if (key == "Add backbone atoms") addBackboneAtoms = isYes(value);
        else if (key == "Add hydrogen atoms") addHydrogenAtoms = isYes(value);
        else if (key == "Add side-chain centroids") addSideChainCentroids = isYes(value);
        else if (key == "Add backbone dependent centroids") addBackboneDependentCentroids = isYes(value);
        else if (key == "Add side-chain atoms") addSideChainAtoms = isYes(value);
        else if (key == "Add beta-carbons only") addBetaCarbonsOnly = isYes(value);
        else if (key == "Minimum chain distance") minChainDistance = parseIntPrefix(value);
        else if (key == "Maximum chain distance") maxChainDistance = parseIntPrefix(value);
        else if (key == "Update atom codes") updateAtomCodes = parseIntPrefix(value) != 0;
    }, untrimmed);
    if (!opened) warnUnopenedFile(path, "Dope-Back keeps its default settings, which name no class file");
}

// A coefficient of exactly 0 skips that group's file, so its tables stay unallocated and read 0.
// The loaders' results are not checked.
void DopeBack::Init(const std::string& path) {
    ReadConfigFile(path);
    if (sheetSheetCoefficient != 0) LoadFromFile(sheetSheetFile, kSheetSheetFile);
    if (sheetHelixCoefficient != 0) LoadFromFile(sheetHelixFile, kSheetHelixFile);
    if (helixHelixCoefficient != 0) LoadFromFile(helixHelixFile, kHelixHelixFile);
    if (otherCoefficient != 0) LoadFromFile(otherFile, kOtherFile);
}

// An unopened file leaves the tables untouched and returns false, the same value a clean load
// returns.
bool DopeBack::LoadFromFile(const std::string& path, int fileNumber) {
    std::cerr << "Dope-Back Loading file " << path << std::endl;
    std::ifstream in(path.c_str());
    if (!in) {
        std::cerr << "Dope-Back Loading file " << path << " failed!" << std::endl;
        return false;
    }
    return LoadFromStream(in, fileNumber);
}

// Example in the other file: (3, 4) gives table 8 with swapped set. (3, 1) fits no table, but
// class1 is 3, so it returns 0 and the record is skipped. (4, 1) returns -1. The three other files
// have no skip case: any pair not listed, such as (2, 1) in the sheet-sheet file, is a format
// error.
int DopeBack::recordTable(int fileNumber, int class1, int class2, int& table, bool& swapped) {
    swapped = false;
    const auto is = [&](int c1, int c2) { return class1 == c1 && class2 == c2; };
    switch (fileNumber) {
        case kSheetSheetFile:
            table = is(1, 1) ? 0 : is(1, 2) ? 1 : is(2, 2) ? 2 : -1;
            break;
        case kSheetHelixFile:
            table = is(1, 4) ? 3 : is(2, 4) ? 4 : -1;
            break;
        case kHelixHelixFile:
            table = is(4, 4) ? 5 : -1;
            break;
        default:
            // The other file writes the helix-other pair as (3, 4); the
            // table keeps the helix partner first.
            table = is(1, 3) ? 6 : is(2, 3) ? 7 : is(3, 4) ? 8 : is(3, 3) ? 9 : -1;
            swapped = table == 8;
            // Only in the other file: an unlisted pair whose first class is 1, 2 or 3, like (1,
            // 1), is dropped instead of being reported.
            if (table < 0 && class1 >= 1 && class1 <= 3) return 0;
            break;
    }
    return table < 0 ? -1 : 1;
}

// Each record is six header fields (residue, atom, class, residue, atom, class) followed by
// tableBins numbers. Returns true only on a format error or an invalid fileNumber. End of input
// and a short or non-numeric record both end the loop and return false.
bool DopeBack::LoadFromStream(std::istream& in, int fileNumber) {
    std::string residue1, atom1, residue2, atom2;
    int class1 = 0, class2 = 0;
    std::vector<double> values;
    while (in >> residue1 >> atom1 >> class1 >> residue2 >> atom2 >> class2) {
        // add 1 registers unseen residue and atom names, so codes follow the order in which the
        // files first name them.
        const int r1 = GetResidueCode(residue1, 1);
        const int r2 = GetResidueCode(residue2, 1);
        const int a1 = GetAtomCode(r1, atom1, 1);
        const int a2 = GetAtomCode(r2, atom2, 1);
        // A residue code of 20 or more has no row in the tables: its
        // records are dropped like those of names without a code.
        if (r1 < 0 || r2 < 0 || r1 >= kResidueSlots || r2 >= kResidueSlots || class1 == -1 || class2 == -1 ||
            a1 < 0 || a2 < 0) {
            // The bins are still consumed, so the next read lands on the next record's header.
            if (!skipValues(in, tableBins)) break;
            continue;
        }
        // Tested only once a record passes the code checks, so an invalid number on a file whose
        // records are all dropped returns false.
        if (fileNumber < kSheetSheetFile || fileNumber > kOtherFile) {
            std::cerr << "Invalid fn_number" << std::endl;
            return true;
        }
        int table = -1;
        bool swapped = false;
        const int verdict = recordTable(fileNumber, class1, class2, table, swapped);
        if (verdict < 0) {
            std::cerr << formatErrorMessage(fileNumber) << std::endl;
            return true;
        }
        // A table is allocated on the first record stored in it. After one refusal, no further
        // table is tried until InitializeMemory clears the flag.
        if (verdict > 0 && !classTables[table] && tableBins > 0 && !allocationRefused_) {
            AllocateTable(classTables[table], "DopeBack");
            // Refused once (a "Number of bins" too large), refused again:
            // one warning, and the records are dropped.
            allocationRefused_ = !classTables[table];
        }
        // Skipped pairs (verdict 0) and tables that could not be allocated consume their bins
        // without storing anything.
        if (verdict == 0 || !classTables[table]) {
            if (!skipValues(in, tableBins)) break;
            continue;
        }
        // A record cut short stores nothing of itself.
        values.resize(static_cast<std::size_t>(tableBins));
        bool complete = true;
        // Reading goes on after a failure; the sticky fail state makes the remaining reads fail as
        // well.
        for (double& v : values)
            if (!(in >> v)) complete = false;
        if (!complete) break;
        // A swapped record, the other file's (3, 4), stores the helix partner (r2, a2) first. This
        // matches PairEnergyFromTable, which puts the lower group first: helix is group 2 and
        // other is group 3.
        const long first = swapped ? cellOffset(r2, a2, r1, a1) : cellOffset(r1, a1, r2, a2);
        std::copy(values.begin(), values.end(), classTables[table] + first);
    }
    return false;
}

// The tests run in a fixed order, so a name that matches an earlier rule never reaches a later
// one. With the defaults (backbone and side chain on, beta carbons only), "CA" gives 1, "CB" gives
// 6 for any residue whose code differs from GLY's, and "CG" gives -1. With addBetaCarbonsOnly off,
// "OD2" of the residue whose code equals ASP's matches column 1 and gives 8.
int DopeBack::GetDOPEcode(int residueCode, const std::string& atomName) const {
    if (addBackboneAtoms) {
        if (atomName == "N") return 0;
        if (atomName == "CA") return 1;
        if (atomName == "C") return 2;
        if (atomName == "O") return 3;
    }
    if (addSideChainCentroids && (atomName == "CM" || atomName == "MC") && residueCode != residueCodes[kGly])
        return 4;
    if (addHydrogenAtoms && (atomName == "HN" || atomName == "H") && residueCode != residueCodes[kPro]) return 5;
    if (!addSideChainAtoms) return -1;
    if (atomName == "CB" && residueCode != residueCodes[kGly]) return 6;
    if (addBetaCarbonsOnly) return -1;
    // The first type whose stored code equals residueCode decides: a name that is not in its
    // columns gives -1 without trying later types.
    for (int type = 0; type < 20; ++type) {
        if (residueCodes[type] != residueCode) continue;
        const std::vector<std::string>& columns = sideChainColumns(type);
        for (std::size_t column = 0; column < columns.size(); ++column)
            if (isOneOf(atomName, columns[column])) return 7 + static_cast<int>(column);
        return -1;
    }
    return -1;
}

// Example: atom "CA" of residue code 3 is keyed "CA_3". Results of -1 are cached too, and the
// cache is not cleared when the selection switches change, so a name keeps the code it was first
// given.
int DopeBack::GetAtomCode(int residueCode, const std::string& atomName, int add) {
    const std::string key = atomName + "_" + std::to_string(residueCode);
    auto it = atomCodeMap.find(key);
    if (it != atomCodeMap.end()) return it->second;
    if (add != 1) return -1;
    const int code = GetDOPEcode(residueCode, atomName);
    atomCodeMap[key] = code;
    atomNameMap.emplace(code, key);
    return code;
}

// Example: (1, 4) and (4, 1) both map groups 0 and 2 to table 3; (5, 6) maps groups 3 and 3 to
// table 9; any class 0 gives -1.
int DopeBack::InteractionType(int class1, int class2) {
    const int g1 = fileClassGroup(class1), g2 = fileClassGroup(class2);
    return g1 == kNoGroup || g2 == kNoGroup ? -1 : kGroupPairTable[g1][g2];
}

// The cell index is ((r1 * 16 + a1) * kResidueSlots + r2) * 16 + a2, times tableBins. For example,
// codes (0, 1, 0, 2) give (16 * kResidueSlots + 2) * tableBins. The bounds test keeps the offset
// inside one table, and the product is taken in long so large bin counts do not overflow int.
long DopeBack::cellOffset(int residueCode1, int atomCode1, int residueCode2, int atomCode2) const {
    if (residueCode1 < 0 || residueCode1 >= kResidueSlots || residueCode2 < 0 || residueCode2 >= kResidueSlots ||
        atomCode1 < 0 || atomCode1 >= kAtomSlots || atomCode2 < 0 || atomCode2 >= kAtomSlots)
        return -1;
    return (((static_cast<long>(residueCode1) * kAtomSlots + atomCode1) * kResidueSlots + residueCode2) *
                kAtomSlots + atomCode2) * tableBins;
}

double DopeBack::PairEnergyFromTable(int residueCode1, int class1, int atomCode1, int residueCode2, int class2,
                                     int atomCode2, int bin) const {
    // Classes counted from 0 are the file classes minus 1.
    const int g1 = fileClassGroup(class1 + 1), g2 = fileClassGroup(class2 + 1);
    if (g1 == kNoGroup || g2 == kNoGroup || bin < 0 || bin >= tableBins) return 0.0;
    // The group pair picks the same table in either order, as InteractionType does.
    const double* table = classTables[kGroupPairTable[g1][g2]];
    if (!table) return 0.0;
    // Partners are swapped when the first group is higher, so the lower group's partner comes
    // first, as the loader stored it. Other (group 3) with helix (group 2) therefore reads the
    // helix partner first, like table 8's swapped records.
    const long first =
        g1 > g2 ? cellOffset(residueCode2, atomCode2, residueCode1, atomCode1) : cellOffset(residueCode1, atomCode1,
                                                                                              residueCode2, atomCode2);
    return first < 0 ? 0.0 : table[first + bin];
}

double DopeBack::PairEnergy(const std::string& residue1, int class1, const std::string& atom1,
                            const std::string& residue2, int class2, const std::string& atom2, int seqSeparation,
                            double distance, int interactionType) {
    // interactionType works as a filter: a caller summing one type gets 0 for pairs of every other
    // type.
    if (InteractionType(class1, class2) != interactionType || interactionType < 0) return 0.0;
    // Residue names are looked up without registering (add 0) and atom names with caching (add 1).
    // An unknown residue gets code -1, and its pair reads 0 through the bounds test.
    const int r1 = GetResidueCode(residue1, 0), r2 = GetResidueCode(residue2, 0);
    const int a1 = GetAtomCode(r1, atom1, 1), a2 = GetAtomCode(r2, atom2, 1);
    return PairEnergyByCodes(r1, class1, a1, r2, class2, a2, seqSeparation, distance);
}

double DopeBack::PairEnergyByCodes(int residueCode1, int class1, int atomCode1, int residueCode2, int class2,
                                   int atomCode2, int seqSeparation, double distance) const {
    // -1 is an atom that the selection switches leave out.
    if (atomCode1 == -1 || atomCode2 == -1) return 0.0;
    // Both ends of the window are inclusive.
    if (seqSeparation < minChainDistance || seqSeparation > maxChainDistance) return 0.0;
    const auto bin = [&](int k) {
        // The classes drop by 1 here and PairEnergyFromTable adds 1 back, so the group lookup sees
        // the file classes.
        return PairEnergyFromTable(residueCode1, class1 - 1, atomCode1, residueCode2, class2 - 1, atomCode2, k);
    };
    // Bins are half a unit wide and offset by 0.25. A distance of 3.0 gives x = 5.5, so k = 5, f =
    // 0.5, and the result is the mean of bins 5 and 6. A distance of 0.6 gives x = 0.7, which
    // reads bin 0 alone.
    const double x = (distance - 0.25) * 2.0;
    if (x < 1.0) return bin(0);  // truncates to 0 or below: no interpolation
    // Past the last bin both neighbours read 0; tested before truncating so
    // that a far (or not-a-number) distance never becomes an int it does not fit.
    if (!(x < tableBins)) return 0.0;
    const int k = static_cast<int>(x);
    const double f = x - k;
    return (1.0 - f) * bin(k) + f * bin(k + 1);
}
