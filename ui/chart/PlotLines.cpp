#include "PlotLines.h"

#include <QPainter>

#include <algorithm>
#include <utility>

PlotLines::PlotLines(QGraphicsItem *parent, const QList<QPen> &pens) : QGraphicsItem(parent)
{
    // Where Qt Charts puts its series: above plot background, grid and axes
    // (z 0 to 3), below the legend (z 5).
    setZValue(4);
    setAcceptedMouseButtons(Qt::NoButton);
    // Painted once into a pixmap per change of the lines: the readout and a
    // span repaint the plot far more often than the lines change (benchmarks
    // Readout and SpanStatistics).
    setCacheMode(QGraphicsItem::DeviceCoordinateCache);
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

void PlotLines::setXRange(double xMin, double xMax)
{
    m_xMin = xMin;
    m_xMax = xMax;
    update();
}

void PlotLines::setYRange(qsizetype line, double yMin, double yMax)
{
    Line &target = m_lines[static_cast<std::size_t>(line)];
    target.yMin = yMin;
    target.yMax = yMax;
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
    if (!(xSpan > 0))
        return;
    const double xScale = m_size.width() / xSpan;

    painter->save();
    painter->setClipRect(clipRect());
    for (auto line = m_lines.rbegin(); line != m_lines.rend(); ++line) {
        const double ySpan = line->yMax - line->yMin;
        if (line->points.isEmpty() || !(ySpan > 0))
            continue;
        // The order of operations of Qt Charts' own mapping, so that every
        // point lands on the same pixel.
        const double yScale = m_size.height() / ySpan;
        const double yMin = line->yMin;
        const auto pixel = [&](const QPointF &p) {
            return QPointF((p.x() - m_xMin) * xScale, m_size.height() - (p.y() - yMin) * yScale);
        };
        painter->setPen(line->pen);
        if (line->points.size() == 1) {
            const QPointF at = pixel(line->points.front());
            painter->fillRect(QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3)), line->pen.color());
            continue;
        }
        // Separate segments as Qt Charts draws them: a polyline would join
        // the segments and end some of them on other pixels.
        m_segments.clear();
        QPointF from = pixel(line->points.front());
        for (qsizetype i = 1; i < line->points.size(); ++i) {
            const QPointF to = pixel(line->points[i]);
            m_segments.emplace_back(from, to);
            from = to;
        }
        painter->drawLines(m_segments.data(), static_cast<int>(m_segments.size()));
    }
    painter->restore();
}
