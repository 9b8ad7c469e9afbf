// PDB coordinate records read by column, without BALL: which lines form a
// file's first model, and the fields of an ATOM or HETATM record.  The
// "simple" decoy reader, the CA traces of the RMSD modes and the filter in
// front of BALL all decide these things here, so that every reader takes
// the same atoms from the same file.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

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

// Where a residue stands in a file: its chain, number and insertion code,
// and its place among residues in a row under them (0, or 1, 2, ... where
// insertion codes were lost: ChainRecords).
struct ResiduePosition {
    char chain = ' ';
    int number = 0;
    char insertion = ' ';
    int placeInRun = 0;
    bool operator==(const ResiduePosition& other) const {
        return chain == other.chain && number == other.number && insertion == other.insertion &&
               placeInRun == other.placeInRun;
    }
};
struct ResiduePositionHash {
    std::size_t operator()(const ResiduePosition& p) const {
        const std::uint64_t key = static_cast<std::uint64_t>(static_cast<unsigned char>(p.chain)) << 56 ^
                                  static_cast<std::uint64_t>(static_cast<unsigned char>(p.insertion)) << 48 ^
                                  static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.number)) << 16 ^
                                  static_cast<std::uint64_t>(static_cast<std::uint32_t>(p.placeInRun));
        return std::hash<std::uint64_t>()(key);
    }
};

// Keeps the first alternate location of every atom, in file order.  Of the
// records of one atom (a residue position and an atom name) that carry an
// alternate-location letter, the first is the atom and the later ones are
// not read; of alternate residue types at one position (an 'A' PRO and a
// 'B' SER at residue 2), the first type seen there is the residue and the
// other type's records are not read.  A record without a letter (blank or
// NUL) is always read.  `typeKept`, when given, gets the first type of the
// position when a record is refused as one of a later type there (and is
// left alone otherwise), for the warning that names it.  Each record costs
// the same whatever the number of positions before it.
class FirstAlternates {
public:
    bool accept(char altLoc, const ResiduePosition& position, const std::string& residueName,
                const std::string& atomName, std::string* typeKept = nullptr);
    // The residue type of the position is `residueName` from now on: its
    // records without letters came after located records of another type.
    void setType(const ResiduePosition& position, const std::string& residueName);

private:
    struct Seen {
        std::string type;                // the first residue type
        std::vector<std::string> atoms;  // its atoms read so far
    };
    std::unordered_map<ResiduePosition, Seen, ResiduePositionHash> positions_;
};

// Rewrites, in place, the names of an ATOM or HETATM record written in a
// layout of a structure-preparation program's own, so that every reader
// reads them from the standard columns:
// - a residue name of four characters (standardResidueName) in columns
//   18-21, which the standard layout leaves blank in column 21 (`gmx
//   pdb2gmx -rtpres`: NTHR, CLEU, HISD), or in columns 17-20 where columns
//   18-20 read as no amino acid (pdb2pqr's CHARMM names ASPP and GLUP, which
//   would read as SPP and LUP at alternate location A and G), becomes its
//   amino acid in columns 18-20, the other column blank;
// - pdb2pqr's CHARMM disulfide records, " 1CB" and " 1SG" under DISU in
//   columns 13-20, become the CB and SG of their cysteine.
// Any other record is left as it is (a record whose columns 17 and 21 are
// blank at once).  True when the record was rewritten.
bool rewriteProgramNames(std::string& record);
inline bool standardiseRecordNames(std::string& record) {
    // Every record passes here: most leave columns 17 and 21 blank, and
    // then hold no name of a program's own.
    if (record.size() > 20 && record[16] == ' ' && record[20] == ' ') return false;
    return rewriteProgramNames(record);
}

// True for the record of a hydrogen (or deuterium) atom other than the
// amide hydrogen HN (a name starting with N, as NH, is no hydrogen's): the
// first letter of its name, after blanks and a digit ("1HB"), is H or D,
// and so is its element (columns 77-78) where the record gives one;
// without an element, its name stands as the format aligns a hydrogen's:
// H or D in column 14 after a blank or a digit, or a name of four
// characters from column 13 starting with H or D ("HG21", "DG21"; "HG  "
// from column 13 is mercury).  H and D count alike everywhere.
bool isHydrogenRecord(std::string_view line);

// Columns from..from+width-1 (1-based) of a record, cut short by its end,
// without blanks on either side.  (Inline: every reader asks it of every
// record.)
inline std::string_view trimmedColumns(std::string_view line, std::size_t from, std::size_t width) {
    if (from - 1 >= line.size()) return std::string_view();
    std::string_view field = line.substr(from - 1, width);
    while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
    while (!field.empty() && field.back() == ' ') field.remove_suffix(1);
    return field;
}

// The residue fields of an ATOM or HETATM record, by the PDB format's
// columns: chain (column 22), number (23-26, read as strtol reads it:
// blanks, a sign, digits up to the first other character; no digit is 0)
// and insertion code (27).  Columns past the end of the line read as blank.
void residueKeyOf(std::string_view line, char& chain, int& number, char& insertion);

// A residue as the readers' messages name it: "ALA 30", "ALA 30A of chain
// B" (a blank or NUL insertion code or chain is left out).
std::string residueLabel(const std::string& name, const std::string& number, char insertion, char chain);

// One coordinate field of an ATOM or HETATM record (x, y and z from columns
// 31, 39 and 47): the 8 columns from 1-based column `firstColumn`; NaN when
// they are not a number as a whole (blank, "********" as writers print an
// overflow, a word, or cut short by the end of the line), so that the
// readers treat the atom as absent with the same warning as a coordinate
// written "nan", instead of placing it at the origin.
double coordinateField(const std::string& line, std::size_t firstColumn);

// False when coordinateField reads NaN from the field: the PDB reader's
// check on the fields BALL reads (it reads every such field as 0).  Every
// coordinate of every kept atom of every decoy goes through it, so the
// common field, as PDB writers print coordinates ("%8.3f": "  11.000",
// "-123.456"), is told here without converting it (converting every field
// of every atom cost the bare read 15% more instructions); any other field
// is read.
bool coordinateFieldIsNumber(std::string_view line, std::size_t firstColumn);

namespace pdb_records_detail {
// Class of a character in the first three columns of a "%8.3f" field: 0
// blank, 1 minus, 2 digit, 3 other.
constexpr unsigned char classOf(int c) { return c == ' ' ? 0 : c == '-' ? 1 : (c >= '0' && c <= '9') ? 2 : 3; }
struct ClassTable {
    unsigned char of[256];
    constexpr ClassTable() : of() {
        for (int c = 0; c < 256; ++c) of[c] = classOf(c);
    }
};
inline constexpr ClassTable kClasses;
// Those columns by their classes (4 * 4 * 4 codes): blanks, then at most one
// minus, then digits.
constexpr std::uint64_t leadBit(int a, int b, int c) { return std::uint64_t{1} << (a << 4 | b << 2 | c); }
inline constexpr std::uint64_t kNumberLeads = leadBit(0, 0, 0) | leadBit(0, 0, 1) | leadBit(0, 0, 2) |
                                              leadBit(0, 1, 2) | leadBit(0, 2, 2) | leadBit(1, 2, 2) |
                                              leadBit(2, 2, 2);
}  // namespace pdb_records_detail

inline bool coordinateIsNumber(std::string_view line, std::size_t firstColumn) {
    using namespace pdb_records_detail;
    if (line.size() >= firstColumn + 7) {
        const unsigned char* f = reinterpret_cast<const unsigned char*>(line.data()) + firstColumn - 1;
        // Columns 4 to 8 of the field as one word (column k in byte k - 1):
        // a digit, the point, three digits.  Each byte less '0' must be
        // below 10 (bit 7 stays clear when 0x76 is added); a byte that
        // carries into the next only marks that one too, and the field is
        // then read.
        std::uint64_t v = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
        std::memcpy(&v, f, sizeof v);
#else
        for (int k = 7; k >= 0; --k) v = v << 8 | f[k];
#endif
        const std::uint64_t x = v ^ 0x3030303030303030u;
        const bool tail = f[4] == '.' && (((x + 0x7676767676767676u) | x) & 0x8080800080000000u) == 0;
        const unsigned char* of = kClasses.of;
        if (tail && (kNumberLeads >> (of[f[0]] << 4 | of[f[1]] << 2 | of[f[2]]) & 1)) return true;
    }
    return coordinateFieldIsNumber(line, firstColumn);
}
