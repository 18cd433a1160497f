#include "ColumnSpans.h"

#include <algorithm>
#include <cmath>

namespace {

class SpanWriter {
public:
    SpanWriter(std::vector<PixelSpan> &spans, int rows) : m_spans(spans), m_rows(rows) {}

    // Rows first..last (either order) of a column, cut to the strip.
    void take(int column, double first, double last)
    {
        if (column < 0 || column >= static_cast<int>(m_spans.size()))
            return;
        const double low = std::max(std::min(first, last), -1.0);
        const double high = std::min(std::max(first, last), double(m_rows));
        if (low > high)
            return; // wholly above or below
        const int top = std::max(0, static_cast<int>(low));
        const int bottom = std::min(m_rows - 1, static_cast<int>(high));
        if (top > bottom)
            return;
        PixelSpan &span = m_spans[static_cast<std::size_t>(column)];
        span = span.top > span.bottom
                   ? PixelSpan{top, bottom}
                   : PixelSpan{std::min(span.top, top), std::max(span.bottom, bottom)};
    }

private:
    std::vector<PixelSpan> &m_spans;
    int m_rows;
};

} // namespace

std::vector<PixelSpan> ColumnSpans(const QList<QPointF> &points, const PlotMap &map,
                                   std::size_t scale, int rim)
{
    const int columns = map.pixelWidth() + 2 * rim;
    const int rows = map.pixelHeight() + 2 * rim;
    std::vector<PixelSpan> spans(static_cast<std::size_t>(columns), PixelSpan{1, 0});
    if (points.isEmpty())
        return spans;
    SpanWriter writer(spans, rows);
    const qreal ratio = map.devicePixelRatio();
    const QPointF origin = map.area().topLeft();
    // In device pixels from the strip's top left, far values held to a
    // range where the arithmetic stays exact enough.
    const auto pixel = [&](const QPointF &p) {
        const double x = (map.x(p.x()) - origin.x()) * ratio + rim;
        const double y = (map.y(scale, p.y()) - origin.y()) * ratio + rim;
        constexpr double Far = 1e7;
        return QPointF(std::clamp(x, -Far, Far), std::clamp(y, -Far, Far));
    };
    const auto columnOf = [](double x) { return static_cast<int>(FloorPixel(x)); };
    const auto floorOf = [](double y) { return FloorPixel(y); };
    // The smallest whole number of at least y.
    const auto ceilOf = [](double y) { return -FloorPixel(-y); };
    QPointF from = pixel(points.front());
    writer.take(columnOf(from.x()), floorOf(from.y()), floorOf(from.y()));
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF to = pixel(points[i]);
        writer.take(columnOf(to.x()), floorOf(to.y()), floorOf(to.y()));
        const int first = std::max(columnOf(from.x()), 0);
        const int last = std::min(columnOf(to.x()), columns - 1);
        const double dx = to.x() - from.x();
        if (!(dx > 0)) {
            // Within one column: the rows between the two points.
            writer.take(columnOf(to.x()), floorOf(from.y()), floorOf(to.y()));
            from = to;
            continue;
        }
        const double slope = (to.y() - from.y()) / dx;
        const auto yAt = [&](double x) { return from.y() + (x - from.x()) * slope; };
        for (int column = first; column <= last; ++column) {
            const double enter = yAt(std::max<double>(column, from.x()));
            const double leave = yAt(std::min<double>(column + 1, to.x()));
            // Rows whose centres lie between the two heights.
            const double low = ceilOf(std::min(enter, leave) - 0.5);
            const double high = ceilOf(std::max(enter, leave) - 0.5) - 1;
            if (low <= high) {
                writer.take(column, low, high);
            } else {
                const double middle = yAt(std::clamp(column + 0.5, from.x(), to.x()));
                writer.take(column, floorOf(middle), floorOf(middle));
            }
        }
        from = to;
    }
    return spans;
}
