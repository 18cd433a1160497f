#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include "RowFormat.h"
#include "SpanText.h"
#include "ViewHistory.h"
#include "VisibleRange.h"

#include <memory>
#include <optional>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
class QGraphicsRectItem;
class QHelpEvent;
class QKeyEvent;
class QMouseEvent;
class QWheelEvent;
QT_END_NAMESPACE

class ChartGrid;
class ChartSurface;
class HelpOverlay;
class ReadoutOverlay;
class SpanOverlay;

// What the user does with a chart view, by mouse and keyboard: zoom and pan
// on the time axis (with the previous view to go back to), zoom of one value
// scale, the readout at the pointer, a measured span of rows, the overview
// strip, hiding columns and the help over the chart. Its keys work wherever
// the focus is in the view's window, except while a modal dialog is open;
// the keys that the window's controls use themselves (Space, Return, Tab)
// are not among them. ChartHelpEntries() lists every action.
// It changes the visible rows and reads the grid; the view's owner draws.
class ChartInteraction : public QObject {
    Q_OBJECT

public:
    static constexpr double WheelStepFactor = 1.25; // per wheel notch
    static constexpr double KeyZoomFactor = 2;
    static constexpr int KeyPanDivisor = 10; // Left/Right move by a tenth of the view
    static constexpr qreal EdgeReach = 4;    // pixels either side of a span's edge

    // Watches view, which shows the rows of grid that rows holds; surface is
    // the chart around them. All four outlive the interaction.
    ChartInteraction(QChartView *view, VisibleRange &rows, const ChartGrid &grid,
                     ChartSurface &surface);
    ~ChartInteraction() override;

    // The row coordinate (from 1, fractional between rows) at x in the chart
    // item's coordinates, and back; by arithmetic on the axis span, O(1).
    double rowCoordinateAt(qreal x) const;
    qreal xOfRow(double row) const;
    // The nearest row at x, clamped to the visible rows; 0 for an empty grid.
    int rowAt(qreal x) const;

    // factor > 1 zooms in; the row coordinate anchor keeps its place.
    void zoomAround(double anchor, double factor);
    void zoomToRows(int first, int last);
    void panByRows(int rows);
    // The same number of rows at the start or the end of the recording.
    void showStart();
    void showEnd();
    // The whole recording with every value scale fitted.
    void showWhole();
    // The view before the last zoom, pan or jump; false when there is none.
    bool showPreviousView();

    // The span measured: rows first..last (first < last), or nullopt.
    std::optional<RowRange> span() const { return m_span; }
    // Cut to the grid; fewer than two rows clear it.
    void markSpan(int first, int last);
    void clearSpan();
    // The table shown for the span; empty without one.
    SpanTable spanTable() const;

    // A new recording: no span, no earlier view.
    void forgetView();

    // The rubber band while the left button drags, in chart coordinates; empty otherwise.
    QRectF rubberBand() const;

    // The readout shown now: row 0 and empty text when there is none.
    int readoutRow() const { return m_readoutRow; }
    QString shownReadout() const;

    bool isHelpShown() const;
    void showHelp();
    void hideHelp();

    // The cells changed (new row count, or filled again): the span's figures too.
    void gridChanged() { ++m_gridGeneration; }
    // After each drawing of the view: the rows under a resting pointer may
    // have moved, and their values changed.
    void drawingChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Drag { None, Band, Pan, NewSpan, MoveSpan, SpanFirst, SpanLast, Overview };

    QRectF plotArea() const;
    QPointF chartPosition(QPointF viewportPosition) const;
    bool ownsKey(QObject *watched) const;
    bool viewportEvent(QEvent *event);
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool wheel(QWheelEvent *event);
    bool key(QKeyEvent *event);
    bool toolTip(QHelpEvent *event);
    Drag spanEdgeAt(QPointF position) const;
    void dragSpan(QPointF position);
    void dragOverview(QPointF position);
    void moveSpanBy(int rows);
    void moveSpanEnd(int rows);
    void markSpanInMiddle();
    // Every change of the view by the user, so that it can be taken back.
    void changeView(RowRange rows, ViewHistory::Step step);
    void dragView(RowRange rows);
    void updateReadout();
    void hideReadout();
    void updateSpan();
    void updateDescription();
    void endDrag();
    void setCursor(Qt::CursorShape shape);

    QChartView *m_view;
    QChart *m_chart;
    VisibleRange &m_rows;
    const ChartGrid &m_grid;
    ChartSurface &m_surface;
    ReadoutOverlay *m_readout;
    std::unique_ptr<SpanOverlay> m_spanOverlay;
    HelpOverlay *m_help;
    QGraphicsRectItem *m_band;
    ViewHistory m_history;
    Drag m_drag = Drag::None;
    bool m_dragged = false;   // moved past the drag distance since the press
    bool m_dragNoted = false; // the view before the drag is in the history
    QPointF m_pressPosition;  // chart coordinates
    RowRange m_pressRange;    // visible rows when the press began
    std::optional<RowRange> m_pressSpan;
    double m_pressRowsPerPixel = 0;
    std::optional<QPointF> m_hover; // chart coordinates of the pointer over the view
    int m_readoutRow = 0;
    QString m_readoutText;
    std::optional<RowRange> m_span;
    int m_rowCount = 0; // the grid's, at the last drawing

    // The span's table, made again only when span, cells or format change,
    // from the figures of the grid's blocks, made again only when the cells
    // change.
    struct SpanCache {
        RowRange span;
        unsigned generation = 0;
        RowFormat format;
        SpanTable table;
    };
    mutable std::optional<SpanCache> m_spanCache;
    mutable std::optional<GridSummary> m_summary;
    mutable unsigned m_summaryGeneration = 0;
    unsigned m_gridGeneration = 0;
};
