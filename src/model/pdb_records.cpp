#include "pdb_records.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "records.h"
#include "tokenizer.h"

namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

bool isBlankColumn(char c) { return c == ' ' || c == '\0'; }

// Writes the residue name `standard` (three letters) into columns 18-20.
void writeResidueName(std::string& record, const std::string& standard) { record.replace(17, 3, standard); }

// H or D: hydrogen or deuterium, wherever the hydrogen rule reads a letter.
bool isHydrogenLetter(char c) { return c == 'H' || c == 'D'; }

}  // namespace

ModelRecord modelRecordOf(std::string_view line) {
    if (line.empty() || (line[0] != 'E' && line[0] != 'M')) return ModelRecord::None;
    if (startsWith(line, "ENDMDL")) return ModelRecord::EndModel;
    if (startsWith(line, "MODEL")) {
        const char next = line.size() > 5 ? line[5] : ' ';
        if (isBlankOrTab(next) || std::isdigit(static_cast<unsigned char>(next))) return ModelRecord::Model;
        return ModelRecord::None;
    }
    if (startsWith(line, "END")) {
        for (std::size_t i = 3; i < line.size(); ++i)
            if (!isBlankOrTab(line[i])) return ModelRecord::None;
        return ModelRecord::End;
    }
    return ModelRecord::None;
}

FirstModelFilter::Verdict FirstModelFilter::nextDelimiter(std::string_view line) {
    switch (modelRecordOf(line)) {
        case ModelRecord::End:
            return Stop;
        case ModelRecord::Model:
        case ModelRecord::EndModel:
            return atoms_ ? Stop : PassOver;
        case ModelRecord::None:
            break;
    }
    return Inside;  // ENDHDR, MODELS, ...: no atom record either
}

double coordinateField(const std::string& line, std::size_t firstColumn) {
    constexpr std::size_t kWidth = 8;
    // A line that ends inside the field has lost digits of it.
    if (line.size() < firstColumn - 1 + kWidth) return std::numeric_limits<double>::quiet_NaN();
    return parseNumberOrNaN(line.substr(firstColumn - 1, kWidth));
}

bool coordinateFieldIsNumber(std::string_view line, std::size_t firstColumn) {
    return !std::isnan(coordinateField(std::string(line), firstColumn));
}

bool FirstAlternates::accept(char altLoc, const ResiduePosition& position, const std::string& residueName,
                             const std::string& atomName, std::string* typeKept) {
    if (altLoc == ' ' || altLoc == '\0') return true;
    // A position may hold alternate residue types (an 'A' PRO and a 'B'
    // SER at residue 2): the first type seen there wins, or the decoy
    // would get two residues numbered 2 and every later one would shift.
    Seen& seen = positions_.try_emplace(position, Seen{residueName, {}}).first->second;
    if (seen.type != residueName) {
        if (typeKept) *typeKept = seen.type;
        return false;
    }
    // A residue has a handful of located atoms: a list serves.
    if (std::find(seen.atoms.begin(), seen.atoms.end(), atomName) != seen.atoms.end()) return false;
    seen.atoms.push_back(atomName);
    return true;
}

void FirstAlternates::setType(const ResiduePosition& position, const std::string& residueName) {
    Seen& seen = positions_[position];
    seen.type = residueName;
    seen.atoms.clear();
}

void residueKeyOf(std::string_view line, char& chain, int& number, char& insertion) {
    chain = line.size() > 21 ? line[21] : ' ';
    number = 0;
    if (line.size() > 22) {
        // As parseIntPrefix reads the field, without copying it: every
        // residue of every decoy passes here.
        const std::string_view field = line.substr(22, 4);
        std::size_t k = 0;
        while (k < field.size() && std::isspace(static_cast<unsigned char>(field[k]))) ++k;
        const bool negative = k < field.size() && field[k] == '-';
        if (k < field.size() && (field[k] == '-' || field[k] == '+')) ++k;
        for (; k < field.size() && field[k] >= '0' && field[k] <= '9'; ++k) number = number * 10 + (field[k] - '0');
        if (negative) number = -number;
    }
    insertion = line.size() > 26 ? line[26] : ' ';
}

std::string residueLabel(const std::string& name, const std::string& number, char insertion, char chain) {
    std::string label = name + " " + number;
    if (insertion != ' ' && insertion != '\0') label += insertion;
    if (chain != ' ' && chain != '\0') label += std::string(" of chain ") + chain;
    return label;
}

bool rewriteProgramNames(std::string& record) {
    if (record.size() < 20) return false;
    const bool extraColumn = record.size() > 20 && !isBlankColumn(record[20]);
    if (!extraColumn && isBlankColumn(record[16])) return false;
    if (extraColumn) {
        const std::string written = record.substr(17, 4);
        const std::string standard = standardResidueName(written);
        if (standard != written) {
            writeResidueName(record, standard);
            record[20] = ' ';
            return true;
        }
    }
    if (isBlankColumn(record[16])) return false;
    // Column 17 holds an alternate-location letter, unless columns 18-20
    // read as no amino acid and 17-20 as a program's name.
    if (readsAsAminoAcid(std::string(trimmedColumns(record, 18, 3)))) return false;
    const std::string written = record.substr(16, 4);
    if (written == "DISU") {
        const std::string_view atom = trimmedColumns(record, 13, 4);
        if (atom == "1CB" || atom == "1SG") record.replace(12, 4, atom == "1CB" ? " CB " : " SG ");
        writeResidueName(record, "CYS");
    } else {
        const std::string standard = standardResidueName(written);
        if (standard == written) return false;
        writeResidueName(record, standard);
    }
    record[16] = ' ';
    return true;
}

bool isHydrogenRecord(std::string_view line) {
    // The name's first letter, after blanks and a digit.
    char letter = ' ';
    for (std::size_t k = 12; k < 16 && k < line.size(); ++k)
        if (line[k] != ' ' && !std::isdigit(static_cast<unsigned char>(line[k]))) {
            letter = line[k];
            break;
        }
    if (!isHydrogenLetter(letter)) return false;
    const std::string_view name = trimmedColumns(line, 13, 4);
    if (name == "HN") return false;
    const std::string_view element = trimmedColumns(line, 77, 2);
    if (!element.empty())
        return element.size() == 1 &&
               isHydrogenLetter(static_cast<char>(std::toupper(static_cast<unsigned char>(element[0]))));
    const char first = line.size() > 12 ? line[12] : ' ', second = line.size() > 13 ? line[13] : ' ';
    return (isHydrogenLetter(second) && (first == ' ' || std::isdigit(static_cast<unsigned char>(first)))) ||
           (isHydrogenLetter(first) && name.size() == 4);
}
