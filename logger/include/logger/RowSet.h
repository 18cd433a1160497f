#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace logger {

// A set of row numbers (from 1) of a table, one bit a row: a million rows
// take 125 kB.
class RowSet {
public:
    static constexpr std::size_t WordBits = 64;

    // Rows 1..rows, none of them in the set.
    void reset(std::size_t rows)
    {
        m_rows = rows;
        m_words.assign((rows + WordBits - 1) / WordBits, 0);
    }

    std::size_t rowCount() const noexcept { return m_rows; }
    bool contains(std::size_t row) const noexcept
    {
        if (row < 1 || row > m_rows)
            return false;
        const std::size_t index = row - 1;
        return (m_words[index / WordBits] >> (index % WordBits) & 1) != 0;
    }
    void insert(std::size_t row) noexcept
    {
        if (row >= 1 && row <= m_rows)
            insertWord((row - 1) / WordBits, std::uint64_t{1} << ((row - 1) % WordBits));
    }
    // Adds the rows of `bits` to word `word` (rows 64 × word + 1 on, bit 0
    // first). Safe on several threads at once, also for the same word.
    void insertWord(std::size_t word, std::uint64_t bits) noexcept
    {
        std::atomic_ref<std::uint64_t>(m_words[word]).fetch_or(bits, std::memory_order_relaxed);
    }

    // Row 1 is bit 0 of the first word; bits past rowCount() are clear.
    std::span<const std::uint64_t> words() const noexcept { return m_words; }

    friend bool operator==(const RowSet &, const RowSet &) = default;

private:
    std::size_t m_rows = 0;
    std::vector<std::uint64_t> m_words;
};

} // namespace logger
