// The residue template file, and the internal coordinates of its atoms.
#include <sstream>

#include "dfire_text.h"
#include "fuzz_support.h"
#include "internal_coords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::istringstream in(fuzz_support::text(data, size));
    try {
        // Building the template parses the stream, and a malformed file throws a DataError that
        // ends this input.
        const Protpl tpl(in, "template.pdb");
        if (tpl.tplResidueCount > Protpl::kMaxResidues || tpl.tplAtomCount > Protpl::kMaxAtoms) __builtin_trap();
        // One start index per residue plus a closing entry: three residues need four entries.
        if (static_cast<int>(tpl.tplFirstAtom.size()) != tpl.tplResidueCount + 1) __builtin_trap();
        // Starting at atom 3 gives every atom three earlier atoms to serve as its references.
        for (int i = 3; i < tpl.tplAtomCount; ++i) {
            const int ids[4] = {i, i - 1, i - 2, i - 3};
            int chirality = i % 2;
            double values[3] = {0, 0, 0};
            tpl.calint_tpl(ids, chirality, values);
            double placed[3];
            // Places atom i again from its three references and the computed values, so both
            // conversions run on the same template data.
            vund::xyzatm(placed, tpl.tplXyz[i - 1].data(), tpl.tplXyz[i - 2].data(), tpl.tplXyz[i - 3].data(), values,
                         chirality);
        }
    } catch (const vund::DataError&) {
    }
    return 0;
}
