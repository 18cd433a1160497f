#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "DataChart.h"

QT_BEGIN_NAMESPACE
class QGraphicsRectItem;
class QKeyEvent;
class QMouseEvent;
class QValueAxis;
class QWheelEvent;
QT_END_NAMESPACE

class ReadoutOverlay;

// Zoom, pan and value readout on the time axis of a DataChart, driven by
// mouse and keyboard on the chart's view:
// - wheel: zoom around the cursor; + and -: zoom around the centre;
// - left drag: rubber band, zooms to the dragged rows;
// - middle drag or Ctrl+left drag, Left and Right keys: pan;
// - double click or Escape: the whole recording;
// - hover: a line at the nearest row and a box with its time and values.
class ChartInteraction : public QObject {
    Q_OBJECT

public:
    static constexpr double WheelStepFactor = 1.25; // per wheel notch
    static constexpr double KeyZoomFactor = 2;
    static constexpr int KeyPanDivisor = 10; // Left/Right move by a tenth of the view

    // Owned by chart; watches the chart's view.
    explicit ChartInteraction(DataChart *chart);

    // The row coordinate (from 1, fractional between rows) at x in the chart
    // item's coordinates, and back; by arithmetic on the axis range, O(1).
    double rowCoordinateAt(qreal x) const;
    qreal xOfRow(double row) const;
    // The nearest row at x, clamped to the visible rows; 0 for an empty grid.
    int rowAt(qreal x) const;

    // factor > 1 zooms in; the row coordinate anchor keeps its place.
    void zoomAround(double anchor, double factor);
    void zoomToRows(int first, int last) { m_chart->setVisibleRows(first, last); }
    void panByRows(int rows);

    // The rubber band while the left button drags, in chart coordinates; empty otherwise.
    QRectF rubberBand() const;

    // The readout shown now: row 0 and empty text when there is none.
    int readoutRow() const { return m_readoutRow; }
    QString readoutText() const;

    // Time label of the row, then one line "name: value unit" per series
    // drawn at that row; values as logger::CellText writes them.
    static QString ReadoutText(const DataChart &chart, int row, const QString &decimalSeparator);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Band, Pan };

    QValueAxis *timeAxis() const;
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

    DataChart *m_chart;
    ReadoutOverlay *m_readout;
    QGraphicsRectItem *m_band;
    Drag m_drag = Drag::None;
    QPointF m_pressPosition;          // chart coordinates
    DataChart::RowRange m_pressRange; // visible rows when a pan began
    double m_pressRowsPerPixel = 0;
    std::optional<QPointF> m_hover; // chart coordinates of the pointer over the view
    int m_readoutRow = 0;
};
