#include "Navigator.h"

#include "chart/MemoryShortage.h"

#include "WindowKeys.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>

Navigator::Navigator(QWidget *plot) : m_plot(plot)
{
    setObjectName(QStringLiteral("navigator"));
    connect(&m_visible, &VisibleRange::changed, this, &Navigator::viewChanged);
    plot->installEventFilter(this);
    addKeys();
}

void Navigator::addKeys()
{
    const auto add = [this](const QList<QKeySequence> &keys, auto action) {
        AddWindowKeys(m_plot, keys, this, action);
    };
    const auto centre = [this] { return (rows().first + rows().last) / 2.0; };
    const auto tenth = [this] { return std::max(1, (rows().last - rows().first) / KeyPanDivisor); };
    add({Qt::Key_Plus, Qt::Key_Equal, Qt::KeypadModifier | Qt::Key_Plus},
        [this, centre] { zoomAround(centre(), KeyZoomFactor); });
    add({Qt::Key_Minus, Qt::KeypadModifier | Qt::Key_Minus},
        [this, centre] { zoomAround(centre(), 1 / KeyZoomFactor); });
    add({Qt::Key_Left}, [this, tenth] { panByRows(-tenth()); });
    add({Qt::Key_Right}, [this, tenth] { panByRows(tenth()); });
    add({Qt::Key_Home}, [this] { showStart(); });
    add({Qt::Key_End}, [this] { showEnd(); });
    add({Qt::Key_Backspace}, [this] { showPreviousView(); });
    add({Qt::Key_Escape}, [this] { showWhole(); });
}

void Navigator::setRowCount(int rows)
{
    if (rows == m_visible.rowCount())
        return;
    m_follow = ScaleFollow::Fresh;
    m_restoredScales = {};
    m_visible.setRowCount(rows);
    m_history.clear();
}

void Navigator::forget()
{
    m_history.clear();
    m_zoomedScales = {};
    m_restoredScales = {};
    m_follow = ScaleFollow::Fresh;
    if (m_visible.isZoomed())
        m_visible.showAll(); // says the view changed
    else
        emit viewChanged();
}

void Navigator::setRowsFollowed(RowRange rows)
{
    const RowRange before = m_visible.rows();
    // Before the range says it changed, for the drawing that follows.
    m_restoredScales = {};
    m_follow = rows.last - rows.first == before.last - before.first ? ScaleFollow::Keep
                                                                    : ScaleFollow::Tighten;
    m_visible.setRows(rows.first, rows.last);
}

void Navigator::changeView(RowRange rows, ViewStep step)
{
    const View before = currentView();
    setRowsFollowed(rows);
    if (m_visible.rows() != before.rows)
        m_history.leave(before, step);
}

// A drag is one step back, however far it moves.
void Navigator::dragView(RowRange rows)
{
    const View before = currentView();
    setRowsFollowed(rows);
    if (m_visible.rows() != before.rows && !m_dragNoted) {
        m_history.leave(before, ViewStep::Jump);
        m_dragNoted = true;
    }
}

void Navigator::zoomAround(double anchor, double factor)
{
    const auto [first, last] = m_visible.rows();
    if (last <= first || !(factor > 0) || factor == 1)
        return;
    const double distance = last - first; // row steps between the plot's edges
    const double fraction = std::clamp((anchor - first) / distance, 0.0, 1.0);
    // Whole rows only; every step moves at least one row.
    double newDistance = std::round(distance / factor);
    if (newDistance == distance)
        newDistance += factor > 1 ? -1 : 1;
    newDistance = std::clamp(newDistance, double(VisibleRange::MinRows - 1),
                             double(m_visible.rowCount() - 1));
    // Near an end the range moves inwards rather than shrinking.
    const double newFirst = std::clamp(std::round(anchor - fraction * newDistance), 1.0,
                                       m_visible.rowCount() - newDistance);
    changeView({static_cast<int>(newFirst), static_cast<int>(newFirst + newDistance)},
               ViewStep::Zoom);
}

void Navigator::zoomToRows(int first, int last)
{
    changeView({first, last}, ViewStep::Jump);
}

void Navigator::panByRows(int rows)
{
    const auto [first, last] = m_visible.rows();
    const int shift = std::clamp(rows, 1 - first, m_visible.rowCount() - last);
    changeView({first + shift, last + shift}, ViewStep::Pan);
}

void Navigator::showStart()
{
    const auto [first, last] = m_visible.rows();
    changeView({1, 1 + last - first}, ViewStep::Jump);
}

void Navigator::showEnd()
{
    const auto [first, last] = m_visible.rows();
    changeView({m_visible.rowCount() - (last - first), m_visible.rowCount()}, ViewStep::Jump);
}

void Navigator::showWhole()
{
    if (m_drag != Drag::None)
        endDrag();
    const View before = currentView();
    m_zoomedScales = {};
    m_restoredScales = {};
    m_follow = ScaleFollow::Fresh;
    m_visible.setRows(1, m_visible.rowCount());
    if (m_visible.rows() != before.rows || m_zoomedScales != before.zoomed)
        m_history.leave(before, ViewStep::Jump);
    // Fitted anew even where the rows stay.
    if (m_visible.rows() == before.rows)
        emit viewChanged();
}

bool Navigator::showPreviousView()
{
    const std::optional<View> previous = m_history.back();
    if (!previous)
        return false;
    const RowRange before = m_visible.rows();
    m_zoomedScales = previous->zoomed;
    std::copy(previous->shown.begin(), previous->shown.end(), m_restoredScales.begin());
    m_follow = ScaleFollow::Keep;
    m_visible.setRows(previous->rows.first, previous->rows.last);
    if (m_visible.rows() == before)
        emit viewChanged();
    return true;
}

void Navigator::zoomValueScale(int scale, qreal y, double factor)
{
    if (scale < 0 || scale >= int(PlotMap::ScaleCount) || !(factor > 0))
        return;
    const auto index = static_cast<std::size_t>(scale);
    const ValueScale current = m_scales[index];
    if (!(m_map.area().height() > 0))
        return;
    const double anchor = m_map.valueAt(index, y);
    const double low = anchor - (anchor - current.low) / factor;
    const double high = anchor + (current.high - anchor) / factor;
    const double size = std::max({1.0, std::abs(low), std::abs(high)});
    // Not below what rounding leaves of the values, nor out to where any
    // recording's values are one flat line at its middle.
    constexpr double WidestRange = 1e15;
    if (!(high - low > size * 1e-7) || !(high - low <= WidestRange))
        return;
    const View before = currentView();
    m_zoomedScales[index] = ValueScaleWithin(low, high);
    // The others stay as they are, and so does the axes' room.
    if (m_follow == ScaleFollow::Fresh)
        m_follow = ScaleFollow::Keep;
    m_history.leave(before, ViewStep::ValueZoom);
    emit viewChanged();
}

void Navigator::setMaps(const PlotMap &plot, const PlotMap &overview,
                        const std::array<QRectF, PlotMap::ScaleCount> &valueAxes,
                        const std::array<ValueScale, PlotMap::ScaleCount> &scales)
{
    m_map = plot;
    m_overview = overview;
    m_valueAxes = valueAxes;
    m_scales = scales;
}

int Navigator::rowAt(qreal x) const
{
    const auto [first, last] = m_visible.rows();
    if (last < first)
        return 0;
    return static_cast<int>(std::clamp(std::round(m_map.rowAt(x)), double(first), double(last)));
}

bool Navigator::eventFilter(QObject *watched, QEvent *event)
{
    return FilterOrNoteShortage(m_plot, [&] { return filter(watched, event); });
}

bool Navigator::filter(QObject *watched, QEvent *event)
{
    if (watched != m_plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton
            || !m_map.area().contains(static_cast<QMouseEvent *>(event)->position()))
            return false;
        showWhole();
        return true;
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    default:
        return false;
    }
}

bool Navigator::mousePress(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        showPreviousView();
        return true;
    }
    const QPointF position = event->position();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool left = event->button() == Qt::LeftButton;
    const bool panButton = event->button() == Qt::MiddleButton
                           || (left && modifiers.testFlag(Qt::ControlModifier)
                               && !modifiers.testFlag(Qt::ShiftModifier));
    if (m_drag != Drag::None || (!panButton && !left))
        return false;
    m_pressPosition = position;
    m_pressRange = m_visible.rows();
    m_dragged = false;
    m_dragNoted = false;
    const AxisSpan span = m_visible.span();
    m_pressRowsPerPixel = (span.max - span.min) / m_map.area().width();

    if (left && m_overview.area().contains(position)) {
        m_drag = Drag::Overview;
        dragOverview(position);
        m_plot->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    if (!m_map.area().contains(position))
        return false;
    if (panButton) {
        m_drag = Drag::Pan;
        m_plot->setCursor(Qt::ClosedHandCursor);
    } else {
        m_drag = Drag::Band;
        setBand(QRectF(position.x(), m_map.area().top(), 0, m_map.area().height()));
    }
    return true;
}

bool Navigator::mouseMove(QMouseEvent *event)
{
    const QPointF position = event->position();
    m_dragged =
        m_dragged
        || std::abs(position.x() - m_pressPosition.x()) >= QApplication::startDragDistance();
    const QRectF area = m_map.area();
    switch (m_drag) {
    case Drag::None: {
        const bool overOverview = m_overview.area().contains(position);
        if (overOverview != m_overviewCursor) {
            m_overviewCursor = overOverview;
            m_plot->setCursor(overOverview ? Qt::OpenHandCursor : Qt::CrossCursor);
        }
        return false;
    }
    case Drag::Band: {
        const qreal x = std::clamp(position.x(), area.left(), area.right());
        setBand(m_dragged ? QRectF(QPointF(std::min(x, m_pressPosition.x()), area.top()),
                                   QPointF(std::max(x, m_pressPosition.x()), area.bottom()))
                          : QRectF());
        return true;
    }
    case Drag::Pan: {
        // Relative to the press, so that dragging back returns exactly.
        const double rows = std::round((position.x() - m_pressPosition.x()) * m_pressRowsPerPixel);
        const int total = m_visible.rowCount();
        const int span = m_pressRange.last - m_pressRange.first;
        const double first =
            std::clamp(m_pressRange.first - rows, 1.0, double(std::max(1, total - span)));
        dragView({static_cast<int>(first), static_cast<int>(first) + span});
        return true;
    }
    case Drag::Overview:
        dragOverview(position);
        return true;
    }
    return false;
}

// The box of the rows in view follows the pointer: grabbed inside, it keeps
// where it was grabbed; pressed beside it, its middle comes to the pointer.
void Navigator::dragOverview(QPointF position)
{
    if (!(m_overview.area().width() > 0))
        return;
    const int total = m_visible.rowCount();
    const int width = m_pressRange.last - m_pressRange.first;
    const double pressRow = m_overview.rowAt(m_pressPosition.x());
    const bool grabbedInside = pressRow >= m_pressRange.first && pressRow <= m_pressRange.last;
    const double grabbed = grabbedInside ? pressRow - m_pressRange.first : width / 2.0;
    const double row = m_overview.rowAt(position.x());
    const double first =
        std::clamp(std::round(row - grabbed), 1.0, double(std::max(1, total - width)));
    dragView({static_cast<int>(first), static_cast<int>(first) + width});
    // From a jump on, the box is held by its middle.
    if (!grabbedInside) {
        m_pressPosition = position;
        m_pressRange = m_visible.rows();
    }
}

bool Navigator::mouseRelease(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return false;
    const Drag drag = m_drag;
    const bool ends = drag == Drag::Pan
                          ? !event->buttons().testAnyFlags(Qt::LeftButton | Qt::MiddleButton)
                          : event->button() == Qt::LeftButton;
    if (!ends)
        return true;
    const QRectF area = m_map.area();
    const qreal x = std::clamp(event->position().x(), area.left(), area.right());
    endDrag();
    // A click without a drag zooms nowhere.
    if (drag == Drag::Band && m_dragged)
        zoomToRows(rowAt(std::min(x, m_pressPosition.x())),
                   rowAt(std::max(x, m_pressPosition.x())));
    return true;
}

void Navigator::endDrag()
{
    m_drag = Drag::None;
    setBand({});
    m_overviewCursor = false;
    m_plot->setCursor(Qt::CrossCursor);
}

bool Navigator::wheel(QWheelEvent *event)
{
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return false;
    const double factor = std::pow(WheelStepFactor, delta / 120.0);
    const QPointF position = event->position();
    if (m_map.area().contains(position)) {
        zoomAround(m_map.rowAt(position.x()), factor);
        return true;
    }
    for (std::size_t scale = 0; scale < m_valueAxes.size(); ++scale) {
        if (m_valueAxes[scale].contains(position)) {
            zoomValueScale(static_cast<int>(scale), position.y(), factor);
            return true;
        }
    }
    if (m_overview.area().contains(position)) {
        zoomAround(m_overview.rowAt(position.x()), factor);
        return true;
    }
    return false;
}

void Navigator::setBand(const QRectF &band)
{
    if (band == m_band)
        return;
    m_plot->update(m_band.toAlignedRect().adjusted(-1, -1, 1, 1));
    m_band = band;
    m_plot->update(m_band.toAlignedRect().adjusted(-1, -1, 1, 1));
}

void Navigator::paintLayer(QPainter &painter, PlotLayer layer) const
{
    if (layer != PlotLayer::RubberBand || m_band.isEmpty())
        return;
    const QColor highlight = m_plot->palette().color(QPalette::Highlight);
    QColor fill = highlight;
    fill.setAlpha(60);
    painter.setPen(QPen(highlight, 0));
    painter.setBrush(fill);
    painter.drawRect(m_band);
    painter.setBrush(Qt::NoBrush);
}
