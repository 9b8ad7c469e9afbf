// Secondary-structure elements of a protein.
#include <gtest/gtest.h>

#include <sstream>

#include "constraints.h"
#include "test_support.h"

using testing_support::CapturedStreams;

namespace {

// Bundles the built Constraints with the text that getSecondaryStructure wrote to the given
// stream.
struct Built {
    Constraints c;
    std::string log;
};

Built build(const std::vector<int>& labels) {
    Built b;
    std::ostringstream log;
    b.c.getSecondaryStructure(static_cast<int>(labels.size()), labels.data(), &log);
    b.log = log.str();
    return b;
}

TEST(Constraints, ElementsOfLabelRuns) {
    struct Case {
        std::vector<int> labels;
        std::vector<int> elements;
        std::vector<std::pair<int, int>> helices, strands;
        std::string log;
    };
    // Labels 0, 1 and 2 show as C, H and B in the log. Coil positions get -1, strands are numbered
    // from 0 and helices from 100, and the log prints each position as its number and letter with
    // a colon, then a newline, even for an empty chain.
    const Case cases[] = {
        {{0, 1, 1, 0, 2, 2}, {-1, 100, 100, -1, 0, 0}, {{1, 2}}, {{4, 5}}, "-1C:100H:100H:-1C:0B:0B:\n"},
        // Elements may touch without a coil position between them.
        {{1, 1, 2, 2, 1}, {100, 100, 0, 0, 101}, {{0, 1}, {4, 4}}, {{2, 3}}, "100H:100H:0B:0B:101H:\n"},
        // A chain ending inside an element closes it at the last position.
        {{0, 2, 2, 2}, {-1, 0, 0, 0}, {}, {{1, 3}}, "-1C:0B:0B:0B:\n"},
        {{0, 0, 0}, {-1, -1, -1}, {}, {}, "-1C:-1C:-1C:\n"},
        {{}, {}, {}, {}, "\n"},
    };
    for (const Case& k : cases) {
        Built b = build(k.labels);
        EXPECT_EQ(b.c.elementOf, k.elements);
        ASSERT_EQ(b.c.helices.size(), k.helices.size());
        for (std::size_t n = 0; n < k.helices.size(); ++n) {
            EXPECT_EQ(b.c.helices[n].start, k.helices[n].first);
            EXPECT_EQ(b.c.helices[n].end, k.helices[n].second);
        }
        ASSERT_EQ(b.c.strands.size(), k.strands.size());
        for (std::size_t n = 0; n < k.strands.size(); ++n) {
            EXPECT_EQ(b.c.strands[n].start, k.strands[n].first);
            EXPECT_EQ(b.c.strands[n].end, k.strands[n].second);
        }
        EXPECT_EQ(b.log, k.log);
    }
}

// Any index outside the chain gives -100, including on a Constraints that was never built.
TEST(Constraints, ElementNumberOutsideTheChainIsMinus100) {
    Constraints fresh;
    EXPECT_EQ(fresh.getSSIdx(0), -100);
    Built b = build({1, 1, 0});
    EXPECT_EQ(b.c.getSSIdx(-1), -100);
    EXPECT_EQ(b.c.getSSIdx(3), -100);
    EXPECT_EQ(b.c.getSSIdx(1), 100);
    EXPECT_EQ(b.c.getSSIdx(2), -1);
}

TEST(Constraints, ManyStrandsMeetTheHelixNumbers) {
    std::vector<int> labels;
    // With 101 strands, each label 2 followed by a coil, strand 100 sits at position 200, and the
    // helix at position 202 is also numbered 100: the two numbering ranges meet there.
    for (int s = 0; s < 101; ++s) labels.insert(labels.end(), {2, 0});
    labels.push_back(1);
    Built b = build(labels);
    EXPECT_EQ(b.c.getSSIdx(200), 100);             // strand 100
    EXPECT_EQ(b.c.getSSIdx(202), 100);             // the first helix
}

TEST(Constraints, GenerateLaysOutColumnsAndPrintsTheSystem) {
    std::vector<int> labels(20, 0);
    labels[3] = labels[4] = 1;
    labels[10] = labels[11] = 2;
    Constraints c;
    CapturedStreams cap;
    c.generateConstraints(20, labels.data(), "sys");
    EXPECT_EQ(c.systemName, "sys");
    // 20 positions give 20 * 19 / 2 = 190 pairs.
    EXPECT_EQ(c.pairCount, 190);
    EXPECT_EQ(c.strandPairEnd, 191);   // m = 2: one strand pair
    EXPECT_EQ(c.columnCount, 193);
    EXPECT_EQ(Constraints::pairColumn(20, 0, 1), 1);
    // Pair columns count from 1, so position 0's pairs fill columns 1 to 19, and (1, 2) comes next
    // at 20.
    EXPECT_EQ(Constraints::pairColumn(20, 1, 2), 20);  // after the 19 pairs of position 0
    EXPECT_EQ(cap.out(), "20 3 0 1 1\n");
    EXPECT_EQ(cap.err(), "Constraints--generateConstraints\n");
}

TEST(Constraints, PrintWritesOneLinePerCoefficient) {
    Constraints c;
    Constraint row;
    row.coefficients = {{0, 1.0}, {4, -1.5}};
    c.rows.push_back(row);
    std::ostringstream out;
    c.print(out, 5, 2, 1, 0);
    // The head line puts 1 between the third and last arguments. Each coefficient line gives the
    // row as 1, the column plus one (0 becomes 1, 4 becomes 5) and the value.
    EXPECT_EQ(out.str(), "5 2 1 1 0\n1 1 1\n1 5 -1.5\n");
}

}  // namespace
