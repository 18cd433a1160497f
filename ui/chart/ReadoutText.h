#pragma once

#include <QString>
#include <QStringView>

class ChartGrid;

// The readout of a row: its time label, then one line "name: value unit"
// per column with a value in that row; values as logger::CellText writes
// them, with the given decimal separator.
QString ReadoutText(const ChartGrid &grid, int row, QStringView decimalSeparator);
