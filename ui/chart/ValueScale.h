#pragma once

#include <QStringList>
#include <QStringView>

#include <limits>
#include <optional>
#include <vector>

// A value axis as numbers: its range, the step between two ticks and the
// decimals that tell two ticks apart. The ticks are the multiples of the
// step inside the range.
struct ValueScale {
    double low;
    double high;
    double step;
    int decimals;
    friend bool operator==(const ValueScale &, const ValueScale &) = default;
};

// A round range around low..high with some margin and about 8 intervals of
// 1, 2, 2.5 or 5 times a power of ten. A flat series (IsFlatRange) gets a
// range of its own with its value at about flatAt of the height from the
// bottom, as does none (low > high); a span no double scale can step
// through gets -1..1. A range, not flat, whose step would take more than
// mostDecimals (≥ 0) decimals is widened around its middle to the least one
// whose step takes no more.
ValueScale NiceValueScale(double low, double high, double flatAt = 0.5,
                          int mostDecimals = std::numeric_limits<int>::max());

// Values that differ only by rounding errors of their size.
bool IsFlatRange(double low, double high);

// Where a flat value lies on its scale (for NiceValueScale), given where the
// other scales shown have their 0 (parts of the height from the bottom):
// clear of those zero lines, above them for a positive value, below them for
// a negative one; a flat 0 in the middle.
double FlatValuePlace(double value, const std::vector<double> &otherZeros);

// Where the scale has its 0, as a part of its height from the bottom; none
// where 0 lies outside.
std::optional<double> ZeroPlace(const ValueScale &scale);

// The range low..high as it is (the user zoomed it), with about 8 intervals
// of such a step inside; a range too narrow or too wide to step through
// gets NiceValueScale.
ValueScale ValueScaleWithin(double low, double high);

// How a shown scale follows the values in view when the view changes.
enum class ScaleFollow {
    Fresh,   // fitted anew, as for a new recording
    Keep,    // kept while the values stay inside it: a pan
    Tighten, // kept while they stay inside and fill most of it: a zoom
};

// The scale to show for values low..high in view, `shown` before; a new
// one as NiceValueScale makes it.
ValueScale FollowingScale(const ValueScale &shown, double low, double high, ScaleFollow follow,
                          double flatAt = 0.5, int mostDecimals = std::numeric_limits<int>::max());

// The multiples of the step from low to high.
std::vector<double> ValueTicks(const ValueScale &scale);

// The texts of the ticks: with the scale's decimals, or, where they would
// run to more than eight digits before the point, all in the power of ten
// of the largest, with the decimals that tell them apart.
QStringList ValueTickTexts(const ValueScale &scale, QStringView separator);

// Decimals for reading a single value on the scale: a hundredth of its step,
// written in units of `unit` scale units (an acceleration in g: 9.807).
int ReadoutDecimals(const ValueScale &scale, double unit = 1);
