#include "SpanStatistics.h"

#include "Decimation.h"

#include <logger/Parallel.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

using Sums = ColumnSummary::Sums;

constexpr std::size_t BlockRows = logger::RowSet::WordBits;

// Indices begin..end-1 value by value, leaving out NaN and the rows whose
// bit is set in `left` (bit i: index i % 64 of the word).
Sums Careful(std::span<const double> values, std::uint64_t left, std::size_t begin, std::size_t end)
{
    Sums sums;
    for (std::size_t index = begin; index < end; ++index) {
        const double value = values[index];
        if ((left >> (index % BlockRows) & 1) != 0) {
            ++sums.missing;
            continue;
        }
        if (std::isnan(value))
            continue;
        ++sums.count;
        sums.min = std::min(sums.min, value);
        sums.max = std::max(sums.max, value);
        sums.sum += value;
        sums.squares += value * value;
    }
    return sums;
}

// Indices begin..end-1, assumed to be values, in four running sums each so
// that one addition need not wait for the one before, two at a time where
// the processor adds pairs of doubles; their range as the drawing finds it
// (RangeOf). A NaN among them shows in the sum, and then the careful way
// counts instead.
Sums Fast(std::span<const double> values, std::size_t begin, std::size_t end)
{
    double sum[4] = {};
    double squares[4] = {};
    std::size_t index = begin;
#if defined(__SSE2__) || defined(_M_X64)
    __m128d sumA = _mm_setzero_pd(), sumB = sumA, squaresA = sumA, squaresB = sumA;
    for (; index + 4 <= end; index += 4) {
        const __m128d a = _mm_loadu_pd(values.data() + index);
        const __m128d b = _mm_loadu_pd(values.data() + index + 2);
        sumA = _mm_add_pd(sumA, a);
        sumB = _mm_add_pd(sumB, b);
        squaresA = _mm_add_pd(squaresA, _mm_mul_pd(a, a));
        squaresB = _mm_add_pd(squaresB, _mm_mul_pd(b, b));
    }
    _mm_storeu_pd(sum, sumA);
    _mm_storeu_pd(sum + 2, sumB);
    _mm_storeu_pd(squares, squaresA);
    _mm_storeu_pd(squares + 2, squaresB);
#else
    for (; index + 4 <= end; index += 4) {
        for (int lane = 0; lane < 4; ++lane) {
            const double value = values[index + static_cast<std::size_t>(lane)];
            sum[lane] += value;
            squares[lane] += value * value;
        }
    }
#endif
    const ValueRange range = RangeOf(values.subspan(begin, end - begin));
    Sums sums{end - begin,
              0,
              range.low,
              range.high,
              (sum[0] + sum[1]) + (sum[2] + sum[3]),
              (squares[0] + squares[1]) + (squares[2] + squares[3])};
    for (; index < end; ++index) {
        const double value = values[index];
        sums.sum += value;
        sums.squares += value * value;
    }
    if (std::isnan(sums.sum))
        return Careful(values, 0, begin, end);
    return sums;
}

} // namespace

void ColumnSummary::Sums::add(const Sums &other)
{
    count += other.count;
    missing += other.missing;
    min = std::min(min, other.min);
    max = std::max(max, other.max);
    sum += other.sum;
    squares += other.squares;
}

ColumnSummary::ColumnSummary(std::span<const double> values, const logger::RowSet &missing,
                             const logger::Parallelism &parallelism)
    : m_values(values), m_missing(&missing), m_blocks((values.size() + BlockRows - 1) / BlockRows)
{
    // Parts of rows, as the other passes over a column split it; each part
    // makes the blocks that begin in it, so every block is made once.
    const auto sumPart = [this](std::size_t begin, std::size_t end) {
        const std::size_t lastBlock = (end + BlockRows - 1) / BlockRows;
        for (std::size_t block = (begin + BlockRows - 1) / BlockRows; block < lastBlock; ++block)
            m_blocks[block] =
                rowSums(block * BlockRows, std::min(m_values.size(), (block + 1) * BlockRows));
    };
    logger::ForEachPart(m_values.size(), sumPart, parallelism);
}

// Indices begin..end-1 inside one block.
ColumnSummary::Sums ColumnSummary::rowSums(std::size_t begin, std::size_t end) const
{
    const std::span<const std::uint64_t> words = m_missing->words();
    const std::size_t word = begin / BlockRows;
    const std::uint64_t left = word < words.size() ? words[word] : 0;
    return left == 0 ? Fast(m_values, begin, end) : Careful(m_values, left, begin, end);
}

SpanStatistics ColumnSummary::statistics(std::size_t first, std::size_t last) const
{
    SpanStatistics statistics;
    first = std::max<std::size_t>(first, 1);
    last = std::min(last, m_values.size());
    if (first > last)
        return statistics;
    // The partial blocks at the ends row by row, the blocks between whole.
    const std::size_t begin = first - 1;
    const std::size_t end = last;
    const std::size_t firstBlock = begin / BlockRows;
    const std::size_t lastBlock = (end - 1) / BlockRows;
    Sums sums;
    // The stretch of rows, at most a block, where min and max are first reached.
    std::pair<std::size_t, std::size_t> lowAt{begin, begin};
    std::pair<std::size_t, std::size_t> highAt{begin, begin};
    const auto take = [&](const Sums &part, std::size_t from, std::size_t to) {
        if (part.min < sums.min)
            lowAt = {from, to};
        if (part.max > sums.max)
            highAt = {from, to};
        sums.add(part);
    };
    if (firstBlock == lastBlock) {
        take(rowSums(begin, end), begin, end);
    } else {
        const std::size_t headEnd = (firstBlock + 1) * BlockRows;
        take(rowSums(begin, headEnd), begin, headEnd);
        for (std::size_t block = firstBlock + 1; block < lastBlock; ++block)
            take(m_blocks[block], block * BlockRows, (block + 1) * BlockRows);
        take(rowSums(lastBlock * BlockRows, end), lastBlock * BlockRows, end);
    }
    const auto firstHolding = [this](double value, std::pair<std::size_t, std::size_t> stretch) {
        auto [index, to] = stretch;
        while (index < to && !(m_values[index] == value && !m_missing->contains(index + 1)))
            ++index;
        return index;
    };
    const auto valueAt = [this](std::size_t row) -> std::optional<double> {
        const double value = m_values[row - 1];
        if (m_missing->contains(row) || std::isnan(value))
            return std::nullopt;
        return value;
    };
    statistics.first = valueAt(first);
    statistics.last = valueAt(last);
    statistics.count = sums.count;
    statistics.leftOut = last - first + 1 - sums.count;
    statistics.missing = sums.missing;
    if (sums.count > 0) {
        const auto n = static_cast<double>(sums.count);
        statistics.min = sums.min;
        statistics.max = sums.max;
        statistics.minRow = firstHolding(sums.min, lowAt) + 1;
        statistics.maxRow = firstHolding(sums.max, highAt) + 1;
        statistics.mean = sums.sum / n;
        statistics.rms = std::sqrt(sums.squares / n);
    }
    return statistics;
}
