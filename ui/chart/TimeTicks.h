#pragma once

#include <cstdint>
#include <vector>

// The rows of firstRow..lastRow that carry a label under the time axis:
// every step-th row, the step being the smallest of 1, 2, 5, 10, 20, 50 ...
// that leaves room for each label on a plot pixelWidth wide, labelWidth
// being the widest label's width in pixels. With a step above 1 the rows
// are multiples of it, so that a label stays on its row while the view
// pans. Empty for an empty range; the first row where no multiple falls
// inside it.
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
