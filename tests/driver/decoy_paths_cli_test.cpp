// Where strucscore reads a decoy from, and how its result line names it.
// An absolute name is read and named as given, on the command line and in
// a -L list (put after "./" and "/" like a relative one, it would be "Can
// not find protein file .//.//data/model.pdb"), while relative names keep
// their form.
#include <gtest/gtest.h>

#include <string>

#include "test_support.h"

using testing_support::kThreeAlaRampEnergy;
using testing_support::RunResult;
using testing_support::runStrucscore;
using testing_support::TempDir;
using testing_support::threeAlaDecoy;
using testing_support::threeAlaRampTable;

namespace {

TEST(DecoyPaths, AbsoluteNamesAreReadAndNamedAsGivenRelativeOnesAsBefore) {
    TempDir work, elsewhere;
    work.write("config/dope.par", threeAlaRampTable());
    work.write("here.pdb", threeAlaDecoy());
    work.write("decoys/listed.pdb", threeAlaDecoy());
    const std::string absolute = elsewhere.write("model.pdb", threeAlaDecoy());
    ASSERT_EQ(absolute[0], '/');
    work.write("relative.list", "here.pdb\n");
    work.write("absolute.list", absolute + "\nhere.pdb\n");
    work.write("in_dir.list", "listed.pdb\n" + absolute + "\n");
    const std::string energy = std::string(" Energy= ") + kThreeAlaRampEnergy + " \n";
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{absolute}, absolute + energy},
        {{"here.pdb"}, "./here.pdb" + energy},
        {{"-L", "absolute.list"}, absolute + energy + "here.pdb" + energy},
        {{"-L", "relative.list"}, "here.pdb" + energy},
        // Relative list names are read under -d's directory, absolute ones
        // wherever they name.
        {{"-d", "decoys", "-L", "in_dir.list"}, "listed.pdb" + energy + absolute + energy},
    };
    for (const auto& c : cases) {
        std::string label;
        for (const std::string& a : c.args) label += a + " ";
        const RunResult r = runStrucscore(c.args, work.path());
        EXPECT_EQ(r.status, 0) << label << r.err;
        EXPECT_EQ(r.out, c.out) << label << r.err;
        EXPECT_EQ(r.err.find("Can not find"), std::string::npos) << label << r.err;
        EXPECT_EQ(r.err.find("Empty Protein file"), std::string::npos) << label << r.err;
    }
    // A missing absolute decoy is named as given.
    const RunResult missing = runStrucscore({elsewhere.file("none.pdb")}, work.path());
    EXPECT_EQ(missing.status, 0);
    EXPECT_EQ(missing.out, "");
    EXPECT_NE(missing.err.find("Can not find protein file " + elsewhere.file("none.pdb") + "\nEmpty Protein file: " +
                               elsewhere.file("none.pdb") + "\n"),
              std::string::npos)
        << missing.err;
}

}  // namespace
