#include "records.h"

#include <algorithm>
#include <array>
#include <cstdint>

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
