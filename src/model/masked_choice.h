// A choice between two doubles made by masking their bits.  Written as
// `pick ? a : b`, the compiler may make it a branch; in the pair loops of
// the energies the condition (a distance within reach, the sign of a table
// value) follows no pattern from pair to pair, and such branches
// mispredict about half the time.
#pragma once

#include <cstdint>
#include <cstring>

// `a` when `pick`, else `b`, bit for bit.
inline double maskedChoice(bool pick, double a, double b) {
    std::uint64_t bitsA = 0, bitsB = 0;
    std::memcpy(&bitsA, &a, sizeof a);
    std::memcpy(&bitsB, &b, sizeof b);
    const std::uint64_t mask = 0 - static_cast<std::uint64_t>(pick);
    const std::uint64_t bits = (bitsA & mask) | (bitsB & ~mask);
    double out = 0.0;
    std::memcpy(&out, &bits, sizeof out);
    return out;
}
