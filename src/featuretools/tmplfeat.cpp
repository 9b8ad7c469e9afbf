/*
 * Runs the tmplfeat program. Command-line options fill an Options value, and the shared merge
 * routines walk the protein names, calling gatherTemplate for each one. gatherTemplate reads the
 * protein's single combined file through readTemplate and rejects it when the row counts disagree.
 * rowLayout and settingsOf tell the merge which columns each row carries. The callback built by
 * gatherOf holds the Options by reference, so that object must outlive the merge.
 */
#include "tmplfeat.h"

#include <fstream>
#include <iostream>

#include "feature_record.h"
#include "template_file.h"
#include "tokenizer.h"

namespace tmplfeat {

namespace {

// Usage prints these lines one by one and takes their count from the array size, so a line can be
// added or removed here with no other change.
const char* const kHelp[] = {
    "tmplfeat -d <data dir> [-s SecondaryStructure] [-m useScoreMatrix] [-c useChemical] [-l labelCol] [-o "
    "output_file] [-O output_dir] [-I input_dir] [-f output_format][-L list_file] [-H addNeff] suffix",
    "   Please Note that we assume the existence of the output directory (-O, or Merge with -l 0 or more) and "
    "PDB25_TEMPLATE directories under <data dir>.",
    "   This Program reads *.tpl file from PDB25_TEMPLATE dir (-I changes the folder) and merging them into one "
    "<name>.pretag file per template under <data dir>/seqfeat (-O and -f change the folder and the extension), or "
    "with -l 0 or more into one training file under <data dir>/Merge (-o). ",
    "-l : use labelCol. It specifies which column starting from col#13 in the trn file is used as the "
    "label(13+labelCol)",
    "\t  is the actual column used. If labelCol is set to 100, we'll attach the distances file from the Distances "
    "directory as labels.",
    "\t-1: we generate a pretag file to seqfeat folder for each sequence without the distances.",
    "-s SecondaryStructure: 0-no secondary structure(default); 1-add Q3; 2-add Q8",
    "-m useScoreMatrix: use score matrix (1), profile(2), skip blast file(0)",
    "-c useChemical: 0 for not using chemical properties; 1 for use them. Default is 0",
    "-L list_file: read file from the list instead of search all the *.tpl file from the data dir to get the list",
    "-f output_format: the extension of the per-template feature files, pretag by default",
    "-O output_dir: the sub-folder of the data dir that takes the per-template feature files, seqfeat by default",
    "-I input_dir: the sub-folder of the data dir that holds the templates, PDB25_TEMPLATE by default",
    "-o output_file: Indicates the output file name in the sub-folder named Merge under the data dir specified "
    "(with -l 0 or more; qvx_train.dat by default)",
    "-H addNeff: 1-add HHPred's neff value into the pretag file; 0-no neff. Default value is 0.",
    "Example: ./tmplfeat -d longlist/ -s 2 -H 1 -L longlist/l400_c5350pc30res2Chain5488 -m 1 -c 1 -l 100",
    "\t./tmplfeat -d longlist/ -s 2 -H 1 -L longlist/l400_c5350pc30res2Chain5488 -m 1 -c 1 -l 100 -I TPL -O RIVO -f "
    "rivo tgt #read from the TPL subfolder for *.tgt files and output file with .rivo suffix to RIVO subfolder",
};

// Any nonzero -H adds the neff text, and any nonzero -c adds the chemical columns. -m 1 selects
// the PSSM columns, -m 2 the profile columns, and any other value selects no matrix columns.
RowLayout rowLayout(const Options& options) {
    RowLayout layout;
    layout.secondary = options.iUseSS;
    layout.neff = options.addNeff != 0 ? RowLayout::NeffText : RowLayout::NoNeff;
    layout.matrix = options.iUseScoreMatrix == 1   ? RowLayout::PSSM
                    : options.iUseScoreMatrix == 2 ? RowLayout::Profile
                                                   : RowLayout::NoMatrix;
    layout.chemical = options.bUseChemical != 0;
    layout.ssFileKind = ".tpl";
    return layout;
}

// Reads the protein's template file and applies the acceptance checks.
bool gatherTemplate(const Options& options, const std::string& name, ProteinInputs& inputs) {
    // With model_dir "data/", input_dir "PDB25_TEMPLATE", name "1abc" and suffix "tpl", the path
    // is "data/PDB25_TEMPLATE/1abc.tpl". No slash is inserted after model_dir.
    const std::string path =
        options.model_dir + options.input_dir + "/" + name + "." + options.input_suffix;
    std::ifstream in(path.c_str());
    if (!in) {
        std::cerr << "Can't open file: " << path << std::endl;
        return false;
    }
    LineReader reader(in, path);
    std::string fault;
    // The Features block gives labels only when -l is 0 or more. A refused file is reported with
    // its name and skipped, and the run goes on.
    if (!readTemplate(reader, options.nLabelCol >= 0, inputs, fault)) {
        std::cerr << fault << " (protein " << name << " skipped)" << std::endl;
        return false;
    }
    // The number of PSSM rows, L, is taken as the protein's length. With -H the neff rows must
    // match it, and with -s above 0 the secondary-structure rows must match it. A mismatch skips
    // the protein.
    const std::size_t L = inputs.psp_vec.size();
    if (!enoughPssmRows(name, path, L)) return false;
    if (options.addNeff != 0 && !usableNeff(name, inputs)) return false;
    if (options.addNeff != 0 && inputs.neff_vec.size() != L) {
        std::cerr << "##length of PSP(" << L << ") != length of the HMM(" << inputs.neff_vec.size() << ")\n";
        return skippedProtein(path, name);
    }
    if (options.iUseSS > 0 && inputs.ss_vec.size() != L) {
        std::cerr << "ERROR: SS and PSP size not match:" << L << " vs. " << inputs.ss_vec.size() << std::endl;
        return skippedProtein(path, name);
    }
    return true;
}

MergeSettings settingsOf(const Options& options) {
    MergeSettings settings = mergeSettings(options, rowLayout(options));
    settings.templateNames = true;
    return settings;
}

// The lambda captures options by reference, so it stays usable only while that Options object
// lives.
GatherInputs gatherOf(const Options& options) {
    return [&options](const std::string& name, ProteinInputs& inputs) { return gatherTemplate(options, name, inputs); };
}

}  // namespace

void Usage() { writeHelp(kHelp, sizeof kHelp / sizeof kHelp[0]); }

int Merge(const STR_VEC& input, std::ostream* oMergeF, int start, int end, const Options& options) {
    return mergeRecords(input, oMergeF, start, end, settingsOf(options), gatherOf(options));
}

int merge_train(const Options& options, std::ostream* oMergeF) {
    STR_VEC names;
    // Without -L, the names come from scanning model_dir + input_dir. If the scan finds nothing,
    // the run ends with status 0 before any merging.
    if (options.list_file.empty()) {
        const std::string folder = options.model_dir + options.input_dir;
        if (!lookup(names, folder, options.input_suffix)) {
            std::cerr << "no tpl file found under the directory: " << folder << "\n";
            return 0;
        }
    } else {
        get_files_from_list(names, options.list_file);
    }
    return mergeAll(names, oMergeF, settingsOf(options), gatherOf(options));
}

}  // namespace tmplfeat

// The leading ':' in the option string makes getopt return ':' for a missing argument.
// parseToolOptions treats ':' and '?' alike as a usage error.
int tmplfeatMain(int argc, char** argv) {
    using namespace tmplfeat;
    Options options;
    return toolMain(
        argc, argv, ":s:m:c:d:l:f:I:o:O:L:H:r:", Usage,
        [&options](int option, const std::string& value) {
            // -I is handled only here; every other option letter goes to the shared ToolOptions
            // handler.
            if (option == 'I') options.input_dir = value;
            else options.take(option, value);
        },
        [&](int firstArgument) {
            // The first argument left after the options replaces the input suffix, e.g. "tgt" to
            // read target files. When no argument is left, "tpl" stays.
            if (firstArgument < argc) options.input_suffix = argv[firstArgument];
            return runMerge(options, [&options](std::ostream* training) { return merge_train(options, training); });
        });
}
