#include <logger/RowSet.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using logger::RowSet;

RowSet Sample(const std::vector<std::size_t> &rows, std::size_t rowCount)
{
    RowSet set;
    set.reset(rowCount);
    for (const std::size_t row : rows)
        set.insert(row);
    return set;
}

// Rows on both sides of word boundaries, and the last row of a partial word.
TEST(RowSet, ContainsWhatWasInsertedOnly)
{
    const RowSet set = Sample({1, 64, 65, 128, 200}, 200);
    for (std::size_t row = 0; row <= 202; ++row) {
        const bool inserted = row == 1 || row == 64 || row == 65 || row == 128 || row == 200;
        EXPECT_EQ(set.contains(row), inserted) << row;
    }
    // Rows outside are not taken.
    EXPECT_EQ(Sample({0, 201}, 200), Sample({}, 200));
    ASSERT_EQ(set.words().size(), 4u);
    EXPECT_EQ(set.words()[3], std::uint64_t{1} << 7);
}

// Parts of a table that share a word add their rows to it at once.
TEST(RowSet, WordsTakeRowsFromSeveralThreads)
{
    RowSet set;
    set.reset(64);
    std::vector<std::thread> threads;
    for (unsigned bit = 0; bit < 64; ++bit)
        threads.emplace_back([&set, bit] { set.insertWord(0, std::uint64_t{1} << bit); });
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_EQ(set.words()[0], ~std::uint64_t{0});
}

TEST(RowSet, ResetEmptiesAndResizes)
{
    RowSet set = Sample({3, 70}, 100);
    set.reset(10);
    EXPECT_EQ(set.rowCount(), 10u);
    EXPECT_EQ(set, Sample({}, 10));
    EXPECT_EQ(set.words().size(), 1u);
    set.reset(0);
    EXPECT_TRUE(set.words().empty());
    EXPECT_FALSE(set.contains(1));
}

} // namespace
