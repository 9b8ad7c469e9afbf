/*
 * Builds one list file per centre from a score matrix file. readCentres loads the centre names;
 * readMatrix reads the structure records, which give each centre its index, and the score records;
 * writeLists writes, for each centre, the structures that score above the cutoff. The calls must
 * come in that order, because readMatrix matches structure names against centres already read. It
 * also keeps only scores of pairs holding a centre's index, in a sparse ClusterScores table.
 */
#include "cluster_list.h"

#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <vector>

#include "score_matrix.h"
#include "text_lines.h"
#include "tokenizer.h"

// Indices are checked even when the score is not kept, so any out-of-range record ends the job.
// The key is ordered: (2, 5) is 2 * 13000 + 5 = 26005, and (5, 2) is another cell.
void ClusterScores::store(int first, int second, double score, bool keep) {
    ScoreMatrix::checkFeatureToolsIndex(first, second, kSize, kSize);
    if (keep) cells_[key(first, second)] = score;
}

double ClusterScores::lookup(int centre, int structure) const {
    ScoreMatrix::checkFeatureToolsIndex(centre, structure, kSize, kSize);
    auto it = cells_.find(key(centre, structure));
    // A matrix that gives each pair once, in either order, serves both directions; a pair never
    // stored reads 0, which no cutoff of 0 or more lets through.
    if (it == cells_.end()) it = cells_.find(key(structure, centre));
    return it == cells_.end() ? 0.0 : it->second;
}

namespace {

struct Structure {
    std::string name;
    int index;
};

struct Centre {
    std::string name;
    int index = -1;  // -1 until a structure record names it
};

// Record layouts, by character position from 0: "PDB  :" with the index in
// 8-13 and the name from 16 on; "MS :  " with the two indices in 5-10 and
// 12-17 and the score in 18-23.
bool isStructureRecord(const std::string& line) { return line.compare(0, 6, "PDB  :") == 0; }
bool isScoreRecord(const std::string& line) { return line.compare(0, 6, "MS :  ") == 0; }

// substr stops at the line's end; callers check the length first, since a start past the end would
// throw std::out_of_range.
int field(const std::string& line, std::size_t first, std::size_t count) {
    return parseIntPrefix(line.substr(first, count));
}

class ClusterJob {
public:
    ClusterJob(const std::string& matrix_file) : matrixFile_(matrix_file) {}

    bool readCentres(const std::string& center_file) {
        std::ifstream in(center_file.c_str());
        if (!in) {
            std::cerr << "Can't open file: " << center_file << std::endl;
            return false;
        }
        std::string line;
        // Lines under two characters name no centre; a name listed twice gets two entries and two
        // list files.
        while (getTextLine(in, line))
            if (line.length() >= 2) {
                Centre centre;
                centre.name = line;
                centres_.push_back(centre);
                byName_.emplace(line, centres_.size() - 1);
            }
        return true;
    }

    // Reads the structure and score records.  Scores are kept only for
    // pairs that name a centre, which is known only once the centre's
    // structure record is read: a centre named after some score records
    // costs a second pass over the score records.
    bool readMatrix() {
        std::ifstream in(matrixFile_.c_str());
        if (!in) {
            std::cerr << "Can't open file: " << matrixFile_ << std::endl;
            return false;
        }
        bool scoresSeen = false, rescan = false;
        std::string line;
        int lineNumber = 0;
        while (getTextLine(in, line)) {
            ++lineNumber;
            if (isStructureRecord(line)) {
                if (line.length() < 16) {
                    shortRecord(lineNumber);
                    continue;
                }
                // The name is the rest of the line as it stands, trailing blanks included, and
                // must equal a centre line exactly to match.
                Structure s{line.substr(16), field(line, 8, 6)};
                structures_.push_back(s);
                auto range = byName_.equal_range(s.name);
                for (auto it = range.first; it != range.second; ++it) {
                    Centre& centre = centres_[it->second];
                    // A name met again under another index takes the new one; the old index stays
                    // in centreIndices_, so its scores are still kept.
                    if (centre.index != s.index) {
                        centre.index = s.index;
                        centreIndices_.insert(s.index);
                        if (scoresSeen) rescan = true;
                    }
                }
            } else if (isScoreRecord(line)) {
                scoresSeen = true;
                storeScore(line, lineNumber);
            }
        }
        if (!rescan) return true;
        std::ifstream again(matrixFile_.c_str());
        if (!again) {
            std::cerr << "Can't open file: " << matrixFile_ << std::endl;
            return false;
        }
        lineNumber = 0;
        while (getTextLine(again, line)) {
            ++lineNumber;
            // Short records were reported in the first pass. Every score record is stored again
            // under the final centre indices, so records read before a centre's index was known
            // are now kept.
            if (isScoreRecord(line)) storeScore(line, lineNumber, false);
        }
        return true;
    }

    bool writeLists(double cutoff) {
        bool allWritten = true;
        for (std::size_t k = 0; k < centres_.size(); ++k) {
            const std::string fileName = "res.L" + std::to_string(k + 1);
            std::cerr << fileName << std::endl;
            std::ofstream out(fileName.c_str(), std::ios::out | std::ios::trunc);
            if (!out) {
                std::cerr << "Can't open file: " << fileName << std::endl;
                allWritten = false;
                continue;
            }
            const Centre& centre = centres_[k];
            // The file was created and truncated before this check, so an unnamed centre leaves an
            // empty file, not an older one.
            if (centre.index < 0) {
                std::cerr << "Warning: no structure record names the centre " << centre.name << "; " << fileName
                          << " stays empty" << std::endl;
                continue;
            }
            for (const Structure& s : structures_) {
                const double score = scores_.lookup(centre.index, s.index);
                // Structures appear in matrix file order; the test is strict, so a score equal to
                // the cutoff is left out.
                if (score > cutoff) out << s.name << " " << score << "\n";
            }
            out.close();
            if (!out) {
                std::cerr << "Can't write file: " << fileName << std::endl;
                allWritten = false;
            }
        }
        return allWritten;
    }

private:
    void shortRecord(int lineNumber) const {
        std::cerr << "Warning: " << matrixFile_ << ": line " << lineNumber
                  << ": record too short for its fields, skipped" << std::endl;
    }

    void storeScore(const std::string& line, int lineNumber, bool warn = true) {
        // Below 18 characters the record is skipped; from 18 to 23 the score field is cut at the
        // line's end (empty at 18).
        if (line.length() < 18) {
            if (warn) shortRecord(lineNumber);
            return;
        }
        const int first = field(line, 5, 6), second = field(line, 12, 6);
        const bool keep = centreIndices_.count(first) != 0 || centreIndices_.count(second) != 0;
        scores_.store(first, second, keep ? parseDoublePrefix(line.substr(18, 6)) : 0.0, keep);
    }

    std::string matrixFile_;
    std::vector<Centre> centres_;
    std::multimap<std::string, std::size_t> byName_;
    std::set<int> centreIndices_;  // indices that some centre has held
    std::vector<Structure> structures_;
    ClusterScores scores_;
};

}  // namespace

int GenerateClusterList(const std::string& matrix_file, const std::string& center_file, double cutoff) {
    ClusterJob job(matrix_file);
    if (!job.readCentres(center_file)) return 0;
    if (!job.readMatrix()) return 0;
    return job.writeLists(cutoff) ? 1 : 0;
}
