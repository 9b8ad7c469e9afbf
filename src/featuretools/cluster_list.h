// Cluster lists: from a Maxcluster score matrix file and a list of centre
// structures, one file "res.L<k>" per centre (k from 1, in the working
// directory) naming every structure whose score against the centre exceeds
// a cutoff.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

// The scores of the matrix file, kept only for the pairs that name a centre:
// a job over 13,000 structures would need 1.35 GB as a dense table, yet the
// lists consult just the centres' rows.  Indices run from 0 to size - 1 in
// both places; an index outside that range ends the job with the feature
// tools' ScoreMatrix message.
class ClusterScores {
public:
    static const int kSize = 13000;

    // Checks both indices; keeps the score when `keep`.
    void store(int first, int second, double score, bool keep);
    // The score of (centre, structure) as a record gave it, else that of
    // (structure, centre), else 0.  Checks both indices.
    double lookup(int centre, int structure) const;
    std::size_t size() const { return cells_.size(); }

private:
    static std::uint64_t key(int first, int second) {
        return static_cast<std::uint64_t>(first) * kSize + static_cast<std::uint64_t>(second);
    }
    std::unordered_map<std::uint64_t, double> cells_;
};

// Writes the lists.  Returns 1 when they were written, 0 when the centre or
// matrix file cannot be opened or a list file cannot be created (after a
// message).  An index out of range throws ScoreMatrixError after its message.
int GenerateClusterList(const std::string& matrix_file, const std::string& center_file, double cutoff);
