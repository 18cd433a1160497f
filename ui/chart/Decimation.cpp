#include "Decimation.h"

#include <logger/Parallel.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif

namespace {

void AppendAll(QList<QPointF> &out, std::span<const double> values, int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        const double value = values[static_cast<std::size_t>(row - 1)];
        if (std::isfinite(value))
            out.append(QPointF(row, value));
    }
}

// Indexes (0-based into values) of a pixel column's first, smallest, largest
// and last point; first == end when the column has no point.
struct Extremes {
    std::size_t first;
    std::size_t lowest;
    std::size_t highest;
    std::size_t last;
};

// Rows begin..end-1, by comparing each value with the running choice.
Extremes FindExtremesExact(std::span<const double> values, std::size_t begin, std::size_t end)
{
    Extremes e{end, end, end, end};
    for (std::size_t i = begin; i < end; ++i) {
        const double value = values[i];
        if (!std::isfinite(value))
            continue;
        if (e.first == end) {
            e.first = e.lowest = e.highest = i;
        } else if (value < values[e.lowest]) {
            e.lowest = i;
        } else if (value > values[e.highest]) {
            e.highest = i;
        }
        e.last = i;
    }
    return e;
}

// The same choice in passes without a branch per value, faster than
// FindExtremesExact (Zoom at 1,000,000 records): the extremes first (RangeOf),
// then the first row holding each. A column that starts or ends with an
// empty point, or holds an infinity, is compared value by value.
Extremes FindExtremes(std::span<const double> values, std::size_t begin, std::size_t end)
{
    if (begin == end)
        return {end, end, end, end};
    if (!std::isfinite(values[begin]) || !std::isfinite(values[end - 1]))
        return FindExtremesExact(values, begin, end);
    // An empty point inside never replaces a number.
    const auto [low, high] = RangeOf(values.subspan(begin, end - begin));
    if (!std::isfinite(low) || !std::isfinite(high))
        return FindExtremesExact(values, begin, end);
    Extremes e{begin, begin, begin, end - 1};
    while (!(values[e.lowest] == low))
        ++e.lowest;
    while (!(values[e.highest] == high))
        ++e.highest;
    return e;
}

// The first of the BlockRangeRows values from `first` that equals `value`,
// or BlockRangeRows where none does: compared all at once rather than one by
// one, each with a branch the processor cannot guess (Show at 1,000,000
// records).
std::size_t FirstEqualInBlock(const double *first, double value)
{
#if defined(__SSE2__) || defined(_M_X64)
    static_assert(BlockRangeRows % 2 == 0 && BlockRangeRows <= 32);
    const __m128d wanted = _mm_set1_pd(value);
    std::uint32_t equal = 0;
    for (std::size_t i = 0; i < BlockRangeRows; i += 2) {
        const int pair = _mm_movemask_pd(_mm_cmpeq_pd(_mm_loadu_pd(first + i), wanted));
        equal |= static_cast<std::uint32_t>(pair) << i;
    }
    return equal == 0 ? BlockRangeRows : static_cast<std::size_t>(std::countr_zero(equal));
#else
    std::size_t i = 0;
    while (i < BlockRangeRows && !(first[i] == value))
        ++i;
    return i;
#endif
}

// Rows a pixel column reads soon, asked for from memory now.
void Prefetch(std::span<const double> values, std::size_t begin, std::size_t end)
{
#if defined(__SSE2__) || defined(_M_X64)
    constexpr std::size_t lineValues = 64 / sizeof(double);
    for (std::size_t i = begin; i < end; i += lineValues)
        _mm_prefetch(reinterpret_cast<const char *>(values.data() + i), _MM_HINT_T0);
    if (begin < end)
        _mm_prefetch(reinterpret_cast<const char *>(values.data() + end - 1), _MM_HINT_T0);
#endif
}

// The whole blocks among rows begin..end-1 and the first of them that holds
// their smallest and their largest value, from the block ranges; unknown
// where the rows hold fewer than two whole blocks or the ranges do not reach
// them.
struct BlockExtremes {
    bool known = false;
    std::size_t firstBlock = 0;
    std::size_t endBlock = 0;
    std::size_t lowBlock = 0;
    std::size_t highBlock = 0;
    ValueRange range{};
};

// One pass over the ranges. The rows that the pixel column reads then, at
// its two ends and in those two blocks, are asked for at once: a fill leaves
// them out of the cache, and a pixel column's blocks are found while the
// columns before it are done, so that they are on their way meanwhile (Show
// at 1,000,000 records).
BlockExtremes FindBlockExtremes(std::span<const double> values, std::span<const ValueRange> ranges,
                                std::size_t begin, std::size_t end)
{
    BlockExtremes b;
    b.firstBlock = (begin + BlockRangeRows - 1) / BlockRangeRows;
    b.endBlock = end / BlockRangeRows;
    if (b.endBlock < b.firstBlock + 2 || ranges.size() < b.endBlock)
        return b;
    b.known = true;
    b.lowBlock = b.highBlock = b.firstBlock;
    b.range = ranges[b.firstBlock];
    for (std::size_t block = b.firstBlock + 1; block < b.endBlock; ++block) {
        if (ranges[block].low < b.range.low) {
            b.range.low = ranges[block].low;
            b.lowBlock = block;
        }
        if (ranges[block].high > b.range.high) {
            b.range.high = ranges[block].high;
            b.highBlock = block;
        }
    }
    Prefetch(values, begin, b.firstBlock * BlockRangeRows);
    Prefetch(values, b.endBlock * BlockRangeRows, end);
    Prefetch(values, b.lowBlock * BlockRangeRows, (b.lowBlock + 1) * BlockRangeRows);
    Prefetch(values, b.highBlock * BlockRangeRows, (b.highBlock + 1) * BlockRangeRows);
    return b;
}

// The same choice as FindExtremes from the blocks' extremes and the rows
// before and after the whole blocks: the rows are read only at the two ends
// and in the first block that holds each extreme.
Extremes FindExtremesInBlocks(std::span<const double> values, const BlockExtremes &blocks,
                              std::size_t begin, std::size_t end)
{
    if (!blocks.known)
        return FindExtremes(values, begin, end);
    if (!std::isfinite(values[begin]) || !std::isfinite(values[end - 1]))
        return FindExtremesExact(values, begin, end);
    const std::size_t headEnd = blocks.firstBlock * BlockRangeRows;
    const std::size_t tailBegin = blocks.endBlock * BlockRangeRows;
    const ValueRange head = RangeOf(values.subspan(begin, headEnd - begin));
    const ValueRange tail = RangeOf(values.subspan(tailBegin, end - tailBegin));
    const double low = std::min({head.low, blocks.range.low, tail.low});
    const double high = std::max({head.high, blocks.range.high, tail.high});
    if (!std::isfinite(low) || !std::isfinite(high))
        return FindExtremesExact(values, begin, end);
    // The first row holding `value`, in the head, the block or the tail,
    // whichever comes first of those that reach it; end where none does.
    const auto firstOf = [&](double value, double headBound, double blockBound, std::size_t block) {
        std::size_t from = tailBegin;
        std::size_t to = end;
        if (headBound == value) {
            from = begin;
            to = headEnd;
        } else if (blockBound == value) {
            from = block * BlockRangeRows;
            const std::size_t row = FirstEqualInBlock(values.data() + from, value);
            return row < BlockRangeRows ? from + row : end;
        }
        while (from < to && !(values[from] == value))
            ++from;
        return from < to ? from : end;
    };
    const Extremes e{begin, firstOf(low, head.low, blocks.range.low, blocks.lowBlock),
                     firstOf(high, head.high, blocks.range.high, blocks.highBlock), end - 1};
    // Ranges that do not belong to these values.
    if (e.lowest == end || e.highest == end)
        return FindExtremesExact(values, begin, end);
    return e;
}

// One pixel column: rows begin..end-1 (0-based indexes into values).
void AppendExtremes(QList<QPointF> &out, std::span<const double> values,
                    const BlockExtremes &blocks, std::size_t begin, std::size_t end)
{
    const Extremes e = FindExtremesInBlocks(values, blocks, begin, end);
    if (e.first == end)
        return;
    const std::size_t picked[] = {e.first, std::min(e.lowest, e.highest),
                                  std::max(e.lowest, e.highest), e.last};
    std::size_t previous = end;
    for (const std::size_t i : picked) {
        if (i == previous)
            continue;
        out.append(QPointF(static_cast<double>(i + 1), values[i]));
        previous = i;
    }
}

// RangeOf for a count known at compile time or not; with a copy, each value
// is also written to copy[i], past the cache where the processor can.
template <std::size_t Extent, bool Copy = false>
ValueRange RangeOfValues(std::span<const double, Extent> values, double *copy = nullptr)
{
    constexpr double infinity = std::numeric_limits<double>::infinity();
    constexpr std::size_t lanes = 4; // running minima and maxima
    static_assert(!Copy || Extent % (2 * lanes) == 0, "pairs of the unrolled loop alone");
    const double *data = values.data();
    const std::size_t count = values.size();
    std::size_t i = 0;
#if defined(__SSE2__) || defined(_M_X64)
    // minpd(value, low) is value < low ? value : low.
    __m128d lows[lanes];
    __m128d highs[lanes];
    std::fill_n(lows, lanes, _mm_set1_pd(infinity));
    std::fill_n(highs, lanes, _mm_set1_pd(-infinity));
    for (; i + 2 * lanes <= count; i += 2 * lanes) {
        for (std::size_t k = 0; k < lanes; ++k) {
            const __m128d pair = _mm_loadu_pd(data + i + 2 * k);
            lows[k] = _mm_min_pd(pair, lows[k]);
            highs[k] = _mm_max_pd(pair, highs[k]);
            if constexpr (Copy)
                _mm_stream_pd(copy + i + 2 * k, pair);
        }
    }
    for (; i + 2 <= count; i += 2) {
        const __m128d pair = _mm_loadu_pd(data + i);
        lows[0] = _mm_min_pd(pair, lows[0]);
        highs[0] = _mm_max_pd(pair, highs[0]);
    }
    if (i < count) {
        const __m128d value = _mm_set1_pd(data[i]);
        lows[0] = _mm_min_pd(value, lows[0]);
        highs[0] = _mm_max_pd(value, highs[0]);
    }
    __m128d low = _mm_min_pd(_mm_min_pd(lows[0], lows[1]), _mm_min_pd(lows[2], lows[3]));
    __m128d high = _mm_max_pd(_mm_max_pd(highs[0], highs[1]), _mm_max_pd(highs[2], highs[3]));
    low = _mm_min_sd(low, _mm_unpackhi_pd(low, low));
    high = _mm_max_sd(high, _mm_unpackhi_pd(high, high));
    return {_mm_cvtsd_f64(low), _mm_cvtsd_f64(high)};
#else
    double lows[lanes] = {infinity, infinity, infinity, infinity};
    double highs[lanes] = {-infinity, -infinity, -infinity, -infinity};
    for (; i + lanes <= count; i += lanes) {
        for (std::size_t k = 0; k < lanes; ++k) {
            const double value = data[i + k];
            lows[k] = value < lows[k] ? value : lows[k];
            highs[k] = value > highs[k] ? value : highs[k];
            if constexpr (Copy)
                copy[i + k] = value;
        }
    }
    for (; i < count; ++i) {
        const double value = data[i];
        lows[0] = value < lows[0] ? value : lows[0];
        highs[0] = value > highs[0] ? value : highs[0];
    }
    return {std::min(std::min(lows[0], lows[1]), std::min(lows[2], lows[3])),
            std::max(std::max(highs[0], highs[1]), std::max(highs[2], highs[3]))};
#endif
}

} // namespace

ValueRange RangeOf(std::span<const double> values)
{
    return RangeOfValues(values);
}

void FindGroupRanges(std::span<const ValueRange> blocks, std::span<ValueRange> groups)
{
    for (std::size_t group = 0; group < groups.size(); ++group) {
        ValueRange range{std::numeric_limits<double>::infinity(),
                         -std::numeric_limits<double>::infinity()};
        const std::size_t end = std::min(blocks.size(), (group + 1) * GroupBlocks);
        for (std::size_t block = group * GroupBlocks; block < end; ++block) {
            range.low = std::min(range.low, blocks[block].low);
            range.high = std::max(range.high, blocks[block].high);
        }
        groups[group] = range;
    }
}

namespace {

void Widen(ValueRange &range, ValueRange part)
{
    range.low = std::min(range.low, part.low);
    range.high = std::max(range.high, part.high);
}

// The whole items of size `size` among begin..end, as first..last item.
std::pair<std::size_t, std::size_t> WholeItems(std::size_t begin, std::size_t end, std::size_t size)
{
    return {(begin + size - 1) / size, end / size};
}

} // namespace

ValueRange RangeOfRows(std::span<const double> values, std::span<const ValueRange> blocks,
                       std::span<const ValueRange> groups, std::size_t begin, std::size_t end)
{
    end = std::min(end, values.size());
    ValueRange range{std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()};
    if (begin >= end)
        return range;
    const auto [firstBlock, endBlock] = WholeItems(begin, end, BlockRangeRows);
    if (endBlock <= firstBlock || blocks.size() < endBlock)
        return RangeOf(values.subspan(begin, end - begin));
    Widen(range, RangeOf(values.subspan(begin, firstBlock * BlockRangeRows - begin)));
    Widen(range,
          RangeOf(values.subspan(endBlock * BlockRangeRows, end - endBlock * BlockRangeRows)));
    auto [firstGroup, endGroup] = WholeItems(firstBlock, endBlock, GroupBlocks);
    if (endGroup <= firstGroup || groups.size() < endGroup)
        firstGroup = endGroup = endBlock / GroupBlocks + 1; // no group: the blocks alone
    const std::size_t headEnd = std::min(endBlock, firstGroup * GroupBlocks);
    for (std::size_t block = firstBlock; block < headEnd; ++block)
        Widen(range, blocks[block]);
    for (std::size_t group = firstGroup; group < endGroup; ++group)
        Widen(range, groups[group]);
    for (std::size_t block = std::max(headEnd, endGroup * GroupBlocks); block < endBlock; ++block)
        Widen(range, blocks[block]);
    return range;
}

QList<QPointF> DecimateRows(std::span<const double> values, int firstRow, int lastRow,
                            int pixelColumns)
{
    const PixelColumnRows rows = PixelColumnRows::Across(firstRow, lastRow, pixelColumns);
    return DecimatePixelColumns(values, rows, 0, rows.columns());
}

void FindBlockRanges(std::span<const double> values, std::span<ValueRange> ranges)
{
    for (std::size_t block = 0; block < ranges.size(); ++block) {
        const std::size_t begin = block * BlockRangeRows;
        // A whole block unrolled and inline, so that the processor works on
        // several blocks at once (benchmark Show at 1,000,000 records).
        ranges[block] = begin + BlockRangeRows <= values.size()
                            ? RangeOfValues(values.subspan(begin).first<BlockRangeRows>())
                            : RangeOf(values.subspan(begin));
    }
}

ValueRange RangeOfBlockCopied(std::span<const double, BlockRangeRows> values,
                              std::span<double, BlockRangeRows> target)
{
    return RangeOfValues<BlockRangeRows, true>(values, target.data());
}

PixelColumnRows::PixelColumnRows(const PlotMap &map, int firstRow, int lastRow)
    : m_firstRow(firstRow), m_lastRow(lastRow), m_columns(map.pixelWidth()),
      m_begins(static_cast<std::size_t>(m_columns) + 1)
{
    const auto base = static_cast<std::size_t>(std::max(firstRow, 1) - 1);
    if (lastRow < firstRow) {
        std::fill(m_begins.begin(), m_begins.end(), base);
        return;
    }
    const auto columnOf = [&](int row) {
        return static_cast<int>(
            std::clamp(map.pixelColumn(map.x(row)), 0.0, static_cast<double>(m_columns - 1)));
    };
    // The first row of each column as the map places the rows: the inverse
    // map's guess, then the rows around it.
    m_begins.front() = base;
    m_begins.back() = static_cast<std::size_t>(lastRow);
    int row = firstRow;
    for (int column = 1; column < m_columns; ++column) {
        const double guess =
            std::ceil(map.rowAt(map.area().left() + column / map.devicePixelRatio()));
        row = std::max(row, static_cast<int>(std::clamp(guess, double(firstRow), double(lastRow))));
        while (row > firstRow && columnOf(row - 1) >= column
               && static_cast<std::size_t>(row - 1)
                      > m_begins[static_cast<std::size_t>(column - 1)])
            --row;
        while (row <= lastRow && columnOf(row) < column)
            ++row;
        m_begins[static_cast<std::size_t>(column)] = static_cast<std::size_t>(row - 1);
    }
}

PixelColumnRows PixelColumnRows::Across(int firstRow, int lastRow, int pixelColumns)
{
    const PlotMap map(QRectF(0, 0, std::max(pixelColumns, 1), 1),
                      {double(firstRow), double(std::max(lastRow, firstRow + 1))}, {});
    return {map, firstRow, lastRow};
}

QList<QPointF> DecimatePixelColumns(std::span<const double> values, const PixelColumnRows &rows,
                                    int begin, int end, std::span<const ValueRange> ranges)
{
    QList<QPointF> out;
    const int columns = rows.columns();
    if (rows.rows() <= 0 || values.empty())
        return out;
    begin = std::clamp(begin, 0, columns);
    end = std::clamp(end, begin, columns);
    const auto rowOf = [&rows, size = values.size()](int column) {
        return std::min(rows.begin(column), size);
    };
    if (rows.rows() <= std::int64_t{columns} * PointsPerPixelColumn) {
        out.reserve(static_cast<qsizetype>(rowOf(end) - rowOf(begin)));
        AppendAll(out, values, static_cast<int>(rowOf(begin)) + 1, static_cast<int>(rowOf(end)));
        return out;
    }
    out.reserve(static_cast<qsizetype>(end - begin) * PointsPerPixelColumn);
    // The blocks of the pixel columns ahead, found (and their rows asked
    // for) that many columns before they are reduced: one column's work
    // takes less than a read from memory (Show at 1,000,000 records).
    constexpr int Ahead = 4;
    std::array<BlockExtremes, Ahead> ahead;
    const auto findAhead = [&](int column) {
        if (column < end)
            ahead[static_cast<std::size_t>(column % Ahead)] =
                FindBlockExtremes(values, ranges, rowOf(column), rowOf(column + 1));
    };
    for (int column = begin; column < begin + Ahead; ++column)
        findAhead(column);
    for (int column = begin; column < end; ++column) {
        const BlockExtremes blocks = ahead[static_cast<std::size_t>(column % Ahead)];
        findAhead(column + Ahead);
        AppendExtremes(out, values, blocks, rowOf(column), rowOf(column + 1));
    }
    return out;
}

std::vector<QList<QPointF>> DecimateColumns(std::span<const std::span<const double>> columns,
                                            const PixelColumnRows &rows,
                                            std::span<const std::span<const ValueRange>> ranges,
                                            const logger::Parallelism &parallelism)
{
    const auto count = static_cast<std::size_t>(std::max<std::int64_t>(rows.rows(), 0));
    const std::size_t parts = logger::PartCount(count, parallelism);
    const auto width = static_cast<std::size_t>(rows.columns());
    // Part p reduces slice p of the pixel columns, of every column.
    std::vector<std::vector<QList<QPointF>>> slices(parts);
    const auto reduceSlice = [&](std::size_t part) {
        const logger::PartBounds bounds = logger::BoundsOfPart(width, parts, part);
        std::vector<QList<QPointF>> &slice = slices[part];
        slice.resize(columns.size());
        for (std::size_t column = 0; column < columns.size(); ++column)
            slice[column] = DecimatePixelColumns(
                columns[column], rows, static_cast<int>(bounds.begin), static_cast<int>(bounds.end),
                column < ranges.size() ? ranges[column] : std::span<const ValueRange>());
    };
    logger::TaskGroup group(parallelism);
    for (std::size_t part = 1; part < parts; ++part)
        group.run([&reduceSlice, part] { reduceSlice(part); });
    reduceSlice(0);
    group.wait();

    std::vector<QList<QPointF>> points = std::move(slices[0]);
    for (std::size_t part = 1; part < parts; ++part) {
        for (std::size_t column = 0; column < columns.size(); ++column)
            points[column].append(slices[part][column]);
    }
    return points;
}
