// Records the chain rule reads in a particular way, through the program:
// each case is a file and its reference, which every reader must take the
// same residues from.  Both score alike with DOPE in the PDB and the
// "simple" reader, over as many residues, and the RMSD mode pairs them at
// 0 over the residues expected; the reading warnings of each file are
// exactly those its records call for.
// - Hydrogens written after every heavy atom (Open Babel's 1A8O) belong to
//   no residue however they are written: digit-first names without element
//   columns, deuterium with element D, alternate-location letters.  The
//   reference is the file without hydrogens.
// - A selenomethionine in HETATM records and the next residue under its
//   number (insertion code lost) are a run of two, against the same file
//   with the code kept.
// - Located records of another amino-acid type without backbone, before a
//   residue's own records, are a type not read; located records of another
//   type that hold N, CA and C are a residue of their own, the first of a
//   run.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

using testing_support::atomNameOf;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::hasHydrogenElement;
using testing_support::isAtomLine;
using testing_support::lines;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::recordsText;
using testing_support::referenceName;
using testing_support::residueNumberOf;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::valueOn;
using testing_support::variantName;

namespace {

// Residues 22 to 41 of chain A of lactate dehydrogenase 1A5Z (backbone and
// CB; GLY 30 has no CB).
std::vector<std::string> ldhResidues() {
    std::vector<std::string> out;
    for (const std::string& line : lines(readFile(dataFile("ldh_1a5z_A_backbone.pdb"))))
        if (line.compare(0, 4, "ATOM") == 0 && residueNumberOf(line) >= 22 && residueNumberOf(line) <= 41) out.push_back(line);
    return out;
}

// The records with `edit` applied to each; it may write several records in
// place of one, or none.
std::vector<std::string> rewritten(const std::vector<std::string>& records,
                                   const std::function<std::vector<std::string>(const std::string&)>& edit) {
    std::vector<std::string> out;
    for (const std::string& line : records)
        for (const std::string& written : edit(line)) out.push_back(written);
    return out;
}

std::string withNumber(std::string line, int number, char code) {
    std::string field = std::to_string(number);
    field.insert(0, 4 - field.size(), ' ');
    line.replace(22, 5, field + code);
    return line;
}

// Residues 22 to 41 renumbered so that two of them share number 30: 22 to
// 31 as 21 to 30, 32 as 30 with insertion code `code`, 33 to 41 as 31 to 39.
std::vector<std::string> runAt30(char code) {
    return rewritten(ldhResidues(), [&](const std::string& line) -> std::vector<std::string> {
        const int number = residueNumberOf(line);
        if (number == 32) return {withNumber(line, 30, code)};
        return {withNumber(line, number <= 31 ? number - 1 : number - 2, ' ')};
    });
}

// The residue at 30 first in a run of two (ARG 31 of the original) as
// selenomethionine in HETATM records: N, CA, C, O and CB.
std::vector<std::string> withSelenomethionineAt30(const std::vector<std::string>& records) {
    return rewritten(records, [](std::string line) -> std::vector<std::string> {
        if (residueNumberOf(line) == 30 && line.compare(17, 3, "ARG") == 0) {
            line.replace(0, 6, "HETATM");
            line.replace(17, 3, "MSE");
        }
        return {line};
    });
}

// The run of two at 30 as PRO (N, CA, C and O, with alternate-location
// letter `located`, or none) and then GLY without letters: the CB of
// either is left out.
std::vector<std::string> proThenGlyAt30(char located) {
    return rewritten(runAt30(' '), [&](std::string line) -> std::vector<std::string> {
        if (residueNumberOf(line) != 30) return {line};
        if (atomNameOf(line) == "CB") return {};
        if (line.compare(17, 3, "ARG") == 0) {
            line.replace(17, 3, "PRO");
            line[16] = located;
        } else {
            line.replace(17, 3, "GLY");
        }
        return {line};
    });
}

// GLY 30's records, with records of SER at 30 in location B before them.
std::vector<std::string> serineLocatedBeforeGly30() {
    return rewritten(ldhResidues(), [](const std::string& line) -> std::vector<std::string> {
        if (residueNumberOf(line) != 30 || atomNameOf(line) != "N") return {line};
        std::string cb = pdbAtom(9001, "CB", "SER", 'A', 30, 90.402, 27.021, 51.362, 'B');
        std::string og = pdbAtom(9002, "OG", "SER", 'A', 30, 90.871, 25.701, 51.544, 'B');
        cb.pop_back();
        og.pop_back();
        return {cb, og, line};
    });
}

// Open Babel's 1A8O: every hydrogen after every heavy atom, under its
// residue's key.
std::vector<std::string> obabelRecords() {
    std::vector<std::string> out;
    for (const std::string& line : lines(readFile(dataFile("md_1a8o_obabel_h.pdb"))))
        if (isAtomLine(line)) out.push_back(line);
    return out;
}

std::vector<std::string> withoutHydrogens(const std::vector<std::string>& records) {
    return rewritten(records, [](const std::string& line) -> std::vector<std::string> {
        if (hasHydrogenElement(line)) return {};
        return {line};
    });
}

// Every record cut after column 76, as older tools write them: no element.
std::vector<std::string> withoutElements(const std::vector<std::string>& records) {
    return rewritten(records, [](std::string line) -> std::vector<std::string> {
        if (line.size() > 76) line.resize(76);
        return {line};
    });
}

// Every hydrogen named `name` (columns 13-16) with element `element`
// (columns 77-78).
std::vector<std::string> hydrogensNamed(const std::vector<std::string>& records, const std::string& name,
                                        const std::string& element) {
    return rewritten(records, [&](std::string line) -> std::vector<std::string> {
        if (hasHydrogenElement(line)) {
            line.replace(12, 4, name);
            line.replace(76, 2, element);
        }
        return {line};
    });
}

// Every hydrogen with alternate-location letter A (column 17).
std::vector<std::string> hydrogensLocated(const std::vector<std::string>& records) {
    return rewritten(records, [](std::string line) -> std::vector<std::string> {
        if (hasHydrogenElement(line)) line[16] = 'A';
        return {line};
    });
}

const char* const kRunAt30 =
    "A 30: this number is held by two residues in a row (insertion codes lost?); each is read as a residue of its "
    "own";

struct Case {
    std::string what;
    std::vector<std::string> variant, reference;
    // The reading warnings of the variant, after "WARNING: <file>: ", in
    // order; the reference's are `referenceWarnings`.
    std::vector<std::string> warnings, referenceWarnings;
    // The RMSD mode's warning about residues left out of the pairing ("":
    // every residue of the variant pairs).
    std::string rmsdWarning;
};

std::vector<Case> chainRuleCases() {
    const std::vector<std::string> obabel = obabelRecords();
    const std::vector<std::string> obabelHeavy = withoutHydrogens(obabel);
    return {
        // Named as older tools write them: "1HB " from column 13, columns 77
        // on cut from every record.
        {"hydrogens named 1HB after every heavy atom, without element columns",
         withoutElements(hydrogensNamed(obabel, "1HB ", " H")), withoutElements(obabelHeavy), {}, {}, ""},
        {"deuterium named 1DB after every heavy atom, with element D", hydrogensNamed(obabel, "1DB ", " D"),
         obabelHeavy, {}, {}, ""},
        // Deuterium read by where its name stands, as hydrogen is: D in
        // column 14 after a blank or a digit, or a four-letter name from
        // column 13.
        {"deuterium named 1DB after every heavy atom, without element columns",
         withoutElements(hydrogensNamed(obabel, "1DB ", " D")), withoutElements(obabelHeavy), {}, {}, ""},
        {"deuterium named DG21 after every heavy atom, without element columns",
         withoutElements(hydrogensNamed(obabel, "DG21", " D")), withoutElements(obabelHeavy), {}, {}, ""},
        {"hydrogens in location A after every heavy atom", hydrogensLocated(obabel), obabelHeavy, {}, {}, ""},
        // The run of two under 30 pairs with neither 30 nor 30A of the
        // reference: the other 18 of the 20 residues pair.
        {"selenomethionine in HETATM records and the next residue under its number",
         withSelenomethionineAt30(runAt30(' ')), withSelenomethionineAt30(runAt30('A')), {kRunAt30}, {},
         "over 18 residues only: 2 residues of the decoy structure lie under a number that the native holds by "
         "another count of residues in a row (insertion codes lost?) and pair with none\n"},
        // SER is a later type at GLY 30's position: no residue, no run.
        {"located SER CB and OG before the unlettered GLY at their number", serineLocatedBeforeGly30(), ldhResidues(),
         {"of alternate residue types at one position only the first is read: GLY 30 of chain A (not read: SER)"},
         {}, ""},
        // PRO holds a backbone: a residue of the chain, then GLY under its
        // number, as where neither carries a letter.
        {"located PRO N, CA, C and O before the unlettered GLY at their number", proThenGlyAt30('A'),
         proThenGlyAt30(' '), {kRunAt30}, {kRunAt30}, ""},
    };
}

// The warnings of standard error that name `file`, each without its
// "WARNING: <file>: ".
std::vector<std::string> warningsOf(const std::string& err, const std::string& file) {
    const std::string prefix = "WARNING: " + file + ": ";
    std::vector<std::string> out;
    for (const std::string& line : lines(err))
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line.substr(prefix.size()));
    return out;
}

// The line "Calculating...<letters>:<residues>" printed for decoy `file`
// (after its "Protein file: <file>" line); "" when there is none.
std::string calculatingLineOf(const std::string& err, const std::string& file) {
    const std::size_t at = err.find("Protein file: " + file + "\n");
    if (at == std::string::npos) return "";
    const std::size_t line = err.find("Calculating...", at);
    return line == std::string::npos ? std::string() : err.substr(line, err.find('\n', line) - line);
}

// A directory holding the demonstration tables and every case's two files.
void writeCases(const TempDir& dir, const std::vector<Case>& cases) {
    dir.copy(exampleFile("config"), "config");
    std::string list;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        dir.write(variantName(k), recordsText(cases[k].variant));
        dir.write(referenceName(k), recordsText(cases[k].reference));
        list += variantName(k) + "\n" + referenceName(k) + "\n";
    }
    dir.write("list", list);
}

// DOPE in the PDB and the "simple" reader: each variant scores as its
// reference over as many residues, and each file's reading warnings are
// those of its case.
TEST(ChainRuleCasesCli, DopeScoresEachVariantAsItsReferenceInBothReaders) {
    const std::vector<Case> cases = chainRuleCases();
    TempDir dir;
    writeCases(dir, cases);
    for (const std::vector<std::string>& format : {std::vector<std::string>{}, {"-p", "simple"}}) {
        SCOPED_TRACE(format.empty() ? "PDB reader" : "simple reader");
        std::vector<std::string> args = {"-e", "dope", "-L", "list"};
        args.insert(args.end(), format.begin(), format.end());
        const RunResult r = runStrucscore(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 3000);
        for (std::size_t k = 0; k < cases.size(); ++k) {
            SCOPED_TRACE(cases[k].what);
            const std::string reference = valueOn(r.out, referenceName(k), "Energy= ");
            ASSERT_FALSE(reference.empty()) << r.out << r.err.substr(0, 3000);
            EXPECT_EQ(valueOn(r.out, variantName(k), "Energy= "), reference);
            const std::string counted = calculatingLineOf(r.err, referenceName(k));
            ASSERT_FALSE(counted.empty()) << r.err.substr(0, 3000);
            EXPECT_EQ(calculatingLineOf(r.err, variantName(k)), counted);
            EXPECT_EQ(warningsOf(r.err, variantName(k)), cases[k].warnings);
            EXPECT_EQ(warningsOf(r.err, referenceName(k)), cases[k].referenceWarnings);
        }
    }
}

// The RMSD mode, each reference as the native: about 0 over the residues
// that pair, with the reading warnings of both files.
TEST(ChainRuleCasesCli, RmsdPairsEachVariantWithItsReferenceAtZero) {
    const std::vector<Case> cases = chainRuleCases();
    TempDir dir;
    writeCases(dir, cases);
    for (std::size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE(cases[k].what);
        const RunResult rmsd = runStrucscore({"-p", "tarqeRMSD", "-n", referenceName(k), variantName(k)}, dir.path());
        ASSERT_EQ(rmsd.status, 0) << rmsd.err;
        const std::string decoy = "./" + variantName(k);
        ASSERT_EQ(rmsd.out.compare(0, decoy.size() + 1, decoy + " "), 0) << rmsd.out << rmsd.err;
        EXPECT_NEAR(std::stod(rmsd.out.substr(decoy.size() + 1)), 0.0, 1e-4);
        if (cases[k].rmsdWarning.empty()) {
            EXPECT_EQ(rmsd.err.find("Warning: RMSD"), std::string::npos) << rmsd.err;
        } else {
            EXPECT_NE(rmsd.err.find("Warning: RMSD of " + decoy + " " + cases[k].rmsdWarning), std::string::npos)
                << rmsd.err;
        }
        EXPECT_EQ(warningsOf(rmsd.err, decoy), cases[k].warnings) << rmsd.err;
        EXPECT_EQ(warningsOf(rmsd.err, referenceName(k)), cases[k].referenceWarnings) << rmsd.err;
    }
}

}  // namespace
