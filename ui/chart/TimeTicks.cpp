#include "TimeTicks.h"

#include <algorithm>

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
