#include "PlotLines.h"

#include "ChartColumns.h"
#include "ColumnSpans.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Lines reach this far past the plot, in device pixels, so that a line
// along an edge of the plot stays visible.
constexpr int PastPlot = 1;
// Samples this many pixels apart or more get a mark each.
constexpr double MarkedPixelsPerRow = 5;

void PaintMark(QPainter &painter, QPointF at, QRgb colour)
{
    painter.fillRect(QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3)), QColor(colour));
}

int DevicePixels(int logical, qreal ratio)
{
    return logical > 0 ? std::max(1, static_cast<int>(std::lround(logical * ratio))) : 0;
}

// The spans of a 1-pixel line widened to a square pen of `width` pixels,
// cut to `rows` rows.
std::vector<PixelSpan> Widened(std::vector<PixelSpan> spans, int width, int rows)
{
    if (width <= 1)
        return spans;
    const int before = (width - 1) / 2;
    const int after = width / 2;
    const int columns = static_cast<int>(spans.size());
    std::vector<PixelSpan> widened(spans.size(), PixelSpan{1, 0});
    for (int column = 0; column < columns; ++column) {
        PixelSpan &span = widened[static_cast<std::size_t>(column)];
        for (int from = std::max(0, column - after); from <= std::min(columns - 1, column + before);
             ++from) {
            const PixelSpan &source = spans[static_cast<std::size_t>(from)];
            if (source.top > source.bottom)
                continue;
            span = span.top > span.bottom ? source
                                          : PixelSpan{std::min(span.top, source.top),
                                                      std::max(span.bottom, source.bottom)};
        }
        if (span.top <= span.bottom)
            span = {std::max(0, span.top - before), std::min(rows - 1, span.bottom + after)};
    }
    return widened;
}

} // namespace

PlotLines::PlotLines(const std::array<LineStyle, LineCount> &styles) : m_styles(styles)
{}

void PlotLines::setLines(std::array<QList<QPointF>, LineCount> points, const PlotMap &map)
{
    m_points = std::move(points);
    m_map = map;
}

void PlotLines::draw(QImage &image) const
{
    if (image.isNull() || image.depth() != 32)
        return;
    const qreal ratio = m_map.devicePixelRatio();
    // The image's pixel of the spans' first column and row.
    const int left = static_cast<int>(std::lround(m_map.area().left() * ratio)) - PastPlot;
    const int top = static_cast<int>(std::lround(m_map.area().top() * ratio)) - PastPlot;
    const int rows = m_map.pixelHeight() + 2 * PastPlot;
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const auto fill = [&](const std::vector<PixelSpan> &spans, QRgb pixel, int dash, int gap) {
        const int firstColumn = std::max(0, -left);
        const int lastColumn =
            std::min(static_cast<int>(spans.size()) - 1, image.width() - 1 - left);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            if (dash > 0 && column % (dash + gap) >= dash)
                continue;
            const PixelSpan &span = spans[static_cast<std::size_t>(column)];
            const int from = std::max(span.top + top, 0);
            const int to = std::min(span.bottom + top, image.height() - 1);
            for (int y = from; y <= to; ++y)
                reinterpret_cast<QRgb *>(bits + y * stride)[left + column] = pixel;
        }
    };
    const bool marked = m_map.x(1) - m_map.x(0) >= MarkedPixelsPerRow;
    for (const int column : LineDrawOrder) {
        const auto line = static_cast<std::size_t>(column - 1);
        const QList<QPointF> &points = m_points[line];
        if (points.isEmpty())
            continue;
        const LineStyle &style = m_styles[line];
        const auto scale = static_cast<std::size_t>(ChartColumns[line].scale);
        if (points.size() == 1) {
            QPainter painter(&image);
            PaintMark(painter, m_map.point(scale, points.front().x(), points.front().y()),
                      style.colour);
            continue;
        }
        std::vector<PixelSpan> spans = ColumnSpans(points, m_map, scale, PastPlot);
        const int width = DevicePixels(style.width, ratio);
        const int dash = DevicePixels(style.dash, ratio);
        const int gap = DevicePixels(style.gap, ratio);
        if (style.rim > 0)
            fill(Widened(spans, width + 2 * DevicePixels(style.rim, ratio), rows), style.rimColour,
                 dash, gap);
        fill(Widened(std::move(spans), width, rows), style.colour, dash, gap);
        if (marked) {
            QPainter painter(&image);
            painter.setClipRect(m_map.area());
            for (const QPointF &point : points)
                PaintMark(painter, m_map.point(scale, point.x(), point.y()), style.colour);
        }
    }
}
