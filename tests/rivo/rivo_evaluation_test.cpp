// The RIVO term's energy of whole decoys against a model that predicts one
// known distribution for every pair, summed independently over the pairs:
// model types 0, 2 and 3, decoys of 44 residues or fewer (no backbone-atom
// part) and longer, and rivoscore's build.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <stdexcept>

#include "energy_fixtures.h"
#include "record_builders.h"
#include "scoring_by_rivo.h"
#include "sequence.h"

using namespace energy_fixtures;
using testing_support::CapturedStreams;

namespace {

class RivoEvaluation : public ::testing::TestWithParam<Scenario> {};

TEST_P(RivoEvaluation, EnergyIsTheSumOverThePairs) {
    const Scenario c = GetParam();
    const std::string type = c.modelType == kFreeModeling ? "MODEL_TYPE = FREE_MODELING\n"
                           : c.modelType == kAlignment    ? "MODEL_TYPE = ALIGNMENT\n"
                                                          : "";
    RivoFiles files(ModelSizes(), constantScoreWeights(ModelSizes(), risingScores()), c.length,
                    secondaryStructure(c.ss), type);
    files.dir.write("config/cond_all_atomCa1", condTable());
    ScoringByRIVO term(*c.profile);
    {
        WorkingDirectory cwd(files.dir.path());
        CapturedStreams cap;
        term.Init("./config/rivo.cfg", "f.pretag");
    }
    ASSERT_EQ(term.modelType, c.modelType);
    const std::vector<Point> ca = compactChain(c.length, 7);
    std::vector<RESIDUE> residues = decoyOf(ca);
    term.residueOutput = 1;
    term.startResidue = 1;
    CapturedStreams cap;
    const double energy = term.evaluate(residues, 0, -1);

    const Expected e = expectedEnergy(c, ca);
    const bool rivoscore = c.profile == &RivoProfile::rivoscore();
    const double P = e.pairSum * 0.075, G = e.condSum * 0.0015;
    const double expected = rivoscore && c.modelType == kModelTypeUnset ? P : 0.2 * P + G;
    // strucscore takes the radius from single-precision points: 1e-6 or so.
    EXPECT_NEAR(energy, expected, 1e-6 * (1 + std::fabs(expected)));
    EXPECT_NE(expected, 0.0);
    if (c.length > 44 && c.modelType == kModelTypeUnset && !rivoscore) {
        EXPECT_GT(std::fabs(e.condSum), 1.0);
    }
    for (int r = 0; r + 1 < c.length; ++r)
        EXPECT_NEAR(term.residueEnergies[static_cast<std::size_t>(r)], e.residueSums[static_cast<std::size_t>(r)], 1e-5)
            << "residue " << r;
    EXPECT_EQ(term.residueEnergies.back(), 0.0);  // the last residue starts no pair

    // Standard error: the header, the energy line and (strucscore) the
    // confusion matrix.
    const std::string header = rivoscore ? "4::::::::::::::::: 6 start=0;  end=" + std::to_string(c.length) + " structure length="
                                         : "4--10::::::::::::::::: 6 start=0;  end=" + std::to_string(c.length) + " structure length=";
    EXPECT_NE(cap.err().find(header + std::to_string(c.length) + "\n"), std::string::npos) << cap.err();
    char line[128];
    std::snprintf(line, sizeof line, " DPN energy=%.4f; energyB=%.4f\n", 0.2 * P, G);
    if (rivoscore && c.modelType == kModelTypeUnset) {
        EXPECT_EQ(cap.err().find(" DPN energy="), std::string::npos);
    } else if (!rivoscore) {
        EXPECT_NE(cap.err().find(line), std::string::npos) << line << cap.err();
    }
    EXPECT_EQ(cap.err().find("Confusion Matrix") != std::string::npos, !rivoscore);
    EXPECT_EQ(cap.out(), "");
    // Fixed notation with 3 decimals on standard output, at every evaluation.
    std::cout << std::setprecision(6) << std::defaultfloat;
    term.evaluate(residues, 0, -1);
    EXPECT_EQ(cap.out(), "");
    std::cout << 0.5;
    EXPECT_EQ(cap.out(), "0.500");
    std::cout << std::setprecision(6) << std::defaultfloat;
}

INSTANTIATE_TEST_SUITE_P(
    ModelTypesAndLengths, RivoEvaluation,
    ::testing::Values(Scenario{&RivoProfile::strucscore(), 40, kModelTypeUnset, "C"},
                      Scenario{&RivoProfile::strucscore(), 40, kFreeModeling, "C"},
                      // The backbone-atom sum from 45 residues on; the
                      // composition rules change at 44/45 (labels 1, 2),
                      // 45/46 (8, 9 and 11) and 49/50 (5 .. 7).
                      Scenario{&RivoProfile::strucscore(), 44, kModelTypeUnset, "C"},
                      Scenario{&RivoProfile::strucscore(), 45, kModelTypeUnset, "C"},
                      Scenario{&RivoProfile::strucscore(), 44, kFreeModeling, "C"},
                      Scenario{&RivoProfile::strucscore(), 45, kFreeModeling, "C"},
                      Scenario{&RivoProfile::strucscore(), 46, kFreeModeling, "C"},
                      Scenario{&RivoProfile::strucscore(), 49, kFreeModeling, "C"},
                      Scenario{&RivoProfile::strucscore(), 50, kFreeModeling, "C"},
                      Scenario{&RivoProfile::rivoscore(), 44, kFreeModeling, "C"},
                      Scenario{&RivoProfile::rivoscore(), 45, kFreeModeling, "C"},
                      Scenario{&RivoProfile::strucscore(), 60, kModelTypeUnset, "C"},
                      Scenario{&RivoProfile::strucscore(), 60, kFreeModeling, "C"},
                      Scenario{&RivoProfile::strucscore(), 60, kAlignment, "HHHHHHHCCCEEEEE"},
                      Scenario{&RivoProfile::rivoscore(), 60, kModelTypeUnset, "C"},
                      Scenario{&RivoProfile::rivoscore(), 60, kFreeModeling, "C"}));

TEST(RivoEvaluationEdges, OneResidueAndPlaceholders) {
    RivoFiles files(ModelSizes(), constantScoreWeights(ModelSizes(), risingScores()), 30, secondaryStructure("C"));
    ScoringByRIVO term;
    // Standard error as a run starts (tests before may have left it fixed).
    std::cerr << std::defaultfloat << std::setprecision(6);
    {
        WorkingDirectory cwd(files.dir.path());
        CapturedStreams cap;
        term.Init("./config/rivo.cfg", "f.pretag");
    }
    // A decoy numbered from 3 with a gap: its residues are looked up by
    // their place, as the prediction lists them, with nothing to warn of.
    std::vector<RESIDUE> residues = decoyOf(compactChain(30, 3));
    residues[0] = RESIDUE();
    residues[1] = RESIDUE();
    residues[15] = RESIDUE();
    int seq = 0;
    for (RESIDUE& r : residues)
        if (!r.name.empty()) r.seq = seq++;
    CapturedStreams cap;
    const double e = term.evaluate(residues, 0, -1);
    EXPECT_TRUE(std::isfinite(e));
    EXPECT_EQ(testing_support::countOccurrences(cap.err(), "WARNING"), 0u) << cap.err();
    // The prediction left the placeholders out of the pair list.
    EXPECT_EQ(term.rivo.sequence->pair_index[0 * 30 + 20], -1);
    EXPECT_EQ(term.rivo.sequence->pair_index[15 * 30 + 29], -1);

    // One residue: no pair, both energies 0, printed as they are when the
    // decoy is scored alone: the 4 decimals that the decoy before set on
    // filling its backbone caches do not carry over.
    std::vector<RESIDUE> one(residues.begin() + 2, residues.begin() + 3);
    CapturedStreams cap2;
    EXPECT_EQ(term.evaluate(one, 0, -1), 0.0);
    EXPECT_NE(cap2.err().find(" DPN energy=0; energyB=0\n\nConfusion Matrix: "), std::string::npos) << cap2.err();
}

}  // namespace

namespace {

// Sub-functions 9 and 10 print per pair on standard output: 9 the scaled
// energy, 10 the energy over 4 .. 28 A with the best distance.
TEST(RivoEvaluationReports, PairLinesOfSubFunctionsNineAndTen) {
    RivoFiles files(ModelSizes(), constantScoreWeights(ModelSizes(), risingScores()), 20, secondaryStructure("C"));
    const std::vector<Point> ca = compactChain(20, 5);
    std::vector<RESIDUE> residues = decoyOf(ca);
    const std::vector<double> p = softmax(risingScores());
    // Pair (0, 6): separation 6, the band table of short proteins.
    auto energy = [&](double d) {
        const int y = distanceLabelOf(d);
        return std::min(-std::log(p[y]) + bandLogReference(20, 6, y), 2.0);
    };
    for (int sub : {9, 10}) {
        ScoringByRIVO term;
        term.subFunction = sub;
        {
            WorkingDirectory cwd(files.dir.path());
            CapturedStreams cap;
            term.Init("./config/rivo.cfg", "f.pretag");
        }
        CapturedStreams cap;
        const double e = term.evaluate(residues, 0, -1);
        const std::string out = cap.out();
        // One line per pair 6 or more apart: 15 * 14 / 2 = 105.
        EXPECT_EQ(testing_support::countOccurrences(out, "\n"), 105u) << sub;
        const std::string first = out.substr(0, out.find('\n') + 1);
        const double d06 = dist(ca[0], ca[6]);
        char expected[1024];
        if (sub == 9) {
            std::snprintf(expected, sizeof expected, "0 6 %.3f\n", energy(d06) * 0.075);
            EXPECT_EQ(first, expected);
            EXPECT_NE(e, 0.0);  // 0.075 x the pair sum, nothing more
        } else {
            std::string items;
            double best = 0, lowest = 100;
            for (int x = 4; x <= 28; ++x) {
                if (x == 8 || x == 15 || x == 25) items += "*";
                std::snprintf(expected, sizeof expected, "%5.3f ", energy(x) * 0.075);
                items += expected;
                if (energy(x) < lowest) lowest = energy(x), best = x + 0.5;
            }
            std::snprintf(expected, sizeof expected, "ALA CA ALA CA 0 6 %.3f %.3f ", d06, best);
            EXPECT_EQ(first, expected + items + "\n");
        }
    }
}

}  // namespace
