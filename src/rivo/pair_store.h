// PairStore: the label scores of the residue pairs the decoys of a run
// have needed, kept for the rest of the run.
//
// A pair's scores depend on its two residues and, through the per-residue
// parts of its second-layer sums, on the partner each part was first
// computed with (its "context", see SEQUENCE::residueRanges).  Decoys that
// lack residues list their pairs differently, so one ordered residue pair
// can be needed under more than one context: the store keeps one record
// per ordered pair and context, chained from the pair's cell, and a decoy
// finds the record of its own context whatever the decoys before it were.
//
// Records live in fixed blocks, never moved, so that a long protein's
// store grows without a copy of everything it already holds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The number of distance labels of the pair model (the model loader
// refuses any other).
constexpr int kPairLabels = 12;

// A vector in blocks of BlockSize elements that never moves what it holds.
template <typename T, std::size_t BlockSize = 4096>
class BlockVector {
public:
    std::size_t size() const { return size_; }
    T& operator[](std::size_t n) { return blocks_[n / BlockSize][n % BlockSize]; }
    const T& operator[](std::size_t n) const { return blocks_[n / BlockSize][n % BlockSize]; }
    // Appends a default-constructed element and returns its index.
    std::size_t grow() {
        if (size_ % BlockSize == 0) blocks_.emplace_back(new T[BlockSize]());
        return size_++;
    }
    void clear() {
        blocks_.clear();
        size_ = 0;
    }
    std::size_t bytes() const { return blocks_.size() * BlockSize * sizeof(T); }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::size_t size_ = 0;
};

// One residue pair under one context.
struct PairRecord {
    // Label scores, then the log partition function of the pair.
    double score[kPairLabels];
    double logZ;
    std::int32_t probabilities;  // row of the store's label probabilities, -1 none yet
};

// The backbone-atom marginals of the last distance bin (15 A and more,
// where most atom pairs of a decoy lie) for the six atom kinds of the
// conditional sum, for the residue types in `types`.  Apart from the
// scores: the conditional sum reads these alone, pair after pair.
struct FarBackbone {
    double value[6];
    std::int16_t types;  // typeI * 20 + typeJ of the values, -1 none yet
};

// What a decoy's new list reads of every record it lists, kept apart from
// the scores so that listing a decoy's pairs walks 16 bytes a record, not
// a record's cache lines.
struct PairKey {
    std::int32_t contextFirst;
    std::int32_t contextSecond;
    std::int32_t next;  // the next record of the same ordered pair, -1 none
    // The pair decoded on its own (the one-slot decoding): its best label,
    // and 1 when the mass of the labels below 8 A reaches the best score.
    std::int8_t label;
    std::int8_t contact;
};

// What the backbone cache holds for one ordered residue pair of the decoy
// being scored: the residue types it was filled with (-1 not filled, -2
// flagged by the reverse order only, 400 a type outside 0..19) and the
// record of the pair's scores (-1 none).
struct BackboneCell {
    int state = -1;
    int record = -1;
    // The backbone-atom table's cells for the two residue types (nullptr
    // when there are none), and the record's scores and last-bin values.
    const double* table = nullptr;
    PairRecord* scores = nullptr;
    FarBackbone* far = nullptr;
};

class PairStore {
public:
    // Records are allocated this many at a time.
    static constexpr std::size_t kBlockRecords = 4096;

    // Forgets every record; cells are length x length ordered pairs.
    void reset(int length);
    // The record of (first, second) under the context, or -1.
    int find(int first, int second, int contextFirst, int contextSecond) const;
    // A new record of (first, second) under the context (scores to be
    // filled by the caller); throws std::bad_alloc like any allocation.
    int add(int first, int second, int contextFirst, int contextSecond);

    PairRecord& operator[](int id) { return records_[static_cast<std::size_t>(id)]; }
    const PairRecord& operator[](int id) const { return records_[static_cast<std::size_t>(id)]; }
    PairKey& key(int id) { return keys_[static_cast<std::size_t>(id)]; }
    FarBackbone& far(int id) { return far_[static_cast<std::size_t>(id)]; }
    const PairKey& key(int id) const { return keys_[static_cast<std::size_t>(id)]; }

    // The label probabilities e^(score - logZ) of a record, computed at the
    // first call and kept.  Kept only for the pairs that need them again and
    // again: those a decoy brings within 15 A (the backbone marginals of
    // the near bins) and those whose residue types change from decoy to
    // decoy (the last bin's values are kept for one pair of types).  A run
    // of decoys of one sequence keeps few.
    const double* probabilities(int id);
    bool hasProbabilities(int id) const { return records_[static_cast<std::size_t>(id)].probabilities >= 0; }

    std::size_t size() const { return records_.size(); }
    std::size_t bytes() const {
        return heads_.capacity() * sizeof(std::int32_t) + records_.bytes() + keys_.bytes() + far_.bytes() +
               probabilities_.bytes();
    }

private:
    int length_ = 0;
    std::vector<std::int32_t> heads_;  // per ordered pair, its first record or -1
    BlockVector<PairRecord, kBlockRecords> records_;
    BlockVector<PairKey, kBlockRecords> keys_;
    BlockVector<FarBackbone, kBlockRecords> far_;
    BlockVector<std::array<double, kPairLabels>> probabilities_;
};
