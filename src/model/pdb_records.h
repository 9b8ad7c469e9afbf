// PDB coordinate records read by column, without BALL: which lines form a
// file's first model, and the fields of an ATOM or HETATM record.  The
// "simple" decoy reader, the CA traces of the RMSD modes and the filter in
// front of BALL all decide these things here, so that every reader takes
// the same atoms from the same file.
#pragma once

#include <string>

// ATOM or HETATM in the first columns.  Header records (REMARK, METHOD,
// ...) never are, whatever words they hold.
bool isAtomRecord(const std::string& line);

// The records that delimit models.  MODEL is "MODEL" alone or followed by a
// blank, a tab or directly by digits ("MODEL1", as some programs write it);
// END is "END" alone or followed by blanks (not ENDMDL, not ENDHDR).
enum class ModelRecord { None, Model, EndModel, End };
ModelRecord modelRecordOf(const std::string& line);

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

    Verdict next(const std::string& line);

    // True once an ATOM or HETATM record was inside.
    bool sawAtoms() const { return atoms_; }

private:
    bool atoms_ = false;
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

// One coordinate field as parseAtomRecord reads it: the 8 columns from
// 1-based column `firstColumn`; NaN when they are not a number as a whole.
double coordinateField(const std::string& line, std::size_t firstColumn);
