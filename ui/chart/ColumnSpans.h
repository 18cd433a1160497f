#pragma once

#include "PlotMap.h"

#include <QList>
#include <QPointF>

#include <cstddef>
#include <vector>

// A 1-pixel line through points as the pixels it covers in each device pixel
// column of a map's area: per column the rows from top to bottom (from 0 at
// the area's top; {1, 0} where the line does not reach). A column takes the
// rows whose centres the line crosses inside it, or, where it crosses none,
// the row it runs through at the column's middle, and the pixel of every
// point in it: a shallow line keeps one pixel per column, a steep one shares
// its rows out without gaps, and a column of many points covers them all.
// Drawing these spans costs a write per pixel, where stroking the segments
// costs far more (benchmarks Zoom and Pan). Columns and rows reach `rim`
// pixels past the area on each side; rows beyond are cut.
struct PixelSpan {
    int top;
    int bottom;
    friend bool operator==(const PixelSpan &, const PixelSpan &) = default;
};
// points: x the row, y the value on the map's value scale `scale`, left to
// right. The result has pixelWidth() + 2 * rim columns, column 0 being `rim`
// pixels left of the area; rows likewise count from `rim` above it.
std::vector<PixelSpan> ColumnSpans(const QList<QPointF> &points, const PlotMap &map,
                                   std::size_t scale, int rim = 0);
