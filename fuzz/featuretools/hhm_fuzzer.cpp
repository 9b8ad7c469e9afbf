// HHM profiles: the residue-record conversion and seqfeat's file reader.
#include <sstream>

#include "featuretools_fuzz.h"
#include "fuzz_support.h"
#include "sequence_files.h"
#include "template_file.h"
#include "tokenizer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    featuretools_fuzz::QuietErr quiet;
    const std::string input = fuzz_support::text(data, size);
    STR_VEC texts;
    std::istringstream in(input);
    convertHHMResidues(in, texts);
    std::istringstream block(input);
    LineReader reader(block, "block");
    std::string fault;
    tmplfeat::readHHM_neff(reader, texts, &fault);
    seqfeat::readHHM_neff(featuretools_fuzz::writeInput("in.hhm", input), texts, &fault);
    // Every neff text is the neff and 20 probabilities.
    for (const std::string& text : texts)
        if (strtokenizer(text, " ").count_tokens() != 21) __builtin_trap();
    return 0;
}
