/*
 * Answers questions about a set of missing rows on its words of bits rather than row by row.
 * NextWithBit finds the next set or clear bit; AllMissing needs one such search, while MissingRuns
 * alternates the two kinds to get from a run's start to its end and turns both into pixel columns.
 * Bit i stands for row i + 1, and bits past the stored words count as clear.
 */
#include "MissingRuns.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <span>

namespace {

constexpr std::size_t WordBits = logger::RowSet::WordBits;

// The first index from `from` on, below end, whose bit equals `set`; end
// where there is none. Whole words at a time.
std::size_t NextWithBit(std::span<const std::uint64_t> words, std::size_t from, std::size_t end,
                        bool set)
{
    while (from < end) {
        const std::size_t word = from / WordBits;
        if (set && word >= words.size())
            return end;
        // Inverting the word turns the search for a clear bit into one for a set bit. Past the
        // stored words that search sees all ones and ends at `from` itself.
        const std::uint64_t bits =
            (word < words.size() ? words[word] : 0) ^ (set ? 0 : ~std::uint64_t{0});
        // Drops the bits below `from`, so that the zeros are counted from there: from 5, with bit
        // 6 set, the shifted word is 0b10 and the result 5 + 1 = 6.
        const std::uint64_t ahead = bits >> (from % WordBits);
        if (ahead != 0)
            return std::min(end, from + static_cast<std::size_t>(std::countr_zero(ahead)));
        from = (word + 1) * WordBits;
    }
    return end;
}

} // namespace

std::size_t CountMissing(const logger::RowSet &missing, std::size_t begin, std::size_t end)
{
    const std::span<const std::uint64_t> words = missing.words();
    // Rows past the stored words count as not missing, and the cut keeps words[word] within
    // bounds.
    end = std::min(end, words.size() * WordBits);
    std::size_t count = 0;
    while (begin < end) {
        const std::size_t word = begin / WordBits;
        const std::size_t wordEnd = std::min(end, (word + 1) * WordBits);
        const std::size_t width = wordEnd - begin;
        std::uint64_t bits = words[word] >> (begin % WordBits);
        // Shifting a 64-bit one by 64 would be undefined, so a whole word goes unmasked. For begin
        // 3 and end 6 the mask is 0b111.
        if (width < WordBits)
            bits &= (std::uint64_t{1} << width) - 1;
        count += static_cast<std::size_t>(std::popcount(bits));
        begin = wordEnd;
    }
    return count;
}

bool AllMissing(const logger::RowSet &missing, std::size_t rows)
{
    return rows > 0 && missing.rowCount() >= rows
           && NextWithBit(missing.words(), 0, rows, false) == rows;
}

std::vector<PixelRun> MissingRuns(const logger::RowSet &missing, const PlotMap &map, int firstRow,
                                  int lastRow)
{
    std::vector<PixelRun> runs;
    const std::span<const std::uint64_t> words = missing.words();
    const auto end = static_cast<std::size_t>(std::max(lastRow, 0));
    const int lastColumn = map.pixelWidth() - 1;
    // A run that reaches beyond the plot ends at its edge column; the clamp comes before the cast,
    // while the value is still a double.
    const auto columnOf = [&](double row) {
        return static_cast<int>(
            std::clamp(map.pixelColumn(map.x(row)), 0.0, static_cast<double>(lastColumn)));
    };
    std::size_t index = static_cast<std::size_t>(std::max(firstRow, 1) - 1);
    while ((index = NextWithBit(words, index, end, true)) < end) {
        const std::size_t runEnd = NextWithBit(words, index, end, false);
        // Rows index + 1 .. runEnd.
        const int first = columnOf(static_cast<double>(index) + 0.5);
        // The column at the run's far edge belongs to what follows, hence the - 1; the max keeps
        // one column for a run narrower than that.
        const int last = std::max(first, columnOf(static_cast<double>(runEnd) + 0.5) - 1);
        if (!runs.empty() && first <= runs.back().last + 1)
            runs.back().last = std::max(runs.back().last, last);
        else
            runs.push_back({first, last});
        // The rest of the rows in the columns just marked add nothing.
        const double nextRow = std::ceil(
            map.rowAt(map.area().left() + (runs.back().last + 1) / map.devicePixelRatio()));
        // Going on at the first row beyond the marked columns is what bounds the runs by the
        // plot's width. The max with runEnd makes sure that the search moves forward.
        index =
            std::max(runEnd, static_cast<std::size_t>(std::clamp(nextRow - 1, 0.0, double(end))));
    }
    return runs;
}
