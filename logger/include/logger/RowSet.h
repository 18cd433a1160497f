#pragma once

#include <atomic>
#include <bit>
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
    bool empty() const noexcept
    {
        for (const std::uint64_t word : m_words) {
            if (word != 0)
                return false;
        }
        return true;
    }
    // Rows first..last of the set, both ends included.
    std::size_t countIn(std::size_t first, std::size_t last) const noexcept;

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

inline std::size_t RowSet::countIn(std::size_t first, std::size_t last) const noexcept
{
    if (first < 1)
        first = 1;
    if (last > m_rows)
        last = m_rows;
    if (first > last)
        return 0;
    const std::size_t begin = first - 1;
    const std::size_t end = last; // one past the last bit
    const auto maskFrom = [](std::size_t bit) { return ~std::uint64_t{0} << (bit % WordBits); };
    std::size_t beginWord = begin / WordBits;
    const std::size_t lastWord = (end - 1) / WordBits;
    const std::uint64_t endMask = end % WordBits == 0 ? ~std::uint64_t{0} : ~maskFrom(end);
    if (beginWord == lastWord)
        return static_cast<std::size_t>(
            std::popcount(m_words[beginWord] & maskFrom(begin) & endMask));
    std::size_t count =
        static_cast<std::size_t>(std::popcount(m_words[beginWord] & maskFrom(begin)));
    for (++beginWord; beginWord < lastWord; ++beginWord)
        count += static_cast<std::size_t>(std::popcount(m_words[beginWord]));
    return count + static_cast<std::size_t>(std::popcount(m_words[lastWord] & endMask));
}

} // namespace logger
