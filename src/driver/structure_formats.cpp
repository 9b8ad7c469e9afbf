#include "structure_formats.h"

#include <fstream>
#include <iomanip>
#include <iostream>

#include "chain_records.h"
#include "pdb_reader.h"
#include "pdb_records.h"
#include "text_lines.h"
#include "tokenizer.h"

namespace {

// The field of `width` columns starting at 1-based column `firstColumn`,
// cut short where the line ends.  A "simple" line only has to be 50
// characters long, so the z field (columns 47-54) is often partial, and a
// remark line that merely mentions ATOM may end anywhere.
std::string column(const std::string& line, std::size_t firstColumn, std::size_t width) {
    const std::size_t from = firstColumn - 1;
    if (from >= line.size()) return std::string();
    return line.substr(from, width);
}

std::string trimmedColumn(const std::string& line, std::size_t firstColumn, std::size_t width) {
    std::string field = column(line, firstColumn, width);
    trim(field);
    return field;
}

bool isCountedAtomName(const std::string& name) {
    return name == "C" || name == "O" || name == "N" || name == "CB";
}

RESIDUE newResidue(const std::string& name) {
    RESIDUE residue;
    residue.name = name;
    residue.name_idx = residueTypeIndex(name);
    return residue;
}

}  // namespace

namespace {

void setReason(std::string* whyEmpty, const std::string& reason) {
    if (whyEmpty) *whyEmpty = reason;
}

}  // namespace

namespace {

// An atom of a kept name whose coordinate is not usable, warned about once
// its residue is known to belong to the chain.
struct UnusableAtom {
    long line;
    std::string name;
    double x, y, z;
};

// A residue of the "simple" reader as its lines are read.
struct SimpleResidue {
    RESIDUE residue;
    bool aminoAcid = false;
    int counted = 0;  // its lines naming C, O, N or CB
    std::vector<UnusableAtom> unusable;
    // The first atom named CA in another case ("ca", "Ca"), which no reader
    // takes for a C-alpha: the reason to give when no residue has one.
    std::string otherCaseCA;
    MappedOxygens mapped;
};

// Gives a residue its place: `seq` and the `res_idx` of its atoms.
void placeResidue(RESIDUE& residue, int seq) {
    residue.seq = seq;
    for (ATOM& atom : residue.arrAtoms) atom.res_idx = seq;
}

}  // namespace

namespace {

// The records of a "simple" file's first model: its residues by the chain
// rule's index, with what a reason for an empty structure needs.
struct SimpleRecords {
    std::vector<SimpleResidue> read;
    long lines = 0;
    long endOfModel = 0;  // the line of the record that ended the first model (0: none)
};

// Adds the atom of record `line` (line `lineNumber`) to its residue.
void addSimpleRecord(SimpleResidue& residue, const std::string& line, long lineNumber) {
    // One column to the right of the PDB atom name, up to column 16: the
    // alternate-location letter of column 17 is not part of the name.
    const std::string atomName = trimmedColumn(line, 14, 3);
    if (isCountedAtomName(atomName)) ++residue.counted;
    if (!isReadAtomName(atomName, residue.aminoAcid, &isKeptAtomName)) {
        if (residue.otherCaseCA.empty() && isCAInOtherCase(atomName)) residue.otherCaseCA = atomName;
        return;
    }
    // A coordinate that is not a number (and a line too short to hold
    // its z field) reads as NaN, not as 0.  The line still counts and
    // still starts its residue: only the atom is absent.
    ATOM atom(atomName, -1);
    atom.x = coordinateField(line, 31);
    atom.y = coordinateField(line, 39);
    atom.z = coordinateField(line, 47);
    if (isUsablePosition(atom.x, atom.y, atom.z))
        addReadAtom(residue.residue, std::move(atom), residue.aminoAcid, residue.mapped, &isKeptAtomName);
    else
        residue.unusable.push_back(UnusableAtom{lineNumber, atomName, atom.x, atom.y, atom.z});
}

void readSimpleRecords(std::istream& in, ChainRecords& chain, SimpleRecords& records) {
    std::vector<SimpleResidue>& read = records.read;
    FirstModelFilter model;
    std::string line;
    while (getTextLine(in, line)) {
        ++records.lines;
        // Only the first model is read, as the PDB reader reads it: read as
        // one chain, the models of an NMR file would double its residues,
        // and the later ones pair with nothing or with the wrong residue.
        const FirstModelFilter::Verdict verdict = model.next(line);
        if (verdict == FirstModelFilter::Stop) {
            records.endOfModel = records.lines;
            break;
        }
        if (verdict != FirstModelFilter::Inside) continue;
        // The records of residues, as every reader takes them (chain_records.h):
        // residue 52A is one of its own, not more atoms of 52 (whose N, CA
        // and C it would take, as the first atom of a name wins).
        const int index = chain.next(line);
        if (index < 0) continue;
        if (static_cast<std::size_t>(index) == read.size()) {
            const ChainRecords::Residue& key = chain.residue(index);
            read.emplace_back();
            read.back().residue = newResidue(standardResidueName(key.name));
            read.back().residue.number = key.number;
            read.back().residue.insertion = key.insertion;
            read.back().residue.placeInRun = key.placeInRun;
            read.back().aminoAcid = key.aminoAcid;
        }
        addSimpleRecord(read[static_cast<std::size_t>(index)], line, records.lines);
    }
}

// Why a "simple" file gave no residue of a chain.
std::string whyNoSimpleResidue(const SimpleRecords& records) {
    if (records.lines == 0) return "the file is empty";
    if (!records.read.empty())
        return "no residue belongs to a protein chain (" +
               countOf(static_cast<long long>(records.read.size()), "residue") +
               " read: waters, ions, ligands or nucleotides only?)";
    if (records.endOfModel > 0)
        return "the first model, which ends at line " + std::to_string(records.endOfModel) +
               ", holds no ATOM or HETATM record";
    return "the file holds no ATOM or HETATM record";
}

// Whether the chain holds residues, none of them with a usable CA.
bool chainWithoutCA(const ChainRecords& chain, const SimpleRecords& records) {
    bool any = false;
    for (std::size_t k = 0; k < records.read.size(); ++k) {
        if (!chain.inChain(static_cast<int>(k))) continue;
        if (records.read[k].residue.hasAtom("CA")) return false;
        any = true;
    }
    return any;
}

// Why no residue of such a chain is kept, in the PDB reader's words: every
// residue read, in file order, is one passed over.
std::string whyNoSimpleCA(const ChainRecords& chain, const SimpleRecords& records) {
    ResiduesWithoutCA passed;
    for (std::size_t k = 0; k < records.read.size(); ++k) {
        const SimpleResidue& taken = records.read[k];
        const bool inChain = chain.inChain(static_cast<int>(k));
        bool lostCA = false;
        for (const ATOM& atom : taken.residue.arrAtoms) passed.atom(atom.name);
        for (const UnusableAtom& atom : taken.unusable) {
            passed.atom(atom.name);
            lostCA = lostCA || (inChain && atom.name == "CA");
        }
        if (!taken.otherCaseCA.empty()) passed.atom(taken.otherCaseCA);
        passed.passed(chain.residue(static_cast<int>(k)).name, lostCA);
    }
    return passed.why();
}

}  // namespace

int GetConformationTarqe(const std::string& path, int& firstResidue, std::vector<RESIDUE>& residues,
                         std::string* whyEmpty, const std::string& name) {
    residues.clear();
    firstResidue = -1;
    setReason(whyEmpty, "");
    const std::string& label = name.empty() ? path : name;
    if (refuseNonDecoyFile(path, label)) return -1;
    std::ifstream in(path.c_str());
    if (!in) {
        setReason(whyEmpty, "the file cannot be opened");
        return -1;
    }
    ChainRecords chain;
    SimpleRecords records;
    readSimpleRecords(in, chain, records);
    chain.finish();
    chain.warnReading(label);

    // A chain of which no residue has a usable CA is refused, as the PDB
    // reader refuses it: scored, it would give 0, or a number from its
    // other atoms alone, as if that were the model's energy.  Its unusable
    // atoms are still named.
    const bool refused = chainWithoutCA(chain, records);

    // The residues of the chain, one after the other; waters, ions, caps
    // and ligands are passed over.
    int counted = 0;
    for (std::size_t k = 0; k < records.read.size(); ++k) {
        if (!chain.inChain(static_cast<int>(k))) continue;
        SimpleResidue& taken = records.read[k];
        for (const UnusableAtom& atom : taken.unusable)
            warnUnusableAtom(label, atom.line, atom.name,
                             taken.residue.name + " " + std::to_string(taken.residue.number), atom.x, atom.y, atom.z);
        if (refused) continue;
        if (firstResidue == -1) firstResidue = taken.residue.number;
        counted += taken.counted;
        placeResidue(taken.residue, static_cast<int>(residues.size()));
        residues.push_back(std::move(taken.residue));
    }
    if (refused) {
        warnNothingKept(label, whyNoSimpleCA(chain, records));
        return -1;
    }
    if (residues.empty()) {
        setReason(whyEmpty, whyNoSimpleResidue(records));
        return -1;
    }
    warnResiduesOfNoKnownType(label, residues);
    return counted;
}

namespace {

// Why a "plain" file gave no residue, from the counts of its lines.
std::string whyNoPlainResidue(bool opened, long lines, long residueLines, long atomLines) {
    if (!opened) return "the file cannot be opened";
    if (lines == 0) return "the file is empty";
    if (residueLines == 0) return "no line holds a residue name alone";
    if (atomLines == 0) return "no residue name line is followed by an atom line (name x y z)";
    return "no residue has five atom lines (name x y z) after its name line";
}

// Whether a stored "plain" residue has a CA; when it has none, it is one
// passed over, with its atoms.
bool passPlainResidue(ResiduesWithoutCA& passedOver, const RESIDUE& residue, bool lostCA) {
    if (residue.hasAtom("CA")) return true;
    for (const ATOM& atom : residue.arrAtoms) passedOver.atom(atom.name);
    passedOver.passed(residue.name, lostCA);
    return false;
}

}  // namespace

int GetConformationPlain(const std::string& path, std::vector<RESIDUE>& residues, std::string* whyEmpty,
                         const std::string& name) {
    residues.clear();
    setReason(whyEmpty, "");
    const std::string& label = name.empty() ? path : name;
    if (refuseNonDecoyFile(path, label)) return 1;
    std::ifstream in(path.c_str());
    bool opened = static_cast<bool>(in);
    bool haveResidue = false;
    RESIDUE working;
    bool aminoAcid = false;
    MappedOxygens mapped;
    int atomCount = 0;
    long residueLines = 0, atomLines = 0;
    // Whether a stored residue has a CA, and until one has, the stored
    // residues passed over for want of one: a decoy without a usable CA is
    // refused, as the PDB reader refuses it.
    bool anyCA = false;
    bool lostCA = false;  // the working residue's CA had an unusable coordinate
    ResiduesWithoutCA passedOver;

    std::string line;
    long lineNumber = 0;
    while (getTextLine(in, line)) {
        ++lineNumber;
        strtokenizer fields(line, " \t");
        if (fields.count_tokens() == 1) {
            ++residueLines;
            working = newResidue(standardResidueName(fields.token(0)));
            aminoAcid = isAminoAcidName(working.name);
            mapped = MappedOxygens();
            haveResidue = true;
            atomCount = 0;
            lostCA = false;
        } else if (fields.count_tokens() == 4) {
            // An atom line before the first residue line has no residue to
            // join; it is dropped rather than attached to a nameless one.
            if (!haveResidue) continue;
            ++atomLines;
            ++atomCount;
            working.seq = static_cast<int>(residues.size());
            // The format has no residue numbers: the residues are numbered
            // from 1 in file order.
            working.number = working.seq + 1;
            ATOM atom(fields.token(0), working.seq);
            // A word where a number belongs reads as NaN, not as 0.
            atom.x = parseNumberOrNaN(fields.token(1));
            atom.y = parseNumberOrNaN(fields.token(2));
            atom.z = parseNumberOrNaN(fields.token(3));
            // The line still counts towards the fifth: only the atom is absent.
            if (isUsablePosition(atom.x, atom.y, atom.z)) {
                addReadAtom(working, std::move(atom), aminoAcid, mapped);
            } else {
                warnUnusableAtom(label, lineNumber, atom.name, working.name, atom.x, atom.y, atom.z);
                if (atom.name == "CA") lostCA = true;
            }
            if (atomCount == 5) {
                residues.push_back(working);
                if (!anyCA) anyCA = passPlainResidue(passedOver, working, lostCA);
            }
        }
    }
    if (!residues.empty() && !anyCA) {
        residues.clear();
        warnNothingKept(label, passedOver.why());
        std::cerr << "backbone(0)" << std::endl;
        return 1;
    }
    std::cerr << "backbone(" << residues.size() << ")" << std::endl;
    warnResiduesOfNoKnownType(label, residues);
    if (residues.empty()) setReason(whyEmpty, whyNoPlainResidue(opened, lineNumber, residueLines, atomLines));
    return 1;
}

void writeTarqeFormat(std::ostream& out, double value, const std::vector<RESIDUE>& residues) {
    const std::ios_base::fmtflags savedFlags = out.flags();
    const std::streamsize savedPrecision = out.precision();
    out << std::fixed << std::setprecision(3);
    out << std::setw(8) << residues.size() << std::setw(10) << value << std::setw(8) << 1 << std::setw(8) << 1
        << "\n";
    // One line per entry, by the format: an entry without CA (a gap
    // placeholder, a residue whose CA the file lacks) is written as three
    // zeros, which a reader of the listing must know to be no position.
    for (const RESIDUE& residue : residues) {
        const ATOM* ca = residue.findAtom(AT_CA);
        out << std::setw(10) << (ca ? ca->x : 0.0) << std::setw(10) << (ca ? ca->y : 0.0) << std::setw(10)
            << (ca ? ca->z : 0.0) << "\n";
    }
    out.flags(savedFlags);
    out.precision(savedPrecision);
}

void GenerateSequenceFile(const std::string& name, const std::vector<RESIDUE>& residues) {
    std::string sequence;
    for (const RESIDUE& residue : residues) {
        const char letter = AANameToCode(residue.name);
        std::cerr << letter << "--" << residue.name << "\n";
        sequence += letter;
    }
    const std::string fileName = name + ".seq";
    std::ofstream out(fileName.c_str(), std::ios::trunc);
    if (!out) {
        std::cerr << "ERROR: cannot write the sequence file " << fileName << std::endl;
        return;
    }
    out << ">" << name << " " << residues.size() << "\n" << sequence << "\n";
    if (!out.flush()) std::cerr << "ERROR: cannot write the sequence file " << fileName << std::endl;
}
