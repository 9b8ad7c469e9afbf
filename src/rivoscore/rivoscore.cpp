#include "rivoscore.h"
#include "result_line.h"
#include "text_lines.h"

#include <getopt.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>

#include "ball_setup.h"
#include "decoy_path.h"
#include "pdb_reader.h"
#include "rivo_input.h"
#include "scoring_by_rivo.h"
#include "scoring_by_rivo_local.h"
#include "scoring_function.h"
#include "tokenizer.h"

std::string feature_f;
std::string feature_f1;

namespace {

const char* const kOptionString = ":A:d:L:F:";
const char* const kRivoConfig = "./config/rivo.cfg";
const char* const kLocalModelFile = "./config/modelQVXo1SS.dat";
const char* const kLocalLabelFile = "./config/qvx_label_SS_1.dat";
// The -F 11 job's mask enables this many leading positions.
const int kJobMaskLength = 1900;

struct Options {
    std::string dir = "./";
    std::string listFile;
    int subFunction = 0;
};

// Terms registered for the run; released when the run ends.
void releaseTerms() {
    mScoringFunctionList.clear();
}

int distributionJob() {
    std::cerr << "\n### sub_func=" << 11 << "==" << 11 << std::endl;
    std::unique_ptr<ScoringByRIVO> term(new ScoringByRIVO(RivoProfile::rivoscore()));
    term->startResidue = 0;
    term->endResidue = -1;
    term->residueMask.assign(kJobMaskLength, 1);
    term->subFunction = 11;
    term->Init(std::string(kRivoConfig), feature_f, std::string());
    return 0;
}

// The result line of one decoy: its name, then per registered term its
// index, name and energy, then the total.  The RIVO term sets fixed
// notation with 3 decimals on standard output as it evaluates.
void scoreDecoy(const std::string& name, std::vector<RESIDUE>& residues, int first) {
    std::cout << name << " ";
    ResultLine line(std::cout);
    double total = 0.0;
    for (std::size_t k = 0; k < mScoringFunctionList.size(); ++k) {
        ScoringFunction* term = mScoringFunctionList[k].first.get();
        term->startResidue = first;
        term->decoyName = name;
        const double e = term->evaluate(residues, 0, -1);
        total += e;
        std::cout << k << "(" << term->termName << "):" << e << " ";
    }
    std::cout << "Energy= " << total;
    line.finish();
    std::cout << std::endl;
}

int scoringRun(const Options& options) {
    std::cerr << options.listFile << std::endl;
    std::vector<std::string> names;
    // A run that cannot read its list would score nothing and still report
    // success; say so before loading the model.
    if (options.listFile.empty()) {
        std::cerr << "ERROR: no decoy list given (-L list_file)" << std::endl;
        return 1;
    }
    std::string why;
    if (!readTextLines(options.listFile, names, why)) {
        std::cerr << "ERROR: cannot open the decoy list file " << options.listFile << ": " << why << std::endl;
        return 1;
    }
    setScoringFunction(1);

    std::vector<RESIDUE> residues;
    for (const std::string& name : names) {
        std::cerr << "Protein file: " << name << std::endl;
        const std::string path = decoyPath(options.dir, name);
        residues.clear();
        int first = -1;
        // A file without read access reaches no reader: reported as "Empty
        // Protein file" alone, it would pass for one that holds no residue.
        if (isUnreadableDecoy(path)) {
            const int error = errno;
            std::cerr << "ERROR: " << decoyLabel(name, path) << ": cannot be read: " << std::strerror(error)
                      << std::endl;
        } else {
            first = GetConformation(path, residues, decoyLabel(name, path));
        }
        if (residues.empty()) {
            std::cerr << "Empty Protein file: " << decoyLabel(name, path) << std::endl;
            continue;
        }
        scoreDecoy(name, residues, first);
    }
    return 0;
}

int run(int argc, char** argv) {
    ensureBallDataPath();
    if (argc < 2) {
        rivoscoreUsage();
        return 255;
    }
    Options options;
    feature_f.clear();
    feature_f1.clear();
    optind = 0;  // GNU getopt: start afresh, so a second run in one process works
    int c;
    while ((c = getopt(argc, argv, kOptionString)) != -1) {
        std::cerr << "<" << static_cast<char>(c) << ">";
        const std::string arg = optarg ? optarg : "";
        switch (c) {
            case 'd':
                options.dir = arg;
                std::cerr << "dir=" << options.dir << std::endl;
                break;
            case 'L': options.listFile = arg; break;
            case 'A':
                feature_f = arg;
                feature_f1 = arg + "_local";
                break;
            case 'F': options.subFunction = parseIntPrefix(arg); break;
            default:
                rivoscoreUsage();
                return 255;
        }
    }
    if (options.subFunction == 11) return distributionJob();
    return scoringRun(options);
}

}  // namespace

void rivoscoreUsage() {
    std::cerr << "Usage v2.3: rivoscore [-d dir] [-A feature_file] [-L list_file]" << std::endl
              << "\t-d dir: the directory that contains the protein files. Default is the current directory."
              << std::endl
              << "\t-L list_file: this file lists the decoy files in the dir defined in the -d option." << std::endl
              << "\t-A feature_file: it is the *.rivo file generated for RIVO." << std::endl
              << "Examples: " << std::endl
              << "\t ./rivoscore -A ~/SEQ/1enhA.rivo -L list_1enhA 2>err 1>1enhA.res" << std::endl;
}

void setScoringFunction(int kind) {
    if (kind == 1) {
        ScoringFunction* term = new ScoringByRIVO(RivoProfile::rivoscore());
        mScoringFunctionList.emplace_back(std::unique_ptr<ScoringFunction>(term), kind);
        term->Init(std::string(kRivoConfig), feature_f, std::string());
    } else if (kind == 2) {
        ScoringFunction* term = new ScoringByRIVOLocal(RivoProfile::rivoscore());
        mScoringFunctionList.emplace_back(std::unique_ptr<ScoringFunction>(term), kind);
        term->Init(std::string(kLocalModelFile), feature_f1.empty() ? feature_f : feature_f1, std::string(kLocalLabelFile));
    }
}

bool isUnreadableDecoy(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;  // the reader says so
    return ::access(path.c_str(), R_OK) != 0;
}

int rivoscoreMain(int argc, char** argv) {
    int status = 1;
    try {
        status = run(argc, argv);
    } catch (const RivoInputError& error) {
        std::cout.flush();
        std::cerr << error.what() << std::endl;
    } catch (const ScoreMatrixError&) {
        // rivoscore's matrices stop the run at the first index outside them
        // or empty size (the ERROR line was printed where it happened), as
        // an exception that nothing catches would.
        std::cout.flush();
        std::cerr << "FATAL: uncaught exception!" << std::endl;
    }
    releaseTerms();
    return status;
}
