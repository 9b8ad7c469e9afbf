/*
 * Builds per-protein feature files, or one training file, from a protein's PSP, TRN or Distances,
 * HMM and secondary-structure files under the data folder; with -M it writes cluster lists from a
 * score matrix instead. The seqfeat options become the shared RowLayout through rowLayout.
 * gatherFiles reads and checks one protein's inputs and is wrapped as a GatherInputs. Merge and
 * merge_train pass both to the record loop in feature_record. seqfeatMain parses the options and
 * chooses between the merge run and the cluster-list run.
 */
#include "seqfeat.h"

#include <fstream>
#include <iostream>

#include "cluster_list.h"
#include "feature_record.h"
#include "score_matrix.h"
#include "sequence_files.h"
#include "text_lines.h"
#include "tokenizer.h"

namespace seqfeat {

namespace {

// Usage prints these entries through writeHelp, one entry per line.
const char* const kHelp[] = {
    "seqfeat -d <data dir> [-s SecondaryStructure] [-m useScoreMatrix] [-c useChemical] [-l labelCol] [-o "
    "output_file] [-O output_dir] [-f output_format] [-L list_file] [-H addNeff] [-M matrix_file [-C center_file] "
    "[-G gdt-cutoff]]",
    "   Please Note that we assume the existence of the output directory (-O, or Merge with -l 0 or more), TRN, "
    "PSIPRED-SS, and PSP directories under <data dir>.",
    "   This Program reads *.tor file from TRN dir, *.ss2 file from PSIPRED-SS dir, and *.psp file from PSP dir, ",
    "   and merging them into one <name>.pretag file per sequence under <data dir>/seqfeat (-O and -f change the "
    "folder and the extension), or with -l 0 or more into one training file under <data dir>/Merge (-o). ",
    "-l : use labelCol. It specifies which column starting from col#13 in the trn file is used as the "
    "label(13+labelCol)",
    "\t  is the actual column used. If labelCol is set to 100, we'll attach the distances file from the Distances "
    "directory as labels.",
    "\t-1: we generate a pretag file to seqfeat folder for each sequence without the distances.",
    "-s SecondaryStructure: 0-no secondary structure(default); 1-add Q3; 2-add Q8",
    "-m useScoreMatrix: use score matrix instead of profile",
    "-c useChemical: 0 for not using chemical properties; 1 for use them. Default is 0",
    "-L list_file: read file from the list instead of search all the *.ss2 file from the data dir to get the list",
    "-f output_format: the extension of the per-sequence feature files, pretag by default",
    "-O output_dir: the sub-folder of the data dir that takes the per-sequence feature files, seqfeat by default",
    "-o output_file: Indicates the output file name in the sub-folder named Merge under the data dir specified "
    "(with -l 0 or more; qvx_train.dat by default)",
    "-H addNeff: 2-add HHPred's neff and profile(20 columns) into the pretag file; 1-add HHPred's neff value into "
    "the pretag file; 0-no neff. Default value is 0.",
    "-M matrix_file: given the maxcluster's matrix_file and center_file under the data dir, we write for the k-th "
    "center the file res.L<k> in the working directory with the list",
    "\tof decoys and their gdt from the centroid of the cluster",
    "Example: ./seqfeat -d longlist/ -s 2 -H 1 -L longlist/l400_c5350pc30res2Chain5488 -m 1 -c 1 -l 100",
};

RowLayout rowLayout(const Options& options) {
    RowLayout layout;
    layout.secondary = options.iUseSS;
    // -H 1 adds the neff number and -H 2 the neff text; any other value, 0 included, adds no neff
    // part.
    layout.neff = options.addNeff == 1   ? RowLayout::NeffNumber
                  : options.addNeff == 2 ? RowLayout::NeffText
                                         : RowLayout::NoNeff;
    // A nonzero -m gives PSSM rows and zero gives profile rows, so seqfeat never asks for
    // NoMatrix.
    layout.matrix = options.iUseScoreMatrix != 0 ? RowLayout::PSSM : RowLayout::Profile;
    layout.chemical = options.bUseChemical != 0;
    // With -s 2 the rows come from the Q8 output, so the message about a short row names ".ss8";
    // otherwise it names ".ss2".
    layout.ssFileKind = options.iUseSS == 2 ? ".ss8" : ".ss2";
    return layout;
}

// Reads the protein's files in the order that decides which message a
// protein with several faults gets, with the acceptance checks.
bool gatherFiles(const Options& options, const std::string& name, ProteinInputs& inputs) {
    // The PSP file is read first because its row count L is what the labels, the neff texts and
    // the secondary-structure rows must each match.
    const std::string& D = options.model_dir;
    const std::string pspPath = D + "PSP/" + name + ".psp";
    std::cerr << "psp file is: " << pspPath << ".\n";
    std::string fault;
    if (!readPSPFile(pspPath, inputs.psp_vec, &inputs.pspLines, &fault)) {
        // An empty fault means the reader already reported the failure itself (for example a file
        // it could not open), so nothing more is printed here.
        if (!fault.empty()) std::cerr << fault << " (protein " << name << " skipped)" << std::endl;
        return false;
    }
    inputs.pspSource = pspPath;
    if (!enoughPssmRows(name, pspPath, inputs.psp_vec.size())) return false;
    const std::size_t L = inputs.psp_vec.size();

    // TRN labels are taken from field 13 + labelCol; for example, -l 2 reads token index 15. The
    // value 100 is kept for distance labels.
    if (options.nLabelCol >= 0 && options.nLabelCol != 100) {
        inputs.labelSource = D + "TRN/" + name + ".tor";
        if (!ReadTorFile(inputs.labelSource, inputs.labels, options.nLabelCol))
            return skippedProtein(inputs.labelSource, name);
        // One label per residue: any other count pairs labels with the
        // wrong rows.
        if (inputs.labels.size() != L) {
            // The message gives both counts, for example "29 labels for 30 PSSM rows", so it is
            // clear which side is short.
            std::cerr << inputs.labelSource << ": " << countOf(static_cast<long long>(inputs.labels.size()), "label")
                      << " for " << countOf(static_cast<long long>(L), "PSSM row") << " (protein " << name
                      << " skipped)" << std::endl;
            return false;
        }
    } else if (options.nLabelCol == 100) {
        inputs.labelSource = D + "Distances/" + name + ".pdb.dst";
        // length is the file's "#seqLen=" value. A fault is set only for a malformed distance row;
        // an empty or unreadable file returns 0 with no fault.
        const int length = ReadDistanceFile(inputs.labelSource, inputs.labels, options.use_residue != 0, &fault);
        if (!fault.empty()) {
            std::cerr << fault << " (protein " << name << " skipped)" << std::endl;
            return false;
        }
        // An empty distance file gives length 0, which can never equal L because L is at least 30.
        // The negative check keeps the size_t cast from turning a bad length into a huge number.
        if (length < 0 || static_cast<std::size_t>(length) != L) {
            std::cerr << "\t## psp file has " << L << " residues" << std::endl;
            return skippedProtein(inputs.labelSource, name);
        }
    }
    if (options.addNeff != 0) {
        const std::string hmmPath = D + "HMM/" + name + ".hhm";
        // The HHM fault is stored in inputs.neffFault rather than checked here, so usableNeff can
        // report it after the path is announced.
        readHHM_neff(hmmPath, inputs.neff_vec, &inputs.neffFault);
        std::cerr << "HMM file is: " << hmmPath << ".\n";
        if (!usableNeff(name, inputs)) return false;
        if (inputs.neff_vec.size() != L) {
            // For example, "##length of PSP(120) != length of the HMM(118)"; the line after it
            // names the file and the protein.
            std::cerr << "##length of PSP(" << L << ") != length of the HMM(" << inputs.neff_vec.size() << ")\n";
            return skippedProtein(hmmPath, name);
        }
    }
    if (options.iUseSS > 0) {
        const std::string ssPath =
            options.iUseSS == 2 ? q8Path(D, name) : D + "PSIPRED-SS/" + name + ".ss2";
        std::cerr << "ss_file=" << ssPath << std::endl;
        if (!readSSFile(ssPath, inputs.ss_vec, options.iUseSS, &inputs.ssLines, &inputs.ssSource) ||
            inputs.ss_vec.size() != L) {
            std::cerr << "ERROR: SS and PSP size not match:" << L << " vs. " << inputs.ss_vec.size() << std::endl;
            // ssSource names the file that was actually opened, which may be the ".ss8" fallback;
            // when nothing opened, the requested path is named.
            return skippedProtein(inputs.ssSource.empty() ? ssPath : inputs.ssSource, name);
        }
    }
    return true;
}

// Read once per run with distance labels; nothing uses the points.
std::function<void()> readCentersOf(const Options& options, std::vector<vector3>& centers) {
    // The lambda captures by reference, so options and centers must outlive it. Merge and
    // merge_train keep centers alive until the record loop returns. The loop runs it once, after
    // the count line.
    return [&options, &centers]() {
        if (options.nLabelCol == 100) ReadCenterFile(options.model_dir + "center_dist.dat", centers);
    };
}

GatherInputs gatherOf(const Options& options) {
    // Captures options by reference, so it is only valid while the caller's options object is
    // alive.
    return [&options](const std::string& name, ProteinInputs& inputs) { return gatherFiles(options, name, inputs); };
}

}  // namespace

void Usage() { writeHelp(kHelp, sizeof kHelp / sizeof kHelp[0]); }

// Each call uses its own centers vector, so centers read in one call are not kept for the next.
int Merge(const STR_VEC& input, std::ostream* oMergeF, int start, int end, const Options& options) {
    std::vector<vector3> centers;
    return mergeRecords(input, oMergeF, start, end, mergeSettings(options, rowLayout(options)), gatherOf(options),
                        readCentersOf(options, centers));
}

int merge_train(const Options& options, std::ostream* oMergeF) {
    STR_VEC names;
    if (!options.list_file.empty()) {
        get_files_from_list(names, options.list_file);
    } else {
        const std::string folder = options.model_dir + "PSIPRED-SS/";
        // Without -L, the name list is every ".ss2" file under PSIPRED-SS.
        if (!lookup(names, folder, ".ss2")) {
            std::cerr << "no ss2 file found under the directory: " << folder << "\n";
            // Finding no names is reported but still exits with status 0.
            return 0;
        }
    }
    std::vector<vector3> centers;
    return mergeAll(names, oMergeF, mergeSettings(options, rowLayout(options)), gatherOf(options),
                    readCentersOf(options, centers));
}

}  // namespace seqfeat

int seqfeatMain(int argc, char** argv) {
    using namespace seqfeat;
    Options options;
    return toolMain(
        argc, argv, ":s:m:c:d:l:f:o:O:L:H:M:C:G:r:", Usage,
        [&options](int option, const std::string& value) {
            // -M, -C and -G belong only to seqfeat. Every other letter goes to ToolOptions::take,
            // and its false return for an unknown letter is not checked here.
            if (option == 'M') options.matrix_file = value;
            else if (option == 'C') options.center_file = value;
            else if (option == 'G') options.cutoff = parseDoublePrefix(value);
            else options.take(option, value);
        },
        [&options](int) {
            // Without -M the program runs the merge; with -M it only writes cluster lists.
            if (options.matrix_file.empty())
                return runMerge(options, [&options](std::ostream* training) { return merge_train(options, training); });
            if (options.center_file.empty()) {
                std::cerr << "-M matrix_file needs -C center_file" << std::endl;
                // Both files are needed for the cluster lists, so a missing -C ends the run with
                // status 255.
                return 255;
            }
            // Both paths are relative to the data folder. The run exits 0 on success and 1 when
            // GenerateClusterList fails or throws ScoreMatrixError; nothing more is printed here.
            try {
                return GenerateClusterList(options.model_dir + options.matrix_file,
                                           options.model_dir + options.center_file, options.cutoff)
                           ? 0
                           : 1;
            } catch (const ScoreMatrixError&) {
                return 1;
            }
        });
}
