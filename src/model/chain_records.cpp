#include "chain_records.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iostream>
#include <sstream>

#include "records.h"
#include "text_lines.h"

namespace {

// Column `column` (1-based) of a record; a blank past its end.
char columnOf(std::string_view line, std::size_t column) { return column - 1 < line.size() ? line[column - 1] : ' '; }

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

// The bit of an atom named N, CA or C in Residue::backbone; 0 for any other.
unsigned char backboneBit(std::string_view atomName) {
    using Residue = ChainRecords::Residue;
    if (atomName.size() == 1) return atomName[0] == 'N' ? Residue::kN : atomName[0] == 'C' ? Residue::kC : 0;
    return atomName.size() == 2 && atomName[0] == 'C' && atomName[1] == 'A' ? Residue::kCA : 0;
}

bool sameKey(const ResiduePosition& a, const ResiduePosition& b) {
    return a.chain == b.chain && a.number == b.number && a.insertion == b.insertion;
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

int ChainRecords::next(std::string& record) {
    lastCAlpha_ = false;
    if (!isAtomRecord(record)) {
        if (record.compare(0, 3, "TER") == 0) {
            if (current_ >= 0) settle(current_);
            current_ = -1;
            closeChain();
        }
        return -1;
    }
    standardiseRecordNames(record);
    // Most records are further atoms of the residue being read.
    if (continuesResidue(record)) return current_;
    Fields fields = fieldsOf(record);
    if (fields.hasAltLoc) {
        if (!acceptLocated(fields, record)) return -1;
    } else {
        bool laterTypeBefore = false;
        if (startsResidue(fields, laterTypeBefore)) {
            if (isHydrogenRecord(record)) return -1;
            const int before = current_;
            if (laterTypeBefore) residues_[static_cast<std::size_t>(before)].laterType = true;
            startResidue(fields, record);
            if (laterTypeBefore) {
                const Residue& later = residues_[static_cast<std::size_t>(before)];
                const Residue& own = residues_[static_cast<std::size_t>(current_)];
                noteTypeNotRead(current_, later.name, own.name);
                alternates_.setType(own.position(), own.name);
            }
        }
    }
    addRecord(fields, record);
    return current_;
}

ChainRecords::Fields ChainRecords::fieldsOf(std::string_view record) const {
    Fields fields;
    const Residue* current = current_ >= 0 ? &residues_[static_cast<std::size_t>(current_)] : nullptr;
    // Most records also write the residue name as the current residue's
    // first record did; where they do, its name is the current residue's.
    fields.sameNameColumns = current && record.size() >= 20 && std::memcmp(record.data() + 17, nameColumns_, 3) == 0;
    fields.name = fields.sameNameColumns ? std::string_view(current->name) : trimmedColumns(record, 18, 3);
    fields.atomName = trimmedColumns(record, 13, 4);
    // Most records are further atoms of the residue before: their chain,
    // number and code columns (22-27) read as before.
    fields.sameKeyColumns = current && record.size() >= 27 && std::memcmp(record.data() + 21, keyColumns_, 6) == 0;
    if (fields.sameKeyColumns) {
        fields.position = current->position();
        fields.sameKey = true;
    } else {
        residueKeyOf(record, fields.position.chain, fields.position.number, fields.position.insertion);
        fields.sameKey = current && sameKey(fields.position, current->position());
    }
    fields.position.placeInRun = fields.sameKey ? current->placeInRun : 0;
    fields.altLoc = columnOf(record, 17);
    fields.hasAltLoc = fields.altLoc != ' ' && fields.altLoc != '\0';
    return fields;
}

bool ChainRecords::acceptLocated(const Fields& fields, std::string_view record) {
    // A located record of another name than the residue being read at its
    // position is one of a later residue type there, even where the
    // residue's own records carry no letter.
    if (fields.sameKey) {
        const Residue& current = residues_[static_cast<std::size_t>(current_)];
        if (fields.name != current.name) {
            noteTypeNotRead(current_, fields.name, current.name);
            return false;
        }
    } else if (isHydrogenRecord(record)) {
        return false;
    }
    ResiduePosition position = fields.position;
    if (!fields.sameKey) position.placeInRun = placeOfNewResidue(position);
    std::string kept;
    if (!alternates_.accept(fields.altLoc, position, std::string(fields.name), std::string(fields.atomName), &kept)) {
        if (!kept.empty()) {
            const int at = residueAt(position);
            if (at >= 0) noteTypeNotRead(at, fields.name, kept);
        }
        return false;
    }
    if (!fields.sameKey) startResidue(fields, record);
    return true;
}

bool ChainRecords::startsResidue(const Fields& fields, bool& laterTypeBefore) const {
    laterTypeBefore = false;
    if (!fields.sameKey) return true;
    const Residue& current = residues_[static_cast<std::size_t>(current_)];
    const bool otherName = !fields.sameNameColumns && fields.name != current.name;
    // Located records of another name without backbone, and then the
    // residue's own records: the located ones were of a later type (a
    // program's patch written before the residue).
    laterTypeBefore = otherName && current.onlyLocated && current.backbone == 0;
    return otherName || (backboneBit(fields.atomName) & current.backbone) != 0;
}

int ChainRecords::placeOfNewResidue(const ResiduePosition& position) const {
    // The residue of the chain just before: the current one, unless it is
    // passed over (a water of the same number between two residues of a
    // run), else the latest one settled in the chain.
    int before = lastOfChain_;
    if (current_ >= 0 && stateOf(residues_[static_cast<std::size_t>(current_)]) != Residue::PassedOver)
        before = current_;
    if (before < 0) return 0;
    const Residue& residue = residues_[static_cast<std::size_t>(before)];
    return sameKey(residue.position(), position) ? residue.placeInRun + 1 : 0;
}

void ChainRecords::startResidue(Fields fields, std::string_view record) {
    fields.position.placeInRun = placeOfNewResidue(fields.position);
    Residue residue;
    residue.chain = fields.position.chain;
    residue.number = fields.position.number;
    residue.insertion = fields.position.insertion;
    residue.placeInRun = fields.position.placeInRun;
    residue.name = std::string(fields.name);  // `name` may point into the residue before: not used after this
    if (current_ >= 0) {
        // A name as the residue before wrote it (waters in a row) is of its kind.
        if (fields.sameNameColumns) residue.aminoAcid = residues_[static_cast<std::size_t>(current_)].aminoAcid;
        settle(current_);
    }
    if (!fields.sameNameColumns) residue.aminoAcid = readsAsAminoAcid(residue.name);
    residues_.push_back(std::move(residue));
    current_ = static_cast<int>(residues_.size()) - 1;
    if (positionsIndexed_) byPosition_[fields.position] = current_;
    // Columns past the end of a short record read as blanks.
    for (std::size_t k = 0; k < 3; ++k) nameColumns_[k] = columnOf(record, 18 + k);
}

void ChainRecords::addRecord(const Fields& fields, std::string_view record) {
    if (!fields.sameKeyColumns) {
        // Columns past the end of a short record read as blanks.
        for (std::size_t k = 0; k < 6; ++k) keyColumns_[k] = columnOf(record, 22 + k);
    }
    addAtom(residues_[static_cast<std::size_t>(current_)], record, backboneBit(fields.atomName), fields.hasAltLoc);
}

void ChainRecords::addAtom(Residue& residue, std::string_view record, unsigned char backbone, bool hasAltLoc) {
    if (record[0] == 'A') residue.atomRecords = true;
    if (!hasAltLoc) residue.onlyLocated = false;
    residue.backbone |= backbone;
    if (backbone == Residue::kCA) {
        lastCAlpha_ = residue.aminoAcid || isCAlphaRecord(record);
        residue.hasCA = residue.hasCA || lastCAlpha_;
    }
}

bool ChainRecords::continuesResidue(std::string_view record) {
    // Its chain, number and code columns (22-27) and its name columns
    // (18-20) as the residue's, no alternate-location letter: one of the
    // residue's atoms, unless it repeats the residue's N, CA or C.
    if (current_ < 0 || record.size() < 27 || record[16] != ' ' ||
        std::memcmp(record.data() + 21, keyColumns_, 6) != 0 || std::memcmp(record.data() + 17, nameColumns_, 3) != 0)
        return false;
    Residue& residue = residues_[static_cast<std::size_t>(current_)];
    const unsigned char backbone = backboneBit(trimmedColumns(record, 13, 4));
    if ((backbone & residue.backbone) != 0) return false;
    addAtom(residue, record, backbone, false);
    return true;
}

int ChainRecords::residueAt(const ResiduePosition& position) {
    // Indexed at the first record of a later type that needs it: most files
    // have none, and the index costs a little for every residue.
    if (!positionsIndexed_) {
        for (int k = 0; k < residueCount(); ++k) byPosition_[residues_[static_cast<std::size_t>(k)].position()] = k;
        positionsIndexed_ = true;
    }
    const auto found = byPosition_.find(position);
    return found == byPosition_.end() ? -1 : found->second;
}

void ChainRecords::noteTypeNotRead(int index, std::string_view type, const std::string& kept) {
    if (index < 0 || residues_[static_cast<std::size_t>(index)].name != kept) return;
    std::string key = std::to_string(index) + ' ';
    key += type;
    if (!typesNotReadSeen_.insert(std::move(key)).second) return;
    typesNotRead_.emplace_back(index, std::string(type));
}

void ChainRecords::warnReading(const std::string& label) const {
    // Numbers held by residues in a row, once per run, runs of residues of
    // the chain only: a ligand that shares its residue's number is
    // passed over anyway.
    std::vector<std::string> shared;
    int longest = 0;
    for (int k = 0; k < residueCount(); ++k) {
        const Residue& residue = residues_[static_cast<std::size_t>(k)];
        if (residue.placeInRun == 0 || !inChain(k)) continue;
        longest = std::max(longest, residue.placeInRun + 1);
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
    // Once per residue of the chain, with every type not read there, in the
    // order the residues first had one.
    std::vector<std::pair<int, std::string>> perResidue;
    std::unordered_map<int, std::size_t> slot;
    for (const auto& entry : typesNotRead_) {
        if (!inChain(entry.first)) continue;
        const auto found = slot.emplace(entry.first, perResidue.size());
        if (found.second) perResidue.emplace_back(entry.first, entry.second);
        else perResidue[found.first->second].second += ", " + entry.second;
    }
    if (perResidue.empty()) return;
    std::ostringstream types;
    for (std::size_t k = 0; k < perResidue.size(); ++k) {
        const Residue& residue = residues_[static_cast<std::size_t>(perResidue[k].first)];
        types << (k ? ", " : "")
              << residueLabel(residue.name, std::to_string(residue.number), residue.insertion, residue.chain)
              << " (not read: " << perResidue[k].second << ")";
    }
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

ChainRecords::Residue::State ChainRecords::stateOf(const Residue& residue) {
    if (residue.laterType) return Residue::PassedOver;
    if (residue.atomRecords && (residue.hasCA || residue.aminoAcid)) return Residue::InChain;
    if (!residue.atomRecords && residue.hasN() && residue.hasCA && residue.hasC()) return Residue::Pending;
    return Residue::PassedOver;
}

void ChainRecords::settle(int index) {
    Residue& residue = residues_[static_cast<std::size_t>(index)];
    const unsigned char chain = static_cast<unsigned char>(residue.chain);
    const bool samePendingChain = !pending_.empty() && pendingChain_ == residue.chain;
    if (!pending_.empty() && !samePendingChain) settlePending(false);
    residue.state = stateOf(residue);
    if (residue.state != Residue::PassedOver) lastOfChain_ = index;
    if (residue.state == Residue::InChain) {
        // It confirms the HETATM residues before it of its chain.
        settlePending(true);
        closed_[chain] = false;
        return;
    }
    if (residue.state == Residue::Pending) {
        if (pending_.empty()) {
            pendingChain_ = residue.chain;
            pendingDirect_ = true;
            pendingAfterTer_ = closed_[chain];
        }
        pending_.push_back(index);
        return;
    }
    // A water or a ligand between them and the TER: the TER no longer
    // follows them directly.  A C-terminal cap (N, no CA) does not count.
    if (!pending_.empty() && !(residue.hasN() && !residue.hasCA)) pendingDirect_ = false;
}
