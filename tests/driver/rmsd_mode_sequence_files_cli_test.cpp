// -x 1 in the RMSD mode (-p tarqeRMSD -n native): the run writes sequence
// files, as -x 1 does in every mode, and no RMSD line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

using testing_support::pdbAtom;
using testing_support::readFile;
using testing_support::runStrucscore;
using testing_support::TempDir;

namespace {

struct Residue {
    const char* name;
    int number;
    std::vector<const char*> atoms;
    const char* record;
};

std::string decoy(const std::vector<Residue>& residues) {
    std::string text;
    int serial = 0;
    for (const Residue& residue : residues)
        for (const char* atom : residue.atoms) {
            ++serial;
            text += pdbAtom(serial, atom, residue.name, 'A', residue.number, 3.8 * residue.number + serial * 0.1,
                            (serial % 3) * 0.7, 0.2 * serial, ' ', residue.record);
        }
    return text + "END\n";
}

TEST(RmsdModeSequenceFiles, EachDecoyGetsItsSequenceFileAndNoRMSDLine) {
    TempDir dir;
    const std::vector<const char*> backbone = {"N", "CA", "C", "O"};
    // GLY ALA TRP, a histidine under its force-field name, a serine whose CA
    // the file lacks (still a residue of the chain), then a water.
    dir.write("a.pdb", decoy({{"GLY", 1, backbone, "ATOM"},
                              {"ALA", 2, backbone, "ATOM"},
                              {"TRP", 3, backbone, "ATOM"},
                              {"HIE", 4, backbone, "ATOM"},
                              {"SER", 5, {"N", "C", "O"}, "ATOM"},
                              {"HOH", 6, {"O"}, "HETATM"}}));
    // Numbered from 10, a CA trace.
    dir.write("b.pdb", decoy({{"PRO", 10, {"CA"}, "ATOM"},
                              {"ASP", 11, {"CA"}, "ATOM"},
                              {"GLU", 12, {"CA"}, "ATOM"},
                              {"CYS", 13, {"CA"}, "ATOM"}}));
    dir.write("native.pdb", readFile(dir.file("a.pdb")));
    dir.write("list", "a.pdb\nb.pdb\n");

    const auto r = runStrucscore({"-p", "tarqeRMSD", "-n", "native.pdb", "-x", "1", "-L", "list"}, dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(readFile(dir.file("a.pdb.seq")), ">a.pdb 5\nGAWHS\n") << r.err;
    EXPECT_EQ(readFile(dir.file("b.pdb.seq")), ">b.pdb 4\nPDEC\n") << r.err;
    // No RMSD line, nor any other line, on standard output.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.find("No RMSD"), std::string::npos) << r.err;
}

}  // namespace
