#pragma once

#include "VisibleRange.h"

#include <QPointF>
#include <QRectF>

#include <array>
#include <cstddef>

// floor(x) for the pixel arithmetic of the chart, without a call into the
// maths library where the processor has no rounding instruction; values far
// beyond any screen are held at ±1e9 first.
inline double FloorPixel(double x)
{
    constexpr double Far = 1e9;
    x = x < -Far ? -Far : x > Far ? Far : x; // a NaN stays
    if (!(x == x))
        return x;
    const auto whole = static_cast<double>(static_cast<long long>(x));
    return whole > x ? whole - 1 : whole;
}

// Data coordinates at the two ends of one value scale: low at the plot's
// bottom edge, high at its top.
struct ValueSpan {
    double low = 0;
    double high = 1;
    friend bool operator==(const ValueSpan &, const ValueSpan &) = default;
};

// The one way between data and pixels: row coordinates across the plot area
// (x grows with the row), each value scale up it (y grows downwards), and
// back. Lines, reduction, axes, tools and the overview all map through it,
// so a line and what is said of its pixels never disagree. Positions are in
// logical pixels of the widget; pixelColumn() and pixelRow() count device
// pixels from the area's top left.
class PlotMap {
public:
    static constexpr std::size_t ScaleCount = 3;

    PlotMap() = default;
    PlotMap(const QRectF &area, AxisSpan rows, const std::array<ValueSpan, ScaleCount> &values,
            qreal devicePixelRatio = 1);

    const QRectF &area() const { return m_area; }
    AxisSpan rows() const { return m_rows; }
    ValueSpan values(std::size_t scale) const { return m_values[scale]; }
    qreal devicePixelRatio() const { return m_ratio; }
    // Device pixels across and up the area, at least 1 each.
    int pixelWidth() const;
    int pixelHeight() const;

    double x(double row) const { return m_area.left() + (row - m_rows.min) * m_xScale; }
    double rowAt(double x) const { return m_rows.min + (x - m_area.left()) / m_xScale; }
    double y(std::size_t scale, double value) const
    {
        const ValueSpan &span = m_values[scale];
        return m_area.bottom() - (value - span.low) * m_yScales[scale];
    }
    double valueAt(std::size_t scale, double y) const
    {
        return m_values[scale].low + (m_area.bottom() - y) / m_yScales[scale];
    }
    QPointF point(std::size_t scale, double row, double value) const
    {
        return {x(row), y(scale, value)};
    }

    // The device pixel column and row (from the area's top left) that a
    // position falls on; whole numbers as doubles, held within ±1e9.
    double pixelColumn(double x) const { return FloorPixel((x - m_area.left()) * m_ratio); }
    double pixelRow(double y) const { return FloorPixel((y - m_area.top()) * m_ratio); }

    // The same map with other spans.
    PlotMap withRows(AxisSpan rows) const;
    PlotMap withValues(std::size_t scale, ValueSpan values) const;

    friend bool operator==(const PlotMap &a, const PlotMap &b)
    {
        return a.m_area == b.m_area && a.m_rows == b.m_rows && a.m_values == b.m_values
               && a.m_ratio == b.m_ratio;
    }

private:
    void computeScales();

    QRectF m_area{0, 0, 1, 1};
    AxisSpan m_rows;
    std::array<ValueSpan, ScaleCount> m_values{};
    qreal m_ratio = 1;
    double m_xScale = 1; // pixels per row
    std::array<double, ScaleCount> m_yScales{1, 1, 1};
};
