#include "ReadoutText.h"

#include "ChartColumns.h"
#include "ChartGrid.h"
#include "RowFormat.h"

#include <QStringList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

QString ReadoutText(const ChartGrid &grid, int row, const RowFormat &format)
{
    if (format.placeholder)
        return RowFormat::placeholderText();
    const QString record = u"Datensatz "_s + QString::number(row);
    QStringList lines{format.hasTimes()        ? format.timeText(format.timeOf(row)) + u" · "_s + record
                      : format.recordNumbers ? record + u", "_s + RowFormat::untimedText()
                                             : grid.rowLabel(row)};
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const std::optional<double> value = grid.cellValue(row, column);
        const bool off = format.switchedOff[static_cast<std::size_t>(column - 1)];
        if (!value || !(format.drawn[static_cast<std::size_t>(column - 1)] || off))
            continue;
        const ChartColumn &design = ChartColumns[static_cast<std::size_t>(column - 1)];
        QString line = design.label.toString() + u": "_s;
        if (off) {
            line += u"aus"_s;
        } else if (grid.isMissing(row, column)) {
            line += u"fehlt"_s;
        } else {
            line += format.valueText(column, *value) + u' ' + design.unit.toString();
            if (design.inGravities)
                line += u" ("_s + format.gravityText(column, *value) + u" g)"_s;
        }
        lines.append(line);
    }
    return lines.join(u'\n');
}
