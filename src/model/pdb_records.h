// PDB coordinate records read by column, without BALL: which lines form a
// file's first model, and the fields of an ATOM or HETATM record.  The
// "simple" decoy reader, the CA traces of the RMSD modes and the filter in
// front of BALL all decide these things here, so that every reader takes
// the same atoms from the same file.
#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

// ATOM or HETATM in the first columns.  Header records (REMARK, METHOD,
// ...) never are, whatever words they hold.  (Every record of a file comes
// through here, in front of BALL too: told apart letter by letter.)
inline bool isAtomRecord(std::string_view line) {
    if (line.size() >= 4 && line[0] == 'A') return line[1] == 'T' && line[2] == 'O' && line[3] == 'M';
    return line.size() >= 6 && line[0] == 'H' && line[1] == 'E' && line[2] == 'T' && line[3] == 'A' &&
           line[4] == 'T' && line[5] == 'M';
}

// The records that delimit models.  MODEL is "MODEL" alone or followed by a
// blank, a tab or directly by digits ("MODEL1", as some programs write it);
// END is "END" alone or followed by blanks (not ENDMDL, not ENDHDR).
enum class ModelRecord { None, Model, EndModel, End };
ModelRecord modelRecordOf(std::string_view line);

// Decides, line by line in file order, which lines belong to the first
// model of a coordinate file:
// - the atoms before the first MODEL record, if there are any, otherwise
//   the first MODEL block that holds an atom;
// - an ENDMDL, or a MODEL record, after atoms ends the first model (models
//   written one after the other with ENDMDL alone between them, as sampling
//   and docking programs write them, or with MODEL records only);
// - an ENDMDL or a MODEL record before any atom is passed over;
// - END ends the file, as the format says (concatenated files).
// Header lines before the atoms are inside: the caller decides what they
// are.  MODEL, ENDMDL and END records themselves are never inside.
class FirstModelFilter {
public:
    enum Verdict { Inside, PassOver, Stop };

    Verdict next(std::string_view line) {
        // Only records that start with E or M delimit models.
        if (line.empty() || (line[0] != 'E' && line[0] != 'M')) {
            atoms_ = atoms_ || isAtomRecord(line);
            return Inside;
        }
        return nextDelimiter(line);
    }

    // True once an ATOM or HETATM record was inside.
    bool sawAtoms() const { return atoms_; }

private:
    Verdict nextDelimiter(std::string_view line);

    bool atoms_ = false;
};

// Keeps the first alternate location of every atom, in file order.  Of the
// records of one atom (chain, residue number, insertion code and atom name)
// that carry an alternate-location letter, the first is the atom and the
// later ones are not read; of alternate residue types at one position (an
// 'A' PRO and a 'B' SER at residue 2), the first type seen there is the
// residue and the other type's records are not read.  A record without a
// letter (blank or NUL) is always read.
class FirstAlternates {
public:
    bool accept(char altLoc, char chain, int number, char insertion, const std::string& residueName,
                const std::string& atomName);

private:
    std::map<std::tuple<char, int, char>, std::string> firstType_;
    std::set<std::tuple<char, int, char, std::string>> seen_;
};

// The fields of an ATOM or HETATM record, by the PDB format's columns:
// atom name 13-16 (the alternate-location letter in column 17 is not part
// of it), residue name 18-20, chain 22, residue number 23-26 (read like
// strtol), insertion code 27, x, y and z in 31-38, 39-46 and 47-54.
struct AtomRecord {
    std::string atomName;    // trimmed
    char altLoc = ' ';
    std::string residueName; // trimmed
    char chain = ' ';
    int number = 0;
    char insertion = ' ';
    double x = 0, y = 0, z = 0;
};

// Fills `record` from `line` (which must be an ATOM or HETATM record).  A
// coordinate field that is not a number as a whole (blank, "********" as
// writers print an overflow, a word, or cut short by the end of the line)
// is read as NaN, so that the readers treat the atom as absent with the same
// warning as a coordinate written "nan", instead of placing it at the
// origin.  Fields past the end of the line read as blank.
void parseAtomRecord(const std::string& line, AtomRecord& record);

// The residue fields of an ATOM or HETATM record alone, as parseAtomRecord
// reads them: chain (column 22), number (23-26) and insertion code (27).
// For readers that meet most records only to see whether a new residue
// starts.
void atomRecordResidue(const std::string& line, char& chain, int& number, char& insertion);

// A residue as the readers' messages name it: "ALA 30", "ALA 30A of chain
// B" (a blank or NUL insertion code or chain is left out).
std::string residueLabel(const std::string& name, const std::string& number, char insertion, char chain);

// One coordinate field as parseAtomRecord reads it: the 8 columns from
// 1-based column `firstColumn`; NaN when they are not a number as a whole.
double coordinateField(const std::string& line, std::size_t firstColumn);

// False when coordinateField reads NaN from the field, converting it.
bool coordinateFieldIsNumber(std::string_view line, std::size_t firstColumn);

// The same answer, for the PDB reader's check on the fields BALL reads (it
// reads every such field as 0).  Every coordinate of every kept atom of
// every decoy goes through it, so the common field, as PDB writers print
// coordinates ("%8.3f": "  11.000", "-123.456"), is told here without
// converting it (converting every field of every atom cost the bare read
// 15% more instructions); any other field is converted.
inline bool coordinateIsNumber(std::string_view line, std::size_t firstColumn) {
    if (line.size() >= firstColumn + 7) {
        const char* f = line.data() + firstColumn - 1;
        const auto digit = [](char c) { return c >= '0' && c <= '9'; };
        // "%8.3f": blanks, at most one minus and digits in the first three
        // columns, then a digit, the point and three digits.
        if (digit(f[3]) && f[4] == '.' && digit(f[5]) && digit(f[6]) && digit(f[7])) {
            std::size_t k = 0;
            while (k < 3 && f[k] == ' ') ++k;
            if (k < 3 && f[k] == '-') ++k;
            while (k < 3 && digit(f[k])) ++k;
            if (k == 3) return true;
        }
    }
    return coordinateFieldIsNumber(line, firstColumn);
}
