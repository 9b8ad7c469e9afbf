// The DopeBack class-pair files: the first byte picks the file number
// (0..3, and one outside) and the bin count; the rest is the file.
#include <iostream>
#include <sstream>

#include "dope_back.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int fileNumber = data[0] % 5;
    std::ostringstream sink;
    std::streambuf* old = std::cerr.rdbuf(sink.rdbuf());
    DopeBack back;
    back.Resize(1 + data[0] / 5 % 40);
    std::istringstream in(fuzz_support::text(data + 1, size - 1));
    back.LoadFromStream(in, fileNumber);
    std::cerr.rdbuf(old);
    double sum = 0.0;
    for (const auto& residue : back.residueCodeMap)
        for (const char* atom : {"N", "CA", "C", "O", "CB"})
            for (int c1 = 1; c1 <= 6; ++c1)
                for (int c2 = 1; c2 <= 6; ++c2)
                    for (double d : {0.3, 1.0, 7.7, 20.0})
                        sum += back.PairEnergy(residue.first, c1, atom, residue.first, c2, atom, 2, d,
                                               DopeBack::InteractionType(c1, c2));
    (void)sum;
    return 0;
}
