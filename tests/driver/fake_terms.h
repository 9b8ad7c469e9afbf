// Scoring terms for driver tests: they record how the factory and the
// decoy loop call them and return energies chosen by the test.
#pragma once

#include <string>
#include <vector>

#include "scoring_function.h"

// Each Init overload records its arguments as strings and returns 1; evaluate records its inputs
// and returns the energy set at construction.
struct FakeTerm : ScoringFunction {
    explicit FakeTerm(std::string name, double energy = 0.0) : energy(energy) { termName = std::move(name); }
    ~FakeTerm() override {
        // Only terms given a counter report their deletion.
        if (deletions) ++*deletions;
    }

    int Init(std::string a) override { return record({a}); }
    int Init(std::string a, std::string b) override { return record({a, b}); }
    int Init(std::string a, std::string b, std::string c) override { return record({a, b, c}); }
    // The pointer overloads also keep the pointer, so a test can compare it with the global the
    // factory passed.
    int Init(std::string a, int* confidence) override {
        confidencePointer = confidence;
        return record({a, "<int*>"});
    }
    int Init(std::string a, std::vector<std::string>& lines) override {
        linesPointer = &lines;
        return record({a, "<lines>"});
    }

    double evaluate(std::string& sequence, std::string& ss, std::vector<RESIDUE>& residues, int flag) override {
        seenSequences.push_back(sequence);
        seenSS.push_back(ss);
        // startResidue is read at each call, so each entry shows its value then.
        seenStart.push_back(startResidue);
        seenResidueCount.push_back(residues.size());
        seenFlag = flag;
        // The copy happens on every call, so a test sets perResidue before evaluate runs.
        residueEnergies = perResidue;
        return energy;
    }

    int record(std::vector<std::string> args) {
        initCalls.push_back(args);
        return 1;
    }

    double energy;
    std::vector<double> perResidue;
    std::vector<std::vector<std::string>> initCalls;
    int* confidencePointer = nullptr;
    std::vector<std::string>* linesPointer = nullptr;
    std::vector<std::string> seenSequences, seenSS;
    std::vector<int> seenStart;
    std::vector<std::size_t> seenResidueCount;
    // Stays -1 until evaluate runs; then it holds the last call's flag.
    int seenFlag = -1;
    int* deletions = nullptr;  // counts the deletion of the term when set
};
