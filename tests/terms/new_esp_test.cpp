// The NewESP model and term on a tiny model whose class probabilities are
// worked out again in the test, and the configuration file's failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "exit_request.h"
#include "hbond_fixtures.h"
#include "new_esp_scoring.h"
#include "test_support.h"

using hbond_fixtures::caOnly;
using hbond_fixtures::kGateWeights;
using hbond_fixtures::kStateWeights;
using hbond_fixtures::ModelText;
using hbond_fixtures::profileLines;
using hbond_fixtures::profileValue;
using hbond_fixtures::numbers;
using hbond_fixtures::repeated;
using testing_support::CapturedStreams;
using testing_support::TempDir;

namespace {

double sigmoid(double v) { return 1.0 / (1.0 + std::exp(-v)); }

// The energy of class s at profile position i and size bin b, worked out
// from the model's definition above, against a reference probability.
double expectedEnergy(int i, int b, int s, double reference = 0.05) {
    // Gate inputs follow tinyModel: profile percentages become fractions, the size feature is b /
    // 100 with weight 50, and gates 2 and 3 read positions i - 2 and i + 2; the other 26 gates
    // weigh 0 in every class and drop out.
    const double h0 = sigmoid(profileValue(i, 0) / 100.0), h1 = sigmoid(b / 100.0 * 50.0),
                 h2 = sigmoid(profileValue(i - 2, 3) / 100.0), h3 = sigmoid(-profileValue(i + 2, 19) / 100.0);
    double sum = 0.0;
    for (int t = 0; t < 20; ++t) sum += std::exp(0.1 * t * h0 - 0.05 * t * h1 + 0.02 * t * h2 - 0.03 * t * h3);
    const double p = std::exp(0.1 * s * h0 - 0.05 * s * h1 + 0.02 * s * h2 - 0.03 * s * h3) / sum;
    // -ln(p / reference) is positive when the class probability falls below its reference and
    // negative above it.
    return -std::log(p / reference);
}

class NewESP : public ::testing::Test {
protected:
    void init(const ModelText& model, int profileLength = 12) {
        lines = profileLines(profileLength);
        CapturedStreams captured;
        // Init must return 1; what it writes to stderr, including the profile-length line, is kept
        // in err for the tests that check messages.
        EXPECT_EQ(term.Init(dir.write("new_esp.cfg", model.text()), lines), 1);
        err = captured.err();
    }
    TempDir dir;
    ScoringByNewESP term;
    std::vector<std::string> lines;
    std::string err;
};

TEST_F(NewESP, EnergyIsMinusLogOfTheClassProbabilityOverItsReference) {
    init(ModelText());
    EXPECT_EQ(term.termName, "ESP_NEW");
    EXPECT_EQ(err, "psp file has totally lines of 12\n");
    struct Case {
        int position;
        double radius;
        int count;
    };
    // Radius 9.0 to 35.99 gives bins 0 to 26; count c > 1 class c - 1 (19 from 20 on).
    const Case cases[] = {{2, 9.0, 2}, {5, 17.5, 7}, {9, 35.99, 20}, {6, 20.0, 40}, {7, 12.3, 13}};
    for (const Case& c : cases) {
        // For example, radius 17.5 truncates to 17, giving bin 8; count 7 gives class 6, and count
        // 40 is capped at class 19.
        const int b = static_cast<int>(c.radius) - 9;
        const int s = c.count >= 20 ? 19 : c.count - 1;
        EXPECT_NEAR(term.model.Energy(c.position, c.radius, c.count), expectedEnergy(c.position, b, s), 1e-12)
            << c.position << " " << c.radius << " " << c.count;
    }
}

TEST_F(NewESP, ClassesOfNeighbourCounts) {
    const std::pair<int, int> cases[] = {{-3, 0}, {0, 0}, {1, 0}, {2, 1}, {7, 6}, {20, 19}, {21, 19}, {40, 19}};
    for (const auto& c : cases) EXPECT_EQ(NewESPEnergy::getbin(c.first), c.second) << c.first;
    init(ModelText());
    // getbin maps counts 0 and 1 to class 0, yet the energy is 0 rather than class 0's -ln(p /
    // 0.05), so counts below 2 are not scored.
    EXPECT_EQ(term.model.Energy(5, 20.0, 0), 0.0);
    EXPECT_EQ(term.model.Energy(5, 20.0, 1), 0.0);
    EXPECT_EQ(term.model.Energy(5, 20.0, 21), term.model.Energy(5, 20.0, 40));
}

TEST_F(NewESP, SizesWithoutAReferenceBinScoreZero) {
    init(ModelText());
    for (double radius : {0.0, 8.99, 36.0, 36.9, 37.0, 80.0, std::nan("")})
        EXPECT_EQ(term.model.Energy(5, radius, 7), 0.0) << radius;
    // 35.9 still truncates to 35, bin 26, so only radii from 36 up lose their bin.
    EXPECT_NE(term.model.Energy(5, 35.9, 7), 0.0);
}

TEST_F(NewESP, OnlyPositionsWithAFullProfileWindowAreScored) {
    init(ModelText(), 12);
    // With 12 profile lines a position needs i - 2 >= 0 and i + 2 <= 11, so only positions 2 to 9
    // are scored; ComputeProb returns -1 for the others.
    for (int position : {-1, 0, 1, 10, 11, 12, 40}) {
        EXPECT_EQ(term.model.Energy(position, 20.0, 7), 0.0) << position;
        EXPECT_EQ(term.model.ComputeProb(position, 0.11, 6), -1.0) << position;
    }
    EXPECT_NE(term.model.Energy(9, 20.0, 7), 0.0);
    // A full window needs five profile lines, so with 0, 3 or 4 lines no position is scored.
    for (int length : {0, 3, 4}) {
        init(ModelText(), length);
        for (int position = 0; position < 8; ++position) EXPECT_EQ(term.model.Energy(position, 20.0, 7), 0.0);
    }
}

// The header's shape keys fix the shape whatever value they carry.
TEST_F(NewESP, HeaderKeysSetTheFixedShape) {
    ModelText model;
    model.header = "num_params: 4050\nnum_gates: 12\nwindow_size: 3\ndim_features: 7\nother: 2\n";
    init(model);
    EXPECT_EQ(term.model.numParams, 4050);
    EXPECT_EQ(term.model.numGates, 30);
    EXPECT_EQ(term.model.windowSize, 1);
    EXPECT_EQ(term.model.dimFeatures, 101);
    // The energy equals the default model's, so the other values in the header change nothing in
    // how the model scores.
    EXPECT_NEAR(term.model.Energy(5, 17.5, 7), expectedEnergy(5, 8, 6), 1e-12);
}

TEST_F(NewESP, EnergyMayBeNegativeAndNonPositiveReferencesScoreZero) {
    ModelText model;
    // Class 6: 0.001 in bin 8 (p well above it: negative energy), 0 in bin
    // 9, -1 in bin 10.
    model.reference = [](int s, int b) { return s == 6 && b >= 8 && b <= 10 ? (b == 8 ? 0.001 : 9.0 - b) : 0.05; };
    init(model);
    EXPECT_EQ(err, "psp file has totally lines of 12\nNewESP: " + dir.file("new_esp.cfg") +
                       ": line 12: reference probabilities of class 6 are not positive in size bins 9 10; those "
                       "residues score 0\n");
    EXPECT_LT(term.model.Energy(5, 17.5, 7), 0.0);
    EXPECT_NEAR(term.model.Energy(5, 17.5, 7), expectedEnergy(5, 8, 6, 0.001), 1e-12);
    // Bins 9 and 10 of class 6 have references 0 and -1 and score 0; count 8 (class 7) in bin 10
    // keeps its positive reference.
    EXPECT_EQ(term.model.Energy(5, 18.5, 7), 0.0);
    EXPECT_EQ(term.model.Energy(5, 19.5, 7), 0.0);
    EXPECT_NE(term.model.Energy(5, 19.5, 8), 0.0);
}

// Class weights of 1000 s would overflow exp() in a plain softmax; class
// 19 then takes all the probability: -ln(1 / 0.05).
TEST_F(NewESP, LargeClassScoresDoNotOverflow) {
    ModelText model;
    for (int s = 0; s < 20; ++s) model.params[kStateWeights + s * 30 + 0] = 1000.0 * s;
    init(model);
    // Count 25 is class 19, whose score is about 1000 x h0 above class 18's, so p rounds to 1 and
    // the energy is -ln(1 / 0.05).
    EXPECT_NEAR(term.model.Energy(5, 17.5, 25), -std::log(20.0), 1e-9);
}

// CA atoms 3.8 A apart on a line: radius of gyration sqrt(3.8^2 x 81 x 80
// / 12 / 72) = 10.4 A (bin 1); entries two apart are neighbours (7.6 A),
// three apart are not, so every scored entry counts 2 (class 1).
std::vector<RESIDUE> line(int n) {
    std::vector<RESIDUE> residues;
    for (int k = 0; k < n; ++k) residues.push_back(caOnly("ALA", 10.0 + 3.8 * k, 1.0, 2.0));
    return residues;
}

TEST_F(NewESP, DecoyEnergySumsEntriesTwoToNMinusThree) {
    init(ModelText(), 12);
    std::vector<RESIDUE> residues = line(9);
    double expected = 0.0;
    // Nine entries are scored from 2 to n - 3 = 6, each in radius bin 1 with count 2, which is
    // class 1.
    for (int i = 2; i <= 6; ++i) expected += expectedEnergy(i, 1, 1);
    std::string seq, ss;
    EXPECT_NEAR(term.evaluate(seq, ss, residues, 0), expected, 1e-12);
    EXPECT_NEAR(term.evaluate(residues, 0, 0), expected, 1e-12);
    // Without residueOutput no per-residue entries are kept.
    EXPECT_TRUE(term.residueEnergies.empty());
    // Entry 0 a placeholder: no neighbour of entry 2 (count 1, class 0)
    // and out of the radius, now that of eight CA atoms: sqrt(3.8^2 x 64 x
    // 63 / 12 / 56) = 9.3 A (bin 0).
    residues[0] = RESIDUE();
    // Entry 2 now has count 1, which scores 0, so the sum starts at entry 3.
    expected = 0.0;
    for (int i = 3; i <= 6; ++i) expected += expectedEnergy(i, 0, 1);
    EXPECT_NEAR(term.evaluate(residues, 0, 0), expected, 1e-12);
}

TEST_F(NewESP, PerResidueEntriesStartFromZeroForEveryDecoy) {
    init(ModelText(), 12);
    // Turns on the per-residue entries, which are then sized to the decoy.
    term.residueOutput = 1;
    std::vector<RESIDUE> nine = line(9);
    term.evaluate(nine, 0, 0);
    ASSERT_EQ(term.residueEnergies.size(), 9u);
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(term.residueEnergies[i], i >= 2 && i <= 6 ? expectedEnergy(i, 1, 1) : 0.0, 1e-12) << i;
    // Entry 5 of a six-entry decoy is not scored: it must not keep the value above.
    std::vector<RESIDUE> six = line(6);
    six[3] = RESIDUE();  // a gap: skipped, no neighbour
    term.evaluate(six, 0, 0);
    ASSERT_EQ(term.residueEnergies.size(), 6u);
    for (int i : {0, 1, 3, 4, 5}) EXPECT_EQ(term.residueEnergies[i], 0.0) << i;
}

TEST_F(NewESP, WithoutAProfileEveryResidueScoresZero) {
    init(ModelText(), 0);
    EXPECT_EQ(err, "psp file has totally lines of 0\n");
    std::vector<RESIDUE> residues = line(9);
    EXPECT_EQ(term.evaluate(residues, 0, 0), 0.0);
}

TEST_F(NewESP, ShortProfileLinesCountTheMissingNumbersAsZero) {
    ModelText model;
    std::vector<std::string> profile = profileLines(12);
    profile[5] = "";  // position 5: column 0 reads 0 instead of 25
    CapturedStreams captured;
    term.Init(dir.write("new_esp.cfg", model.text()), profile);
    EXPECT_NE(captured.err().find("NewESP: profile line 6 has 0 of 20 numbers; the missing ones count as 0\n"),
              std::string::npos);
    // Bin 8 gives the size gate 8 / 100 x 50 = 4, and the empty line gives column 0 of position 5
    // the value 0, so h0 is sigmoid(0).
    const double h0 = sigmoid(0.0), h1 = sigmoid(8 * 0.5), h2 = sigmoid(profileValue(3, 3) / 100.0),
                 h3 = sigmoid(-profileValue(7, 19) / 100.0);
    double sum = 0.0;
    for (int t = 0; t < 20; ++t) sum += std::exp(t * (0.1 * h0 - 0.05 * h1 + 0.02 * h2 - 0.03 * h3));
    const double p = std::exp(6 * (0.1 * h0 - 0.05 * h1 + 0.02 * h2 - 0.03 * h3)) / sum;
    EXPECT_NEAR(term.model.Energy(5, 17.5, 7), -std::log(p / 0.05), 1e-12);
}

// Parameter lines far longer than any fixed buffer read whole.
TEST_F(NewESP, LongParameterLinesAreReadWhole) {
    ModelText model;
    std::string text = model.text();
    // The parameter line starts right after the "note: 1" line, the fifth header line, so the
    // spaces go before its first number.
    const std::size_t line6 = text.find('\n', text.find("note: 1")) + 1;
    text.insert(line6, std::string(200000, ' '));
    CapturedStreams quiet;
    lines = profileLines(12);
    term.Init(dir.write("new_esp.cfg", text), lines);
    EXPECT_NEAR(term.model.Energy(5, 17.5, 7), expectedEnergy(5, 8, 6), 1e-12);
}

// Each case: the file, the line and message the run ends with (status 1).
TEST(NewESPConfig, IncompleteModelsEndTheRun) {
    struct Case {
        std::function<std::string(ModelText&)> text;
        std::string message;
    };
    const Case cases[] = {
        {[](ModelText& m) {
             // One number fewer than the fixed minimum.
             m.count = 4049;
             return m.text();
         },
         "line 6: 4049 parameters read (num_params: 4050); the model needs at least 4050"},
        {[](ModelText& m) {
             // The line still holds 4050 numbers, but only 4000 are reported read, so the reader
             // takes at most num_params numbers.
             m.header = "num_params: 4000\n\n\n\n\n";
             return m.text();
         },
         "line 6: 4000 parameters read (num_params: 4000); the model needs at least 4050"},
        {[](ModelText& m) {
             // Without a num_params key nothing is read from the parameter line.
             m.header = "num_gates: 30\n\n\n\n\n";
             return m.text();
         },
         "line 6: 0 parameters read (num_params: 0); the model needs at least 4050"},
        {[](ModelText& m) { return m.header; }, "line 6: no parameter line; the model needs at least 4050 parameters"},
        {[](ModelText&) { return std::string("num_params: 4050\n"); },
         "line 6: no parameter line; the model needs at least 4050 parameters"},
        {[](ModelText& m) {
             m.referenceRows = 18;
             return m.text();
         },
         "line 25: missing the reference probabilities of class 19"},
        {[](ModelText& m) {
             m.referenceRows = 4;
             return m.text() + "5 " + repeated(26, 0.05) + "\n";
         },
         "line 11: class 5 has 26 of 27 reference probabilities"},
        {[](ModelText& m) {
             m.referenceRows = 0;
             return m.text() + "x " + repeated(27, 0.05) + "\n";
         },
         "line 7: class 1 has 0 of 27 reference probabilities"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        ModelText model;
        const std::string path = dir.write("new_esp.cfg", c.text(model));
        std::vector<std::string> profile = profileLines(8);
        ScoringByNewESP term;
        CapturedStreams captured;
        int status = -1;
        // Init ends the run by throwing ExitRequest with the status instead of exiting, so the
        // test can read the status; -1 remains if nothing is thrown.
        try {
            term.Init(path, profile);
        } catch (const ExitRequest& request) {
            status = request.status;
        }
        EXPECT_EQ(status, 1) << c.message;
        EXPECT_NE(captured.err().find("NewESP: " + path + ": " + c.message + "\n"), std::string::npos)
            << captured.err();
        // Nothing is scored from a half-read model.
        EXPECT_EQ(term.model.Energy(4, 20.0, 7), 0.0);
    }
}

TEST(NewESPConfig, MissingFileEndsTheRun) {
    ScoringByNewESP term;
    std::vector<std::string> profile;
    CapturedStreams captured;
    int status = -1;
    try {
        term.Init("no/such/new_esp.cfg", profile);
    } catch (const ExitRequest& request) {
        status = request.status;
    }
    EXPECT_EQ(status, 1);
    // The message is the only output, and nothing else is written to stderr before the run ends.
    EXPECT_EQ(captured.err(), "Cannot find the params file for NewESPEnergy: no/such/new_esp.cfg\n");
}

}  // namespace
