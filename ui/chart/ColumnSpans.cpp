#include "ColumnSpans.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The rows each column took so far. A column that took none holds top
// INT_MAX and bottom INT_MIN, so that taking rows is a minimum and a
// maximum, and a column outside the strip lands in a slot beside it. The
// column taken last is kept apart until another one is taken: a line
// takes its columns left to right, each a few times. No branch that the
// shape of the line decides, and no wait for the rows just stored, which
// cost more than the arithmetic (benchmarks Zoom and Pan).
class SpanWriter {
public:
    SpanWriter(int columns, int rows)
        : m_slots(static_cast<std::size_t>(columns) + 2, NoRows), m_columns(columns), m_rows(rows)
    {}

    // Rows a..b (either order) of a column, cut to the strip.
    void take(int column, int a, int b)
    {
        const int top = std::max(0, std::min(a, b));
        const int bottom = std::min(m_rows - 1, std::max(a, b));
        const bool inside = top <= bottom;
        if (column != m_column) {
            store();
            m_column = column;
            m_span = NoRows;
        }
        m_span.top = std::min(m_span.top, inside ? top : NoRows.top);
        m_span.bottom = std::max(m_span.bottom, inside ? bottom : NoRows.bottom);
    }

    // {1, 0} where a column took no row.
    std::vector<PixelSpan> spans() &&
    {
        store();
        std::vector<PixelSpan> spans(m_slots.begin() + 1, m_slots.end() - 1);
        for (PixelSpan &span : spans) {
            if (span.top > span.bottom)
                span = PixelSpan{1, 0};
        }
        return spans;
    }

private:
    static constexpr PixelSpan NoRows{std::numeric_limits<int>::max(),
                                      std::numeric_limits<int>::min()};

    void store()
    {
        PixelSpan &slot =
            m_slots[static_cast<std::size_t>(std::clamp(m_column, -1, m_columns) + 1)];
        slot.top = std::min(slot.top, m_span.top);
        slot.bottom = std::max(slot.bottom, m_span.bottom);
    }

    std::vector<PixelSpan> m_slots; // column c in slot c + 1
    int m_columns;
    int m_rows;
    int m_column = -1; // taken last, with its rows so far
    PixelSpan m_span = NoRows;
};

// FloorPixel(x) as an int for the pixels here, which lie within ±1e7, with
// the step down made without a branch: whether it is taken varies from one
// value to the next.
int floorOf(double x)
{
    const int whole = static_cast<int>(x);
    return whole - static_cast<int>(static_cast<double>(whole) > x);
}

} // namespace

std::vector<PixelSpan> ColumnSpans(const QList<QPointF> &points, const PlotMap &map,
                                   std::size_t scale, int rim)
{
    const int columns = map.pixelWidth() + 2 * rim;
    const int rows = map.pixelHeight() + 2 * rim;
    SpanWriter writer(columns, rows);
    if (points.isEmpty())
        return std::move(writer).spans();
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
    // The smallest whole number of at least y.
    const auto ceilOf = [](double y) { return -floorOf(-y); };
    QPointF from = pixel(points.front());
    int fromColumn = floorOf(from.x());
    int fromRow = floorOf(from.y());
    writer.take(fromColumn, fromRow, fromRow);
    for (qsizetype i = 1; i < points.size(); ++i) {
        const QPointF to = pixel(points[i]);
        const int toColumn = floorOf(to.x());
        const int toRow = floorOf(to.y());
        const double dx = to.x() - from.x();
        if (!(dx > 0)) {
            // Within one column: the rows between the two points.
            writer.take(toColumn, fromRow, toRow);
        } else {
            const double slope = (to.y() - from.y()) / dx;
            const auto yAt = [&](double x) { return from.y() + (x - from.x()) * slope; };
            const int last = std::min(toColumn, columns - 1);
            for (int column = std::max(fromColumn, 0); column <= last; ++column) {
                const double enter = yAt(std::max<double>(column, from.x()));
                const double leave = yAt(std::min<double>(column + 1, to.x()));
                // Rows whose centres lie between the two heights, else the
                // row the line runs through at the column's middle.
                const int low = ceilOf(std::min(enter, leave) - 0.5);
                const int high = ceilOf(std::max(enter, leave) - 0.5) - 1;
                const int middle = floorOf(yAt(std::clamp(column + 0.5, from.x(), to.x())));
                const bool crosses = low <= high;
                writer.take(column, crosses ? low : middle, crosses ? high : middle);
            }
        }
        // The point's own pixel, after the columns up to it.
        writer.take(toColumn, toRow, toRow);
        from = to;
        fromColumn = toColumn;
        fromRow = toRow;
    }
    return std::move(writer).spans();
}
