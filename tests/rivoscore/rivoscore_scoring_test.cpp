// rivoscore's result lines against energies summed independently, for an
// untyped and a typed model, and its factory.
#include <gtest/gtest.h>

#include <cstdio>

#include "../rivo/energy_fixtures.h"
#include "../rivo/local_fixtures.h"
#include "rivoscore.h"
#include "scoring_function.h"

using namespace energy_fixtures;
using testing_support::RunResult;
using testing_support::runProgram;

namespace {

// Builds the line rivoscore prints for a decoy, with the energy shown twice to three decimals. For
// example, resultLine("a.pdb", 1.23456) gives "a.pdb 0(RIVO):1.235 Energy= 1.235\n".
std::string resultLine(const std::string& name, double energy) {
    char text[128];
    std::snprintf(text, sizeof text, " 0(RIVO):%.3f Energy= %.3f\n", energy, energy);
    return name + text;
}

TEST(RivoscoreScoring, GoldenResultLines) {
    const std::vector<Point> a = compactChain(60, 7), b = compactChain(60, 8);
    // The same decoys are scored once without a model type and once with FREE_MODELING set in the
    // configuration.
    for (int modelType : {kModelTypeUnset, kFreeModeling}) {
        testing_support::TempDir dir;
        dir.write("config/rivo.cfg",
                  config("./config/model.dat", modelType == kFreeModeling ? "MODEL_TYPE = FREE_MODELING\n" : ""));
        // Constant weights with rising scores make the expected energies computable outside the
        // program. The cond table supplies the backbone-atom part used by the typed run.
        dir.write("config/model.dat", modelFile(ModelSizes(), constantScoreWeights(ModelSizes(), risingScores())));
        dir.write("config/cond_all_atomCa1", condTable());
        dir.write("f.pretag", featureFile(60, ModelSizes().perPosition, secondaryStructure("C")));
        dir.write("decoys/a.pdb", pdbOf(a));
        dir.write("decoys/b.pdb", pdbOf(b));
        // The empty line and the missing file add messages to standard error but no result lines,
        // so the output holds exactly two lines.
        dir.write("list", "a.pdb\n\nb.pdb\nmissing.pdb\n");
        RunResult r = runProgram(RIVOSCORE_BIN, {"-d", "decoys", "-L", "list", "-A", "f.pretag"}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        // Untyped: 0.075 x the pair sum (far pairs rescaled); typed: 0.2 x
        // that plus the backbone-atom part.
        auto energy = [&](const std::vector<Point>& chain) {
            const Expected e = expectedEnergy({&RivoProfile::rivoscore(), 60, modelType, "C"}, chain);
            return modelType == kModelTypeUnset ? 0.075 * e.pairSum : 0.2 * 0.075 * e.pairSum + 0.0015 * e.condSum;
        };
        // An exact comparison, so the independently summed energies must round to the same three
        // decimals the program prints.
        EXPECT_EQ(r.out, resultLine("a.pdb", energy(a)) + resultLine("b.pdb", energy(b))) << "model type " << modelType;
        EXPECT_NE(r.err.find("Protein file: \nERROR: decoys/: is a directory, not a decoy file\n"
                             "Empty Protein file: decoys/\n"),
                  std::string::npos);
        EXPECT_NE(r.err.find("Empty Protein file: missing.pdb\n"), std::string::npos);
        EXPECT_EQ(r.err.find("Confusion Matrix"), std::string::npos);
        // The " DPN energy=" line appears in standard error exactly when a model type is set.
        EXPECT_EQ(r.err.find(" DPN energy=") == std::string::npos, modelType == kModelTypeUnset);
        EXPECT_NE(r.err.find("\n4::::::::::::::::: 6 start=0;  end=60 structure length=60\n"), std::string::npos)
            << r.err;
    }
}

}  // namespace

namespace {

// Kind 2, which no path of the program asks for, registers a RIVO local
// term read from the "_local" companion of -A.
TEST(RivoscoreFactory, KindTwoIsTheRivoLocalTerm) {
    testing_support::TempDir dir;
    local_fixtures::writeLocalTermFiles(dir, local_fixtures::uniformModel(), 12);
    rivo_fixtures::WorkingDirectory cwd(dir.path());
    // setScoringFunction reads its file names from these globals, so they must be set before the
    // calls below.
    feature_f = "f.pretag";
    feature_f1 = "f.pretag_local";
    {
        testing_support::CapturedStreams cap;
        setScoringFunction(2);
        // Kind 3 registers no term, so the list must still hold one entry afterwards.
        setScoringFunction(3);  // nothing
        EXPECT_NE(cap.err().find("\n   Model file(./config/modelQVXo1SS.dat)\n"), std::string::npos);
        EXPECT_NE(cap.err().find("LoadSamplerData(f.pretag_local): 12\n"), std::string::npos);
    }
    // Exactly one entry, paired with kind 2, shows the second call added nothing.
    ASSERT_EQ(mScoringFunctionList.size(), 1u);
    EXPECT_EQ(mScoringFunctionList[0].second, 2);
    EXPECT_EQ(mScoringFunctionList[0].first->termName, "RIVOLocal");
    // The list and file names are globals, so they are emptied here to leave later tests starting
    // from nothing.
    mScoringFunctionList.clear();
    feature_f.clear();
    feature_f1.clear();
}

}  // namespace
