// Structure files of the molecule model: symmetry records, atom records,
// writing them back, internal coordinates, the checks, and the energy.
#include <iostream>
#include <memory>
#include <sstream>

#include "ddfire.h"
#include "fuzz_support.h"
#include "vund_molecule.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static dDFIRE* potential = new dDFIRE;
    static std::ostringstream sink;
    sink.str(std::string());
    std::streambuf* err = std::cerr.rdbuf(sink.rdbuf());
    std::streambuf* out = std::cout.rdbuf(sink.rdbuf());
    auto molecule = std::make_unique<VundMolecule>();
    std::istringstream in(fuzz_support::text(data, size));
    molecule->initReplica(in);
    molecule->protein.rdpdb(in);
    VundProtein& p = molecule->protein;
    if (p.recordAtoms.size() > size) __builtin_trap();  // one entry per record at most
    std::ostringstream written;
    p.wrpdb(written);
    p.initneib();
    for (int i = 0; i < p.atomCount; ++i) p.initAtomint(i);
    for (int i = 0; i < p.atomCount; ++i) p.calAtomzcrd(i);
    p.iscomplete();
    if (p.residueCount > 0) p.calResclash(0);
    potential->CalcEnergy(std::move(molecule), 0);
    std::cerr.rdbuf(err);
    std::cout.rdbuf(out);
    return 0;
}
