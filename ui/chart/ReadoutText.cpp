#include "ReadoutText.h"

#include "ChartColumns.h"
#include "ChartGrid.h"
#include "RowFormat.h"

#include <QStringList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

QString ReadoutText(const ChartGrid &grid, int row, const RowFormat &format)
{
    QStringList lines{format.hasTimes() ? format.timeText(format.timeOf(row)) + u" · Datensatz "_s
                                              + QString::number(row)
                                        : grid.rowLabel(row)};
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const std::optional<double> value = grid.cellValue(row, column);
        if (!value || !format.drawn[static_cast<std::size_t>(column - 1)])
            continue;
        const ChartColumn &design = ChartColumns[static_cast<std::size_t>(column - 1)];
        QString line = design.label.toString() + u": "_s;
        if (grid.isMissing(row, column)) {
            line += u"fehlt"_s;
        } else {
            line += format.valueText(column, *value) + u' ' + design.unit.toString();
            if (design.inGravities)
                line += u" ("_s + format.valueText(column, *value / GravityAcceleration) + u" g)"_s;
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}
