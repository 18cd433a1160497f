#include "ReadoutText.h"

#include "ChartColumns.h"
#include "ChartGrid.h"

#include <QStringList>

#include <logger/NumberFormat.h>

#include <optional>
#include <string>

using namespace Qt::Literals::StringLiterals;

QString ReadoutText(const ChartGrid &grid, int row, QStringView decimalSeparator)
{
    QStringList lines{grid.rowLabel(row)};
    const std::string separator = decimalSeparator.toString().toStdString();
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const std::optional<double> value = grid.cellValue(row, column);
        if (!value)
            continue;
        const ChartColumn &design = ChartColumns[static_cast<std::size_t>(column - 1)];
        lines.append(design.label.toString() + u": "_s
                     + QString::fromStdString(logger::CellText(*value, separator)) + u' '
                     + design.unit.toString());
    }
    return lines.join(u'\n');
}
