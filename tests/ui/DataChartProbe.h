#pragma once

#include "chart/DataChart.h"
#include "chart/tools/HelpTool.h"
#include "chart/tools/Navigator.h"
#include "chart/tools/ReadoutTool.h"
#include "chart/tools/SpanTool.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QStringList>

#include <cmath>

// What tests look at inside a DataChart: what it drew, how it maps data to
// pixels, and its tools. Reading a drawing first brings it up to date.
class DataChartProbe {
public:
    // The points drawn of a column, in data coordinates (x: row number).
    static QList<QPointF> drawnPoints(DataChart &chart, int column)
    {
        chart.ensureBuilt();
        return chart.m_lines.points(column);
    }
    // The value scale of a column and the texts at its ticks, bottom to top.
    static ValueScale valueScale(DataChart &chart, int column)
    {
        chart.ensureBuilt();
        return chart.m_axes.valueScale(PlotAxes::ScaleOf(column));
    }
    static QStringList valueAxisLabels(DataChart &chart, int column)
    {
        chart.ensureBuilt();
        return chart.m_axes.valueLabels(PlotAxes::ScaleOf(column));
    }
    // Where the texts of a column's value axis are drawn.
    static QList<QRectF> valueTextRects(DataChart &chart, int column)
    {
        chart.ensureBuilt();
        return chart.m_axes.valueTextRects(PlotAxes::ScaleOf(column), chart.m_map);
    }
    // The texts under the time axis, left to right; the rows between two of
    // them in label mode (rows without times).
    static QStringList timeAxisLabels(DataChart &chart)
    {
        chart.ensureBuilt();
        return chart.m_axes.timeLabels();
    }
    static int timeLabelStep(DataChart &chart)
    {
        chart.ensureBuilt();
        const std::vector<double> &rows = chart.m_axes.timeLabelRows();
        return rows.size() >= 2 ? static_cast<int>(std::lround(rows[1] - rows[0])) : 1;
    }
    static const PlotMap &map(DataChart &chart)
    {
        chart.ensureBuilt();
        return chart.m_map;
    }
    // How the readout and a span write the rows now.
    static RowFormat rowFormat(DataChart &chart)
    {
        chart.ensureBuilt();
        return chart.m_format;
    }
    static QRectF plotArea(DataChart &chart) { return map(chart).area(); }
    // Where a value of a column at a row is drawn, in the chart's coordinates.
    static QPointF position(DataChart &chart, int column, double row, double value)
    {
        return map(chart).point(static_cast<std::size_t>(PlotAxes::ScaleOf(column)), row, value);
    }
    static QRectF legendEntryRect(DataChart &chart, int column)
    {
        chart.ensureBuilt();
        return chart.m_legend.entryRect(column);
    }
    static const OverviewStrip &overview(DataChart &chart)
    {
        chart.ensureBuilt();
        return chart.m_overview;
    }
    static QRectF valueAxisRect(DataChart &chart, int column)
    {
        chart.ensureBuilt();
        return chart.m_axes.valueAxisRect(PlotAxes::ScaleOf(column), chart.m_map.area());
    }

    // The words over the plot: no records, a series without any valid sample.
    static QString plotNote(DataChart &chart)
    {
        chart.ensureBuilt();
        return chart.plotNote();
    }
    static QString legendEntryText(DataChart &chart, int column)
    {
        return chart.legendEntryText(column);
    }

    // The picture under the tools is drawn for the chart's present state.
    static bool pictureDrawn(DataChart &chart) { return chart.m_keptDrawn && !chart.m_stale; }
    static Navigator &navigator(DataChart &chart) { return *chart.m_navigator; }
    static SpanTool &span(DataChart &chart) { return *chart.m_span; }
    static ReadoutTool &readout(DataChart &chart) { return *chart.m_readout; }
    static HelpTool &help(DataChart &chart) { return *chart.m_help; }
};
