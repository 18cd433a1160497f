#pragma once

#include <QRgb>
#include <QStringView>

#include <array>

// The chart's four columns as designed, in their order: the label names the
// column's series in the legend, the colour is its pen, the unit that of its
// values.
struct ChartColumn {
    QStringView label;
    QRgb colour;
    QStringView unit;
};

inline constexpr std::array<ChartColumn, 4> ChartColumns{{
    {u"Z", qRgb(255, 0, 0), u"m/s²"},
    {u"x", qRgb(0, 255, 0), u"m/s²"},
    {u"V", qRgb(0, 0, 255), u"m/s"},
    {u"h", qRgb(255, 255, 0), u"m"},
}};
