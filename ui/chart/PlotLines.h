#pragma once

#include "ColumnSpans.h"
#include "LineStyles.h"
#include "PlotMap.h"

#include <QList>
#include <QPoint>
#include <QPointF>

#include <array>
#include <vector>

QT_BEGIN_NAMESPACE
class QImage;
QT_END_NAMESPACE

// A line's spans (ColumnSpans, `rows` rows) in a style at a device pixel
// ratio, into a 32-bit image: the rim, then the core; column 0 and row 0 of
// the spans at the image's pixel origin.
void PaintLine(QImage &image, QPoint origin, std::vector<PixelSpan> spans, int rows,
               const LineStyle &style, qreal ratio);

// The parts of a thin line's spans (ColumnSpans) that the rimmed lines among
// the styles could cover where they cross them: narrow features, such as a
// spike of one record, to be drawn again over those lines.
class NarrowFeatures {
public:
    NarrowFeatures(const std::vector<PixelSpan> &spans, const std::array<LineStyle, 4> &styles,
                   qreal ratio);
    // As PaintLine puts the spans.
    void paint(QImage &image, QPoint origin, QRgb colour) const;

private:
    std::array<std::vector<PixelSpan>, 2> m_parts; // above, below the columns beside
};

// The chart's lines: each column's points on its value scale, a line from
// each point to the next (ColumnSpans) in the column's style, cut to the
// plot, in LineDrawOrder. A line of a single point is drawn as a dot, and so
// is each sample where samples lie a few pixels apart. A thin line's narrow
// features (a spike of one record) are drawn again over the wide lines,
// which would cover them where they cross.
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
