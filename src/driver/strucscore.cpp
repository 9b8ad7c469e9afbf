#include "strucscore.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include "ball_setup.h"
#include "bbq.h"
#include "completion.h"
#include "decoy_loop.h"
#include "driver_state.h"
#include "factory.h"
#include "options.h"
#include "rama_typology.h"
#include "rivo_jobs.h"
#include "rmsd_lists.h"
#include "rivo_input.h"
#include "scoring_function.h"

namespace {

const char* const kBBQLibrary = "./config/BBQ.dat";

void seedRandom() {
    int s = 0;
    if (FILE* f = std::fopen("/dev/urandom", "rb")) {
        if (std::fread(&s, sizeof s, 1, f) != 1) s = 0;
        std::fclose(f);
    }
    unsigned int u = static_cast<unsigned int>(s);
    unsigned int p = static_cast<unsigned int>(getpid());
    u = u * u + p * p;  // 32-bit wrap-around
    srandom(u);
}

int run(int argc, char** argv) {
    ensureBallDataPath();
    parseCommandLine(argc, argv);
    if (settings.subFunction == 11) {
        runDistanceDistributionJob();
        return 0;
    }
    registerEnergyTerms();

    std::unique_ptr<RamaTypology> typology(new RamaTypology);
    typology->LoadFromFile("./config/RamaTypology.par");
    seedRandom();
    ReadSideChainComm("./config/sidechain.comm");
    buildDecoyList();

    std::unique_ptr<BBQ> bbq;
    if (settings.useBBQ) {
        bbq.reset(new BBQ(kBBQLibrary));
        std::cerr << "useBBQ" << std::endl;
        // Rebuilding was asked for: scoring CA traces as they are would be
        // a silent wrong answer, and the search library would only fail at
        // the first decoy with a message of its own.
        if (!bbq->loaded()) {
            std::cerr << "ERROR: -b needs backbone templates, but none could be read from " << kBBQLibrary
                      << std::endl;
            throw ExitRequest{1};
        }
    }
    std::unique_ptr<std::ofstream> traceOut;
    if (!settings.traceOutFile.empty()) {
        traceOut.reset(new std::ofstream(settings.traceOutFile.c_str(), std::ios::trunc));
        // With -Z the trace file is all the run produces: going on would
        // convert every decoy into nothing and still end with success.
        if (!*traceOut) {
            std::cerr << "ERROR: cannot write the CA-trace file " << settings.traceOutFile << std::endl;
            throw ExitRequest{1};
        }
    }
    if (settings.matrixMode) dists.resize(static_cast<int>(seqs.size()), static_cast<int>(seqs.size()));

    runDecoyLoop(bbq.get(), typology.get(), traceOut.get());

    if (settings.matrixMode) outputMaxcluster(settings.matrixFile);
    return 0;
}

}  // namespace

int strucscoreMain(int argc, char** argv) {
    int status = 0;
    try {
        status = run(argc, argv);
    } catch (const ExitRequest& request) {
        std::cout.flush();
        status = request.status;
    } catch (const RivoInputError& error) {
        // A RIVO configuration, model or feature file the model cannot use:
        // scoring or predicting without it would print plausible nonsense.
        std::cout.flush();
        std::cerr << error.what() << std::endl;
        status = 1;
    }
    // The terms go now, while every global they may use is still there.
    mScoringFunctionList.clear();
    return status;
}
