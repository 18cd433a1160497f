#include "ValueScale.h"

#include <algorithm>
#include <cmath>

// Not QValueAxis::applyNiceNumbers: it gives other ranges (550..750 where
// this gives 580..720), takes its interval count from the tick count that
// its last call left on the axis, so that the same data gets other ticks
// after another zoom, and gives NaN for a flat or subnormal span.
ValueScale NiceValueScale(double low, double high)
{
    if (!(low <= high)) { // nothing drawn
        low = 0;
        high = 1;
    }
    const double span = high - low;
    const double margin = span > 0 ? span * 0.05 : std::max(1.0, std::abs(high) * 0.1);
    low -= margin;
    high += margin;
    const double raw = (high - low) / 8;
    // Spans beyond what a double scale can step through (a subnormal width,
    // an overflow to infinity) get a fixed scale instead of undefined casts.
    if (!std::isnormal(raw))
        return {-1, 1, 3, 1};
    const int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double power = std::pow(10.0, exponent);
    double factor = 10;
    for (const double candidate : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= candidate * power) {
            factor = candidate;
            break;
        }
    }
    const double step = factor * power;
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    const int decimals = std::max(0, -exponent + (factor == 2.5 ? 1 : 0));
    return {low, high, static_cast<int>(std::lround((high - low) / step)) + 1, decimals};
}
