/*
 * Turns each protein's gathered inputs into one feature record: a header line, then one line per
 * PSSM row holding, as the layout asks, its secondary-structure values, neff, scores or
 * percentages and chemical-property line. mergeRecords walks the names, has the caller's gather
 * fill a reused ProteinInputs, and calls buildRows, which checks each row in turn. A bad row, too
 * few rows or too few labels skips the whole protein with a message. Records go to one file per
 * protein (nLabelCol below 0) or, with their labels, into one training stream opened by runMerge.
 */
#include "feature_record.h"

#include <fstream>
#include <iostream>

#include "text_lines.h"
#include "tokenizer.h"

// One ProteinInputs is reused for every protein, so each list must be emptied here or one
// protein's rows and line numbers would leak into the next.
void ProteinInputs::clear() {
    name.clear();
    psp_vec.clear();
    neff_vec.clear();
    ss_vec.clear();
    labels.clear();
    pspSource.clear();
    ssSource.clear();
    labelSource.clear();
    pspLines.clear();
    ssLines.clear();
    neffFault.clear();
}

bool enoughPssmRows(const std::string& name, const std::string& source, std::size_t rows) {
    // 30 rows or more pass; 29 or fewer are reported and refused.
    if (rows > 29) return true;
    std::cerr << source << ": " << countOf(static_cast<long long>(rows), "PSSM row") << ", 30 or more needed (protein "
              << name << " skipped)" << std::endl;
    return false;
}

bool usableNeff(const std::string& name, const ProteinInputs& inputs) {
    if (inputs.neffFault.empty()) return true;
    std::cerr << inputs.neffFault << " (protein " << name << " skipped)" << std::endl;
    return false;
}

bool skippedProtein(const std::string& file, const std::string& name) {
    std::cerr << file << ": protein " << name << " skipped" << std::endl;
    // Always false, so a caller can return the call itself.
    return false;
}

long long countLineValue(std::size_t entries, int nLabelCol) {
    // The entry count plus one, divided by 9 in whole numbers when nLabelCol is 100: 44 entries
    // give 45, or 5.
    const long long n = static_cast<long long>(entries) + 1;
    return nLabelCol == 100 ? n / 9 : n;
}

namespace {

// "<file>: line N: " of row j of a list, or "" when its reader gave no place.
std::string rowPlace(const std::string& source, const std::vector<int>& lines, std::size_t j) {
    // A list with no recorded line for row j gives no place, and the message starts with the fault
    // itself.
    if (source.empty() || j >= lines.size()) return "";
    return source + ": line " + std::to_string(lines[j]) + ": ";
}

bool malformed(const std::string& place, const std::string& what, const std::string& fault, const std::string& name) {
    std::cerr << place << "malformed " << what << ": " << fault << " (protein " << name << " skipped)" << std::endl;
    return false;
}

bool shortSSRow(const std::string& name, const RowLayout& layout, const std::string& place, const std::string& row,
                int count) {
    std::cerr << place << row << ": Invalid " << name << layout.ssFileKind << " with only " << count << " Columns!\n";
    return false;
}

// Fields 3 to 10 of a Q8 row, or the whole row when it holds only the eight
// values.  A row of any other shape would shift every later value of the
// file, so it is refused like a short Q3 row.
bool appendQ8(const std::string& name, const RowLayout& layout, const std::string& place, const std::string& row,
              std::string& out) {
    strtokenizer fields(row, " ");
    // A row of just the eight values is appended as written, its own spacing included, once all
    // eight are numbers.
    if (fields.count_tokens() == 8) {
        const std::string fault = numericFault(fields.tokens, 0, 7, false);
        if (!fault.empty()) return malformed(place, "Q8 row", fault, name);
        out += row + " ";
        return true;
    }
    // Nine or ten fields are refused as short; from eleven on, fields 3 to 10 are taken and any
    // further ones ignored.
    if (fields.count_tokens() < 11) return shortSSRow(name, layout, place, row, fields.count_tokens());
    const std::string fault = numericFault(fields.tokens, 3, 10, false);
    if (!fault.empty()) return malformed(place, "Q8 row", fault, name);
    for (int k = 3; k <= 10; ++k) out += fields.token(k) + " ";
    return true;
}

bool hasObservedPercentage(const strtokenizer& fields) {
    // The percentages run from field 22 to the third from last: fields 22 to 41 of a 44-field row.
    for (int k = 22; k <= fields.count_tokens() - 3; ++k)
        if (parseIntPrefix(fields.token(k)) > 0) return true;
    return false;
}

bool appendRow(const std::string& name, const ProteinInputs& inputs, const RowLayout& layout,
               const ChemicalTable& chem, std::size_t j, std::string& out) {
    const std::string& psp = inputs.psp_vec[j];
    const std::string pspPlace = rowPlace(inputs.pspSource, inputs.pspLines, j);
    // A row of 43 characters or fewer ends the protein here without a message.
    if (psp.length() <= 43) return false;
    strtokenizer fields(psp, " ");
    const int count = fields.count_tokens();
    // A PSI-BLAST row holds 44 fields.  With fewer the matrix values are
    // not all there; with more the percentages run on into the extra
    // fields, and the row would come out longer than the others.
    if (count != 44) {
        std::cerr << pspPlace << "Invalid " << name << ".psp with " << count << " Columns! at row " << j
                  << "(total)\n";
        return false;
    }
    // The residue number, the scores and the percentages; the last two
    // fields (information, relative weight) are not read.
    std::string fault = numericFault(fields.tokens, 0, 0, true);
    // Field 1, the residue letter, is not checked here; it is used only for the chemical-property
    // lookup.
    if (fault.empty()) fault = numericFault(fields.tokens, 2, count - 3, true);
    if (!fault.empty()) return malformed(pspPlace, "PSSM row", fault, name);
    const std::string ssPlace = rowPlace(inputs.ssSource, inputs.ssLines, j);
    if (layout.secondary == 1) {
        strtokenizer ss(inputs.ss_vec[j], " ");
        // A Q3 row needs at least six fields; fields 3 to 5 are taken.
        if (ss.count_tokens() <= 5) return shortSSRow(name, layout, ssPlace, inputs.ss_vec[j], ss.count_tokens());
        fault = numericFault(ss.tokens, 3, 5, false);
        if (!fault.empty()) return malformed(ssPlace, "Q3 row", fault, name);
        for (int k = 3; k <= 5; ++k) out += ss.token(k) + " ";
    } else if (layout.secondary == 2) {
        if (!appendQ8(name, layout, ssPlace, inputs.ss_vec[j], out)) return false;
    }
    if (layout.neff == RowLayout::NeffText) {
        // NeffText copies the whole neff line; NeffNumber keeps up to its first space, or the
        // whole line when there is none.
        out += inputs.neff_vec[j] + " ";
    } else if (layout.neff == RowLayout::NeffNumber) {
        const std::string& text = inputs.neff_vec[j];
        out += text.substr(0, text.find(' ')) + " ";
    }
    if (layout.matrix == RowLayout::PSSM) {
        if (!hasObservedPercentage(fields) && layout.perSequence)
            std::cerr << "Warning: poor psp file with all 0 frequences at residue " << j << "!!!" << std::endl;
        // Each score is divided by 8: a score of -3 is written as " -0.375".
        for (int k = 2; k <= 21; ++k) out += formatText(" %.3f", parseIntPrefix(fields.token(k)) / 8.0);
    } else if (layout.matrix == RowLayout::Profile) {
        for (int k = 22; k <= count - 3; ++k) {
            // Percentages become fractions, a negative one counting as 0: 37 is written as "
            // 0.370".
            const int percentage = parseIntPrefix(fields.token(k));
            out += formatText(" %.3f", (percentage < 0 ? 0 : percentage) / 100.0);
        }
    }
    if (layout.chemical) {
        const std::string letter = fields.token(1);
        // Only a one-character letter found in amino_seq gives an index, chemical lines being
        // taken in amino_seq's order; anything else gives -1.
        const std::string::size_type at = letter.length() == 1 ? amino_seq.find(letter) : std::string::npos;
        const long index = at == std::string::npos ? -1 : static_cast<long>(at);
        if (index < 0 || index >= static_cast<long>(chem.lines.size())) {
            // Rows of the other residues would be cut short or shifted: the
            // whole protein goes.
            std::cerr << "Chemical: " << letter << index << "; " << chem.lines.size() << " (protein " << name
                      << " skipped: no chemical-property line for this residue)" << std::endl;
            return false;
        }
        const std::size_t k = static_cast<std::size_t>(index);
        if (k < chem.faults.size() && !chem.faults[k].empty()) {
            std::cerr << chem.faults[k] << " (protein " << name << " skipped: the chemical-property line of "
                      << letter << ")" << std::endl;
            return false;
        }
        out += " " + chem.lines[k];
    }
    out += "\n";
    return true;
}

}  // namespace

// ss_vec and neff_vec are indexed by the same j as psp_vec, so when the layout reads them they
// must hold at least as many entries. On the first bad row `rows` may hold part of a record; the
// caller drops it.
bool buildRows(const std::string& name, const ProteinInputs& inputs, const RowLayout& layout,
               const ChemicalTable& chem, std::string& rows) {
    for (std::size_t j = 0; j < inputs.psp_vec.size(); ++j)
        if (!appendRow(name, inputs, layout, chem, j, rows)) return false;
    return true;
}

int mergeRecords(const STR_VEC& input, std::ostream* training, int start, int end, const MergeSettings& settings,
                 const GatherInputs& gather, const std::function<void()>& beforeLoop) {
    const bool perSequence = settings.nLabelCol < 0;
    ChemicalTable chem;
    // oneLinePerLetter runs only when readChemical succeeds.
    if (settings.layout.chemical && readChemical(kChemicalTable, chem)) oneLinePerLetter(kChemicalTable, chem);
    // The count line is written before any protein is read, from the size of the whole name list,
    // not of the range or of the proteins kept.
    if (training) *training << countLineValue(input.size(), settings.nLabelCol) << "\n";
    if (beforeLoop) beforeLoop();

    int status = 0;
    int nTotal = 0;
    ProteinInputs inputs;
    // Names are taken from start up to but not including end; empty names are passed over without
    // a message.
    for (int i = start; i < end; ++i) {
        std::string name = input[static_cast<std::size_t>(i)];
        if (name.empty()) continue;
        std::cerr << settings.iUseSSFile << "---------" << i << "-----------------  " << settings.nLabelCol
                  << std::endl;
        if (settings.templateNames && name.back() == '.') name.pop_back();
        std::cerr << "p_name is " << name << "\n";
        const std::string featurePath =
            settings.model_dir + settings.output_dir + "/" + name + "." + settings.output_format;

        inputs.clear();
        inputs.name = name;
        if (!gather(name, inputs)) continue;
        std::string rows;
        if (!buildRows(name, inputs, settings.layout, chem, rows)) continue;
        // Only the training stream needs 30 or more labels; per-protein files are written with
        // however many there are.
        if (!perSequence && inputs.labels.size() <= 29) {
            std::cerr << inputs.labelSource << ": " << countOf(static_cast<long long>(inputs.labels.size()), "label")
                      << ", 30 or more needed (protein " << name << " skipped)" << std::endl;
            continue;
        }

        // The header holds the row count, the label count and the name followed by '#': 120 rows
        // and 120 labels of abc give "120 120 abc#".
        std::string record = std::to_string(inputs.psp_vec.size()) + " " + std::to_string(inputs.labels.size()) +
                             " " + name + "#\n" + rows;
        if (perSequence) {
            // Created only now: a skipped protein leaves the file of an
            // earlier run as it was, and is not announced as written.
            if (settings.templateNames) std::cerr << " Output to " << featurePath << std::endl;
            std::ofstream out(featurePath.c_str(), std::ios::out | std::ios::trunc);
            if (!out) {
                std::cerr << "Can't open file: " << featurePath << std::endl;
                status = 1;
                continue;
            }
            out << record;
            out.close();
            if (!out) {
                std::cerr << "Can't write file: " << featurePath << std::endl;
                status = 1;
                continue;
            }
        } else {
            // Labels follow the rows, one per line, only in the training stream.
            for (const std::string& label : inputs.labels) record += label + "\n";
            *training << record;
        }
        // nTotal counts records written or appended; a per-protein file that failed is not
        // counted.
        ++nTotal;
        std::cerr << inputs.psp_vec.size() << " with " << inputs.labels.size() << " labels" << std::endl;
    }
    std::cout << "Total sequence added: " << nTotal << std::endl;
    if (training) {
        training->flush();
        // Writes to the stream are not checked one by one: a failure at any of them shows here,
        // after the flush, and sets status 1.
        if (!*training) {
            std::cerr << "Can't write file: " << settings.trainingPath << std::endl;
            status = 1;
        }
    }
    return status;
}

bool ToolOptions::take(int option, const std::string& value) {
    // Numeric options take the leading integer of their value; an option not listed returns false
    // for the caller to handle.
    switch (option) {
        case 's': iUseSS = parseIntPrefix(value); return true;
        case 'm': iUseScoreMatrix = parseIntPrefix(value); return true;
        case 'c': bUseChemical = parseIntPrefix(value); return true;
        case 'd':
            model_dir = dataFolder(value);
            std::cerr << "model_dir=" << model_dir << std::endl;
            return true;
        case 'l': nLabelCol = parseIntPrefix(value); return true;
        case 'f': output_format = value; return true;
        case 'o': output_file = value; return true;
        case 'O': output_dir = value; return true;
        case 'L': list_file = value; return true;
        case 'H': addNeff = parseIntPrefix(value); return true;
        case 'r': use_residue = parseIntPrefix(value); return true;
    }
    return false;
}

MergeSettings mergeSettings(const ToolOptions& options, const RowLayout& layout) {
    MergeSettings settings;
    settings.model_dir = options.model_dir;
    settings.output_dir = options.output_dir;
    settings.output_format = options.output_format;
    settings.iUseSSFile = options.iUseSS;
    settings.nLabelCol = options.nLabelCol;
    settings.layout = layout;
    // perSequence is set from nLabelCol, whatever the given layout held.
    settings.layout.perSequence = options.nLabelCol < 0;
    settings.trainingPath = options.trainingPath();
    return settings;
}

int mergeAll(const STR_VEC& names, std::ostream* training, const MergeSettings& settings,
             const GatherInputs& gather, const std::function<void()>& beforeLoop) {
    std::cerr << "Merging " << names.size() << " sequences....\n";
    std::cerr << "nLabelCol=" << settings.nLabelCol << std::endl;
    return mergeRecords(names, training, 0, static_cast<int>(names.size()), settings, gather, beforeLoop);
}

int runMerge(const ToolOptions& options, const std::function<int(std::ostream*)>& mergeTrain) {
    // Per-protein mode needs no training file; otherwise a training file that cannot be opened
    // ends the merge with 1 before any protein is read.
    if (options.nLabelCol < 0) return mergeTrain(nullptr);
    std::ofstream training;
    if (!openTrainingFile(training, options.trainingPath())) return 1;
    return mergeTrain(&training);
}
