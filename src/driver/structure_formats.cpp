#include "structure_formats.h"

#include <fstream>
#include <iomanip>
#include <iostream>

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

bool isRecord(const std::string& line, const char* name) {
    const std::size_t length = std::char_traits<char>::length(name);
    return line.compare(0, length, name) == 0;
}

void setReason(std::string* whyEmpty, const std::string& reason) {
    if (whyEmpty) *whyEmpty = reason;
}

}  // namespace

int GetConformationTarqe(const std::string& path, int& firstResidue, std::vector<RESIDUE>& residues,
                         std::string* whyEmpty) {
    residues.clear();
    firstResidue = -1;
    setReason(whyEmpty, "");
    if (refuseDirectory(path)) return -1;
    std::ifstream in(path.c_str());
    if (!in) {
        setReason(whyEmpty, "the file cannot be opened");
        return -1;
    }
    int counted = 0;
    bool haveResidue = false;
    RESIDUE current;
    int previousNumber = -1;
    char previousInsertion = ' ';
    FirstModelFilter model;
    FirstAlternates alternates;
    AtomRecord record;
    long endOfModel = 0;

    std::string line;
    long lineNumber = 0;
    while (getTextLine(in, line)) {
        ++lineNumber;
        // Only the first model is read, as the PDB reader reads it: read
        // as one chain, the models of an NMR file doubled its residues and
        // the later ones paired with nothing or with the wrong residue.
        const FirstModelFilter::Verdict verdict = model.next(line);
        if (verdict == FirstModelFilter::Stop) {
            endOfModel = lineNumber;
            break;
        }
        // ATOM records alone: a header line that merely holds the word
        // (`METHOD ALL-ATOM MODEL`, `REMARK 470 MISSING ATOM`) became a
        // residue.
        if (verdict != FirstModelFilter::Inside || !isRecord(line, "ATOM")) continue;
        parseAtomRecord(line, record);
        // One column to the right of the PDB atom name, up to column 16: the
        // alternate-location letter of column 17 is not part of the name.
        const std::string atomName = trimmedColumn(line, 14, 3);
        // The first alternate location of an atom is the atom, as in the
        // PDB reader; with its letter read into the name, `CA A` was no CA.
        if (!alternates.accept(record.altLoc, record.chain, record.number, record.insertion, record.residueName,
                               atomName))
            continue;
        const int number = record.number;
        const char insertion = record.insertion;
        if (firstResidue == -1) firstResidue = number;
        // Residue 52A follows residue 52 with the same number: it is a
        // residue of its own, not more atoms of 52 (whose N, CA and C it
        // would have lost, as the first atom of a name wins).
        if (!haveResidue || number != previousNumber || insertion != previousInsertion) {
            if (haveResidue) residues.push_back(current);
            current = newResidue(record.residueName);
            // The position is known now; giving it before the atoms arrive
            // keeps each atom's res_idx equal to its residue's seq.
            current.seq = static_cast<int>(residues.size());
            current.number = number;
            current.insertion = insertion;
            haveResidue = true;
            previousNumber = number;
            previousInsertion = insertion;
        }
        if (isCountedAtomName(atomName)) ++counted;
        if (!isKeptAtomName(atomName)) continue;
        // A coordinate that is not a number (and a line too short to hold
        // its z field) reads as NaN, not as 0.  The line still counts and
        // still starts its residue: only the atom is absent.
        ATOM atom(atomName, current.seq);
        atom.x = record.x;
        atom.y = record.y;
        atom.z = record.z;
        if (isUsablePosition(atom.x, atom.y, atom.z))
            current.addAtom(atom);
        else
            warnUnusableAtom(path, lineNumber, atomName, current.name + " " + std::to_string(number), atom.x, atom.y,
                             atom.z);
    }
    if (!haveResidue) {
        if (lineNumber == 0)
            setReason(whyEmpty, "the file is empty");
        else if (endOfModel > 0)
            setReason(whyEmpty,
                      "the first model, which ends at line " + std::to_string(endOfModel) + ", holds no ATOM record");
        else
            setReason(whyEmpty, "the file holds no ATOM record");
        return -1;
    }
    residues.push_back(current);
    return counted;
}

int GetConformationPlain(const std::string& path, std::vector<RESIDUE>& residues, std::string* whyEmpty) {
    residues.clear();
    setReason(whyEmpty, "");
    if (refuseDirectory(path)) return 1;
    std::ifstream in(path.c_str());
    bool opened = static_cast<bool>(in);
    bool haveResidue = false;
    RESIDUE working;
    int atomCount = 0;
    long residueLines = 0, atomLines = 0;

    std::string line;
    long lineNumber = 0;
    while (getTextLine(in, line)) {
        ++lineNumber;
        strtokenizer fields(line, " \t");
        if (fields.count_tokens() == 1) {
            ++residueLines;
            working = newResidue(fields.token(0));
            haveResidue = true;
            atomCount = 0;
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
            if (isUsablePosition(atom.x, atom.y, atom.z))
                working.addAtom(atom);
            else
                warnUnusableAtom(path, lineNumber, atom.name, working.name, atom.x, atom.y, atom.z);
            if (atomCount == 5) residues.push_back(working);
        }
    }
    std::cerr << "backbone(" << residues.size() << ")" << std::endl;
    if (residues.empty()) {
        if (!opened)
            setReason(whyEmpty, "the file cannot be opened");
        else if (lineNumber == 0)
            setReason(whyEmpty, "the file is empty");
        else if (residueLines == 0)
            setReason(whyEmpty, "no line holds a residue name alone");
        else if (atomLines == 0)
            setReason(whyEmpty, "no residue name line is followed by an atom line (name x y z)");
        else
            setReason(whyEmpty, "no residue has five atom lines (name x y z) after its name line");
    }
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
