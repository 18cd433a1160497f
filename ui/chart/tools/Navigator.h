#pragma once

#include "chart/PlotLayers.h"
#include "chart/PlotMap.h"
#include "chart/ValueScale.h"
#include "chart/ViewHistory.h"
#include "chart/VisibleRange.h"

#include <QObject>
#include <QPointF>
#include <QRectF>

#include <array>
#include <optional>

QT_BEGIN_NAMESPACE
class QMouseEvent;
class QWheelEvent;
class QWidget;
QT_END_NAMESPACE

// Where the plot looks: the rows in view (all until a zoom), the views left
// behind to go back to with their value scales, the value scales the user
// zoomed, and how the others follow the view. Moved by the
// wheel, by dragging a band to zoom into, by dragging with the middle button
// or Ctrl to pan, by the overview strip, and by the window's keys + - = ← →
// Pos1 Ende Rücktaste Esc. The plot draws what it says.
class Navigator : public QObject, public PlotOverlay {
    Q_OBJECT

public:
    static constexpr double WheelStepFactor = 1.25; // per wheel notch
    static constexpr double KeyZoomFactor = 2;
    static constexpr int KeyPanDivisor = 10; // ← → move by a tenth of the view

    explicit Navigator(QWidget *plot);

    // A grid of another row count: shown whole, nothing to go back to.
    void setRowCount(int rows);
    RowRange rows() const { return m_visible.rows(); }
    AxisSpan span() const { return m_visible.span(); }
    bool isZoomed() const { return m_visible.isZoomed(); }
    // Cut to the grid and widened to VisibleRange::MinRows, without a step
    // to go back to.
    void setRows(int first, int last) { setRowsFollowed({first, last}); }

    // factor > 1 zooms in; the row coordinate anchor keeps its place.
    void zoomAround(double anchor, double factor);
    void zoomToRows(int first, int last);
    void panByRows(int rows);
    // The same number of rows at the start or the end of the recording.
    void showStart();
    void showEnd();
    // The whole recording with every value scale fitted as for a new one.
    void showWhole();
    // The view before the last zoom, pan or jump, with the value scales it
    // showed; false when there is none.
    bool showPreviousView();
    // A new recording: the whole of it, scales fitted, no earlier view.
    void forget();

    // The range of a value scale the user zoomed; nullopt: fitted to the data.
    std::optional<ValueScale> zoomedScale(int scale) const
    {
        return m_zoomedScales[static_cast<std::size_t>(scale)];
    }
    // How the scales that are not zoomed follow the last change of the view:
    // kept through a pan, tightened by a zoom, fitted anew by Esc.
    ScaleFollow scaleFollow() const { return m_follow; }
    // The scale shown in the view a step back returned to; nullopt otherwise.
    std::optional<ValueScale> restoredScale(int scale) const
    {
        return m_restoredScales[static_cast<std::size_t>(scale)];
    }
    // factor > 1 zooms in; the value at height y keeps its place.
    void zoomValueScale(int scale, qreal y, double factor);

    // After each drawing: how the plot and the overview map the rows, where
    // the value axes stand, and the scales they show.
    void setMaps(const PlotMap &plot, const PlotMap &overview,
                 const std::array<QRectF, PlotMap::ScaleCount> &valueAxes,
                 const std::array<ValueScale, PlotMap::ScaleCount> &scales);

    // The band dragged to zoom into; empty otherwise.
    QRectF rubberBand() const { return m_band; }
    void paintLayer(QPainter &painter, PlotLayer layer) const override;

signals:
    // The rows in view or a value scale changed.
    void viewChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filter(QObject *watched, QEvent *event);

private:
    enum class Drag { None, Band, Pan, Overview };
    using ScaleArray = std::array<ValueScale, PlotMap::ScaleCount>;
    using ZoomedScales = std::array<std::optional<ValueScale>, PlotMap::ScaleCount>;

    struct View {
        RowRange rows;
        ZoomedScales zoomed;
        ScaleArray shown;
        friend bool operator==(const View &, const View &) = default;
    };

    void addKeys();
    int rowAt(qreal x) const;
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    bool wheel(QWheelEvent *event);
    void dragOverview(QPointF position);
    // Every change of the view by the user, so that it can be taken back.
    void changeView(RowRange rows, ViewStep step);
    void dragView(RowRange rows);
    View currentView() const { return {m_visible.rows(), m_zoomedScales, m_scales}; }
    // Scales follow a view of as many rows as a pan, of others as a zoom.
    void setRowsFollowed(RowRange rows);
    void endDrag();
    void setBand(const QRectF &band);

    QWidget *m_plot;
    VisibleRange m_visible;
    ViewHistory<View> m_history;
    ZoomedScales m_zoomedScales;
    ZoomedScales m_restoredScales;
    ScaleFollow m_follow = ScaleFollow::Fresh;
    PlotMap m_map;
    PlotMap m_overview;
    std::array<QRectF, PlotMap::ScaleCount> m_valueAxes;
    ScaleArray m_scales{};

    Drag m_drag = Drag::None;
    bool m_dragged = false;   // moved past the drag distance since the press
    bool m_dragNoted = false; // the view before the drag is in the history
    QPointF m_pressPosition;
    RowRange m_pressRange; // rows in view when the press began
    double m_pressRowsPerPixel = 0;
    QRectF m_band;
    bool m_overviewCursor = false;
};
