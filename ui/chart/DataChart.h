#pragma once

#include <QAnyStringView>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QWidget>

#include "RowLabels.h"

#include <array>
#include <functional>
#include <limits>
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

// A grid of rows x 4 columns drawn as four line series over the rows.
// Cells are addressed by selecting a row and a column (both from 1), as the
// window fills them one by one; setting a cell never repaints, redraw()
// rebuilds the drawing once.
class DataChart : public QWidget {
    Q_OBJECT

public:
    static constexpr int ColumnCount = 4;

    // Starts with the design-time grid: 512 rows "Z1".."Z512", column 1 holding
    // placeholder whole numbers, columns 2 to 4 empty (not drawn).
    explicit DataChart(QWidget *parent = nullptr);
    ~DataChart() override;

    int rowCount() const { return static_cast<int>(m_rowLabels.size()); }
    void setRowCount(int rows); // new cells are empty

    // A selection of a row and a column with setters for them. A selection
    // outside the grid makes the setters do nothing. Writers of different
    // rows may work on different threads while the row count stays.
    class CellWriter {
    public:
        explicit CellWriter(DataChart &chart) : m_chart(chart) {}
        void selectRow(int row) { m_row = row; }
        void selectColumn(int column) { m_column = column; }
        void setRowLabel(QAnyStringView label); // of the selected row
        void setCellValue(double value)         // of the selected cell; NaN: empty
        {
            if (rowSelected() && m_column >= 1 && m_column <= ColumnCount)
                m_chart.m_cells[static_cast<std::size_t>(m_column - 1)]
                               [static_cast<std::size_t>(m_row - 1)] = value;
        }

    private:
        bool rowSelected() const
        {
            return m_row >= 1 && static_cast<std::size_t>(m_row) <= m_chart.m_rowLabels.size();
        }

        DataChart &m_chart;
        int m_row = 0; // from 1, as selected
        int m_column = 0;
    };

    // The chart's own selection.
    void selectRow(int row) { m_writer.selectRow(row); }
    void selectColumn(int column) { m_writer.selectColumn(column); }
    void setRowLabel(QAnyStringView label) { m_writer.setRowLabel(label); }
    void setCellValue(double value) { m_writer.setCellValue(value); }
    // Calls fill(writer, first, last) for parts of the rows that together
    // cover them all, each part with a writer of its own; a large grid's
    // parts run at once on several threads.
    void fillRows(const std::function<void(CellWriter &, int first, int last)> &fill);
    void redraw();

    // Rows first..last (from 1) drawn across the plot: the whole grid until a
    // zoom. A change of the row count shows the whole grid again.
    struct RowRange {
        int first = 1;
        int last = 0;
        friend bool operator==(const RowRange &, const RowRange &) = default;
    };
    static constexpr int MinVisibleRows = 2;
    RowRange visibleRows() const;
    // Cut to the grid and widened to MinVisibleRows; redraws on a change.
    void setVisibleRows(int first, int last);
    void showAllRows() { setVisibleRows(1, rowCount()); }

    QChartView *chartView() const { return m_view; }
    // Zoom, pan and value readout by mouse and keyboard.
    ChartInteraction *interaction() const { return m_interaction.get(); }

    QString columnLabel(int column) const;
    QString rowLabel(int row) const;
    std::optional<double> cellValue(int row, int column) const; // nullopt: empty point

    QChart *chartItem() const;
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
    static constexpr double Empty = std::numeric_limits<double>::quiet_NaN();

    QRectF shownPlotArea() const; // empty before the chart is first shown
    void fillDesignGrid();
    void rebuild();
    void updateTimeLabels(int firstRow, int lastRow, int pixelWidth);

    RowLabels m_rowLabels;
    std::array<std::vector<double>, ColumnCount> m_cells; // NaN: empty point
    CellWriter m_writer{*this};
    std::optional<RowRange> m_zoom; // nullopt: the whole grid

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
