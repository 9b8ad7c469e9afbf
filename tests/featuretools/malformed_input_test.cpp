// Malformed input rows in both tools: an empty, cut-off or binary matrix, a
// row lost or shifted, a value that is not a number or gives no finite one,
// in any row kind, skip the protein with a message naming the protein and
// the file (and the line, for a row), never the run: the good protein of the
// same run is still written, and no written file holds nan, inf or a row
// of another length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <map>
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

// PSSM row j with eight more percentages before its last two fields: 52
// fields, every matrix value a whole number.
std::string extraPercentages(int j) { return replaced(pssmRow(j), "  0.52 0.33", " 1 2 3 4 5 6 7 8  0.52 0.33"); }

// PSSM row j with the blank-separated field k replaced.
std::string pssmRowWith(int j, int k, const std::string& value) { return withField(pssmRow(j), k, value); }

// A file cut `keep` characters into the line holding `row`.
std::string cutInside(const std::string& text, const std::string& row, std::size_t keep) {
    return text.substr(0, text.find(row) + keep);
}

// `text` with the NEFF of HHM record j (field 7 of its transition line)
// replaced.
std::string withNeff(const std::string& text, int j, const std::string& neff) {
    const std::string record = hhmRecord(j);
    const std::string transition = record.substr(record.find('\n') + 1);
    return replaced(text, transition, "\t0\t*\t*\t0\t*\t0\t*\t" + neff + "\t0\t0\n\n");
}

// `text` with the first emission score of HHM record j replaced.
std::string withEmission(const std::string& text, int j, const std::string& score) {
    const std::string record = hhmRecord(j);
    return replaced(text, record, replaced(record, "\t*", "\t" + score));
}

// `text` with its line holding `row` cut to its first `keep` characters.
std::string cutRow(const std::string& text, const std::string& row, std::size_t keep) {
    return replaced(text, row, row.substr(0, keep));
}

struct Case {
    const char* what;
    std::vector<std::string> options;
    // The bad protein's file(s), written into the temporary directory.
    std::function<void(TempDir&)> write;
    std::string message;  // found on standard error
    std::string absent = "";  // a misleading message that must not be given
    // False where the fault is in a file all proteins share (the chemical
    // table): the good protein is skipped too.
    bool goodWritten = true;
};

// HHM values that pass the numeric checks but give no finite result, as
// damage to `text` (an HHM file, or a template holding the HHM block) that
// the bad protein's `file` then holds; the cases take turns with the two
// option sets.
std::vector<Case> nonFiniteHhmCases(const std::string& text, const std::string& file,
                                    const std::vector<std::vector<std::string>>& options) {
    const auto line = [&text](int j, int plus) { return std::to_string(lineOf(text, hhmRecord(j)) + plus); };
    const struct {
        const char* what;
        std::string damaged;
        std::string message;
    } damage[] = {
        {"HHM NEFF beyond single precision", withNeff(text, 4, "1e300"),
         file + ": line " + line(4, 1) + ": HHM NEFF '1e300' gives a neff beyond single precision (protein 1badA skipped)"},
        {"HHM NEFF giving a weight of 0", withNeff(text, 29, "-9000"),
         file + ": line " + line(29, 1) + ": HHM NEFF '-9000' gives a mixing weight of 0 (neff + 10)"},
        // neff -10.5: finite, but every mixed "probability" comes out negative.
        {"HHM NEFF giving a negative weight", withNeff(text, 12, "-9500"),
         file + ": line " + line(12, 1) + ": HHM NEFF '-9500' gives a negative mixing weight (neff + 10)"},
        {"HHM emission beyond double range", withEmission(text, 3, "-1100000"),
         file + ": line " + line(3, 0) +
             ": HHM emission score 1 '-1100000' gives a probability that is not finite (protein 1badA skipped)"},
        {"HHM emission of -2147483647", withEmission(text, 0, "-2147483647"),
         file + ": line " + line(0, 0) + ": HHM emission score 1 '-2147483647' gives a probability that is not finite"},
        // 2^1000 is finite, but times a neff of 1e27 it is not.
        {"HHM mixture beyond double range", withNeff(withEmission(text, 5, "-1000000"), 5, "1e30"),
         file + ": line " + line(5, 0) + ": HHM emission scores with NEFF '1e30' (line " + line(5, 1) +
             ") give probability 1 that is not finite"},
    };
    std::vector<Case> cases;
    for (const auto& d : damage) {
        const std::string damaged = d.damaged;
        cases.push_back({d.what, options[cases.size() % options.size()],
                         [file, damaged](TempDir& dir) { dir.write(file, damaged); }, d.message});
    }
    return cases;
}

// Values of each feature row for the options of a case, counted from the
// record layout: Q3 3, Q8 8; the neff text 21 (seqfeat -H 1: the neff
// alone); the matrix 20 (tmplfeat: with -m 1 or 2); the chemical line's 21.
int rowValues(bool seqfeat, const std::vector<std::string>& options) {
    std::map<std::string, int> o;
    for (std::size_t k = 0; k + 1 < options.size(); k += 2) o[options[k]] = std::stoi(options[k + 1]);
    int values = o["-s"] == 1 ? 3 : o["-s"] == 2 ? 8 : 0;
    if (seqfeat)
        values += (o["-H"] == 1 ? 1 : o["-H"] == 2 ? 21 : 0) + 20;
    else
        values += (o["-H"] != 0 ? 21 : 0) + (o["-m"] == 1 || o["-m"] == 2 ? 20 : 0);
    return values + (o["-c"] != 0 ? 21 : 0);
}

// Every record of a written file: no nan or inf anywhere, and each of its
// L rows holding `values` values.
void expectNoNanInfOrShortRow(const std::string& file, bool training, int values) {
    const std::string text = readFile(file);
    std::string lower = text;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_NOT_CONTAINS(lower, "nan") << file;
    EXPECT_NOT_CONTAINS(lower, "inf") << file;
    std::istringstream in(text);
    std::string line;
    if (training) std::getline(in, line);  // the count line
    while (std::getline(in, line)) {
        std::istringstream header(line);
        long rows = -1, labels = -1;
        header >> rows >> labels;
        ASSERT_GE(rows, 0) << file << ": header " << line;
        for (long j = 0; j < rows; ++j) {
            ASSERT_TRUE(std::getline(in, line)) << file << ": row " << j << " missing";
            std::istringstream row(line);
            std::string value;
            int count = 0;
            while (row >> value) ++count;
            EXPECT_EQ(count, values) << file << ": row " << j;
        }
        for (long k = 0; k < labels; ++k) ASSERT_TRUE(std::getline(in, line)) << file << ": label " << k;
    }
}

class MalformedInput : public ::testing::Test {
protected:
    void SetUp() override {
        dir.mkdir("data/seqfeat");
        dir.mkdir("data/Merge");
        dir.write("p.p2.c.k.mat", chemicalTable());
        dir.write("list", "1badA\n1abcA\n");
    }
    // Clears the outputs of the previous case.
    void removeOutputs() {
        for (const char* file : {"data/seqfeat/1badA.pretag", "data/seqfeat/1abcA.pretag", "data/Merge/qvx_train.dat"})
            std::remove(dir.file(file).c_str());
    }
    // One run over the bad protein and a good one: the bad one skipped with
    // its message naming it (a row's "Invalid <name>.psp" names it too), no
    // feature file, no record and no "Output to" line; the good one written
    // (or, where the case says so, skipped as well); nothing written holds
    // nan, inf or a row of another length.
    void expectOnlyGoodWritten(const RunResult& r, const Case& c, bool seqfeat) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.status, 0);
        EXPECT_EQ(r.out, c.goodWritten ? "Total sequence added: 1\n" : "Total sequence added: 0\n");
        EXPECT_CONTAINS(r.err, c.message);
        if (c.message.find("Invalid 1badA.") == std::string::npos) {
            EXPECT_CONTAINS(r.err, "protein 1badA skipped");
        }
        if (!c.absent.empty()) {
            EXPECT_NOT_CONTAINS(r.err, c.absent);
        }
        EXPECT_FALSE(fileExists(dir.file("data/seqfeat/1badA.pretag")));
        EXPECT_NOT_CONTAINS(r.err, "Output to data/seqfeat/1badA");
        const bool merged = std::find(c.options.begin(), c.options.end(), "-l") != c.options.end();
        if (!c.goodWritten) {
            EXPECT_CONTAINS(r.err, "protein 1abcA skipped");
            EXPECT_FALSE(fileExists(dir.file("data/seqfeat/1abcA.pretag")));
            if (merged) {
                EXPECT_EQ(readFile(dir.file("data/Merge/qvx_train.dat")), "3\n");
            }
            return;
        }
        const std::string written = dir.file(merged ? "data/Merge/qvx_train.dat" : "data/seqfeat/1abcA.pretag");
        const std::string text = readFile(written);
        // Its header, after the count line in the training file: 30 rows.
        const std::string header = testing_support::lines(text + "\n\n")[merged ? 1 : 0];
        EXPECT_EQ(header.substr(0, 3), "30 ");
        EXPECT_EQ(header.substr(header.rfind(' ') + 1), "1abcA#");
        EXPECT_NOT_CONTAINS(text, "1badA");
        for (const auto& entry : std::filesystem::directory_iterator(dir.file("data/seqfeat")))
            expectNoNanInfOrShortRow(entry.path().string(), false, rowValues(seqfeat, c.options));
        if (merged) expectNoNanInfOrShortRow(written, true, rowValues(seqfeat, c.options));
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
    const std::string psp30 = pspFile(30);
    const std::string psp35 = pspFile(35);
    const std::string dst = distanceFile(30);
    const std::string dstRow = testing_support::lines(dst)[5];
    const std::string tor = torFile(30);
    auto line = [](const std::string& text, const std::string& row) { return std::to_string(lineOf(text, row)); };
    // The bad protein's files with a letter X at residue 3.
    const std::string pspX = replaced(psp30, pssmRow(3), replaced(pssmRow(3), "    4 D", "    4 X"));

    auto pspPath = "data/PSP/1badA.psp";
    const std::string hhmPath = "data/HMM/1badA.hhm";
    const std::string dstPath = "data/Distances/1badA.pdb.dst";
    const std::string torPath = "data/TRN/1badA.tor";
    const std::string ss2Path = "data/PSIPRED-SS/1badA.ss2";
    // The bad protein's distance file with field k of its sixth line replaced.
    const auto distanceRowWith = [&](int k, const std::string& value) {
        const std::string damaged = replaced(dst, dstRow, withField(dstRow, k, value));
        return [damaged, dstPath](TempDir& d) { d.write(dstPath, damaged); };
    };
    std::vector<Case> cases = {
        // Rows lost or shifted: a row cut short anywhere, a label count
        // that does not fit, a chemical-property line cut short.
        {"PSSM row cut inside the matrix", {"-m", "1"},
         [&](TempDir& d) { d.write(pspPath, cutRow(psp, pssmRow(10), 60)); },
         "data/PSP/1badA.psp: line " + line(psp, pssmRow(10)) +
             ": PSSM row cut short (the rows after it would move up by one) (protein 1badA skipped)"},
        {"30 PSSM rows, one cut inside the matrix", {"-m", "0"},
         [&](TempDir& d) { d.write(pspPath, cutRow(psp30, pssmRow(10), 60)); },
         "data/PSP/1badA.psp: line " + line(psp30, pssmRow(10)) + ": PSSM row cut short", "29 PSSM rows"},
        {"PSSM ending in a number and a letter", {"-m", "1"},
         [&](TempDir& d) { d.write(pspPath, psp35.substr(0, psp35.find(pssmRow(34)) + 7) + "\n"); },
         "data/PSP/1badA.psp: line " + line(psp35, pssmRow(34)) +
             ": PSSM row cut short (the file ends inside the matrix) (protein 1badA skipped)", "34 PSSM rows"},
        {"more .tor labels than PSSM rows", {"-l", "0", "-m", "1"},
         [](TempDir& d) { d.write("data/TRN/1badA.tor", torFile(40)); },
         "data/TRN/1badA.tor: 40 labels for 30 PSSM rows (protein 1badA skipped)"},
        {"fewer .tor labels than PSSM rows", {"-l", "0", "-m", "1"},
         [&](TempDir& d) { d.write("data/PSP/1badA.psp", psp); },
         "data/TRN/1badA.tor: 30 labels for 40 PSSM rows (protein 1badA skipped)"},
        {"too few distance labels", {"-l", "100", "-m", "1"},
         [&](TempDir& d) { d.write(dstPath, dst.substr(0, dst.find(dstRow) + dstRow.size() + 1)); },
         "data/Distances/1badA.pdb.dst: 5 labels, 30 or more needed (protein 1badA skipped)"},
        {"chemical line cut short", {"-c", "1", "-m", "1"},
         [&](TempDir& d) {
             d.write("p.p2.c.k.mat", replaced(chemicalTable(), chemX, chemX.substr(0, 60)));
             d.write(pspPath, pspX);
         },
         "p.p2.c.k.mat: line " + line(chemicalTable(), chemX) +
             ": chemical-property line cut short (60 characters, 100 or more needed) (protein 1badA skipped: the "
             "chemical-property line of X)"},
        {"chemical line with a nan first", {"-c", "1", "-m", "1"},
         [&](TempDir& d) {
             d.write("p.p2.c.k.mat", replaced(chemicalTable(), chemX, withField(chemX, 0, "nan")));
             d.write(pspPath, pspX);
         },
         "p.p2.c.k.mat: line " + line(chemicalTable(), chemX) +
             ": field 1 'nan' is not a finite number (protein 1badA skipped: the chemical-property line of X)"},
        {"distance nan", {"-l", "100", "-m", "1"}, distanceRowWith(0, "nan"),
         dstPath + ": line 6: malformed distance row: field 1 'nan' is not a finite number (protein 1badA skipped)"},
        {"distance -inf", {"-l", "100", "-m", "1"}, distanceRowWith(0, "-inf"),
         dstPath + ": line 6: malformed distance row: field 1 '-inf' is not a finite number"},
        {"word as a distance", {"-l", "100", "-m", "1"}, distanceRowWith(0, "far"),
         dstPath + ": line 6: malformed distance row: field 1 'far' is not a finite number"},
        {"word as an index", {"-l", "100", "-m", "1"}, distanceRowWith(4, "x10"),
         dstPath + ": line 6: malformed distance row: field 5 'x10' is not a whole number"},
        {".tor label reading as inf", {"-l", "0", "-m", "1"},
         [&](TempDir& d) { d.write(torPath, replaced(tor, torLine(3, {"3"}), torLine(3, {"xinf"}))); },
         torPath + ": line 5: label 'xinf' (field 14): 'inf' after its first character is not a finite number\n" +
             torPath + ": protein 1badA skipped\n"},
        // What follows the first character must be a number: otherwise "inf"
        // and "NA" would be written as "nf" and "A".
        {".tor label inf", {"-l", "0", "-m", "1"},
         [&](TempDir& d) { d.write(torPath, replaced(tor, torLine(3, {"3"}), torLine(3, {"inf"}))); },
         torPath + ": line 5: label 'inf' (field 14): 'nf' after its first character is not a finite number\n" +
             torPath + ": protein 1badA skipped\n"},
        {".tor label NA", {"-l", "0", "-m", "1"},
         [&](TempDir& d) { d.write(torPath, replaced(tor, torLine(29, {"1"}), torLine(29, {"NA"}))); },
         torPath + ": line 31: label 'NA' (field 14): 'A' after its first character is not a finite number"},
        // A row with more fields than a PSI-BLAST row would give a longer
        // feature row: here 28 percentages.
        {"PSSM row of 52 fields", {"-m", "0"},
         [&](TempDir& d) { d.write(pspPath, replaced(psp30, pssmRow(15), extraPercentages(15))); },
         "data/PSP/1badA.psp: line " + line(psp30, pssmRow(15)) + ": Invalid 1badA.psp with 52 Columns! at row 15(total)"},
        // Copied as text into the feature row.
        {"Q3 value hexadecimal", {"-s", "1", "-m", "1"},
         [&](TempDir& d) { d.write(ss2Path, replaced(ss2, ss2Row(7), withField(ss2Row(7), 4, "0x10"))); },
         ss2Path + ": line " + line(ss2, ss2Row(7)) + ": malformed Q3 row: field 5 '0x10' is not a finite number"},
        // strtod reads an upper-case 0X as well.
        {"Q3 value hexadecimal, upper-case X", {"-s", "1", "-m", "1"},
         [&](TempDir& d) { d.write(ss2Path, replaced(ss2, ss2Row(7), withField(ss2Row(7), 4, "0X1A"))); },
         ss2Path + ": line " + line(ss2, ss2Row(7)) + ": malformed Q3 row: field 5 '0X1A' is not a finite number"},
        // One line too many cannot be placed any more than one too few: the
        // table is not used, as one that cannot be opened.
        {"chemical table with an extra line", {"-c", "1", "-m", "1"},
         [&](TempDir& d) { d.write("p.p2.c.k.mat", chemicalTable() + chemicalLine(3) + "\n"); },
         "p.p2.c.k.mat: 22 chemical-property lines for the 21 letters ARNDCQEGHILKMFPSTWYVX (the table is not "
         "used: a missing or extra line cannot be placed)\n",
         "", false},
        // Messages that name no protein get a line that does.
        {"HHM record cut short", {"-H", "1", "-m", "1"},
         [&](TempDir& d) { d.write(hhmPath, hhm.substr(0, hhm.find(hhmRecord(28)) + 12)); },
         "##length of PSP(30) != length of the HMM(28)\n" + hhmPath + ": protein 1badA skipped\n"},
        {"ss2 row of nine characters", {"-s", "1", "-m", "1"},
         [&](TempDir& d) { d.write(ss2Path, replaced(ss2, ss2Row(4), ss2Row(4).substr(0, 9))); },
         "ERROR: SS and PSP size not match:30 vs. 29\n" + ss2Path + ": protein 1badA skipped\n"},
        {"ss2 row starting with '#'", {"-s", "1", "-m", "1"},
         [&](TempDir& d) { d.write(ss2Path, replaced(ss2, ss2Row(4), "#" + ss2Row(4))); },
         "ERROR: SS and PSP size not match:30 vs. 29\n" + ss2Path + ": protein 1badA skipped\n"},
        {"extra ss2 rows", {"-s", "1", "-m", "1"}, [&](TempDir& d) { d.write(ss2Path, ss2File(31)); },
         "ERROR: SS and PSP size not match:30 vs. 31\n" + ss2Path + ": protein 1badA skipped\n"},
        {"distance file without its length", {"-l", "100", "-m", "1"},
         [&](TempDir& d) { d.write(dstPath, replaced(dst, "#seqLen=30\n", "")); },
         "\t## psp file has 30 residues\n" + dstPath + ": protein 1badA skipped\n"},
        {"short distance line", {"-l", "100", "-m", "1"},
         [&](TempDir& d) { d.write(dstPath, replaced(dst, dstRow, "9.5 A B 1 7")); },
         "Bad Distance file: " + dstPath + "\n\t## psp file has 30 residues\n" + dstPath + ": protein 1badA skipped\n"},
        {".tor line without field 4", {"-l", "0", "-m", "1"},
         [&](TempDir& d) { d.write(torPath, "1 A 2 3\n"); },
         "Bad TRN file: " + torPath + " at line #1\n" + torPath + ": protein 1badA skipped\n"},
        // Every line counts, comments and blank lines too: the heading is
        // line 1, the short line line 7 (not line 4, as counting only the
        // other lines would name it).
        {".tor line without field 4 after comments", {"-l", "0", "-m", "1"},
         [&](TempDir& d) { d.write(torPath, replaced(tor, torLine(3, {"3"}), "\n# note\n1 A 2 3")); },
         "Bad TRN file: " + torPath + " at line #7\n" + torPath + ": protein 1badA skipped\n"},
        {".tor line with one field", {"-l", "0", "-m", "1"}, [&](TempDir& d) { d.write(torPath, "1\n"); },
         "Bad TRN file: " + torPath + ".trn\n" + torPath + ": protein 1badA skipped\n"},
        // Messages that name their file: an empty, cut-off or binary
        // matrix, a value that is not a finite number.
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
    for (const Case& c : nonFiniteHhmCases(hhm, hhmPath, {{"-H", "1", "-m", "1"}, {"-H", "2", "-m", "0"}}))
        cases.push_back(c);
    for (const Case& c : cases) {
        for (const std::string name : {"1badA", "1abcA"}) {
            dir.write("data/PSP/" + name + ".psp", pspFile(30));
            dir.write("data/HMM/" + name + ".hhm", hhm);
            dir.write("data/PSIPRED-SS/" + name + ".ss2", ss2);
            dir.write("data/q8_output/" + name.substr(0, 4) + "a", q8);
            dir.write("data/TRN/" + name + ".tor", tor);
            dir.write("data/Distances/" + name + ".pdb.dst", dst);
        }
        dir.write("p.p2.c.k.mat", chemicalTable());
        removeOutputs();
        c.write(dir);
        expectOnlyGoodWritten(
            testing_support::runProgram(SEQFEAT_BIN, withOptions({"-d", "data", "-L", "list"}, c.options), dir.path()),
            c, true);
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
    TemplateParts parts35;
    parts35.length = 35;
    const std::string tpl35 = templateFile(parts35);
    // A stray blank line before row 35 of 40.
    const std::string blankInside = replaced(tpl40, pssmRow(35), "\n" + pssmRow(35));
    // A structure block whose residues lie 100 A apart: no distance label.
    TemplateParts bare;
    bare.structure = false;
    std::string far = templateFile(bare) + "//////////// Features\nheader\n";
    for (int i = 0; i < 30; ++i)
        far += fmt("%4.0f", i + 1) + " A - 0 0 0 0 0 0" + fmt(" %.3f 0 0 0 0 0", 100.0 * i) + "\n";
    far += "\n";
    // 27 positions without coordinates, and no pair 6 apart among the rest.
    TemplateParts gapped;
    gapped.gaps.clear();
    for (int i = 0; i < 27; ++i) gapped.gaps.push_back(i);
    const std::string transition20 = hhmRecord(20).substr(hhmRecord(20).find('\n') + 1);
    const std::string chemXLine = line(chemicalTable(), chemX);
    const std::string tplX = replaced(tpl, pssmRow(3), replaced(pssmRow(3), "    4 D", "    4 X"));
    // A stray blank line before residue 20 of the structure block.
    const std::string blankInFeatures = replaced(tpl, structureLine(20, false), "\n" + structureLine(20, false));
    // A heading whose first word starts with digits but is no number.
    const std::string headedTable = "1st line: chemical properties\n" + table;
    std::vector<Case> cases = {
        // Rows lost or shifted.
        {"blank line inside the PSP block", {"-m", "1"}, [&](TempDir& d) { d.write(path, blankInside); },
         path + ": line " + line(blankInside, pssmRow(35)) + ": PSSM row after the end of the PSP block at line " +
             line(tpl40, pssmRow(35)) + " (the rows from here on would be lost) (protein 1badA skipped)"},
        // Ending the block there would leave the residues after it without
        // labels: "30 56 1badA#" for "30 102".
        {"blank line inside the Features block", {"-l", "0", "-m", "1"},
         [&](TempDir& d) { d.write(path, blankInFeatures); },
         path + ": line " + line(blankInFeatures, structureLine(20, false)) +
             ": Features row after the end of the Features block at line " + line(tpl, structureLine(20, false)) +
             " (the rows from here on would be lost) (protein 1badA skipped)"},
        {"PSSM row of 52 fields", {"-m", "2"},
         [&](TempDir& d) { d.write(path, replaced(tpl, pssmRow(16), extraPercentages(16))); },
         path + ": line " + line(tpl, pssmRow(16)) + ": Invalid 1badA.psp with 52 Columns! at row 16(total)"},
        // A line missing moved every later letter onto its neighbour's line.
        {"chemical table with a line missing", {"-c", "1"},
         [&](TempDir& d) { d.write("p.p2.c.k.mat", replaced(chemicalTable(), chemicalLine(3) + "\n", "")); },
         "p.p2.c.k.mat: 20 chemical-property lines for the 21 letters ARNDCQEGHILKMFPSTWYVX (the table is not "
         "used: a missing or extra line cannot be placed)\n",
         "", false},
        // Taken for a table line cut short, it would move every letter by one.
        {"chemical heading starting with digits", {"-c", "1"},
         [&](TempDir& d) {
             d.write("p.p2.c.k.mat", headedTable);
             d.write(path, tplX);
         },
         "p.p2.c.k.mat: line " + line(headedTable, withField(chemX, 2, "nan")) +
             ": field 3 'nan' is not a finite number (protein 1badA skipped: the chemical-property line of X)"},
        {"HHM NEFF hexadecimal", {"-H", "1"}, [&](TempDir& d) { d.write(path, withNeff(tpl, 6, "0x3E8")); },
         path + ": line " + std::to_string(lineOf(tpl, hhmRecord(6)) + 1) +
             ": HHM NEFF '0x3E8' is not a finite number (protein 1badA skipped)"},
        {"HHM NEFF hexadecimal, upper-case X", {"-H", "1"}, [&](TempDir& d) { d.write(path, withNeff(tpl, 6, "0X3E8")); },
         path + ": line " + std::to_string(lineOf(tpl, hhmRecord(6)) + 1) +
             ": HHM NEFF '0X3E8' is not a finite number (protein 1badA skipped)"},
        {"30 PSSM rows, one cut inside the block", {"-m", "2"},
         [&](TempDir& d) { d.write(path, cutRow(tpl, pssmRow(10), 60)); },
         path + ": line " + line(tpl, pssmRow(10)) + ": PSSM row cut short", "PSSM rows, 30 or more needed"},
        {"PSSM ending in a number and a letter", {"-m", "1"},
         [&](TempDir& d) { d.write(path, tpl35.substr(0, tpl35.find(pssmRow(34)) + 7) + "\n"); },
         path + ": line " + line(tpl35, pssmRow(34)) + ": PSSM row cut short (the PSP block ends inside the matrix)",
         "34 with 0 labels"},
        {"no distance label", {"-l", "0", "-m", "1"}, [&](TempDir& d) { d.write(path, far); },
         "Empty distance file\n" + path + ": line " + line(far, "//////////// Features") +
             ": the Features block of protein 1badA gives no distance label\n"},
        // A word read as 0 would put the CA at the origin and write wrong
        // distances; a nan would drop the residue's labels without a gap.
        {"Features CA coordinate a word", {"-l", "0", "-m", "1"},
         [&](TempDir& d) {
             d.write(path, replaced(tpl, structureLine(7, false), replaced(structureLine(7, false), " 10.500 ", " x10.5 ")));
         },
         path + ": line " + line(tpl, structureLine(7, false)) +
             ": Features row: CA coordinate field 10 'x10.5' is not a finite number (protein 1badA skipped)"},
        {"Features CA coordinate nan", {"-l", "100", "-m", "1"},
         [&](TempDir& d) {
             d.write(path, replaced(tpl, structureLine(12, false), replaced(structureLine(12, false), " 0.000 0.000 ", " 0.000 nan ")));
         },
         path + ": line " + line(tpl, structureLine(12, false)) +
             ": Features row: CA coordinate field 12 'nan' is not a finite number (protein 1badA skipped)"},
        {"too few labels", {"-l", "100", "-m", "1"}, [&](TempDir& d) { d.write(path, templateFile(gapped)); },
         path + ": 27 labels, 30 or more needed (protein 1badA skipped)"},
        {"chemical line cut short", {"-c", "1"},
         [&](TempDir& d) {
             d.write("p.p2.c.k.mat", replaced(chemicalTable(), chemX, chemX.substr(0, 99)));
             d.write(path, tplX);
         },
         "p.p2.c.k.mat: line " + chemXLine +
             ": chemical-property line cut short (99 characters, 100 or more needed) (protein 1badA skipped: the "
             "chemical-property line of X)"},
        {"chemical line with a nan first", {"-c", "1"},
         [&](TempDir& d) {
             d.write("p.p2.c.k.mat", replaced(chemicalTable(), chemX, withField(chemX, 0, "nan")));
             d.write(path, tplX);
         },
         "p.p2.c.k.mat: line " + chemXLine +
             ": field 1 'nan' is not a finite number (protein 1badA skipped: the chemical-property line of X)"},
        // Messages that name no protein get a line that does.
        {"HHM record cut short", {"-H", "1"},
         [&](TempDir& d) { d.write(path, replaced(tpl, transition20, "\t0\t*\t*\n\n")); },
         "##length of PSP(30) != length of the HMM(20)\n" + path + ": protein 1badA skipped\n"},
        {"ss2 row of nine characters", {"-s", "1"},
         [&](TempDir& d) { d.write(path, replaced(tpl, ss2Row(4), ss2Row(4).substr(0, 9))); },
         "ERROR: SS and PSP size not match:30 vs. 4\n" + path + ": protein 1badA skipped\n"},
        {"extra ss2 rows", {"-s", "1"},
         [&](TempDir& d) { TemplateParts p; p.ssLength = 31; d.write(path, templateFile(p)); },
         "ERROR: SS and PSP size not match:30 vs. 31\n" + path + ": protein 1badA skipped\n"},
        // Messages that name their file: an empty, cut-off or binary
        // template, a value that is not a finite number.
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
    for (const Case& c : nonFiniteHhmCases(tpl, path, {{"-H", "1"}, {"-H", "1", "-s", "1", "-m", "2"}}))
        cases.push_back(c);
    for (const Case& c : cases) {
        dir.write(path, c.options[0] == "-s" && c.options[1] == "2" ? tplQ8 : tpl);
        dir.write("data/PDB25_TEMPLATE/1abcA.tpl", c.options[0] == "-s" && c.options[1] == "2" ? tplQ8 : tpl);
        dir.write("p.p2.c.k.mat", chemicalTable());
        removeOutputs();
        c.write(dir);
        const RunResult r =
            testing_support::runProgram(TMPLFEAT_BIN, withOptions({"-d", "data", "-L", "list"}, c.options), dir.path());
        expectOnlyGoodWritten(r, c, false);
        if (c.options[0] != "-l" && c.goodWritten) {
            EXPECT_CONTAINS(r.err, " Output to data/seqfeat/1abcA.pretag\n") << c.what;
        }
    }
}

// The HHM block is read in any case, but its faults count only where its
// values are used: with -H.
TEST_F(MalformedInput, TemplateHhmFaultsCountOnlyWithNeff) {
    const std::string tpl = templateFile(TemplateParts());
    dir.write("data/PDB25_TEMPLATE/1abcA.tpl", withNeff(tpl, 4, "1e300"));
    dir.write("list", "1abcA\n");
    RunResult r =
        testing_support::runProgram(TMPLFEAT_BIN, {"-d", "data", "-L", "list", "-s", "1", "-m", "1"}, dir.path());
    EXPECT_EQ(r.out, "Total sequence added: 1\n") << r.err;
    EXPECT_EQ(readFile(dir.file("data/seqfeat/1abcA.pretag")), "30 0 1abcA#\n" + expectedRows(30, {1, 0, 1, false}));
    r = testing_support::runProgram(TMPLFEAT_BIN, {"-d", "data", "-L", "list", "-s", "1", "-H", "1", "-m", "1"},
                                    dir.path());
    EXPECT_EQ(r.out, "Total sequence added: 0\n");
    EXPECT_CONTAINS(r.err, "HHM NEFF '1e300' gives a neff beyond single precision (protein 1abcA skipped)");
}

// The Features block is read only for labels: without them a blank line
// inside it loses nothing, and the feature file is written as without it.
TEST_F(MalformedInput, FeaturesBlockCountsOnlyWithLabels) {
    const std::string tpl = templateFile(TemplateParts());
    dir.write("data/PDB25_TEMPLATE/1abcA.tpl", replaced(tpl, structureLine(20, false), "\n" + structureLine(20, false)));
    dir.write("list", "1abcA\n");
    const RunResult r = testing_support::runProgram(TMPLFEAT_BIN, {"-d", "data", "-L", "list", "-m", "1"}, dir.path());
    EXPECT_EQ(r.out, "Total sequence added: 1\n") << r.err;
    EXPECT_EQ(readFile(dir.file("data/seqfeat/1abcA.pretag")), "30 0 1abcA#\n" + expectedRows(30, {0, 0, 1, false}));
}

// A chemical-property line cut short keeps its letter's place: the letters
// after it keep their own lines, and only a protein holding its letter is
// skipped.
TEST_F(MalformedInput, ChemicalLineCutShortShiftsNoLetter) {
    const std::string lineC = chemicalLine(chemicalIndex('C'));
    dir.write("p.p2.c.k.mat", replaced(chemicalTable(), lineC, lineC.substr(0, 50)));
    std::string withoutC = templateFile(TemplateParts());
    for (int j = 4; j < 30; j += 20) {
        const std::string row = pssmRow(j);  // residue j is a C
        withoutC = replaced(withoutC, row, replaced(row, std::to_string(j + 1) + " C", std::to_string(j + 1) + " A"));
    }
    dir.write("data/PDB25_TEMPLATE/1noCA.tpl", withoutC);
    dir.write("data/PDB25_TEMPLATE/1abcA.tpl", templateFile(TemplateParts()));
    dir.write("list", "1noCA\n1abcA\n");
    const RunResult r = testing_support::runProgram(TMPLFEAT_BIN, {"-d", "data", "-L", "list", "-c", "1"}, dir.path());
    EXPECT_EQ(r.out, "Total sequence added: 1\n") << r.err;
    std::string expected = "30 0 1noCA#\n";
    for (int j = 0; j < 30; ++j) expected += " " + chemicalLine(chemicalIndex(j % 20 == 4 ? 'A' : letter(j))) + "\n";
    EXPECT_EQ(readFile(dir.file("data/seqfeat/1noCA.pretag")), expected);
    EXPECT_CONTAINS(r.err, "p.p2.c.k.mat: line " + std::to_string(lineOf(chemicalTable(), lineC)) +
                               ": chemical-property line cut short (50 characters, 100 or more needed) (protein "
                               "1abcA skipped: the chemical-property line of C)");
}

// The checks refuse nothing a well-formed row holds: signs, and a leading
// "+", are numbers; an unused field is not looked at.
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
