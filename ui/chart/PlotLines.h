#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPen>
#include <QPointF>
#include <QRectF>

#include <vector>

// The chart's lines, drawn by one item over the plot area. A Qt Charts line
// series strokes its whole path for its shape on every change, which makes
// the same points two to three times as slow to show or zoom (Show and Zoom
// at 8190 records); the series stay for the legend and the axes, and this
// item draws their points as they would: the same pens, the same mapping to
// pixels, one straight segment from each point to the next, clipped to the
// plot area. Coordinates are those of the parent item (the chart).
class PlotLines : public QGraphicsItem {
public:
    // One line per pen, drawn in this order.
    PlotLines(QGraphicsItem *chart, const QList<QPen> &pens);

    void setPlotArea(const QRectF &area);
    // Data coordinates at the plot's left and right, bottom and top edges.
    void setRange(double xMin, double xMax, double yMin, double yMax);
    // Finite points in data coordinates, left to right; line from 0.
    void setPoints(qsizetype line, QList<QPointF> points);
    const QList<QPointF> &points(qsizetype line) const
    {
        return m_lines[static_cast<std::size_t>(line)].points;
    }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    struct Line {
        QPen pen;
        QList<QPointF> points;
    };

    QRectF clipRect() const;

    std::vector<Line> m_lines;
    QSizeF m_size;
    double m_xMin = 0;
    double m_xMax = 1;
    double m_yMin = 0;
    double m_yMax = 1;
    std::vector<QLineF> m_segments; // reused from paint to paint
};
