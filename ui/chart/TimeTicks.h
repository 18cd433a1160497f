#pragma once

#include <QString>
#include <QStringView>

#include <cstdint>
#include <vector>

// The ticks and texts of the time axis, as plain numbers.

// Rows named by labels rather than times (the design-time grid): the rows of
// firstRow..lastRow that carry a label under the time axis: every step-th
// row, the step being the smallest of 1, 2, 5, 10, 20, 50 ... that leaves
// room for each label on a plot pixelWidth wide, labelWidth being the widest
// label's width in pixels. With a step above 1 the rows are multiples of it,
// so that a label stays on its row while the view pans. Empty for an empty
// range; the first row where no multiple falls inside it.
struct TimeTicks {
    std::int64_t step = 1;
    std::vector<int> rows;
    friend bool operator==(const TimeTicks &, const TimeTicks &) = default;
};

// Pixels from one label to the next at least, and beside each label.
inline constexpr int MinLabelSpacing = 50;
inline constexpr int LabelGap = 16;

TimeTicks TimeTickRows(int firstRow, int lastRow, int pixelWidth, int labelWidth);

// The smallest of 1, 2, 5, 10, 20, 50 ... that is at least minimum.
std::int64_t NiceRowStep(std::int64_t minimum);

// Rows at known times: times in seconds, written as plain seconds ("12,5")
// or, for long recordings, as a clock ("2:05", "1:02:05,5").
enum class TimeFormat { Seconds, Clock };

// Recordings from this length on read as a clock.
inline constexpr double ClockFromSeconds = 600;
TimeFormat TimeFormatFor(double recordingSeconds);

// The smallest round step of at least `minimum` seconds: 1, 2 or 5 times a
// power of ten. On a clock, steps of a second or more are also whole parts
// of a minute or an hour, so that the ticks read round: 1, 2, 5, 10, 20 s,
// 1, 2, 5, 10, 20 min, then 1, 2, 5, 10, 20, 50 ... h.
double NiceTimeStep(double minimum, TimeFormat format);

// The multiples of step from first to last seconds, both included.
std::vector<double> TimeTickValues(double first, double last, double step);

// The ticks of first..last seconds on a plot with room for maxTicks labels:
// the step, the ticks, and the decimals that the step needs.
struct TimeScale {
    double step = 1;
    int decimals = 0;
    std::vector<double> ticks;
};
TimeScale NiceTimeScale(double first, double last, int maxTicks, TimeFormat format);

// seconds with `decimals` decimals; as a clock "m:ss" below an hour unless
// withHours, else "h:mm:ss". No unit.
QString TimeText(double seconds, TimeFormat format, int decimals, QStringView separator,
                 bool withHours = false);
