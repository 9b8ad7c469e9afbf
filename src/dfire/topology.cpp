/*
 * Builds the residue topology that the molecule model scores against: the 20 standard residue
 * types, each with its heavy atoms in a fixed order, atom types numbered by the process-wide
 * counter `ia`, and bonds worked out from atom names. initPRtypes0 adds each type's backbone, CB
 * and side-chain atoms through Restype::addatom. addatom numbers each atom and asks addneib for
 * the bond its name implies, and addneib finds earlier partners with Atomtype::isname's wildcard
 * match. ensureTopology builds the types only while PRtype is empty. The name lookups search
 * rnam3_std and PRtype, and readResidueTypes can instead load atoms, without bonds, from an
 * "aa20.int" file.
 */
#include "topology.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "dfire_text.h"
#include "records.h"

namespace vund {

// The position of a name here is its residue type number, which indexes PRtype, kSideChains and
// rnam1_std alike.
const char* const rnam3_std[kResidueTypes] = {"ALA", "CYS", "ASP", "GLU", "PHE", "GLY", "HIS",
                                              "ILE", "LYS", "LEU", "MET", "ASN", "PRO", "GLN",
                                              "ARG", "SER", "THR", "VAL", "TRP", "TYR"};
const char rnam1_std[kResidueTypes + 1] = "ACDEFGHIKLMNPQRSTVWY";
// The lookups also stop at kResidueTypes, so raising this never reads past the name tables.
int nrestype = kResidueTypes;
int DEBUG = 2;
std::vector<Restype> PRtype;
// Never reset, so each further initPRtypes0 call numbers its atoms past those of the earlier ones.
int ia = 0;

namespace {

// Side-chain atoms after CB, per residue type.
const char* const kSideChains[kResidueTypes] = {
    "",                                        // ALA
    "SG",                                      // CYS
    "CG OD1 OD2",                              // ASP
    "CG CD OE1 OE2",                           // GLU
    "CG CD1 CD2 CE1 CE2 CZ",                   // PHE
    "",                                        // GLY
    "CG ND1 CD2 CE1 NE2",                      // HIS
    "CG1 CG2 CD1",                             // ILE
    "CG CD CE NZ",                             // LYS
    "CG CD1 CD2",                              // LEU
    "CG SD CE",                                // MET
    "CG OD1 ND2",                              // ASN
    "CG CD",                                   // PRO
    "CG CD OE1 NE2",                           // GLN
    "CG CD NE CZ NH1 NH2",                     // ARG
    "OG",                                      // SER
    "OG1 CG2",                                 // THR
    "CG1 CG2",                                 // VAL
    "CG CD1 CD2 NE1 CE2 CE3 CZ2 CZ3 CH2",      // TRP
    "CG CD1 CD2 CE1 CE2 CZ OH",                // TYR
};

}  // namespace

// The remoteness letter before `letter` (B before G, G before D, ...), 0
// for a letter outside the side-chain series.
char previousRemoteness(char letter) {
    // For example, the 'D' of "CD1" gives 'G', and addatom then looks for "*G1".
    switch (letter) {
        case 'G': return 'B';
        case 'D': return 'G';
        case 'E': return 'D';
        case 'Z': return 'E';
        case 'H': return 'Z';
        default: return 0;
    }
}

namespace {

// An unset variable gives an empty prefix, so the file is opened relative to the working
// directory.
std::string dataDirectory() {
    const char* dir = std::getenv("DATADIR");
    return dir ? dir : "";
}

}  // namespace

int resDefine(const std::string& name) {
    // Every standard name is three letters: a name of another length
    // matches none, and the rest compare as three characters (once per
    // residue of every decoy: no string is made for a standard name).  A
    // name as programs write it (HSD, CYX, NALA) is its amino acid's, as the
    // readers read it.
    const auto lookup = [](const std::string& three) {
        // The size is checked first, so memcmp never reads past a shorter name.
        if (three.size() == 3)
            for (int i = 0; i < nrestype && i < kResidueTypes; ++i)
                if (std::memcmp(three.data(), rnam3_std[i], 3) == 0) return i;
        return -1;
    };
    int type = lookup(name);
    // Converted only after an exact miss, so a standard name never pays for the conversion.
    if (type < 0) type = lookup(standardResidueName(name));
    if (type >= 0) return type;
    if (DEBUG > 0) diagnostics() << strprintf("Unrecognized residue name: %s\n", name.c_str());
    return -1;
}

int resDefine1(char letter) {
    for (int i = 0; i < nrestype && i < kResidueTypes; ++i)
        if (letter == rnam1_std[i]) return i;
    if (DEBUG > 0) diagnostics() << strprintf("Unrecognized residue name: %c\n", letter);
    return -1;
}

int defineAtype(const std::string& residue, const std::string& atom) {
    ensureTopology();
    const int type = resDefine(residue);
    if (type < 0) return -1;
    // PRtype may hold fewer types than the name tables, so a valid residue number can still have
    // no entry.
    if (type >= static_cast<int>(PRtype.size())) return -1;
    int index = 0;
    const int id = PRtype[static_cast<std::size_t>(type)].define(atom, index);
    if (id < 0 && DEBUG > 0) diagnostics() << strprintf("Unkown atom: %s %s\n", residue.c_str(), atom.c_str());
    return id;
}

void initPRtypes0(int flag) {
    for (int t = 0; t < nrestype && t < kResidueTypes; ++t) {
        Restype type;
        type.id = t;
        type.name = rnam3_std[t];
        const bool glycine = type.name == "GLY";
        for (const char* backbone : {"N", "CA", "C", "O"}) type.addatom(backbone);
        if (!glycine) type.addatom("CB");
        // HB1 goes in right after CB, so addatom can bond it to that CB.
        if (flag != 0 && !glycine && type.name != "ALA") type.addatom("HB1");
        std::istringstream side(kSideChains[t]);
        std::string atom;
        while (side >> atom) type.addatom(atom);
        // Ring closures: the bonds the remoteness rule cannot see.
        if (type.name == "PRO") type.addneib("CD", "N");
        if (type.name == "TRP") type.addneib("CE3", "CD2");
        if (type.name == "HIS") type.addneib("NE2", "CE1");
        PRtype.push_back(type);
    }
}

void ensureTopology() {
    if (PRtype.empty()) initPRtypes0(0);
}

void readResidueTypes(std::istream& in, std::vector<Restype>& types) {
    types.resize(kResidueTypes);
    LineReader lines(in, "aa20.int");
    int current = -1;
    int running = 0;
    while (lines.next()) {
        const std::string& line = lines.line();
        if (line.empty() || line[0] == '#') continue;
        if (startsWith(line, "RES")) {
            // A line with nothing after "RES " gives an empty name, which resDefine rejects. Its
            // ATOM lines are then skipped until the next RES.
            std::istringstream fields(line.size() > 4 ? line.substr(4) : std::string());
            std::string name;
            fields >> name;
            current = resDefine(name);
            if (current >= 0) types[static_cast<std::size_t>(current)].name = name;
            continue;
        }
        // ATOM lines before the first recognised RES are ignored.
        if (current < 0 || !startsWith(line, "ATOM")) continue;
        std::istringstream fields(line.substr(4));
        std::string atom, second;
        fields >> atom >> second;
        if (atom.empty()) continue;
        if (atom[0] == 'H' && !second.empty() && second[0] == 'C') continue;
        if (DEBUG > 2)
            std::cout << types[static_cast<std::size_t>(current)].name << " " << atom << " " << second << "\n";
        // Atoms are numbered from 0 by `running`, independently of `ia`.
        types[static_cast<std::size_t>(current)].atoms.push_back(Atomtype{running++, atom});
    }
}

void initPRtypes(int mode) {
    if (mode == 0 || mode == 1) return initPRtypes0(mode);
    const std::string path = dataDirectory() + "aa20.int";
    std::ifstream in(path.c_str());
    // An unopened stream yields no lines, but PRtype is still resized to 20 entries.
    if (!in) diagnostics() << strprintf("Warning, Fail to open file: %s\n", path.c_str());
    readResidueTypes(in, PRtype);
}

}  // namespace vund

bool Atomtype::isname(const std::string& pattern) const {
    if (pattern.empty() || pattern[0] != '*') return name == pattern;
    if (name.empty()) return false;
    const std::size_t m = std::min(name.size(), pattern.size());
    // A one-letter name such as "N" compares its empty rest with the pattern's second character,
    // so no wildcard ever matches it.
    const std::size_t c = m >= 2 ? m - 1 : 1;
    // Compared like strncmp: a shorter side ends the comparison.
    return name.compare(1, c, pattern, 1, c) == 0;
}

int Restype::define(const std::string& atom, int& index) const {
    for (std::size_t k = 0; k < atoms.size(); ++k)
        if (atoms[k].name == atom) {
            index = static_cast<int>(k);
            return atoms[k].id;
        }
    return -1;
}

void Restype::addatom(const std::string& atomName) {
    atoms.push_back(Atomtype{vund::ia, atomName});
    ++vund::ia;
    // These fixed backbone bonds assume N is added before CA, and CA before C, as initPRtypes0
    // does.
    if (atomName == "CA") return addneib("CA", "N");
    if (atomName == "C") return addneib("C", "CA");
    if (atomName == "O") return addneib("O", "C");
    if (atomName == "H") return addneib("H", "N");
    if (atomName == "CB") return addneib("CB", "CA");
    if (atomName == "HB1") return addneib("HB1", "CB");
    // A name shorter than two characters has no remoteness letter to follow.
    if (atomName.size() < 2) return;
    const char previous = vund::previousRemoteness(atomName[1]);
    if (previous == 0) return;
    // Traced for GLN's "OE1": 'E' gives 'D', so the pattern is "*D1". Against "CD" that compares
    // "D" with "D" and matches, so OE1 bonds to CD.
    addneib(atomName, std::string("*") + previous + atomName.substr(2));
}

void Restype::addneib(const std::string& atom, const std::string& pattern) {
    std::vector<std::string> partners;
    bool found = false;
    for (const Atomtype& a : atoms) {
        if (a.isname(pattern)) {
            partners.push_back(a.name);
        } else if (a.name == atom) {
            found = true;
            break;
        }
    }
    if (partners.empty() || !found) return;
    for (const std::string& partner : partners) {
        // Each bond is stored once, in one direction; whoever reads bondAtoms and bondPartners
        // must link both atoms.
        bondAtoms.push_back(atom);
        bondPartners.push_back(partner);
    }
}
