// The ESP parameter-file reader, then lookups over counts and radii.
#include <iostream>
#include <sstream>

#include "esp_energy.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ESPEnergy esp;
    std::istringstream in(fuzz_support::text(data, size));
    esp.Load(in);
    if (esp.energyTable.size() != 20u * 25u * 27u) __builtin_trap();
    // A count of 0 writes a diagnostic line.
    std::streambuf* err = std::cerr.rdbuf(nullptr);
    double sink = 0.0;
    for (const char* name : {"ALA", "TYR", "GLY", "XXX", ""})
        for (int count = -1; count <= 27; ++count)
            for (double radius : {-1.0, 6.99, 7.0, 9.0, 20.5, 36.9, 39.99, 40.0, 1e300})
                sink += esp.Energy(name, count, radius);
    std::cerr.rdbuf(err);
    (void)sink;
    return 0;
}
