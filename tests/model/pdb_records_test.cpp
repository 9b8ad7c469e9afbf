#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "pdb_records.h"
#include "tokenizer.h"
#include "text_lines.h"

namespace {

const char* const kAtom1 = "ATOM      1  CA  ALA A   1      11.000  12.000  13.000  1.00  0.00           C";
const char* const kAtom2 = "ATOM      2  CA  GLY A   2      21.000  22.000  23.000  1.00  0.00           C";
const char* const kAtom3 = "ATOM      3  CA  SER A   3      31.000  32.000  33.000  1.00  0.00           C";

// The atom lines a file's first model holds, in order.
std::vector<std::string> firstModelAtoms(const std::string& text) {
    std::istringstream in(text);
    FirstModelFilter filter;
    std::vector<std::string> atoms;
    std::string line;
    while (getTextLine(in, line)) {
        const FirstModelFilter::Verdict verdict = filter.next(line);
        if (verdict == FirstModelFilter::Stop) break;
        if (verdict == FirstModelFilter::Inside && isAtomRecord(line)) atoms.push_back(line);
    }
    return atoms;
}

TEST(PdbRecords, FirstModelOfEveryFileShape) {
    const std::string a = kAtom1, b = kAtom2, c = kAtom3;
    const std::vector<std::string> ab = {a, b};
    const struct {
        const char* what;
        std::string text;
        std::vector<std::string> atoms;
    } cases[] = {
        {"no model record", a + "\n" + b + "\n", ab},
        {"standard models", "MODEL        1\n" + a + "\n" + b + "\nENDMDL\nMODEL        2\n" + c + "\nENDMDL\n", ab},
        {"server serial", "MODEL  1\n" + a + "\n" + b + "\nENDMDL\n", ab},
        {"bare MODEL", "MODEL\n" + a + "\n" + b + "\nMODEL\n" + c + "\n", ab},
        {"MODEL then digits", "MODEL1\n" + a + "\n" + b + "\nMODEL2\n" + c + "\n", ab},
        {"atoms, then a MODEL block", a + "\n" + b + "\nMODEL        2\n" + c + "\nENDMDL\n", ab},
        {"ENDMDL only between models", a + "\n" + b + "\nENDMDL\n" + c + "\nENDMDL\n", ab},
        {"END between concatenated files", a + "\n" + b + "\nEND\n" + c + "\nEND\n", ab},
        {"END with trailing blanks", a + "\n" + b + "\nEND   \n" + c + "\n", ab},
        {"stray ENDMDL before MODEL 1", "ENDMDL\nMODEL        1\n" + a + "\n" + b + "\nENDMDL\n", ab},
        {"empty first model", "MODEL        1\nENDMDL\nMODEL        2\n" + a + "\n" + b + "\nENDMDL\n", ab},
        {"headers stay inside", "REMARK 470 MISSING ATOM\n" + a + "\nTER\n" + b + "\n", ab},
        {"last line without a line end", a + "\n" + b, ab},
        {"END before any atom", "END\n" + a + "\n", {}},
        {"ENDMDL lookalikes", "MODELS\n" + a + "\nENDHDR\n" + b + "\n", ab},
    };
    for (const auto& t : cases) EXPECT_EQ(firstModelAtoms(t.text), t.atoms) << t.what;
}

TEST(PdbRecords, RecordKinds) {
    const struct {
        const char* line;
        ModelRecord kind;
        bool atom;
    } cases[] = {
        {"MODEL        1", ModelRecord::Model, false},
        {"MODEL", ModelRecord::Model, false},
        {"MODEL\t3", ModelRecord::Model, false},
        {"MODEL12", ModelRecord::Model, false},
        {"MODELX", ModelRecord::None, false},
        {"ENDMDL", ModelRecord::EndModel, false},
        {"END", ModelRecord::End, false},
        {"END  \t ", ModelRecord::End, false},
        {"ENDHDR", ModelRecord::None, false},
        {"END X", ModelRecord::None, false},
        {kAtom1, ModelRecord::None, true},
        {"HETATM    1  CA  MSE A   1       1.000   2.000   3.000", ModelRecord::None, true},
        {"REMARK   3   PROTEIN ATOMS            : 1234                                    ", ModelRecord::None, false},
        {"METHOD ALL-ATOM MODEL, BUILT BY THE ATOM SERVER                            ", ModelRecord::None,
         false},
        {"", ModelRecord::None, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(modelRecordOf(c.line), c.kind) << c.line;
        EXPECT_EQ(isAtomRecord(c.line), c.atom) << c.line;
    }
}

TEST(PdbRecords, ResidueAndCoordinateFieldsByColumn) {
    const std::string line = "ATOM     17  CA BSER B  52A     -1.250  22.500-333.125  0.50 10.00           C";
    char chain = 0, insertion = 0;
    int number = 0;
    residueKeyOf(line, chain, number, insertion);
    EXPECT_EQ(chain, 'B');
    EXPECT_EQ(number, 52);
    EXPECT_EQ(insertion, 'A');
    EXPECT_DOUBLE_EQ(coordinateField(line, 31), -1.25);
    EXPECT_DOUBLE_EQ(coordinateField(line, 39), 22.5);
    EXPECT_DOUBLE_EQ(coordinateField(line, 47), -333.125);
    // The number as strtol reads it (parseIntPrefix), the columns past the
    // end of the line as blanks.
    const struct {
        const char* columns;  // from column 22 on
        char chain;
        int number;
        char insertion;
    } cases[] = {
        {"A-999 ", 'A', -999, ' '}, {"A 12x ", 'A', 12, ' '}, {"A  +7B", 'A', 7, 'B'}, {"A - 12", 'A', 0, '2'},
        {"Axx12 ", 'A', 0, ' '},    {"A9999", 'A', 9999, ' '}, {"A", 'A', 0, ' '},      {"", ' ', 0, ' '},
        {"A\t\t 5 ", 'A', 5, ' '},
    };
    for (const auto& c : cases) {
        const std::string record = std::string("ATOM      1  CA  ALA ") + c.columns;
        residueKeyOf(record, chain, number, insertion);
        EXPECT_EQ(chain, c.chain) << record;
        EXPECT_EQ(number, c.number) << record;
        EXPECT_EQ(number, record.size() > 22 ? parseIntPrefix(record.substr(22, 4)) : 0) << record;
        EXPECT_EQ(insertion, c.insertion) << record;
    }
}

// Every field a writer can leave unreadable reads as NaN; numbers, and the
// words nan and inf, read as themselves.
TEST(PdbRecords, CoordinateFieldsThatAreNotNumbersReadAsNaN) {
    const std::string head = "ATOM      1  CA  ALA A   1    ";
    const struct {
        const char* what;
        std::string line;
        bool xNumber, yNumber, zNumber;
    } cases[] = {
        {"whole", head + "  11.000  12.000  13.000", true, true, true},
        {"overflow stars", head + "********  12.000  13.000", false, true, true},
        {"blank field", head + "  11.000          13.000", true, false, true},
        {"a word", head + "  11.000  12.000  abcdef", true, true, false},
        {"number run into a word", head + "  11.0x0  12.000  13.000", false, true, true},
        {"cut inside z", head + "  11.000  12.000  13.0", true, true, false},
        {"cut before z", head + "  11.000  12.000", true, true, false},
        {"cut before y", head + "  11.000", true, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(!std::isnan(coordinateField(c.line, 31)), c.xNumber) << c.what;
        EXPECT_EQ(!std::isnan(coordinateField(c.line, 39)), c.yNumber) << c.what;
        EXPECT_EQ(!std::isnan(coordinateField(c.line, 47)), c.zNumber) << c.what;
    }
    // The quick check in front of BALL tells the same fields apart as the
    // reading does, for the usual shapes and for near misses of them.
    for (const char* field : {"  11.000", "-123.456", "1234.567", "   0.000", "  -0.500", " -12.345", "   1.000",
                              "  -1.250", "9999.999", "********", "        ", "  11.0x0", "--12.345", " - 1.000",
                              "  1-.000", "1 23.456", "  12.3456", "12.345  ", "   1.5e3", "  +1.000", "    .500",
                              "   1.00 ", "     nan", "     inf", " 1.2.345", "a123.456", "  12.34a", "\t 12.345"}) {
        const std::string line = head + std::string(field).substr(0, 8) + "  12.000  13.000";
        EXPECT_EQ(coordinateIsNumber(line, 31), !std::isnan(coordinateField(line, 31))) << "'" << field << "'";
    }
    EXPECT_FALSE(coordinateIsNumber(head + "  11.000  12.000  13.00", 47));
    EXPECT_TRUE(std::isinf(coordinateField(head + "     inf", 31)));
    EXPECT_TRUE(std::isnan(coordinateField(head + "     nan", 31)));
    EXPECT_DOUBLE_EQ(coordinateField(head + "  -0.5e1", 31), -5.0);
}

}  // namespace

namespace {

// Of the alternate locations of an atom the first is read; of alternate
// residue types at one position, the first type; records without a letter
// always are.  A position is a residue's key and its place in a run of
// residues under that key: two residues of a run each keep their atom.
TEST(PdbRecords, FirstAlternatesKeepTheFirstLocationAndResidueType) {
    FirstAlternates alternates;
    const struct {
        char altLoc, chain;
        int number;
        char insertion;
        int place;
        const char* residue;
        const char* atom;
        bool read;
    } records[] = {
        {' ', 'A', 1, ' ', 0, "ALA", "CA", true},  {' ', 'A', 1, ' ', 0, "ALA", "CA", true},
        {'A', 'A', 2, ' ', 0, "PRO", "CA", true},  {'B', 'A', 2, ' ', 0, "PRO", "CA", false},
        {'B', 'A', 2, ' ', 0, "SER", "CB", false}, {'B', 'A', 2, ' ', 0, "PRO", "CB", true},
        {'A', 'A', 2, ' ', 0, "PRO", "CB", false}, {'B', 'B', 2, ' ', 0, "SER", "CA", true},
        {'B', 'A', 2, 'A', 0, "SER", "CA", true},  {'\0', 'A', 2, ' ', 0, "SER", "CA", true},
        // A run of two residues numbered 3, each with its alternates.
        {'A', 'A', 3, ' ', 0, "GLY", "CA", true},  {'A', 'A', 3, ' ', 1, "PHE", "CA", true},
        {'B', 'A', 3, ' ', 1, "PHE", "CA", false}, {'B', 'A', 3, ' ', 1, "PHE", "CB", true},
    };
    for (const auto& r : records)
        EXPECT_EQ(alternates.accept(r.altLoc, ResiduePosition{r.chain, r.number, r.insertion, r.place}, r.residue,
                                    r.atom),
                  r.read)
            << r.altLoc << " " << r.chain << r.number << r.insertion << "/" << r.place << " " << r.residue << " "
            << r.atom;
    // A later type is named, and the type can be set anew.
    std::string kept;
    EXPECT_FALSE(alternates.accept('A', ResiduePosition{'A', 2, ' ', 0}, "THR", "CA", &kept));
    EXPECT_EQ(kept, "PRO");
    alternates.setType(ResiduePosition{'A', 2, ' ', 0}, "THR");
    EXPECT_TRUE(alternates.accept('A', ResiduePosition{'A', 2, ' ', 0}, "THR", "CA"));
    EXPECT_FALSE(alternates.accept('B', ResiduePosition{'A', 2, ' ', 0}, "PRO", "CA"));
}

// Which records are hydrogens (or deuterium): the first letter of the name
// after blanks and a digit is H or D, and so is the element where one is
// given; without element, the name stands as the format aligns a
// hydrogen's.  H and D count alike in every place; the amide HN is none.
TEST(PdbRecords, HydrogenRecords) {
    // `name` in columns 13-16 as written; `element` in columns 77-78 ("" cuts
    // the record after column 76, as writers without element columns do).
    auto record = [](const std::string& name, const std::string& element) {
        std::string line = "ATOM     17 " + name + " LEU A  52      -1.250  22.500  33.125  1.00 10.00          ";
        return element.empty() ? line : line + element;
    };
    const struct {
        const char* name;
        const char* element;
        bool hydrogen;
    } cases[] = {
        // With an element: the name's first letter and the element.
        {" H  ", " H", true},   {" D  ", " D", true},   {"1HB ", " H", true},  {"2DB ", " D", true},
        {"HD11", " H", true},   {"DD11", " D", true},   {" HB2", " h", true},  {" DB2", " d", true},
        {" HN ", " H", false},  {" NH ", " N", false},  {" CD1", " C", false}, {" H  ", " C", false},
        {"HG  ", "HG", false},  {" ND2", " H", false},
        // Without element: where the name stands.
        {" H  ", "", true},     {" D  ", "", true},     {"1HB ", "", true},    {"1DB ", "", true},
        {" HB2", "", true},     {" DB2", "", true},     {"HG21", "", true},    {"DG21", "", true},
        {"HG  ", "", false},    {"DY  ", "", false},    {" HN ", "", false},   {" NH ", "", false},
        {" NH1", "", false},    {" CD ", "", false},    {"1CB ", "", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isHydrogenRecord(record(c.name, c.element)), c.hydrogen) << '"' << c.name << "\" element \""
                                                                            << c.element << '"';
    // A record cut short inside its name.
    EXPECT_TRUE(isHydrogenRecord("ATOM     17  H"));
    EXPECT_FALSE(isHydrogenRecord("ATOM     17"));
}

}  // namespace
