// seqfeat -M ... -C ...: per-centre lists from a Maxcluster score matrix.
#include <gtest/gtest.h>

#include <cstdio>

#include "feature_fixtures.h"
#include "test_support.h"

using testing_support::readFile;
using testing_support::RunResult;
using testing_support::TempDir;

namespace {

// "PDB  :" record: index in characters 8-13, name from 16 on.
std::string structure(int index, const std::string& name) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "PDB  :%8d  ", index);
    return buffer + name + "\n";
}

// "MS :  " record: indices in 5-10 and 12-17, score in 18-23.
std::string score(int first, int second, const char* value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "MS :%7d %6d%6s\n", first, second, value);
    return buffer;
}

class ClusterList : public ::testing::Test {
protected:
    RunResult run(const std::vector<std::string>& extra = {}) {
        return testing_support::runProgram(
            SEQFEAT_BIN, feature_fixtures::withOptions({"-d", "data", "-M", "matrix.out", "-C", "centres"}, extra),
            dir.path());
    }
    std::string list(int k) { return readFile(dir.file("res.L" + std::to_string(k))); }
    bool exists(int k) { return feature_fixtures::fileExists(dir.file("res.L" + std::to_string(k))); }

    TempDir dir;
};

TEST_F(ClusterList, OneListPerCentre) {
    dir.write("data/matrix.out",
              "Maxcluster matrix\n" + structure(1, "a.pdb") + structure(2, "b.pdb") + structure(3, "c.pdb  ") +
                  structure(12999, "d.pdb") +
                  score(2, 1, " 0.400") +     // equal to the cutoff: not listed
                  score(2, 3, " 0.401") +     // just above
                  score(2, 2, " 1.000") +     // the centre itself
                  score(12999, 2, " 0.900") + // only in the other order
                  score(2, 12999, "  0.25") + score(2, 12999, " 0.950") +  // the last record counts
                  "junk line\n" + score(1, 3, " 0.700") + score(3, 1, " 0.100"));
    // Lines of one character do not count; the file numbering follows the rest.
    dir.write("data/centres", "b.pdb\nx\nc.pdb  \nzzz.pdb\n");
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(list(1), "b.pdb 1\nc.pdb   0.401\nd.pdb 0.95\n");
    // (3, 1) = 0.1 was set by a record, so (1, 3) = 0.7 is not consulted;
    // (3, 2) was not, so (2, 3) stands in for it.
    EXPECT_EQ(list(2), "b.pdb 0.401\n");
    EXPECT_EQ(list(3), "");
    EXPECT_FALSE(exists(4));
    EXPECT_CONTAINS(r.err, "res.L1\nres.L2\nres.L3\n");
    EXPECT_CONTAINS(r.err, "Warning: no structure record names the centre zzz.pdb; res.L3 stays empty\n");
}

TEST_F(ClusterList, CutoffFromTheOptionAndScoresBeforeStructures) {
    // Score records ahead of the structure records that name the centre.
    dir.write("data/matrix.out", score(5, 6, " 0.300") + score(7, 5, " 0.200") + structure(5, "e") +
                                     structure(6, "f") + structure(7, "g"));
    dir.write("data/centres", "ee\n");
    dir.write("data/centres", "e\n");  // one character: no centre
    RunResult r = run({"-G", "0.1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(exists(1));
    dir.write("data/matrix.out", score(5, 6, " 0.300") + score(7, 5, " 0.200") + structure(5, "ee") +
                                     structure(6, "ff") + structure(7, "gg"));
    dir.write("data/centres", "ee\n");
    r = run({"-G", "0.25"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(list(1), "ff 0.3\n");
    r = run({"-G", "0.1"});
    EXPECT_EQ(list(1), "ff 0.3\ngg 0.2\n");
}

TEST_F(ClusterList, IndexOutsideTheMatrixStops) {
    const struct {
        std::string records;
        std::string message;
    } cases[] = {
        {score(13000, 1, " 0.500"), "ERROR: ScoreMatrix 13000 vs. 13000; 1 vs. 13000\n"},
        {score(1, -2, " 0.500"), "ERROR: ScoreMatrix 1 vs. 13000; -2 vs. 13000\n"},
        {structure(13000, "far"), "ERROR: ScoreMatrix 1 vs. 13000; 13000 vs. 13000\n"},
    };
    for (const auto& c : cases) {
        dir.write("data/matrix.out", structure(1, "aa") + c.records);
        dir.write("data/centres", "aa\n");
        RunResult r = run();
        EXPECT_EQ(r.status, 1) << c.records;
        EXPECT_CONTAINS(r.err, c.message);
    }
}

TEST_F(ClusterList, ShortRecordsAreSkippedWithAWarning) {
    dir.write("data/matrix.out", structure(1, "aa") + "PDB  :      2\n" + "MS :      1    1\n" + score(1, 1, " 0.900"));
    dir.write("data/centres", "aa\n");
    RunResult r = run();
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(list(1), "aa 0.9\n");
    EXPECT_CONTAINS(r.err, "Warning: data/matrix.out: line 2: record too short for its fields, skipped\n");
    EXPECT_CONTAINS(r.err, "Warning: data/matrix.out: line 3: record too short for its fields, skipped\n");
}

TEST_F(ClusterList, UnreadableInputsEndWithStatusOne) {
    dir.write("data/centres", "aa\n");
    RunResult r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "<d>model_dir=data/\n<M><C>Can't open file: data/matrix.out\n");
    std::remove(dir.file("data/centres").c_str());
    dir.write("data/matrix.out", structure(1, "aa"));
    r = run();
    EXPECT_EQ(r.status, 1);
    EXPECT_CONTAINS(r.err, "Can't open file: data/centres\n");
    EXPECT_FALSE(exists(1));
}

}  // namespace
