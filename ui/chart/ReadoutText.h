#pragma once

#include <QString>

class ChartGrid;
struct RowFormat;

// The readout of a row: its time and record number (or its label where the
// rows have no times), then one line "name: value unit" per drawn column
// with a value in that row, accelerations in g as well, a missing sample
// as "fehlt", a switched off column as "aus". Placeholder values are not
// read out: the text says what they are.
QString ReadoutText(const ChartGrid &grid, int row, const RowFormat &format);

// The readout of rows first..last, which one pixel column draws: their times
// and records, then for each drawn column its smallest and largest measured
// value with the time and record of each, and how many samples are missing;
// a switched off column as "aus", placeholder values as such.
QString ColumnReadoutText(const ChartGrid &grid, int first, int last, const RowFormat &format);
