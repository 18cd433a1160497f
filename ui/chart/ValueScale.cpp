#include "ValueScale.h"

#include "NumberText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int Intervals = 8;
// Values closer than this part of their size differ by rounding alone (a
// speed of 1e-16 m/s is 0 m/s).
constexpr double RelativeResolution = 1e-9;

struct Step {
    double size;
    int decimals;
};

// The smallest of 1, 2, 2.5, 5 times a power of ten that is at least raw,
// and the decimals it needs; raw is normal.
Step NiceStep(double raw)
{
    const int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double power = std::pow(10.0, exponent);
    double factor = 10;
    for (const double candidate : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= candidate * power) {
            factor = candidate;
            break;
        }
    }
    const int decimals = std::max(0, -exponent + (factor == 2.5 ? 1 : 0) - (factor == 10 ? 1 : 0));
    return {factor * power, decimals};
}

} // namespace

// Not QValueAxis::applyNiceNumbers: it gives other ranges (550..750 where
// this gives 580..720), takes its interval count from the tick count that
// its last call left on the axis, so that the same data gets other ticks
// after another zoom, and gives NaN for a flat or subnormal span.
ValueScale NiceValueScale(double low, double high, double flatAt, int mostDecimals)
{
    if (!(low <= high)) { // nothing drawn
        low = 0;
        high = 1;
    }
    const bool flat = IsFlatRange(low, high);
    if (flat) {
        const double middle = low + (high - low) / 2;
        low = middle;
        high = middle;
    }
    const double valuesLow = low;
    const double valuesHigh = high;
    const double span = high - low;
    const double margin = span > 0 ? span * 0.05 : std::max(1.0, std::abs(high) * 0.1);
    low -= margin;
    high += margin;
    const double raw = (high - low) / Intervals;
    // Spans beyond what a double scale can step through (an overflow to
    // infinity) get a fixed scale instead of undefined casts.
    if (!std::isnormal(raw))
        return {-1, 1, 1, 0};
    Step step = NiceStep(raw);
    if (!flat && step.decimals > mostDecimals) {
        // The finest step of so few decimals (2.5 times a power of ten takes
        // one more than 5 times it), over as many intervals around the
        // middle; not across 0 where the values keep to one side of it.
        const double finest = std::pow(10.0, -mostDecimals);
        step = {step.size < finest ? finest : 5 * finest, mostDecimals};
        const double middle = low + (high - low) / 2;
        const double half = Intervals * step.size / 2;
        const double shift = valuesLow >= 0    ? std::max(0.0, half - middle)
                             : valuesHigh <= 0 ? std::min(0.0, -half - middle)
                                               : 0.0;
        low = middle + shift - half;
        high = middle + shift + half;
    }
    ValueScale scale{std::floor(low / step.size) * step.size,
                     std::ceil(high / step.size) * step.size, step.size, step.decimals};
    if (flat && flatAt != 0.5) {
        // Moved by a part of its height: the ticks stay the step's multiples.
        const double shift = (0.5 - flatAt) * (scale.high - scale.low);
        scale.low += shift;
        scale.high += shift;
    }
    return scale;
}

bool IsFlatRange(double low, double high)
{
    const double size = std::max({1.0, std::abs(low), std::abs(high)});
    return high - low <= size * RelativeResolution;
}

double FlatValuePlace(double value, const std::vector<double> &otherZeros)
{
    if (value == 0)
        return 0.5;
    constexpr double Clear = 0.125; // of the height, from any zero line
    const double preferred = value > 0 ? 0.75 : 0.25;
    double best = preferred;
    double bestDistance = -1;
    for (const double place : {preferred, 1 - preferred}) {
        double distance = 1;
        for (const double zero : otherZeros)
            distance = std::min(distance, std::abs(place - zero));
        if (distance >= Clear)
            return place;
        if (distance > bestDistance) {
            best = place;
            bestDistance = distance;
        }
    }
    return best;
}

std::optional<double> ZeroPlace(const ValueScale &scale)
{
    if (!(scale.low <= 0 && 0 <= scale.high && scale.low < scale.high))
        return std::nullopt;
    return -scale.low / (scale.high - scale.low);
}

ValueScale ValueScaleWithin(double low, double high)
{
    const double size = std::max({1.0, std::abs(low), std::abs(high)});
    const double raw = (high - low) / Intervals;
    if (!(high - low > size * RelativeResolution) || !std::isnormal(raw))
        return NiceValueScale(low, high);
    const Step step = NiceStep(raw);
    return {low, high, step.size, step.decimals};
}

// The scale shown stays while the values in view still fill most of it, so
// that the axes keep still while the view moves a little, and need no new
// labels (benchmarks Zoom and Pan).
ValueScale FollowingScale(const ValueScale &shown, double low, double high, ScaleFollow follow,
                          double flatAt, int mostDecimals)
{
    constexpr double LeastFilled = 0.6;
    const bool inside = shown.low <= low && high <= shown.high;
    const bool kept =
        follow == ScaleFollow::Keep
        || (follow == ScaleFollow::Tighten && high - low >= LeastFilled * (shown.high - shown.low));
    return inside && kept ? shown : NiceValueScale(low, high, flatAt, mostDecimals);
}

std::vector<double> ValueTicks(const ValueScale &scale)
{
    std::vector<double> ticks;
    if (!(scale.step > 0))
        return ticks;
    // Each tick a whole multiple, not a sum of steps that gathers errors.
    const double first = std::ceil(scale.low / scale.step - 1e-9);
    const double last = std::floor(scale.high / scale.step + 1e-9);
    for (double k = first; k <= last && ticks.size() < 1000; ++k)
        ticks.push_back(k * scale.step);
    return ticks;
}

QStringList ValueTickTexts(const ValueScale &scale, QStringView separator)
{
    constexpr double LongestFixed = 1e8;
    const std::vector<double> ticks = ValueTicks(scale);
    const double largest = std::max(std::abs(scale.low), std::abs(scale.high));
    QStringList texts;
    if (largest < LongestFixed) {
        for (const double tick : ticks)
            texts.append(FixedText(tick, scale.decimals, separator));
        return texts;
    }
    const int exponent = static_cast<int>(std::floor(std::log10(largest)));
    // The step is 1, 2, 2.5 or 5 times a power of ten: its digits in full.
    const double step = scale.step / std::pow(10.0, exponent);
    int decimals = 0;
    while (decimals < 17) {
        const double digits = step * std::pow(10.0, decimals);
        if (std::abs(digits - std::round(digits)) < 1e-6 * digits)
            break;
        ++decimals;
    }
    for (const double tick : ticks)
        texts.append(PowerText(tick, exponent, decimals, separator));
    return texts;
}

int ReadoutDecimals(const ValueScale &scale, double unit)
{
    return DecimalsToTellApart(scale.step / 100 / unit);
}
