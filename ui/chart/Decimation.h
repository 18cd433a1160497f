#pragma once

#include <QList>
#include <QPointF>

#include <span>
#include <vector>

// Reduction of one chart column to the points worth drawing, kept free of
// widgets so that tests can call it directly.

// The reduction gives at most this many points per pixel column.
inline constexpr int PointsPerPixelColumn = 4;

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
QList<QPointF> DecimatePixelColumns(std::span<const double> values, int firstRow, int lastRow,
                                    int pixelColumns, int begin, int end);

// DecimateRows of several columns over the same rows. Many rows are reduced
// in slices of pixel columns at once, one slice per logger::PartCount part.
std::vector<QList<QPointF>> DecimateColumns(std::span<const std::span<const double>> columns,
                                            int firstRow, int lastRow, int pixelColumns);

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
