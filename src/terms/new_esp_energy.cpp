/*
 * Loads the NewESP model and turns it into per-residue energies. Read parses the header, the
 * parameter line and the reference rows, then sets seqLength, scales the profile lines and
 * precomputes each gate's profile sum per position, so Energy only adds the size term. That order
 * is required because the gates need the profile and the profile is sized by seqLength. A
 * malformed part throws ExitRequest with status 1 after a message naming the file and the line.
 */
#include "new_esp_energy.h"
#include "text_lines.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "exit_request.h"

namespace {

constexpr int kHeaderLines = 5;

// Writes "NewESP: <source>: line <n>: <what>" and throws, so it never returns and callers need no
// code after it.
[[noreturn]] void fail(const std::string& source, int line, const std::string& what) {
    std::cerr << "NewESP: " << source << ": line " << line << ": " << what << std::endl;
    throw ExitRequest{1};
}

}  // namespace

void NewESPEnergy::Init(const std::string& path, std::vector<std::string>& lines) {
    std::ifstream in(path.c_str());
    if (!in) {
        std::cerr << "Cannot find the params file for NewESPEnergy: " << path << std::endl;
        throw ExitRequest{1};
    }
    Read(in, path, lines);
}

void NewESPEnergy::Read(std::istream& in, const std::string& source, std::vector<std::string>& lines) {
    const int S = numStates;
    std::string line;
    // At most five header lines are read, stopping early at the end of input. An unknown key is
    // ignored, and a file without "num_params:" keeps 0, reads no parameters and then fails the
    // 4050 check.
    for (int k = 0; k < kHeaderLines && getTextLine(in, line); ++k) {
        std::istringstream fields(line);
        std::string key;
        int value = 0;
        fields >> key >> value;
        if (key == "num_params:") numParams = value;
        else if (key == "num_gates:") numGates = 30;
        else if (key == "window_size:") windowSize = 1;
        else if (key == "dim_features:") dimFeatures = 101;
    }
    const int L = static_cast<int>(lines.size());
    std::cerr << "psp file has totally lines of " << L << std::endl;

    // Every array starts at zero; a second Init starts afresh.  Until the
    // model is complete no position is scored (seqLength 0).
    seqLength = 0;
    params.clear();
    gateInputs.clear();
    profile.clear();
    refProb.assign(static_cast<std::size_t>(S) * kSizeBins, 0.0);

    const int parameterLine = kHeaderLines + 1;
    if (!getTextLine(in, line))
        fail(source, parameterLine, "no parameter line; the model needs at least " + std::to_string(kMinParams) +
                                        " parameters");
    {
        // Read up to num_params numbers; the vector grows with what the
        // line holds, not with what the header claims.
        std::istringstream numbers(line);
        double v = 0.0;
        while (static_cast<int>(params.size()) < numParams && numbers >> v) params.push_back(v);
    }
    if (static_cast<int>(params.size()) < kMinParams)
        fail(source, parameterLine,
             countOf(static_cast<long long>(params.size()), "parameter") + " read (num_params: " +
                 std::to_string(numParams) + "); the model needs at least " + std::to_string(kMinParams));

    for (int s = 1; s < S; ++s) {
        const int lineNumber = parameterLine + s;
        if (!getTextLine(in, line))
            fail(source, lineNumber, "missing the reference probabilities of class " + std::to_string(s));
        std::istringstream fields(line);
        int ignored = 0;
        int read = 0;
        double v = 0.0;
        // A row whose leading integer cannot be read counts as 0 probabilities read and fails
        // below.
        if (fields >> ignored)
            for (; read < kSizeBins && fields >> v; ++read) refProb[static_cast<std::size_t>(s * kSizeBins + read)] = v;
        if (read < kSizeBins)
            fail(source, lineNumber, "class " + std::to_string(s) + " has " + std::to_string(read) + " of " +
                                         std::to_string(kSizeBins) + " reference probabilities");
        std::string bins;
        for (int b = 0; b < kSizeBins; ++b)
            if (!(refProb[static_cast<std::size_t>(s * kSizeBins + b)] > 0.0)) bins += " " + std::to_string(b);
        if (!bins.empty())
            std::cerr << "NewESP: " << source << ": line " << lineNumber << ": reference probabilities of class " << s
                      << " are not positive in size bins" << bins << "; those residues score 0" << std::endl;
    }
    seqLength = L;
    CalculatePSP(lines);
    ComputeGatesTable();
}

int NewESPEnergy::CalculatePSP(std::vector<std::string>& lines) {
    const int n = std::min(seqLength, static_cast<int>(lines.size()));
    profile.assign(static_cast<std::size_t>(seqLength) * kProfileColumns, 0.0);
    for (int i = 0; i < n; ++i) {
        std::istringstream fields(lines[static_cast<std::size_t>(i)]);
        int value = 0;
        int read = 0;
        for (; read < kProfileColumns && fields >> value; ++read)
            profile[static_cast<std::size_t>(i * kProfileColumns + read)] = value / 100.0;
        if (read < kProfileColumns)
            std::cerr << "NewESP: profile line " << i + 1 << " has " << read << " of " << kProfileColumns
                      << " numbers; the missing ones count as 0" << std::endl;
    }
    return 1;
}

void NewESPEnergy::ComputeGatesTable() {
    const int L = seqLength;
    gateInputs.assign(static_cast<std::size_t>(numGates) * static_cast<std::size_t>(L), 0.0);
    // A position needs two neighbours on each side, so only 2..L-3 get sums. With L = 5 only
    // position 2 does; the rest stay 0, and ComputeProb refuses those positions.
    if (L <= 4) return;
    for (int g = 0; g < numGates; ++g)
        for (int i = 2; i <= L - 3; ++i) {
            double sum = 0.0;
            // Window slot w covers position i - 2 + w and uses gate features 20w..20w+19, so
            // features 0..99 are the profile and feature 100 (dimFeatures - 1) is left for the
            // size.
            for (int w = 0; w < 5; ++w)
                for (int a = 0; a < kProfileColumns; ++a)
                    sum += profile[static_cast<std::size_t>((i - 2 + w) * kProfileColumns + a)] *
                           getGateWeight(g, kProfileColumns * w + a);
            gateInputs[static_cast<std::size_t>(g) * static_cast<std::size_t>(L) + static_cast<std::size_t>(i)] = sum;
        }
}

// Counts 0 and 1 both map to class 0, 2 maps to 1, 20 maps to 19, and every count above 20 also
// maps to 19.
int NewESPEnergy::getbin(int count) {
    if (count <= 0) return 0;
    return count <= 20 ? count - 1 : 19;
}

double NewESPEnergy::getGateWeight(int gate, int feature) const {
    // Gate weights start after 20 * (20 + 30 + 1) = 1020 numbers. Gate 29, feature 100 reaches
    // index 1020 + 2929 + 100 = 4049, which is why at least 4050 parameters are required.
    return params[static_cast<std::size_t>(numStates * (numStates + numGates + 1) + gate * dimFeatures + feature)];
}

double NewESPEnergy::getStateWeight(int state, int gate) const {
    // Class weights start at 20 * 21 = 420, 30 per class, filling 420..1019 just before the gate
    // weights.
    return params[static_cast<std::size_t>(numStates * (numStates + 1) + state * numGates + gate)];
}

// Each gate is the logistic of its precomputed profile sum plus x times its size weight. Each
// class's score is the weighted sum of the gates, and a softmax gives the requested class's
// probability.
double NewESPEnergy::ComputeProb(int position, double x, int state) const {
    if (position < 2 || position > seqLength - 3 || state < 0 || state >= numStates) return -1.0;
    std::vector<double> gate(static_cast<std::size_t>(numGates));
    for (int g = 0; g < numGates; ++g) {
        const double input = gateInputs[static_cast<std::size_t>(g) * static_cast<std::size_t>(seqLength) +
                                        static_cast<std::size_t>(position)] +
                             x * getGateWeight(g, dimFeatures - 1);
        gate[static_cast<std::size_t>(g)] = 1.0 / (1.0 + std::exp(-input));
    }
    std::vector<double> score(static_cast<std::size_t>(numStates), 0.0);
    for (int s = 0; s < numStates; ++s)
        for (int g = 0; g < numGates; ++g) score[static_cast<std::size_t>(s)] += getStateWeight(s, g) * gate[static_cast<std::size_t>(g)];
    // Shifted by the largest score, which leaves the softmax unchanged:
    // large weights would otherwise overflow exp() into inf / inf.
    const double top = *std::max_element(score.begin(), score.end());
    double sum = 0.0;
    for (double z : score) sum += std::exp(z - top);
    return std::exp(score[static_cast<std::size_t>(state)] - top) / sum;
}

double NewESPEnergy::ComputeRefProb(int position, double x, int state) const { return ComputeProb(position, x, state); }

double NewESPEnergy::Energy(int position, double radius, int count) const {
    const int s = getbin(count);
    if (s == 0 || position < 0) return 0.0;
    if (!(std::fabs(radius) < 1e9)) return 0.0;
    // Example: a radius of 20.7 truncates to 20, giving size bin 11 and size feature x = 0.11. A
    // count of 5 gives class 4, and the energy is -ln(P / refProb[4 * 27 + 11]).
    const long b = static_cast<long>(radius) - 9;
    // Reference probabilities exist for size bins 0..26 (radius 9 to 36 A).
    if (b < 0 || b >= kSizeBins) return 0.0;
    const double p = ComputeProb(position, b / 100.0, s);
    // A refused position returns -1 from ComputeProb and scores 0 here.
    if (!(p > 0.0)) return 0.0;
    const double reference = refProb[static_cast<std::size_t>(s * kSizeBins + b)];
    if (!(reference > 0.0)) return 0.0;
    return -std::log(p / reference);
}
