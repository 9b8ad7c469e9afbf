// Binary trajectory frames read into a small molecule.
#include <iostream>
#include <sstream>

#include "dfire_text.h"
#include "fuzz_support.h"
#include "vund_molecule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::ostringstream sink;
    sink.str(std::string());
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    VundMolecule molecule;
    // This fixed two-residue structure gives every frame the same molecule to fill, and only the
    // frame bytes vary.
    std::istringstream pdb(
        "ATOM      1  N   GLY A   1       0.000   0.000   0.000\n"
        "ATOM      2  H   GLY A   1       0.000   0.000   0.000\n"
        "ATOM      3  CA  GLY A   1       1.000   0.000   0.000\n"
        "ATOM      4  N   ALA A   2       2.000   0.000   0.000\n");
    molecule.protein.rdpdb(pdb);
    std::istringstream in(fuzz_support::text(data, size));
    try {
        // At most 64 frames are read, which bounds the time an input takes. End or a DataError
        // stops the loop sooner.
        for (int frames = 0; frames < 64; ++frames)
            if (molecule.readTrajectoryFrame(in) == VundMolecule::Frame::End) break;
    } catch (const vund::DataError&) {
    }
    std::cerr.rdbuf(err);
    return 0;
}
