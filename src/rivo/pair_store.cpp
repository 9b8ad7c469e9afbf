#include "pair_store.h"

#include <limits>
#include <new>

void PairStore::reset(int length) {
    length_ = length;
    records_.clear();
    heads_.assign(static_cast<std::size_t>(length) * static_cast<std::size_t>(length), -1);
}

int PairStore::find(int first, int second, int contextFirst, int contextSecond) const {
    int id = heads_[static_cast<std::size_t>(first) * length_ + second];
    while (id >= 0) {
        const PairRecord& r = records_[static_cast<std::size_t>(id)];
        if (r.contextFirst == contextFirst && r.contextSecond == contextSecond) return id;
        id = r.next;
    }
    return -1;
}

int PairStore::add(int first, int second, int contextFirst, int contextSecond) {
    if (records_.size() >= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) throw std::bad_alloc();
    const int id = static_cast<int>(records_.grow());
    std::int32_t& head = heads_[static_cast<std::size_t>(first) * length_ + second];
    PairRecord& r = records_[static_cast<std::size_t>(id)];
    r.contextFirst = contextFirst;
    r.contextSecond = contextSecond;
    r.next = head;
    r.farTypes = -1;
    r.label = 0;
    r.contact = 0;
    head = id;
    return id;
}
