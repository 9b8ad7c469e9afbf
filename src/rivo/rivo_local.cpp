/*
 * Scores a path of fragment labels with a first-order chain model over per-residue features.
 * Initialize reads the model header and weights, then the label names, and fills the exponentiated
 * transition rows of the labels marked active. It then loads the feature file, which sets the
 * length and builds each position's window features. ComputeVi4Sampling turns gate outputs into
 * exponentiated state scores and sizes the forward buffers. Calculate1orderEnergy needs all of
 * this: it runs a normalised forward pass over a range, then sums backwards each label's negative
 * log conditional probability over its background frequency.
 */
#include "rivo_local.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "text_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>

#include "rivo_input.h"

namespace {

// Background frequency of each fragment label in native structures.
const double kBackgroundFrequencies[kLocalLabels] = {
    0.0020, 0.0096, 0.0416, 0.0046, 0.1023, 0.0831, 0.0019, 0.0045, 0.0107, 0.0079,  //
    0.0036, 0.0040, 0.0100, 0.0382, 0.0037, 0.0082, 0.0107, 0.0093, 0.0042, 0.0106,  //
    0.0103, 0.0050, 0.0250, 0.0070, 0.0066, 0.0189, 0.0086, 0.0051, 0.0063, 0.0058,  //
    0.0089, 0.0107, 0.0095, 0.0118, 0.0051, 0.0074, 0.0091, 0.0055, 0.0039, 0.0046,  //
    0.0117, 0.0028, 0.0047, 0.0036, 0.0037, 0.0084, 0.0093, 0.0209, 0.0052, 0.0051,  //
    0.0031, 0.0092, 0.0076, 0.0185, 0.0067, 0.0028, 0.0075, 0.0028, 0.0080, 0.0052,  //
    0.0133, 0.0038, 0.0034, 0.0101, 0.0071, 0.0054, 0.0062, 0.0078, 0.0013, 0.0038,  //
    0.0067, 0.0049, 0.0053, 0.0039, 0.0074, 0.0066, 0.0123, 0.0104, 0.0035, 0.0147,  //
    0.0079, 0.0043, 0.0038, 0.0108, 0.0030, 0.0047, 0.0105, 0.0044, 0.0298, 0.0066,  //
    0.0055, 0.0100, 0.0086, 0.0012, 0.0045, 0.0133, 0.0144, 0.0062, 0.0021, 0.0180,
};

// Header lines longer than this end the header of the model file.
const std::size_t kHeaderLineLimit = 10239;

// Maps any real to (0, 1); for example, t = 0 gives 0.5.
double logistic(double t) { return 1.0 / (1.0 + std::exp(-t)); }

}  // namespace

const std::vector<double>& localBackgroundFrequencies() {
    // Copied from the table once, on the first call.
    static const std::vector<double> table(kBackgroundFrequencies, kBackgroundFrequencies + kLocalLabels);
    return table;
}

// ---------------------------------------------------------------------------
// RIVOLocalSEQUENCE

RIVOLocalSEQUENCE::RIVOLocalSEQUENCE(int n, RIVOLocal* owner) { Init(n, owner); }

void RIVOLocalSEQUENCE::Init(int n, RIVOLocal* owner) {
    std::cerr << "RIVOLocalSEQUENCE::Init(" << n << ")" << std::endl;
    // The lazily made matrices are dropped, so each is made afresh for the new length.
    forward.reset();
    backward.reset();
    arrVi.reset();
    model = owner;
    length = n;
    const std::size_t L = static_cast<std::size_t>(n);
    trueLabels.assign(L, 0);
    decodedLabels.assign(L, 0);
    // Holds dim_features values per position, position by position.
    features.assign(L * static_cast<std::size_t>(owner->dim_features), 0.0);
    positionFeatures.assign(L * static_cast<std::size_t>(owner->dim_one_pos), 0.0);
    // gates takes the profile's matrix settings; its shape is set by ComputeGates.
    gates = ScoreMatrix(owner->profile().matrices);
}

ScoreMatrix& RIVOLocalSEQUENCE::madeOnFirstUse(std::unique_ptr<ScoreMatrix>& m, const char* name, int rows,
                                                int cols) {
    // Made once, with the profile's settings and the name. Later calls only reshape when rows or
    // columns differ, and leave the contents to the caller.
    if (!m) {
        m.reset(new ScoreMatrix(model->profile().matrices));
        m->name = name;
    }
    if (m->rows != rows || m->cols != cols) m->resize(rows, cols);
    return *m;
}

void RIVOLocalSEQUENCE::makeFeatures() {
    const int F = model->dim_one_pos, w = model->window_size, D = model->dim_features, h = w / 2;
    for (int i = 0; i < length; ++i) {
        double* row = getFeatures(i);
        int f = 0;
        for (int j = 0; j < w; ++j) {
            // The window is centred on i; for w = 5, h = 2, it covers positions i-2 to i+2.
            // Positions outside the sequence contribute zeros.
            const int p = i + j - h;
            const bool inside = p >= 0 && p < length;
            // Index 0 for outside positions keeps the pointer inside the buffer; its values are
            // not read.
            const double* values = positionFeatures.data() + static_cast<std::size_t>(inside ? p : 0) * F;
            for (int v = 0; v < F; ++v) row[f++] = inside ? values[v] : 0.0;
        }
        // validateSizes makes dim_features exactly w*F + 1, so f is D - 1 here and the last slot
        // is the bias.
        if (f < D) row[f] = 1.0;
    }
}

double* RIVOLocalSEQUENCE::getFeatures(int position) {
    return features.data() + static_cast<std::size_t>(position) * model->dim_features;
}

double RIVOLocalSEQUENCE::GetGateOutput(int gate, const double* row) const {
    const int D = model->dim_features;
    // Gate g's D weights start at gateWeightStart + g*D, after the transition and state weights.
    const double* w = model->weights.data() + model->gateWeightStart + static_cast<std::size_t>(gate) * D;
    double s = 0.0;
    for (int f = 0; f < D; ++f) s += row[f] * w[f];
    return logistic(s);
}

void RIVOLocalSEQUENCE::ComputeGates() {
    const int G = model->num_gates;
    gates.resize(G, length);
    for (int i = 0; i < length; ++i) {
        const double* row = getFeatures(i);
        // gates is gate-major: gate g's outputs for all positions are contiguous.
        for (int g = 0; g < G; ++g) gates.data[static_cast<std::size_t>(g) * length + i] = GetGateOutput(g, row);
    }
}

void RIVOLocalSEQUENCE::ComputeVi4Sampling() {
    const int N = model->num_states, G = model->num_gates;
    ScoreMatrix& vi = madeOnFirstUse(arrVi, "", N + 1, length);
    // Zeroed so that rows of states missing from the active list hold 0.
    vi.Fill(0.0);
    for (int n = 0; n < model->activeCount(); ++n) {
        const int k = model->activeStateList[n];
        // Each active state's G weights sit at iGateStart + k*G. Its score at position i is the
        // weighted sum of the gate outputs there.
        const double* w = model->weights.data() + model->iGateStart + static_cast<std::size_t>(k) * G;
        double* out = vi.data.data() + static_cast<std::size_t>(k) * length;
        for (int i = 0; i < length; ++i) {
            double s = 0.0;
            for (int g = 0; g < G; ++g) s += gates.data[static_cast<std::size_t>(g) * length + i] * w[g];
            out[i] = s;
        }
    }
}

// ---------------------------------------------------------------------------
// RIVOLocal

RIVOLocal::RIVOLocal(const RivoProfile& profile)
    : transitionMatrix(profile.matrices),
      stateMatrix(profile.matrices),
      forwardMatrix(profile.matrices),
      residueEnergy(profile.matrices),
      profile_(&profile) {
    transitionMatrix.name = "transitionMatrix";
    stateMatrix.name = "stateMatrix";
    forwardMatrix.name = "forwardMatrix";
    residueEnergy.name = "residueEnergy";
}

void RIVOLocal::Initialize(const std::string& modelFile, const std::string& labelFile, const std::string& dataFile,
                           int modeArgument) {
    backgroundFreq = localBackgroundFrequencies();
    for (double f : backgroundFreq) std::cerr << f << " ";
    std::cerr << std::endl;
    std::cerr << profile_->localModelFileLabel << modelFile << ")" << std::endl;
    mode = modeArgument;
    {
        std::ifstream in = openRivoInput(modelFile, "RIVO local model file");
        readModel(in, modelFile);
    }
    {
        std::ifstream in = openRivoInput(labelFile, "RIVO local label file");
        readLabels(in, labelFile);
    }
    const int N = num_states;
    // activeStateList is taken after internal_order, so it sees the values in that order.
    activeStates.internal_order();
    activeStateList = activeStates.values.data;

    // Sized for the non-zero weights plus one, with N+1 rows like the transition table.
    d_sparseMi = sparselib::CCoorMatrix<double>(static_cast<unsigned>(N + 1), static_cast<unsigned>(N),
                                                static_cast<unsigned>(nonZeroWeights_ + 1));
    std::cerr << " Compute Transition Matrix " << nonZeroWeights_ << std::endl;
    transitionMatrix.resize(N + 1, N);
    // Only row a+1 of each active label a is written here; row 0 and the rows of other labels are
    // not.
    for (int n = 0; n < activeCount(); ++n) {
        const int a = activeStateList[n];
        for (int b = 0; b < N; ++b)
            transitionMatrix.data[static_cast<std::size_t>(a + 1) * N + b] =
                std::exp(weights[static_cast<std::size_t>(a + 1) * N + b]);
    }
    // The sparse transition index is built empty: the dense table above is
    // what the energy reads.
    d_sparseMi.internal_order();
    std::cerr << "iGateStart:=" << iGateStart << " d_sparseMi:=" << d_sparseMi.nnz << std::endl;
    sparseFrom = d_sparseMi.row_index.data;
    sparseTo = d_sparseMi.col_index.data;
    sparseRows = d_sparseMi;
    sparseCols = d_sparseMi;

    // The feature file sets length and the sequence, which ComputeVi4Sampling and residueEnergy's
    // shape need, so it must come first.
    LoadSamplerData(dataFile);
    ComputeVi4Sampling();
    residueEnergy.resize(length, N);
}

void RIVOLocal::readModel(std::istream& in, const std::string& source) {
    struct Key {
        const char* key;
        int* field;
        bool required;
        bool given;
    } keys[] = {{"num_params:", &num_params, true, false},    {"num_gates:", &num_gates, true, false},
                {"num_gates2:", &num_gates2, false, false},   {"window_size:", &window_size, true, false},
                {"dim_features:", &dim_features, true, false}, {"num_labels:", &num_labels, true, false},
                {"dim_one_pos:", &dim_one_pos, true, false}};
    int headerLines = 0;
    std::string line;
    // At most 8 header lines are read. A first word containing weights: ends the header, and the
    // weights follow on the stream.
    while (headerLines < 8 && getTextLine(in, line)) {
        ++headerLines;
        if (line.size() > kHeaderLineLimit)
            throw RivoInputError(source, headerLines, "a header line longer than 10239 characters");
        std::istringstream fields(line);
        std::string key;
        fields >> key;
        if (key.find("weights:") != std::string::npos) break;
        std::string text;
        int value = 0;
        // A missing or non-integer value fails only for keys in the table; other keys are logged
        // and skipped.
        const bool hasValue = static_cast<bool>(fields >> text) && parseWholeInt(text, value);
        std::cerr << key << "::::" << value << std::endl;
        for (Key& k : keys) {
            // A repeated key overwrites, so the last value given wins.
            if (key != k.key) continue;
            if (!hasValue) throw RivoInputError(source, headerLines, "'" + key + "' needs an integer");
            *k.field = value;
            k.given = true;
        }
    }
    for (const Key& k : keys)
        if (k.required && !k.given)
            throw RivoInputError(source, 0, std::string("the model header does not give '") + k.key + "'");
    // The sizes are checked before any weight offset is derived from them.
    validateSizes(source);

    const int N = num_labels;
    num_states = N;
    // Weights come as N*(N+1) transition weights, then N*num_gates state weights, then
    // num_gates*dim_features gate weights. For example, N = 3 with 2 gates gives iGateStart 12 and
    // gateWeightStart 18.
    iGateStart = N * (N + 1);
    gateWeightStart = iGateStart + N * num_gates;
    std::cerr << "1order QVXSampler with num_states=" << N << "; iGateStart=" << iGateStart << std::endl;
    activeStates = sparselib::CCoorMatrix<int>(static_cast<unsigned>(N), 1, static_cast<unsigned>(N * (N + 1) / 2));
    std::cerr << N * N / 1024 << ":::" << N * N / 1024 << "K" << 1 << std::endl;

    // Weights are read as they come: a header promising millions of
    // weights in a short file costs nothing before the file runs out.
    weights.clear();
    weights.reserve(static_cast<std::size_t>(std::min(num_params, 1 << 20)));
    std::vector<char> active(static_cast<std::size_t>(N), 0);
    nonZeroWeights_ = 0;
    ValueReader values(in, source, headerLines);
    for (int i = 0; i < num_params; ++i) {
        const double w = values.number("weight " + std::to_string(i + 1) + " of " + std::to_string(num_params));
        weights.push_back(w);
        if (w == 0) continue;
        ++nonZeroWeights_;
        // Only transition weights, those below iGateStart, mark labels active.
        if (i >= iGateStart) continue;
        // Both labels of a non-zero transition weight take part (the label
        // it weighs first).
        markActive(i % N, active);
        // Transition index i is row i/N, column i%N, and row r > 0 follows label r - 1. For
        // example, N = 3 and i = 5 mark labels 2 and 0; row 0 marks only its column.
        if (i / N - 1 >= 0) markActive(i / N - 1, active);
    }
    // Values left after num_params weights are an error, so a file for other sizes is refused.
    if (!values.atEnd())
        values.fail("more values than the " + countOf(num_params, "weight") + " of num_params");
}

void RIVOLocal::markActive(int label, std::vector<char>& active) {
    // Each label enters the list once; the active vector guards against repeats.
    if (active[static_cast<std::size_t>(label)]) return;
    active[static_cast<std::size_t>(label)] = 1;
    const unsigned k = activeStates.nnz;
    activeStates.row_index.data[k] = static_cast<unsigned>(label);
    activeStates.col_index.data[k] = 1;
    activeStates.values.data[k] = label;
    ++activeStates.nnz;
    activeStates.ordered = false;
}

void RIVOLocal::validateSizes(const std::string& source) const {
    auto fail = [&](const std::string& what) { throw RivoInputError(source, 0, what); };
    if (num_labels != kLocalLabels)
        fail("the model has " + countOf(num_labels, "label") + "; the RIVO local term needs " +
             std::to_string(kLocalLabels) + ", one per library fragment");
    if (window_size < 1) fail("window_size " + std::to_string(window_size) + " must be at least 1");
    if (dim_one_pos < 2)
        fail("dim_one_pos " + std::to_string(dim_one_pos) + ": at least one value per position and the bias are needed");
    if (num_gates < 0) fail("num_gates must not be negative");
    // Computed in long long, so window_size * dim_one_pos cannot wrap before the compare. For
    // example, window 5 and dim_one_pos 21 give 106.
    const long long expectedFeatures = static_cast<long long>(window_size) * dim_one_pos + 1;
    if (dim_features != expectedFeatures)
        fail("dim_features " + std::to_string(dim_features) + " does not fit window_size " +
             std::to_string(window_size) + " and dim_one_pos " + std::to_string(dim_one_pos) +
             " (window_size*dim_one_pos + 1 = " + std::to_string(expectedFeatures) + ")");
    const long long N = num_labels;
    // For example, N = 3, 2 gates and dim_features 106 give 12 + 6 + 212 = 230.
    const long long expected = N * (N + 1) + N * num_gates + static_cast<long long>(num_gates) * dim_features;
    if (num_params != expected)
        fail("num_params " + std::to_string(num_params) + " does not fit the sizes (N*(N+1) + N*num_gates + " +
             "num_gates*dim_features = " + std::to_string(expected) + ")");
}

void RIVOLocal::readLabels(std::istream& in, const std::string& source) {
    ValueReader values(in, source);
    std::string key;
    if (!values.next(key)) values.fail("the label file is empty");
    const int n = values.integer("the label count");
    std::cerr << num_states << "label file(" << source << "): " << key << n << std::endl;
    // A file whose first word is not num_label: is read no further and leaves the names as they
    // were.
    if (key != "num_label:") return;
    if (n < 0) values.fail("num_label: " + std::to_string(n) + " is not a count of labels");
    // The pairs are read before the list is sized: a count the file does
    // not hold must not size anything.
    std::vector<std::pair<int, std::string>> pairs;
    for (int k = 0; k < n; ++k) {
        const int index = values.integer("the index of label pair " + std::to_string(k + 1));
        std::string name;
        if (!values.next(name)) values.fail("the file ends before the name of label pair " + std::to_string(k + 1));
        pairs.emplace_back(index, name);
    }
    // Names play no part in the energy: more of them than the model has
    // labels name nothing, which is worth a word, not the run.
    if (n > num_states)
        std::cerr << "WARNING: " << source << ": num_label: " << countOf(n, "name") << " for a model of "
                  << countOf(num_states, "label") << "; the names past label " << num_states - 1 << " name nothing"
                  << std::endl;
    labelNames.assign(static_cast<std::size_t>(n), std::string());
    labelIndex.clear();
    for (const auto& pair : pairs) {
        // Pairs whose index is outside 0 to n-1 are dropped; a repeated index overwrites the
        // earlier name in labelNames.
        if (pair.first < 0 || pair.first >= n) continue;
        labelNames[static_cast<std::size_t>(pair.first)] = pair.second;
        labelIndex.insert(std::make_pair(pair.second, pair.first));
    }
}

void RIVOLocal::LoadSamplerData(const std::string& path) {
    // An empty path fails before anything is opened, naming the options that supply it.
    if (path.empty()) throw RivoInputError("local feature file", 0, "none given (option -A or -a)");
    std::ifstream in = openRivoInput(path, "RIVO local feature file");
    readSamplerData(in, path);
}

void RIVOLocal::readSamplerData(std::istream& in, const std::string& source) {
    std::string first;
    if (!getTextLine(in, first)) throw RivoInputError(source, 0, "the local feature file is empty");
    std::istringstream header(first);
    std::string text;
    int L = 0;
    header >> text;
    if (!parseWholeInt(text, L)) throw RivoInputError(source, 1, "the first line must start with the residue count");
    if (L < 1) throw RivoInputError(source, 1, "length " + std::to_string(L) + ": no residue");
    const int F = dim_one_pos;
    // Values first (they grow as they arrive), tables after: a header
    // claiming many residues costs nothing before the file runs out.
    std::vector<double> read;
    // Each position gives F - 1 values; the last column of each row is the bias 1.0 set below.
    read.reserve(static_cast<std::size_t>(std::min<long long>(static_cast<long long>(L) * (F - 1), 1 << 20)));
    ValueReader values(in, source, 1);
    for (int p = 0; p < L; ++p)
        for (int v = 0; v < F - 1; ++v)
            read.push_back(values.number("value " + std::to_string(v + 1) + " of position " + std::to_string(p + 1)));
    if (!values.atEnd())
        values.fail("more values than " + countOf(L, "position") + " of " + std::to_string(F - 1) +
                    " (the local model's dim_one_pos - 1): the file does not fit the model");
    // length and the sequence change only after the whole file has been read, so a failing file
    // leaves the earlier ones in place.
    length = L;
    sequence.Init(L, this);
    std::cerr << "LoadSamplerData(" << source << "): " << L << std::endl;
    for (int p = 0; p < L; ++p) {
        double* row = sequence.positionFeatures.data() + static_cast<std::size_t>(p) * F;
        for (int v = 0; v < F - 1; ++v) row[v] = read[static_cast<std::size_t>(p) * (F - 1) + v];
        row[F - 1] = 1.0;
    }
    // Needs positionFeatures filled, since it builds each position's window row from them.
    sequence.makeFeatures();
}

void RIVOLocal::ComputeVi4Sampling() {
    const int N = num_states, L = length;
    std::cerr << " Compute State Matrix -- " << std::endl;
    // Gates must exist before the state scores, which read them.
    sequence.ComputeGates();
    std::cerr << " ComputeVi with " << activeCount() << " states..." << std::endl;
    sequence.ComputeVi4Sampling();
    stateMatrix.resize(L, N);
    const ScoreMatrix& vi = *sequence.arrVi;
    for (int n = 0; n < activeCount(); ++n) {
        const int k = activeStateList[n];
        for (int i = 0; i < L; ++i)
            stateMatrix.data[static_cast<std::size_t>(i) * N + k] = std::exp(vi.data[static_cast<std::size_t>(k) * L + i]);
    }
    forwardMatrix.resize(L, N);
    // Buffers sized here are reused by every energy call.
    forwardNorm.assign(static_cast<std::size_t>(L), 0.0);
    pathLabels.assign(static_cast<std::size_t>(L), 0);
    scratch_.assign(static_cast<std::size_t>(N), 0.0);
}

// Returns 0 for an empty range, -1 for a label outside the model, and 1 otherwise. The labels just
// before and after the range are checked too, because the forward pass and the closing weights
// read them. For example, start 3, end 5 and n 10 check positions 2 to 6.
int RIVOLocal::clampRange(const std::vector<int>& labels, int& start, int& end) const {
    const int n = static_cast<int>(labels.size());
    if (start < 0) start = 0;
    // A decoy longer than the local feature file: its positions past the
    // file have no features to be scored with.  The scoring term, which
    // knows the decoy, says so once per decoy.
    if (end >= length) end = length - 1;
    // end is bounded by both the feature file's length and the last label.
    end = std::min(end, n - 1);
    if (start > end) return 0;
    // A label outside the model has probability 0: an impossible path.
    const int before = start > 0 ? start - 1 : start;
    const int after = end < n - 1 ? end + 1 : end;
    for (int t = before; t <= after; ++t)
        if (labels[static_cast<std::size_t>(t)] < 0 || labels[static_cast<std::size_t>(t)] >= num_states) return -1;
    return 1;
}

namespace {
// p[k] += f * from[k] for k = 0 .. n-1, two at a time where the processor
// has the vectors (each p[k] gets the same product and sum as one at a
// time: no fused multiply-add).
void addScaled(double* p, const double* from, double f, int n) {
    int k = 0;
#if defined(__SSE2__)
    const __m128d fv = _mm_set1_pd(f);
    // Loads and stores are unaligned, so p and from need no 16-byte alignment.
    for (; k + 2 <= n; k += 2) _mm_storeu_pd(p + k, _mm_add_pd(_mm_loadu_pd(p + k), _mm_mul_pd(fv, _mm_loadu_pd(from + k))));
#endif
    for (; k < n; ++k) p[k] += f * from[k];
}
}  // namespace

// Fills rows start to end of forwardMatrix. A start above 0 conditions on the fixed label before
// it, so earlier rows are never read.
void RIVOLocal::forwardPass(const std::vector<int>& labels, int start, int end) {
    const int N = num_states;
    const double* T = transitionMatrix.data.data();  // row a + 1: after label a
    const double* S = stateMatrix.data.data();
    double* Fm = forwardMatrix.data.data();
    double* p = scratch_.data();
    for (int t = start; t <= end; ++t) {
        double* row = Fm + static_cast<std::size_t>(t) * N;
        const double* s = S + static_cast<std::size_t>(t) * N;
        // Position 0 has no label before it, so its row is the state scores alone.
        if (t == 0) {
            for (int k = 0; k < N; ++k) row[k] = s[k];
        } else if (t == start) {
            // Only the fixed previous label's transition row, labels[start-1] + 1, weighs the
            // states.
            const double* from = T + static_cast<std::size_t>(labels[static_cast<std::size_t>(start - 1)] + 1) * N;
            for (int k = 0; k < N; ++k) row[k] = from[k] * s[k];
        } else {
            const double* previous = row - N;
            for (int k = 0; k < N; ++k) p[k] = 0.0;
            // Row by row of T: each p[k] still adds its terms in order of j.
            for (int j = 0; j < N; ++j) addScaled(p, T + static_cast<std::size_t>(j + 1) * N, previous[j], N);
            for (int k = 0; k < N; ++k) row[k] = p[k] * s[k];
        }
        double Z = 0.0;
        for (int k = 0; k < N; ++k) Z += row[k];
        // Each row is scaled to sum to 1 and its sum is kept. Zero entries are skipped, so an
        // all-zero row is never divided by its zero sum.
        forwardNorm[static_cast<std::size_t>(t)] = Z;
        for (int k = 0; k < N; ++k)
            if (row[k] != 0) row[k] /= Z;
    }
}

void RIVOLocal::closingWeights(int t, int next, bool hasNext, double* w) const {
    const int N = num_states;
    const double* row = forwardMatrix.data.data() + static_cast<std::size_t>(t) * N;
    const double* T = transitionMatrix.data.data();
    // With a next label, each weight is the forward value times the transition into that label. At
    // the sequence's last position, it is the forward value alone.
    for (int k = 0; k < N; ++k) w[k] = hasNext ? row[k] * T[static_cast<std::size_t>(k + 1) * N + next] : row[k];
}

double RIVOLocal::Calculate1orderEnergy(std::vector<int>& labels, int start, int end) {
    const int n = static_cast<int>(labels.size());
    const int range = clampRange(labels, start, end);
    // An empty range costs 0; a label outside the model gives infinite energy.
    if (range == 0) return 0.0;
    if (range < 0) return std::numeric_limits<double>::infinity();
    forwardPass(labels, start, end);

    double* w = scratch_.data();
    // next is the label after the range, or -1 when the range ends at the sequence's end.
    int next = end < n - 1 ? labels[static_cast<std::size_t>(end + 1)] : -1;
    double E = 0.0;
    for (int t = end; t >= start; --t) {
        // hasNext is false only at t = n-1, the one place next can be -1.
        closingWeights(t, next, t != n - 1, w);
        double W = 0.0;
        for (int k = 0; k < num_states; ++k) W += w[k];
        const int y = labels[static_cast<std::size_t>(t)];
        // w[y]/W is label y's probability at t given the forward values and the label at t+1,
        // taken as log-odds against the background. For example, 0.1 against 0.02 adds -ln 5 ≈
        // -1.609.
        E -= std::log((w[y] / W) / backgroundFreq[static_cast<std::size_t>(y)]);
        // Moving backwards, the label just scored becomes the next label of the position before
        // it.
        next = y;
    }
    return E;
}
