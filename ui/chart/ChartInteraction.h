#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "VisibleRange.h"

#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QGraphicsRectItem;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
QT_END_NAMESPACE

class ChartGrid;
class ReadoutOverlay;

// Zoom, pan and value readout on the time axis of a chart view, driven by
// mouse and keyboard on the view:
// - wheel: zoom around the cursor; + and -: zoom around the centre;
// - left drag: rubber band, zooms to the dragged rows;
// - middle drag or Ctrl+left drag, Left and Right keys: pan;
// - double click or Escape: the whole recording;
// - hover: a line at the nearest row and a box with its time and values.
// It changes the visible rows and reads the grid; the view's owner draws.
class ChartInteraction : public QObject {
    Q_OBJECT

public:
    static constexpr double WheelStepFactor = 1.25; // per wheel notch
    static constexpr double KeyZoomFactor = 2;
    static constexpr int KeyPanDivisor = 10; // Left/Right move by a tenth of the view

    // Watches view, which shows the rows of grid that rows holds; all three
    // outlive the interaction.
    ChartInteraction(QChartView *view, VisibleRange &rows, const ChartGrid &grid);

    // The row coordinate (from 1, fractional between rows) at x in the chart
    // item's coordinates, and back; by arithmetic on the axis span, O(1).
    double rowCoordinateAt(qreal x) const;
    qreal xOfRow(double row) const;
    // The nearest row at x, clamped to the visible rows; 0 for an empty grid.
    int rowAt(qreal x) const;

    // factor > 1 zooms in; the row coordinate anchor keeps its place.
    void zoomAround(double anchor, double factor);
    void zoomToRows(int first, int last) { m_rows.setRows(first, last); }
    void panByRows(int rows);

    // The rubber band while the left button drags, in chart coordinates; empty otherwise.
    QRectF rubberBand() const;

    // The readout shown now: row 0 and empty text when there is none.
    int readoutRow() const { return m_readoutRow; }
    QString shownReadout() const;

    // After each drawing of the view: the rows under a resting pointer may
    // have moved, and their values changed.
    void drawingChanged() { updateReadout(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Band, Pan };

    QRectF plotArea() const;
    QPointF chartPosition(QPointF viewportPosition) const;
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool wheel(QWheelEvent *event);
    bool key(QKeyEvent *event);
    void updateReadout();
    void hideReadout();
    void endDrag();

    QChartView *m_view;
    QChart *m_chart;
    VisibleRange &m_rows;
    const ChartGrid &m_grid;
    ReadoutOverlay *m_readout;
    QGraphicsRectItem *m_band;
    Drag m_drag = Drag::None;
    QPointF m_pressPosition; // chart coordinates
    RowRange m_pressRange;   // visible rows when a pan began
    double m_pressRowsPerPixel = 0;
    std::optional<QPointF> m_hover; // chart coordinates of the pointer over the view
    int m_readoutRow = 0;
};
