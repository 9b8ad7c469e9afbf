/*
 * Turns atom-pair lookups of the table DOPE-PW energy into reads of its eight tables. The
 * name-based entry points code the four names through codesOf and pass them to the code-based
 * lookups. Each of those maps its selector to a table index, and lookup finds the pair's row and
 * bin (locate, with the cutoff and width from view) before energyAt interpolates and applies the
 * table's cut-off rules. FindBetaStrands and SetContinuity run the backbone state's steps only for
 * the residue count the state holds.
 */
#include "dope_pw_rama.h"

DopePW_RAMA::PairCodes DopePW_RAMA::codesOf(const std::string& res1, const std::string& atom1,
                                            const std::string& res2, const std::string& atom2) {
    PairCodes c;
    c.residue1 = GetResidueCode(res1, 0);
    c.atom1 = GetAtomCode(atom1, 0);
    c.residue2 = GetResidueCode(res2, 0);
    c.atom2 = GetAtomCode(atom2, 0);
    return c;
}

// ssClass 0 reads the helix table, 1 the strand table and 2 the other one; any other value gives
// -1, so lookup returns 0 without touching a table.
int DopePW_RAMA::continuousTable(int ssClass) {
    switch (ssClass) {
        case 0: return dope_pw::kHHcont;
        case 1: return dope_pw::kEEcont;
        case 2: return dope_pw::kCCcont;
        default: return -1;
    }
}

int DopePW_RAMA::strandTable(int strandPairType) {
    switch (strandPairType) {
        case 1: return dope_pw::kEEpNcont;
        case 2: return dope_pw::kEEapNcont;
        default: return -1;
    }
}

// Class 0 has no case here: it goes through zeroClassEnergy, which reads k0ANcont directly.
int DopePW_RAMA::propWashTable(int propWashClass) {
    switch (propWashClass) {
        case 1: return dope_pw::k1ANcont;
        case 2: return dope_pw::k2ANcont;
        default: return -1;
    }
}

// Both the row and the bin must be found. A pair without a row, or with d outside 0 < d < cutoff,
// has no value and gives false.
bool DopePW_RAMA::locate(int table, const PairCodes& c, double d, TableRead& read) const {
    read.row = pairRow(table, c.residue1, c.atom1, c.residue2, c.atom2);
    const TableView v = view(table);
    return read.row &&
           dope_pw::binOfDistance(d, v.cutoff, v.width, v.bins, read.bin, read.fraction, v.inverseWidth);
}

DopePW_RAMA::TableView DopePW_RAMA::view(int table) const {
    TableView v;
    if (table < 0 || table >= dope_pw::kTableCount) return v;
    // Only the two side-chain class tables (indices 6 and 7) use the non-continuous cutoff.
    // k0ANcont, at index 5, uses maxDistance like the others.
    v.cutoff = table >= dope_pw::k1ANcont ? nonContinuousCutoff : maxDistance;
    v.bins = numBins;
    // Returning early with no bins leaves cells null and width 0, so there is no division by zero.
    // binOfDistance then rejects every distance.
    if (numBins <= 0) return v;
    v.cells = pwTables[table];
    v.width = v.cutoff / numBins;
    // For example, a cutoff of 15 over 30 bins gives a width of 0.5 and an inverse of 2.
    v.inverseWidth = dope_pw::exactInverse(v.width);
    return v;
}

double DopePW_RAMA::lookup(int table, const PairCodes& c, double d, bool eitherCB, int separation) const {
    TableRead read;
    // Testing for a negative table before locate keeps pairRow from being called with an index of
    // -1.
    if (table < 0 || !locate(table, c, d, read)) return 0.0;
    return energyAt(table, read, c, d, eitherCB, separation);
}

double DopePW_RAMA::continuousEnergy(const PairCodes& c, double d, int ssClass) const {
    return lookup(continuousTable(ssClass), c, d, false, 0);
}

double DopePW_RAMA::strandEnergy(const PairCodes& c, double d, int strandPairType) const {
    return lookup(strandTable(strandPairType), c, d, false, 0);
}

double DopePW_RAMA::zeroClassEnergy(const PairCodes& c, double d, bool eitherCB, int separation) const {
    return lookup(dope_pw::k0ANcont, c, d, eitherCB, separation);
}

double DopePW_RAMA::propWashEnergy(const PairCodes& c, double d, bool eitherCB, int separation,
                                   int propWashClass) const {
    return lookup(propWashTable(propWashClass), c, d, eitherCB, separation);
}

double DopePW_RAMA::DOPE_PW_continuous(const std::string& res1, const std::string& atom1, const std::string& res2,
                                       const std::string& atom2, double d, int ssClass) {
    return continuousEnergy(codesOf(res1, atom1, res2, atom2), d, ssClass);
}

double DopePW_RAMA::DOPE_PW_strand(const std::string& res1, const std::string& atom1, const std::string& res2,
                                   const std::string& atom2, double d, int strandPairType) {
    return strandEnergy(codesOf(res1, atom1, res2, atom2), d, strandPairType);
}

double DopePW_RAMA::DOPE_PW_0(const std::string& res1, const std::string& atom1, const std::string& res2,
                              const std::string& atom2, double d, bool eitherCB, int separation) {
    return zeroClassEnergy(codesOf(res1, atom1, res2, atom2), d, eitherCB, separation);
}

double DopePW_RAMA::PropWashEnergy(const std::string& res1, const std::string& atom1, const std::string& res2,
                                   const std::string& atom2, double d, bool eitherCB, int separation,
                                   int propWashClass) {
    return propWashEnergy(codesOf(res1, atom1, res2, atom2), d, eitherCB, separation, propWashClass);
}

// Any other n is ignored, so the ladders are only found for the same residues whose flags were
// set.
void DopePW_RAMA::FindBetaStrands(int n) {
    // The state holds exactly the residues SetPropWash analysed.
    if (n == state.size()) state.findStrandLadders();
}

void DopePW_RAMA::SetContinuity(int n) {
    if (n == state.size()) state.setSegments();
}
