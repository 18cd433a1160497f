#include "PlotMap.h"

#include <algorithm>
#include <cmath>

namespace {

// Pixels per unit; an empty span or area maps everything onto its start.
double ScaleOf(double pixels, double span)
{
    const double scale = pixels / span;
    return std::isfinite(scale) && scale > 0 ? scale : 1;
}

} // namespace

PlotMap::PlotMap(const QRectF &area, AxisSpan rows, const std::array<ValueSpan, ScaleCount> &values,
                 qreal devicePixelRatio)
    : m_area(area), m_rows(rows), m_values(values),
      m_ratio(devicePixelRatio > 0 ? devicePixelRatio : 1)
{
    computeScales();
}

void PlotMap::computeScales()
{
    m_xScale = ScaleOf(m_area.width(), m_rows.max - m_rows.min);
    for (std::size_t scale = 0; scale < ScaleCount; ++scale)
        m_yScales[scale] = ScaleOf(m_area.height(), m_values[scale].high - m_values[scale].low);
}

int PlotMap::pixelWidth() const
{
    return std::max(1, static_cast<int>(std::lround(m_area.width() * m_ratio)));
}

int PlotMap::pixelHeight() const
{
    return std::max(1, static_cast<int>(std::lround(m_area.height() * m_ratio)));
}

PlotMap PlotMap::withRows(AxisSpan rows) const
{
    return PlotMap(m_area, rows, m_values, m_ratio);
}

PlotMap PlotMap::withValues(std::size_t scale, ValueSpan values) const
{
    PlotMap map = *this;
    map.m_values[scale] = values;
    map.computeScales();
    return map;
}
