// The per-protein record that both tools write: the feature file (one
// record) and the training file (a count line, then records with labels).
//
// Record: "L K name#", then L rows, then K label lines.  A row joins, in
// this order and each only when asked for: the secondary-structure values
// (each followed by a blank), the neff part (followed by a blank), the
// matrix values (each as " %.3f") and one blank with the residue's
// chemical-property line.
#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "tool_routines.h"

struct RowLayout {
    // 0 none, 1 Q3, 2 Q8; any other positive value requires the
    // secondary-structure rows but writes nothing of them.
    int secondary = 0;
    enum Neff { NoNeff, NeffNumber, NeffText } neff = NoNeff;
    enum Matrix { NoMatrix, PSSM, Profile } matrix = NoMatrix;
    bool chemical = false;
    // Per-sequence mode warns about PSSM rows without any observed percentage.
    bool perSequence = true;
    // File kind named by the message about a short Q3 row (".tpl", ".ss2").
    std::string ssFileKind = ".tpl";
};

// What one protein's input files gave.
struct ProteinInputs {
    std::string name;  // the protein, for the readers' messages
    STR_VEC psp_vec;   // PSI-BLAST matrix rows
    STR_VEC neff_vec;  // neff texts
    STR_VEC ss_vec;    // secondary-structure rows
    STR_VEC labels;    // label lines (training file only)
    // Where the rows came from: the file and the line of each row, for the
    // messages about a malformed row (no place is given when they are empty).
    std::string pspSource, ssSource;
    std::string labelSource;  // the file the labels came from
    std::vector<int> pspLines, ssLines;
    // The message about a malformed HHM record, "" when there was none.
    std::string neffFault;
    void clear();
};

// Appends the rows of the protein to `rows`.  Returns false, after its
// message, when a row is malformed (too few fields, or a value the row
// takes that is not a number: "<file>: line N: ..."), or the
// chemical-property table has no usable line for a residue; the protein is
// then skipped.
bool buildRows(const std::string& name, const ProteinInputs& inputs, const RowLayout& layout,
               const ChemicalTable& chem, std::string& rows);

// The acceptance checks both tools share, each false after its message
// naming the protein: at least 30 PSSM rows (an empty, cut-off or binary
// matrix file has fewer); a well-formed HHM profile when `-H` asks for one.
bool enoughPssmRows(const std::string& name, const std::string& source, std::size_t rows);
bool usableNeff(const std::string& name, const ProteinInputs& inputs);

// "<file>: protein <name> skipped", on the line after a message that names
// neither (kept as it is, "##length of PSP(...)" and the like): in a run
// over a list it is all that tells which protein went.  Returns false.
bool skippedProtein(const std::string& file, const std::string& name);

// The training file's count line value for a name list of `entries`.
long long countLineValue(std::size_t entries, int nLabelCol);

// The options both tools take, with their defaults.
struct ToolOptions {
    std::string model_dir;  // -d, with its trailing "/", or empty for the working directory
    int iUseSS = 0;         // -s
    int iUseScoreMatrix = 0;  // -m
    int bUseChemical = 0;     // -c
    int nLabelCol = -1;       // -l; negative: per-sequence mode
    std::string output_format = "pretag";      // -f
    std::string output_file = "qvx_train.dat";  // -o
    std::string output_dir = "seqfeat";         // -O
    std::string list_file;                      // -L
    int addNeff = 0;                            // -H
    int use_residue = 0;                        // -r

    std::string trainingPath() const { return model_dir + "Merge/" + output_file; }
    // Takes one of the options above; false for any other letter.
    bool take(int option, const std::string& value);
};

// Settings of a merge run that the record assembly needs.
struct MergeSettings {
    std::string model_dir;  // with its trailing "/", or empty for the working directory
    std::string output_dir;
    std::string output_format;
    int iUseSSFile = 0;  // echoed in the progress line
    int nLabelCol = -1;  // negative: per-sequence mode
    RowLayout layout;
    // tmplfeat: names from a "tpl" scan keep the dot before the suffix, and
    // each feature file path is announced.
    bool templateNames = false;
    std::string trainingPath;  // for messages about the training file
};

MergeSettings mergeSettings(const ToolOptions& options, const RowLayout& layout);

// Reads one protein's inputs and applies the tool's acceptance checks;
// false skips the protein.
using GatherInputs = std::function<bool(const std::string& name, ProteinInputs& inputs)>;

// The record loop over the entries [start, end) of `input`.  `training` is
// the open training file in merged mode, null in per-sequence mode;
// `beforeLoop` runs after the count line.  Feature files are created only
// for accepted proteins.  Returns the exit status: 1 when a record could not
// be written, else 0.
int mergeRecords(const STR_VEC& input, std::ostream* training, int start, int end, const MergeSettings& settings,
                 const GatherInputs& gather, const std::function<void()>& beforeLoop = {});

// Announces the name list and runs the record loop over all of it.
int mergeAll(const STR_VEC& names, std::ostream* training, const MergeSettings& settings,
             const GatherInputs& gather, const std::function<void()>& beforeLoop = {});

// Opens the training file in merged mode and runs `mergeTrain` with it (or
// with no stream in per-sequence mode).  Returns the exit status: 1 when the
// training file cannot be created.
int runMerge(const ToolOptions& options, const std::function<int(std::ostream*)>& mergeTrain);
