// Which records make the chain: the PDB reader, the "simple" reader and the
// CA trace of the RMSD modes take the same residues from the same file.  Each
// case is a real chain with something added or written otherwise, read by
// all three and compared with its reference, read the same way: the chain
// without the addition, or written the usual way.
#include <gtest/gtest.h>

#include <functional>

#include "ca_trace.h"
#include "pdb_reader.h"
#include "record_builders.h"
#include "structure_formats.h"
#include "test_support.h"

using testing_support::CapturedStreams;
using testing_support::countOccurrences;
using testing_support::dataFile;
using testing_support::exampleFile;
using testing_support::firstDifference;
using testing_support::lines;
using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::recordsText;
using testing_support::residueNumberOf;
using testing_support::runProgram;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::valueOn;

namespace {

// Chain A of lactate dehydrogenase 1A5Z, backbone and CB (296 residues, 22
// to 333), without its END record.
std::vector<std::string> chainLines() {
    std::vector<std::string> out;
    for (const std::string& line : lines(readFile(dataFile("ldh_1a5z_A_backbone.pdb"))))
        if (line.compare(0, 4, "ATOM") == 0) out.push_back(line);
    return out;
}

// The records with `edit` applied to those of residue `number`.
std::vector<std::string> edited(std::vector<std::string> records, int number,
                                const std::function<void(std::string&)>& edit) {
    for (std::string& line : records)
        if (residueNumberOf(line) == number) edit(line);
    return records;
}

void rename(std::string& line, const std::string& name) { line.replace(17, 3, name); }

// Residues that no chain rule keeps: waters as molecular-dynamics programs
// write them, in ATOM records (GROMACS' SOL, CHARMM's TIP3 with a segment
// identifier, HOH).
std::vector<std::string> waters(int from) {
    std::vector<std::string> out;
    int serial = 5000;
    auto add = [&](const char* atom, const char* residue, int number, double x) {
        std::string line = pdbAtom(++serial, atom, residue, 'A', number, x, 1.0, 2.0);
        line.pop_back();
        out.push_back(line);
    };
    add("OW", "SOL", from, 10.0);
    add("HW1", "SOL", from, 10.5);
    add("HW2", "SOL", from, 9.5);
    for (const char* atom : {"OH2", "H1", "H2"}) {
        add(atom, "TIP", from + 1, 12.0);
        out.back().replace(17, 4, "TIP3");
        out.back().resize(72, ' ');
        out.back() += "WT1";  // segment identifier, columns 73-76
    }
    add("O", "HOH", from + 2, 14.0);
    return out;
}

// What a reader made of a file.
struct Read {
    std::vector<RESIDUE> residues;
    int result = 0;
    std::string err;
};

Read readPdb(const std::string& path) {
    Read r;
    CapturedStreams streams;
    r.result = GetConformation(path, r.residues);
    r.err = streams.err();
    return r;
}

Read readSimple(const std::string& path) {
    Read r;
    CapturedStreams streams;
    int first = 0;
    r.result = GetConformationTarqe(path, first, r.residues);
    r.err = streams.err();
    return r;
}

// A CA trace as comparable text: per position, its chain, occurrence,
// number, code, name and CA.
std::string traceText(const std::string& path) {
    CATrace trace;
    CapturedStreams streams;
    readCATrace(path, trace, false);
    std::string text;
    for (std::size_t p = 0; p < trace.present.size(); ++p) {
        const ResidueKey& key = trace.keys[p];
        text += std::to_string(key.chain) + ":" + std::to_string(key.number) + key.insertion + " " +
                std::to_string(trace.names[p]) + " ";
        if (trace.present[p])
            for (int k = 0; k < 3; ++k) text += std::to_string(trace.xyz[3 * p + k]) + " ";
        text += "\n";
    }
    return text;
}

// The residues with their names left out (MSE against MET).
std::vector<RESIDUE> unnamed(std::vector<RESIDUE> residues) {
    for (RESIDUE& residue : residues) residue.name.clear();
    return residues;
}

struct Case {
    std::string what;
    std::vector<std::string> variant, reference;
    bool sameNames;  // false: only the residues and their atoms must agree
};

std::vector<Case> chainRuleCases() {
    const std::vector<std::string> chain = chainLines();
    std::vector<Case> cases;
    // Residue 120 without its CA line, and with its CA written "********"
    // (PDB writers' overflow): either way the residue's CA is absent and
    // the chain goes on after it.
    cases.push_back({"a residue without CA",
                     [&] {
                         std::vector<std::string> out;
                         for (const std::string& line : chain)
                             if (!(residueNumberOf(line) == 120 && line.substr(12, 4) == " CA ")) out.push_back(line);
                         return out;
                     }(),
                     edited(chain, 120,
                            [](std::string& line) {
                                if (line.substr(12, 4) == " CA ") line.replace(30, 8, "********");
                            }),
                     true});
    // A ligand that holds N, CA and C (SAH, numbered 3 past the chain)
    // after the chain's TER.
    {
        std::vector<std::string> variant = chain, reference = chain;
        variant.push_back("TER");
        reference.push_back("TER");
        int serial = 3000;
        for (const char* atom : {"N", "CA", "C", "O", "SD", "C5'"}) {
            ++serial;
            std::string line = pdbAtom(serial, atom, "SAH", 'A', 336, 50.0 + serial % 7, 20.0, 30.0, ' ', "HETATM");
            line.pop_back();
            variant.push_back(line);
        }
        cases.push_back({"a ligand with N, CA and C after the chain's TER", variant, reference, true});
    }
    {
        std::vector<std::string> variant = chain;
        const std::vector<std::string> solvent = waters(334);
        variant.insert(variant.end(), solvent.begin(), solvent.end());
        cases.push_back({"waters in ATOM records", variant, chain, true});
    }
    // Selenomethionine in HETATM records, at the chain's start (22), inside
    // it (155) and at its end, before the TER (MET 333 in place of ASN).
    {
        std::vector<std::string> variant = chain, reference = chain;
        for (int number : {22, 155, 333}) {
            variant = edited(variant, number, [](std::string& line) {
                line.replace(0, 6, "HETATM");
                rename(line, "MSE");
            });
            reference = edited(reference, number, [](std::string& line) { rename(line, "MET"); });
        }
        variant.push_back("TER");
        reference.push_back("TER");
        cases.push_back({"selenomethionine in HETATM records", variant, reference, false});
    }
    // The same in two alternate locations, A then B atom by atom, as
    // crystal structures hold them: the chain starts with such a residue.
    // BALL reads a HETATM record through its ATOM reading, so the rule
    // must see each HETATM record once: seen a second time, it would be a
    // repeat of a located atom, and refused.  Such a residue would be lost
    // inside the chain, and at its start leave BALL no residue to mark (a
    // crash).
    {
        std::vector<std::string> variant, reference;
        for (const std::string& line : chain) {
            const int number = residueNumberOf(line);
            if (number != 22 && number != 155 && number != 333) {
                variant.push_back(line);
                reference.push_back(line);
                continue;
            }
            std::string met = line;
            rename(met, "MET");
            reference.push_back(met);
            std::string a = line;
            a.replace(0, 6, "HETATM");
            rename(a, "MSE");
            a[16] = 'A';
            std::string b = a;
            b[16] = 'B';
            b.replace(30, 8, "  99.000");
            variant.push_back(a);
            variant.push_back(b);
        }
        variant.push_back("TER");
        reference.push_back("TER");
        cases.push_back({"selenomethionine in HETATM records in two alternate locations", variant, reference, false});
    }
    // Protonation states as force fields name them.
    {
        std::vector<std::string> variant = chain;
        const std::vector<std::pair<int, const char*>> names = {{68, "HIE"}, {179, "HID"}, {188, "HIP"}, {195, "HSD"},
                                                                {247, "HSE"}, {296, "HSP"}, {180, "CYX"}, {213, "CYM"}};
        for (const auto& entry : names)
            variant = edited(variant, entry.first, [&](std::string& line) { rename(line, entry.second); });
        cases.push_back({"force-field residue names", variant, chain, true});
    }
    // An acetyl cap before the chain, an N-methyl amide after it.
    {
        std::vector<std::string> variant;
        int serial = 4000;
        for (const char* atom : {"C", "O", "CH3"}) {
            std::string line = pdbAtom(++serial, atom, "ACE", 'A', 21, 100.0, 30.0, 40.0, ' ', "HETATM");
            line.pop_back();
            variant.push_back(line);
        }
        variant.insert(variant.end(), chain.begin(), chain.end());
        for (const char* atom : {"N", "C"}) {
            std::string line = pdbAtom(++serial, atom, "NME", 'A', 334, 90.0, 10.0, 70.0, ' ', "HETATM");
            line.pop_back();
            variant.push_back(line);
        }
        cases.push_back({"ACE and NME caps", variant, chain, true});
    }
    // A DNA chain in ATOM records before the protein.
    {
        std::vector<std::string> variant;
        int serial = 0;
        for (int number = 1; number <= 3; ++number)
            for (const char* atom : {"P", "OP1", "C1'", "N9"}) {
                std::string line = pdbAtom(++serial, atom, " DA", 'B', number, 3.0 * number, 1.0, 1.0);
                line.pop_back();
                variant.push_back(line);
            }
        variant.push_back("TER");
        variant.insert(variant.end(), chain.begin(), chain.end());
        cases.push_back({"a nucleic acid before the protein", variant, chain, true});
    }
    return cases;
}

TEST(ChainRuleReaders, EveryReaderReadsEachCaseAsItsReference) {
    for (const Case& c : chainRuleCases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const std::string variant = dir.write("variant.pdb", recordsText(c.variant));
        const std::string reference = dir.write("reference.pdb", recordsText(c.reference));
        for (const auto& reader : {std::make_pair("PDB", &readPdb), std::make_pair("simple", &readSimple)}) {
            const Read a = reader.second(variant), b = reader.second(reference);
            ASSERT_GT(b.residues.size(), 290u) << reader.first;
            EXPECT_EQ(a.result, b.result) << reader.first;
            EXPECT_EQ(c.sameNames ? firstDifference(a.residues, b.residues)
                                  : firstDifference(unnamed(a.residues), unnamed(b.residues)),
                      "")
                << reader.first;
            // Passed over without a word, and so is a residue without CA
            // or with a force-field name.
            EXPECT_EQ(countOccurrences(a.err, "WARNING"), 0u) << reader.first << "\n" << a.err;
        }
        const std::string a = traceText(variant), b = traceText(reference);
        EXPECT_EQ(a, b);
        EXPECT_GT(countOccurrences(b, "\n"), 290u);
    }
}

// The same cases through the programs, in every mode: each case scores as
// its reference does (with the demonstration tables; a selenomethionine is
// of no known type to the energies, so there only the residue count is
// compared), compares with it at RMSD 0 in the RMSD mode and the distance
// matrix, and rivoscore scores it alike.
TEST(ChainRuleReaders, EveryProgramAndModeTakesEachCaseAsItsReference) {
    for (const Case& c : chainRuleCases()) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.copy(exampleFile("config"), "config");
        dir.write("variant.pdb", recordsText(c.variant));
        dir.write("reference.pdb", recordsText(c.reference));
        dir.write("list", "reference.pdb\nvariant.pdb\n");
        for (const std::vector<std::string>& format : {std::vector<std::string>{}, {"-p", "simple"}}) {
            std::vector<std::string> args = {"-e", "dope", "-L", "list"};
            args.insert(args.end(), format.begin(), format.end());
            const RunResult r = runStrucscore(args, dir.path());
            ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
            const std::string energy = valueOn(r.out, "reference.pdb", "Energy= ");
            ASSERT_FALSE(energy.empty()) << r.out;
            if (c.sameNames) {
                EXPECT_EQ(valueOn(r.out, "variant.pdb", "Energy= "), energy) << r.out;
            }
            // "Calculating...<letters>:<residues>", once per decoy.
            const std::size_t first = r.err.find("Calculating..."), second = r.err.find("Calculating...", first + 1);
            ASSERT_NE(second, std::string::npos) << r.err.substr(0, 2000);
            EXPECT_EQ(r.err.substr(first, r.err.find('\n', first) - first),
                      r.err.substr(second, r.err.find('\n', second) - second));
        }
        const RunResult rmsd = runStrucscore({"-p", "tarqeRMSD", "-n", "reference.pdb", "variant.pdb"}, dir.path());
        const std::string value = valueOn(rmsd.out, "./variant.pdb", "./variant.pdb ");
        ASSERT_FALSE(value.empty()) << rmsd.out << rmsd.err;
        EXPECT_NEAR(std::stod(value), 0.0, 1e-4);
        // Every residue pairs: none lies beyond the native, no name differs.
        EXPECT_EQ(rmsd.err.find("Warning: RMSD"), std::string::npos) << rmsd.err;
        EXPECT_EQ(rmsd.err.find("residue names differ"), std::string::npos) << rmsd.err;
        const RunResult matrix = runStrucscore({"-e", "tarqe_distmap", "-M", "1", "-L", "list"}, dir.path());
        ASSERT_EQ(matrix.status, 0) << matrix.err;
        EXPECT_NE(readFile(dir.file("Mx.dat")).find("DIST :      1      2     0.0000\n"), std::string::npos);
        const RunResult rivo = runProgram(RIVOSCORE_BIN, {"-A", "config/rivo-demo.pretag", "-L", "list"}, dir.path());
        ASSERT_EQ(rivo.status, 0) << rivo.err.substr(0, 2000);
        const std::string rivoEnergy = valueOn(rivo.out, "reference.pdb", "Energy= ");
        ASSERT_FALSE(rivoEnergy.empty()) << rivo.out;
        if (c.sameNames) {
            EXPECT_EQ(valueOn(rivo.out, "variant.pdb", "Energy= "), rivoEnergy) << rivo.out;
        }
    }
}

}  // namespace
