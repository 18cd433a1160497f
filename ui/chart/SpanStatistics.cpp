#include "SpanStatistics.h"

#include "Decimation.h"

#include <logger/Parallel.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

using Sums = ColumnSummary::Sums;

constexpr std::size_t BlockRows = logger::RowSet::WordBits;
constexpr std::size_t BlocksPerGroup = 64;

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

ColumnSummary::ColumnSummary(std::span<const double> values, const logger::RowSet &missing,
                             const logger::Parallelism &parallelism)
    : m_values(values), m_missing(&missing)
{
    const std::size_t blocks = (values.size() + BlockRows - 1) / BlockRows;
    m_sums.resize(blocks);
    m_counts.resize(blocks);
    m_ranges.resize(blocks);
    m_groupRanges.resize((blocks + BlocksPerGroup - 1) / BlocksPerGroup);
    m_groupMissing.resize(m_groupRanges.size());
    // Parts of rows, as the other passes over a column split it; each part
    // makes the blocks that begin in it, so every block is made once.
    const auto sumPart = [this](std::size_t begin, std::size_t end) {
        const std::size_t lastBlock = (end + BlockRows - 1) / BlockRows;
        for (std::size_t block = (begin + BlockRows - 1) / BlockRows; block < lastBlock; ++block) {
            const Sums sums =
                rowSums(block * BlockRows, std::min(m_values.size(), (block + 1) * BlockRows));
            m_sums[block] = {sums.sum, sums.squares};
            m_counts[block] = static_cast<std::uint8_t>(sums.count);
            m_ranges[block] = {sums.min, sums.max};
        }
    };
    logger::ForEachPart(m_values.size(), sumPart, parallelism);
    for (std::size_t block = 0; block < blocks; ++block) {
        Range &group = m_groupRanges[block / BlocksPerGroup];
        if (block % BlocksPerGroup == 0)
            group = m_ranges[block];
        group.min = std::min(group.min, m_ranges[block].min);
        group.max = std::max(group.max, m_ranges[block].max);
        m_groupMissing[block / BlocksPerGroup] += static_cast<std::uint16_t>(missingIn(block));
    }
}

// A word of missing rows per block, nearly all of them 0.
std::size_t ColumnSummary::missingIn(std::size_t block) const
{
    const std::span<const std::uint64_t> words = m_missing->words();
    return block < words.size() && words[block] != 0
               ? static_cast<std::size_t>(std::popcount(words[block]))
               : 0;
}

// Indices begin..end-1 inside one block.
ColumnSummary::Sums ColumnSummary::rowSums(std::size_t begin, std::size_t end) const
{
    const std::span<const std::uint64_t> words = m_missing->words();
    const std::size_t word = begin / BlockRows;
    const std::uint64_t left = word < words.size() ? words[word] : 0;
    return left == 0 ? Fast(m_values, begin, end) : Careful(m_values, left, begin, end);
}

std::size_t ColumnSummary::firstHolding(double value, bool low, std::size_t from,
                                        std::size_t to) const
{
    if (to - from > BlockRows) {
        std::size_t block = from / BlockRows;
        while (block + 1 < to / BlockRows
               && (low ? m_ranges[block].min : m_ranges[block].max) != value)
            ++block;
        from = block * BlockRows;
        to = from + BlockRows;
    }
    while (from < to && !(m_values[from] == value && !m_missing->contains(from + 1)))
        ++from;
    return from;
}

struct ColumnSummary::Pass {
    Sums sums;
    std::pair<std::size_t, std::size_t> lowAt;
    std::pair<std::size_t, std::size_t> highAt;

    void takeRange(double min, double max, std::size_t from, std::size_t to)
    {
        if (min < sums.min) {
            sums.min = min;
            lowAt = {from, to};
        }
        if (max > sums.max) {
            sums.max = max;
            highAt = {from, to};
        }
    }
    void take(const Sums &part, std::size_t from, std::size_t to)
    {
        takeRange(part.min, part.max, from, to);
        sums.count += part.count;
        sums.missing += part.missing;
        sums.sum += part.sum;
        sums.squares += part.squares;
    }
};

SpanStatistics ColumnSummary::statistics(std::size_t first, std::size_t last) const
{
    return statistics<1>({this}, first, last)[0];
}

template <std::size_t N>
std::array<SpanStatistics, N>
ColumnSummary::statistics(const std::array<const ColumnSummary *, N> &columns, std::size_t first,
                          std::size_t last)
{
    std::array<SpanStatistics, N> statistics;
    first = std::max<std::size_t>(first, 1);
    last = std::min(last, columns[0]->m_values.size());
    if (first > last)
        return statistics;
    // The partial blocks at the ends row by row, the blocks between whole.
    const std::size_t begin = first - 1;
    const std::size_t firstBlock = begin / BlockRows;
    const std::size_t lastBlock = (last - 1) / BlockRows;
    const std::size_t headEnd = std::min(last, (firstBlock + 1) * BlockRows);
    std::array<Pass, N> passes;
    std::array<double, N> sum;
    std::array<double, N> squares;
    std::array<std::size_t, N> count;
    std::array<const BlockSums *, N> blockSums;
    std::array<const std::uint8_t *, N> counts;
    for (std::size_t c = 0; c < N; ++c) {
        passes[c].take(columns[c]->rowSums(begin, headEnd), begin, headEnd);
        sum[c] = passes[c].sums.sum;
        squares[c] = passes[c].sums.squares;
        count[c] = passes[c].sums.count;
        blockSums[c] = columns[c]->m_sums.data();
        counts[c] = columns[c]->m_counts.data();
    }
    for (std::size_t block = firstBlock + 1; block < lastBlock; ++block) {
        for (std::size_t c = 0; c < N; ++c) {
            sum[c] += blockSums[c][block].sum;
            squares[c] += blockSums[c][block].squares;
            count[c] += counts[c][block];
        }
    }
    for (std::size_t c = 0; c < N; ++c) {
        passes[c].sums.sum = sum[c];
        passes[c].sums.squares = squares[c];
        passes[c].sums.count = count[c];
        statistics[c] = columns[c]->finish(passes[c], first, last);
    }
    return statistics;
}

template std::array<SpanStatistics, 1>
ColumnSummary::statistics<1>(const std::array<const ColumnSummary *, 1> &, std::size_t,
                             std::size_t);
template std::array<SpanStatistics, 4>
ColumnSummary::statistics<4>(const std::array<const ColumnSummary *, 4> &, std::size_t,
                             std::size_t);

SpanStatistics ColumnSummary::finish(Pass &pass, std::size_t first, std::size_t last) const
{
    const std::size_t firstBlock = (first - 1) / BlockRows;
    const std::size_t lastBlock = (last - 1) / BlockRows;
    if (firstBlock != lastBlock) {
        for (std::size_t block = firstBlock + 1; block < lastBlock;) {
            const std::size_t from = block * BlockRows;
            if (block % BlocksPerGroup == 0 && block + BlocksPerGroup <= lastBlock) {
                const Range &group = m_groupRanges[block / BlocksPerGroup];
                pass.sums.missing += m_groupMissing[block / BlocksPerGroup];
                block += BlocksPerGroup;
                pass.takeRange(group.min, group.max, from, block * BlockRows);
            } else {
                pass.sums.missing += missingIn(block);
                ++block;
                pass.takeRange(m_ranges[block - 1].min, m_ranges[block - 1].max, from,
                               block * BlockRows);
            }
        }
        pass.take(rowSums(lastBlock * BlockRows, last), lastBlock * BlockRows, last);
    }
    const auto valueAt = [this](std::size_t row) -> std::optional<double> {
        const double value = m_values[row - 1];
        if (m_missing->contains(row) || std::isnan(value))
            return std::nullopt;
        return value;
    };
    const Sums &sums = pass.sums;
    SpanStatistics statistics;
    statistics.first = valueAt(first);
    statistics.last = valueAt(last);
    statistics.count = sums.count;
    statistics.leftOut = last - first + 1 - sums.count;
    statistics.missing = sums.missing;
    if (sums.count > 0) {
        const auto n = static_cast<double>(sums.count);
        statistics.min = sums.min;
        statistics.max = sums.max;
        statistics.minRow = firstHolding(sums.min, true, pass.lowAt.first, pass.lowAt.second) + 1;
        statistics.maxRow =
            firstHolding(sums.max, false, pass.highAt.first, pass.highAt.second) + 1;
        statistics.mean = sums.sum / n;
        statistics.rms = std::sqrt(sums.squares / n);
    }
    return statistics;
}
