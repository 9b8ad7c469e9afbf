// rivoscore reads a decoy in the prediction-server format (header records,
// `MODEL  1`, a second model after the first) as the first model's ATOM
// records alone, not as an empty file.
#include <gtest/gtest.h>

#include "server_decoys.h"
#include "test_support.h"

using testing_support::blocksByDecoy;
using testing_support::exampleFile;
using testing_support::RunResult;
using testing_support::runProgram;
using testing_support::TempDir;
using testing_support::writeServerDecoys;

namespace {

TEST(RivoscoreServerModels, TheFirstModelScoresAsThePlainFile) {
    TempDir dir;
    dir.copy(exampleFile("config"), "config");
    writeServerDecoys(dir);
    dir.write("decoys.list", "plain.pdb\nserver1.pdb\nserver2.pdb\nother.pdb\n");
    const RunResult r = runProgram(RIVOSCORE_BIN, {"-A", "config/rivo-demo.pretag", "-L", "decoys.list"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    EXPECT_EQ(r.err.find("Empty Protein file"), std::string::npos) << r.err.substr(0, 2000);
    const std::vector<std::string> parts =
        blocksByDecoy(r.out, {"plain.pdb", "server1.pdb", "server2.pdb", "other.pdb"});
    ASSERT_NE(parts[0].find("Energy= "), std::string::npos) << r.out;
    EXPECT_EQ(parts[1], parts[0]);
    EXPECT_EQ(parts[2], parts[0]);
    EXPECT_NE(parts[3], parts[0]);
}

}  // namespace
