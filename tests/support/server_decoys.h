// Decoy files in the prediction-server format, for the tests of every
// program that reads PDB files (header-only).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

namespace testing_support {

// bpti's ATOM records (58 residues).
inline std::string bptiAtoms() {
    std::string out;
    for (const std::string& line : testing_support::lines(readFile(dataFile("bpti.pdb"))))
        if (line.compare(0, 4, "ATOM") == 0) out += line + "\n";
    return out;
}

// A different model: bpti's first 40 residues, stretched by a quarter.
// Read in place of the first model, or after it, it changes the residues
// and their distances.
inline std::string stretchedHalf() {
    std::string out;
    for (const std::string& line : testing_support::lines(bptiAtoms())) {
        if (std::atoi(line.substr(22, 4).c_str()) > 40) continue;
        char xyz[32];
        std::snprintf(xyz, sizeof xyz, "%8.3f%8.3f%8.3f", 1.25 * std::atof(line.substr(30, 8).c_str()),
                      1.25 * std::atof(line.substr(38, 8).c_str()), 1.25 * std::atof(line.substr(46, 8).c_str()));
        out += line.substr(0, 30) + xyz + line.substr(54) + "\n";
    }
    return out;
}

constexpr const char* kServerHeader =
    "PFRMAT TS\n"
    "TARGET T0999\n"
    "AUTHOR 1234-5678-9000\n"
    "REMARK generated for a test\n"
    "METHOD threading on a single template\n";

// Writes plain.pdb (bpti's ATOM records), other.pdb (stretchedHalf) and,
// in the server format, server1.pdb (bpti as the one model) and
// server2.pdb (bpti as model 1, stretchedHalf as model 2), each with the
// server header records.
inline void writeServerDecoys(const TempDir& dir) {
    const std::string atoms = bptiAtoms();
    dir.write("plain.pdb", atoms + "END\n");
    dir.write("server1.pdb", std::string(kServerHeader) + "MODEL  1\nPARENT N/A\n" + atoms + "TER\nEND\n");
    dir.write("server2.pdb", std::string(kServerHeader) + "MODEL  1\nPARENT N/A\n" + atoms +
                                 "TER\nENDMDL\nMODEL  2\nPARENT 1abc_A\n" + stretchedHalf() + "TER\nENDMDL\nEND\n");
    dir.write("other.pdb", stretchedHalf() + "END\n");
}

// Each decoy's part of standard output, in list order: from the line that
// starts with its name up to the next decoy's ("" when it has none).
inline std::vector<std::string> blocksByDecoy(const std::string& out, const std::vector<std::string>& names) {
    std::vector<std::size_t> starts;
    for (const std::string& name : names) {
        const std::size_t at = out.compare(0, name.size() + 1, name + " ") == 0 ? 0 : out.find("\n" + name + " ");
        starts.push_back(at == std::string::npos ? at : (at == 0 ? 0 : at + 1));
    }
    std::vector<std::string> result;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (starts[i] == std::string::npos) {
            result.push_back("");
            continue;
        }
        const std::size_t end = i + 1 < names.size() && starts[i + 1] != std::string::npos ? starts[i + 1] : out.size();
        result.push_back(out.substr(starts[i] + names[i].size(), end - starts[i] - names[i].size()));
    }
    return result;
}

}  // namespace testing_support
