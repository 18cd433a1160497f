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
// plot area. Each line has a value range of its own. The last line is drawn
// first, so that the first one lies on top of all. A line of a single point
// is drawn as a dot. Coordinates are those of the parent item (the chart).
class PlotLines : public QGraphicsItem {
public:
    // One line per pen.
    PlotLines(QGraphicsItem *parent, const QList<QPen> &pens);

    void setPlotArea(const QRectF &area);
    // Data coordinates at the plot's left and right edges.
    void setXRange(double xMin, double xMax);
    // Data coordinates of a line (from 0) at the plot's bottom and top edges.
    void setYRange(qsizetype line, double yMin, double yMax);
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
        double yMin = 0;
        double yMax = 1;
    };

    QRectF clipRect() const;

    std::vector<Line> m_lines;
    QSizeF m_size;
    double m_xMin = 0;
    double m_xMax = 1;
    std::vector<QLineF> m_segments; // reused from paint to paint
};
