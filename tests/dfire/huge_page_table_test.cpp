// The table type of the lookup tables: aligned, zeroed memory that holds
// what is written, moves without copying, goes back to zero on request,
// refuses sizes it cannot map, and cannot be shrunk and grown again (the
// way a table would come back with old values where it should read zero).
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "huge_page_table.h"

namespace {

using Table = vund::HugePageTable<float>;

// Whether a type offers any of the ways to shrink a sequence in place or
// grow one again into the memory it had.
template <class T, class = void>
struct Resizable : std::false_type {};
template <class T>
struct Resizable<T, std::void_t<decltype(std::declval<T&>().resize(std::size_t(1)))>> : std::true_type {};
template <class T, class = void>
struct Shrinkable : std::false_type {};
template <class T>
struct Shrinkable<T, std::void_t<decltype(std::declval<T&>().pop_back())>> : std::true_type {};
template <class T, class = void>
struct Clearable : std::false_type {};
template <class T>
struct Clearable<T, std::void_t<decltype(std::declval<T&>().clear())>> : std::true_type {};
template <class T, class = void>
struct Assignable : std::false_type {};
template <class T>
struct Assignable<T, std::void_t<decltype(std::declval<T&>().assign(std::size_t(1), 0.0f))>> : std::true_type {};

TEST(HugePageTable, TablesStartOnTwoMegabyteBoundariesAndKeepTheirValues) {
    Table a(3000001);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a.data()) % (std::uintptr_t(2) << 20), 0u);
    for (float& v : a) v = 0.5f;
    for (std::size_t k = 0; k < a.size(); k += 99991) a[k] = static_cast<float>(k);
    const Table b = std::move(a);
    EXPECT_EQ(a.size(), 0u);
    EXPECT_EQ(b.size(), 3000001u);
    EXPECT_EQ(b[99991], 99991.0f);
    EXPECT_EQ(b[1], 0.5f);
    EXPECT_EQ(b[b.size() - 1], 0.5f);
}

TEST(HugePageTable, EmptyTablesHaveNoMemoryAndImpossibleSizesThrow) {
    const Table empty(0);
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty.begin(), empty.end());
    const std::size_t most = std::numeric_limits<std::size_t>::max();
    EXPECT_THROW(Table{most}, std::bad_alloc);
    EXPECT_THROW(Table{most - 100}, std::bad_alloc);
    EXPECT_THROW(Table{most / 4}, std::bad_alloc);  // just fits in bytes
    EXPECT_THROW(vund::HugePageTable<double>{most / 4}, std::bad_alloc);
}

// New tables read zero without being written; written ones go back to zero,
// all of them (one element past a huge page, the last one), and stay usable.
TEST(HugePageTable, TablesComeZeroedAndGoBackToZero) {
    const std::size_t n = (std::size_t(2) << 20) / sizeof(float) + 5;
    Table t(n);
    for (std::size_t k = 0; k < n; k += 4093) EXPECT_EQ(t[k], 0.0f) << k;
    EXPECT_EQ(t[n - 1], 0.0f);
    for (std::size_t k = 0; k < n; ++k) t[k] = 1.0f + static_cast<float>(k % 7);
    t.rezero();
    std::size_t nonzero = 0;
    for (float v : t) nonzero += v != 0.0f;
    EXPECT_EQ(nonzero, 0u);
    t[n - 1] = 3.0f;
    EXPECT_EQ(t[n - 1], 3.0f);
}

// A table cannot come back with old values: it offers nothing that shrinks
// it and grows it again (a std::vector does, which the checks see), and a
// table of another size taking its place is fresh memory that reads zero
// everywhere, where the old one was written.
TEST(HugePageTable, AShrunkAndRegrownTableCannotKeepOldValues) {
    static_assert(Resizable<std::vector<float>>::value && Shrinkable<std::vector<float>>::value &&
                  Clearable<std::vector<float>>::value && Assignable<std::vector<float>>::value);
    static_assert(!Resizable<Table>::value && !Shrinkable<Table>::value && !Clearable<Table>::value &&
                  !Assignable<Table>::value);
    static_assert(!std::is_copy_constructible_v<Table> && !std::is_copy_assignable_v<Table>);

    const std::size_t n = (std::size_t(2) << 20) / sizeof(float) * 3;
    Table t(n);
    for (float& v : t) v = 9.0f;
    t = Table(n / 3);
    for (float& v : t) v = 8.0f;
    t = Table(n);
    std::size_t nonzero = 0;
    for (float v : t) nonzero += v != 0.0f;
    EXPECT_EQ(nonzero, 0u);
}

}  // namespace
