#pragma once

#include <QAnyStringView>
#include <QList>
#include <QMargins>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ChartGrid.h"
#include "ChartSurface.h"
#include "ValueScale.h"
#include "VisibleRange.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QGraphicsItem;
class QLegendMarker;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

class ChartAxes;
class ChartInteraction;
class OverviewStrip;
class PlotLines;

// The chart: a grid of rows x 4 columns drawn as four lines over the rows,
// each quantity on a value scale of its own, with zoom, pan, readout and
// span measurement. Cells are addressed by selecting a row and a column
// (both from 1), as the window fills them one by one; setting a cell never
// repaints, redraw() draws the grid once.
class DataChart : public QWidget, private ChartSurface {
    Q_OBJECT

public:
    static constexpr int ColumnCount = ChartGrid::ColumnCount;
    using CellWriter = ChartGrid::CellWriter;
    using RowRange = ::RowRange;

    // Starts with the design-time grid: 512 rows "Z1".."Z512", column 1 holding
    // placeholder whole numbers, columns 2 to 4 empty (not drawn).
    // parallelism: how the work over many rows is split (see ChartGrid).
    explicit DataChart(QWidget *parent = nullptr, logger::Parallelism parallelism = {});
    ~DataChart() override;

    // The grid operations of the window.
    int rowCount() const { return m_grid.rowCount(); }
    void setRowCount(int rows); // new cells are empty; a new count shows all rows
    void selectRow(int row) { m_writer.selectRow(row); }
    void selectColumn(int column) { m_writer.selectColumn(column); }
    void setRowLabel(QAnyStringView label) { m_writer.setRowLabel(label); }
    void setCellValue(double value) { m_writer.setCellValue(value); }
    // See ChartGrid::fillRows.
    template <class Fill>
    void fillRows(const Fill &fill)
    {
        m_grid.fillRows(fill);
    }
    // Rows of a column whose cell stands for a missing sample (see
    // ChartGrid); cleared by setRowCount.
    void setMissingSamples(int column, const logger::RowSet &rows)
    {
        m_grid.setMissingSamples(column, rows);
    }
    // Row r lies at r × seconds: the time axis, readout and span then speak
    // of times. 0 (at start): the rows are known by their labels.
    void setSampleInterval(double seconds) { m_sampleInterval = seconds; }
    void redraw();

    const ChartGrid &grid() const { return m_grid; }
    QString columnLabel(int column) const;
    QString rowLabel(int row) const { return m_grid.rowLabel(row); }
    // nullopt: an empty point
    std::optional<double> cellValue(int row, int column) const
    {
        return m_grid.cellValue(row, column);
    }

    // Rows first..last (from 1) drawn across the plot: the whole grid until a
    // zoom. A change of the row count shows the whole grid again.
    static constexpr int MinVisibleRows = VisibleRange::MinRows;
    RowRange visibleRows() const { return m_visible.rows(); }
    // Cut to the grid and widened to MinVisibleRows; redraws on a change.
    void setVisibleRows(int first, int last) { m_visible.setRows(first, last); }
    void showAllRows() { m_visible.showAll(); }
    // For a new recording: the whole of it, every scale fitted, no span
    // marked and no earlier view to go back to.
    void resetView();

    // A column hidden from the display leaves its cells and its legend entry;
    // it is drawn again once shown. The legend entries and the keys 1 to 4
    // do the same.
    bool isColumnShown(int column) const override;
    void setColumnShown(int column, bool shown) override;

    QChartView *chartView() const { return m_view; }
    // Zoom, pan, readout and span by mouse and keyboard.
    ChartInteraction *interaction() const { return m_interaction.get(); }

    QChart *chartItem() const { return m_chart; }
    // The series name the columns in the legend; they hold no points.
    QLineSeries *series(int column) const;
    QLegendMarker *legendMarker(int column) const;
    // Where the legend shows the entry of a column, in the chart's coordinates.
    QRectF legendEntryRect(int column) const;
    // The value axis of a column (hidden: the chart draws the axes), its
    // scale, and the texts at its ticks, bottom to top.
    QValueAxis *valueAxis(int column) const;
    ValueScale valueScale(int column) const;
    QStringList valueAxisLabels(int column) const;
    // The points drawn of a column, in data coordinates (x: row number), and
    // the item over the plot that draws them.
    QList<QPointF> drawnPoints(int column) const;
    QGraphicsItem *linesItem() const;
    // The texts under the time axis, left to right; the rows between two of
    // them in label mode (rows without times).
    QStringList timeAxisLabels() const;
    int timeLabelStep() const;
    // The strip of the whole recording; shown while the rows have times.
    const OverviewStrip *overview() const { return m_overview; }

    RowFormat rowFormat() const override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PlotSize {
        int width;
        int height;
    };

    void createView();
    void createSeries();
    void connectLegend();
    void rebuildAfterLayout();
    void fillDesignGrid();
    void updateLegendMarker(int column);

    QRectF shownPlotArea() const; // empty before the chart is first shown
    void rebuild();
    PlotSize plotSizeToDraw();
    void fitValueAxes(const std::vector<QList<QPointF>> &points);
    void updateLines(std::vector<QList<QPointF>> points, RowRange rows, PlotSize size);
    void layOut();

    int valueScaleAt(QPointF point) const override;
    void zoomValueScale(int scale, qreal y, double factor) override;
    bool fitValueScales() override;
    QRectF overviewArea() const override;

    ChartGrid m_grid;
    CellWriter m_writer{m_grid};
    VisibleRange m_visible;
    double m_sampleInterval = 0;
    std::array<bool, ColumnCount> m_columnShown{true, true, true, true};
    // A value scale the user zoomed keeps its range until fitted again.
    std::array<std::optional<ValueScale>, 3> m_zoomedScales;

    QChartView *m_view = nullptr;
    QChart *m_chart = nullptr;
    std::unique_ptr<ChartAxes> m_axes;
    std::array<QLineSeries *, ColumnCount> m_series{};
    PlotLines *m_lines = nullptr;
    OverviewStrip *m_overview = nullptr;
    QMargins m_designMargins;
    bool m_overviewStale = true; // the grid or the shown columns changed
    int m_overviewWidth = -1;
    int m_builtWidth = -1; // plot size of the last rebuild, in pixels
    int m_builtHeight = -1;
    bool m_rebuildQueued = false;
    bool m_shown = false; // once shown, the plot area is the real one
    // Last: it goes first, while the view it watches is still whole.
    std::unique_ptr<ChartInteraction> m_interaction;
};
