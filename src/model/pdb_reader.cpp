#include "pdb_reader.h"

#include <BALL/COMMON/exception.h>
#include <BALL/FORMAT/PDBFile.h>
#include <BALL/KERNEL/PDBAtom.h>
#include <BALL/KERNEL/chain.h>
#include <BALL/KERNEL/protein.h>
#include <BALL/KERNEL/residue.h>
#include <BALL/MATHS/vector3.h>

#include <cmath>
#include <exception>

#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <tuple>

#include "text_lines.h"
#include "tokenizer.h"

namespace {

// Width of an ATOM/HETATM record: BALL reads its fields by column.
constexpr std::size_t kRecordWidth = 80;

// Residue as the messages name it: "ALA 30", "ALA 30A of chain B".
std::string residueLabel(const std::string& name, const std::string& number, char insertion, char chain) {
    std::string label = name + " " + number;
    if (insertion != ' ' && insertion != '\0') label += insertion;
    if (chain != ' ' && chain != '\0') label += std::string(" of chain ") + chain;
    return label;
}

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
// BALL keeps only atoms whose alternate location is blank or 'A'.  A
// residue whose atoms carry only 'B'/'C' alternates would lose its CA and
// the reader would stop there, dropping the rest of the decoy.  This reader
// keeps the first alternate present for each atom instead: later
// alternates of an atom already seen are skipped, the first one is passed
// on as if it had no alternate location.
class DecoyPDBFile : public BALL::PDBFile {
public:
    explicit DecoyPDBFile(const std::string& path) : BALL::PDBFile(path), path_(path) {}

    bool parseRecordATOM(const char* line, BALL::Size size) override {
        const std::string record = paddedRecord(line, size);
        return parsed(BALL::PDBFile::parseRecordATOM(record.c_str(), record.size() + 1), "ATOM");
    }

    bool parseRecordHETATM(const char* line, BALL::Size size) override {
        const std::string record = paddedRecord(line, size);
        return parsed(BALL::PDBFile::parseRecordHETATM(record.c_str(), record.size() + 1), "HETATM");
    }

    bool interpretRecord(const BALL::PDB::RecordATOM& record) override {
        BALL::PDB::RecordATOM copy = record;
        if (!acceptAlternate(copy.alternate_location_indicator, copy.residue, copy.atom_name))
            return true;
        warnIfNotFinite(copy);
        return BALL::PDBFile::interpretRecord(copy);
    }

    bool interpretRecord(const BALL::PDB::RecordHETATM& record) override {
        BALL::PDB::RecordHETATM copy = record;
        if (!acceptAlternate(copy.alternate_location_indicator, copy.residue, copy.atom_name))
            return true;
        warnIfNotFinite(copy);
        return BALL::PDBFile::interpretRecord(copy);
    }

    // Secondary-structure records are not read: nothing here uses them, and
    // BALL leaks the objects it makes for helices and sheets whose residues
    // it then cannot find (a fuzzed decoy: HELIX and SHEET records over
    // mangled atom records).
    bool interpretRecord(const BALL::PDB::RecordHELIX&) override { return true; }
    bool interpretRecord(const BALL::PDB::RecordSHEET&) override { return true; }
    bool interpretRecord(const BALL::PDB::RecordTURN&) override { return true; }

private:
    // `line` holds `size` bytes as BALL read them: the line, then (unless it
    // filled BALL's buffer) a terminating NUL.
    static std::string paddedRecord(const char* line, BALL::Size size) {
        std::size_t length = size;
        if (length > 0 && line[length - 1] == '\0') --length;
        std::string record(line, length);
        if (record.size() < kRecordWidth) record.resize(kRecordWidth, ' ');
        for (std::size_t i = 0; i < kRecordWidth; ++i)
            if (record[i] < ' ' || record[i] > '~') record[i] = ' ';
        return record;
    }

    // BALL stops reading the file at a record it reports as unreadable.
    bool parsed(bool ok, const char* kind) {
        if (!ok)
            std::cerr << "WARNING: " << path_ << ": line " << getRecordNumber() + 1 << ": " << kind
                      << " record cannot be read; skipped" << std::endl;
        return true;
    }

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

    // A coordinate field reading "nan" or "inf" reaches BALL's position as
    // is, and "1e300" becomes an infinity there (the record holds it, the
    // single-precision position does not); "1.0e30" stays finite but too
    // large for the geometry (isUsablePosition).  The atom still goes to BALL, so
    // that its residue is known to have had a CA, and is left out when the
    // residue is taken (keptAtomsOf); only here is its line known, so the
    // warning is given here.
    template <typename Record>
    void warnIfNotFinite(const Record& record) {
        std::string atom(record.atom_name);
        trim(atom);
        const auto& v = record.orthogonal_vector;
        const BALL::Vector3 position(v[0], v[1], v[2]);
        if (!isKeptAtomName(atom) || isUsablePosition(position.x, position.y, position.z)) return;
        std::string residue(record.residue.name);
        trim(residue);
        warnUnusableAtom(path_, getRecordNumber() + 1, atom,
                         residueLabel(residue, std::to_string(record.residue.sequence_number),
                                      record.residue.insertion_code, record.residue.chain_ID),
                         position.x, position.y, position.z);
    }

    std::string path_;
    std::map<std::tuple<char, int, char>, std::string> firstVariant_;
    std::set<std::tuple<char, int, char, std::string>> seen_;
};

}  // namespace

bool isKeptAtomName(const std::string& name) {
    return name == "N" || name == "O" || name == "CA" || name == "CB" || name == "C" ||
           name == "NH" || name == "HN";
}

int parseResidueNumber(const std::string& id) { return parseIntPrefix(id); }

bool refuseDirectory(const std::string& path) {
    if (!isDirectory(path)) return false;
    std::cerr << "ERROR: " << path << ": is a directory, not a decoy file" << std::endl;
    return true;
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

// The residue as the reader keeps it: its name, type and position `seq`
// among the stored residues, and the atoms of the kept names in file order,
// but for those with an unusable coordinate (`lostCA` tells whether a CA
// was one of them).
RESIDUE keptAtomsOf(const BALL::Residue& source, const std::string& name, int seq, bool& lostCA) {
    RESIDUE residue;
    residue.name = name;
    residue.name_idx = residueTypeIndex(name);
    residue.seq = seq;
    residue.number = parseResidueNumber(source.getID());
    residue.insertion = source.getInsertionCode() == '\0' ? ' ' : source.getInsertionCode();
    lostCA = false;
    for (BALL::AtomConstIterator ai = source.beginAtom(); +ai; ++ai) {
        const std::string atomName = ai->getName();
        if (!isKeptAtomName(atomName)) continue;
        ATOM atom(atomName, seq);
        const BALL::Vector3& pos = ai->getPosition();
        // One NaN atom made its residue's bounding sphere NaN in dDFIRE,
        // and every pair with the residue's other atoms was dropped too.
        if (!isUsablePosition(pos.x, pos.y, pos.z)) {
            if (atomName == "CA") lostCA = true;
            continue;
        }
        atom.x = pos.x;
        atom.y = pos.y;
        atom.z = pos.z;
        residue.addAtom(atom);
    }
    return residue;
}

std::string residueLabel(const BALL::Residue& residue) {
    const BALL::Chain* chain = residue.getChain();
    const char chainID = chain && !chain->getName().empty() ? chain->getName()[0] : ' ';
    return residueLabel(residue.getName(), residue.getID(), residue.getInsertionCode(), chainID);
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

// Reads the file into `protein`.  False (with one message naming the file)
// when the file cannot be opened or BALL gives up on it: an exception in
// one decoy must not end a run over thousands.
bool readWithBall(const std::string& path, BALL::Protein& protein) {
    try {
        const BallOutputToStderr quiet(path);
        DecoyPDBFile file(path);
        file >> protein;
        // BALL reads lines into a fixed buffer: at a longer line it stops
        // reading, without a word, and the atoms after it are lost.
        if (file.fail() && !file.eof())
            std::cerr << "WARNING: " << path << ": line " << file.getRecordNumber() + 1
                      << " is longer than BALL reads; nothing after it was read" << std::endl;
        file.close();
        return true;
    } catch (BALL::Exception::FileNotFound&) {
        std::cerr << "Can not find protein file " << path << std::endl;
    } catch (BALL::Exception::GeneralException& e) {
        std::cerr << "ERROR: " << path << ": BALL cannot read this file: " << e.getName() << ": " << e.getMessage()
                  << std::endl;
    } catch (std::exception& e) {
        std::cerr << "ERROR: " << path << ": BALL cannot read this file: " << e.what() << std::endl;
    }
    return false;
}

}  // namespace

int GetConformation(const std::string& path, std::vector<RESIDUE>& residues) {
    residues.clear();
    if (refuseDirectory(path)) return -1;
    BALL::Protein protein;
    if (!readWithBall(path, protein)) return -1;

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
    long long placeholders = 0;
    int stored = 0;
    for (; +it; ++it) {
        const std::string name = it->getName();
        if (name.length() < 3) break;
        const int number = parseResidueNumber(it->getID());
        bool lostCA = false;
        RESIDUE residue = keptAtomsOf(*it, name, stored, lostCA);
        // A CA whose coordinate is not usable (warned about as it was read)
        // does not end the chain as a water would: the residue is read as
        // missing from the file, and the next one fills its number with a
        // placeholder.  Stopping there lost the rest of the decoy.
        if (lostCA && !residue.hasAtom("CA")) continue;
        if (!residue.hasAtom("CA")) {
            // An N-terminal cap (ACE) comes before the first CA residue of
            // lactate dehydrogenase chains: stopping there would leave the
            // decoy empty, so residues before the chain are skipped.  After
            // it, the first residue without CA (a water, a ligand) ends the
            // chain, and the gap up to its number gets no placeholders.
            if (stored == 0) continue;
            std::cerr << "WARNING: " << path << ": residue " << residueLabel(*it)
                      << " has no CA: reading stops there, " << stored << " residues kept" << std::endl;
            break;
        }
        if (stored == 0) first = number;
        const long long gap = static_cast<long long>(number) - previous - 1;
        if (gap > 0) {
            placeholders += gap;
            if (placeholders > kMaxPlaceholders) {
                std::cerr << "ERROR: " << path << ": residue " << residueLabel(*it) << " would bring the empty "
                          << "placeholders for numbering gaps past " << kMaxPlaceholders << "; decoy skipped"
                          << std::endl;
                residues.clear();
                return -1;
            }
            residues.resize(residues.size() + static_cast<std::size_t>(gap));
        }
        residues.push_back(std::move(residue));
        ++stored;
        previous = number;
    }

    std::cerr << "getConformation done." << std::endl;
    return first;
}
