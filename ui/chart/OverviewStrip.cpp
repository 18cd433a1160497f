#include "OverviewStrip.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

std::vector<PixelSpan> ColumnSpans(const QList<QPointF> &points, double xMin, double xMax,
                                   int columns, double yMin, double yMax, int rows)
{
    std::vector<PixelSpan> spans(static_cast<std::size_t>(std::max(columns, 0)), PixelSpan{1, 0});
    if (points.isEmpty() || columns <= 0 || rows <= 0 || !(xMax > xMin) || !(yMax > yMin))
        return spans;
    const double xScale = columns / (xMax - xMin);
    const double yScale = rows / (yMax - yMin);
    const auto rowOf = [&](double y) {
        return static_cast<int>(std::clamp(std::floor((yMax - y) * yScale), 0.0, rows - 1.0));
    };
    const auto take = [&spans](std::size_t column, int from, int to) {
        PixelSpan &span = spans[column];
        const int top = std::min(from, to);
        const int bottom = std::max(from, to);
        span = span.top > span.bottom
                   ? PixelSpan{top, bottom}
                   : PixelSpan{std::min(span.top, top), std::max(span.bottom, bottom)};
    };
    std::optional<QPointF> previous; // in pixels: column (fractional) and row
    for (const QPointF &p : points) {
        const QPointF pixel(std::clamp((p.x() - xMin) * xScale, 0.0, columns - 1e-9),
                            static_cast<double>(rowOf(p.y())));
        const auto column = static_cast<std::size_t>(pixel.x());
        if (!previous) {
            take(column, static_cast<int>(pixel.y()), static_cast<int>(pixel.y()));
        } else {
            // Joined to the point before, through the columns in between, as
            // the line from it would be.
            const auto from = static_cast<std::size_t>(previous->x());
            int row = static_cast<int>(previous->y());
            for (std::size_t between = from; between < column; ++between) {
                const double edge = static_cast<double>(between + 1);
                const double t = (edge - previous->x()) / (pixel.x() - previous->x());
                const int next =
                    static_cast<int>(std::lround(previous->y() + t * (pixel.y() - previous->y())));
                take(between, row, next);
                row = next;
            }
            take(column, row, static_cast<int>(pixel.y()));
        }
        previous = pixel;
    }
    return spans;
}

OverviewStrip::OverviewStrip(QGraphicsItem *parent, const QList<QColor> &colours)
    : QGraphicsItem(parent), m_colours(colours)
{
    setZValue(4);
    setAcceptedMouseButtons(Qt::NoButton);
    hide();
}

void OverviewStrip::setArea(const QRectF &area)
{
    if (area == m_area)
        return;
    prepareGeometryChange();
    m_area = area;
    m_lines = QImage();
    setVisible(!area.isEmpty());
}

AxisSpan OverviewStrip::wholeSpan() const
{
    if (m_rowCount <= 1)
        return {0.5, 1.5};
    return {1, static_cast<double>(m_rowCount)};
}

void OverviewStrip::setLines(std::vector<QList<QPointF>> points, int rowCount)
{
    m_points = std::move(points);
    m_rowCount = rowCount;
    m_lines = QImage();
    update();
}

// Pixels set column by column, rather than lines stroked: a strip of a few
// thousand points costs a fraction of a millisecond (benchmark Show).
void OverviewStrip::drawLines(qreal pixelRatio)
{
    const int width = std::max(1, static_cast<int>(std::lround(m_area.width() * pixelRatio)));
    const int height = std::max(1, static_cast<int>(std::lround(m_area.height() * pixelRatio)));
    m_lines = QImage(width, height, QImage::Format_ARGB32_Premultiplied);
    m_lines.setDevicePixelRatio(pixelRatio);
    m_lines.fill(Qt::transparent);
    const AxisSpan whole = wholeSpan();
    // The last line first, so that the first lies on top.
    for (std::size_t line = std::min(m_points.size(), std::size_t(m_colours.size())); line-- > 0;) {
        const QList<QPointF> &points = m_points[line];
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        for (const QPointF &p : points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        // A flat line in the middle; a little room above and below the rest.
        const double margin = high > low ? (high - low) * 0.08 : 1;
        const std::vector<PixelSpan> spans =
            ColumnSpans(points, whole.min, whole.max, width, low - margin, high + margin, height);
        const QRgb colour = m_colours[static_cast<qsizetype>(line)].rgba();
        for (int x = 0; x < width; ++x) {
            const PixelSpan &span = spans[static_cast<std::size_t>(x)];
            for (int y = span.top; y <= span.bottom; ++y)
                reinterpret_cast<QRgb *>(m_lines.scanLine(y))[x] = colour;
        }
    }
}

void OverviewStrip::setView(AxisSpan span)
{
    if (span == m_view)
        return;
    m_view = span;
    update();
}

double OverviewStrip::rowAt(qreal x) const
{
    const AxisSpan whole = wholeSpan();
    if (!(m_area.width() > 0))
        return whole.min;
    return whole.min + (x - m_area.left()) / m_area.width() * (whole.max - whole.min);
}

qreal OverviewStrip::xOfRow(double row) const
{
    const AxisSpan whole = wholeSpan();
    return m_area.left() + (row - whole.min) / (whole.max - whole.min) * m_area.width();
}

QRectF OverviewStrip::viewBox() const
{
    const qreal left = std::clamp(xOfRow(m_view.min), m_area.left(), m_area.right());
    const qreal right = std::clamp(xOfRow(m_view.max), m_area.left(), m_area.right());
    // Wide enough to be seen and grabbed when the view is a few rows.
    const qreal middle = (left + right) / 2;
    const qreal half = std::max<qreal>((right - left) / 2, 2);
    return QRectF(QPointF(middle - half, m_area.top()), QPointF(middle + half, m_area.bottom()));
}

QRectF OverviewStrip::boundingRect() const
{
    return m_area.adjusted(-4, -1, 4, 1);
}

void OverviewStrip::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const qreal pixelRatio = painter->device()->devicePixelRatioF();
    if (m_lines.isNull() || m_lines.devicePixelRatio() != pixelRatio)
        drawLines(pixelRatio);
    painter->drawImage(m_area.topLeft(), m_lines);

    const QPalette palette = QApplication::palette();
    const QRectF box = viewBox();
    painter->setRenderHint(QPainter::Antialiasing, false);
    QColor shade = palette.color(QPalette::Mid);
    shade.setAlpha(110);
    painter->fillRect(QRectF(m_area.topLeft(), QPointF(box.left(), m_area.bottom())), shade);
    painter->fillRect(QRectF(QPointF(box.right(), m_area.top()), m_area.bottomRight()), shade);
    painter->setPen(QPen(palette.color(QPalette::Mid), 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(m_area);
    painter->setPen(QPen(palette.color(QPalette::Highlight), 2));
    painter->drawRect(box.adjusted(1, 1, -1, -1));
}
