#include "pdb_reader.h"

#include <BALL/FORMAT/PDBFile.h>
#include <BALL/KERNEL/PDBAtom.h>
#include <BALL/KERNEL/protein.h>
#include <BALL/KERNEL/residue.h>

#include <iostream>
#include <map>
#include <set>
#include <tuple>

#include "tokenizer.h"

namespace {

// BALL keeps only atoms whose alternate location is blank or 'A'.  A
// residue whose atoms carry only 'B'/'C' alternates would lose its CA and
// the reader would stop there, dropping the rest of the decoy.  This reader
// keeps the first alternate present for each atom instead: later
// alternates of an atom already seen are skipped, the first one is passed
// on as if it had no alternate location.
class FirstAltLocPDBFile : public BALL::PDBFile {
public:
    explicit FirstAltLocPDBFile(const std::string& path) : BALL::PDBFile(path) {}

    bool interpretRecord(const BALL::PDB::RecordATOM& record) override {
        BALL::PDB::RecordATOM copy = record;
        if (!acceptAlternate(copy.alternate_location_indicator, copy.residue, copy.atom_name))
            return true;
        return BALL::PDBFile::interpretRecord(copy);
    }

    bool interpretRecord(const BALL::PDB::RecordHETATM& record) override {
        BALL::PDB::RecordHETATM copy = record;
        if (!acceptAlternate(copy.alternate_location_indicator, copy.residue, copy.atom_name))
            return true;
        return BALL::PDBFile::interpretRecord(copy);
    }

private:
    template <typename AtomName>
    bool acceptAlternate(char& altLoc, const BALL::PDB::Residue& residue, const AtomName& atomName) {
        if (altLoc == ' ' || altLoc == '\0') return true;
        // A position may hold alternate residue types (an 'A' PRO and a 'B'
        // SER at residue 2): the first type seen there wins, or the decoy
        // would get two residues numbered 2 and every later one would shift.
        const auto position = std::make_tuple(residue.chain_ID, residue.sequence_number, residue.insertion_code);
        const std::string residueName(residue.name);
        auto first = firstVariant_.emplace(position, residueName).first;
        if (first->second != residueName) return false;
        if (!seen_.insert(std::make_tuple(residue.chain_ID, residue.sequence_number, residue.insertion_code,
                                          std::string(atomName)))
                 .second)
            return false;
        altLoc = ' ';
        return true;
    }

    std::map<std::tuple<char, int, char>, std::string> firstVariant_;
    std::set<std::tuple<char, int, char, std::string>> seen_;
};

}  // namespace

bool isKeptAtomName(const std::string& name) {
    return name == "N" || name == "O" || name == "CA" || name == "CB" || name == "C" ||
           name == "NH" || name == "HN";
}

void completeMissingBackbone(RESIDUE& residue) {
    if (!residue.hasAtom("CB") && residue.name != "GLY") residue.addAtom(ATOM("CB", residue.seq));
    if (!residue.hasAtom("C")) residue.addAtom(ATOM("C", residue.seq));
    // Kept as the structures were always read: a missing O is "completed"
    // with an N (dropped when N is present) and a missing N with an O.
    if (!residue.hasAtom("O")) residue.addAtom(ATOM("N", residue.seq));
    if (!residue.hasAtom("N")) residue.addAtom(ATOM("O", residue.seq));
}

int parseResidueNumber(const std::string& id) { return parseIntPrefix(id); }

namespace {

// The residue as the reader keeps it: its name, type and position `seq`
// among the stored residues, and the atoms of the kept names in file order.
RESIDUE keptAtomsOf(const BALL::Residue& source, const std::string& name, int seq) {
    RESIDUE residue;
    residue.name = name;
    residue.name_idx = residueTypeIndex(name);
    residue.seq = seq;
    for (BALL::AtomConstIterator ai = source.beginAtom(); +ai; ++ai) {
        const std::string atomName = ai->getName();
        if (!isKeptAtomName(atomName)) continue;
        ATOM atom(atomName, seq);
        const BALL::Vector3& pos = ai->getPosition();
        atom.x = pos.x;
        atom.y = pos.y;
        atom.z = pos.z;
        residue.addAtom(atom);
    }
    return residue;
}

// Placeholders for the residue numbers between `previous` and `next`.
void appendGapPlaceholders(std::vector<RESIDUE>& residues, long long previous, long long next) {
    const long long gap = next - previous - 1;
    if (gap > 0) residues.resize(residues.size() + static_cast<std::size_t>(gap));
}

}  // namespace

int GetConformation(const std::string& path, std::vector<RESIDUE>& residues) {
    residues.clear();
    BALL::Protein protein;
    try {
        FirstAltLocPDBFile file(path);
        file >> protein;
        file.close();
    } catch (BALL::Exception::FileNotFound&) {
        std::cerr << "Can not find protein file " << path << std::endl;
        return -1;
    }

    std::cerr << "protein data read with " << protein.countChains() << " chains; "
              << protein.countResidues() << " residues; " << protein.countPDBAtoms() << " atoms"
              << std::endl;

    // The number returned when nothing is stored: that of the first residue
    // delivered (0 for none).  The caller skips an empty structure anyway.
    BALL::ResidueConstIterator it = protein.beginResidue();
    int first = +it ? parseResidueNumber(it->getID()) : 0;

    // Residue r sits at index r - 1: before the first stored residue the
    // numbers from 1 are placeholders, as if residue 0 had been stored.
    long long previous = 0;
    int stored = 0;
    for (; +it; ++it) {
        const std::string name = it->getName();
        if (name.length() < 3) break;
        const int number = parseResidueNumber(it->getID());
        RESIDUE residue = keptAtomsOf(*it, name, stored);
        if (!residue.hasAtom("CA")) {
            // An N-terminal cap (ACE) comes before the first CA residue of
            // lactate dehydrogenase chains: stopping there would leave the
            // decoy empty, so residues before the chain are skipped.  After
            // it, the first residue without CA (a water, a ligand) ends the
            // chain, and the gap up to its number gets no placeholders.
            if (stored == 0) continue;
            break;
        }
        completeMissingBackbone(residue);
        if (stored == 0) first = number;
        appendGapPlaceholders(residues, previous, number);
        residues.push_back(std::move(residue));
        ++stored;
        previous = number;
    }

    std::cerr << "getConformation done." << std::endl;
    return first;
}
