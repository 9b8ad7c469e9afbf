// strucscore with the BMK, TSP1, ESP and NewESP energies on a real
// structure, end to end; the energies under a rigid motion; and the BMK
// part of the combined energy.
#include <gtest/gtest.h>

#include <cmath>
#include <typeinfo>
#include <memory>
#include <sstream>

#include "bmk_scoring.h"
#include "completion.h"
#include "decoy_loop.h"
#include "driver_state.h"
#include "energy_names.h"
#include "esp_scoring.h"
#include "factory.h"
#include "hbond_fixtures.h"
#include "record_builders.h"
#include "new_esp_scoring.h"
#include "options.h"
#include "pdb_reader.h"
#include "test_support.h"
#include "tsp1_scoring.h"

using hbond_fixtures::WorkingDir;
using testing_support::CapturedStreams;
using testing_support::dataFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

// Uses the stream's default six significant digits, so an expected line matches the run's result
// line only when the in-process energy rounds to the same text.
std::string formatted(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

// bpti read and completed as the decoy loop does, in `dir`, with the
// secondary structure of bpti.horiz (confidence into mSSConfidenceSeq) and
// the profile of bpti.psp (into mPSPSeq).
class RealStructure : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the shared driver globals here and in TearDown, so side inputs read by one test
        // (settings, mSSConfidenceSeq, mPSPSeq) do not reach the next.
        resetDriverState();
        hbond_fixtures::writeEnergyConfigs(dir);
        dir.write("bpti.pdb", readFile(dataFile("bpti.pdb")));
        // Every read below uses a relative path, so the directory change must come first; `here`
        // restores the old directory when SetUp returns.
        WorkingDir here(dir.path());
        CapturedStreams quiet;
        readSSPrediction("bpti.horiz");
        readPSPFile("bpti.psp", mPSPSeq);
        ASSERT_EQ(GetConformation("bpti.pdb", residues), 1);
        // The prediction read above is taken from settings.ssPrediction, so the completion and
        // every later evaluate see the same secondary structure as a run given -s bpti.horiz.
        ss = settings.ssPrediction;
        AddHN2backbone(residues, "bpti", seq, ss, 0, nullptr);
    }
    void TearDown() override { resetDriverState(); }

    // The four terms initialised from the configuration files.
    std::vector<std::unique_ptr<ScoringFunction>> terms() {
        std::vector<std::unique_ptr<ScoringFunction>> all;
        WorkingDir here(dir.path());
        CapturedStreams quiet;
        // BMK takes the confidence sequence and NewESP the profile that SetUp read, so terms()
        // only gives meaningful terms after SetUp; the order fixes the indices 0 to 3 that the
        // tests use.
        all.emplace_back(new ScoringByBMKHBBond);
        all.back()->Init("./config/BMKhbond-B.cfg", mSSConfidenceSeq);
        all.emplace_back(new ScoringByTSP1);
        all.back()->Init("./config/tsp1-3A.cfg");
        all.emplace_back(new ScoringByESP);
        all.back()->Init("./config/esp_pkwel.par");
        all.emplace_back(new ScoringByNewESP);
        all.back()->Init("./config/new_esp.cfg", mPSPSeq);
        return all;
    }
    double evaluate(ScoringFunction& term, std::vector<RESIDUE> decoy) {
        // Working on copies keeps whatever evaluate does to its arguments away from the fixture's
        // seq, ss and residues, so repeated evaluations start from the same structure.
        std::string s = seq, structure = ss;
        return term.evaluate(s, structure, decoy, 0);
    }

    TempDir dir;
    std::vector<RESIDUE> residues;
    std::string seq, ss;
};

TEST_F(RealStructure, SideInputsReachTheTerms) {
    ASSERT_EQ(residues.size(), 58u);
    ASSERT_EQ(ss.substr(0, 8), "CHHHHHHC");
    // From writeEnergyConfigs: position 1 is H but 1 % 4 != 0, so its confidence is 8; position 4
    // is H and divisible by 4, so it gets 5.
    ASSERT_EQ(mSSConfidenceSeq[1], 8);
    ASSERT_EQ(mSSConfidenceSeq[4], 5);
    ASSERT_EQ(mPSPSeq.size(), 58u);
    EXPECT_EQ(mPSPSeq[3].substr(0, 8), "  11  14");  // positions 3: (21 + 3 c) % 50 - 10
}

// Each energy's result line equals the term evaluated in-process on the
// same completed structure (times 1.4 for BMK), and is not 0.
TEST_F(RealStructure, StrucscoreScoresEachEnergy) {
    const auto all = terms();
    struct Case {
        std::vector<std::string> args;
        std::size_t term;
        double weight;
    };
    const Case cases[] = {
        {{"-e", "bmk", "-s", "bpti.horiz", "bpti.pdb"}, 0, 1.4},
        {{"-e", "tsp", "bpti.pdb"}, 1, 1.0},
        {{"-e", "ESP", "bpti.pdb"}, 2, 1.0},
        {{"-e", "esp_new", "-P", "bpti.psp", "bpti.pdb"}, 3, 1.0},
    };
    for (const Case& c : cases) {
        // The term is evaluated in-process on the same completed structure, and the nonzero check
        // keeps a case from passing only because both sides print 0.
        const double e = evaluate(*all[c.term], residues);
        EXPECT_GT(std::fabs(e), 0.01) << c.args[1];
        RunResult r = runStrucscore(c.args, dir.path());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, "./bpti.pdb Energy= " + formatted(e * c.weight) + " \n") << c.args[1];
    }
}

TEST_F(RealStructure, NewEspWithoutAProfileScoresZeroAndWithoutAModelEndsTheRun) {
    RunResult r = runStrucscore({"-e", "esp_new", "bpti.pdb"}, dir.path());
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "./bpti.pdb Energy= 0 \n");

    TempDir empty;
    empty.write("bpti.pdb", readFile(dataFile("bpti.pdb")));
    RunResult missing = runStrucscore({"-e", "esp_new", "bpti.pdb"}, empty.path());
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("Cannot find the params file for NewESPEnergy: ./config/new_esp.cfg\n"),
              std::string::npos);

    // Five header lines, then a sixth with three numbers: the message counts the numbers actually
    // read and compares them with the fixed minimum of 4050, not with num_params.
    empty.write("config/new_esp.cfg", "num_params: 10\n\n\n\n\n1 2 3\n");
    RunResult shortModel = runStrucscore({"-e", "esp_new", "bpti.pdb"}, empty.path());
    EXPECT_EQ(shortModel.status, 1);
    EXPECT_EQ(shortModel.out, "");
    EXPECT_NE(shortModel.err.find("NewESP: ./config/new_esp.cfg: line 6: 3 parameters read (num_params: 10); the "
                                  "model needs at least 4050\n"),
              std::string::npos)
        << shortModel.err;
}

TEST_F(RealStructure, MissingConfigurationGivesZeroTotals) {
    TempDir empty;
    empty.write("bpti.pdb", readFile(dataFile("bpti.pdb")));
    // Unlike esp_new, these three energies keep running without their configuration files and only
    // add 0 to the total.
    for (const char* energy : {"bmk", "tsp", "esp"}) {
        RunResult r = runStrucscore({"-e", energy, "bpti.pdb"}, empty.path());
        EXPECT_EQ(r.status, 0) << energy;
        EXPECT_EQ(r.out, "./bpti.pdb Energy= 0 \n") << energy;
    }
}

TEST_F(RealStructure, EnergiesAreUnchangedByARigidMotion) {
    std::vector<RESIDUE> moved;
    {
        WorkingDir here(dir.path());
        CapturedStreams quiet;
        GetConformation("bpti.pdb", moved);
    }
    testing_support::moveRigidly(moved);
    // A motion of more than 1 A makes sure the comparison below is not between two copies of the
    // same coordinates.
    ASSERT_GT(std::fabs(moved[10].arrAtoms[0].x - residues[10].arrAtoms[0].x), 1.0);
    std::string movedSeq, movedSs = settings.ssPrediction;
    AddHN2backbone(moved, "moved", movedSeq, movedSs, 0, nullptr);
    for (const auto& term : terms()) {
        const double e1 = evaluate(*term, residues), e2 = evaluate(*term, moved);
        EXPECT_GT(std::fabs(e1), 0.01) << term->termName;
        // Six significant digits, the precision of the result line.
        const ScoringFunction& scored = *term;
        EXPECT_NEAR(e1, e2, 1e-6 * std::fabs(e1)) << typeid(scored).name();
    }
}

// A name outside the energy table registers BMK, DopeBeta and RIVO; with
// no DopeBeta configuration and RIVO standing in as a term that scores 0,
// the line's total is the BMK part, weighted 1.4.
TEST_F(RealStructure, CombinedEnergyLineCarriesItsBmkPart) {
    const double bmk = evaluate(*terms()[0], residues);
    ASSERT_GT(std::fabs(bmk), 0.01);
    overrideTermCreator(kRIVO, [] { return new ScoringFunction; });
    std::string out;
    {
        WorkingDir here(dir.path());
        settings.energyNumber = energyNumberOf("no-such-energy");
        settings.dir = ".";
        seqs = {"bpti.pdb"};
        CapturedStreams captured;
        registerEnergyTerms();
        runDecoyLoop(nullptr, nullptr, nullptr);
        out = captured.out();
    }
    // The overrides are cleared before the asserts below, so a failing ASSERT cannot return with
    // them still in place.
    clearTermCreatorOverrides();
    ASSERT_EQ(mScoringFunctionList.size(), 3u);
    EXPECT_EQ(mScoringFunctionList[0].second, kBMK);
    // The term list is global and is emptied here, so the next test starts without these three
    // terms.
    mScoringFunctionList.clear();
    EXPECT_EQ(out, "bpti.pdb Energy= " + formatted(1.4 * bmk) + " #3:58 \n");
}

}  // namespace
