/*
 * Turns the command line into the driver state. parseCommandLine walks the options with getopt,
 * filling settings and the side-input globals, and reads the -s, -S and -P files as soon as their
 * options are met; -B instead runs its job and ends the parse. buildDecoyList then fills seqs from
 * the -L list, the -d directory lookup or the single decoy word. Early ends are thrown as
 * ExitRequest carrying an exit status rather than exiting in place.
 */
#include "options.h"

#include <getopt.h>
#include <strings.h>
#include <unistd.h>

#include <fstream>
#include <iostream>

#include "bbq.h"
#include "decoy_path.h"
#include "driver_state.h"
#include "energy_names.h"
#include "rivo_jobs.h"
#include "text_lines.h"
#include "tokenizer.h"

// The leading ':' makes getopt return ':' for a missing argument instead of '?'; every letter
// takes an argument, and C, though accepted by getopt, falls to the usage default in the switch.
const char* const kOptionString = ":A:a:B:M:o:S:e:p:x:n:d:b:s:P:Z:L:l:T:C:D:";

void Usage() {
    std::cerr
        << "Usage v2.3: strucscore -e RIVO [-o outfile] [-d dir] [-p pdbFileType] [-A additional_file] "
           "[-T tpl or tgt file name] [-B pretag_file for contact number] [-F functions] pdb_file\n"
        << "\tpdb_file: pdb file of one protein, by default *.pdb format.\n"
        << "\t-o outfile: name of the output file, esp. used for generating Maxcluster RMSD matrix\n"
        << "\t-d dir: the directory that contains the protein files. strucscore will select every \"_*\" "
           "file under this directory and compute the energy.\n"
        << "\t-L file_list: the file need to be processed are contained in the file_list file\n"
        << "\t-p pdbFileType: plain or simple. 'plain' means plain format file of one protein, with first "
           "column as atom and column 2, 3, 4 as xyz co-ordinates;\n"
        << "\t-A additional_file: extra file needed for some energy. For example, a pretag file is needed "
           "for RIVO.\n"
        << "\t\tIt is needed for the combined energy too (BMK + DopeBeta + RIVO), which any -e name outside "
           "the energy table selects.\n"
        << "\t-F function: 9 means printing the pairwise CA energy of the protein; \n"
        << "\t\t10 means printing the distance energies(at 4-5A, 5-6A, ..., 14-15A, and >15A) of each "
           "residue pair; \n"
        << "\t\t11 means printing the distance distribution of each residue pair. Option -A is needed to "
           "indicate the pretag file\n"
        << "Examples: \n"
        << "\t ./strucscore -e RIVO -A ~/SEQ/1enhA.pretag 2>err 1>Vi_1enhA.dat " << std::endl;
}

namespace {

// A side input named by an option that cannot be opened (a directory opens,
// then reads as empty): the "Can't open file" line -P's message has, then
// what the run does: it goes on as if the option were absent, which a user
// must hear of (a mistyped -s would score every decoy as all coil without
// a word).
void reportUnopenedSideInput(const std::string& file, const std::string& without) {
    std::cerr << "Can't open file: " << file << std::endl;
    std::cerr << "WARNING: " << file << ": the run goes on without " << without << std::endl;
}

}  // namespace

void readSSPrediction(const std::string& argument) {
    std::cerr << "Reading ss file " << argument << std::endl;
    std::string::size_type dot = argument.rfind('.');
    // The last extension is swapped for ".horiz", so pred.ss reads pred.horiz, and a name with no
    // dot gets ".horiz" appended.
    std::string path = (dot == std::string::npos ? argument : argument.substr(0, dot)) + ".horiz";
    std::ifstream in(path.c_str());
    // A file that cannot be opened only warns: the loop below then reads nothing, so the
    // prediction stays as it was and the confidences stay zero.
    if (!in || isDirectory(path)) reportUnopenedSideInput(path, "the secondary-structure prediction (-s)");
    int confidenceCount = 0;
    std::string line;
    // Lines are trimmed, then only "Conf: " and "Pred: " lines count; the text of each Pred line
    // is appended, so a prediction split over several lines joins in file order, and Conf digits
    // likewise continue one counter across lines.
    while (in && getTextLine(in, line)) {
        trim(line);
        if (line.empty() || line[0] == '>' || line[0] == '#') continue;
        if (line.compare(0, 6, "Conf: ") == 0 && line.length() > 6) {
            for (std::string::size_type i = 6; i < line.length(); ++i) {
                // The confidence array holds one digit per residue of the
                // longest chain we support; further digits are dropped.
                if (confidenceCount >= kConfidenceSize) break;
                char c = line[i];
                // A non-digit character counts as 0 yet still takes a slot, so positions stay
                // aligned with the characters of the Conf lines.
                mSSConfidenceSeq[confidenceCount++] = (c >= '0' && c <= '9') ? c - '0' : 0;
            }
        } else if (line.compare(0, 6, "Pred: ") == 0) {
            settings.ssPrediction += line.substr(6);
        }
    }
    std::cerr << "SS:" << settings.ssPrediction << std::endl;
    // One confidence is echoed per prediction letter, capped at the array size, with zeros where
    // Conf gave fewer digits.
    std::size_t shown = std::min<std::size_t>(settings.ssPrediction.length(), kConfidenceSize);
    for (std::size_t i = 0; i < shown; ++i) std::cerr << mSSConfidenceSeq[i];
    std::cerr << ": Confidence." << std::endl;
}

// Reads a two-entry alignment: lines before the second '>' header build the first sequence; at
// that header one further line is dropped, and the lines after it build the second. Empty lines
// and lines starting with a lowercase letter are skipped everywhere.
void readRefinementSegments(const std::string& file) {
    std::ifstream in(file.c_str());
    if (!in || isDirectory(file)) reportUnopenedSideInput(file, "refinement segments (-S)");
    std::string first, second;
    bool inSecond = false;
    bool seenHeader = false;
    std::string line;
    while (in && getTextLine(in, line)) {
        std::cerr << line << std::endl;
        if (line.empty() || (line[0] >= 'a' && line[0] <= 'z')) continue;
        if (line[0] == '>') {
            if (!seenHeader) {
                seenHeader = true;
            } else {
                std::string dropped;
                getTextLine(in, dropped);
                inSecond = true;
            }
            continue;
        }
        (inSecond ? second : first) += line;
    }
    std::cerr << "Refining: " << second << std::endl;
    const int n = static_cast<int>(second.length());
    int pos = 0;
    // Each maximal run of '-' in the second sequence becomes one segment of 0-based inclusive
    // positions: "AB--C-" gives (2,3) and (5,5), the latter named the last segment because it ends
    // at the final column.
    while (pos < n) {
        if (second[pos] != '-') {
            ++pos;
            continue;
        }
        int a = pos;
        while (pos + 1 < n && second[pos + 1] == '-') ++pos;
        int b = pos;
        refine_segments.push_back(std::make_pair(a, b));
        std::cerr << (b == n - 1 ? "last segment:" : "insert segment:") << a << "-" << b << std::endl;
        ++pos;
    }
}

bool readPSPFile(const std::string& file, std::vector<std::string>& lines) {
    std::cerr << "reading psp file: " << file << std::endl;
    lines.clear();
    std::ifstream in(file.c_str());
    if (!in || isDirectory(file)) {
        reportUnopenedSideInput(file, "profile lines (-P)");
        return false;
    }
    std::string line;
    // The first three lines are skipped as a header.
    for (int k = 0; k < 3 && getTextLine(in, line); ++k) {
    }
    while (getTextLine(in, line))
        if (line.length() >= 150) lines.push_back(line.substr(71, 80));
    return true;
}

void parseCommandLine(int argc, char** argv) {
    // With no arguments at all, usage is shown and status 255 is thrown before any state changes.
    if (argc < 2) {
        Usage();
        throw ExitRequest{255};
    }
    // Zeroed before the options run, so a second parse does not keep the digits the first one
    // read.
    std::fill(mSSConfidenceSeq, mSSConfidenceSeq + kConfidenceSize, 0);
    optind = 0;  // GNU getopt: start afresh, so a second parse (tests) works
    std::string energyName;
    int c;
    while ((c = getopt(argc, argv, kOptionString)) != -1) {
        std::cerr << "<" << static_cast<char>(c) << ">";
        const std::string arg = optarg ? optarg : "";
        switch (c) {
            case 'A':
                additional_f = arg;
                // -A also derives the RIVO local file name by appending "_local"; a later -a
                // replaces it, while an earlier -a is overwritten.
                additional_f1 = arg + "_local";
                break;
            case 'a': additional_f1 = arg; break;
            case 'B':
                additional_f = arg;
                // -B runs the contact-number job with its file and throws status 0 at once, so
                // options after it are never read.
                runContactNumberJob();
                throw ExitRequest{0};
            case 'D':
                additional_f = arg;
                settings.subFunction = 11;
                std::cerr << std::string(41, '!') << std::endl;
                break;
            case 'L': settings.listFile = arg; break;
            case 'M': settings.matrixMode = parseIntPrefix(arg) != 0; break;
            case 'P': readPSPFile(arg, mPSPSeq); break;
            case 'S':
                settings.segmentFile = arg;
                readRefinementSegments(arg);
                break;
            case 'T': settings.targetFile = arg; break;
            case 'Z': settings.traceOutFile = arg; break;
            case 'b':
                settings.useBBQ = parseIntPrefix(arg) != 0 ? 1 : 0;
                std::cerr << "useBBQ: " << arg << std::endl;
                break;
            case 'd':
                settings.protein.clear();
                settings.dir = arg;
                settings.directoryMode = true;
                std::cerr << "dir=" << arg << std::endl;
                break;
            case 'e':
                energyName = arg;
                settings.energyNumber = energyNumberOf(arg);
                std::cerr << "Energy Function: " << arg << "--" << settings.energyNumber << std::endl;
                break;
            case 'l': settings.residueTable = parseIntPrefix(arg); break;
            case 'n':
                settings.native = arg;
                std::cerr << "native=" << arg << std::endl;
                break;
            case 'o': settings.matrixFile = arg; break;
            case 'p':
                // tarqeRMSD also selects the "simple" reader; any other word, "pdb" among them,
                // selects the "plain" reader, so the PDB reader is only had when -p is absent.
                if (strcasecmp(arg.c_str(), "tarqeRMSD") == 0) {
                    settings.rmsdMode = true;
                    settings.inputFormat = kFormatSimple;
                } else if (strcasecmp(arg.c_str(), "simple") == 0) {
                    settings.inputFormat = kFormatSimple;
                } else {
                    settings.inputFormat = kFormatPlain;
                }
                break;
            case 's': readSSPrediction(arg); break;
            case 'x': settings.sequenceOnly = parseIntPrefix(arg) != 0; break;
            default:  // '?', ':' and the letter C
                Usage();
                throw ExitRequest{255};
        }
    }
    // A single decoy is named "./decoy.pdb" in its result line, or as given
    // when its name is absolute; with -d the word is the name pattern.
    if (optind < argc)
        settings.protein = settings.directoryMode ? std::string(argv[optind]) : decoyPath(".", argv[optind]);
    std::cerr << "protein: '" << settings.protein << "' sub-Function=" << settings.subFunction << "\n";
    // Any other name selects the combined energy, by design; a mistyped
    // name must not do so without a word (-e dope_back scores BMK, DopeBeta
    // and RIVO, or ends on RIVO's want of -A).  The -D job scores nothing.
    if (settings.energyNumber == kCombinedEnergy && settings.subFunction != 11)
        std::cerr << "WARNING: -e " << energyName << ": not one of the energy names (" << energyNameList()
                  << "); the combined energy (BMK, DopeBeta, RIVO) is scored" << std::endl;
    // Only the first word counts, and none with -L; `strucscore a.pdb
    // b.pdb` scores a.pdb alone, so b.pdb is named as ignored.
    const int firstIgnored = settings.listFile.empty() ? optind + 1 : optind;
    if (firstIgnored < argc) {
        if (!settings.listFile.empty())
            std::cerr << "WARNING: the decoys are those of the list " << settings.listFile;
        else if (settings.directoryMode)
            std::cerr << "WARNING: -d takes one name pattern, '" << settings.protein << "'";
        else
            std::cerr << "WARNING: one decoy is scored, '" << settings.protein << "'";
        std::cerr << "; ignored:";
        for (int k = firstIgnored; k < argc; ++k) std::cerr << " '" << argv[k] << "'";
        std::cerr << std::endl;
    }
}

// Exactly one source fills seqs, in the order of priority -L, then -d, then the single decoy word;
// a list file that cannot be read throws status 1.
void buildDecoyList() {
    seqs.clear();
    if (!settings.listFile.empty()) {
        std::string why;
        if (!readTextLines(settings.listFile, seqs, why)) {
            std::cerr << "ERROR: cannot open decoy list file " << settings.listFile << ": " << why << std::endl;
            throw ExitRequest{1};
        }
        return;
    }
    if (settings.directoryMode) {
        int found = BBQ::lookup(seqs, settings.dir, settings.protein);
        // A negative result throws status 1, while zero matches throws status 0 after the message,
        // so an empty match is not reported as an error.
        if (found < 0) throw ExitRequest{1};
        if (found == 0) {
            std::cerr << "no *." << settings.protein << " file found under the directory: " << settings.dir
                      << "\n\r";
            throw ExitRequest{0};
        }
        return;
    }
    // Without -L or -d the one decoy is settings.protein, which stays "./" when no word followed
    // the options.
    seqs.push_back(settings.protein);
}
