#pragma once

#include "VisibleRange.h"

#include <QColor>
#include <QGraphicsItem>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <vector>

// The whole recording drawn small in a strip under the plot, the rows in view
// marked by a box and the rest shaded, so that a zoomed view shows where it
// lies. Each line fills the strip's height, drawn as what it covers in each
// pixel column, the first line on top. Coordinates are those of the parent
// item (the chart).
class OverviewStrip : public QGraphicsItem {
public:
    OverviewStrip(QGraphicsItem *parent, const QList<QColor> &colours);

    // Hidden for an empty area.
    void setArea(const QRectF &area);
    QRectF area() const { return m_area; }

    // Points of every row of a grid of rowCount rows (x: the row), per line.
    void setLines(std::vector<QList<QPointF>> points, int rowCount);
    // The rows in view.
    void setView(AxisSpan span);
    // The box around the rows in view.
    QRectF viewBox() const;

    // Row coordinate at x and back, over the whole recording.
    double rowAt(qreal x) const;
    qreal xOfRow(double row) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    AxisSpan wholeSpan() const;
    // The lines as pixels of an image the strip's size at a pixel ratio.
    void drawLines(qreal pixelRatio);

    QList<QColor> m_colours;
    std::vector<QList<QPointF>> m_points;
    QImage m_lines; // null: to be drawn
    QRectF m_area;
    int m_rowCount = 0;
    AxisSpan m_view;
};

// The rows of pixels (from 0 at the top) that a line through the points,
// left to right, covers in each of `columns` pixel columns of a strip `rows`
// high, x from xMin to xMax and values from yMin (bottom) to yMax (top).
// {1, 0} for a column it does not reach.
struct PixelSpan {
    int top;
    int bottom;
    friend bool operator==(const PixelSpan &, const PixelSpan &) = default;
};
std::vector<PixelSpan> ColumnSpans(const QList<QPointF> &points, double xMin, double xMax,
                                   int columns, double yMin, double yMax, int rows);
