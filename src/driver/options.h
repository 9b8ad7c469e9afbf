// strucscore's command line, the side inputs its options name, and the
// set-up between option parsing and the decoy loop.
#pragma once

#include <string>
#include <vector>

extern const char* const kOptionString;

// Writes the usage text to standard error.
void Usage();

// Parses the options into `settings` and the side inputs, echoing each
// option letter between '<' and '>' on standard error, then takes the first
// remaining word as the decoy name (or directory pattern) and prints the
// settings line.  Throws ExitRequest{255} for a usage error and
// ExitRequest{0} after the -B job (ExitRequest{1} when its files are unusable).
void parseCommandLine(int argc, char** argv);

// -s: reads the ".horiz" prediction next to the named file.
void readSSPrediction(const std::string& argument);
// -S: reads the refinement segments from an aligned pair of records.
void readRefinementSegments(const std::string& file);
// -P: keeps columns 72..151 of the profile lines after the three header lines.
bool readPSPFile(const std::string& file, std::vector<std::string>& lines);

// Set-up step: fills `seqs` from the list file, the directory scan or the
// single decoy name.  Throws ExitRequest{1} for an unreadable list file or
// directory, ExitRequest{0} for a directory without a matching entry.
void buildDecoyList();
