#pragma once

#include "SpanStatistics.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

class ChartGrid;
struct RowFormat;

// The figures of a grid's columns, ready for any span; made anew when the
// cells change, split as the grid's own work is (ChartGrid::parallelism).
struct GridSummary {
    GridSummary() = default;
    explicit GridSummary(const ChartGrid &grid);

    // Of rows first..last (from 1) of every column, found at once.
    std::array<SpanStatistics, 4> statistics(int first, int last) const;

    std::array<ColumnSummary, 4> columns;
};

// A measured span of rows as a table: a heading with its times, Δt and
// records; one row per drawn column (accelerations once more in g) with the
// values at both ends, their difference, min, max, mean and RMS, and when
// min and max first occur (in the row of the unit alone); and a note of the
// missing samples left out and of the columns switched off. Of placeholder
// values only the note that they are such.
struct SpanTable {
    QString heading;
    QStringList header;            // "", then the names of the figures
    std::vector<QStringList> rows; // the quantity and unit, then its figures
    // Per row, the rows (from 1) of the grid at "Min bei" and "Max bei"; 0
    // where the row has no such cell.
    std::vector<std::array<int, 2>> extremeRows;
    QString note; // empty when nothing was left out

    // Everything in one text, for screen readers.
    QString spoken() const;
};

// Rows first..last (from 1, first <= last) of the grid, whose summary is given.
SpanTable SpanTableOf(const ChartGrid &grid, const GridSummary &summary, int first, int last,
                      const RowFormat &format);
