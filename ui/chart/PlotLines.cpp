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
constexpr int Rim = 1;
} // namespace

PlotLines::PlotLines(const std::array<QPen, LineCount> &pens) : m_pens(pens)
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
    const int left = static_cast<int>(std::lround(m_map.area().left() * ratio)) - Rim;
    const int top = static_cast<int>(std::lround(m_map.area().top() * ratio)) - Rim;
    uchar *const bits = image.bits();
    const qsizetype stride = image.bytesPerLine();
    for (std::size_t line = LineCount; line-- > 0;) {
        const QList<QPointF> &points = m_points[line];
        if (points.isEmpty())
            continue;
        const auto scale = static_cast<std::size_t>(ChartColumns[line].scale);
        const QColor colour = m_pens[line].color();
        if (points.size() == 1) {
            QPainter painter(&image);
            const QPointF at = m_map.point(scale, points.front().x(), points.front().y());
            painter.fillRect(QRectF(at - QPointF(1.5, 1.5), QSizeF(3, 3)), colour);
            continue;
        }
        const QRgb pixel = colour.rgba();
        const std::vector<PixelSpan> spans = ColumnSpans(points, m_map, scale, Rim);
        const int firstColumn = std::max(0, -left);
        const int lastColumn =
            std::min(static_cast<int>(spans.size()) - 1, image.width() - 1 - left);
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const PixelSpan &span = spans[static_cast<std::size_t>(column)];
            const int from = std::max(span.top + top, 0);
            const int to = std::min(span.bottom + top, image.height() - 1);
            for (int y = from; y <= to; ++y)
                reinterpret_cast<QRgb *>(bits + y * stride)[left + column] = pixel;
        }
    }
}
