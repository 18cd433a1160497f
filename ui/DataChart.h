#pragma once

#include <QString>
#include <QWidget>

#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QLineSeries;
QT_END_NAMESPACE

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

    int rowCount() const;
    void setRowCount(int rows); // new cells are empty
    void selectRow(int row);
    void selectColumn(int column);
    void setRowLabel(const QString &label); // of the selected row
    void setCellValue(double value);        // of the selected cell
    void redraw();

    QString columnLabel(int column) const;
    QString rowLabel(int row) const;
    std::optional<double> cellValue(int row, int column) const; // nullopt: empty point

    QChart *chartItem() const;
    QLineSeries *series(int column) const;

private:
    class Grid;
    // Implementation detail left to DataChart.cpp.
};
