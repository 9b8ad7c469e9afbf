// Malformed input rows in both tools: an empty, cut-off or binary matrix and
// a value that is not a number in any row kind skip the protein with one
// message naming the file (and the line, for a row), never the run: the
// good protein of the same run is still written.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "feature_fixtures.h"
#include "test_support.h"

using namespace feature_fixtures;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// Replaces blank-separated field `k` (from 0) of `row`; the fields are then
// joined by single blanks.
std::string withField(const std::string& row, int k, const std::string& value) {
    std::istringstream in(row);
    std::vector<std::string> fields;
    std::string field;
    while (in >> field) fields.push_back(field);
    fields.at(static_cast<std::size_t>(k)) = value;
    std::string out;
    for (const std::string& f : fields) out += (out.empty() ? "" : " ") + f;
    return out;
}

// `text` with its line holding `row` replaced by `replacement`.
std::string replaced(std::string text, const std::string& row, const std::string& replacement) {
    const std::size_t at = text.find(row);
    EXPECT_NE(at, std::string::npos) << row;
    return text.replace(at, row.size(), replacement);
}

// The number (from 1) of the line of `text` that starts at the first `row`.
int lineOf(const std::string& text, const std::string& row) {
    const std::size_t at = text.find(row);
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
}

// Bytes of no text format, NUL and high bytes included, a few line ends.
std::string binaryBytes() {
    std::string bytes;
    for (int i = 0; i < 700; ++i) bytes += static_cast<char>((i * 73 + 11) % 256);
    return bytes;
}

// PSSM row j with the blank-separated field k replaced.
std::string pssmRowWith(int j, int k, const std::string& value) { return withField(pssmRow(j), k, value); }

// A file cut `keep` characters into the line holding `row`.
std::string cutInside(const std::string& text, const std::string& row, std::size_t keep) {
    return text.substr(0, text.find(row) + keep);
}

struct Case {
    const char* what;
    std::vector<std::string> options;
    // The bad protein's file(s), written into the temporary directory.
    std::function<void(TempDir&)> write;
    std::string message;  // found on standard error
};

class MalformedInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("data/seqfeat");
        dir.write("p.p2.c.k.mat", chemicalTable());
        dir.write("list", "1badA\n1abcA\n");
    }
    // One run over the bad protein and a good one: the bad one skipped with
    // its message, no feature file and no "Output to" line; the good one
    // written.
    void expectOnlyGoodWritten(const RunResult& r, const Case& c) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, "Total sequence added: 1\n");
        EXPECT_CONTAINS(r.err, c.message);
        EXPECT_CONTAINS(r.err, "(protein 1badA skipped");
        EXPECT_FALSE(fileExists(dir.file("data/seqfeat/1badA.pretag")));
        EXPECT_NOT_CONTAINS(r.err, "Output to data/seqfeat/1badA");
        EXPECT_EQ(readFile(dir.file("data/seqfeat/1abcA.pretag")).substr(0, 12), "30 0 1abcA#\n");
    }

    TempDir dir;
};

TEST_F(MalformedInput, Seqfeat) {
    const std::string psp = pspFile(40);
    const std::string ss2 = ss2File(30);
    const std::string q8 = q8File(30);
    const std::string hhm = hhmFile(30);
    // Chemical line of X (not a letter of the good protein) with a nan; the
    // bad protein has an X at residue 3.
    std::string table = chemicalTable();
    const std::string chemX = chemicalLine(20);
    table = replaced(table, chemX, withField(chemX, 2, "nan"));
    const int chemXLine = lineOf(table, withField(chemX, 2, "nan"));

    auto pspPath = "data/PSP/1badA.psp";
    const Case cases[] = {
        {"empty PSSM", {"-m", "1"}, [](TempDir& d) { d.write("data/PSP/1badA.psp", ""); },
         "data/PSP/1badA.psp: 0 PSSM rows, 30 or more needed (protein 1badA skipped)"},
        {"PSSM cut at a row end", {"-m", "1"},
         [&](TempDir& d) { d.write(pspPath, psp.substr(0, psp.find(pssmRow(12)))); },
         "data/PSP/1badA.psp: 12 PSSM rows, 30 or more needed"},
        {"PSSM cut inside a row", {"-m", "0"},
         [&](TempDir& d) { d.write(pspPath, cutInside(psp, pssmRow(35), 60)); },
         "data/PSP/1badA.psp: line " + std::to_string(lineOf(psp, pssmRow(35))) + ": PSSM row cut short"},
        {"binary PSSM", {"-m", "1"}, [](TempDir& d) { d.write("data/PSP/1badA.psp", binaryBytes()); },
         "data/PSP/1badA.psp: "},
        {"PSSM score not a number", {"-m", "1"},
         [&](TempDir& d) { d.write(pspPath, replaced(psp, pssmRow(5), pssmRowWith(5, 4, "x3"))); },
         "data/PSP/1badA.psp: line " + std::to_string(lineOf(psp, pssmRow(5))) +
             ": malformed PSSM row: field 5 'x3' is not a whole number"},
        {"PSSM percentage nan", {"-m", "0"},
         [&](TempDir& d) { d.write(pspPath, replaced(psp, pssmRow(7), pssmRowWith(7, 30, "nan"))); },
         "data/PSP/1badA.psp: line " + std::to_string(lineOf(psp, pssmRow(7))) +
             ": malformed PSSM row: field 31 'nan' is not a whole number"},
        // Even where only the scores are written: the row is not a matrix row.
        {"PSSM percentage inf", {"-m", "1"},
         [&](TempDir& d) { d.write(pspPath, replaced(psp, pssmRow(0), pssmRowWith(0, 41, "inf"))); },
         "data/PSP/1badA.psp: line 4: malformed PSSM row: field 42 'inf' is not a whole number"},
        {"Q3 value nan", {"-s", "1", "-m", "1"},
         [&](TempDir& d) { d.write("data/PSIPRED-SS/1badA.ss2", replaced(ss2, ss2Row(7), withField(ss2Row(7), 4, "nan"))); },
         "data/PSIPRED-SS/1badA.ss2: line " + std::to_string(lineOf(ss2, ss2Row(7))) +
             ": malformed Q3 row: field 5 'nan' is not a finite number"},
        {"Q3 value not a number", {"-s", "1", "-m", "1"},
         [&](TempDir& d) { d.write("data/PSIPRED-SS/1badA.ss2", replaced(ss2, ss2Row(29), withField(ss2Row(29), 3, "0.1x"))); },
         "data/PSIPRED-SS/1badA.ss2: line " + std::to_string(lineOf(ss2, ss2Row(29))) + ": malformed Q3 row: field 4 '0.1x' is not a finite number"},
        {"Q8 value inf", {"-s", "2", "-m", "1"},
         [&](TempDir& d) { d.write("data/q8_output/1bada", replaced(q8, q8Row(3), withField(q8Row(3), 10, "inf"))); },
         "data/q8_output/1bada: line " + std::to_string(lineOf(q8, q8Row(3))) +
             ": malformed Q8 row: field 11 'inf' is not a finite number"},
        {"HHM NEFF nan", {"-H", "1", "-m", "1"},
         [&](TempDir& d) {
             const std::string transition = hhmRecord(4).substr(hhmRecord(4).find('\n') + 1);
             d.write("data/HMM/1badA.hhm", replaced(hhm, transition, "\t0\t*\t*\t0\t*\t0\t*\tnan\t0\t0\n\n"));
         },
         "data/HMM/1badA.hhm: line " + std::to_string(lineOf(hhm, hhmRecord(4)) + 1) +
             ": HHM NEFF 'nan' is not a finite number (protein 1badA skipped)"},
        {"HHM emission not a number", {"-H", "2", "-m", "1"},
         [&](TempDir& d) {
             std::string record = hhmRecord(2);
             d.write("data/HMM/1badA.hhm", replaced(hhm, record, replaced(record, "\t*", "\t12a")));
         },
         "data/HMM/1badA.hhm: line " + std::to_string(lineOf(hhm, hhmRecord(2))) +
             ": HHM emission score 1 '12a' is neither '*' nor a whole number"},
        {"chemical line with a nan", {"-c", "1", "-m", "1"},
         [&](TempDir& d) {
             d.write("p.p2.c.k.mat", table);
             d.write(pspPath, replaced(psp, pssmRow(3), replaced(pssmRow(3), "    4 D", "    4 X")));
         },
         "p.p2.c.k.mat: line " + std::to_string(chemXLine) +
             ": field 3 'nan' is not a finite number (protein 1badA skipped: the chemical-property line of X)"},
    };
    for (const Case& c : cases) {
        for (const std::string name : {"1badA", "1abcA"}) {
            dir.write("data/PSP/" + name + ".psp", pspFile(30));
            dir.write("data/HMM/" + name + ".hhm", hhm);
            dir.write("data/PSIPRED-SS/" + name + ".ss2", ss2);
            dir.write("data/q8_output/" + name.substr(0, 4) + "a", q8);
        }
        dir.write("p.p2.c.k.mat", chemicalTable());
        std::remove(dir.file("data/seqfeat/1badA.pretag").c_str());
        std::remove(dir.file("data/seqfeat/1abcA.pretag").c_str());
        c.write(dir);
        expectOnlyGoodWritten(
            testing_support::runProgram(SEQFEAT_BIN, withOptions({"-d", "data", "-L", "list"}, c.options), dir.path()),
            c);
    }
}

TEST_F(MalformedInput, Tmplfeat) {
    TemplateParts q3;
    const std::string tpl = templateFile(q3);
    TemplateParts q8Parts;
    q8Parts.q8 = true;
    const std::string tplQ8 = templateFile(q8Parts);
    TemplateParts longer;
    longer.length = 40;
    longer.gaps = {};
    const std::string tpl40 = templateFile(longer);
    TemplateParts none;
    none.length = 0;
    none.gaps = {};
    std::string table = chemicalTable();
    const std::string chemX = chemicalLine(20);
    table = replaced(table, chemX, withField(chemX, 2, "nan"));

    const std::string path = "data/PDB25_TEMPLATE/1badA.tpl";
    auto line = [](const std::string& text, const std::string& row) { return std::to_string(lineOf(text, row)); };
    const std::string transition4 = hhmRecord(4).substr(hhmRecord(4).find('\n') + 1);
    const Case cases[] = {
        {"empty template file", {"-m", "1"}, [&](TempDir& d) { d.write(path, ""); },
         path + ": 0 PSSM rows, 30 or more needed (protein 1badA skipped)"},
        {"empty PSSM block", {"-m", "1"}, [&](TempDir& d) { d.write(path, templateFile(none)); },
         path + ": 0 PSSM rows, 30 or more needed"},
        {"template cut inside a PSSM row", {"-m", "2"},
         [&](TempDir& d) { d.write(path, cutInside(tpl40, pssmRow(33), 50)); },
         path + ": line " + line(tpl40, pssmRow(33)) + ": PSSM row cut short"},
        {"template cut at a PSSM row end", {"-m", "1"},
         [&](TempDir& d) { d.write(path, tpl40.substr(0, tpl40.find(pssmRow(20)))); },
         path + ": 20 PSSM rows, 30 or more needed"},
        {"binary template", {"-m", "1"}, [&](TempDir& d) { d.write(path, binaryBytes()); }, path + ": "},
        {"PSSM score not a number", {"-m", "1"},
         [&](TempDir& d) { d.write(path, replaced(tpl, pssmRow(9), pssmRowWith(9, 2, "abc"))); },
         path + ": line " + line(tpl, pssmRow(9)) + ": malformed PSSM row: field 3 'abc' is not a whole number"},
        {"PSSM percentage nan", {"-m", "2"},
         [&](TempDir& d) { d.write(path, replaced(tpl, pssmRow(29), pssmRowWith(29, 22, "nan"))); },
         path + ": line " + line(tpl, pssmRow(29)) + ": malformed PSSM row: field 23 'nan' is not a whole number"},
        {"PSSM score inf", {"-m", "1"},
         [&](TempDir& d) { d.write(path, replaced(tpl, pssmRow(1), pssmRowWith(1, 21, "-inf"))); },
         path + ": line " + line(tpl, pssmRow(1)) + ": malformed PSSM row: field 22 '-inf' is not a whole number"},
        {"Q3 value inf", {"-s", "1", "-m", "1"},
         [&](TempDir& d) { d.write(path, replaced(tpl, ss2Row(2), withField(ss2Row(2), 5, "inf"))); },
         path + ": line " + line(tpl, ss2Row(2)) + ": malformed Q3 row: field 6 'inf' is not a finite number"},
        {"Q8 value not a number", {"-s", "2"},
         [&](TempDir& d) { d.write(path, replaced(tplQ8, q8Row(6), withField(q8Row(6), 3, "-"))); },
         path + ": line " + line(tplQ8, q8Row(6)) + ": malformed Q8 row: field 4 '-' is not a finite number"},
        {"HHM NEFF nan", {"-H", "1"},
         [&](TempDir& d) { d.write(path, replaced(tpl, transition4, "\t0\t*\t*\t0\t*\t0\t*\tnan\t0\t0\n\n")); },
         path + ": line " + std::to_string(lineOf(tpl, hhmRecord(4)) + 1) +
             ": HHM NEFF 'nan' is not a finite number (protein 1badA skipped)"},
        {"HHM emission inf", {"-H", "1"},
         [&](TempDir& d) { d.write(path, replaced(tpl, hhmRecord(0), replaced(hhmRecord(0), "\t*", "\tinf"))); },
         path + ": line " + line(tpl, hhmRecord(0)) + ": HHM emission score 1 'inf' is neither '*' nor a whole number"},
        {"chemical line with a nan", {"-c", "1"},
         [&](TempDir& d) {
             d.write("p.p2.c.k.mat", table);
             d.write(path, replaced(tpl, pssmRow(3), replaced(pssmRow(3), "    4 D", "    4 X")));
         },
         "p.p2.c.k.mat: line " + line(table, withField(chemX, 2, "nan")) +
             ": field 3 'nan' is not a finite number (protein 1badA skipped: the chemical-property line of X)"},
    };
    for (const Case& c : cases) {
        dir.write(path, c.options[0] == "-s" && c.options[1] == "2" ? tplQ8 : tpl);
        dir.write("data/PDB25_TEMPLATE/1abcA.tpl", c.options[0] == "-s" && c.options[1] == "2" ? tplQ8 : tpl);
        dir.write("p.p2.c.k.mat", chemicalTable());
        std::remove(dir.file("data/seqfeat/1badA.pretag").c_str());
        std::remove(dir.file("data/seqfeat/1abcA.pretag").c_str());
        c.write(dir);
        const RunResult r =
            testing_support::runProgram(TMPLFEAT_BIN, withOptions({"-d", "data", "-L", "list"}, c.options), dir.path());
        expectOnlyGoodWritten(r, c);
        EXPECT_CONTAINS(r.err, " Output to data/seqfeat/1abcA.pretag\n");
    }
}

// The fields a row takes are still read as they were: signs, and a
// leading "+", are numbers; an unused field is not looked at.
TEST_F(MalformedInput, WellFormedVariantsStillWritten) {
    std::string tpl = templateFile(TemplateParts());
    tpl = replaced(tpl, pssmRow(0), withField(pssmRow(0), 42, "inf"));      // information: not read
    tpl = replaced(tpl, ss2Row(1), withField(ss2Row(1), 3, "+0.100"));      // Q3 copied as it stands
    dir.write("data/PDB25_TEMPLATE/1abcA.tpl", tpl);
    dir.write("list", "1abcA\n");
    const RunResult r = testing_support::runProgram(TMPLFEAT_BIN, {"-d", "data", "-L", "list", "-s", "1", "-m", "1"},
                                                    dir.path());
    EXPECT_EQ(r.out, "Total sequence added: 1\n") << r.err;
    EXPECT_CONTAINS(readFile(dir.file("data/seqfeat/1abcA.pretag")), "\n+0.100 ");
}

}  // namespace
