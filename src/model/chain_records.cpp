#include "chain_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <iostream>
#include <sstream>

#include "records.h"
#include "text_lines.h"

namespace {

// Column `column` (1-based) of a record; a blank past its end.
char columnOf(std::string_view line, std::size_t column) { return column - 1 < line.size() ? line[column - 1] : ' '; }

// Columns from..from+width-1 of a record, cut short by its end, trimmed of
// blanks.
std::string_view trimmedColumns(std::string_view line, std::size_t from, std::size_t width) {
    if (from - 1 >= line.size()) return std::string_view();
    std::string_view field = line.substr(from - 1, width);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    return field;
}

bool isHetatm(std::string_view line) { return !line.empty() && line[0] == 'H'; }

// A record named CA, of a residue whose name is no amino acid, that is a
// C-alpha, not a calcium ion (also named CA): calcium is a residue named
// CA, or an atom whose element (columns 77-78) is CA, or, in a HETATM
// record without element, a name written from column 13 ("CA  ", where a
// carbon's name starts in column 14).
bool isCAlphaRecord(std::string_view line) {
    if (trimmedColumns(line, 18, 3) == "CA") return false;
    const std::string_view element = trimmedColumns(line, 77, 2);
    if (!element.empty())
        return !(element.size() == 2 && std::toupper(static_cast<unsigned char>(element[0])) == 'C' &&
                 std::toupper(static_cast<unsigned char>(element[1])) == 'A');
    return !(isHetatm(line) && columnOf(line, 13) == 'C');
}

}  // namespace

std::string standardResidueName(const std::string& name) {
    if (name.size() != 3) return name;
    // Protonation states as force fields name them (AMBER, CHARMM, GROMACS).
    switch (packedName(name[0], name[1], name[2])) {
        case packedName("HID"):
        case packedName("HIE"):
        case packedName("HIP"):
        case packedName("HSD"):
        case packedName("HSE"):
        case packedName("HSP"):
            return "HIS";
        case packedName("CYX"):
        case packedName("CYM"):
            return "CYS";
        case packedName("ASH"):
            return "ASP";
        case packedName("GLH"):
            return "GLU";
        case packedName("LYN"):
            return "LYS";
        default:
            return name;
    }
}

TerminalOxygen terminalOxygenOf(std::string_view atomName) {
    if (atomName.size() < 2 || atomName.size() > 3 || atomName[0] != 'O') return TerminalOxygen::None;
    if (atomName == "OC1" || atomName == "OT1" || atomName == "O1") return TerminalOxygen::O;
    if (atomName == "OC2" || atomName == "OT2" || atomName == "O2") return TerminalOxygen::OXT;
    return TerminalOxygen::None;
}

bool isReadAtomName(const std::string& atomName, bool aminoAcid, bool (*keep)(const std::string&)) {
    return !keep || keep(atomName) || (aminoAcid && terminalOxygenOf(atomName) != TerminalOxygen::None);
}

void addReadAtom(RESIDUE& residue, ATOM atom, bool aminoAcid, TerminalOxygens& state,
                 bool (*keep)(const std::string&)) {
    if (aminoAcid) {
        const TerminalOxygen terminal = terminalOxygenOf(atom.name);
        if (terminal != TerminalOxygen::None) {
            const char* standard = terminal == TerminalOxygen::O ? "O" : "OXT";
            bool& taken = terminal == TerminalOxygen::O ? state.o : state.oxt;
            if (residue.hasAtom(standard) || (keep && !keep(standard))) return;
            atom.name = standard;
            atom.name_idx = atomTypeIndex(atom.name);
            taken = true;
            residue.addAtom(std::move(atom));
            return;
        }
        // The residue's own O (or OXT) replaces one taken from a force-field name.
        if (state.o && atom.name == "O") {
            residue.deleteAtom("O");
            state.o = false;
        } else if (state.oxt && atom.name == "OXT") {
            residue.deleteAtom("OXT");
            state.oxt = false;
        }
    }
    residue.addAtom(std::move(atom));
}

bool isAminoAcidName(const std::string& standardName) {
    return residueTypeIndex(standardName) >= 0 || standardName == "MSE";
}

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

void warnResiduesOfNoKnownType(const std::string& label, const std::vector<RESIDUE>& residues) {
    std::vector<std::pair<std::string, long>> counts;
    long total = 0;
    for (const RESIDUE& residue : residues) {
        if (residue.name_idx >= 0 || residue.isPlaceholder() || residue.name == "MSE") continue;
        const std::string& name = residue.name;
        ++total;
        bool found = false;
        for (auto& entry : counts)
            if (entry.first == name) {
                ++entry.second;
                found = true;
                break;
            }
        if (!found) counts.emplace_back(name, 1);
    }
    if (total == 0) return;
    std::ostringstream out;
    out << "WARNING: " << label << ": " << countOf(total, "residue")
        << (total == 1 ? " of the chain is" : " of the chain are") << " no amino acid and "
        << (total == 1 ? "is" : "are") << " scored as of no known type: ";
    for (std::size_t k = 0; k < counts.size(); ++k)
        out << (k ? ", " : "") << (counts[k].first.empty() ? std::string("\"\"") : counts[k].first) << " ("
            << counts[k].second << ")";
    out << "\n";
    std::cerr << out.str() << std::flush;
}

namespace {

// The bit of an atom named N, CA or C in Residue::backbone; 0 for any other.
unsigned char backboneBit(std::string_view atomName) {
    if (atomName.size() == 1) return atomName[0] == 'N' ? 1 : atomName[0] == 'C' ? 4 : 0;
    return atomName.size() == 2 && atomName[0] == 'C' && atomName[1] == 'A' ? 2 : 0;
}

// "E 184", "184A", as the warnings name a residue's key.
std::string keyLabel(const ChainRecords::Residue& residue) {
    std::string label;
    if (residue.chain != ' ' && residue.chain != '\0') label = std::string(1, residue.chain) + " ";
    label += std::to_string(residue.number);
    if (residue.insertion != ' ' && residue.insertion != '\0') label += residue.insertion;
    return label;
}

}  // namespace

int ChainRecords::next(std::string_view line) {
    lastCAlpha_ = false;
    if (!isAtomRecord(line)) {
        if (line.compare(0, 3, "TER") == 0) {
            if (current_ >= 0) settle(current_);
            current_ = -1;
            closeChain();
        }
        return -1;
    }
    // Most records also write the residue name as the current residue's
    // first record did; where they do, its name is the current residue's.
    const bool sameNameColumns =
        current_ >= 0 && line.size() >= 20 && std::memcmp(line.data() + 17, nameColumns_, 3) == 0;
    const std::string_view name = sameNameColumns
                                      ? std::string_view(residues_[static_cast<std::size_t>(current_)].name)
                                      : trimmedColumns(line, 18, 3);
    const std::string_view atomName = trimmedColumns(line, 13, 4);
    // Most records are further atoms of the residue before: their chain,
    // number and code columns (22-27) read as before.
    const bool sameColumns = current_ >= 0 && line.size() >= 27 && std::memcmp(line.data() + 21, keyColumns_, 6) == 0;
    char chain = ' ', insertion = ' ';
    int number = 0;
    bool sameKey = sameColumns;
    if (sameColumns) {
        const Residue& last = residues_[static_cast<std::size_t>(current_)];
        chain = last.chain;
        number = last.number;
        insertion = last.insertion;
    } else {
        residueKeyOf(line, chain, number, insertion);
        const Residue* last = current_ >= 0 ? &residues_[static_cast<std::size_t>(current_)] : nullptr;
        sameKey = last && chain == last->chain && number == last->number && insertion == last->insertion;
    }
    const char altLoc = columnOf(line, 17);
    const bool located = altLoc != ' ' && altLoc != '\0';
    bool repeat = false;
    if (located) {
        // A located record of another name than the residue being read at
        // its position is one of a later residue type there, even where the
        // residue's own records carry no letter (pdb2pqr writes a
        // disulfide cysteine's CB and SG as "DISU", which reads as type ISU
        // at location D).
        if (sameKey && name != residues_[static_cast<std::size_t>(current_)].name) {
            leaveOut(current_, name, residues_[static_cast<std::size_t>(current_)].name);
            return -1;
        }
        std::string kept;
        if (!alternates_.accept(altLoc, chain, number, insertion, std::string(name), std::string(atomName), &kept)) {
            if (!kept.empty()) leaveOut(residueWithKey(chain, number, insertion), name, kept);
            return -1;
        }
    } else if (sameKey) {
        const Residue& last = residues_[static_cast<std::size_t>(current_)];
        repeat = (!sameNameColumns && name != last.name) || (backboneBit(atomName) & last.backbone) != 0;
    }
    if (!sameKey || repeat) {
        Residue residue;
        residue.chain = chain;
        residue.number = number;
        residue.insertion = insertion;
        residue.name = std::string(name);  // `name` may point into the residue before: not used after this
        if (current_ >= 0) {
            const Residue& before = residues_[static_cast<std::size_t>(current_)];
            if (repeat) residue.repeat = before.repeat + 1;
            // A name as the residue before wrote it (waters in a row) is of its kind.
            if (sameNameColumns) residue.aminoAcid = before.aminoAcid;
            settle(current_);
        }
        if (!sameNameColumns) residue.aminoAcid = isAminoAcidName(standardResidueName(residue.name));
        residues_.push_back(std::move(residue));
        current_ = static_cast<int>(residues_.size()) - 1;
        // Columns past the end of a short record read as blanks.
        for (std::size_t k = 0; k < 3; ++k) nameColumns_[k] = columnOf(line, 18 + k);
    }
    if (!sameColumns) {
        // Columns past the end of a short record read as blanks.
        for (std::size_t k = 0; k < 6; ++k) keyColumns_[k] = columnOf(line, 22 + k);
    }
    Residue& residue = residues_[static_cast<std::size_t>(current_)];
    if (line[0] == 'A') residue.atomRecords = true;
    const unsigned char bit = backboneBit(atomName);
    residue.backbone |= bit;
    if (bit == 2) {
        lastCAlpha_ = residue.aminoAcid || isCAlphaRecord(line);
        residue.hasCA = residue.hasCA || lastCAlpha_;
    } else {
        residue.hasN = residue.hasN || bit == 1;
        residue.hasC = residue.hasC || bit == 4;
    }
    return current_;
}

int ChainRecords::residueWithKey(char chain, int number, char insertion) const {
    for (int k = residueCount() - 1; k >= 0; --k) {
        const Residue& residue = residues_[static_cast<std::size_t>(k)];
        if (residue.chain == chain && residue.number == number && residue.insertion == insertion) return k;
    }
    return -1;
}

void ChainRecords::leaveOut(int index, std::string_view type, const std::string& kept) {
    if (index < 0 || residues_[static_cast<std::size_t>(index)].name != kept) return;
    for (const auto& entry : leftOut_)
        if (entry.first == index && entry.second == type) return;
    leftOut_.emplace_back(index, std::string(type));
}

void ChainRecords::warnReading(const std::string& label) const {
    // Numbers held by residues in a row, once per run, runs of residues of
    // the chain only: a ligand that shares its residue's number is
    // passed over anyway.
    std::vector<std::string> shared;
    int longest = 0;
    for (int k = 1; k < residueCount(); ++k) {
        const Residue& residue = residues_[static_cast<std::size_t>(k)];
        if (residue.repeat == 0 || !inChain(k) || !inChain(k - 1)) continue;
        longest = std::max(longest, residue.repeat + 1);
        std::string key = keyLabel(residue);
        if (shared.empty() || shared.back() != key) shared.push_back(std::move(key));
    }
    if (!shared.empty()) {
        std::ostringstream out;
        out << "WARNING: " << label << ": ";
        for (std::size_t k = 0; k < shared.size(); ++k) out << (k ? ", " : "") << shared[k];
        out << (shared.size() == 1 ? ": this number is held by " : ": each of these numbers is held by ")
            << (longest == 2 ? "two" : "two or more") << " residues in a row (insertion codes lost?); each is read "
            << "as a residue of its own\n";
        std::cerr << out.str() << std::flush;
    }
    std::ostringstream types;
    int named = 0;
    for (std::size_t k = 0; k < leftOut_.size(); ++k) {
        const int index = leftOut_[k].first;
        // Once per residue, with every type left out there.
        bool first = true;
        for (std::size_t j = 0; j < k; ++j) first = first && leftOut_[j].first != index;
        if (!first || !inChain(index)) continue;
        const Residue& residue = residues_[static_cast<std::size_t>(index)];
        types << (named++ ? ", " : "")
              << residueLabel(residue.name, std::to_string(residue.number), residue.insertion, residue.chain)
              << " (not read: ";
        int listed = 0;
        for (std::size_t j = k; j < leftOut_.size(); ++j)
            if (leftOut_[j].first == index) types << (listed++ ? ", " : "") << leftOut_[j].second;
        types << ")";
    }
    if (named > 0)
        std::cerr << "WARNING: " << label << ": of alternate residue types at one position only the first is read: "
                  << types.str() << "\n"
                  << std::flush;
}

void ChainRecords::finish() {
    if (current_ >= 0) settle(current_);
    current_ = -1;
    settlePending(false);
}

void ChainRecords::settlePending(bool inChain) {
    for (int index : pending_)
        residues_[static_cast<std::size_t>(index)].state = inChain ? Residue::InChain : Residue::PassedOver;
    pending_.clear();
}

void ChainRecords::closeChain() {
    // Pending residues followed directly by their chain's TER end it.
    settlePending(!pending_.empty() && pendingDirect_ && !pendingAfterTer_);
    if (!residues_.empty()) closed_[static_cast<unsigned char>(residues_.back().chain)] = true;
}

void ChainRecords::settle(int index) {
    Residue& residue = residues_[static_cast<std::size_t>(index)];
    const unsigned char chain = static_cast<unsigned char>(residue.chain);
    const bool samePendingChain = !pending_.empty() && pendingChain_ == residue.chain;
    if (!pending_.empty() && !samePendingChain) settlePending(false);
    if (residue.atomRecords && (residue.hasCA || residue.aminoAcid)) {
        // It confirms the HETATM residues before it of its chain.
        settlePending(true);
        residue.state = Residue::InChain;
        closed_[chain] = false;
        return;
    }
    if (!residue.atomRecords && residue.hasN && residue.hasCA && residue.hasC) {
        if (pending_.empty()) {
            pendingChain_ = residue.chain;
            pendingDirect_ = true;
            pendingAfterTer_ = closed_[chain];
        }
        pending_.push_back(index);
        residue.state = Residue::Pending;
        return;
    }
    residue.state = Residue::PassedOver;
    // A water or a ligand between them and the TER: the TER no longer
    // follows them directly.  A C-terminal cap (N, no CA) does not count.
    if (!pending_.empty() && !(residue.hasN && !residue.hasCA)) pendingDirect_ = false;
}
