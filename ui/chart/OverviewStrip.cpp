#include "OverviewStrip.h"

#include "ColumnSpans.h"
#include "PlotLines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {
constexpr qreal FrameRoom = 3; // the view's frame along the strip's edges
} // namespace

OverviewStrip::OverviewStrip(const QList<QColor> &colours)
    : m_colours(colours), m_missing(colours), m_map(QRectF(), {0.5, 1.5}, {})
{}

void OverviewStrip::setMissing(std::vector<std::vector<PixelRun>> runs)
{
    m_missing.setRuns(std::move(runs), m_map.devicePixelRatio());
    m_lines = QImage();
}

void OverviewStrip::setArea(const QRectF &area, qreal devicePixelRatio)
{
    if (area == m_map.area() && devicePixelRatio == m_map.devicePixelRatio())
        return;
    m_map = PlotMap(area, m_map.rows(), {}, devicePixelRatio);
    m_lines = QImage();
}

void OverviewStrip::setLines(std::vector<QList<QPointF>> points, int rowCount)
{
    m_points = std::move(points);
    m_map = m_map.withRows(rowCount <= 1 ? AxisSpan{0.5, 1.5}
                                         : AxisSpan{1, static_cast<double>(rowCount)});
    m_lines = QImage();
}

// Pixels set column by column, rather than lines stroked: a strip of a few
// thousand points costs a fraction of a millisecond (benchmark Show).
void OverviewStrip::drawLines()
{
    const int width = m_map.pixelWidth();
    const int height = m_map.pixelHeight();
    // On the chart's white, where the strip lies: copied at every drawing
    // of the chart rather than blended (benchmarks Zoom and Pan).
    m_lines = QImage(width, height, QImage::Format_RGB32);
    if (m_lines.isNull())
        return;
    m_lines.setDevicePixelRatio(m_map.devicePixelRatio());
    m_lines.fill(Qt::white);
    // In the plot's order and styles, so that the lines are told apart
    // there as in the plot, without their colours.
    const qreal ratio = m_map.devicePixelRatio();
    std::vector<std::pair<QRgb, NarrowFeatures>> features;
    for (const int column : LineDrawOrder) {
        const auto line = static_cast<std::size_t>(column - 1);
        if (line >= m_points.size() || line >= std::size_t(m_colours.size())
            || m_points[line].isEmpty())
            continue;
        const QList<QPointF> &points = m_points[line];
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const QPointF &p : points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        // A flat line in the middle; a little room above and below the rest.
        const double margin = high > low ? (high - low) * 0.08 : 1;
        std::vector<PixelSpan> spans =
            ColumnSpans(points, m_map.withValues(0, {low - margin, high + margin}), 0);
        LineStyle style = ChartLineStyles[line];
        style.colour = m_colours[static_cast<qsizetype>(line)].rgba();
        if (style.rim == 0)
            features.emplace_back(style.colour, NarrowFeatures(spans, ChartLineStyles, ratio));
        PaintLine(m_lines, QPoint(), std::move(spans), height, style, ratio);
    }
    for (const auto &[colour, feature] : features)
        feature.paint(m_lines, QPoint(), colour);
    // Above the frame of the view, which covers the strip's edges in the whole view.
    const QRectF lanes = QRectF(QPointF(), m_map.area().size()).adjusted(0, 0, 0, -FrameRoom);
    m_missing.paintLanes(m_lines, lanes);
    // Again over the frame, which covers all of a view of a few rows.
    m_lanes = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    if (m_lanes.isNull())
        return;
    m_lanes.fill(Qt::transparent);
    m_missing.paintLanes(m_lanes, lanes);
}

QRectF OverviewStrip::viewBox() const
{
    const QRectF area = m_map.area();
    const qreal left = std::clamp(m_map.x(m_view.min), area.left(), area.right());
    const qreal right = std::clamp(m_map.x(m_view.max), area.left(), area.right());
    // Wide enough to be seen and grabbed when the view is a few rows.
    const qreal middle = (left + right) / 2;
    const qreal half = std::max<qreal>((right - left) / 2, 2);
    return QRectF(QPointF(middle - half, area.top()), QPointF(middle + half, area.bottom()));
}

void OverviewStrip::paint(QPainter &painter, const QPalette &palette)
{
    const QRectF area = m_map.area();
    if (area.isEmpty())
        return;
    drawStaleLines();
    painter.drawImage(area.topLeft(), m_lines);

    const QRectF box = viewBox();
    QColor shade = palette.color(QPalette::Mid);
    shade.setAlpha(110);
    painter.fillRect(QRectF(area.topLeft(), QPointF(box.left(), area.bottom())), shade);
    painter.fillRect(QRectF(QPointF(box.right(), area.top()), area.bottomRight()), shade);
    painter.setPen(QPen(palette.color(QPalette::Mid), 0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area);
    painter.setPen(QPen(palette.color(QPalette::Highlight), 2));
    painter.drawRect(box.adjusted(1, 1, -1, -1));
    // Only the lanes' band inside the frame: the rest of the strip has them.
    const qreal band = m_missing.lanesHeight();
    const QRectF over =
        QRectF(box.left(), area.bottom() - FrameRoom - band, box.width(), band).intersected(area);
    if (band > 0 && !over.isEmpty() && !m_lanes.isNull()) {
        const qreal ratio = m_map.devicePixelRatio();
        const QRectF from = over.translated(-area.topLeft());
        painter.drawImage(over, m_lanes, QRectF(from.topLeft() * ratio, from.size() * ratio));
    }
}
