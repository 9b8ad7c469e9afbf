#include "pdb_records.h"

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "tokenizer.h"

namespace {

bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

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

bool FirstAlternates::accept(char altLoc, char chain, int number, char insertion, const std::string& residueName,
                             const std::string& atomName, std::string* typeKept) {
    if (altLoc == ' ' || altLoc == '\0') return true;
    // A position may hold alternate residue types (an 'A' PRO and a 'B'
    // SER at residue 2): the first type seen there wins, or the decoy
    // would get two residues numbered 2 and every later one would shift.
    const auto position = std::make_tuple(chain, number, insertion);
    const auto first = firstType_.emplace(position, residueName).first;
    if (first->second != residueName) {
        if (typeKept) *typeKept = first->second;
        return false;
    }
    return seen_.insert(std::make_tuple(chain, number, insertion, atomName)).second;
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
