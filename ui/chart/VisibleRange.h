#pragma once

#include <QObject>

#include <optional>

// Rows first..last of a grid, from 1.
struct RowRange {
    int first = 1;
    int last = 0;
    friend bool operator==(const RowRange &, const RowRange &) = default;
};

// Row coordinates at the plot's left and right edges (x: the row number).
struct AxisSpan {
    double min = 0;
    double max = 1;
    friend bool operator==(const AxisSpan &, const AxisSpan &) = default;
};

// Which rows of a grid are drawn across the plot: all of them until a zoom,
// or a part of at least MinRows. Zoom and pan change it; the chart draws it.
class VisibleRange : public QObject {
    Q_OBJECT

public:
    static constexpr int MinRows = 2;

    int rowCount() const { return m_rowCount; }
    // A grid of another row count is shown whole. Without changed(): the
    // grid's owner draws the new grid once it is filled.
    void setRowCount(int rows);

    RowRange rows() const { return m_zoom.value_or(RowRange{1, m_rowCount}); }
    bool isZoomed() const { return m_zoom.has_value(); }
    // Cut to the grid and widened to MinRows; emits changed() on a change.
    void setRows(int first, int last);
    void showAll() { setRows(1, m_rowCount); }

    // The first and last visible row; half a row either side of a single
    // row; 0..1 without rows.
    AxisSpan span() const;

signals:
    void changed();

private:
    int m_rowCount = 0;
    std::optional<RowRange> m_zoom; // nullopt: the whole grid
};
