#pragma once

#include <QList>
#include <QPointF>

#include <logger/Parallel.h>

#include <cstddef>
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

// Points (x = row number from 1, y = value) of rows firstRow..lastRow of one
// column, for a plot pixelColumns wide; values[0] is row 1, and a NaN or
// infinite value is an empty point, never drawn. When the rows outnumber the
// points that the reduction would give, each pixel column gets only the first,
// smallest, largest and last point of its rows, in row order, so that a spike
// of a single row stays visible; otherwise every point is kept.
QList<QPointF> DecimateRows(std::span<const double> values, int firstRow, int lastRow,
                            int pixelColumns);
// The points of pixel columns begin..end-1 (from 0) of that reduction, so that
// it can be made in parts: the parts of all columns in order give DecimateRows.
// ranges: the values' block ranges (FindBlockRanges), or empty where they are
// not known; the points are the same either way.
QList<QPointF> DecimatePixelColumns(std::span<const double> values, int firstRow, int lastRow,
                                    int pixelColumns, int begin, int end,
                                    std::span<const ValueRange> ranges = {});

// DecimateRows of several columns over the same rows. Many rows are reduced
// in slices of pixel columns at once, one slice per logger::PartCount part.
// ranges: empty, or the block ranges of each column (each may be empty).
std::vector<QList<QPointF>>
DecimateColumns(std::span<const std::span<const double>> columns, int firstRow, int lastRow,
                int pixelColumns, std::span<const std::span<const ValueRange>> ranges = {},
                const logger::Parallelism &parallelism = {});

// How data coordinates map to the device pixels of the plot area.
struct PlotPixels {
    double xMin = 0;
    double xMax = 1;
    int width = 1;
    double yMin = 0;
    double yMax = 1;
    int height = 1;
};

// Removes each point that falls on the same pixel as the point kept before it;
// the drawn line covers the same pixels afterwards.
void DropSamePixelPoints(QList<QPointF> &points, const PlotPixels &plot);
