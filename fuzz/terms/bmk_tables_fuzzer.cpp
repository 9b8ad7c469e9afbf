// The BMK configuration reader and table loader, then lookups and pair
// energies with the settings and tables the input gave.  The input is
// read as a configuration and, from its first "@@" line on, as table text.
#include <cmath>
#include <sstream>

#include "bmk_hbond.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = fuzz_support::text(data, size);
    const std::size_t split = input.find("@@\n");
    const std::string tables = split == std::string::npos ? input : input.substr(split + 3);

    TBMKhbond hbond;
    std::istringstream config(input.substr(0, split));
    hbond.ReadConfig(config);
    BMKBinnedTable* all[4] = {&hbond.delta, &hbond.chi, &hbond.theta, &hbond.psi};
    for (BMKBinnedTable* table : all)
        for (int row = 0; row < BMKBinnedTable::kRows; ++row) {
            std::istringstream in(tables);
            table->Load(row, in);
            if (std::isnan(table->Minimum(row))) __builtin_trap();
        }
    const double probes[] = {-1e300, -180, -1, 0, 1.4, 1.7, 2.0, 2.6, 3.0, 85, 150, 177.5, 180, 360, 1e300, NAN};
    double sink = 0.0;
    for (double x : probes)
        for (BMKBinnedTable* table : all)
            for (int row = -1; row <= BMKBinnedTable::kRows; ++row) sink += table->Energy(row, x);
    for (int a = 0; a < 3; ++a)
        for (double delta : {1.7, 2.0, 2.6})
            sink += hbond.BMKHBPairEnergy(a, a, 5, delta, 160.0, 150.0, 20.0, 0.0, 0.0);
    (void)sink;
    return 0;
}
