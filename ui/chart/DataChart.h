#pragma once

#include <QAnyStringView>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "ChartGrid.h"
#include "VisibleRange.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QCategoryAxis;
class QChart;
class QChartView;
class QGraphicsItem;
class QLineSeries;
class QValueAxis;
QT_END_NAMESPACE

class ChartInteraction;
class PlotLines;

// The chart: a grid of rows x 4 columns drawn as four lines over the rows,
// with zoom, pan and readout. Cells are addressed by selecting a row and a
// column (both from 1), as the window fills them one by one; setting a cell
// never repaints, redraw() draws the grid once.
class DataChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int ColumnCount = ChartGrid::ColumnCount;
    using CellWriter = ChartGrid::CellWriter;
    using RowRange = ::RowRange;

    // Starts with the design-time grid: 512 rows "Z1".."Z512", column 1 holding
    // placeholder whole numbers, columns 2 to 4 empty (not drawn).
    explicit DataChart(QWidget *parent = nullptr);
    ~DataChart() override;

    // The grid operations of the window.
    int rowCount() const { return m_grid.rowCount(); }
    void setRowCount(int rows); // new cells are empty; a new count shows all rows
    void selectRow(int row) { m_writer.selectRow(row); }
    void selectColumn(int column) { m_writer.selectColumn(column); }
    void setRowLabel(QAnyStringView label) { m_writer.setRowLabel(label); }
    void setCellValue(double value) { m_writer.setCellValue(value); }
    // See ChartGrid::fillRows.
    void fillRows(const std::function<void(CellWriter &, int first, int last)> &fill)
    {
        m_grid.fillRows(fill);
    }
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

    QChartView *chartView() const { return m_view; }
    // Zoom, pan and value readout by mouse and keyboard.
    ChartInteraction *interaction() const { return m_interaction.get(); }

    QChart *chartItem() const { return m_chart; }
    // The series name the columns in the legend; they hold no points.
    QLineSeries *series(int column) const;
    // The points drawn of a column, in data coordinates (x: row number), and
    // the item over the plot that draws them.
    QList<QPointF> drawnPoints(int column) const;
    QGraphicsItem *linesItem() const;
    // The row labels under the horizontal axis, left to right, and the rows
    // between two of them.
    QStringList timeAxisLabels() const { return m_shownLabels; }
    int timeLabelStep() const { return m_labelStep; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    struct PlotSize {
        int width;
        int height;
    };

    void createView();
    void createAxes();
    void createSeries();
    void rebuildAfterLayout();
    void fillDesignGrid();

    QRectF shownPlotArea() const; // empty before the chart is first shown
    void rebuild();
    PlotSize plotSizeToDraw();
    void fitValueAxis(const std::vector<QList<QPointF>> &points);
    void fitTimeAxis(RowRange rows, int pixelWidth);
    void updateLines(std::vector<QList<QPointF>> points, RowRange rows, PlotSize size);

    ChartGrid m_grid;
    CellWriter m_writer{m_grid};
    VisibleRange m_visible;

    QChartView *m_view = nullptr;
    QChart *m_chart = nullptr;
    std::array<QLineSeries *, ColumnCount> m_series{};
    PlotLines *m_lines = nullptr;
    QCategoryAxis *m_timeAxis = nullptr;
    QValueAxis *m_valueAxis = nullptr;
    QStringList m_shownLabels;
    std::vector<int> m_labelRows;
    int m_labelStep = 1;
    int m_builtWidth = -1; // plot size of the last rebuild, in pixels
    int m_builtHeight = -1;
    bool m_rebuildQueued = false;
    bool m_shown = false; // once shown, the plot area is the real one
    // Last: it goes first, while the view it watches is still whole.
    std::unique_ptr<ChartInteraction> m_interaction;
};
