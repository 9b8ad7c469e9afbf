// The DOPE parameter table (./config/dope.par) and the residue-level table,
// then lookups of every backbone type pair at a few distances.
#include "dope.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    const std::string path = fuzz_support::writeInput("dope.par", fuzz_support::text(data, size));
    // Seven atom codes instead of 37: a 4.7 MB table instead of 131 MB,
    // which the sanitizers made cost 160 ms an input.  Records past the
    // table's atom codes come the sooner.
    DOPE dope;
    dope.maxAtomCode = 6;
    dope.InitializeMemory(30, dope.energyTable);
    dope.LoadFromFile(path, dope.energyTable, true);
    dope.indexByType();
    double sum = 0.0;
    for (int r = 0; r < 21; ++r)
        for (int a = 0; a < 7; ++a)
            for (double d : {0.1, 3.8, 14.9}) sum += dope.calcAtomDOPE(r, a, 0, 0, d) + dope.calcAtomDOPE(0, 0, r, a, d);
    dope.LoadFromFile_s8(path, dope.energyTable, true);
    for (int r = 0; r < 21; ++r) sum += dope.calcAtomDOPE_s8(r, 0, 9.5);
    dope.printConfusionMatrix_s8();
    (void)sum;
    return 0;
}
