#pragma once

#include <QRgb>
#include <QStringView>

#include <logger/MotionEvaluation.h>

#include <array>

// The chart's four columns as designed, in their order: the label names the
// column's series in the legend, the colour is its pen, the unit that of its
// values, which are also read in g where they are accelerations. Columns of
// one unit share a value scale (numbered from 0).
struct ChartColumn {
    QStringView label;
    QRgb colour;
    QStringView unit;
    bool inGravities;
    int scale;
};

inline constexpr std::array<ChartColumn, 4> ChartColumns{{
    {u"Z", qRgb(255, 0, 0), u"m/s²", true, 0},
    {u"x", qRgb(0, 255, 0), u"m/s²", true, 0},
    {u"V", qRgb(0, 0, 255), u"m/s", false, 1},
    {u"h", qRgb(255, 255, 0), u"m", false, 2},
}};

inline constexpr double GravityAcceleration = logger::StandardGravity; // m/s² per g
