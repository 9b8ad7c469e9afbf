// The DOPE-PW table readers on the same input: a table file of the table
// form (names, one-way storage, at most 20 residues and 8 atoms), a table
// file of the pair-list form (integer codes) and an "ESP file"; then
// lookups with every code the table form handed out.
#include <sstream>

#include "dope_pw_ac.h"
#include "dope_pw_rama.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    const std::string input = fuzz_support::text(data, size);
    const std::string table = fuzz_support::writeInput("table.par", input);
    DopePW_RAMA rama;
    const int t = size > 0 ? data[0] % dope_pw::kTableCount : 0;
    rama.LoadFromFile(table, rama.pwTables[t], false);
    std::istringstream esp(input);
    rama.ReadEspFile(esp);
    for (const auto& residue : rama.residueCodeMap)
        for (const auto& atom : rama.atomCodeMap) {
            DopePW_RAMA::PairCodes codes;
            codes.residue1 = codes.residue2 = residue.second;
            codes.atom1 = codes.atom2 = atom.second;
            for (double d : {0.5, 3.7, 14.99, 29.99}) {
                rama.continuousEnergy(codes, d, t % 3);
                rama.propWashEnergy(codes, d, true, 7, 1 + t % 2);
            }
        }

    static dopepw_ac pairList;
    if (pairList.table.empty()) pairList.init_dopepw("absent.cfg");
    std::istringstream in(input);
    const long stored = pairList.LoadTable(in, t, "table.par");
    if (stored < 0 || static_cast<std::size_t>(stored) * 34 > size) __builtin_trap();
    return 0;
}
