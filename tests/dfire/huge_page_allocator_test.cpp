// The allocator of the orientation tables: aligned memory that holds what
// is written, copies and frees like any vector's, and refuses sizes it
// cannot round.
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
    vund::freeHugePages(p);
    EXPECT_THROW(vund::allocateHugePages(std::numeric_limits<std::size_t>::max()), std::bad_alloc);
    EXPECT_THROW(vund::allocateHugePages(std::numeric_limits<std::size_t>::max() - 100), std::bad_alloc);
}

}  // namespace
