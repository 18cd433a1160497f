#include <logger/RowSet.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

namespace {

using logger::RowSet;

// Rows on both sides of word boundaries, and the last row of a partial word.
RowSet Sample(const std::vector<std::size_t> &rows, std::size_t rowCount)
{
    RowSet set;
    set.reset(rowCount);
    for (const std::size_t row : rows)
        set.insert(row);
    return set;
}

TEST(RowSet, ContainsWhatWasInsertedOnly)
{
    const RowSet set = Sample({1, 64, 65, 128, 200}, 200);
    for (std::size_t row = 0; row <= 202; ++row) {
        const bool inserted = row == 1 || row == 64 || row == 65 || row == 128 || row == 200;
        EXPECT_EQ(set.contains(row), inserted) << row;
    }
    EXPECT_FALSE(set.empty());
    EXPECT_TRUE(Sample({0, 201}, 200).empty()); // outside the rows: not taken
}

struct CountCase {
    std::size_t first;
    std::size_t last;
    std::size_t expected;
};

TEST(RowSet, CountsARangeOfRows)
{
    const RowSet set = Sample({1, 64, 65, 128, 129, 192, 200}, 200);
    const CountCase cases[] = {
        {1, 200, 7}, {1, 1, 1},     {2, 63, 0},    {64, 65, 2},   {63, 64, 1},
        {65, 65, 1}, {66, 127, 0},  {64, 192, 5},  {130, 191, 0}, {200, 200, 1},
        {0, 500, 7}, {150, 140, 0}, {201, 300, 0},
    };
    for (const CountCase &c : cases)
        EXPECT_EQ(set.countIn(c.first, c.last), c.expected) << c.first << ".." << c.last;
}

TEST(RowSet, ResetEmptiesAndResizes)
{
    RowSet set = Sample({3, 70}, 100);
    set.reset(10);
    EXPECT_EQ(set.rowCount(), 10u);
    EXPECT_TRUE(set.empty());
    EXPECT_EQ(set.words().size(), 1u);
    set.reset(0);
    EXPECT_TRUE(set.words().empty());
    EXPECT_EQ(set.countIn(1, 1), 0u);
}

} // namespace
