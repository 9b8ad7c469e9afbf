#include "records.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

const std::string arrResidueName[21] = {
    "ALA", "ARG", "ASN", "ASP", "CYS", "GLN", "GLU", "GLY", "HIS", "ILE", "LEU",
    "LYS", "MET", "PHE", "PRO", "SER", "THR", "TRP", "TYR", "VAL", "HET"};

const char arrResidueLetter[22] = "ARNDCQEGHILKMFPSTWYVZ";

int atomTypeIndex(const std::string& name) {
    static const char* const kNames[7] = {"CA", "CB", "O", "N", "C", "HN", "SG"};
    for (int k = 0; k < 7; ++k)
        if (name == kNames[k]) return k;
    return -1;
}

ATOM::ATOM(const std::string& atomName, int residueIndex)
    : name(atomName), name_idx(atomTypeIndex(atomName)), res_idx(residueIndex) {}

RESIDUE::RESIDUE() {
    for (int& slot : atomMap) slot = -1;
}

RESIDUE::RESIDUE(ResidueRevision revision) : RESIDUE() {
    if (revision == ResidueRevision::FeatureTools) seq = 0;
}

int RESIDUE::getAtomIndex(const std::string& atomName) const {
    auto it = atom_map.find(atomName);
    return it == atom_map.end() ? -1 : it->second;
}

ATOM RESIDUE::getAtom(const std::string& atomName) const {
    int i = getAtomIndex(atomName);
    return i < 0 ? ATOM() : arrAtoms[i];
}

ATOM RESIDUE::getAtom(int type) const {
    const ATOM* atom = findAtom(type);
    return atom ? *atom : ATOM();
}

const ATOM* RESIDUE::findAtom(int type) const {
    if (!hasAtom(type)) return nullptr;
    return &arrAtoms[static_cast<std::size_t>(atomMap[type])];
}

const ATOM* RESIDUE::findAtom(const std::string& atomName) const {
    const int i = getAtomIndex(atomName);
    return i < 0 ? nullptr : &arrAtoms[static_cast<std::size_t>(i)];
}

void RESIDUE::addAtom(ATOM atom) {
    if (atom.name.empty() || atom_map.count(atom.name)) return;
    atom.res_idx = seq;
    int pos = static_cast<int>(arrAtoms.size());
    arrAtoms.push_back(atom);
    atom_map[atom.name] = pos;
    int type = atomTypeIndex(atom.name);
    if (type >= 0) atomMap[type] = pos;
}

void RESIDUE::deleteAtom(const std::string& atomName) {
    auto it = atom_map.find(atomName);
    if (it == atom_map.end()) return;
    int p = it->second;
    arrAtoms.erase(arrAtoms.begin() + p);
    atom_map.erase(it);
    int type = atomTypeIndex(atomName);
    if (type >= 0) atomMap[type] = -1;
    for (auto& entry : atom_map)
        if (entry.second > p) --entry.second;
    for (int& slot : atomMap)
        if (slot > p) --slot;
}

namespace {

// A name of three letters as one number (packedName); any other name as one
// that no three letters give.
std::uint32_t packedThreeLetters(const std::string& name) {
    return name.size() == 3 ? packedName(name[0], name[1], name[2]) : UINT32_MAX;
}

}  // namespace

int residueTypeIndex(const std::string& name) {
    // Called for every residue a reader meets: all twenty names have three
    // letters, compared here as one number each.
    static const std::array<std::uint32_t, 20> kPacked = [] {
        std::array<std::uint32_t, 20> packed{};
        for (std::size_t i = 0; i < packed.size(); ++i) packed[i] = packedThreeLetters(arrResidueName[i]);
        return packed;
    }();
    const std::uint32_t packed = packedThreeLetters(name);
    if (packed == UINT32_MAX) return -1;
    for (std::size_t i = 0; i < kPacked.size(); ++i)
        if (kPacked[i] == packed) return static_cast<int>(i);
    return -1;
}

char AANameToCode(const std::string& name) {
    for (int i = 0; i < 21; ++i)
        if (arrResidueName[i] == name) return arrResidueLetter[i];
    return ' ';
}

ChainExtent chainExtent(const std::vector<RESIDUE>& residues, std::size_t limit) {
    ChainExtent chain;
    for (std::size_t k = 0; k < std::min(limit, residues.size()); ++k) {
        if (residues[k].isPlaceholder()) continue;
        if (chain.residues++ == 0) chain.first = k;
        chain.end = k + 1;
    }
    return chain;
}

namespace {

// A name of up to four characters as one number (a shorter one padded with
// NULs, which no written name holds); 0 for a longer one.
std::uint32_t packedUpToFour(std::string_view name) {
    if (name.size() < 3 || name.size() > 4) return 0;
    return packedName(name[0], name[1], name[2], name.size() == 4 ? name[3] : '\0');
}

// The names programs write for the amino acids (standardResidueName), as
// packed names with the index of their amino acid in arrResidueName,
// sorted for a binary search.
const std::vector<std::pair<std::uint32_t, int>>& programNames() {
    static const std::vector<std::pair<std::uint32_t, int>> table = [] {
        const std::pair<const char*, const char*> names[] = {
            // Protonation states and force-field forms.
            {"HID", "HIS"}, {"HIE", "HIS"}, {"HIP", "HIS"}, {"HSD", "HIS"}, {"HSE", "HIS"}, {"HSP", "HIS"},
            {"HISD", "HIS"}, {"HISE", "HIS"}, {"HISH", "HIS"}, {"HISA", "HIS"}, {"HISB", "HIS"},
            {"HIS1", "HIS"}, {"HIS2", "HIS"}, {"CYX", "CYS"}, {"CYM", "CYS"}, {"CYS1", "CYS"},
            {"CYS2", "CYS"}, {"CYSH", "CYS"}, {"ASH", "ASP"}, {"ASPH", "ASP"}, {"ASPP", "ASP"},
            {"GLH", "GLU"}, {"GLUH", "GLU"}, {"GLUP", "GLU"}, {"LYN", "LYS"}, {"LSN", "LYS"},
            {"LYSH", "LYS"}, {"LYSN", "LYS"}, {"TYM", "TYR"}, {"ARGN", "ARG"}, {"ASN1", "ASN"},
            // pdb2pqr's PARSE names.
            {"CSS", "CYS"}, {"CY-", "CYS"}, {"AS0", "ASP"}, {"GL0", "GLU"}, {"HI+", "HIS"}, {"LY0", "LYS"},
            {"TY-", "TYR"}, {"AR0", "ARG"},
            // Terminal residues of the AMBER force fields in forms of their own.
            {"NHID", "HIS"}, {"NHIE", "HIS"}, {"NHIP", "HIS"}, {"CHID", "HIS"}, {"CHIE", "HIS"},
            {"CHIP", "HIS"}, {"NCYX", "CYS"}, {"CCYX", "CYS"}};
        std::vector<std::pair<std::uint32_t, int>> packed;
        for (const auto& name : names) packed.emplace_back(packedUpToFour(name.first), residueTypeIndex(name.second));
        // The terminal residues of the twenty: NALA ... NVAL, CALA ... CVAL.
        for (int type = 0; type < 20; ++type)
            for (char end : {'N', 'C'})
                packed.emplace_back(packedUpToFour(std::string(1, end) + arrResidueName[type]), type);
        std::sort(packed.begin(), packed.end());
        return packed;
    }();
    return table;
}

// The type index of the amino acid a program's name stands for, -1 for any
// other name (the standard ones included).
int programNameType(const std::string& name) {
    const std::uint32_t packed = packedUpToFour(name);
    if (packed == 0) return -1;
    const auto& table = programNames();
    const auto found = std::lower_bound(table.begin(), table.end(), std::make_pair(packed, -1));
    return found == table.end() || found->first != packed ? -1 : found->second;
}

}  // namespace

std::string standardResidueName(const std::string& name) {
    // Most names read are standard ones: told first, by the short table.
    if (residueTypeIndex(name) >= 0) return name;
    const int type = programNameType(name);
    return type < 0 ? name : arrResidueName[type];
}

bool isAminoAcidName(const std::string& standardName) {
    return residueTypeIndex(standardName) >= 0 || standardName == "MSE";
}

bool readsAsAminoAcid(const std::string& name) { return isAminoAcidName(name) || programNameType(name) >= 0; }

std::uint32_t residueNameCode(const std::string& name) {
    std::string standard = standardResidueName(name);
    if (standard == "MSE") standard = "MET";
    if (standard.empty() || standard == "UNK") return 0;
    // Names of up to four characters are their own code; a longer one (a
    // "plain" file may name residues as it likes) is hashed, never to 0.
    if (standard.size() <= 4) {
        std::uint32_t code = 0;
        for (char c : standard) code = code << 8 | static_cast<unsigned char>(c);
        return code;
    }
    return static_cast<std::uint32_t>(std::hash<std::string>()(standard)) | 0x80000000u;
}

std::string_view heldAtomName(std::string_view atomName, bool holdsO, bool holdsOXT) {
    switch (terminalOxygenRole(atomName)) {
        case OxygenRole::O:
            return holdsO ? std::string_view() : std::string_view("O");
        case OxygenRole::OXT:
            return holdsOXT ? std::string_view() : std::string_view("OXT");
        case OxygenRole::None:
            break;
    }
    return atomName;
}

void addReadAtom(RESIDUE& residue, ATOM atom, bool aminoAcid, MappedOxygens& mapped,
                 bool (*keep)(const std::string&)) {
    if (aminoAcid) {
        const OxygenRole role = terminalOxygenRole(atom.name);
        if (role != OxygenRole::None) {
            const std::string_view held = heldAtomName(atom.name, residue.hasAtom("O"), residue.hasAtom("OXT"));
            if (held.empty() || (keep && !keep(std::string(held)))) return;
            atom.name = std::string(held);
            atom.name_idx = atomTypeIndex(atom.name);
            (role == OxygenRole::O ? mapped.o : mapped.oxt) = true;
            residue.addAtom(std::move(atom));
            return;
        }
        // The residue's own O (or OXT) takes the place of one read under a
        // force-field name.
        if ((mapped.o && atom.name == "O") || (mapped.oxt && atom.name == "OXT")) {
            residue.deleteAtom(atom.name);
            (atom.name == "O" ? mapped.o : mapped.oxt) = false;
        }
    }
    residue.addAtom(std::move(atom));
}
