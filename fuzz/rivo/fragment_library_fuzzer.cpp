// The fragment-library reader of the RIVO local term, and the search for
// the closest fragment in a library that loads.
#include <sstream>

#include "fragment_library.h"
#include "fuzz_support.h"
#include "rivo_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(fuzz_support::text(data, size));
    fuzz_support::QuietStreams quiet;
    FragmentLibrary library;
    try {
        library.read(in, "lib_100_z_5.txt");
    } catch (const RivoInputError&) {
        return 0;
    }
    const double window[15] = {0, 0, 0, 3.8, 0, 0, 5.5, 2.7, 0, 6.1, 5.2, 2.0, 9.0, 6.0, 3.5};
    const int f = library.closest(window, size % 100);
    if (f < 0 || f >= FragmentLibrary::kFragments) __builtin_trap();
    return 0;
}
