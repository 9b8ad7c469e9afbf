// strucscore's one-shot jobs of the RIVO model, end to end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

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

// ln of the sum of e^s over `scores`, added one score at a time, leaving
// out a score more than `cut` below the running sum: what a partition
// function that stops adding terms at a log difference of `cut` holds.
double logSumCutAt(const std::vector<double>& scores, double cut) {
    double z = scores[0];
    for (std::size_t k = 1; k < scores.size(); ++k) {
        const double hi = std::max(z, scores[k]), lo = std::min(z, scores[k]);
        z = hi - lo > cut ? hi : hi + std::log1p(std::exp(lo - hi));
    }
    return z;
}

TEST(RivoJobs, DistributionsHoldLabelsFarBelowTheBestToThePrintedDigit) {
    // Label scores falling by about 1.5 per label from the best: every
    // pair's probabilities depend on labels 5 to 16 log units below it,
    // whose terms change the printed digits of the best labels.
    ModelSizes s;
    std::vector<double> w = randomWeights(s, 31, 2.0);
    Lcg rng(5);
    for (int y = 0; y < s.labels; ++y) {
        w[static_cast<std::size_t>(y * s.gates)] = -3.0 * y + rng.next(-1, 1);
        w[static_cast<std::size_t>(y * s.gates + 1)] = rng.next(-4, 4);
    }
    // No weight on the feature that the first residue's cached part
    // borrows from the second residue: the naive evaluation has no cache.
    const int split = s.hw() + s.features() / 2 - 1;
    for (int h = 0; h < s.gates2; ++h) w[static_cast<std::size_t>(s.ifs() + h * s.features() + split - 1)] = 0.0;
    const int L = 9;
    const FeatureValue value = randomFeatures(3);
    const NaiveModel naive(s, w, L, value);
    RivoFiles files(s, w, L, value);

    // The fixture's reach: leaving out the terms 5 log units or more below
    // the running sum moves some printed value by more than its last digit.
    double cutShift = 0.0;
    for (int i = 0; i + 6 < L; ++i)
        for (int j = i + 6; j < L; ++j) {
            const std::vector<double> f = naive.scores(i, j), p = naive.probabilities(i, j);
            const double z5 = logSumCutAt(f, 5);
            for (int y = 0; y < s.labels; ++y)
                cutShift = std::max(cutShift, std::fabs(100 * std::exp(f[y] - z5) - 100 * p[y]));
        }
    ASSERT_GT(cutShift, 1e-3);

    struct Job {
        const char* label;
        const char* binary;
        std::vector<std::string> args;
    };
    const Job jobs[] = {
        {"strucscore -D", STRUCSCORE_BIN, {"-D", "f.pretag"}},
        {"rivoscore -F 11", RIVOSCORE_BIN, {"-d", "nowhere", "-L", "nolist", "-F", "11", "-A", "f.pretag"}},
    };
    for (const Job& job : jobs) {
        const RunResult r = testing_support::runProgram(job.binary, job.args, files.dir.path());
        ASSERT_EQ(r.status, 0) << job.label << "\n" << r.err;
        const std::vector<std::string> printed = testing_support::lines(r.out);
        ASSERT_EQ(printed.size(), 6u) << job.label << "\n" << r.out;  // (0,6) (0,7) (0,8) (1,7) (1,8) (2,8)
        std::size_t line = 0;
        for (int i = 0; i + 6 < L; ++i)
            for (int j = i + 6; j < L; ++j, ++line) {
                std::istringstream in(printed[line]);
                int a = -1, b = -1;
                in >> a >> b;
                EXPECT_EQ(a, i) << job.label << ": " << printed[line];
                EXPECT_EQ(b, j) << job.label << ": " << printed[line];
                const std::vector<double> p = naive.probabilities(i, j);
                for (int y = 0; y < s.labels; ++y) {
                    std::string token;
                    ASSERT_TRUE(in >> token) << job.label << ": " << printed[line];
                    // Four decimals, right to half their last digit.
                    EXPECT_EQ(token.size() - token.find('.'), 5u) << job.label << ": " << token;
                    EXPECT_NEAR(std::stod(token), 100 * p[static_cast<std::size_t>(y)], 0.5e-4 + 1e-9)
                        << job.label << ": pair " << i << " " << j << ", label " << y;
                }
            }
    }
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
