// Decoding of label scores into one label per pair (MAP) and the reports
// of the prediction's sub-functions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "rivo_fixtures.h"
#include "rivo_model.h"
#include "sequence.h"
#include "test_support.h"

using namespace rivo_fixtures;
using testing_support::CapturedStreams;

namespace {

// A sequence whose label scores are set by hand, pair by pair.
class HandScores {
public:
    explicit HandScores(int pairs) {
        model.num_labels = 12;
        seq.reset(new SEQUENCE(4, &model, " d#"));
        // A list of the first `pairs` ordered pairs of the four residues.
        for (int i = 0, k = 0; i < 4 && k < pairs; ++i)
            for (int j = 0; j < 4 && k < pairs; ++j)
                if (i != j) {
                    seq->pair_first.push_back(i);
                    seq->pair_second.push_back(j);
                    ++k;
                }
        seq->len_contact = pairs;
        seq->pred_label.assign(static_cast<std::size_t>(pairs), 0);
        seq->contact_flag.assign(static_cast<std::size_t>(pairs), 0);
        for (int k = 0; k < pairs; ++k) set(k, std::vector<double>(12, -5.0));
    }
    void set(int k, const std::vector<double>& f) { seq->setPairScores(k, f); }
    int map(int pass, int quota, int quota2 = -1) {
        CapturedStreams cap;
        int found = seq->MAP(pass, quota, quota2);
        err = cap.err();
        return found;
    }
    RIVO model;
    std::unique_ptr<SEQUENCE> seq;
    std::string err;
};

std::vector<double> scores(std::initializer_list<std::pair<int, double>> set, double rest = -5.0) {
    std::vector<double> f(12, rest);
    for (const auto& entry : set) f[entry.first] = entry.second;
    return f;
}

TEST(RivoDecoding, BestLabelAndContactFlag) {
    struct Case {
        std::vector<double> f;
        int pass, label, flag;
    };
    const double ln4 = std::log(4.0);
    const Case cases[] = {
        // Ties keep the lower label; with two slots (1 and 2) no label 0.
        {scores({{0, 1}, {1, 3}, {2, 3}, {3, 0}}), 0, 1, 1},
        {scores({{0, 1}, {1, 3}, {2, 3}, {3, 0}}), 1, 1, 1},
        // Label 0 second best: kept only when the pass looks at two labels.
        {scores({{0, 2.5}, {1, 3}, {5, 0}}), 0, 1, 1},
        {scores({{0, 2.5}, {1, 3}, {5, 0}}), 1, 0, 1},
        // Four near labels, each a quarter of the best label's mass: the
        // near mass equals the best score, so the pair is a contact.
        {scores({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, ln4}}, -10), 0, 5, 1},
        {scores({{0, 0}, {1, 0}, {2, 0}, {3, 0}, {5, ln4 + 1e-9}}, -10), 0, 5, 0},
        {scores({{11, 4}}), 0, 11, 0},
        {std::vector<double>(12, 0.0), 0, 0, 1},
    };
    for (const Case& c : cases) {
        HandScores hand(1);
        hand.set(0, c.f);
        hand.map(c.pass, 1);
        EXPECT_EQ(hand.seq->pred_label[0], c.label) << "pass " << c.pass << " f1=" << c.f[1] << " f5=" << c.f[5];
        EXPECT_EQ(hand.seq->contact_flag[0], c.flag) << "f5=" << c.f[5];
    }
}

TEST(RivoDecoding, ReportLineAndReturnedContacts) {
    HandScores hand(4);
    hand.set(0, scores({{0, 2}}));
    hand.set(1, scores({{0, 3}}));
    hand.set(2, scores({{11, 1}}));
    hand.set(3, scores({{7, 1}}));
    EXPECT_EQ(hand.map(0, 5), 2);
    // Counts of labels 0 .. 10, then the number of flagged contacts.
    EXPECT_EQ(hand.err,
              " ** ** Found 2 contacts, need 5 and 1 noncontacts, needed -1. ** ** Others:2, 0, 0, 0, 0, 0, 0, 1, 0, 0, "
              "0, 2\n");
    EXPECT_EQ(hand.seq->label_histogram[11], 1);
    EXPECT_EQ(hand.seq->label_histogram[12], 2);
}

TEST(RivoDecoding, ContactQuotaKeepsTheBestLabelZeroScores) {
    // Contacts met in decreasing pair order with label-0 scores 5, 7, 7, 1.
    const double label0[4] = {1, 7, 7, 5};  // pairs 0 .. 3
    for (int quota : {2, 1}) {
        HandScores hand(4);
        for (int k = 0; k < 4; ++k) hand.set(k, scores({{0, label0[k]}}));
        EXPECT_EQ(hand.map(0, quota), quota);
        if (quota == 2) {
            EXPECT_EQ(hand.seq->pred_label, (std::vector<int>{1, 0, 0, 1}));
        } else {
            // Equal scores: the later contact (pair 1, met after pair 2) wins.
            EXPECT_EQ(hand.seq->pred_label, (std::vector<int>{1, 0, 1, 1}));
        }
    }
}

TEST(RivoDecoding, FarQuotaKeepsTheBestFarScores) {
    HandScores hand(3);
    hand.set(0, scores({{11, 2}}));
    hand.set(1, scores({{11, 4}}));
    hand.set(2, scores({{11, 3}}));
    hand.map(0, 10, 2);
    EXPECT_EQ(hand.seq->pred_label, (std::vector<int>{-1, 11, 11}));
}

ModelSizes smallModel() { return ModelSizes(); }

TEST(RivoDecoding, SubFunctionsOutsideTheTable) {
    const ModelSizes s = smallModel();
    const std::vector<double> zero(static_cast<std::size_t>(s.weightCount()), 0.0);
    for (int sub : {12, -1}) {
        LoadedModel strucscore(s, zero, 8, randomFeatures(1));
        EXPECT_EQ(strucscore.predict(sub), "");
        EXPECT_EQ(strucscore.err, "");
        EXPECT_EQ(strucscore.seq().len_contact, 64);  // no pair list was built

        LoadedModel rivoscore(s, zero, 8, randomFeatures(1), RivoProfile::rivoscore());
        EXPECT_EQ(rivoscore.predict(sub), "");
        EXPECT_EQ(rivoscore.seq().len_contact, 3);  // separation 6: (0,6) (0,7) (1,7)
        EXPECT_EQ(rivoscore.seq().decodedLabel(7, 1), 0);
        EXPECT_NE(rivoscore.err.find("  --------- Got len_contact=3; num_labels=12\n"), std::string::npos);
        EXPECT_NE(rivoscore.err.find(" computing gates for item 0 / 3\n"), std::string::npos);
    }
}

TEST(RivoDecoding, ScoringPredictionPairsStartAtSeparation12) {
    const ModelSizes s = smallModel();
    LoadedModel m(s, randomWeights(s, 3), 20, randomFeatures(2));
    m.predict(4);
    ASSERT_EQ(m.seq().len_contact, 8 * 9 / 2);
    for (int k = 0; k < m.seq().len_contact; ++k) EXPECT_GE(m.seq().pair_second[k] - m.seq().pair_first[k], 12);
    // Both orders of a pair carry its decoded label.
    for (int k = 0; k < m.seq().len_contact; ++k) {
        const int a = m.seq().pair_first[k], b = m.seq().pair_second[k];
        EXPECT_EQ(m.seq().decodedLabel(a, b), m.seq().pred_label[k]);
        EXPECT_EQ(m.seq().decodedLabel(b, a), m.seq().pred_label[k]);
    }
}

TEST(RivoDecoding, RangeCorrectionBeforeTheContactNumberReport) {
    const ModelSizes s = smallModel();
    LoadedModel m(s, std::vector<double>(static_cast<std::size_t>(s.weightCount()), 0.0), 8, randomFeatures(1));
    m.model.range_start = -5;
    m.model.range_end = 0;
    m.predict(5);
    EXPECT_EQ(m.model.range_start, 1);
    EXPECT_EQ(m.model.range_end, 8);
}

TEST(RivoDecoding, ContactNumberReportCountsFlaggedAndNearPairs) {
    const ModelSizes s = smallModel();
    LoadedModel m(s, std::vector<double>(static_cast<std::size_t>(s.weightCount()), 0.0), 8, randomFeatures(1));
    m.predict(5);
    // All labels tie: every pair is label 0 and flagged, so the first count
    // of a residue is its number of pairs: (0,6) (0,7) (1,7).
    const std::string report = m.err.substr(m.err.find("\n>Prediction"));
    EXPECT_EQ(report,
              "\n>Prediction of Contact Number  T1# (length of sequence=8)\n>residueNo\t<8A\t<14A\n"
              ">        1        2        0\n>        2        1        0\n>        3        0        0\n"
              ">        4        0        0\n>        5        0        0\n>        6        0        0\n"
              ">        7        1        0\n>        8        2        0\n");
}

TEST(RivoDecoding, ContactMapShows99BelowSixApart) {
    const ModelSizes s = smallModel();
    LoadedModel m(s, std::vector<double>(static_cast<std::size_t>(s.weightCount()), 0.0), 8, randomFeatures(1));
    m.predict(7);
    const std::string map = m.err.substr(m.err.find("\n>Prediction"));
    std::string expected = "\n>Prediction of ContactMap  T1# (length of sequence=8)\n";
    for (int i = 0; i < 7; ++i) {
        char row[8];
        std::snprintf(row, sizeof row, ">%3d", i);
        expected += row;
        for (int j = 0; j < 8; ++j) expected += j >= i + 6 ? "    0" : "   99";
        expected += "\n";
    }
    EXPECT_EQ(map, expected);
}

TEST(RivoDecoding, ContactNumbersPerResidue) {
    const ModelSizes s = smallModel();
    LoadedModel uniform(s, std::vector<double>(static_cast<std::size_t>(s.weightCount()), 0.0), 8,
                        randomFeatures(1));
    const std::string out = uniform.predict(6);
    // Label 0 on a side counts 11; a side without a label below 7 counts 4.
    EXPECT_EQ(out,
              "\n>Prediction of Contact Number  T1# (length of sequence=8:1-8)\n>residueNo\t<8A\n"
              ">        1       15\n>        2       15\n>        3        8\n>        4        8\n"
              ">        5        8\n>        6        8\n>        7       15\n>        8       15\n");
    EXPECT_NE(uniform.err.find(" ===== 0 :: (6,11)=\n ===== 1 :: (7,11)=\n ===== 2 :: \n"), std::string::npos)
        << uniform.err;
    EXPECT_NE(uniform.err.find(" ===== 7 :: (0,11)-\n"), std::string::npos);

    // Output weights favouring the far label: no side has a label below 7.
    std::vector<double> far(static_cast<std::size_t>(s.weightCount()), 0.0);
    for (int g = 0; g < s.gates; ++g) far[11 * s.gates + g] = 1.0;
    LoadedModel distant(s, far, 8, randomFeatures(1));
    const std::string farOut = distant.predict(6);
    for (int r = 1; r <= 8; ++r) {
        char line[32];
        std::snprintf(line, sizeof line, ">%9d%9d\n", r, 8);
        EXPECT_NE(farOut.find(line), std::string::npos) << farOut;
    }
}

}  // namespace

namespace {

// The decoding by its rules, from the model's label scores: the pass + 1
// best labels of each pair (ties to the lower label), label 0 when among
// them, then the contact quota (best label-0 scores, ties to the later
// pair) and the far quota (best far scores).
std::vector<int> decodeByRules(SEQUENCE& seq, int pass, int quota, int quota2, int* found) {
    const int n = seq.len_contact;
    std::vector<int> label(static_cast<std::size_t>(n));
    std::vector<int> contacts, far;
    for (int k = 0; k < n; ++k) {
        std::vector<int> order(12);
        for (int y = 0; y < 12; ++y) order[y] = y;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return seq.forward(a, k) > seq.forward(b, k); });
        int y = order[0];
        for (int s = 1; s <= pass; ++s)
            if (order[s] == 0) y = 0;
        label[k] = y;
        if (y == 0) contacts.push_back(k);
        if (y == 11) far.push_back(k);
    }
    auto keep = [&](std::vector<int> pairs, int slots, int row, int demoted, int kept) {
        std::stable_sort(pairs.begin(), pairs.end(), [&](int a, int b) {
            return seq.forward(row, a) != seq.forward(row, b) ? seq.forward(row, a) > seq.forward(row, b) : a > b;
        });
        for (std::size_t r = 0; r < pairs.size(); ++r) label[pairs[r]] = static_cast<int>(r) < slots ? kept : demoted;
    };
    *found = static_cast<int>(contacts.size());
    if (quota < *found) {
        keep(contacts, quota, 0, 1, 0);
        *found = quota;
    }
    if (quota2 > 0) keep(far, quota2, 11, -1, 11);
    return label;
}

TEST(RivoDecoding, QuotaDecodingsOfUnequalScores) {
    ModelSizes s;
    s.gates = 4;
    const int L = 30;
    // Output weights raised for label 0 and the far label, so that the
    // contact quota (sub-functions 0, 1) or the far quota (7) has pairs to
    // drop.
    struct Case {
        int subFunction, passes, quota, quota2;
        double contactBias, farBias;
    };
    const Case cases[] = {{0, 2, L / 5, -1, 3.0, 1.2}, {1, 2, L / 10, -1, 3.0, 1.2}, {7, 1, L, L * L / 5, 1.0, 3.0}};
    for (const Case& c : cases) {
        std::vector<double> w = randomWeights(s, 31, 2.0);
        for (int g = 0; g < s.gates; ++g) {
            w[0 * s.gates + g] += c.contactBias;
            w[11 * s.gates + g] += c.farBias;
        }
        LoadedModel m(s, w, L, randomFeatures(8));
        m.predict(c.subFunction);
        SEQUENCE& seq = m.seq();
        std::vector<int> expected;
        int found = 0;
        for (int pass = 0; pass < c.passes; ++pass) {
            expected = decodeByRules(seq, pass, c.quota, c.quota2, &found);
            if (found >= c.quota) break;
        }
        EXPECT_EQ(seq.pred_label, expected) << "sub-function " << c.subFunction;
        // The scores are unequal enough to reach the quotas.
        const long demoted = std::count(expected.begin(), expected.end(), c.subFunction == 7 ? -1 : 1);
        EXPECT_GT(demoted, 0) << "sub-function " << c.subFunction;
        for (int k = 0; k < seq.len_contact; ++k) {
            const int y = expected[static_cast<std::size_t>(k)];
            const int shown = c.subFunction == 7 && y > 0 && y < 10 ? 2 : y;
            EXPECT_EQ(seq.decodedLabel(seq.pair_first[k], seq.pair_second[k]), shown) << k;
        }
    }
}

}  // namespace
