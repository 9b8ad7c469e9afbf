#include "pdb_records.h"

#include <cctype>
#include <cstdlib>
#include <limits>

#include "tokenizer.h"

namespace {

bool startsWith(const std::string& line, const char* prefix) {
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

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

bool isAtomRecord(const std::string& line) { return startsWith(line, "ATOM") || startsWith(line, "HETATM"); }

ModelRecord modelRecordOf(const std::string& line) {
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

FirstModelFilter::Verdict FirstModelFilter::next(const std::string& line) {
    switch (modelRecordOf(line)) {
        case ModelRecord::End:
            return Stop;
        case ModelRecord::Model:
        case ModelRecord::EndModel:
            return atoms_ ? Stop : PassOver;
        case ModelRecord::None:
            break;
    }
    if (isAtomRecord(line)) atoms_ = true;
    return Inside;
}

double coordinateField(const std::string& line, std::size_t firstColumn) {
    constexpr std::size_t kWidth = 8;
    const double unreadable = std::numeric_limits<double>::quiet_NaN();
    // A line that ends inside the field has lost digits of it.
    if (line.size() < firstColumn - 1 + kWidth) return unreadable;
    const std::string field = trimmedField(line, firstColumn, kWidth);
    if (field.empty()) return unreadable;
    char* end = nullptr;
    const double value = std::strtod(field.c_str(), &end);
    // "nan" and "inf" read as what they say, for the non-finite warning.
    if (end != field.c_str() + field.size()) return unreadable;
    return value;
}

void parseAtomRecord(const std::string& line, AtomRecord& record) {
    record.atomName = trimmedField(line, 13, 4);
    record.altLoc = columnChar(line, 17);
    record.residueName = trimmedField(line, 18, 3);
    record.chain = columnChar(line, 22);
    const std::size_t numberFrom = 22;
    record.number = numberFrom < line.size() ? parseIntPrefix(line.substr(numberFrom, 4)) : 0;
    record.insertion = columnChar(line, 27);
    record.x = coordinateField(line, 31);
    record.y = coordinateField(line, 39);
    record.z = coordinateField(line, 47);
}
