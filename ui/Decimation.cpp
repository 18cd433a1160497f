#include "Decimation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

void appendAll(QList<QPointF> &out, std::span<const double> values, int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row) {
        const double value = values[static_cast<std::size_t>(row - 1)];
        if (std::isfinite(value))
            out.append(QPointF(row, value));
    }
}

// One pixel column: rows begin..end-1 (0-based indexes into values).
void appendExtremes(QList<QPointF> &out, std::span<const double> values, std::size_t begin,
                    std::size_t end)
{
    std::size_t first = end;
    std::size_t last = end;
    std::size_t lowest = end;
    std::size_t highest = end;
    for (std::size_t i = begin; i < end; ++i) {
        const double value = values[i];
        if (!std::isfinite(value))
            continue;
        if (first == end) {
            first = lowest = highest = i;
        } else if (value < values[lowest]) {
            lowest = i;
        } else if (value > values[highest]) {
            highest = i;
        }
        last = i;
    }
    if (first == end)
        return;
    const std::size_t picked[] = {first, std::min(lowest, highest), std::max(lowest, highest),
                                  last};
    std::size_t previous = end;
    for (const std::size_t i : picked) {
        if (i == previous)
            continue;
        out.append(QPointF(static_cast<double>(i + 1), values[i]));
        previous = i;
    }
}

} // namespace

QList<QPointF> DecimateRows(std::span<const double> values, int firstRow, int lastRow,
                            int pixelColumns)
{
    QList<QPointF> out;
    firstRow = std::max(firstRow, 1);
    lastRow = std::min(lastRow, static_cast<int>(values.size()));
    if (lastRow < firstRow)
        return out;
    const std::int64_t rows = std::int64_t{lastRow} - firstRow + 1;
    const std::int64_t columns = std::max(pixelColumns, 1);
    if (rows <= columns * PointsPerPixelColumn) {
        out.reserve(static_cast<qsizetype>(rows));
        appendAll(out, values, firstRow, lastRow);
        return out;
    }
    out.reserve(static_cast<qsizetype>(columns * PointsPerPixelColumn));
    const auto base = static_cast<std::size_t>(firstRow - 1);
    for (std::int64_t column = 0; column < columns; ++column) {
        const auto begin = base + static_cast<std::size_t>(column * rows / columns);
        const auto end = base + static_cast<std::size_t>((column + 1) * rows / columns);
        appendExtremes(out, values, begin, end);
    }
    return out;
}

void DropSamePixelPoints(QList<QPointF> &points, const PlotPixels &plot)
{
    if (points.size() < 2)
        return;
    const double xSpan = plot.xMax - plot.xMin;
    const double ySpan = plot.yMax - plot.yMin;
    if (!(xSpan > 0) || !(ySpan > 0))
        return;
    const double xScale = plot.width / xSpan;
    const double yScale = plot.height / ySpan;
    const auto pixelOf = [&](const QPointF &p) {
        return std::pair{std::floor((p.x() - plot.xMin) * xScale),
                         std::floor((plot.yMax - p.y()) * yScale)};
    };
    qsizetype kept = 0;
    auto keptPixel = pixelOf(points[0]);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const auto pixel = pixelOf(points[i]);
        if (pixel == keptPixel)
            continue;
        points[++kept] = points[i];
        keptPixel = pixel;
    }
    points.resize(kept + 1);
}
