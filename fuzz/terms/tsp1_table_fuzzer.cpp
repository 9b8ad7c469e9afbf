// The TSP1 configuration reader and parameter-record loader, then lookups
// over the whole angle range.  The input is read as a configuration and,
// from its first "@@" line on, as parameter records.
#include <sstream>

#include "fuzz_support.h"
#include "tsp1_energy.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::text(data, size);
    const std::size_t split = input.find("@@\n");
    const std::string records = split == std::string::npos ? input : input.substr(split + 3);

    // The configuration echoes every setting on standard error, and the
    // loader names a token that is no number there.
    fuzz_support::QuietStreams quiet;
    TSP1Energy table;
    std::istringstream config(input.substr(0, split));
    table.ReadConfig(config, "fuzz.cfg");
    std::istringstream in(records);
    table.Load(in, table.mode, "fuzz.par");
    if (table.filledGrids() > 1 + static_cast<int>(size)) __builtin_trap();
    double sink = 0.0;
    for (int a : {-1, 0, 7, 19, 20})
        for (double phi = -200.0; phi <= 200.0; phi += 12.5)
            for (double psi : {-180.0, -175.0, -0.5, 0.0, 33.3, 175.0, 179.9, 1e9})
                sink += table.Energy(a, a < 0 ? 0 : a, 0, phi, psi);
    (void)sink;
    return 0;
}
