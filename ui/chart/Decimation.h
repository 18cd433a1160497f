#pragma once

#include "PlotMap.h"

#include <QList>

#include <algorithm>
#include <QPointF>

#include <logger/Parallel.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Reduction of one chart column to the points worth drawing, kept free of
// widgets so that tests can call it directly.

// The reduction gives at most this many points per pixel column.
inline constexpr int PointsPerPixelColumn = 4;

// The smallest and largest value of a block of BlockRangeRows rows of a
// column, empty points (NaN) left out: a block without a value has low +inf
// and high -inf. With them a pixel column of many rows is reduced from its
// blocks and the rows at its two ends alone.
struct ValueRange {
    double low;
    double high;
};
inline constexpr std::size_t BlockRangeRows = 32;
inline constexpr std::size_t BlockRangeCount(std::size_t rows)
{
    return (rows + BlockRangeRows - 1) / BlockRangeRows;
}
// The range of the values, in four running minima and maxima, each of a
// pair where the processor compares pairs of doubles (Show at 1,000,000
// records; SpanStatistics). A comparison with NaN is false, so a NaN never
// replaces a value.
ValueRange RangeOf(std::span<const double> values);
// ranges[b] becomes the range of values[BlockRangeRows * b ...], the last
// block as long as values allow; ranges holds BlockRangeCount(values.size()).
void FindBlockRanges(std::span<const double> values, std::span<ValueRange> ranges);
// The range of one whole block as FindBlockRanges finds it, its values
// copied to target (on a 16-byte boundary) on the way with stores past the
// cache: for a copy not read again soon, which other threads see after a
// store fence (the grid's fill, benchmark Show).
ValueRange RangeOfBlockCopied(std::span<const double, BlockRangeRows> values,
                              std::span<double, BlockRangeRows> target);

// The ranges of groups of GroupBlocks blocks, so that the range of many rows
// takes a few thousand comparisons for a million rows (the value scales'
// fit in Zoom and Pan at 1,000,000 records). groups holds
// GroupRangeCount(blocks.size()).
inline constexpr std::size_t GroupBlocks = 32;
inline constexpr std::size_t GroupRangeCount(std::size_t blocks)
{
    return (blocks + GroupBlocks - 1) / GroupBlocks;
}
void FindGroupRanges(std::span<const ValueRange> blocks, std::span<ValueRange> groups);
// The range of values[begin..end), from the ranges of the blocks and groups
// among them where those are known (either may be empty).
ValueRange RangeOfRows(std::span<const double> values, std::span<const ValueRange> blocks,
                       std::span<const ValueRange> groups, std::size_t begin, std::size_t end);

// The rows of each device pixel column of a plot, as its map places them:
// a row belongs to the column its x falls in, the last row to the last
// column. Rows firstRow..lastRow, from 1.
class PixelColumnRows {
public:
    PixelColumnRows(const PlotMap &map, int firstRow, int lastRow);
    // The rows spread evenly over pixelColumns columns, the first row at the
    // left edge and the last at the right one.
    static PixelColumnRows Across(int firstRow, int lastRow, int pixelColumns);

    int columns() const { return m_columns; }
    std::int64_t rows() const { return std::int64_t{m_lastRow} - m_firstRow + 1; }
    // The 0-based index of the first row of a column (0 to columns()); rows
    // of column c are begin(c)..begin(c + 1) - 1.
    std::size_t begin(int column) const
    {
        return m_begins[static_cast<std::size_t>(std::clamp(column, 0, m_columns))];
    }

private:
    int m_firstRow;
    int m_lastRow;
    int m_columns;
    std::vector<std::size_t> m_begins; // columns + 1
};

// Points (x = row number from 1, y = value) of rows firstRow..lastRow of one
// column, for a plot of pixelColumns device pixels mapped as PlotMap maps
// the rows across it; values[0] is row 1, and a NaN or infinite value is an
// empty point, never drawn. When the rows outnumber the points that the
// reduction would give, each pixel column gets only the first, smallest,
// largest and last point of its rows, in row order, so that a spike of a
// single row stays visible; otherwise every point is kept.
QList<QPointF> DecimateRows(std::span<const double> values, int firstRow, int lastRow,
                            int pixelColumns);
// The points of pixel columns begin..end-1 (from 0) of that reduction, so that
// it can be made in parts: the parts of all columns in order give the whole.
// ranges: the values' block ranges (FindBlockRanges), or empty where they are
// not known; the points are the same either way.
QList<QPointF> DecimatePixelColumns(std::span<const double> values, const PixelColumnRows &rows,
                                    int begin, int end, std::span<const ValueRange> ranges = {});

// The reduction of several columns over the same rows of a map. Many rows
// are reduced in slices of pixel columns at once, one slice per
// logger::PartCount part. ranges: empty, or the block ranges of each column
// (each may be empty).
std::vector<QList<QPointF>>
DecimateColumns(std::span<const std::span<const double>> columns, const PixelColumnRows &rows,
                std::span<const std::span<const ValueRange>> ranges = {},
                const logger::Parallelism &parallelism = {});
