#pragma once

#include "chart/PlotLayers.h"
#include "chart/PlotMap.h"
#include "chart/RowExtremes.h"
#include "chart/RowFormat.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QString>

#include <array>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

class ChartGrid;

// The values at the pointer, or at the keyboard's cursor: a dashed line at
// the device pixel column there and a box beside it with its texts, styled
// like a tool tip. A column that draws several rows reads as the smallest
// and largest value of each series there (ColumnReadoutText), else as the
// nearest row (ReadoutText). Ctrl + ← → move the cursor by a pixel column,
// or by a row where rows lie apart; N and Shift + N bring the view to the
// largest acceleration and the other extremes in turn, the cursor on it.
class ReadoutTool : public QObject, public PlotOverlay {
    Q_OBJECT

public:
    // The view a jump shows at most: samples this many pixels apart.
    static constexpr double JumpPixelsPerRow = 8;

    ReadoutTool(QWidget *plot, const ChartGrid &grid);

    // The row read out now, the first of a pixel column's rows: 0 and an
    // empty text when there is none. lastRow() is row() for a single row.
    int row() const { return m_row; }
    int lastRow() const { return m_lastRow; }
    QString text() const { return m_row > 0 ? m_text : QString(); }
    // Where a pixel column's readout rings the smallest and largest value of
    // each drawn series it names, and in which colour; none for a single row.
    struct Ring {
        QPointF at;
        QRgb colour;
    };
    const std::vector<Ring> &rings() const { return m_rings; }

    // After each drawing: the rows under a resting pointer may have moved,
    // and their values changed.
    void setMap(const PlotMap &map);
    void setRowFormat(const RowFormat &format);
    // While something covers the plot (the help), no readout.
    void setSuppressed(bool suppressed);

    // The keyboard's cursor: one step right (+1) or left (-1); it starts in
    // the middle of the plot.
    void stepCursor(int direction);
    // The next (+1) or previous (-1) of the extremes: first the largest |Z|,
    // then the smallest and largest value of each drawn series.
    void jumpToExtreme(int direction);
    // The cursor on a row (from 1), headed by what it is; a row out of view
    // is brought into it.
    void showRow(int row, const QString &what);
    // A new recording: no cursor, the extremes from the first again.
    void clearCursor();
    // The cells changed: their extremes too.
    void gridChanged() { m_extremes.reset(); }

    void paintLayer(QPainter &painter, PlotLayer layer) const override;

signals:
    void changed();
    // Rows first..last should be in view.
    void viewWanted(int first, int last);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filter(QObject *watched, QEvent *event);

private:
    void addKeys();
    // The cursor on row, and a view around it of at most `rows` rows.
    void bringCursorTo(int row, const QString &what, int rows);
    int rowsInView() const;
    void update();
    void hide();
    void repaint(const QRectF &before);
    QRectF paintedRect() const;
    // Of the rows m_row..m_lastRow.
    void findRings();

    QWidget *m_plot;
    const ChartGrid &m_grid;
    PlotMap m_map;
    RowFormat m_format;
    std::optional<QPointF> m_hover; // over the plot, no button held
    std::optional<double> m_cursor; // the keyboard's, a row coordinate
    QString m_cursorNote;           // what the cursor was brought to
    int m_extreme = -1;             // the last one jumped to
    // Of each column's cells, found at the first jump after a change.
    std::optional<std::array<RowExtremes, 4>> m_extremes;
    bool m_suppressed = false;
    int m_row = 0;
    int m_lastRow = 0;
    QString m_text;
    std::vector<Ring> m_rings;
    mutable QHash<QRgb, QImage> m_ringImages; // of each colour, at the paint's pixel ratio
    QRectF m_box;
    qreal m_lineX = 0;
};
