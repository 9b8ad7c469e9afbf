// The chain rule every structure reader shares, fed any lines: the residue
// indexes it gives run upwards, every residue is settled once the model
// ends, a residue of a run follows the one before it under its key with
// nothing of the chain between them, and
// the two text readers that ask it (the "simple" reader and the
// CA trace) take the same residues of the chain, in the same order.
#include <string>
#include <vector>

#include "ca_trace.h"
#include "chain_records.h"
#include "fuzz_support.h"
#include "pdb_records.h"
#include "structure_formats.h"
#include "text_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_support::CapturedErr err;
    const std::string input = fuzz_support::text(data, size);

    ChainRecords chain;
    int last = -1;
    for (std::size_t from = 0; from <= input.size();) {
        std::size_t end = input.find('\n', from);
        if (end == std::string::npos) end = input.size();
        std::string line = input.substr(from, end - from);
        const int index = chain.next(line);
        if (index < -1 || index >= chain.residueCount() || (index >= 0 && index < last)) __builtin_trap();
        if (index >= 0) last = index;
        if (chain.lastIsCAlpha() && index < 0) __builtin_trap();
        from = end + 1;
    }
    chain.finish();
    for (int k = 0; k < chain.residueCount(); ++k) {
        const ChainRecords::Residue& residue = chain.residue(k);
        const ChainRecords::Residue::State state = residue.state;
        if (state != ChainRecords::Residue::InChain && state != ChainRecords::Residue::PassedOver) __builtin_trap();
        // A residue of a run follows the one before it under its key, with
        // nothing of the chain between them.
        if (residue.placeInRun > 0) {
            int j = k - 1;
            for (; j >= 0; --j) {
                const ChainRecords::Residue& before = chain.residue(j);
                if (before.chain == residue.chain && before.number == residue.number &&
                    before.insertion == residue.insertion && before.placeInRun == residue.placeInRun - 1)
                    break;
                if (before.state != ChainRecords::Residue::PassedOver) __builtin_trap();
            }
            if (j < 0) __builtin_trap();
        }
    }
    chain.warnReading("decoy.pdb");

    const std::string path = fuzz_support::writeInput("decoy.pdb", input);
    CATrace trace;
    readCATrace(path, trace, true);
    std::vector<RESIDUE> residues;
    int first = 0;
    const int taken = GetConformationTarqe(path, first, residues);
    if ((taken < 0) != residues.empty()) __builtin_trap();
    // The "simple" reader refuses a chain none of whose residues holds a
    // usable atom named CA by its columns (14-16), with a line of its own;
    // the trace, which takes the C-alpha as the chain rule names it, may
    // still hold one.
    if (residues.empty()) {
        if (!trace.byKey.empty() && err.text().find(": no residue kept: ") == std::string::npos) __builtin_trap();
        return 0;
    }
    if (residues.size() != trace.present.size()) __builtin_trap();
    for (std::size_t k = 0; k < residues.size(); ++k) {
        if (residues[k].number != trace.keys[k].number || residues[k].insertion != trace.keys[k].insertion ||
            residues[k].placeInRun != trace.keys[k].placeInRun)
            __builtin_trap();
        if (residues[k].seq != static_cast<int>(k)) __builtin_trap();
        if (residueNameCode(residues[k].name) != trace.names[k]) __builtin_trap();
    }
    // -1 also means "no first number yet": a chain from -1 reports the next
    // number (as the reader always has).
    if (!residues.empty() && residues.front().number != -1 && first != residues.front().number) __builtin_trap();
    return 0;
}
