#include "TimeTicks.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>

std::int64_t NiceRowStep(std::int64_t minimum)
{
    for (std::int64_t base = 1;; base *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            if (factor * base >= minimum)
                return factor * base;
        }
    }
}

TimeTicks TimeTickRows(int firstRow, int lastRow, int pixelWidth, int labelWidth)
{
    if (firstRow > lastRow)
        return {};
    const int spacing = std::max(MinLabelSpacing, labelWidth + LabelGap);
    const std::int64_t maxLabels = std::max(1, pixelWidth / spacing);
    const std::int64_t rows = std::int64_t{lastRow} - firstRow + 1;
    // At least rows / maxLabels apart, no more than maxLabels fit.
    const std::int64_t step = NiceRowStep((rows + maxLabels - 1) / maxLabels);
    const std::int64_t start = step == 1 ? firstRow : (firstRow + step - 1) / step * step;
    TimeTicks ticks{step, {}};
    for (std::int64_t row = start; row <= lastRow; row += step)
        ticks.rows.push_back(static_cast<int>(row));
    if (ticks.rows.empty())
        ticks.rows.push_back(firstRow);
    return ticks;
}

TimeFormat TimeFormatFor(double recordingSeconds)
{
    return recordingSeconds >= ClockFromSeconds ? TimeFormat::Clock : TimeFormat::Seconds;
}

namespace {

// 1, 2 or 5 times a power of ten, the smallest that is at least minimum.
double DecadeStep(double minimum)
{
    double power = std::pow(10.0, std::floor(std::log10(minimum)));
    for (;; power *= 10) {
        for (const double factor : {1.0, 2.0, 5.0}) {
            // A little slack: minimum may be a step that lost its last bit.
            if (factor * power >= minimum * (1 - 1e-12))
                return factor * power;
        }
    }
}

} // namespace

double NiceTimeStep(double minimum, TimeFormat format)
{
    if (!(minimum > 0) || !std::isfinite(minimum))
        return 1;
    if (format == TimeFormat::Seconds || minimum <= 1)
        return DecadeStep(minimum);
    for (const double step : {1.0, 2.0, 5.0, 10.0, 20.0, 60.0, 120.0, 300.0, 600.0, 1200.0}) {
        if (step >= minimum)
            return step;
    }
    return 3600 * DecadeStep(std::max(1.0, minimum / 3600));
}

std::vector<double> TimeTickValues(double first, double last, double step)
{
    std::vector<double> ticks;
    if (!(step > 0) || !(first <= last) || !std::isfinite(last - first))
        return ticks;
    // Each tick a whole multiple, not a sum of steps that gathers errors.
    const double begin = std::ceil(first / step - 1e-9);
    const double end = std::floor(last / step + 1e-9);
    for (double k = begin; k <= end && ticks.size() < 10000; ++k)
        ticks.push_back(k * step);
    return ticks;
}

TimeScale NiceTimeScale(double first, double last, int maxTicks, TimeFormat format)
{
    TimeScale scale;
    const double span = last - first;
    scale.step = NiceTimeStep(span > 0 ? span / std::max(1, maxTicks) : 1, format);
    scale.decimals = DecimalsToTellApart(scale.step);
    scale.ticks = TimeTickValues(first, last, scale.step);
    return scale;
}

QString TimeText(double seconds, TimeFormat format, int decimals, QStringView separator,
                 bool withHours)
{
    if (format == TimeFormat::Seconds || !std::isfinite(seconds))
        return FixedText(seconds, decimals, separator);
    // Rounded once, in whole units of the last decimal, then split: 59.999
    // with two decimals is "1:00,00", never "0:60,00".
    const double unitsPerSecond = std::pow(10.0, decimals);
    const double units = std::round(std::abs(seconds) * unitsPerSecond);
    const double wholeSeconds = std::floor(units / unitsPerSecond);
    const double fraction = units - wholeSeconds * unitsPerSecond;
    const auto total = static_cast<long long>(wholeSeconds);
    const long long hours = total / 3600;
    const long long minutes = total / 60 % 60;
    const long long secs = total % 60;
    QString text = seconds < 0 && units > 0 ? QStringLiteral("-") : QString();
    const auto twoDigits = [](long long n) { return QString::number(n).rightJustified(2, u'0'); };
    if (withHours || hours > 0)
        text += QString::number(hours) + u':' + twoDigits(minutes);
    else
        text += QString::number(minutes);
    text += u':' + twoDigits(secs);
    if (decimals > 0) {
        text += separator;
        text += QString::number(static_cast<long long>(fraction)).rightJustified(decimals, u'0');
    }
    return text;
}
