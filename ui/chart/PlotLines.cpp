#include "PlotLines.h"

#include "ChartColumns.h"
#include "ColumnSpans.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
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

// Each span's pixels in the image, `dash` columns drawn, then `gap` left out
// (0: all); column 0 and row 0 of the spans at the image's pixel origin.
void PaintSpans(QImage &image, QPoint origin, const std::vector<PixelSpan> &spans, QRgb pixel,
                int dash, int gap)
{
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    const int firstColumn = std::max(0, -origin.x());
    const int lastColumn =
        std::min(static_cast<int>(spans.size()) - 1, image.width() - 1 - origin.x());
    for (int column = firstColumn; column <= lastColumn; ++column) {
        if (dash > 0 && column % (dash + gap) >= dash)
            continue;
        const PixelSpan &span = spans[static_cast<std::size_t>(column)];
        const int from = std::max(span.top + origin.y(), 0);
        const int to = std::min(span.bottom + origin.y(), image.height() - 1);
        for (int y = from; y <= to; ++y)
            reinterpret_cast<QRgb *>(bits + y * stride)[origin.x() + column] = pixel;
    }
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

// The parts of each column's span that stand out by `least` rows or more
// beyond the rows between those of the columns `distance` away on both
// sides: a narrow feature, such as a spike of one record, that a wide line
// across it could cover, not a steep line nor a dense band. Above them, and
// below them.
std::array<std::vector<PixelSpan>, 2> Protruding(const std::vector<PixelSpan> &spans, int distance,
                                                 int least)
{
    const int columns = static_cast<int>(spans.size());
    std::array<std::vector<PixelSpan>, 2> parts;
    parts.fill(std::vector<PixelSpan>(spans.size(), PixelSpan{1, 0}));
    const auto drawnAt = [&](int column) {
        return column >= 0 && column < columns
               && spans[static_cast<std::size_t>(column)].top
                      <= spans[static_cast<std::size_t>(column)].bottom;
    };
    for (int column = 0; column < columns; ++column) {
        const PixelSpan &span = spans[static_cast<std::size_t>(column)];
        if (span.top > span.bottom)
            continue;
        int top = std::numeric_limits<int>::max();
        int bottom = std::numeric_limits<int>::min();
        for (const int beside : {column - distance, column + distance}) {
            if (!drawnAt(beside))
                continue;
            top = std::min(top, spans[static_cast<std::size_t>(beside)].top);
            bottom = std::max(bottom, spans[static_cast<std::size_t>(beside)].bottom);
        }
        if (top > bottom)
            continue;
        const auto index = static_cast<std::size_t>(column);
        if (top - span.top >= least)
            parts[0][index] = {span.top, std::min(span.bottom, top - 1)};
        if (span.bottom - bottom >= least)
            parts[1][index] = {std::max(span.top, bottom + 1), span.bottom};
    }
    return parts;
}

} // namespace

void PaintLine(QImage &image, QPoint origin, std::vector<PixelSpan> spans, int rows,
               const LineStyle &style, qreal ratio)
{
    const int width = DevicePixels(style.width, ratio);
    const int dash = DevicePixels(style.dash, ratio);
    const int gap = DevicePixels(style.gap, ratio);
    if (style.rim > 0)
        PaintSpans(image, origin, Widened(spans, width + 2 * DevicePixels(style.rim, ratio), rows),
                   style.rimColour, dash, gap);
    PaintSpans(image, origin, Widened(std::move(spans), width, rows), style.colour, dash, gap);
}

NarrowFeatures::NarrowFeatures(const std::vector<PixelSpan> &spans,
                               const std::array<LineStyle, PlotLines::LineCount> &styles,
                               qreal ratio)
{
    int wide = 0; // the thickest rimmed line, rim included
    for (const LineStyle &style : styles) {
        if (style.rim > 0)
            wide = std::max(wide,
                            DevicePixels(style.width, ratio) + 2 * DevicePixels(style.rim, ratio));
    }
    // Clear of a wide line's step in the column, and taller than its width.
    if (wide > 0)
        m_parts = Protruding(spans, wide / 2 + 1, wide + 1);
}

void NarrowFeatures::paint(QImage &image, QPoint origin, QRgb colour) const
{
    // Solid: a spike in a gap of the dashes would be lost.
    for (const std::vector<PixelSpan> &part : m_parts)
        PaintSpans(image, origin, part, colour, 0, 0);
}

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
    const QPoint origin(static_cast<int>(std::lround(m_map.area().left() * ratio)) - PastPlot,
                        static_cast<int>(std::lround(m_map.area().top() * ratio)) - PastPlot);
    const int rows = m_map.pixelHeight() + 2 * PastPlot;
    const bool marked = m_map.x(1) - m_map.x(0) >= MarkedPixelsPerRow;
    // A thin line's narrow features, drawn again over the wide lines after it.
    std::vector<std::pair<QRgb, NarrowFeatures>> features;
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
        if (style.rim == 0)
            features.emplace_back(style.colour, NarrowFeatures(spans, m_styles, ratio));
        PaintLine(image, origin, std::move(spans), rows, style, ratio);
        if (marked) {
            QPainter painter(&image);
            painter.setClipRect(m_map.area());
            for (const QPointF &point : points)
                PaintMark(painter, m_map.point(scale, point.x(), point.y()), style.colour);
        }
    }
    for (const auto &[colour, feature] : features)
        feature.paint(image, origin, colour);
}
