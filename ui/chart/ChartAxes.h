#pragma once

#include "ChartAxesItem.h"
#include "RowFormat.h"
#include "ValueScale.h"
#include "VisibleRange.h"

#include <QMarginsF>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

class ChartGrid;

// The chart's axes: time along the bottom, and one value axis per unit, so
// that no quantity is flattened by a larger one: Z and x share the
// acceleration scale on the left, V and h have one each on the right. Qt
// Charts' own axes stay hidden and only give the series their ranges; the
// ticks, texts (NumberText) and titles are drawn by a ChartAxesItem from
// plain scale values. Qt Charts would lay out every tick text as rich text
// again at each change, a millisecond per axis and zoom step (benchmark
// Zoom).
class ChartAxes {
public:
    static constexpr int ScaleCount = 3;

    explicit ChartAxes(QChart *chart);

    // The value scale of a column (from 1).
    static int ScaleOf(int column);

    void attach(QLineSeries *series, int column);

    QValueAxis *valueAxis(int scale) const { return m_values[static_cast<std::size_t>(scale)]; }
    const ValueScale &valueScale(int scale) const
    {
        return m_scales[static_cast<std::size_t>(scale)];
    }
    bool isValueAxisShown(int scale) const { return m_shown[static_cast<std::size_t>(scale)]; }
    // The texts of a value axis, bottom to top.
    QStringList valueLabels(int scale) const;

    // A hidden axis takes no room; the first shown one draws the grid.
    void setValueScale(int scale, const ValueScale &value, bool shown, QStringView separator);
    // The titles name the columns and their unit; the placeholder numbers of
    // the design-time grid have none.
    void setValueTitlesShown(bool shown);

    // Rows at times (format.hasTimes()): ticks on round times, with a title
    // naming the form of the times. Otherwise the labels of some rows.
    void fitTime(const ChartGrid &grid, RowRange rows, AxisSpan span, int pixelWidth,
                 const RowFormat &format);
    // The texts under the time axis, left to right, and the rows they stand
    // at (fractional for round times between rows).
    QStringList timeLabels() const { return m_item->axis(ChartAxesItem::Time).labels; }
    const std::vector<double> &timeLabelRows() const
    {
        return m_item->axis(ChartAxesItem::Time).ticks;
    }

    void setPlotArea(const QRectF &area) { m_item->setPlotArea(area); }
    // The room the shown axes take left, right and below the plot, in
    // whole steps of a few pixels so that the plot keeps still while texts
    // change a little.
    QMarginsF room() const;
    // The value scale whose axis stands at the point; -1 for none.
    int scaleAt(QPointF point) const;

private:
    ChartAxesItem::Axis slotOf(int scale) const;
    void showValueAxis(int scale);

    QChart *m_chart;
    QValueAxis *m_time;
    std::array<QValueAxis *, ScaleCount> m_values{};
    std::array<ValueScale, ScaleCount> m_scales{};
    std::array<bool, ScaleCount> m_shown{};
    std::array<QString, ScaleCount> m_titles;
    bool m_titlesShown = false;
    QString m_separator;
    ChartAxesItem *m_item;
};
