#include "VisibleRange.h"

#include <algorithm>

void VisibleRange::setRowCount(int rows)
{
    rows = std::max(rows, 0);
    if (rows == m_rowCount)
        return;
    m_rowCount = rows;
    m_zoom.reset();
}

void VisibleRange::setRows(int first, int last)
{
    const int rows = m_rowCount;
    std::optional<RowRange> zoom;
    if (rows > 0) {
        first = std::clamp(first, 1, rows);
        last = std::clamp(last, first, rows);
        // Too few rows: widen towards the end, then towards the start.
        const int fewest = std::min(MinRows, rows);
        if (last - first + 1 < fewest) {
            last = std::min(rows, first + fewest - 1);
            first = last - fewest + 1;
        }
        if (first > 1 || last < rows)
            zoom = RowRange{first, last};
    }
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    emit changed();
}

AxisSpan VisibleRange::span() const
{
    const auto [first, last] = rows();
    if (first == last)
        return {first - 0.5, last + 0.5};
    if (first < last)
        return {double(first), double(last)};
    return {0, 1};
}
