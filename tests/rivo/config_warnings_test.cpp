// Configuration and table lines the RIVO model cannot use are reported, not
// silently given another meaning: a MODEL_TYPE word the program does not
// know (such as the other program's spelling) and a cond_all_atomCa1 line
// with an index out of range.
#include <gtest/gtest.h>

#include <sstream>

#include "energy_fixtures.h"
#include "rivo_model.h"
#include "rivo_tables.h"

using namespace energy_fixtures;
using testing_support::CapturedStreams;
using testing_support::RunResult;
using testing_support::TempDir;

#define EXPECT_CONTAINS(text, part) \
    EXPECT_NE(std::string(text).find(part), std::string::npos) << "missing: " << (part) << "\nin:\n" << (text)

namespace {

TEST(RivoConfigWarnings, ModelTypeWordsOfEachProgram) {
    const std::string strucscoreWords = "is not one of TEMPLATED_BASED, FREE_MODELING, ALIGNMENT; ";
    const std::string rivoscoreWords = "is not one of TEMPLATE_BASED, FREE_MODELING, ALIGNMENT; ";
    const struct {
        const RivoProfile* profile;
        std::string text;
        int modelType;
        std::string warning;  // "" for none
    } cases[] = {
        {&RivoProfile::strucscore(), "MODEL_TYPE = TEMPLATED_BASED\n", kTemplateBased, ""},
        {&RivoProfile::strucscore(), "MODEL_TYPE = ALIGNMENT\n", kAlignment, ""},
        {&RivoProfile::strucscore(), "# x\nMODEL_TYPE = TEMPLATE_BASED\n", kModelTypeUnset,
         "WARNING: rivo.cfg: line 2: MODEL_TYPE 'TEMPLATE_BASED' " + strucscoreWords + "the model stays untyped\n"},
        {&RivoProfile::strucscore(), "MODEL_TYPE = SEMI_FREE\n", kModelTypeUnset,
         "WARNING: rivo.cfg: line 1: MODEL_TYPE 'SEMI_FREE' " + strucscoreWords + "the model stays untyped\n"},
        {&RivoProfile::rivoscore(), "MODEL_TYPE = TEMPLATE_BASED\n", kTemplateBased, ""},
        {&RivoProfile::rivoscore(), "MODEL_TYPE = FREE_MODELING\n", kFreeModeling, ""},
        {&RivoProfile::rivoscore(), "MODEL_TYPE = TEMPLATED_BASED\n", kModelTypeUnset,
         "WARNING: rivo.cfg: line 1: MODEL_TYPE 'TEMPLATED_BASED' " + rivoscoreWords + "the model stays untyped\n"},
        {&RivoProfile::rivoscore(), "\n\nMODEL_TYPE = free modeling\n", kModelTypeUnset,
         "WARNING: rivo.cfg: line 3: MODEL_TYPE 'free modeling' " + rivoscoreWords + "the model stays untyped\n"},
        // A type set before stays, and the warning says which.
        {&RivoProfile::strucscore(), "MODEL_TYPE = ALIGNMENT\nMODEL_TYPE = bogus\n", kAlignment,
         "WARNING: rivo.cfg: line 2: MODEL_TYPE 'bogus' " + strucscoreWords + "the model type stays 3\n"},
        // A value left empty is no value the program knows either; a key
        // without any '=' stays a line of no setting.
        {&RivoProfile::strucscore(), "MODEL_TYPE =\n", kModelTypeUnset,
         "WARNING: rivo.cfg: line 1: MODEL_TYPE '' " + strucscoreWords + "the model stays untyped\n"},
        {&RivoProfile::rivoscore(), "# x\n  MODEL_TYPE =   \n", kModelTypeUnset,
         "WARNING: rivo.cfg: line 2: MODEL_TYPE '' " + rivoscoreWords + "the model stays untyped\n"},
        {&RivoProfile::strucscore(), "MODEL_TYPE = FREE_MODELING\nMODEL_TYPE=\n", kFreeModeling,
         "WARNING: rivo.cfg: line 2: MODEL_TYPE '' " + strucscoreWords + "the model type stays 2\n"},
        {&RivoProfile::strucscore(), "MODEL_TYPE\n= FREE_MODELING\n= MODEL_TYPE\nForbidden Value =\n", kModelTypeUnset, ""},
    };
    for (const auto& c : cases) {
        RIVO model(*c.profile);
        std::istringstream in(c.text);
        CapturedStreams cap;
        model.readConfig(in, "rivo.cfg");
        EXPECT_EQ(model.model_type, c.modelType) << c.text;
        if (c.warning.empty()) {
            EXPECT_EQ(cap.err().find("WARNING"), std::string::npos) << cap.err();
        } else {
            EXPECT_CONTAINS(cap.err(), c.warning);
            EXPECT_EQ(testing_support::countOccurrences(cap.err(), "WARNING"), 1u);
        }
    }
}

// Both programs end to end: a configuration written with the other
// program's spelling scores as an untyped model (and says so), where the
// program's own spelling of a type would change the energy.
TEST(RivoConfigWarnings, ForeignModelTypeScoresAsUntyped) {
    const std::vector<Point> chain = compactChain(60, 7);
    const struct {
        const char* program;
        const char* foreign;
        std::vector<std::string> args;
    } programs[] = {
        {STRUCSCORE_BIN, "TEMPLATE_BASED", {"-e", "RIVO", "-A", "f.pretag", "d.pdb"}},
        {RIVOSCORE_BIN, "TEMPLATED_BASED", {"-A", "f.pretag", "-L", "list"}},
    };
    for (const auto& p : programs) {
        auto run = [&](const std::string& typeLine) {
            TempDir dir;
            writeConstantModelRun(dir, 60, typeLine);
            dir.write("d.pdb", pdbOf(chain));
            dir.write("list", "d.pdb\n");
            return testing_support::runProgram(p.program, p.args, dir.path());
        };
        const RunResult untyped = run("");
        const RunResult foreign = run(std::string("MODEL_TYPE = ") + p.foreign + "\n");
        const RunResult typed = run("MODEL_TYPE = FREE_MODELING\n");
        ASSERT_EQ(untyped.status, 0) << untyped.err;
        ASSERT_EQ(foreign.status, 0) << foreign.err;
        EXPECT_EQ(foreign.out, untyped.out) << p.program;
        EXPECT_NE(typed.out, untyped.out) << p.program;  // the type word matters
        EXPECT_CONTAINS(foreign.err, std::string("WARNING: ./config/rivo.cfg: line 2: MODEL_TYPE '") + p.foreign +
                                         "' is not one of ");
        EXPECT_EQ(untyped.err.find("WARNING: ./config/rivo.cfg"), std::string::npos);
    }
}

// cond_all_atomCa1 lines whose indexes lie outside the table, each skipped
// with a warning naming its line: each index one past either end (atom kind
// 5 of the second atom, stored, would land in the cell of the next residue
// type).
std::string outOfRangeLines() {
    auto f = [](int r, int t) { return 40.0 + r + t; };
    return condAllAtomLine(20, 2, 0, 0, f) + condAllAtomLine(0, 5, 0, 2, f) + condAllAtomLine(0, 2, -1, 2, f) +
           condAllAtomLine(0, 3, 0, -2, f) + condAllAtomLine(0, 1, 3, 5, f);
}

TEST(RivoConfigWarnings, CondAllAtomIndexOutOfRangeSkipsTheLine) {
    const std::string good = condTable();
    CondAllAtomTable plain, withBad;
    {
        std::istringstream in(good);
        CapturedStreams cap;
        readCondAllAtom(in, "config/cond_all_atomCa1", plain);
        EXPECT_EQ(cap.err(), "");
    }
    std::istringstream in(outOfRangeLines() + good);
    CapturedStreams cap;
    readCondAllAtom(in, "config/cond_all_atomCa1", withBad);
    for (int line = 1; line <= 5; ++line)
        EXPECT_CONTAINS(cap.err(), "WARNING: config/cond_all_atomCa1: line " + std::to_string(line) +
                                       ": index out of range");
    EXPECT_CONTAINS(cap.err(), "(residue types 0 to 19, atom kinds 0 to 4: 20 2 0 0); line skipped\n");
    EXPECT_CONTAINS(cap.err(), "(residue types 0 to 19, atom kinds 0 to 4: 0 1 3 5); line skipped\n");
    EXPECT_EQ(testing_support::countOccurrences(cap.err(), "\n"), 5u);
    // The good lines after them load: ALA O against CA holds 2 + t percent.
    for (int r = 0; r < 12; ++r)
        for (int t = 0; t < 26; ++t) {
            EXPECT_EQ(withBad.at(0, 2, 0, 0, r, t), (2.0 + t) / 100);
            EXPECT_EQ(withBad.at(0, 0, 0, 2, r, t), (2.0 + t) / 100);
        }
    // And nothing else was stored: the two tables agree cell for cell.
    std::size_t differing = 0;
    for (int a = 0; a < 20; ++a)
        for (int sa = 0; sa < 5; ++sa)
            for (int b = 0; b < 20; ++b)
                for (int sb = 0; sb < 5; ++sb)
                    for (int r = 0; r < 12; ++r)
                        for (int t = 0; t < 26; ++t)
                            differing += plain.at(a, sa, b, sb, r, t) != withBad.at(a, sa, b, sb, r, t);
    EXPECT_EQ(differing, 0u);
}

TEST(RivoConfigWarnings, CondAllAtomBadLineLeavesTheEnergyAsWithout) {
    const std::vector<Point> chain = compactChain(60, 8);
    auto run = [&](const std::string& cond) {
        TempDir dir;
        writeConstantModelRun(dir, 60, "MODEL_TYPE = FREE_MODELING\n", "C", 1.0, cond);
        dir.write("d.pdb", pdbOf(chain));
        return testing_support::runStrucscore({"-e", "RIVO", "-A", "f.pretag", "d.pdb"}, dir.path());
    };
    const RunResult without = run(condTable());
    const RunResult with = run(condTable() + outOfRangeLines());
    ASSERT_EQ(with.status, 0) << with.err;
    EXPECT_EQ(with.out, without.out);
    // The conditional sum took part: without the table the energy differs.
    EXPECT_NE(run("").out, without.out);
    EXPECT_CONTAINS(with.err, "WARNING: config/cond_all_atomCa1: line 4: index out of range");
    EXPECT_CONTAINS(with.err, "WARNING: config/cond_all_atomCa1: line 7: index out of range");
}

}  // namespace
