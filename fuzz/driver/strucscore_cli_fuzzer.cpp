// strucscore's whole command line.  An input holds the words of the command
// line after "strucscore -e tarqe_distmap", one a line, then a line "===="
// and the content of the file "a"
// (also written as "a.pdb" and "a.horiz", so that the words can name it as
// a decoy, a list, a prediction, an alignment or a profile).  Each input
// runs in a fresh directory "run" of the scratch directory, with small
// fixed tables in config/.
//
// Words with '/' or ".." are passed over, and '/' in the file becomes '_':
// a run must stay inside its directory (a decoy list naming /dev/stdin or
// /dev/zero would wait or read forever).
#include <filesystem>
#include <string>
#include <vector>

#include "ball_setup.h"
#include "driver_state.h"
#include "fuzz_support.h"
#include "strucscore.h"

namespace {

std::string rampRecord(const char* residue1, const char* atom1, const char* residue2, const char* atom2) {
    std::string record = std::string(residue1) + " " + atom1 + " " + residue2 + " " + atom2;
    for (int k = 0; k < 30; ++k) record += " " + std::to_string(k - 15);
    return record + "\n";
}

void writeConfig(const std::string& run) {
    const std::string config = run + "/config/";
    std::filesystem::create_directory(config);
    fuzz_support::writeFile(config + "dope.par", rampRecord("ALA", "CA", "ALA", "CA") + rampRecord("GLY", "N", "ALA", "O"));
    fuzz_support::writeFile(config + "beta.par", rampRecord("ALA", "CB", "GLY", "CA"));
    fuzz_support::writeFile(config + "dCB-analysis.cfg", "Number of bins = 30\nParameter file = config/beta.par\n");
    fuzz_support::writeFile(config + "sidechain.comm", "ALA\n0.5 1.0 0.2 0.4 0.9 0.1\nGLY\n0 0 0 0 0 0\n");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ensureBallDataPath();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<std::string> parts = fuzz_support::parts(fuzz_support::text(data, size), 2);
    // Without -e the run would build the 131 MB DOPE table, which the
    // sanitizer runtime fills by hand: 200 ms an input.  A later -e of the
    // input still wins.
    std::vector<std::string> words{"strucscore", "-e", "tarqe_distmap"};
    std::string::size_type from = 0;
    while (!parts[0].empty() && from <= parts[0].size()) {
        std::string::size_type end = parts[0].find('\n', from);
        if (end == std::string::npos) end = parts[0].size();
        words.push_back(parts[0].substr(from, end - from));
        from = end + 1;
    }
    if (words.size() > 26) return 0;
    for (const std::string& word : words)
        if (word.find('/') != std::string::npos || word.find("..") != std::string::npos || word.size() > 200)
            return 0;
    std::string file = parts[1];
    for (char& c : file)
        if (c == '/') c = '_';

    const std::string run = fuzz_support::scratchPath("run");
    std::filesystem::remove_all(run);
    std::filesystem::create_directory(run);
    writeConfig(run);
    for (const char* name : {"a", "a.pdb", "a.horiz"}) fuzz_support::writeFile(run + "/" + name, file);

    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(&word[0]);
    argv.push_back(nullptr);
    int status = 0;
    {
        fuzz_support::WorkingDirectory here(run);
        fuzz_support::QuietStreams quiet;
        resetDriverState();
        status = strucscoreMain(static_cast<int>(words.size()), argv.data());
    }
    if (status != 0 && status != 1 && status != 255) __builtin_trap();
    return 0;
}
