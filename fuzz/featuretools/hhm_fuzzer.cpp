// HHM profiles: the residue-record conversion and seqfeat's file reader.
#include <sstream>

#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "sequence_files.h"
#include "template_file.h"
#include "tokenizer.h"

// Gives one input to three HHM readers in turn, which all append to the same `texts`, then checks
// every neff text they produced.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string input = fuzz_support::text(data, size);
    STR_VEC texts;
    // Each reader gets its own stream over the input, because a stream read to its end would give
    // the next reader nothing.
    std::istringstream in(input);
    convertHHMResidues(in, texts);
    std::istringstream block(input);
    LineReader reader(block, "block");
    std::string fault;
    tmplfeat::readHHM_neff(reader, texts, &fault);
    // seqfeat reads the same bytes from a scratch file, while tmplfeat reads them through a
    // LineReader.
    seqfeat::readHHM_neff(featuretools_fuzz::writeInput("in.hhm", input), texts, &fault);
    // Every neff text is the neff and 20 probabilities, all finite.
    for (const std::string& text : texts) {
        const strtokenizer values(text, " ");
        // Any count other than 21 traps, and so does any token that parseFiniteDouble rejects.
        if (values.count_tokens() != 21) __builtin_trap();
        double value = 0.0;
        for (const std::string& v : values.tokens)
            if (!parseFiniteDouble(v, value)) __builtin_trap();
    }
    return 0;
}
