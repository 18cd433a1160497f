#pragma once

#include "RowFormat.h"

#include <QPointF>
#include <QRectF>

// What the interaction drives of a chart beside its rows: the columns shown,
// the value scales, and the overview of the whole recording; and how the
// chart writes its rows. Positions are in the chart item's coordinates.
class ChartSurface {
public:
    virtual RowFormat rowFormat() const = 0;

    // Drawn or not, for the display only (column from 1).
    virtual bool isColumnShown(int column) const = 0;
    virtual void setColumnShown(int column, bool shown) = 0;

    // The value scale whose axis lies at the point; -1 for none.
    virtual int valueScaleAt(QPointF point) const = 0;
    // factor > 1 zooms in; the value at height y keeps its place.
    virtual void zoomValueScale(int scale, qreal y, double factor) = 0;
    // Every value scale fitted to the values in view again; false when all were.
    virtual bool fitValueScales() = 0;

    // The strip under the plot that shows the whole recording; empty
    // without one.
    virtual QRectF overviewArea() const = 0;

protected:
    ~ChartSurface() = default;
};
