/*
 * Builds the RIVO model from its input files and keeps the state a run needs between decoys.
 * Initialize loads in a fixed order: the log reference tables, then the configuration (which names
 * the model file and may carry config_param), the optional target header, the model header and
 * weights, and the feature file. The feature file is checked against the model's dim_one_pos and
 * the memory this process can have before the SEQUENCE object is built and given the rows. Each
 * reader works on a stream, so the file wrappers only open files; input the model cannot use
 * becomes a RivoInputError naming its source. reset and the error-format pair hold what must start
 * clean for each decoy.
 */
#include "rivo_model.h"
#include "text_lines.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "band_ref.h"
#include "config_file.h"
#include "rivo_input.h"
#include "sequence.h"

namespace {

// Both optional tables are opened relative to the working directory; a missing file only warns and
// leaves its table empty.
const char* const kTable14Path = "config/table14";
const char* const kCondAllAtomPath = "config/cond_all_atomCa1";

// Numbers of the configuration: the value must start with one (what
// follows, such as the carriage return of a DOS line end, is ignored).
double configNumber(const std::string& source, const std::string& key, const std::string& value) {
    const char* begin = value.c_str();
    char* end = nullptr;
    double v = std::strtod(begin, &end);
    if (end == begin || !std::isfinite(v))
        throw RivoInputError(source, 0, "'" + key + "' needs a number, found '" + value + "'");
    return v;
}

// The memory this process can have: the machine's, or less where a limit
// on the address space is set (ulimit -v), as batch systems do.
double availableMemoryBytes() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long pageSize = ::sysconf(_SC_PAGESIZE);
    // If sysconf fails or reports a non-positive count, the figure falls back to 64 GiB, so the
    // check in readFeatures still has a bound.
    double bytes = pages <= 0 || pageSize <= 0 ? 64.0 * 1024 * 1024 * 1024
                                               : static_cast<double>(pages) * static_cast<double>(pageSize);
    struct rlimit limit;
    // RLIM_INFINITY means no limit and keeps the physical figure; otherwise the smaller value
    // wins, so 16 GiB of RAM with a 4 GiB limit gives 4 GiB.
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        bytes = std::min(bytes, static_cast<double>(limit.rlim_cur));
    return bytes;
}

// Whole mebibytes, truncated: 1.9 MiB prints as 1.
std::string megabytes(double bytes) { return std::to_string(static_cast<long long>(bytes / (1024 * 1024))); }

}  // namespace

// The profile is kept by pointer, so it must outlive the model; the built-in profiles are function
// statics and do.
RIVO::RIVO(const RivoProfile& profile) : profile_(&profile) {
    for (double& w : param_weights) w = 1.0;
    // Two zeroed slots per cache entry: strucscore's 1000 entries give 2000 doubles.
    ref_cache.assign(2 * static_cast<std::size_t>(profile.referenceCacheEntries), 0.0);
}

RIVO::~RIVO() = default;

void RIVO::fillReferenceTables() {
    // Every table is rebuilt from the profile's matrix revision, so a repeated call starts from
    // fresh matrices.
    band_ref.assign(kBandCount, ScoreMatrix(profile_->matrices));
    for (int t = 0; t < kBandCount; ++t) {
        band_ref[t].resize(kBandRows, kBandLabels);
        const BandTable& table = bandReferenceTable(t);
        // Stored as natural logs so later code can add them; a zero entry would become -infinity.
        for (int r = 0; r < kBandRows; ++r)
            for (int y = 0; y < kBandLabels; ++y) band_ref[t](r, y) = std::log(table[r][y]);
    }
}

void RIVO::Initialize(const std::string& configFile, const std::string& featureFile, const std::string& targetFile) {
    // The order matters. The configuration supplies model_path and config_param. The model must
    // come before the features, because readFeatures uses dim_one_pos and num_gates2 for the row
    // layout and the memory estimate. The range and mask need the sequence length.
    fillReferenceTables();
    ReadConfigFile(configFile);
    if (profile_->readsTargetFile) ReadTgtFile(targetFile);
    if (profile_->readsConfigParam) {
        // Weights and the two auxiliary values return to their defaults before config_param is
        // applied, so values it omits do not carry over from an earlier Initialize.
        for (double& w : param_weights) w = 1.0;
        aux_weight = 1.0;
        aux_cutoff = 1.2;
        applyConfigParam();
    }
    if (model_path.empty())
        throw RivoInputError(configFile, 0, "no \"Parameter file\" setting names the RIVO model file");
    ReadModelFile(model_path);
    LoadData(featureFile);
    // The range is 1-based and inclusive and covers the whole chain; every residue starts enabled.
    range_start = 1;
    range_end = sequence->seq_length;
    residue_mask.assign(static_cast<std::size_t>(sequence->seq_length), 1);
    readOptionalTables();
    // Prints the SEQUENCE object's address to identify this run's object.
    std::cerr << "   " << static_cast<const void*>(sequence.get()) << " num_params=" << num_params;
    if (profile_->reportsNnzParam) std::cerr << "; nnz_param=" << nnz_param;
    std::cerr << "; num_labels=" << num_labels << "; dim_features=" << dim_features << std::endl;
}

void RIVO::readOptionalTables() {
    // table14 is only read under profiles with loadsTable14, while cond_all_atom is always read.
    // Each table is cleared first, so a missing file leaves it empty rather than stale.
    if (profile_->loadsTable14) {
        table14.clear();
        std::ifstream in(kTable14Path);
        if (in) readTable14(in, kTable14Path, table14);
        else warnUnopenedFile(kTable14Path, "its table stays 0");
    }
    cond_all_atom.clear();
    std::ifstream in(kCondAllAtomPath);
    if (in) readCondAllAtom(in, kCondAllAtomPath, cond_all_atom);
    else warnUnopenedFile(kCondAllAtomPath, "its table stays 0");
}

int RIVO::ReadConfigFile(const std::string& path) {
    // Without its configuration the model has no model file to load: say
    // so here rather than with a message about an empty file name.
    std::ifstream in = openRivoInput(path, "RIVO configuration file");
    readConfig(in, path);
    // Always 0: failures surface as exceptions from openRivoInput or from the reader.
    return 0;
}

void RIVO::readConfig(std::istream& in, const std::string& source) {
    // strucscore and rivoscore spell the template-based type differently;
    // a configuration written for the other program, any other word, or
    // none at all would quietly score with another model type.
    const auto unknownModelType = [&](const std::string& value, int line) {
        // The message reports the type that remains, since an unrecognized word changes nothing.
        std::cerr << "WARNING: " << source << ": line " << line << ": MODEL_TYPE '" << value
                  << "' is not one of " << profile_->templateBasedWord << ", FREE_MODELING, ALIGNMENT; "
                  << (model_type == kModelTypeUnset ? std::string("the model stays untyped")
                                                    : "the model type stays " + std::to_string(model_type))
                  << std::endl;
    };
    ConfigReadOptions options;
    // A MODEL_TYPE line with an empty value arrives here rather than at the setting callback, and
    // it warns the same way.
    options.onEmptyValue = [&](const std::string& key, int line) {
        if (key == "MODEL_TYPE") unknownModelType("", line);
    };
    readKeyValueSettingsWithLines(in, [&](const std::string& key, const std::string& value, int line) {
        // Every setting is echoed; a repeated key is assigned again, so its last line wins.
        std::cerr << key << "=" << value << std::endl;
        if (key == "Parameter file") model_path = value;
        else if (key == "CONDITIONAL_BACKBONE_WEIGHT") conditional_backbone_weight = configNumber(source, key, value);
        else if (key == "Forbidden Value") forbidden_value = configNumber(source, key, value);
        else if (key == "config_param") config_param = value;
        else if (key == "_RIVO_LAST_BIN_OTHERS") last_bin_others = configNumber(source, key, value);
        else if (key == "_RIVO_LAST_BIN_") last_bin = configNumber(source, key, value);
        else if (key == "MODEL_TYPE") {
            // The template-based word comes from the profile, so the two programs accept different
            // spellings; the other two words are shared.
            if (value == profile_->templateBasedWord) model_type = kTemplateBased;
            else if (value == "FREE_MODELING") model_type = kFreeModeling;
            else if (value == "ALIGNMENT") model_type = kAlignment;
            else unknownModelType(value, line);
        }
    }, options);
    std::cerr << "RIVO config: model_typ=" << model_type << "; Forbidden_Value=" << forbidden_value
              << "; _RIVO_LAST_BIN_OTHERS=" << last_bin_others << std::endl;
}

int RIVO::ReadTgtFile(const std::string& path) {
    // An empty path means no target was given and is not an error.
    if (path.empty()) return 0;
    std::ifstream in(path.c_str());
    // An unreadable target file only warns, and target_sequence stays as it was.
    if (in) readTarget(in);
    else warnUnopenedFile(path, "no target header is echoed");
    return 0;
}

void RIVO::readTarget(std::istream& in) {
    bool done = false;
    readKeyValueSettings(in, [&](const std::string& key, const std::string& value) {
        // After the sequence line, the rest of the header is neither echoed nor read.
        if (done) return;
        std::cerr << key << "=" << value << std::endl;
        if (key != "SEQRES sequence") return;
        // Letters become offsets from 'A', so "ACD" appends 0, 2 and 3; the values are appended to
        // any already held.
        for (char c : value) target_sequence.push_back(c - 'A');
        done = true;
    });
}

void RIVO::applyConfigParam() {
    // config_param is a whitespace-separated list: an integer mode, then up to five numbers for
    // param_weights[4..6], aux_weight and aux_cutoff, in that order.
    std::istringstream in(config_param);
    int mode = 0;
    // A non-integer first token changes nothing. "2 0.5 0.7" sets mode 2 and weights 4 and 5 to
    // 0.5 and 0.7, and leaves weight 6, aux_weight and aux_cutoff at 1.0, 1.0 and 1.2.
    if (in >> mode) {
        param_mode = mode;
        double* targets[5] = {&param_weights[4], &param_weights[5], &param_weights[6], &aux_weight, &aux_cutoff};
        for (double* target : targets) {
            double v = 0.0;
            // Reading stops at the first missing or non-numeric value and keeps the earlier
            // assignments.
            if (!(in >> v)) break;
            *target = v;
        }
    }
    std::cerr << "Params: " << config_param << std::endl;
    std::cerr << "Params: " << param_mode << " " << param_weights[4] << " " << param_weights[5] << " "
              << param_weights[6] << " " << aux_weight << " " << aux_cutoff << std::endl;
}

void RIVO::ReadModelFile(const std::string& path) {
    std::ifstream in = openRivoInput(path, "RIVO model file");
    readModel(in, path);
}

void RIVO::readModel(std::istream& in, const std::string& source) {
    // Each required header key with its destination; given records that the key was seen, so a
    // missing key is reported after the header loop.
    struct Size {
        const char* key;
        int* field;
        bool given;
    } sizes[] = {{"num_gates:", &num_gates, false},       {"num_gates2:", &num_gates2, false},
                 {"window_size:", &window_size, false},   {"dim_features:", &dim_features, false},
                 {"num_labels:", &num_labels, false},     {"dim_one_pos:", &dim_one_pos, false}};
    int headerLines = 0;
    std::string line;
    // Up to eight lines are taken as the header, whatever they hold. Unknown keys are echoed and
    // skipped, and a repeated size key keeps its last value.
    for (int n = 1; n <= 8 && getTextLine(in, line); ++n) {
        headerLines = n;
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        std::string text;
        int value = 0;
        // value stays 0 when the line has no whole integer; only the size keys treat that as an
        // error.
        const bool hasValue = static_cast<bool>(fields >> text) && parseWholeInt(text, value);
        std::cerr << key << "::::" << value << std::endl;
        if (key == "num_params:") {
            num_params = value;  // replaced below by what the sizes imply
            continue;
        }
        for (Size& size : sizes) {
            if (key != size.key) continue;
            if (!hasValue) throw RivoInputError(source, n, "'" + key + "' needs an integer");
            *size.field = value;
            size.given = true;
        }
    }
    for (const Size& size : sizes)
        if (!size.given)
            throw RivoInputError(source, 0, std::string("the model header does not give '") + size.key + "'");
    validateModelSizes(source);

    // The weights come in three blocks: G*Y from gateStart, G*H from gate_link_start, and H*D from
    // ifs. With G=2, H=3, Y=12 and D=36, gate_link_start is 24, ifs is 30 and count is 30 + 108 =
    // 138.
    const long long G = num_gates, H = num_gates2, Y = num_labels, D = dim_features;
    const long long count = G * (H + Y) + H * D;
    // The offsets and num_params are ints, so a total above INT_MAX is refused before any cast.
    if (count > INT_MAX) throw RivoInputError(source, 0, "the model sizes imply more weights than can be held");
    gateStart = 0;
    gate_link_start = static_cast<int>(G * Y);
    ifs = static_cast<int>(G * (H + Y));
    num_params = static_cast<int>(count);

    // Weights are read as they come: a header promising millions of weights
    // in a short file costs nothing before the file runs out.
    weights.clear();
    weights.reserve(static_cast<std::size_t>(std::min<long long>(count, 1 << 20)));
    // The reader starts counting at headerLines, so its messages give line numbers within the
    // whole file.
    ValueReader values(in, source, headerLines);
    for (long long k = 0; k < count; ++k)
        weights.push_back(values.number("weight " + std::to_string(k + 1) + " of " + std::to_string(count)));
    // Trailing values are an error too, so a model file of other sizes cannot load silently.
    if (!values.atEnd())
        values.fail("more values than the " + countOf(count, "weight") + " the model sizes imply");
    energy_pair_count = 0;
    std::cerr << "num_params = " << num_params << std::endl;
}

void RIVO::validateModelSizes(const std::string& source) const {
    auto fail = [&](const std::string& what) { throw RivoInputError(source, 0, what); };
    if (num_labels != kRivoLabels)
        fail("the model has " + countOf(num_labels, "distance label") + "; the RIVO potential needs " +
             std::to_string(kRivoLabels));
    if (dim_one_pos < 5)
        fail("dim_one_pos " + std::to_string(dim_one_pos) +
             ": at least 5 values per position are needed (3 secondary-structure values, the neff, ..., the bias)");
    if (window_size < 1) fail("window_size " + std::to_string(window_size) + " must be at least 1");
    // Zero gates pass; only negative counts are refused.
    if (num_gates < 0 || num_gates2 < 0) fail("the numbers of gates must not be negative");
    const long long w = window_size, F = dim_one_pos;
    // For window_size 3 and dim_one_pos 5: 2*(3/2) + 2*3*5 + 4 = 2 + 30 + 4 = 36.
    const long long expected = 2 * (w / 2) + 2 * w * F + 4;
    if (dim_features != expected)
        fail("dim_features " + std::to_string(dim_features) + " does not fit window_size " + std::to_string(w) +
             " and dim_one_pos " + std::to_string(F) + " (2*(window_size/2) + 2*window_size*dim_one_pos + 4 = " +
             std::to_string(expected) + ")");
}

double RIVO::tableBytesFor(long long length) const {
    const double L = static_cast<double>(length);
    // pair_index, the store's chain heads, the backbone-fill states; the
    // per-residue parts and the features
    const double perCell = 4 + 4 + 2;
    // 10 bytes per residue pair, plus 16 per second-layer gate and 8 per feature value for each
    // residue. For L=100, num_gates2=10 and dim_one_pos=5: 100000 + 16000 + 4000 = 120000 bytes.
    return L * L * perCell + 16.0 * num_gates2 * L + 8.0 * dim_one_pos * L;
}

double RIVO::availableBytes() { return availableMemoryBytes(); }

void RIVO::LoadData(const std::string& path) {
    // The feature file has no default; an empty path is reported as a missing option.
    if (path.empty()) throw RivoInputError("feature file", 0, "none given (option -A)");
    feature_path = path;
    std::ifstream in = openRivoInput(path, "feature file");
    readFeatures(in, path);
}

void RIVO::readFeatures(std::istream& in, const std::string& source) {
    std::cerr << " gateStart=" << gateStart << "; ifs=" << ifs << " - Load Data: " << dim_one_pos << std::endl;
    std::string first;
    if (!getTextLine(in, first)) throw RivoInputError(source, 0, "the feature file is empty");
    // "L K name#": the name is the rest of the line after K, its leading
    // blank included.
    std::istringstream header(first);
    std::string lengthText, labelText;
    int length = 0, labels = 0;
    header >> lengthText >> labelText;
    if (!parseWholeInt(lengthText, length) || !parseWholeInt(labelText, labels))
        throw RivoInputError(source, 1, "the first line must start with the length and the label count");
    std::string name;
    // tellg gives the position just past K. When nothing follows K, the extraction hit end of
    // input, tellg reports -1 or the line's end, and the name stays empty.
    const std::streamoff at = header.tellg();
    if (at >= 0 && static_cast<std::size_t>(at) < first.size()) name = first.substr(static_cast<std::size_t>(at));
    if (length < 1) throw RivoInputError(source, 1, "length " + std::to_string(length) + ": no residue to predict");
    // The tables of residue pairs that every prediction needs; the pairs
    // themselves are counted when a prediction lists them.
    const double need = tableBytesFor(length), have = availableMemoryBytes();
    // The check runs before any table is built; need depends on the model's sizes, so the model
    // must already be loaded.
    if (need > have)
        throw RivoInputError(source, 1, "a protein of " + countOf(length, "residue") + " needs about " +
                                            megabytes(need) + " MB for the model's tables, more than the " +
                                            megabytes(have) + " MB of memory this process can have");
    std::cerr << " *** " << source << ":" << length << ", " << name << std::endl;

    FeatureRows rows;
    const int F = dim_one_pos;
    // Rows grow as values arrive: a header claiming many residues costs
    // nothing before the file runs out.
    std::vector<double>& cells = rows.values();
    // The up-front reserve is capped at 1<<20 values, as for the weights.
    cells.reserve(static_cast<std::size_t>(std::min<double>(static_cast<double>(length) * F, 1 << 20)));
    ValueReader values(in, source, 1);
    for (int p = 0; p < length; ++p) {
        // Each position reads dim_one_pos - 1 values and then gets 1.0 as the bias. With
        // dim_one_pos 5, that is four values and then 1.0, five per row.
        for (int v = 0; v < F - 1; ++v)
            cells.push_back(values.number("value " + std::to_string(v + 1) + " of position " + std::to_string(p + 1)));
        cells.push_back(1.0);  // the bias
    }
    rows.setWidth(F);
    // Leftover values mean the file was written for another dim_one_pos.
    if (!values.atEnd())
        values.fail("more values than " + countOf(length, "position") + " of " + std::to_string(F - 1) +
                    " (the model's dim_one_pos - 1): the feature file does not fit the model");

    try {
        // param_mode reaches SEQUENCE only under profiles that read config_param; the others pass
        // 0.
        sequence.reset(new SEQUENCE(length, this, name, profile_->readsConfigParam ? param_mode : 0));
    } catch (const std::bad_alloc&) {
        throw outOfMemory(source, length);
    }
    sequence->features = std::move(rows);

    double sum = 0.0;
    // Index 3 is each position's fourth value, the neff. The mean plus 1 is stored, so values 2
    // and 4 give 4.
    for (int p = 0; p < length; ++p) sum += sequence->features[p][3];
    neff = sum / length + 1.0;
    std::cerr << "NEFF=" << neff << std::endl;
    // This is the same formula as the weight count, so nnz_param equals num_params after readModel
    // succeeds.
    nnz_param = (num_gates2 + num_labels) * num_gates + num_gates2 * dim_features;
    if (profile_->reportsNnzParam) {
        std::cerr << "Data: num_data=" << length << "; num_gates=" << num_gates << "; num_gates2=" << num_gates2
                  << std::endl;
        std::cerr << " num_params=" << num_params << "; nnz_param=" << nnz_param << "; num_labels=" << num_labels
                  << "; dim_features=" << dim_features << std::endl;
    } else {
        std::cerr << "Data: num_gates=" << num_gates << "; num_gates2=" << num_gates2 << std::endl;
        std::cerr << " num_params=" << num_params << "; num_labels=" << num_labels << "; dim_features=" << dim_features
                  << std::endl;
    }
}

RivoInputError RIVO::outOfMemory(const std::string& source, int length) {
    return RivoInputError(source, 0,
                          "the model's tables for this protein of " + countOf(length, "residue") +
                              " need more memory than this process can have");
}
void RIVO::saveErrorFormat() {
    // Only the first call records the format. restoreErrorFormat leaves the flag set, so every
    // later restore returns to the format from before the run's first fill.
    if (errorFormatSaved_) return;
    errorFlags_ = std::cerr.flags();
    errorPrecision_ = std::cerr.precision();
    errorFormatSaved_ = true;
}

void RIVO::restoreErrorFormat() {
    // Without a saved format there is nothing to restore, and standard error keeps its current
    // format.
    if (!errorFormatSaved_) return;
    std::cerr.flags(errorFlags_);
    std::cerr.precision(errorPrecision_);
}

void RIVO::reset(int start, int end, const std::vector<int>& mask) {
    // The per-decoy statistics are cleared on every call, whether or not a range is given.
    energy_pair_count = 0;
    if (sequence) sequence->clearBackboneFills();
    referenceWarned_ = false;
    farReferenceRadius_ = std::numeric_limits<double>::quiet_NaN();
    if (sequence) {
        // The loops stop at 40 as well as at num_labels; validated models have 12 labels.
        for (int a = 0; a < num_labels && a < 40; ++a)
            for (int b = 0; b < num_labels && b < 40; ++b) {
                sequence->confusion_counts[a][b] = 0;
                sequence->confusion_energies[a][b] = 0.0;
            }
    }
    // A negative start or end keeps the previous range and mask.
    if (start < 0 || end < 0) return;
    range_start = start;
    range_end = end;
    const std::size_t n = std::min(mask.size(), residue_mask.size());
    // Mask entries beyond residue_mask are ignored, and missing ones disable: with 5 residues and
    // mask {1,0,1}, the result is {1,0,1,0,0}.
    for (std::size_t p = 0; p < residue_mask.size(); ++p) residue_mask[p] = p < n ? mask[p] : 0;
}
