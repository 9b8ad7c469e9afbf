// The zero-filled large-page buffer behind the big energy tables.
#include <gtest/gtest.h>

#include <cstdint>

#include "zeroed_cells.h"

TEST(ZeroedCells, ZeroFilledMovableAndEmptyWithoutSize) {
    ZeroedCells empty;
    EXPECT_TRUE(empty.empty());
    ZeroedCells buffer(1000000);
    ASSERT_EQ(buffer.size(), 1000000u);
    double sum = 0.0;
    // Every 4093rd cell is sampled to see that the million cells start at zero.
    for (std::size_t k = 0; k < buffer.size(); k += 4093) sum += buffer.data()[k];
    EXPECT_EQ(sum, 0.0);
    buffer.data()[999999] = 2.5;
    // Moving hands over the cells and leaves the source empty.
    ZeroedCells moved(std::move(buffer));
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(moved.data()[999999], 2.5);
}

TEST(ZeroedCells, StartsOnAHugePageBoundaryAndRefusesAbsurdSizes) {
    ZeroedCells cells(10);
    ASSERT_FALSE(cells.empty());
    // Even ten cells start on a huge-page boundary.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(cells.data()) % ZeroedCells::kHugePageBytes, 0u);
    // A count too large to allocate gives an empty buffer rather than an exception.
    EXPECT_TRUE(ZeroedCells(SIZE_MAX / 4).empty());
}
