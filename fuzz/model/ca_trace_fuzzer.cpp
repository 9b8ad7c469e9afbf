// The CA-trace reader of the RMSD modes: any file, read as one trace.
// Besides surviving it, the trace must keep what the pairing relies on:
// every CA at a usable position and listed once, in key order, chain by
// chain (file order among the ambiguous residues of one key), each chain's
// residues numbered between its first and last number.
#include <string>

#include "ca_trace.h"
#include "fuzz_structures.h"
#include "fuzz_support.h"
#include "pdb_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::QuietStreams quiet;
    const std::string input = fuzz_support::text(data, size);
    const std::string path = fuzz_support::writeInput("decoy.pdb", input);
    CATrace trace;
    std::string why;
    const bool read = readCATrace(path, trace, true, &why);
    // A file in another format is refused with a message of its own and
    // leaves no reason; any other file read without a CA leaves one.
    const bool refused = fuzz_support::refusedBeforeReading(input);
    if (read != !trace.byKey.empty() || (refused && (read || !why.empty())) || (!refused && read != why.empty()))
        __builtin_trap();
    const std::size_t n = trace.present.size();
    if (trace.xyz.size() != 3 * n || trace.keys.size() != n) __builtin_trap();
    std::size_t present = 0;
    for (std::size_t p = 0; p < n; ++p) {
        if (!trace.present[p]) continue;
        ++present;
        if (!isUsablePosition(trace.xyz[3 * p], trace.xyz[3 * p + 1], trace.xyz[3 * p + 2])) __builtin_trap();
        if (trace.keys[p].chain < 0 || trace.keys[p].chain >= static_cast<int>(trace.chains.size())) __builtin_trap();
    }
    if (present != trace.byKey.size() || trace.complete != (present == n)) __builtin_trap();
    // Strictly in key order, but for the residues of a key that comes back
    // once, alone: both ambiguous, in file order.
    int ambiguous = 0;
    for (std::size_t p = 0; p < n; ++p) ambiguous += trace.keys[p].ambiguous;
    if (ambiguous != trace.ambiguous) __builtin_trap();
    for (std::size_t k = 1; k < trace.byKey.size(); ++k) {
        const ResidueKey& before = trace.keys[static_cast<std::size_t>(trace.byKey[k - 1])];
        const ResidueKey& key = trace.keys[static_cast<std::size_t>(trace.byKey[k])];
        if (before < key) continue;
        if (key < before || !before.ambiguous || !key.ambiguous || trace.byKey[k - 1] > trace.byKey[k])
            __builtin_trap();
    }
    std::size_t next = 0;
    for (std::size_t c = 0; c < trace.chains.size(); ++c) {
        const TraceChain& chain = trace.chains[c];
        if (chain.begin != next || chain.end <= chain.begin || chain.lowestNumber > chain.highestNumber) __builtin_trap();
        for (std::size_t k = chain.begin; k < chain.end; ++k) {
            const ResidueKey& key = trace.keys[static_cast<std::size_t>(trace.byKey[k])];
            if (key.chain != static_cast<int>(c) || key.number < chain.lowestNumber || key.number > chain.highestNumber)
                __builtin_trap();
        }
        next = chain.end;
    }
    if (next != trace.byKey.size()) __builtin_trap();
    return 0;
}
