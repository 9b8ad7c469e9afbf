// The allocator of the lookup tables: aligned, zeroed memory that holds
// what is written, copies and frees like any vector's, goes back to zero on
// request, and refuses sizes it cannot round.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "huge_page_allocator.h"

namespace {

using Table = std::vector<float, vund::HugePageAllocator<float>>;

TEST(HugePageAllocator, TablesStartOnTwoMegabyteBoundariesAndKeepTheirValues) {
    Table a(3000001, 0.5f);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % (std::uintptr_t(2) << 20), 0u);
    for (std::size_t k = 0; k < a.size(); k += 99991) a[k] = static_cast<float>(k);
    const Table b = a;
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data()) % (std::uintptr_t(2) << 20), 0u);
    EXPECT_EQ(b[99991], 99991.0f);
    EXPECT_EQ(b[1], 0.5f);
    EXPECT_EQ(b.back(), 0.5f);
    a.clear();
    a.shrink_to_fit();
    EXPECT_EQ(b.size(), 3000001u);
}

TEST(HugePageAllocator, ZeroBytesGiveMemoryToFreeAndImpossibleSizesThrow) {
    void* p = vund::allocateHugePages(0);
    EXPECT_NE(p, nullptr);
    vund::freeHugePages(p, 0);
    EXPECT_THROW(vund::allocateHugePages(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
    EXPECT_THROW(vund::allocateHugePages(std::numeric_limits<std::size_t>::max() - 100), std::bad_alloc);
}

// Value-initialised tables read zero without being written; written ones go
// back to zero, all of them (one element past a huge page, the last one),
// and stay usable; a table too large to count in bytes is refused.
TEST(HugePageAllocator, TablesComeZeroedAndGoBackToZero) {
    const std::size_t n = (std::size_t(2) << 20) / sizeof(float) + 5;
    Table t(n);
    for (std::size_t k = 0; k < n; k += 4093) EXPECT_EQ(t[k], 0.0f) << k;
    EXPECT_EQ(t.back(), 0.0f);
    for (std::size_t k = 0; k < n; ++k) t[k] = 1.0f + static_cast<float>(k % 7);
    vund::rezeroHugePages(t.data(), t.size() * sizeof(float));
    std::size_t nonzero = 0;
    for (float v : t) nonzero += v != 0.0f;
    EXPECT_EQ(nonzero, 0u);
    t[n - 1] = 3.0f;
    EXPECT_EQ(t[n - 1], 3.0f);
    vund::HugePageAllocator<double> doubles;
    EXPECT_THROW(doubles.allocate(std::numeric_limits<std::size_t>::max() / 4), std::bad_alloc);
}

}  // namespace
