// The DopeBack potential (atom codes, class-pair tables, interaction types,
// configuration and class files) and its scoring term.
#include <gtest/gtest.h>

#include <sstream>

#include "dope_fixtures.h"
#include "scoring_by_dope_back.h"
#include "test_support.h"

using namespace dope_fixtures;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

constexpr int ARG = 1, GLY = 7, PRO = 14, TRP = 17;

// One class-file record: two (residue, atom, class) partners and the bins.
std::string classRecord(const std::string& residue1, const std::string& atom1, int class1,
                        const std::string& residue2, const std::string& atom2, int class2,
                        const std::vector<double>& values) {
    std::ostringstream out;
    out << residue1 << " " << atom1 << " " << class1 << " " << residue2 << " " << atom2 << " " << class2;
    for (double v : values) out << " " << v;
    out << "\n";
    return out.str();
}

struct CodeCase {
    std::string switches;  // configuration lines
    int residueCode;
    std::string atom;
    int code;
};

// The atom-selection switches, tested in their order.  The residue codes of
// GLY and PRO are -1 (taken before any name was registered), so a real
// residue code never counts as GLY or PRO, while the unknown code -1 does.
TEST(DopeBackCodes, AtomCodesBySwitches) {
    const CodeCase cases[] = {
        {"", 0, "N", 0},
        {"", 0, "CA", 1},
        {"", 0, "C", 2},
        {"", 0, "O", 3},
        {"", 0, "CB", 6},
        {"", -1, "CB", -1},  // the code of "GLY"
        {"", 0, "CG", -1},   // beta carbons only
        {"", 0, "HN", -1},
        {"", 0, "CM", -1},
        {"Add hydrogen atoms=yes\n", 0, "HN", 5},
        {"Add hydrogen atoms=yes\n", 0, "H", 5},
        {"Add hydrogen atoms=yes\n", -1, "H", -1},  // the code of "PRO"
        {"Add side-chain centroids=yes\n", 0, "CM", 4},
        {"Add side-chain centroids=yes\n", 0, "MC", 4},
        {"Add side-chain atoms=no\n", 0, "CB", -1},
        {"Add side-chain atoms=no\n", 0, "N", 0},
        {"Add backbone atoms=no\n", 0, "N", -1},
        {"Add backbone atoms=no\n", 0, "CB", 6},
        // Side-chain atoms of no residue: the codes of the table's residues are all -1.
        {"Add beta-carbons only=no\n", 0, "CG", -1},
        {"Add beta-carbons only=no\n", -1, "CG", -1},  // -1 matches ALA first, which has none
        {"Add hydrogen atoms=yes \n", 0, "HN", -1},    // the value keeps its blank
    };
    TempDir dir;
    for (const CodeCase& c : cases) {
        DopeBack back;
        {
            CapturedStreams quiet;
            back.ReadConfigFile(dir.write("c.cfg", c.switches));
        }
        EXPECT_EQ(back.GetDOPEcode(c.residueCode, c.atom), c.code) << c.switches << c.residueCode << " " << c.atom;
    }
}

// With the residue codes set by hand the side-chain table is reached.
TEST(DopeBackCodes, SideChainTableOnceResidueCodesAreKnown) {
    DopeBack back;
    for (int& code : back.residueCodes) code = -2;
    back.residueCodes[ARG] = 4;
    back.residueCodes[TRP] = 5;
    back.residueCodes[GLY] = 6;
    back.residueCodes[PRO] = 7;
    back.addBetaCarbonsOnly = false;
    back.addHydrogenAtoms = true;
    back.addSideChainCentroids = true;
    const struct {
        int residueCode;
        const char* atom;
        int code;
    } cases[] = {
        {4, "CG", 7}, {4, "CD", 8}, {4, "NE", 9}, {4, "NH2", 11}, {4, "NH", 11}, {4, "OG", -1},
        {5, "CH2", 15}, {5, "CE3", 12}, {6, "CB", -1}, {6, "CM", -1}, {4, "CM", 4}, {7, "HN", -1}, {7, "CG", 7},
    };
    for (const auto& c : cases) EXPECT_EQ(back.GetDOPEcode(c.residueCode, c.atom), c.code) << c.residueCode << c.atom;
}

TEST(DopeBackCodes, CacheKeyedByNameAndResidueCode) {
    DopeBack back;
    EXPECT_EQ(back.GetAtomCode(3, "CB", 0), -1);  // not cached yet
    EXPECT_EQ(back.atomCodeMap.count("CB_3"), 0u);
    EXPECT_EQ(back.GetAtomCode(3, "CB", 1), 6);
    EXPECT_EQ(back.GetAtomCode(3, "CB", 0), 6);
    EXPECT_EQ(back.GetAtomCode(3, "CG", 1), -1);
    EXPECT_EQ(back.atomCodeMap.at("CG_3"), -1);  // misses are cached too
    EXPECT_EQ(back.GetAtomCode(12, "CB", 1), 6);
    EXPECT_EQ(back.atomNameMap.at(6), "CB_3");   // the first key of a code stays
    EXPECT_EQ(back.atomNameMap.at(-1), "CG_3");
}

TEST(DopeBackCodes, InteractionTypeOfEveryClassPair) {
    const struct {
        int class1, class2, type;
    } cases[] = {
        {1, 1, 0}, {1, 2, 1}, {2, 1, 1}, {2, 2, 2}, {1, 4, 3}, {4, 1, 3}, {2, 4, 4}, {4, 2, 4}, {4, 4, 5},
        {1, 3, 6}, {3, 1, 6}, {1, 5, 6}, {6, 1, 6}, {2, 3, 7}, {5, 2, 7}, {4, 3, 8}, {3, 4, 8}, {4, 6, 8},
        {3, 3, 9}, {5, 6, 9}, {6, 6, 9}, {0, 1, -1}, {7, 3, -1}, {-1, -1, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(DopeBack::InteractionType(c.class1, c.class2), c.type) << c.class1 << "," << c.class2;
}

class DopeBackFiles : public ::testing::Test {
protected:
    // Loads `records` as class file `file` and returns what was written on standard error.
    std::string load(const std::string& records, int file, bool* formatError = nullptr) {
        CapturedStreams streams;
        const bool result = back.LoadFromFile(dir.write("class.par", records), file);
        if (formatError) *formatError = result;
        return streams.err();
    }
    int residue(const std::string& name) { return back.GetResidueCode(name, 0); }
    int atom(const std::string& residueName, const std::string& name) {
        return back.GetAtomCode(residue(residueName), name, 0);
    }
    // Bin 0 of a pair, classes counted from 0 as PairEnergyFromTable takes them.
    double cell(const std::string& r1, const std::string& a1, int c1, const std::string& r2, const std::string& a2,
                int c2) {
        return back.PairEnergyFromTable(residue(r1), c1, atom(r1, a1), residue(r2), c2, atom(r2, a2), 0);
    }

    TempDir dir;
    DopeBack back;
};

struct Lookup {
    bool alaFirst;  // ALA CA as the first partner, or GLY O
    int class1, class2;  // counted from 0
    double value;
};

struct StoreCase {
    int file;
    int class1, class2;  // of the record ALA CA / GLY O, as the file writes them
    std::vector<Lookup> lookups;
};

// One record per case; the classes of a lookup pick the table and whether
// its partners are swapped, so only the lookups of the stored cell read it.
TEST_F(DopeBackFiles, ClassPairToTableAndCell) {
    const StoreCase cases[] = {
        {0, 1, 1, {{true, 0, 0, 2.5}, {false, 0, 0, 0.0}, {true, 0, 1, 0.0}, {true, 1, 1, 0.0}}},
        {0, 1, 2, {{true, 0, 1, 2.5}, {false, 1, 0, 2.5}, {true, 1, 0, 0.0}, {true, 0, 0, 0.0}}},
        {0, 2, 2, {{true, 1, 1, 2.5}, {false, 1, 1, 0.0}, {true, 0, 0, 0.0}}},
        {1, 1, 4, {{true, 0, 3, 2.5}, {false, 3, 0, 2.5}, {true, 3, 0, 0.0}, {true, 1, 3, 0.0}}},
        {1, 2, 4, {{true, 1, 3, 2.5}, {false, 3, 1, 2.5}, {true, 3, 1, 0.0}}},
        {2, 4, 4, {{true, 3, 3, 2.5}, {false, 3, 3, 0.0}, {true, 0, 0, 0.0}}},
        // Classes 2, 4 and 5 (3, 5 and 6 in the files) are all "other".
        {3, 1, 3, {{true, 0, 2, 2.5}, {true, 0, 4, 2.5}, {true, 0, 5, 2.5}, {false, 2, 0, 2.5}, {false, 5, 0, 2.5},
                   {true, 2, 0, 0.0}, {true, 1, 2, 0.0}}},
        {3, 2, 3, {{true, 1, 2, 2.5}, {true, 1, 5, 2.5}, {false, 4, 1, 2.5}, {true, 2, 1, 0.0}}},
        // The (3, 4) record is stored with its helix partner, GLY O, first.
        {3, 3, 4, {{false, 3, 2, 2.5}, {false, 3, 4, 2.5}, {true, 2, 3, 2.5}, {true, 3, 2, 0.0}}},
        {3, 3, 3, {{true, 2, 2, 2.5}, {true, 4, 5, 2.5}, {true, 5, 2, 2.5}, {false, 2, 2, 0.0}, {true, 3, 3, 0.0}}},
    };
    for (const StoreCase& c : cases) {
        back.Resize(30);  // empty tables; the codes stay
        load(classRecord("ALA", "CA", c.class1, "GLY", "O", c.class2, constantBins(2.5)), c.file);
        for (const Lookup& l : c.lookups) {
            const double v = l.alaFirst ? cell("ALA", "CA", l.class1, "GLY", "O", l.class2)
                                        : cell("GLY", "O", l.class1, "ALA", "CA", l.class2);
            EXPECT_EQ(v, l.value) << "file " << c.file << ", record " << c.class1 << "," << c.class2 << ", "
                                  << (l.alaFirst ? "ALA" : "GLY") << " first with classes " << l.class1 << ","
                                  << l.class2;
        }
    }
}

TEST_F(DopeBackFiles, TableBinOutsideTheTablesIsZero) {
    load(classRecord("ALA", "CA", 1, "ALA", "CA", 1, bins(30, [](int k) { return k + 1.0; })), 0);
    const int ala = residue("ALA"), ca = atom("ALA", "CA");
    EXPECT_EQ(back.PairEnergyFromTable(ala, 0, ca, ala, 0, ca, 29), 30.0);
    EXPECT_EQ(back.PairEnergyFromTable(ala, 0, ca, ala, 0, ca, 30), 0.0);
    EXPECT_EQ(back.PairEnergyFromTable(ala, 0, ca, ala, 0, ca, -1), 0.0);
    EXPECT_EQ(back.PairEnergyFromTable(ala, 6, ca, ala, 0, ca, 0), 0.0);   // class 7 of the files
    EXPECT_EQ(back.PairEnergyFromTable(ala, -1, ca, ala, 0, ca, 0), 0.0);
    EXPECT_EQ(back.PairEnergyFromTable(-1, 0, ca, ala, 0, ca, 0), 0.0);
    EXPECT_EQ(back.PairEnergyFromTable(ala, 0, 16, ala, 0, ca, 0), 0.0);
    EXPECT_EQ(back.PairEnergyFromTable(20, 0, ca, ala, 0, ca, 0), 0.0);
}

struct FormatCase {
    const char* what;
    int file;
    std::string records;
    std::string message;  // "" when the file loads without error
    double kept;          // bin 0 of ALA CA 1 / ALA CA 1 (sheet-sheet (1, 1)) afterwards
};

TEST_F(DopeBackFiles, FormatErrorsAndSkippedRecords) {
    const std::string good = classRecord("ALA", "CA", 1, "ALA", "CA", 1, constantBins(1.0));
    const std::string other = classRecord("ALA", "CA", 1, "ALA", "CA", 3, constantBins(1.0));
    const FormatCase cases[] = {
        {"reversed sheet pair", 0, good + classRecord("ALA", "CA", 2, "ALA", "CA", 1, constantBins(9.0)) +
                                       classRecord("ALA", "CA", 1, "ALA", "CA", 1, constantBins(5.0)),
         "Incorrectly Formatted Sheet-Sheet Input File\n", 1.0},
        {"helix first in the sheet-helix file", 1, classRecord("ALA", "CA", 4, "ALA", "CA", 1, constantBins(1.0)),
         "Incorrectly Formatted Sheet-Helix Input File\n", 0.0},
        {"sheet pair in the helix-helix file", 2, good, "Incorrectly Formatted Helix-Helix Input File\n", 0.0},
        {"helix-other written helix first", 3, classRecord("ALA", "CA", 4, "ALA", "CA", 3, constantBins(1.0)),
         "Incorrectly Formatted Input File\n", 0.0},
        {"unstored pair of the other file is skipped", 3,
         classRecord("ALA", "CA", 1, "ALA", "CA", 4, constantBins(7.0)) + other, "", 0.0},
        {"atom without a code is skipped", 0, classRecord("ALA", "CG", 1, "ALA", "CA", 1, constantBins(7.0)) + good,
         "", 1.0},
        {"class -1 is skipped", 0, classRecord("ALA", "CA", -1, "ALA", "CA", 1, constantBins(7.0)) + good, "", 1.0},
        {"unknown file number", 7, good, "Invalid fn_number\n", 0.0},
        {"a token that is no number ends the reading", 0, good + "ALA CA 1 ALA CA 1 2 x 3", "", 1.0},
        {"a record cut short stores nothing", 0, "ALA CA 1 ALA CA 1 4 4 4", "", 0.0},
    };
    for (const FormatCase& c : cases) {
        DopeBack fresh;
        bool formatError = false;
        std::string err;
        {
            CapturedStreams streams;
            formatError = fresh.LoadFromFile(dir.write("class.par", c.records), c.file);
            err = streams.err();
        }
        const std::string opening = "Dope-Back Loading file " + dir.file("class.par") + "\n";
        EXPECT_EQ(err, opening + c.message) << c.what;
        EXPECT_EQ(formatError, !c.message.empty()) << c.what;
        const int ala = fresh.GetResidueCode("ALA", 0), ca = fresh.GetAtomCode(ala, "CA", 0);
        EXPECT_EQ(fresh.PairEnergyFromTable(ala, 0, ca, ala, 0, ca, 0), c.kept) << c.what;
    }
    // The skipped other-file record leaves the next one stored.
    DopeBack fresh;
    {
        CapturedStreams quiet;
        fresh.LoadFromFile(dir.write("o.par", classRecord("ALA", "CA", 1, "ALA", "CA", 4, constantBins(7.0)) + other), 3);
    }
    const int ala = fresh.GetResidueCode("ALA", 0), ca = fresh.GetAtomCode(ala, "CA", 0);
    EXPECT_EQ(fresh.PairEnergyFromTable(ala, 0, ca, ala, 2, ca, 0), 1.0);
}

TEST_F(DopeBackFiles, MissingFileIsReportedAndLoadsNothing) {
    CapturedStreams streams;
    EXPECT_FALSE(back.LoadFromFile(dir.file("absent.par"), 0));
    EXPECT_EQ(streams.err(), "Dope-Back Loading file " + dir.file("absent.par") + "\nDope-Back Loading file " +
                                 dir.file("absent.par") + " failed!\n");
    for (const double* table : back.classTables) EXPECT_EQ(table, nullptr);
}

// Twenty residue slots: the records of a 21st residue name are dropped with
// their values; later records of known residues still load.
TEST_F(DopeBackFiles, ResidueNamesBeyondTwentyAreSkipped) {
    std::string records;
    for (int r = 0; r < 21; ++r)
        records += classRecord("R" + std::to_string(r), "CA", 1, "R0", "CA", 1, constantBins(r + 1.0));
    records += classRecord("R19", "CA", 1, "R19", "O", 1, constantBins(50.0));
    bool formatError = true;
    load(records, 0, &formatError);
    EXPECT_FALSE(formatError);
    EXPECT_EQ(residue("R20"), 20);
    EXPECT_EQ(cell("R19", "CA", 0, "R0", "CA", 0), 20.0);
    EXPECT_EQ(cell("R20", "CA", 0, "R0", "CA", 0), 0.0);
    EXPECT_EQ(cell("R19", "CA", 0, "R19", "O", 0), 50.0);
}

// Bins v[k] = k + 1 for CA-CA of sheet classes (1, 1).
TEST_F(DopeBackFiles, PairEnergyInterpolatesWithinTheWindow) {
    load(classRecord("ALA", "CA", 1, "ALA", "CA", 1, bins(30, [](int k) { return k + 1.0; })), 0);
    const auto e = [&](double d, int sep = 3, int type = 0, int c1 = 1, int c2 = 1) {
        return back.PairEnergy("ALA", c1, "CA", "ALA", c2, "CA", sep, d, type);
    };
    EXPECT_DOUBLE_EQ(e(0.5), 1.0);                // x = 0.5: bin 0
    EXPECT_DOUBLE_EQ(e(1.0), 2.5);                // x = 1.5: half of bins 1 and 2
    EXPECT_NEAR(e(14.9), 0.7 * 30, 1e-9);         // x = 29.3: bin 29 towards 0
    EXPECT_EQ(e(15.3), 0.0);
    EXPECT_EQ(e(1e300), 0.0);
    EXPECT_EQ(e(std::nan("")), 0.0);
    EXPECT_EQ(e(5.0, 0), 0.0);                    // below "Minimum chain distance" 1
    EXPECT_EQ(e(5.0, 10001), 0.0);                // above "Maximum chain distance"
    EXPECT_EQ(e(5.0, 3, 1), 0.0);                 // classes (1, 1) are type 0 only
    EXPECT_EQ(e(5.0, 3, -1, 0, 1), 0.0);          // a class of no group is no type
    EXPECT_EQ(back.PairEnergy("ALA", 1, "CG", "ALA", 1, "CA", 3, 5.0, 0), 0.0);
    EXPECT_EQ(back.PairEnergy("GLY", 1, "CA", "ALA", 1, "CA", 3, 5.0, 0), 0.0);  // a name the files never gave
}

// ---------------------------------------------------------------------------
// Configuration.

class DopeBackConfig : public ::testing::Test {
protected:
    std::string read(const std::string& config) {
        CapturedStreams streams;
        back.ReadConfigFile(dir.write("dope-CB-back.cfg", config));
        return streams.err();
    }
    TempDir dir;
    DopeBack back;
};

TEST_F(DopeBackConfig, DefinedBeforeAnyFileIsRead) {
    EXPECT_EQ(back.energyCoefficient, 1.0);
    EXPECT_EQ(back.sheetSheetCoefficient, 1.0);
    EXPECT_EQ(back.otherCoefficient, 1.0);
    EXPECT_FALSE(back.addBondedAtoms);
    EXPECT_EQ(back.tableBins, 30);
    EXPECT_EQ(back.numberOfBins, 30);
    EXPECT_TRUE(back.addBackboneAtoms);
    EXPECT_TRUE(back.addBetaCarbonsOnly);
    EXPECT_EQ(back.minChainDistance, 1);
    EXPECT_EQ(back.maxChainDistance, 10000);
    for (int code : back.residueCodes) EXPECT_EQ(code, -1);
    ScoringByDOPEBack term;
    EXPECT_EQ(term.energyCoefficient, 1.0);
    EXPECT_FALSE(term.addBondedAtoms);
    EXPECT_EQ(term.termName, "");
}

TEST_F(DopeBackConfig, KeysAndValuesAreTakenAsTheyStand) {
    const std::string err = read("Distance cutoff =12\n"         // the key ends with a blank
                                 "Energy coefficient=0.5\n"
                                 "Other coefficient= 2\n"         // numbers skip leading blanks
                                 "Add bonded atoms=2\n"
                                 "Update atom codes=0\n"
                                 "Add backbone atoms=yes \n"      // not exactly "yes"
                                 "Add hydrogen atoms=yes\n"
                                 "Minimum chain distance=3\n"
                                 "Maximum chain distance=40x\n"
                                 "Sheet-Sheet parameter file= ss.par\n"
                                 "# Helix-Helix coefficient=5\n"
                                 "Helix-Helix coefficient=7=8\n"
                                 "Sheet-Helix coefficient\n");
    EXPECT_EQ(err, "Dope-Back Reading configuration file " + dir.file("dope-CB-back.cfg") + "\n");
    EXPECT_EQ(back.distanceCutoff, 15.0);
    EXPECT_EQ(back.energyCoefficient, 0.5);
    EXPECT_EQ(back.otherCoefficient, 2.0);
    EXPECT_TRUE(back.addBondedAtoms);
    EXPECT_FALSE(back.updateAtomCodes);
    EXPECT_FALSE(back.addBackboneAtoms);
    EXPECT_TRUE(back.addHydrogenAtoms);
    EXPECT_EQ(back.minChainDistance, 3);
    EXPECT_EQ(back.maxChainDistance, 40);
    EXPECT_EQ(back.sheetSheetFile, " ss.par");
    EXPECT_EQ(back.helixHelixCoefficient, 7.0);
    EXPECT_EQ(back.sheetHelixCoefficient, 1.0);
}

TEST_F(DopeBackConfig, NumberOfBinsResizesTheTables) {
    read("Number of bins=20\n");
    EXPECT_EQ(back.tableBins, 20);
    EXPECT_EQ(back.numberOfBins, 20);
    bool formatError = true;
    {
        CapturedStreams quiet;
        std::istringstream in(classRecord("ALA", "CA", 1, "ALA", "CA", 1, bins(20, [](int k) { return k + 1.0; })) +
                              classRecord("ALA", "O", 1, "ALA", "O", 1, constantBins(3.0, 20)));
        formatError = back.LoadFromStream(in, 0);
    }
    EXPECT_FALSE(formatError);
    EXPECT_NEAR(back.PairEnergy("ALA", 1, "CA", "ALA", 1, "CA", 2, 9.9, 0), 0.7 * 20, 1e-9);  // x = 19.3
    EXPECT_DOUBLE_EQ(back.PairEnergy("ALA", 1, "O", "ALA", 1, "O", 2, 4.0, 0), 3.0);
    // A bin count the tables cannot take: one warning, nothing stored.
    DopeBack huge;
    std::string err;
    {
        CapturedStreams streams;
        huge.ReadConfigFile(dir.write("h.cfg", "Number of bins=2000000000\n"));
        std::istringstream in("ALA CA 1 ALA CA 1 1 2 3\nALA O 1 ALA O 1 1 2 3\n");
        huge.LoadFromStream(in, 0);
        err = streams.err();
    }
    EXPECT_EQ(err.find("above the largest allowed"), err.rfind("above the largest allowed")) << err;
    EXPECT_NE(err.find("DopeBack: Number of bins 2000000000 is above the largest allowed"), std::string::npos) << err;
    for (const double* table : huge.classTables) EXPECT_EQ(table, nullptr);
    DopeBack none;
    {
        CapturedStreams quiet;
        none.ReadConfigFile(dir.write("n.cfg", "Number of bins=0\n"));
        std::istringstream in("ALA CA 1 ALA CA 1 ALA O 1 ALA O 1");
        none.LoadFromStream(in, 0);
    }
    EXPECT_EQ(none.PairEnergy("ALA", 1, "O", "ALA", 1, "O", 2, 0.5, 0), 0.0);
}

TEST_F(DopeBackConfig, InitLoadsTheFilesOfNonZeroGroups) {
    dir.write("ss.par", classRecord("ALA", "CA", 1, "ALA", "CA", 1, constantBins(1.0)));
    dir.write("oo.par", classRecord("ALA", "CA", 3, "ALA", "CA", 3, constantBins(2.0)));
    CapturedStreams streams;
    back.Init(dir.write("c.cfg", "Sheet-Sheet parameter file=" + dir.file("ss.par") +
                                     "\nOther parameter file=" + dir.file("oo.par") +
                                     "\nHelix-Helix coefficient=0\nOther coefficient=0\n"));
    EXPECT_EQ(streams.err(), "Dope-Back Reading configuration file " + dir.file("c.cfg") +
                                 "\nDope-Back Loading file " + dir.file("ss.par") +
                                 "\nDope-Back Loading file \nDope-Back Loading file  failed!\n");
    EXPECT_DOUBLE_EQ(back.PairEnergy("ALA", 1, "CA", "ALA", 1, "CA", 2, 4.0, 0), 1.0);
    EXPECT_EQ(back.PairEnergy("ALA", 3, "CA", "ALA", 3, "CA", 2, 4.0, 9), 0.0);
}

// ---------------------------------------------------------------------------
// The term.

class DopeBackTerm : public ::testing::Test {
protected:
    // Class files from records, and a configuration with `extra` lines.
    void init(const std::string& sheetSheet, const std::string& sheetHelix, const std::string& helixHelix,
              const std::string& other, const std::string& extra = "") {
        const std::string config = "Sheet-Sheet parameter file=" + dir.write("ss.par", sheetSheet) +
                                   "\nSheet-Helix parameter file=" + dir.write("sh.par", sheetHelix) +
                                   "\nHelix-Helix parameter file=" + dir.write("hh.par", helixHelix) +
                                   "\nOther parameter file=" + dir.write("oo.par", other) + "\n" + extra;
        CapturedStreams streams;
        EXPECT_EQ(term.Init(dir.write("dope-CB-back.cfg", config)), 1);
        err = streams.err();
    }
    TempDir dir;
    ScoringByDOPEBack term;
    std::string err;
};

// ALA residues with CA and C, classes set by hand: sheet, helix, other,
// sheet.  CA-CA of each class pair is a power of ten.
std::vector<RESIDUE> fourClasses() {
    std::vector<RESIDUE> chain;
    const int classes[4] = {1, 4, 3, 1};
    for (int i = 0; i < 4; ++i) {
        chain.push_back(residue("ALA", {{"CA", 10 + 3.8 * i, 10, 10}, {"C", 10 + 3.8 * i, 11.5, 10}}, i));
        chain.back().ramaBasin = classes[i];
    }
    return chain;
}

TEST_F(DopeBackTerm, EnergyOfEveryResiduePairByItsClasses) {
    init(classRecord("ALA", "CA", 1, "ALA", "CA", 1, constantBins(1.0)),
         classRecord("ALA", "CA", 1, "ALA", "CA", 4, constantBins(10.0)),
         classRecord("ALA", "CA", 4, "ALA", "CA", 4, constantBins(10000.0)),
         classRecord("ALA", "CA", 1, "ALA", "CA", 3, constantBins(100.0)) +
             classRecord("ALA", "CA", 3, "ALA", "CA", 4, constantBins(1000.0)));
    EXPECT_NE(err.find("interaction_coeff:1;1;1;1\n"), std::string::npos) << err;
    std::vector<RESIDUE> chain = fourClasses();
    // (0,1) sheet-helix 10, (0,2) sheet-other 100, (0,3) sheet-sheet 1,
    // (1,2) helix-other 1000, (1,3) helix-sheet 10, (2,3) other-sheet 100.
    EXPECT_NEAR(term.evaluate(chain), 1221.0, 1e-9);
    EXPECT_NEAR(term.INTenergy(chain, 3), 20.0, 1e-9);
    EXPECT_NEAR(term.INTenergy(chain, 8), 1000.0, 1e-9);
    EXPECT_EQ(term.INTenergy(chain, 5), 0.0);
    // The decoy loop's form is the base's.
    std::string seq = "AAAA", ss = "EHCE";
    EXPECT_EQ(term.evaluate(seq, ss, chain, 0), 0.0);
    // A class of no group contributes nothing.
    chain[1].ramaBasin = 7;
    chain[2].ramaBasin = 0;
    EXPECT_NEAR(term.evaluate(chain), 1.0, 1e-9);
}

TEST_F(DopeBackTerm, CoefficientsWeighTheirGroups) {
    init(classRecord("ALA", "CA", 1, "ALA", "CA", 1, constantBins(1.0)),
         classRecord("ALA", "CA", 1, "ALA", "CA", 4, constantBins(10.0)), "",
         classRecord("ALA", "CA", 1, "ALA", "CA", 3, constantBins(100.0)) +
             classRecord("ALA", "CA", 3, "ALA", "CA", 4, constantBins(1000.0)),
         "Sheet-Sheet coefficient=2\nSheet-Helix coefficient=3\nHelix-Helix coefficient=5\n"
         "Other coefficient=7\nEnergy coefficient=0.5\n");
    EXPECT_NE(err.find("interaction_coeff:2;3;5;7\n"), std::string::npos) << err;
    std::vector<RESIDUE> chain = fourClasses();
    // 0.5 x (2 x 1 + 3 x 20 + 5 x 0 + 7 x 1200)
    EXPECT_NEAR(term.evaluate(chain), 0.5 * (2 + 60 + 8400), 1e-9);
}

TEST_F(DopeBackTerm, ZeroCoefficientsLoadAndScoreNothing) {
    const std::string record = classRecord("ALA", "CA", 1, "ALA", "CA", 1, constantBins(1.0));
    init(record, record, record, record,
         "Sheet-Sheet coefficient=0\nSheet-Helix coefficient=0\nHelix-Helix coefficient=0\nOther coefficient=0\n");
    EXPECT_EQ(err.find("Loading file"), std::string::npos) << err;
    EXPECT_NE(err.find("interaction_coeff:0;0;0;0\n"), std::string::npos) << err;
    std::vector<RESIDUE> chain = fourClasses();
    EXPECT_EQ(term.evaluate(chain), 0.0);
}

TEST_F(DopeBackTerm, MissingFilesAreReportedAndScoringGoesOn) {
    CapturedStreams streams;
    EXPECT_EQ(term.Init(dir.file("absent.cfg")), 1);
    EXPECT_EQ(streams.err(), "Dope-Back Reading configuration file " + dir.file("absent.cfg") +
                                 "\nWarning: cannot open " + dir.file("absent.cfg") +
                                 "; Dope-Back keeps its default settings, which name no class file\n"
                                 "Dope-Back Loading file \nDope-Back Loading file  failed!\n"
                                 "Dope-Back Loading file \nDope-Back Loading file  failed!\n"
                                 "Dope-Back Loading file \nDope-Back Loading file  failed!\n"
                                 "Dope-Back Loading file \nDope-Back Loading file  failed!\n"
                                 "interaction_coeff:1;1;1;1\n");
    std::vector<RESIDUE> chain = fourClasses();
    EXPECT_EQ(term.evaluate(chain), 0.0);
}

// Sheet-sheet records of every ordered pair of N, CA, C; pair (a, b) holds
// 2^(3a + b), so the sum shows which atom pairs were scored.
std::string backboneBitTable() {
    const char* names[3] = {"N", "CA", "C"};
    std::string table;
    for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b)
            table += classRecord("ALA", names[a], 1, "ALA", names[b], 1, constantBins(1 << (3 * a + b)));
    return table;
}

RESIDUE backboneResidue(int seq, double x) {
    RESIDUE r = residue("ALA", {{"N", x, 10, 10}, {"CA", x + 1, 11, 10}, {"C", x + 2, 10, 10}}, seq);
    r.ramaBasin = 1;
    return r;
}

TEST_F(DopeBackTerm, BondedAtomsAcrossThePeptideBondAreLeftOut) {
    init(backboneBitTable(), "", "", "", "Add bonded atoms=1\n");
    const struct {
        int seq1, seq2;
        double energy;
    } cases[] = {
        // CA10-N11, CA10-CA11, C10-N11, C10-CA11 (8 + 16 + 64 + 128) left out of 511.
        {10, 11, 511 - 216},
        // First residue the later one: (N, CA), (N, C), (CA, CA), (CA, C) left out.
        {11, 10, 511 - 54},
        {10, 12, 511},
    };
    for (const auto& c : cases) {
        const RESIDUE first = backboneResidue(c.seq1, 10), second = backboneResidue(c.seq2, 14);
        EXPECT_NEAR(term.calcResidueDOPEBack(first, second, 0), c.energy, 1e-9) << c.seq1 << "-" << c.seq2;
    }
    ScoringByDOPEBack all;
    {
        CapturedStreams quiet;
        all.Init(dir.write("all.cfg", "Sheet-Sheet parameter file=" + dir.file("ss.par") + "\n"));
    }
    EXPECT_NEAR(all.calcResidueDOPEBack(backboneResidue(10, 10), backboneResidue(11, 14), 0), 511, 1e-9);
}

TEST_F(DopeBackTerm, ResiduePairStopsAtTheFirstFarAtomPairAndNeedsTheSecondC) {
    init(backboneBitTable(), "", "", "");
    RESIDUE second = backboneResidue(5, 14);
    // N of the first residue 30 A from N of the second: nothing after it counts.
    RESIDUE far = backboneResidue(1, 10);
    far.arrAtoms[0].x = 44.0;
    EXPECT_EQ(term.calcResidueDOPEBack(far, second, 0), 0.0);
    // The same atoms with the far one last: everything before it counts.
    RESIDUE farLast = residue("ALA", {{"CA", 11, 11, 10}, {"C", 12, 10, 10}, {"N", 44, 10, 10}}, 1);
    farLast.ramaBasin = 1;
    EXPECT_NEAR(term.calcResidueDOPEBack(farLast, second, 0), 511 - 7, 1e-9);  // N rows 1 + 2 + 4 missing
    // A coincident atom pair (distance 0) is passed over.
    RESIDUE coincident = backboneResidue(1, 14);
    EXPECT_NEAR(term.calcResidueDOPEBack(coincident, second, 0), 511 - 1 - 16 - 256, 1e-9);
    // Without a C atom in the second residue the pair scores 0; a C the
    // file places at the origin is a C like any other.
    const double intact = term.calcResidueDOPEBack(backboneResidue(1, 10), second, 0);
    ASSERT_NE(intact, 0.0);
    RESIDUE shiftedFirst = backboneResidue(1, 10), shiftedSecond = second;
    const ATOM c = second.getAtom(AT_C);
    for (RESIDUE* r : {&shiftedFirst, &shiftedSecond})
        for (ATOM& a : r->arrAtoms) a.x -= c.x, a.y -= c.y, a.z -= c.z;
    ASSERT_EQ(shiftedSecond.getAtom(AT_C).x, 0.0);
    EXPECT_NEAR(term.calcResidueDOPEBack(shiftedFirst, shiftedSecond, 0), intact, 1e-9);
    second.deleteAtom("C");
    EXPECT_EQ(term.calcResidueDOPEBack(backboneResidue(1, 10), second, 0), 0.0);
}

}  // namespace
