#include "pdb_records.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tokenizer.h"

namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The field of `width` columns from 1-based column `firstColumn`, cut short
// where the line ends, and trimmed.
std::string trimmedField(const std::string& line, std::size_t firstColumn, std::size_t width) {
    const std::size_t from = firstColumn - 1;
    if (from >= line.size()) return std::string();
    std::string field = line.substr(from, width);
    trim(field);
    return field;
}

char columnChar(const std::string& line, std::size_t column) {
    return column - 1 < line.size() ? line[column - 1] : ' ';
}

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
    constexpr std::size_t kWidth = 8;
    if (line.size() < firstColumn - 1 + kWidth) return false;
    return !std::isnan(parseNumberOrNaN(std::string(line.substr(firstColumn - 1, kWidth))));
}

bool FirstAlternates::accept(char altLoc, char chain, int number, char insertion, const std::string& residueName,
                             const std::string& atomName) {
    if (altLoc == ' ' || altLoc == '\0') return true;
    // A position may hold alternate residue types (an 'A' PRO and a 'B'
    // SER at residue 2): the first type seen there wins, or the decoy
    // would get two residues numbered 2 and every later one would shift.
    const auto position = std::make_tuple(chain, number, insertion);
    const auto first = firstType_.emplace(position, residueName).first;
    if (first->second != residueName) return false;
    return seen_.insert(std::make_tuple(chain, number, insertion, atomName)).second;
}

void atomRecordResidue(const std::string& line, char& chain, int& number, char& insertion) {
    chain = columnChar(line, 22);
    const std::size_t numberFrom = 22;
    number = numberFrom < line.size() ? parseIntPrefix(line.substr(numberFrom, 4)) : 0;
    insertion = columnChar(line, 27);
}

std::string residueLabel(const std::string& name, const std::string& number, char insertion, char chain) {
    std::string label = name + " " + number;
    if (insertion != ' ' && insertion != '\0') label += insertion;
    if (chain != ' ' && chain != '\0') label += std::string(" of chain ") + chain;
    return label;
}

void parseAtomRecord(const std::string& line, AtomRecord& record) {
    record.atomName = trimmedField(line, 13, 4);
    record.altLoc = columnChar(line, 17);
    record.residueName = trimmedField(line, 18, 3);
    atomRecordResidue(line, record.chain, record.number, record.insertion);
    record.x = coordinateField(line, 31);
    record.y = coordinateField(line, 39);
    record.z = coordinateField(line, 47);
}
