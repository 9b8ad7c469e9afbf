/*
 * Keeps label-score records for ordered residue pairs, one per pair and context, in parallel block
 * vectors that share each record's index. reset sizes a length × length table of chain heads set
 * to -1. add appends one slot to records_, keys_ and far_ and links it at the front of its cell's
 * chain. find walks that chain, comparing the two context values. Probabilities are computed only
 * when asked for, into their own block vector.
 */
#include "pair_store.h"

#include <cmath>
#include <limits>
#include <new>

void PairStore::reset(int length) {
    length_ = length;
    records_.clear();
    keys_.clear();
    far_.clear();
    probabilities_.clear();
    // The cell of (i, j) is i * length + j, so (i, j) and (j, i) have separate chains.
    heads_.assign(static_cast<std::size_t>(length) * static_cast<std::size_t>(length), -1);
}

int PairStore::find(int first, int second, int contextFirst, int contextSecond) const {
    int id = heads_[static_cast<std::size_t>(first) * length_ + second];
    while (id >= 0) {
        const PairKey& k = keys_[static_cast<std::size_t>(id)];
        if (k.contextFirst == contextFirst && k.contextSecond == contextSecond) return id;
        id = k.next;
    }
    return -1;
}

int PairStore::add(int first, int second, int contextFirst, int contextSecond) {
    // Ids must fit a non-negative int, so the store stops at 2^31 - 1 records and reports that as
    // a failed allocation.
    if (records_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
    const int id = static_cast<int>(records_.grow());
    keys_.grow();
    far_.grow();
    std::int32_t& head = heads_[static_cast<std::size_t>(first) * length_ + second];
    PairRecord& r = records_[static_cast<std::size_t>(id)];
    r.probabilities = -1;
    far_[static_cast<std::size_t>(id)].types = -1;
    PairKey& k = keys_[static_cast<std::size_t>(id)];
    k.contextFirst = contextFirst;
    k.contextSecond = contextSecond;
    // add does not look for a record that already has this context. find returns the newest one,
    // because new records go in front.
    k.next = head;
    k.label = 0;
    k.contact = 0;
    head = id;
    return id;
}

const double* PairStore::probabilities(int id) {
    PairRecord& r = records_[static_cast<std::size_t>(id)];
    // -1 means not computed yet; once the row is set, every later call returns it.
    if (r.probabilities < 0) {
        const std::size_t row = probabilities_.grow();
        std::array<double, kPairLabels>& p = probabilities_[row];
        for (int y = 0; y < kPairLabels; ++y) p[static_cast<std::size_t>(y)] = std::exp(r.score[y] - r.logZ);
        r.probabilities = static_cast<std::int32_t>(row);
    }
    return probabilities_[static_cast<std::size_t>(r.probabilities)].data();
}
