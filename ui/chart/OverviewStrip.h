#pragma once

#include "MissingMarks.h"
#include "PlotMap.h"
#include "VisibleRange.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QPalette>
#include <QPointF>
#include <QRectF>

#include <vector>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// The whole recording drawn small in a strip under the plot, the rows in view
// marked by a box and the rest shaded, so that a zoomed view shows where it
// lies. Each line fills the strip's height, drawn as what it covers in each
// pixel column, in the plot's order and styles (PlotLines).
class OverviewStrip {
public:
    explicit OverviewStrip(const QList<QColor> &colours);

    // No strip for an empty area.
    void setArea(const QRectF &area, qreal devicePixelRatio);
    QRectF area() const { return m_map.area(); }
    // The whole recording across the strip (scale 0: unused).
    const PlotMap &map() const { return m_map; }

    // Points of every row of a grid of rowCount rows (x: the row), per line;
    // none for a line not drawn.
    void setLines(std::vector<QList<QPointF>> points, int rowCount);
    // Per line, the strip's pixel columns of its missing samples.
    void setMissing(std::vector<std::vector<PixelRun>> runs);
    // The rows in view.
    void setView(AxisSpan span) { m_view = span; }
    // The box around the rows in view.
    QRectF viewBox() const;

    // Onto the chart's white, which the strip's area is.
    void paint(QPainter &painter, const QPalette &palette);
    // Whether paint would draw the lines anew, and that drawing made ahead
    // of it: it touches the strip alone, so it may run on another thread
    // while the rest of the chart is drawn.
    bool linesStale() const { return !m_map.area().isEmpty() && m_lines.isNull(); }
    void drawStaleLines()
    {
        if (linesStale())
            drawLines();
    }

private:
    // The lines as pixels of an image the strip's size, on white.
    void drawLines();

    QList<QColor> m_colours;
    std::vector<QList<QPointF>> m_points;
    MissingMarks m_missing;
    QImage m_lines; // null: to be drawn
    QImage m_lanes; // the missing samples' lanes alone, drawn with m_lines
    PlotMap m_map;
    AxisSpan m_view;
};
