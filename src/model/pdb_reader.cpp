#include "pdb_reader.h"

#include <BALL/COMMON/exception.h>
#include <BALL/FORMAT/PDBFile.h>
#include <BALL/KERNEL/PDBAtom.h>
#include <BALL/KERNEL/chain.h>
#include <BALL/KERNEL/protein.h>
#include <BALL/KERNEL/residue.h>
#include <BALL/MATHS/vector3.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <exception>

#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>
#include <unordered_map>

#include "chain_records.h"
#include "pdb_records.h"
#include "text_lines.h"
#include "tokenizer.h"

namespace {

// Width of an ATOM/HETATM record: BALL reads its fields by column.
constexpr std::size_t kRecordWidth = 80;

// What the chain rule says of a residue BALL made: whether it belongs to
// the chain, its insertion code as the file writes it, and its place in a
// run of residues under one number (ChainRecords::Residue).
struct ChainVerdict {
    bool inChain = false;
    char insertion = ' ';
    int placeInRun = 0;
};

// The PDB reader through which BALL reads every decoy.
//
// Records reach BALL padded with blanks to their full width, with bytes
// that are not printable ASCII in their columns turned into blanks.  BALL
// reads the fields of a record that ends early (`ATOM      1  CA  ALA`, no
// chain or number) or holds a NUL in the chain column without checking,
// follows a null chain and crashes the process; a tab in the insertion-code
// column throws.  A record that BALL still cannot read is skipped with a
// warning instead of ending the reading of the file, as BALL would.
//
// Which residues BALL makes belong to the chain is decided by the rule
// every reader shares (ChainRecords, chain_records.h), fed each record of
// the model as BALL reaches it; each residue BALL makes is known by the
// index the rule gave its records (chainResidues).  Records reach BALL as
// the rule read them: with the standard names where a preparation program
// wrote its own (ChainRecords::next), and none of the hydrogens the rule
// takes for no residue's.  BALL makes one residue of records in a row of one
// name, chain, number and insertion code: where the rule reads two or more
// residues in a row under one key (insertion codes lost), the records of
// the second and later ones reach BALL with an insertion code that differs
// from the residue before's (punctuation marks, which files do not use as
// codes, in turn: a run of any length), and each residue is stored under
// the code the file gives.
//
// BALL keeps only atoms whose alternate location is blank or 'A'.  A
// residue whose atoms carry only 'B'/'C' alternates would lose its CA.  The
// records the rule reads (the first alternate of each atom, of the first
// residue type at a position) are passed on as if they had no alternate
// location, and the others are not given to BALL.
//
// BALL reads only the records of the file's first model (FirstModelFilter,
// as the "simple" reader reads it): the filter sees every record that can
// start or end a model or is an atom, in file order, and BALL never sees a
// MODEL, ENDMDL or END record.  BALL on its own reads the model whose MODEL
// record carries serial 1 in columns 11-14, so that `MODEL  1` as
// prediction servers write it would drop every atom; it merges the atoms
// before a `MODEL 2` block with that block, models separated by ENDMDL
// alone, and files concatenated after END; and it does not recognise
// `MODEL1`.  The atom records after the first model are passed over without
// being parsed.
//
// A coordinate field that is not a number (blank, "********" as writers
// print an overflow, cut short by the end of the line) BALL reads as 0,
// which would put the atom at the origin without a word.  Such a field is made
// NaN (takePosition), so that the atom is absent with the warning of a
// non-finite coordinate.
class DecoyPDBFile : public BALL::PDBFile {
public:
    // BALL reads the fields of a short record (`MTRIX3` alone) past the end
    // of the line, from whatever its line buffer held before: cleared
    // first, the buffer holds the file's own earlier lines or zeros, and
    // such a file reads the same in every run (left as it is, the file
    // reads as empty or not as the memory the reader is given happens to
    // hold).
    DecoyPDBFile(const std::string& path, const std::string& label) : BALL::PDBFile(path), path_(label) {
        std::memset(getRecordString(), 0, BALL::PDB::SIZE_OF_PDB_LINE_BUFFER);
    }

    bool parseRecordATOM(const char* line, BALL::Size size) override {
        if (!atomInFirstModel(line, size)) return true;
        std::string record = paddedRecord(line, size);
        recordResidue_ = chain_.next(record);
        if (recordResidue_ < 0) return true;
        held_ = std::string_view(record.data(), recordText(line, size).size());
        const bool ok = BALL::PDBFile::parseRecordATOM(record.c_str(), record.size() + 1);
        held_ = std::string_view();
        return parsed(ok, "ATOM");
    }

    // BALL reads a HETATM record through the (virtual) reading of an ATOM
    // record, then marks the residue and atom it read last, without
    // looking whether the record was read at all (a HETATM record it cannot
    // parse, first in the file, leaves it no residue to mark), and the
    // virtual call would bring the record to parseRecordATOM above, and to
    // the chain rule, a second time.  So the record is read here as an ATOM
    // record, once, and marked as BALL marks it when it was read.
    bool parseRecordHETATM(const char* line, BALL::Size size) override {
        if (!atomInFirstModel(line, size)) return true;
        std::string record = paddedRecord(line, size);
        recordResidue_ = chain_.next(record);
        if (recordResidue_ < 0) return true;
        held_ = std::string_view(record.data(), recordText(line, size).size());
        const bool ok = BALL::PDBFile::parseRecordATOM(record.c_str(), record.size() + 1);
        held_ = std::string_view();
        if (ok && current_residue_ != nullptr && current_PDB_atom_ != nullptr) markHetatm();
        return parsed(ok, "HETATM");
    }

    // TER closes a chain for the chain rule, and for BALL.
    bool parseRecordTER(const char* line, BALL::Size size) override {
        return !inFirstModel(line, size) || BALL::PDBFile::parseRecordTER(line, size);
    }

    bool parseRecordMODEL(const char* line, BALL::Size size) override { return modelRecord(line, size); }
    bool parseRecordENDMDL(const char* line, BALL::Size size) override { return modelRecord(line, size); }
    bool parseRecordEND(const char* line, BALL::Size size) override { return modelRecord(line, size); }

    // `MODEL` alone or followed by a tab or by digits, `END` alone: BALL
    // recognises a record by its first six columns.
    bool readUnknownRecord(const char* line) override {
        return !inFirstModel(line, std::strlen(line)) || BALL::PDBFile::readUnknownRecord(line);
    }
    bool readInvalidRecord(const char* line) override {
        return !inFirstModel(line, std::strlen(line)) || BALL::PDBFile::readInvalidRecord(line);
    }

    // ATOM and HETATM records read, and those of them outside the first
    // model.
    long atomRecords() const { return atomRecords_; }
    long atomRecordsOutsideModel() const { return outsideModel_; }

    // Bonds are not read: nothing here uses them, and BALL ends the reading
    // of the file, without a word, at a CONECT record it cannot parse
    // (`CONECT` alone, or one with a field that is no number).
    bool parseRecordCONECT(const char*, BALL::Size) override { return true; }

    bool interpretRecord(const BALL::PDB::RecordATOM& record) override {
        BALL::PDB::RecordATOM copy = record;
        copy.alternate_location_indicator = ' ';
        takePosition(copy);
        separateRun(copy);
        return noteResidue(BALL::PDBFile::interpretRecord(copy));
    }

    bool interpretRecord(const BALL::PDB::RecordHETATM& record) override {
        BALL::PDB::RecordHETATM copy = record;
        copy.alternate_location_indicator = ' ';
        takePosition(copy);
        separateRun(copy);
        return noteResidue(BALL::PDBFile::interpretRecord(copy));
    }

    // After the reading: the residues BALL made, in the order it made
    // them, each with what the chain rule knows of it.
    std::vector<std::pair<const BALL::Residue*, ChainVerdict>> chainResidues() {
        chain_.finish();
        std::vector<std::pair<const BALL::Residue*, ChainVerdict>> residues;
        residues.reserve(residueIndex_.size());
        for (const auto& entry : residueIndex_) {
            const ChainRecords::Residue& residue = chain_.residue(entry.second);
            residues.emplace_back(entry.first,
                                  ChainVerdict{chain_.inChain(entry.second), residue.insertion, residue.placeInRun});
        }
        return residues;
    }

    // The chain rule's warnings of the file (chain_records.h), once it is read.
    void warnReading() const { chain_.warnReading(path_); }

    // Secondary-structure records are not read: nothing here uses them, and
    // BALL leaks the objects it makes for helices and sheets whose residues
    // it then cannot find (a fuzzed decoy: HELIX and SHEET records over
    // mangled atom records).
    bool interpretRecord(const BALL::PDB::RecordHELIX&) override { return true; }
    bool interpretRecord(const BALL::PDB::RecordSHEET&) override { return true; }
    bool interpretRecord(const BALL::PDB::RecordTURN&) override { return true; }

private:
    // The record as the file holds it: `line` holds `size` bytes as BALL
    // read them, the line, then (unless it filled BALL's buffer) a
    // terminating NUL; a CR before the line end is dropped, as every text
    // reader here drops it.
    static std::string_view recordText(const char* line, BALL::Size size) {
        std::size_t length = size;
        if (length > 0 && line[length - 1] == '\0') --length;
        if (length > 0 && line[length - 1] == '\r') --length;
        return std::string_view(line, length);
    }

    // True when the record is one of the first model for BALL to read.  The
    // chain rule sees it too (a TER record, whatever BALL takes it for).
    bool inFirstModel(const char* line, BALL::Size size) {
        const std::string_view record = recordText(line, size);
        const bool atom = isAtomRecord(record);
        atomRecords_ += atom;
        if (!pastModel_) {
            const FirstModelFilter::Verdict verdict = model_.next(record);
            if (verdict == FirstModelFilter::Inside) {
                std::string text(record);
                chain_.next(text);
                return true;
            }
            pastModel_ = verdict == FirstModelFilter::Stop;
        }
        outsideModel_ += atom;
        return false;
    }

    // The same for an ATOM or HETATM record, as BALL tells them: one the
    // filter always takes in while the first model lasts.
    bool atomInFirstModel(const char* line, BALL::Size size) {
        ++atomRecords_;
        if (pastModel_) {
            ++outsideModel_;
            return false;
        }
        model_.next(recordText(line, size));
        return true;
    }

    bool modelRecord(const char* line, BALL::Size size) {
        inFirstModel(line, size);
        return true;
    }

    // The record as BALL is given it, padded to its full width; the chain
    // rule then writes a preparation program's names in it as the standard
    // ones (ChainRecords::next).  The part of it that the line holds
    // (without the blanks that pad it) is `held_`, for takePosition.
    static std::string paddedRecord(const char* line, BALL::Size size) {
        const std::string_view read = recordText(line, size);
        std::string record(read);
        if (record.size() < kRecordWidth) record.resize(kRecordWidth, ' ');
        // Written as a select over every column, so that the compiler does
        // it many columns at a time: every record of every decoy passes here.
        char* text = &record[0];
        for (std::size_t i = 0; i < kRecordWidth; ++i) {
            const unsigned char c = static_cast<unsigned char>(text[i]);
            text[i] = c - 0x20u <= 0x5eu ? static_cast<char>(c) : ' ';
        }
        return record;
    }

    // BALL stops reading the file at a record it reports as unreadable.
    bool parsed(bool ok, const char* kind) {
        if (!ok)
            std::cerr << "WARNING: " << path_ << ": line " << getRecordNumber() + 1 << ": " << kind
                      << " record cannot be read; skipped" << std::endl;
        return true;
    }

    // The second, third, ... residue in a row under one key gets an
    // insertion code for BALL that differs from that of the residue before,
    // so that BALL makes it a residue of its own even when its name is that
    // of the residue before (BALL would otherwise add its atoms to that
    // residue, where the first atom of a name wins).  BALL compares a
    // record with the residue it is reading only, and takes printable codes
    // only: punctuation marks, which files do not use as codes, taken in
    // turn, so that a run of any length is read residue by residue.
    template <typename Record>
    void separateRun(Record& record) const {
        static constexpr char kCodes[] = "~}|{`^]\\[@?>=<;:/.-,+*)('&%$#\"!";
        static constexpr int kCount = static_cast<int>(sizeof kCodes) - 1;
        const int place = recordResidue_ >= 0 ? chain_.residue(recordResidue_).placeInRun : 0;
        if (place > 0) record.residue.insertion_code = kCodes[(place - 1) % kCount];
    }

    // BALL's marks of a HETATM record's residue and atom (nothing here
    // reads them; BALL's mark of waters, which no chain holds, is left out).
    void markHetatm() {
        current_residue_->clearProperty(BALL::Residue::PROPERTY__AMINO_ACID);
        current_residue_->setProperty(BALL::Residue::PROPERTY__NON_STANDARD);
        current_PDB_atom_->setProperty(BALL::PDBAtom::PROPERTY__HETATM);
    }

    // The residue BALL put the atom in is known by the chain rule's index
    // of its record.
    bool noteResidue(bool ok) {
        if (current_residue_ != lastResidue_) {
            residueIndex_.emplace_back(current_residue_, recordResidue_);
            lastResidue_ = current_residue_;
        }
        return ok;
    }

    // A coordinate field reading "nan" or "inf" reaches BALL's position as
    // is, and "1e300" becomes an infinity there (the record holds it, the
    // single-precision position does not); "1.0e30" stays finite but too
    // large for the geometry (isUsablePosition).  A field that is not a
    // number BALL reads as 0: it is made NaN here, told from the line the
    // record was read from.  The atom still goes to BALL, so that its
    // residue is known to have had a CA, and is left out when the residue
    // is taken (keptAtomsOf); only here is its line known, so the warning is
    // given here.  Only the atoms the reader reads matter (and are looked
    // at): those of the kept names, and C-terminal oxygens under
    // force-field names (isReadAtomName).
    template <typename Record>
    void takePosition(Record& record) {
        std::string atom(record.atom_name);
        trim(atom);
        const bool aminoAcid = recordResidue_ >= 0 && chain_.residue(recordResidue_).aminoAcid;
        if (!isReadAtomName(atom, aminoAcid, &isKeptAtomName)) return;
        auto& v = record.orthogonal_vector;
        if (!held_.empty())
            for (int k = 0; k < 3; ++k)
                if (!coordinateIsNumber(held_, 31 + 8 * k)) v[k] = std::numeric_limits<BALL::PDB::Real>::quiet_NaN();
        const BALL::Vector3 position(v[0], v[1], v[2]);
        if (isUsablePosition(position.x, position.y, position.z)) return;
        std::string residue(record.residue.name);
        trim(residue);
        warnUnusableAtom(path_, getRecordNumber() + 1, atom,
                         ::residueLabel(residue, std::to_string(record.residue.sequence_number),
                                      record.residue.insertion_code, record.residue.chain_ID),
                         position.x, position.y, position.z);
    }

    std::string path_;        // the decoy as messages name it
    std::string_view held_;  // the ATOM or HETATM record BALL is parsing
    FirstModelFilter model_;
    bool pastModel_ = false;
    long atomRecords_ = 0;
    long outsideModel_ = 0;
    ChainRecords chain_;
    int recordResidue_ = -1;  // the chain rule's index of the record BALL is reading
    const BALL::Residue* lastResidue_ = nullptr;
    // The residues BALL made, in the order it made them, with the chain
    // rule's index of their records.
    std::vector<std::pair<const BALL::Residue*, int>> residueIndex_;
};

}  // namespace

bool isKeptAtomName(const std::string& name) {
    return name == "N" || name == "O" || name == "CA" || name == "CB" || name == "C" ||
           name == "NH" || name == "HN";
}

int parseResidueNumber(const std::string& id) { return parseIntPrefix(id); }

bool refuseNonDecoyFile(const std::string& path, const std::string& label) {
    if (isDirectory(path)) {
        std::cerr << "ERROR: " << label << ": is a directory, not a decoy file" << std::endl;
        return true;
    }
    switch (contentOf(path)) {
        case FileContent::Text:
            return false;
        case FileContent::Gzip:
            std::cerr << "ERROR: " << label << ": the file is gzip-compressed; compressed decoys are not read "
                      << "(decompress it first, with gunzip)" << std::endl;
            return true;
        case FileContent::Binary:
            std::cerr << "ERROR: " << label << ": the file is binary (MMTF, BinaryCIF or other binary data), "
                      << "not PDB text; convert it to PDB format first" << std::endl;
            return true;
        case FileContent::MmCif:
            std::cerr << "ERROR: " << label << ": the file is mmCIF, not PDB format; convert it first "
                      << "(gemmi convert --to pdb model.cif model.pdb)" << std::endl;
            return true;
    }
    return false;
}

bool isUsablePosition(double x, double y, double z) {
    // A NaN fails the comparison too.
    return std::fabs(x) < kCoordinateLimit && std::fabs(y) < kCoordinateLimit && std::fabs(z) < kCoordinateLimit;
}

void warnUnusableAtom(const std::string& path, long line, const std::string& atom, const std::string& residue,
                      double x, double y, double z) {
    const bool finite = std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
    std::cerr << "WARNING: " << path << ": line " << line << ": atom " << atom << " of residue " << residue
              << (finite ? " has a coordinate of magnitude 100000 or more" : " has a non-finite coordinate")
              << "; treated as absent" << std::endl;
}

namespace {

// The residue as the reader keeps it: its name, type, `number` (parsed
// once, by the caller), the insertion code and place in a run the chain
// rule gives it (`known`), its position `seq` among the stored residues, and the atoms of the kept names in file order (a
// C-terminal oxygen under a force-field name as O: addReadAtom), but for
// those with an unusable coordinate (`lostCA` tells whether a CA was one of
// them).
RESIDUE keptAtomsOf(const BALL::Residue& source, const std::string& name, int number, const ChainVerdict& known,
                    int seq, bool& lostCA) {
    RESIDUE residue;
    residue.name = name;
    residue.name_idx = residueTypeIndex(name);
    residue.seq = seq;
    residue.number = number;
    residue.insertion = known.insertion == '\0' ? ' ' : known.insertion;
    residue.placeInRun = known.placeInRun;
    const bool aminoAcid = isAminoAcidName(name);
    MappedOxygens mapped;
    lostCA = false;
    for (BALL::AtomConstIterator ai = source.beginAtom(); +ai; ++ai) {
        const std::string atomName = ai->getName();
        if (!isReadAtomName(atomName, aminoAcid, &isKeptAtomName)) continue;
        ATOM atom(atomName, seq);
        const BALL::Vector3& pos = ai->getPosition();
        // One NaN atom would make its residue's bounding sphere NaN in
        // dDFIRE, and drop every pair with the residue's other atoms too.
        if (!isUsablePosition(pos.x, pos.y, pos.z)) {
            if (atomName == "CA") lostCA = true;
            continue;
        }
        atom.x = pos.x;
        atom.y = pos.y;
        atom.z = pos.z;
        addReadAtom(residue, std::move(atom), aminoAcid, mapped, &isKeptAtomName);
    }
    return residue;
}

// "ALA 30A of chain B", with the insertion code the file gives.
std::string residueLabel(const BALL::Residue& residue, char insertion) {
    const BALL::Chain* chain = residue.getChain();
    const char chainID = chain && !chain->getName().empty() ? chain->getName()[0] : ' ';
    return ::residueLabel(residue.getName(), residue.getID(), insertion, chainID);
}

// BALL writes some of its complaints to standard output: an unknown space
// group in a CRYST1 record ("Space Group "Q 99 99 99 " unknown") landed
// between the result lines that scripts parse.  For its lifetime, whatever
// goes to std::cout (BALL's Log writes there too) is collected, and then
// passed on to standard error, one warning naming the file per line.
class BallOutputToStderr {
public:
    explicit BallOutputToStderr(const std::string& path)
        : path_(path), saved_(std::cout.rdbuf(collected_.rdbuf())) {}
    ~BallOutputToStderr() {
        std::cout.rdbuf(saved_);
        std::istringstream lines(collected_.str());
        std::string line;
        while (std::getline(lines, line))
            if (!line.empty()) std::cerr << "WARNING: " << path_ << ": BALL: " << line << std::endl;
    }
    BallOutputToStderr(const BallOutputToStderr&) = delete;
    BallOutputToStderr& operator=(const BallOutputToStderr&) = delete;

private:
    std::string path_;
    std::ostringstream collected_;
    std::streambuf* saved_;
};

// What the reader saw of the file's atom records, for the message that
// says why no residue was kept.
struct AtomRecordCounts {
    long read = 0;          // ATOM and HETATM records
    long outsideModel = 0;  // of them, outside the model read
};

// BALL loses a last line that has no line end (a CA trace of 40 residues
// would read as 39).  True when the file's last byte is a line end (or the file is
// empty); the stream is left at its start.
bool endsWithLineEnd(std::streambuf& file) {
    const bool empty = file.pubseekoff(0, std::ios::end, std::ios::in) <= 0;
    bool ended = empty;
    if (!empty && file.pubseekoff(-1, std::ios::end, std::ios::in) >= 0) ended = file.sgetc() == '\n';
    file.pubseekpos(0, std::ios::in);
    return ended;
}

// What the chain rule knows of each residue BALL made.  The residues are
// asked for in the protein's order, which is the order BALL made them in:
// the answer is then the next entry, and a map serves any other order.
class ChainMembership {
public:
    void assign(std::vector<std::pair<const BALL::Residue*, ChainVerdict>> entries) { entries_ = std::move(entries); }

    ChainVerdict of(const BALL::Residue* residue) {
        if (next_ < entries_.size() && entries_[next_].first == residue) return entries_[next_++].second;
        if (byResidue_.empty())
            for (const auto& entry : entries_) byResidue_.emplace(entry.first, entry.second);  // the first wins
        const auto found = byResidue_.find(residue);
        return found != byResidue_.end() ? found->second : ChainVerdict();
    }

private:
    std::vector<std::pair<const BALL::Residue*, ChainVerdict>> entries_;
    std::size_t next_ = 0;
    std::unordered_map<const BALL::Residue*, ChainVerdict> byResidue_;
};

// Reads the file into `protein`; `inChain` tells which residues of the
// protein belong to the chain.  False (with one message naming the file) when
// the file cannot be opened or BALL gives up on it: an exception in one
// decoy must not end a run over thousands.
bool readWithBall(const std::string& path, const std::string& label, BALL::Protein& protein,
                  AtomRecordCounts& counts, ChainMembership& inChain) {
    // Outside the try: when BALL throws (IndexOverflow at a bare
    // "MTRIX1   2"), the message names the line of the record it was
    // reading, so that the user need not search the file for it.
    // Declared first, so that it outlives the file that reads from it.
    std::stringbuf ended(std::ios::in);
    std::unique_ptr<DecoyPDBFile> file;
    const auto where = [&file]() {
        return file ? "line " + std::to_string(file->getRecordNumber() + 1) + ": " : std::string();
    };
    try {
        const BallOutputToStderr quiet(label);
        file.reset(new DecoyPDBFile(path, label));
        // A file whose last line has no line end is read from its text
        // with one added (rare: most files end with a line end, or END).
        if (!endsWithLineEnd(*file->rdbuf())) {
            std::ostringstream text;
            text << file->rdbuf() << '\n';
            ended.str(text.str());
            static_cast<std::ios&>(*file).rdbuf(&ended);
        }
        *file >> protein;
        // BALL reads lines into a fixed buffer: at a longer line it stops
        // reading, without a word, and the atoms after it are lost.
        if (file->fail() && !file->eof())
            std::cerr << "WARNING: " << label << ": line " << file->getRecordNumber() + 1
                      << " is longer than BALL reads; nothing after it was read" << std::endl;
        counts.read = file->atomRecords();
        counts.outsideModel = file->atomRecordsOutsideModel();
        inChain.assign(file->chainResidues());
        file->warnReading();
        file->close();
        return true;
    } catch (BALL::Exception::FileNotFound&) {
        std::cerr << "Can not find protein file " << label << std::endl;
    } catch (BALL::Exception::GeneralException& e) {
        std::cerr << "ERROR: " << label << ": " << where() << "BALL cannot read this file: " << e.getName() << ": "
                  << e.getMessage() << std::endl;
    } catch (std::exception& e) {
        std::cerr << "ERROR: " << label << ": " << where() << "BALL cannot read this file: " << e.what() << std::endl;
    }
    return false;
}

// Why a file whose residues BALL delivered leaves nothing to keep: the
// residues passed over before the first kept one (ResiduesWithoutCA), or
// why BALL delivered none.
class NothingKept {
public:
    // A residue passed over: one outside the chain, or one of the chain
    // without a (usable) CA.
    void passed(const BALL::Residue& residue, bool lostCA) {
        residues_.passed(residue.getName(), lostCA);
        for (BALL::AtomConstIterator ai = residue.beginAtom(); +ai; ++ai) residues_.atom(ai->getName());
    }

    std::string why(long atomRecords, long outsideModel) const {
        if (residues_.count() > 0) return residues_.why();
        const std::string records = countOf(atomRecords, "ATOM or HETATM record", "ATOM and HETATM records");
        if (atomRecords == 0) return "the file holds no ATOM or HETATM record";
        if (outsideModel == atomRecords)
            return "its " + records + (atomRecords == 1 ? " lies" : " all lie") + " outside the first model";
        return "BALL made no residue of its " + records;
    }

private:
    ResiduesWithoutCA residues_;
};

}  // namespace

void ResiduesWithoutCA::passed(const std::string& residueName, bool lostCA) {
    ++residues_;
    lostCA_ = lostCA_ || lostCA;
    if (std::find(names_.begin(), names_.end(), residueName) == names_.end()) names_.push_back(residueName);
}

bool isCAInOtherCase(const std::string& atomName) {
    return atomName.size() == 2 && atomName != "CA" && std::toupper(static_cast<unsigned char>(atomName[0])) == 'C' &&
           std::toupper(static_cast<unsigned char>(atomName[1])) == 'A';
}

void ResiduesWithoutCA::atom(const std::string& atomName) {
    if (atomName == "CA") heldCA_ = true;
    if (caseVariant_.empty() && isCAInOtherCase(atomName)) caseVariant_ = atomName;
}

std::string ResiduesWithoutCA::why() const {
    std::ostringstream out;
    if (!caseVariant_.empty()) {
        out << "no atom is named \"CA\" (atom names are read as written: \"" << caseVariant_
            << "\" is not \"CA\"); " << residueSummary();
    } else if (lostCA_) {
        out << "no CA atom has a usable coordinate; " << residueSummary();
    } else if (heldCA_) {
        out << "no residue with a CA belongs to a protein chain (residues of HETATM records only count "
            << "inside a chain of ATOM records); " << residueSummary();
    } else {
        out << "no residue has an atom named \"CA\" (a nucleic acid, ligands or waters only?); "
            << residueSummary();
    }
    return out.str();
}

std::string ResiduesWithoutCA::residueSummary() const {
    static constexpr std::size_t kMaxNames = 6;
    std::string summary = countOf(residues_, "residue") + " read: ";
    for (std::size_t i = 0; i < names_.size() && i < kMaxNames; ++i)
        summary += (i ? ", " : "") + (names_[i].empty() ? std::string("\"\"") : names_[i]);
    if (names_.size() > kMaxNames) summary += ", ...";
    return summary;
}

void warnNothingKept(const std::string& label, const std::string& why) {
    std::cerr << "WARNING: " << label << ": no residue kept: " << why << std::endl;
}

namespace {

// Stores residues by number: residue r at index r - 1, with empty
// placeholders before the first stored residue (as if residue 0 had been
// stored) and in numbering gaps.
class NumberedResidues {
public:
    explicit NumberedResidues(std::vector<RESIDUE>& residues) : residues_(residues) {}

    // False (nothing stored) when the placeholders before the residue would
    // pass kMaxPlaceholders.
    bool store(RESIDUE residue, int number) {
        const long long gap = static_cast<long long>(number) - previous_ - 1;
        if (gap > 0) {
            placeholders_ += gap;
            if (placeholders_ > kMaxPlaceholders) return false;
            residues_.resize(residues_.size() + static_cast<std::size_t>(gap));
        }
        residues_.push_back(std::move(residue));
        ++stored_;
        previous_ = number;
        return true;
    }
    int stored() const { return stored_; }

private:
    std::vector<RESIDUE>& residues_;
    long long previous_ = 0;
    long long placeholders_ = 0;
    int stored_ = 0;
};

}  // namespace

int GetConformation(const std::string& path, std::vector<RESIDUE>& residues, const std::string& name) {
    residues.clear();
    const std::string& label = name.empty() ? path : name;
    if (refuseNonDecoyFile(path, label)) return -1;
    BALL::Protein protein;
    AtomRecordCounts counts;
    ChainMembership inChain;
    if (!readWithBall(path, label, protein, counts, inChain)) return -1;

    std::cerr << "protein data read with " << protein.countChains() << " chains; "
              << protein.countResidues() << " residues; " << protein.countPDBAtoms() << " atoms"
              << std::endl;

    // The number returned when nothing is stored: that of the first residue
    // delivered (0 for none).  The caller skips an empty structure anyway.
    BALL::ResidueConstIterator it = protein.beginResidue();
    int first = +it ? parseResidueNumber(it->getID()) : 0;
    NumberedResidues store(residues);
    NothingKept nothingKept;
    for (; +it; ++it) {
        // Waters, ions, caps and ligands are passed over, and the chain
        // goes on after them (chain_records.h).
        const ChainVerdict known = inChain.of(&*it);
        const int stored = store.stored();
        if (!known.inChain) {
            if (stored == 0) nothingKept.passed(*it, false);
            continue;
        }
        const int number = parseResidueNumber(it->getID());
        bool lostCA = false;
        RESIDUE residue = keptAtomsOf(*it, standardResidueName(it->getName()), number, known, stored, lostCA);
        // A residue of the chain without CA (none in the file, or one whose
        // coordinate is not usable, warned about as it was read) is read as
        // missing from the file: the next one fills its number with a
        // placeholder, and the rest of the decoy is read.
        if (!residue.hasAtom("CA")) {
            if (stored == 0) nothingKept.passed(*it, lostCA);
            continue;
        }
        if (stored == 0) first = number;
        if (!store.store(std::move(residue), number)) {
            std::cerr << "ERROR: " << label << ": residue " << residueLabel(*it, known.insertion)
                      << " would bring the empty placeholders for numbering gaps past " << kMaxPlaceholders
                      << "; decoy skipped" << std::endl;
            residues.clear();
            return -1;
        }
    }

    if (store.stored() == 0) warnNothingKept(label, nothingKept.why(counts.read, counts.outsideModel));
    warnResiduesOfNoKnownType(label, residues);
    std::cerr << "getConformation done." << std::endl;
    return first;
}
