#include "ReadoutText.h"

#include "ChartColumns.h"
#include "ChartGrid.h"
#include "RowExtremes.h"
#include "RowFormat.h"

#include <QStringList>

#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

const ChartColumn &DesignOf(int column)
{
    return ChartColumns[static_cast<std::size_t>(column - 1)];
}

// "1,25 m/s² (0,13 g)", or "1,25 m/s".
QString ValueWithUnit(const RowFormat &format, int column, double value)
{
    const ChartColumn &design = DesignOf(column);
    QString text = format.valueText(column, value) + u' ' + design.unit.toString();
    if (design.inGravities)
        text += u" ("_s + format.gravityText(column, value) + u" g)"_s;
    return text;
}

// "1,25 s · Datensatz 123"; where the rows have no times "Datensatz 123",
// or the row's label.
QString RowText(const ChartGrid &grid, int row, const RowFormat &format)
{
    const QString record = u"Datensatz "_s + QString::number(row);
    return format.hasTimes()      ? format.timeText(format.timeOf(row)) + u" · "_s + record
           : format.recordNumbers ? record
                                  : grid.rowLabel(row);
}

// Drawn, or switched off and read as "aus" rather than as its zeros.
bool IsRead(const RowFormat &format, int column)
{
    const auto index = static_cast<std::size_t>(column - 1);
    return format.drawn[index] || format.switchedOff[index];
}

bool IsSwitchedOff(const RowFormat &format, int column)
{
    return format.switchedOff[static_cast<std::size_t>(column - 1)];
}

} // namespace

QString ReadoutText(const ChartGrid &grid, int row, const RowFormat &format)
{
    if (format.placeholder)
        return RowFormat::placeholderText();
    QStringList lines{format.recordNumbers
                          ? RowText(grid, row, format) + u", "_s + RowFormat::untimedText()
                          : RowText(grid, row, format)};
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const std::optional<double> value = grid.cellValue(row, column);
        if (!value || !IsRead(format, column))
            continue;
        lines.append(DesignOf(column).label.toString() + u": "_s
                     + (IsSwitchedOff(format, column) ? u"aus"_s
                        : grid.isMissing(row, column) ? u"fehlt"_s
                                                      : ValueWithUnit(format, column, *value)));
    }
    return lines.join(u'\n');
}

QString ColumnReadoutText(const ChartGrid &grid, int first, int last, const RowFormat &format)
{
    if (format.placeholder)
        return RowFormat::placeholderText();
    const QString records =
        u"Datensätze "_s + QString::number(first) + u"–"_s + QString::number(last);
    QStringList lines{
        format.hasTimes() ? format.timeText(format.timeOf(first)) + u" – "_s
                                + format.timeText(format.timeOf(last)) + u" · "_s + records
        : format.recordNumbers ? records + u", "_s + RowFormat::untimedText()
                               : grid.rowLabel(first) + u" – "_s + grid.rowLabel(last)};
    const auto columns = grid.columns();
    const auto blocks = grid.blockRanges();
    const auto begin = static_cast<std::size_t>(first - 1);
    const auto end = static_cast<std::size_t>(last);
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        if (!IsRead(format, column) || !grid.cellValue(first, column))
            continue;
        const QString name = DesignOf(column).label.toString() + u": "_s;
        if (IsSwitchedOff(format, column)) {
            lines.append(name + u"aus"_s);
            continue;
        }
        const RowExtremes extremes =
            ExtremesOfRows(columns[index], blocks[index], grid.missingSamples(column), begin, end);
        if (extremes.found) {
            const auto line = [&](QStringView what, std::size_t at) {
                return name + what.toString() + u' '
                       + ValueWithUnit(format, column, columns[index][at]) + u" bei "_s
                       + RowText(grid, static_cast<int>(at + 1), format);
            };
            lines.append(line(u"Max", extremes.highest));
            lines.append(line(u"Min", extremes.lowest));
        }
        if (extremes.missing > 0)
            lines.append(name
                         + (!extremes.found ? u"fehlt"_s
                            : extremes.missing == 1
                                ? u"1 Wert fehlt"_s
                                : QString::number(extremes.missing) + u" Werte fehlen"_s));
    }
    return lines.join(u'\n');
}
