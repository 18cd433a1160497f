#include "PlotLines.h"

#include <QPainter>

#include <algorithm>
#include <utility>

PlotLines::PlotLines(QGraphicsItem *chart, const QList<QPen> &pens) : QGraphicsItem(chart)
{
    // Where Qt Charts puts its series: above plot background, grid and axes
    // (z 0 to 3), below the legend (z 5).
    setZValue(4);
    setAcceptedMouseButtons(Qt::NoButton);
    for (const QPen &pen : pens)
        m_lines.push_back({pen, {}});
}

void PlotLines::setPlotArea(const QRectF &area)
{
    if (area.size() != m_size) {
        prepareGeometryChange();
        m_size = area.size();
    }
    setPos(area.topLeft());
    update();
}

void PlotLines::setRange(double xMin, double xMax, double yMin, double yMax)
{
    m_xMin = xMin;
    m_xMax = xMax;
    m_yMin = yMin;
    m_yMax = yMax;
    update();
}

void PlotLines::setPoints(qsizetype line, QList<QPointF> points)
{
    m_lines[static_cast<std::size_t>(line)].points = std::move(points);
    update();
}

// The plot area, widened by the fractions of a pixel that Qt Charts adds so
// that lines along its edges stay visible.
QRectF PlotLines::clipRect() const
{
    QRectF rect(QPointF(0, 0), m_size);
    const qreal x1 = pos().x() - int(pos().x());
    const qreal y1 = pos().y() - int(pos().y());
    const qreal x2 = (rect.width() + 0.5) - int(rect.width() + 0.5);
    const qreal y2 = (rect.height() + 0.5) - int(rect.height() + 0.5);
    rect.adjust(-x1, -y1, std::max(x1, x2), std::max(y1, y2));
    return rect;
}

QRectF PlotLines::boundingRect() const
{
    return clipRect();
}

void PlotLines::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const double xSpan = m_xMax - m_xMin;
    const double ySpan = m_yMax - m_yMin;
    if (!(xSpan > 0) || !(ySpan > 0))
        return;
    // The order of operations of Qt Charts' own mapping, so that every
    // point lands on the same pixel.
    const double xScale = m_size.width() / xSpan;
    const double yScale = m_size.height() / ySpan;
    const auto pixel = [&](const QPointF &p) {
        return QPointF((p.x() - m_xMin) * xScale, m_size.height() - (p.y() - m_yMin) * yScale);
    };

    painter->save();
    painter->setClipRect(clipRect());
    for (const Line &line : m_lines) {
        if (line.points.size() < 2)
            continue;
        // Separate segments as Qt Charts draws them: a polyline would join
        // the segments and end some of them on other pixels.
        m_segments.clear();
        QPointF from = pixel(line.points.front());
        for (qsizetype i = 1; i < line.points.size(); ++i) {
            const QPointF to = pixel(line.points[i]);
            m_segments.emplace_back(from, to);
            from = to;
        }
        painter->setPen(line.pen);
        painter->drawLines(m_segments.data(), static_cast<int>(m_segments.size()));
    }
    painter->restore();
}
