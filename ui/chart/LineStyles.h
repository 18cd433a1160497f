#pragma once

#include "ChartColumns.h"

#include <QRgb>

#include <array>

// How a column's line is drawn, in logical pixels, so that the four lines are
// told apart without their colours: a core of the column's colour, a rim
// around it that parts it from the lines under it, and dashes along the time
// axis (`dash` pixel columns drawn, then `gap` left out; 0: solid).
struct LineStyle {
    QRgb colour;
    int width = 1;
    int rim = 0; // on each side; 0: none
    QRgb rimColour = 0;
    int dash = 0;
    int gap = 0;
};

// Z thin and solid, x thin and dashed; V and h wide and rimmed: V's white
// rim keeps it clear of dense accelerations, h's dark one makes the yellow
// readable on white.
inline constexpr std::array<LineStyle, 4> ChartLineStyles{{
    {ChartColumns[0].colour},
    {ChartColumns[1].colour, 1, 0, 0, 6, 3},
    {ChartColumns[2].colour, 2, 1, qRgb(255, 255, 255)},
    {ChartColumns[3].colour, 2, 1, qRgb(110, 110, 0)},
}};

// Columns (from 1) from the bottom line to the top one: speed and height over
// the accelerations, which fill the plot where the recording is dense.
inline constexpr std::array<int, 4> LineDrawOrder{2, 1, 3, 4};
