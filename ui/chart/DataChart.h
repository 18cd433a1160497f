#pragma once

#include <QAnyStringView>
#include <QHelpEvent>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ChartAccessible.h"
#include "ChartGrid.h"
#include "MissingMarks.h"
#include "OverviewStrip.h"
#include "PlotAxes.h"
#include "PlotLayers.h"
#include "PlotLegend.h"
#include "PlotLines.h"
#include "PlotMap.h"
#include "RowFormat.h"
#include "VisibleRange.h"

#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class HelpTool;
class Navigator;
class ReadoutTool;
class SpanTool;

// The chart: a grid of rows x 4 columns drawn as four lines over the rows,
// each quantity on a value scale of its own, with the legend at the right
// edge, and tools to zoom, pan, read out and measure. Cells are addressed by
// selecting a row and a column (both from 1), as the window fills them one
// by one; setting a cell never repaints, redraw() draws the grid once.
// Everything drawn goes through one PlotMap, layer by layer (PlotLayer).
class DataChart : public QWidget, public AccessibleChart {
    Q_OBJECT

public:
    static constexpr int ColumnCount = ChartGrid::ColumnCount;
    using CellWriter = ChartGrid::CellWriter;
    using RowRange = ::RowRange;

    // Starts with the design-time grid: 512 rows "Z1".."Z512", column 1 holding
    // placeholder whole numbers, columns 2 to 4 empty (not drawn). Readout and
    // span say that they are placeholders until the row count is set.
    // parallelism: how the work over many rows is split (see ChartGrid).
    explicit DataChart(QWidget *parent = nullptr, logger::Parallelism parallelism = {});
    ~DataChart() override;

    // The grid operations of the window.
    int rowCount() const override { return m_grid.rowCount(); }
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
    void setMissingSamples(int column, logger::RowSet &&rows) noexcept
    {
        m_grid.setMissingSamples(column, std::move(rows));
    }
    // Room for a grid of `rows` rows and for the drawing that follows, taken
    // now: a display that cannot have it is refused before anything changes.
    // The drawing's part is set free again by the next setRowCount, for
    // what comes after it. Throws std::bad_alloc; nothing shown changes.
    void reserveRoom(int rows);
    // Row r lies at r × seconds: the time axis, readout and span then speak
    // of times; 0 (a recording without an interval) of record numbers, as
    // all its rows lie at 0 s. Until it is set, the rows are known by their
    // labels. Shown from the next redraw().
    void setSampleInterval(double seconds) { m_sampleInterval = seconds; }
    // A column that the window switched off (its cells the zeros of an
    // unchecked box): not drawn and without axis, its legend entry, readout
    // and span say "aus". Shown from the next redraw().
    void setColumnSwitchedOff(int column, bool off);
    bool isColumnSwitchedOff(int column) const;
    // Where memory runs short, the chart keeps the drawing it has and says so.
    void redraw();
    // Said once for each run of failures, until a drawing succeeds again.
    bool isShortOfMemory() const { return m_shortOfMemory; }
    void noteMemoryShortage() noexcept;

    const ChartGrid &grid() const { return m_grid; }
    QString columnLabel(int column) const override;
    QString legendEntryText(int column) const override;
    QString rowLabel(int row) const { return m_grid.rowLabel(row); }
    // nullopt: an empty point
    std::optional<double> cellValue(int row, int column) const
    {
        return m_grid.cellValue(row, column);
    }

    // Rows first..last (from 1) drawn across the plot: the whole grid until a
    // zoom. A change of the row count shows the whole grid again.
    RowRange visibleRows() const override;
    // For a new recording: the whole of it, every scale fitted, no span
    // marked and no earlier view to go back to.
    void resetView();

    // A column hidden from the display keeps its cells and its legend entry;
    // it is drawn again once shown. The legend entries and the keys 1 to 4
    // do the same.
    bool isColumnShown(int column) const override;
    void setColumnShown(int column, bool shown) override;

protected:
    bool event(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    friend class DataChartProbe;

    // AccessibleChart
    void setFirstVisibleRow(int row) override;
    QRect legendEntryRect(int column) const override;
    QRect overviewRect() const override;

    void createTools();
    void addColumnKeys();
    void fillDesignGrid();
    void applyStyle();
    // A new drawing now while shown, else at the next show.
    void rebuild();
    void ensureBuilt();
    // build(), or the last drawing kept where memory runs short.
    void buildOrKeep() noexcept;
    void build();
    void fitValueScales(RowRange rows);
    void layOut();
    void reduceLines(RowRange rows);
    void markMissing(RowRange rows);
    void updateOverview();
    void handMapsToTools();
    RowFormat rowFormat() const;
    void updateDescription();
    void drawKeptLayers();
    void drawKeptLayersOrNoteShortage() noexcept;
    void drawBeforeFirstPaint();
    void paintShortageNote(QPainter &painter) const;
    void paintFocusFrame(QPainter &painter) const;
    int valueAxisAt(QPointF position) const; // the scale; -1 for none
    // Shown and not switched off.
    bool isColumnDrawn(int column) const;
    // What the plot says instead of lines; empty where it has lines.
    QString plotNote() const;
    void paintPlotNote(QPainter &painter) const;
    bool showToolTip(const QHelpEvent &event);

    ChartGrid m_grid;
    CellWriter m_writer{m_grid};
    std::optional<double> m_sampleInterval;
    bool m_placeholder = false; // the design-time grid
    std::array<bool, ColumnCount> m_columnShown{true, true, true, true};
    std::array<bool, ColumnCount> m_switchedOff{};
    std::array<bool, ColumnCount> m_fittedColumns{}; // drawn at the last fit of the scales

    PlotAxes m_axes;
    PlotLines m_lines;
    MissingMarks m_missing;
    QStringList m_withoutValues; // "x: kein gültiger Wert" of each drawn column
    PlotLegend m_legend;
    OverviewStrip m_overview;
    PlotMap m_map;
    RowFormat m_format;
    QImage m_kept; // the layers up to LastKeptLayer
    bool m_keptDrawn = false;
    bool m_painted = false;      // once, since the chart was shown first
    bool m_stale = true;         // drawn for other cells, rows or size
    bool m_overviewStale = true; // the grid or the shown columns changed
    bool m_shortOfMemory = false;
    bool m_focusFrameShown = false;      // while the focus is here, brought by Tab
    std::unique_ptr<std::byte[]> m_room; // see reserveRoom

    // After the grid, so that they go first.
    std::unique_ptr<Navigator> m_navigator;
    std::unique_ptr<SpanTool> m_span;
    std::unique_ptr<ReadoutTool> m_readout;
    std::unique_ptr<HelpTool> m_help;
    std::vector<std::pair<PlotLayer, const PlotOverlay *>> m_overlays;
};
