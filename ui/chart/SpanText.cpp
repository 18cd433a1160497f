#include "SpanText.h"

#include "ChartColumns.h"
#include "ChartGrid.h"
#include "RowFormat.h"
#include "SpanStatistics.h"

#include <array>
#include <optional>
#include <span>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString missingText = u"fehlt"_s;

// The figures of a column's statistics in the table's order, each written
// by `written` (in the column's unit, or in g).
template <class Written>
QStringList Figures(const SpanStatistics &s, const Written &written)
{
    const auto optional = [&](std::optional<double> value) {
        return value ? written(*value) : missingText;
    };
    const auto text = [&](double value) { return s.count > 0 ? written(value) : u"–"_s; };
    const QString difference = s.first && s.last ? written(*s.last - *s.first) : u"–"_s;
    return {optional(s.first), optional(s.last), difference, text(s.min),
            text(s.max),       text(s.mean),     text(s.rms)};
}

// When a column's min and max occur: their times, else their records or
// the rows' labels.
QStringList WhenOfExtremes(const ChartGrid &grid, const RowFormat &format, const SpanStatistics &s)
{
    const auto when = [&](std::size_t row) {
        if (s.count == 0)
            return u"–"_s;
        return format.hasTimes()      ? format.timeText(format.timeOf(static_cast<double>(row)))
               : format.recordNumbers ? u"Datensatz "_s + QString::number(row)
                                      : grid.rowLabel(static_cast<int>(row));
    };
    return {when(s.minRow), when(s.maxRow)};
}

} // namespace

GridSummary::GridSummary(const ChartGrid &grid)
{
    const std::array<std::span<const double>, ChartGrid::ColumnCount> cells = grid.columns();
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column)
        columns[static_cast<std::size_t>(column - 1)] =
            ColumnSummary(cells[static_cast<std::size_t>(column - 1)], grid.missingSamples(column),
                          grid.parallelism());
}

std::array<SpanStatistics, 4> GridSummary::statistics(int first, int last) const
{
    return ColumnSummary::statistics<4>({&columns[0], &columns[1], &columns[2], &columns[3]},
                                        static_cast<std::size_t>(first),
                                        static_cast<std::size_t>(last));
}

SpanTable SpanTableOf(const ChartGrid &grid, const GridSummary &summary, int first, int last,
                      const RowFormat &format)
{
    SpanTable table;
    const QString records =
        u"Datensätze "_s + QString::number(first) + u"–"_s + QString::number(last);
    if (format.recordNumbers) {
        table.heading = u"Spanne "_s + records + u" · "_s + RowFormat::untimedText();
    } else if (format.hasTimes()) {
        table.heading = u"Spanne "_s + format.timeText(format.timeOf(first)) + u" – "_s
                        + format.timeText(format.timeOf(last)) + u" · Δt = "_s
                        + format.durationText((last - first) * format.sampleInterval) + u" · "_s
                        + records;
    } else {
        table.heading = u"Spanne "_s + grid.rowLabel(first) + u" – "_s + grid.rowLabel(last)
                        + u" · "_s + records;
    }
    table.header = {QString(), u"Anfang"_s, u"Ende"_s, u"Differenz"_s, u"Min"_s,
                    u"Max"_s,  u"Mittel"_s, u"RMS"_s,  u"Min bei"_s,   u"Max bei"_s};
    if (format.placeholder) {
        table.header.clear();
        table.note = RowFormat::placeholderText() + u": keine Statistik"_s;
        return table;
    }
    const std::array<SpanStatistics, ChartGrid::ColumnCount> all = summary.statistics(first, last);
    QStringList leftOut;
    QStringList switchedOff;
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        if (format.switchedOff[static_cast<std::size_t>(column - 1)])
            switchedOff.append(ChartColumns[static_cast<std::size_t>(column - 1)].label.toString());
        if (!format.drawn[static_cast<std::size_t>(column - 1)])
            continue;
        const SpanStatistics &statistics = all[static_cast<std::size_t>(column - 1)];
        if (statistics.count == 0 && statistics.missing == 0)
            continue; // nothing of this column is drawn here
        const ChartColumn &design = ChartColumns[static_cast<std::size_t>(column - 1)];
        const QString name = design.label.toString();
        table.rows.push_back(
            QStringList{name + u" in "_s + design.unit.toString()}
            + Figures(statistics, [&](double value) { return format.valueText(column, value); })
            + WhenOfExtremes(grid, format, statistics));
        table.extremeRows.push_back(
            {static_cast<int>(statistics.minRow), static_cast<int>(statistics.maxRow)});
        if (design.inGravities) {
            table.rows.push_back(QStringList{name + u" in g"_s}
                                 + Figures(statistics, [&](double value) {
                                       return format.gravityText(column, value);
                                   }));
            table.extremeRows.push_back({0, 0});
        }
        if (statistics.leftOut == 1)
            leftOut.append(u"1 fehlender Wert von "_s + name);
        else if (statistics.leftOut > 1)
            leftOut.append(QString::number(statistics.leftOut) + u" fehlende Werte von "_s + name);
    }
    QStringList notes;
    if (!leftOut.isEmpty())
        notes.append(u"Nicht mitgerechnet: "_s + leftOut.join(u", "_s));
    if (!switchedOff.isEmpty())
        notes.append(u"Ausgeschaltet: "_s + switchedOff.join(u", "_s));
    table.note = notes.join(u" · "_s);
    return table;
}

QString SpanTable::spoken() const
{
    QStringList parts{heading};
    for (const QStringList &row : rows) {
        QStringList figures;
        for (qsizetype i = 1; i < row.size() && i < header.size(); ++i) {
            if (!row[i].isEmpty())
                figures.append(header[i] + u' ' + row[i]);
        }
        parts.append(row.value(0) + u": "_s + figures.join(u", "_s));
    }
    if (!note.isEmpty())
        parts.append(note);
    return parts.join(u". "_s) + u'.';
}
