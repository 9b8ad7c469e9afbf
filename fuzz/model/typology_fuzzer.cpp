// The Ramachandran typology (./config/RamaTypology.par) and its lookup.
#include "fuzz_support.h"
#include "rama_typology.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    RamaTypology typology;
    // Whether loading succeeded is not checked, so the lookups below also run after a rejected or
    // partial file.
    typology.LoadFromFile(fuzz_support::writeInput("RamaTypology.par", fuzz_support::text(data, size)));
    int codes = 0;
    // Looks up a 5-by-5 grid of angles that includes both 180-degree edges and zero. `codes` is
    // then discarded, so only a crash or sanitizer report counts.
    for (double phi : {-180.0, -60.0, 0.0, 75.5, 180.0})
        for (double psi : {-180.0, -40.0, 0.0, 130.0, 180.0}) codes += typology.PhiPsiToRBasin(phi, psi) != 0;
    (void)codes;
    return 0;
}
