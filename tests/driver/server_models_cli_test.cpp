// Decoys as prediction servers and assessment exercises distribute them: a
// PFRMAT/TARGET/AUTHOR/METHOD/REMARK header, `MODEL  1` (the serial outside
// the columns BALL reads it from), PARENT, the ATOM records, TER and END.
// Each reads as its first model's ATOM records alone do, under every
// energy, in rivoscore and as a native (not as an empty one, "Empty
// Protein file"): the same result lines as the plain file, also when a
// second, different model follows.
#include <gtest/gtest.h>

#include "server_decoys.h"
#include "test_support.h"

using testing_support::blocksByDecoy;
using testing_support::exampleFile;
using testing_support::readFile;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::writeServerDecoys;

namespace {

class ServerModels : public ::testing::Test {
protected:
    void SetUp() override {
        dir.copy(exampleFile("config"), "config");
        writeServerDecoys(dir);
        dir.write("decoys.list", "plain.pdb\nserver1.pdb\nserver2.pdb\nother.pdb\n");
    }
    TempDir dir;
};

TEST_F(ServerModels, EveryEnergyScoresTheFirstModelAsThePlainFile) {
    for (const char* energy :
         {"dope", "dope-back", "bmk", "tsp", "esp", "dopebeta", "dopeX", "tarqe_short13", "tarqe_short14",
          "tarqe_short15", "tarqe_stiff", "tarqe_hb", "tarqe_distmap", "tarqe_pair", "tarqe_burial", "tarqe_electro",
          "tarqe_profile", "tarqe_cocn", "tarqe_contact", "dDFIRE", "dopePW", "esp_new", "dopePW_RAMA", "RIVO",
          "RIVOLocal", "combined"}) {
        SCOPED_TRACE(energy);
        // The demonstration tables with every side input; per-residue tables on.
        const RunResult r = runStrucscore({"-e", energy, "-s", "config/demo.horiz", "-P", "config/demo.psp", "-A",
                                           "config/rivo-demo.pretag", "-l", "1", "-L", "decoys.list"},
                                          dir.path());
        ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
        EXPECT_EQ(r.err.find("Empty Protein file"), std::string::npos) << r.err.substr(0, 2000);
        const std::vector<std::string> parts =
            blocksByDecoy(r.out, {"plain.pdb", "server1.pdb", "server2.pdb", "other.pdb"});
        ASSERT_NE(parts[0].find("Energy= "), std::string::npos) << r.out.substr(0, 2000);
        EXPECT_EQ(parts[1], parts[0]);
        EXPECT_EQ(parts[2], parts[0]);
        EXPECT_NE(parts[3].find("Energy= "), std::string::npos) << r.out.substr(0, 2000);
    }
}

TEST_F(ServerModels, TheModesThatReadPdbFilesReadTheFirstModel) {
    // A native given in the server format: the same RMSD lines.
    const RunResult plainNative =
        runStrucscore({"-p", "tarqeRMSD", "-n", "plain.pdb", "-L", "decoys.list"}, dir.path());
    const RunResult serverNative =
        runStrucscore({"-p", "tarqeRMSD", "-n", "server2.pdb", "-L", "decoys.list"}, dir.path());
    ASSERT_EQ(plainNative.status, 0) << plainNative.err;
    EXPECT_FALSE(plainNative.out.empty());
    EXPECT_EQ(serverNative.out, plainNative.out);

    // The distance matrix: the three files hold one structure (other.pdb
    // has fewer residues, so its distance to them is not 0).
    ASSERT_EQ(runStrucscore({"-M", "1", "-o", "mx.dat", "-L", "decoys.list"}, dir.path()).status, 0);
    const std::string matrix = readFile(dir.file("mx.dat"));
    for (const char* pair : {"DIST :      1      2     0.0000\n", "DIST :      1      3     0.0000\n",
                             "DIST :      2      3     0.0000\n"})
        EXPECT_NE(matrix.find(pair), std::string::npos) << pair << matrix;
    EXPECT_EQ(matrix.find("DIST :      1      4     0.0000\n"), std::string::npos) << matrix;

    // The CA traces of -Z: three equal blocks (59 lines each) before other's.
    ASSERT_EQ(runStrucscore({"-Z", "traces.txt", "-L", "decoys.list"}, dir.path()).status, 0);
    const std::vector<std::string> traceLines = testing_support::lines(readFile(dir.file("traces.txt")));
    ASSERT_GE(traceLines.size(), 3u * 59u);
    for (std::size_t k = 0; k < 59; ++k) {
        EXPECT_EQ(traceLines[59 + k], traceLines[k]) << "line " << k;
        EXPECT_EQ(traceLines[118 + k], traceLines[k]) << "line " << k;
    }

    // The sequence files of -x: a header line naming the decoy, then its
    // sequence, bpti's 58 letters.
    ASSERT_EQ(runStrucscore({"-x", "1", "-L", "decoys.list"}, dir.path()).status, 0);
    const std::string bpti = "RPDFCLEPPYTGPCKARIIRYFYNAKAGLCQTFVYGGCRAKRNNFKSAEDCMRTCGGA";
    for (const char* name : {"plain.pdb", "server1.pdb", "server2.pdb"})
        EXPECT_EQ(readFile(dir.file(std::string(name) + ".seq")), ">" + std::string(name) + " 58\n" + bpti + "\n");
}

}  // namespace
