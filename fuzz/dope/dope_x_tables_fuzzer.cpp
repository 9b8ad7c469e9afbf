// The DopeX table files: the input is every table's file (so names take
// codes over 21 loads and overflow the slots), read with a bin count taken
// from its first byte, then looked up across the bins.
#include <iostream>
#include <sstream>

#include "dope_x.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int bins = 1 + data[0] % 60;
    const std::string table = fuzz_support::writeInput("table.par", fuzz_support::text(data + 1, size - 1));
    std::ostringstream settings;
    settings << "Number of bins = " << bins << "\nESP file = " << table << "\n";
    for (const char* name : DopeX::kTableNames) settings << name << " parameter file = " << table << "\n";
    const std::string config = fuzz_support::writeInput("dope-OD.cfg", settings.str());
    std::ostringstream sink;
    std::streambuf* old = std::cerr.rdbuf(sink.rdbuf());
    DopeX dopeX;
    dopeX.Init(config);
    std::cerr.rdbuf(old);
    double sum = 0.0;
    for (const auto& residue : dopeX.residueCodeMap)
        for (const auto& atom : dopeX.atomCodeMap)
            for (double d : {0.1, 0.8, 3.3, 7.75, 14.99})
                for (int separation : {2, 3, 4, 5})
                    sum += dopeX.calcAtomDOPE(residue.first, atom.first, residue.first, atom.first, d, separation, 1,
                                              2, 1, 1, 1, 1, 1);
    for (int bin = -1; bin <= bins; ++bin) sum += dopeX.DOPEenergy(19, 9, 19, 9, bin, 2, 0, 0, 2, 2, 2, 2, 2);
    (void)sum;
    return 0;
}
