// strucscore's one-shot jobs of the RIVO model, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "rivo_fixtures.h"

using namespace rivo_fixtures;
using testing_support::RunResult;
using testing_support::runStrucscore;

namespace {

// The distribution report a naive evaluation of the model gives.
std::string naiveDistribution(const NaiveModel& naive, int minSep) {
    std::string text;
    const int L = naive.length();
    for (int i = 0; i + minSep < L; ++i)
        for (int j = i + minSep; j < L; ++j) {
            text += std::to_string(i) + " " + std::to_string(j) + " ";
            for (double p : naive.probabilities(i, j)) {
                char value[32];
                std::snprintf(value, sizeof value, "%.4f ", 100 * p);
                text += value;
            }
            text += "\n";
        }
    return text;
}


TEST(RivoJobs, DistanceDistributionsOnStandardOutput) {
    ModelSizes s;
    s.window = 5;
    std::vector<double> w = randomWeights(s, 21, 2.0);
    const int split = s.hw() + s.features() / 2 - 1;
    for (int h = 0; h < s.gates2; ++h) w[s.ifs() + h * s.features() + split - 1] = 0.0;
    const FeatureValue value = randomFeatures(8);
    RivoFiles files(s, w, 11, value);
    files.dir.write("t.tgt", "SEQRES sequence = ACD\n");
    RunResult r = runStrucscore({"-T", "t.tgt", "-D", "f.pretag"}, files.dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, naiveDistribution(NaiveModel(s, w, 11, value), 6));
    EXPECT_EQ(r.err.find("<T><D>" + std::string(41, '!') + "\nprotein: './' sub-Function=11\n"), 0u) << r.err;
    EXPECT_NE(r.err.find("\nSEQRES sequence=ACD\n"), std::string::npos);
    EXPECT_EQ(r.err.find("Protein file"), std::string::npos);  // no decoy is read
}

TEST(RivoJobs, ContactNumbersOnStandardError) {
    ModelSizes s;
    RivoFiles files(s, std::vector<double>(static_cast<std::size_t>(s.weightCount()), 0.0), 8, randomFeatures(1));
    RunResult r = runStrucscore({"-B", "f.pretag", "ignored.pdb"}, files.dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    ASSERT_NE(r.err.find("\n>Prediction"), std::string::npos) << r.err;
    // Every label ties, so every pair (0,6) (0,7) (1,7) is a flagged contact.
    EXPECT_EQ(r.err.substr(r.err.find("\n>Prediction")),
              "\n>Prediction of Contact Number  T1# (length of sequence=8)\n>residueNo\t<8A\t<14A\n"
              ">        1        2        0\n>        2        1        0\n>        3        0        0\n"
              ">        4        0        0\n>        5        0        0\n>        6        0        0\n"
              ">        7        1        0\n>        8        2        0\n");
    EXPECT_EQ(r.err.find("<B>"), 0u);
    EXPECT_EQ(r.err.find("protein:"), std::string::npos);  // the job ends the run as -B is parsed
}

}  // namespace

namespace {

TEST(RivoJobs, ContactNumbersOfEveryResidueOfALongProtein) {
    // Every label ties (all weights 0): each pair 6 or more apart is a
    // flagged contact, so a residue's first count is its number of such
    // pairs, residues past 900 included.
    ModelSizes s;
    const int L = 905;
    RivoFiles files(s, std::vector<double>(static_cast<std::size_t>(s.weightCount()), 0.0), L, randomFeatures(1));
    RunResult r = runStrucscore({"-B", "f.pretag"}, files.dir.path());
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    for (int residue : {1, 7, 450, 899, 900, 901, 904, 905}) {
        const int p = residue - 1;
        const int pairs = std::max(p - 5, 0) + std::max(L - p - 6, 0);
        char line[40];
        std::snprintf(line, sizeof line, "\n>%9d%9d%9d\n", residue, pairs, 0);
        EXPECT_NE(r.err.find(line), std::string::npos) << "residue " << residue;
    }
}

}  // namespace
