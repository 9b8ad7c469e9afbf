// The per-pair backbone-atom cache of the pair energies: the values a
// table of 650 logarithms per residue pair would hold, read on demand.
#include <gtest/gtest.h>

#include <cmath>

#include "rivo_fixtures.h"

using namespace rivo_fixtures;

namespace {

class BackboneCacheTest : public ::testing::Test {
protected:
    BackboneCacheTest()
        : model(ModelSizes(), randomWeights(ModelSizes(), 9), 10, randomFeatures(4), RivoProfile::strucscore(),
                {{"config/cond_all_atomCa1",
                  // ALA (0) atom kinds 2 and 0 against TRP (17) kind 1, one
                  // line with a zero bin, and GLY-GLY.
                  condAllAtomLine(0, 2, 17, 1, [](int r, int c) { return c == 3 ? 0.0 : 1 + r + 0.5 * c; }) +
                      condAllAtomLine(0, 0, 17, 1, [](int r, int c) { return (r * 7 + c * 3) % 11; }) +
                      condAllAtomLine(7, 3, 7, 2, [](int r, int c) { return r == 4 ? 40.0 + c : 0.0; })}}) {
        model.predict(11);
    }

    // What the fill of one pair stores for kinds (a, b) in bin t.
    double expected(int i, int j, int typeI, int typeJ, int a, int b, int t) {
        const int p = model.seq().pair_index[i * 10 + j];
        double q = 0.0;
        for (int y = 0; y < 12; ++y)
            q += std::exp(model.seq().forward(y, p) - model.seq().logZ(p)) *
                 model.model.cond_all_atom.at(typeI, a, typeJ, b, y, t);
        return q > 0 ? std::log(q) : -10000;
    }

    LoadedModel model;
};

TEST_F(BackboneCacheTest, FilledPairReadsTheMarginalsOfItsLabels) {
    SEQUENCE& seq = model.seq();
    ASSERT_GE(seq.pair_index[1 * 10 + 8], 0);
    EXPECT_FALSE(seq.backboneFlag(1, 8));
    seq.fillBackboneCache(1, 8, 0, 17);
    int checked = 0;
    for (int a = 0; a < 5; ++a)
        for (int b = 0; b < 5; ++b)
            for (int t = 0; t < 26; ++t) {
                EXPECT_EQ(seq.condBackbone(a, b, t, 1, 8), expected(1, 8, 0, 17, a, b, t)) << a << b << " " << t;
                ++checked;
            }
    EXPECT_EQ(checked, 650);
    EXPECT_EQ(seq.condBackbone(2, 1, 3, 1, 8), -10000);  // the zero bin
    EXPECT_EQ(seq.condBackbone(3, 3, 0, 1, 8), -10000);  // no line: all zero
    // The other residue pair's order (from the table's second copy).
    seq.fillBackboneCache(0, 9, 17, 0);
    EXPECT_EQ(seq.condBackbone(1, 2, 5, 0, 9), expected(0, 9, 17, 0, 1, 2, 5));
    EXPECT_GT(seq.condBackbone(1, 2, 5, 0, 9), -10000);
}

TEST_F(BackboneCacheTest, ReverseOrderIsFlaggedButHoldsNothing) {
    SEQUENCE& seq = model.seq();
    seq.fillBackboneCache(1, 8, 0, 17);
    EXPECT_TRUE(seq.backboneFlag(1, 8));
    EXPECT_TRUE(seq.backboneFlag(8, 1));
    EXPECT_EQ(seq.condBackbone(2, 1, 5, 8, 1), 0.0);
    EXPECT_FALSE(seq.backboneFlag(0, 7));
    EXPECT_EQ(seq.condBackbone(2, 1, 5, 0, 7), 0.0);
    // The first fill's residue types stay: a later decoy's types change nothing.
    seq.fillBackboneCache(1, 8, 7, 7);
    seq.fillBackboneCache(1, 8, 0, 17);
    EXPECT_EQ(seq.condBackbone(2, 1, 5, 1, 8), expected(1, 8, 0, 17, 2, 1, 5));
}

TEST_F(BackboneCacheTest, UnknownResidueTypesAndIndexesOutsideRead) {
    SEQUENCE& seq = model.seq();
    seq.fillBackboneCache(2, 9, -1, 3);
    EXPECT_EQ(seq.condBackbone(0, 0, 0, 2, 9), -10000);
    EXPECT_EQ(seq.condBackbone(5, 0, 0, 2, 9), 0.0);
    EXPECT_EQ(seq.condBackbone(0, 0, 26, 2, 9), 0.0);
    EXPECT_EQ(seq.condBackbone(0, 0, 0, 10, 2), 0.0);
    EXPECT_FALSE(seq.backboneFlag(-1, 2));
    seq.fillBackboneCache(12, 1, 0, 0);  // outside the protein: ignored
}

}  // namespace
