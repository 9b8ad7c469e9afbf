// NewESP: a profile-conditioned burial model.  For a residue it asks which
// of 20 CA-neighbour-count classes the residue should have: 30 logistic
// gates read a five-residue window of the sequence profile plus the
// chain's size, a softmax over the classes gives the probability of the
// observed class, and the energy is -ln(P(class) / reference probability
// of that class at that size).
//
// Configuration ("./config/new_esp.cfg"):
//   lines 1-5   header, "key integer": "num_params:" (at least 4050),
//               "num_gates:", "window_size:", "dim_features:" (the model's
//               shape is fixed: their presence sets 30 gates, window 1 and
//               101 features, whatever the value)
//   line 6      the parameters, whitespace-separated, all on this line:
//               420 unused, 20 x 30 class weights of the gates, 30 x 101
//               gate weights (5 x 20 profile window weights, then size)
//   lines 7-25  classes 1..19: an integer (ignored), then 27 reference
//               probabilities, one per size bin (radius of gyration 9..36 A)
// Profile lines (-P): one per residue position, 20 integers (percent).
#pragma once

#include <istream>
#include <string>
#include <vector>

class NewESPEnergy {
public:
    static constexpr int kSizeBins = 27;
    static constexpr int kMinParams = 4050;
    static constexpr int kProfileColumns = 20;

    // Reads the configuration file and the profile lines and builds the
    // gates' profile inputs.  A file that cannot be opened, a parameter
    // line of fewer than 4050 numbers or a missing reference row write a
    // message naming the file and end the run with status 1 (ExitRequest).
    void Init(const std::string& path, std::vector<std::string>& lines);
    void Read(std::istream& in, const std::string& source, std::vector<std::string>& lines);
    // Fills the profile from the first seqLength lines (missing numbers 0); returns 1.
    int CalculatePSP(std::vector<std::string>& lines);
    void ComputeGatesTable();

    // Neighbour-count class: 0 for counts up to 1, count - 1 up to 20, 19 above.
    static int getbin(int count);
    double getGateWeight(int gate, int feature) const;
    double getStateWeight(int state, int gate) const;
    // Probability of the class at a profile position for size feature x;
    // -1 for a position outside 2 .. seqLength - 3.
    double ComputeProb(int position, double x, int state) const;
    double ComputeRefProb(int position, double x, int state) const;
    // One residue's energy; 0 for class 0, a refused position, a radius
    // outside the 27 reference size bins or a reference probability that
    // is not positive.
    double Energy(int position, double radius, int count) const;

    int numParams = 0;
    int numGates = 0;
    int windowSize = 0;
    int dimFeatures = 0;
    int numStates = 20;
    std::vector<double> params;
    std::vector<double> gateInputs;  // [gate][position]
    std::vector<double> profile;     // [position][column]
    std::vector<double> refProb;     // [class][size bin]
    int seqLength = 0;
};
