#pragma once

#include "LineStyles.h"
#include "PlotMap.h"

#include <QList>
#include <QPointF>

#include <array>

QT_BEGIN_NAMESPACE
class QImage;
QT_END_NAMESPACE

// The chart's lines: each column's points on its value scale, a line from
// each point to the next (ColumnSpans) in the column's style, cut to the
// plot, in LineDrawOrder. A line of a single point is drawn as a dot, and so
// is each sample where samples lie a few pixels apart.
class PlotLines {
public:
    static constexpr int LineCount = 4;

    explicit PlotLines(const std::array<LineStyle, LineCount> &styles = ChartLineStyles);

    // Finite points in data coordinates (x: row), left to right, per column;
    // none for a column not drawn.
    void setLines(std::array<QList<QPointF>, LineCount> points, const PlotMap &map);
    const QList<QPointF> &points(int column) const // from 1
    {
        return m_points[static_cast<std::size_t>(column - 1)];
    }

    // Into an image of the whole widget at the map's device pixel ratio.
    void draw(QImage &image) const;

private:
    std::array<LineStyle, LineCount> m_styles;
    std::array<QList<QPointF>, LineCount> m_points;
    PlotMap m_map;
};
