#include "ChartInteraction.h"

#include "ChartGrid.h"
#include "ChartHelp.h"
#include "ChartSurface.h"
#include "HelpOverlay.h"
#include "ReadoutOverlay.h"
#include "ReadoutText.h"
#include "SpanOverlay.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsRectItem>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLegend>
#include <QMouseEvent>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int ColumnKeys[] = {Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4};

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
           || key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

ChartInteraction::ChartInteraction(QChartView *view, VisibleRange &rows, const ChartGrid &grid,
                                   ChartSurface &surface)
    : m_view(view), m_chart(view->chart()), m_rows(rows), m_grid(grid), m_surface(surface)
{
    setObjectName(u"chartInteraction"_s);
    const QPalette palette = QApplication::palette(view);
    m_readout = new ReadoutOverlay(m_chart);
    m_readout->setStyle(view->font(), palette);
    m_spanOverlay = std::make_unique<SpanOverlay>(m_chart);
    m_spanOverlay->setStyle(view->font(), palette);
    m_help = new HelpOverlay(m_chart);
    m_help->setStyle(view->font(), palette);
    m_band = new QGraphicsRectItem(m_chart);
    m_band->setZValue(999);
    const QColor highlight = palette.color(QPalette::Highlight);
    m_band->setPen(QPen(highlight, 0));
    QColor fill = highlight;
    fill.setAlpha(60);
    m_band->setBrush(fill);
    m_band->hide();

    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    view->viewport()->setCursor(Qt::CrossCursor);
    view->setFocusPolicy(Qt::StrongFocus);
    updateDescription();
    // Keys reach the focused widget of the window, whichever it is; the
    // application sees them first.
    qApp->installEventFilter(this);

    // A resize moves the rows under a resting pointer.
    connect(m_chart, &QChart::plotAreaChanged, this, &ChartInteraction::drawingChanged);
}

ChartInteraction::~ChartInteraction()
{
    qApp->removeEventFilter(this);
}

QRectF ChartInteraction::plotArea() const
{
    return m_chart->plotArea();
}

double ChartInteraction::rowCoordinateAt(qreal x) const
{
    const AxisSpan span = m_rows.span();
    const QRectF area = plotArea();
    if (!(area.width() > 0))
        return 0;
    return span.min + (x - area.left()) / area.width() * (span.max - span.min);
}

qreal ChartInteraction::xOfRow(double row) const
{
    const AxisSpan span = m_rows.span();
    const QRectF area = plotArea();
    if (!(span.max > span.min))
        return area.center().x();
    return area.left() + (row - span.min) / (span.max - span.min) * area.width();
}

int ChartInteraction::rowAt(qreal x) const
{
    const auto [first, last] = m_rows.rows();
    if (last < first)
        return 0;
    const double row = std::round(rowCoordinateAt(x));
    return static_cast<int>(std::clamp(row, double(first), double(last)));
}

void ChartInteraction::changeView(RowRange rows, ViewHistory::Step step)
{
    const RowRange before = m_rows.rows();
    m_rows.setRows(rows.first, rows.last);
    if (m_rows.rows() != before)
        m_history.leave(before, step);
}

// A drag is one step back, however far it moves.
void ChartInteraction::dragView(RowRange rows)
{
    const RowRange before = m_rows.rows();
    m_rows.setRows(rows.first, rows.last);
    if (m_rows.rows() != before && !m_dragNoted) {
        m_history.leave(before, ViewHistory::Step::Jump);
        m_dragNoted = true;
    }
}

void ChartInteraction::zoomAround(double anchor, double factor)
{
    const auto [first, last] = m_rows.rows();
    if (last <= first || !(factor > 0) || factor == 1)
        return;
    const double distance = last - first; // row steps between the plot's edges
    const double fraction = std::clamp((anchor - first) / distance, 0.0, 1.0);
    // Whole rows only; every step moves at least one row.
    double newDistance = std::round(distance / factor);
    if (newDistance == distance)
        newDistance += factor > 1 ? -1 : 1;
    newDistance =
        std::clamp(newDistance, double(VisibleRange::MinRows - 1), double(m_rows.rowCount() - 1));
    // Near an end the range moves inwards rather than shrinking.
    const double newFirst = std::clamp(std::round(anchor - fraction * newDistance), 1.0,
                                       m_rows.rowCount() - newDistance);
    changeView({static_cast<int>(newFirst), static_cast<int>(newFirst + newDistance)},
               ViewHistory::Step::Zoom);
}

void ChartInteraction::zoomToRows(int first, int last)
{
    changeView({first, last}, ViewHistory::Step::Jump);
}

void ChartInteraction::panByRows(int rows)
{
    const auto [first, last] = m_rows.rows();
    const int shift = std::clamp(rows, 1 - first, m_rows.rowCount() - last);
    changeView({first + shift, last + shift}, ViewHistory::Step::Pan);
}

void ChartInteraction::showStart()
{
    const auto [first, last] = m_rows.rows();
    changeView({1, 1 + last - first}, ViewHistory::Step::Jump);
}

void ChartInteraction::showEnd()
{
    const auto [first, last] = m_rows.rows();
    changeView({m_rows.rowCount() - (last - first), m_rows.rowCount()}, ViewHistory::Step::Jump);
}

void ChartInteraction::showWhole()
{
    if (m_drag != Drag::None)
        endDrag();
    m_surface.fitValueScales();
    changeView({1, m_rows.rowCount()}, ViewHistory::Step::Jump);
}

bool ChartInteraction::showPreviousView()
{
    const std::optional<RowRange> previous = m_history.back();
    if (!previous)
        return false;
    m_rows.setRows(previous->first, previous->last);
    return true;
}

void ChartInteraction::markSpan(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 1);
    last = std::min(last, m_grid.rowCount());
    if (last - first < 1) {
        clearSpan();
        return;
    }
    m_span = RowRange{first, last};
    updateSpan();
}

void ChartInteraction::clearSpan()
{
    if (!m_span)
        return;
    m_span.reset();
    m_spanCache.reset();
    updateSpan();
}

void ChartInteraction::forgetView()
{
    m_history.clear();
    clearSpan();
}

SpanTable ChartInteraction::spanTable() const
{
    if (!m_span)
        return {};
    const RowFormat format = m_surface.rowFormat();
    if (m_spanCache && m_spanCache->span == *m_span && m_spanCache->generation == m_gridGeneration
        && m_spanCache->format == format)
        return m_spanCache->table;
    if (!m_summary || m_summaryGeneration != m_gridGeneration) {
        m_summary.emplace(m_grid);
        m_summaryGeneration = m_gridGeneration;
    }
    m_spanCache = SpanCache{*m_span, m_gridGeneration, format,
                            SpanTableOf(m_grid, *m_summary, m_span->first, m_span->last, format)};
    return m_spanCache->table;
}

QRectF ChartInteraction::rubberBand() const
{
    return m_band->isVisible() ? m_band->rect() : QRectF();
}

QString ChartInteraction::shownReadout() const
{
    return m_readoutRow > 0 ? m_readoutText : QString();
}

bool ChartInteraction::isHelpShown() const
{
    return m_help->isVisible();
}

void ChartInteraction::showHelp()
{
    hideReadout();
    m_help->showIn(m_chart->rect());
}

void ChartInteraction::hideHelp()
{
    m_help->hide();
}

void ChartInteraction::drawingChanged()
{
    // A span or a view of another recording's rows means nothing here.
    if (m_grid.rowCount() != m_rowCount) {
        m_rowCount = m_grid.rowCount();
        forgetView();
    }
    updateReadout();
    updateSpan();
}

QPointF ChartInteraction::chartPosition(QPointF viewportPosition) const
{
    // Not mapToScene(QPoint): positions are fractional at a device pixel ratio above 1.
    const QPointF scene = m_view->viewportTransform().inverted().map(viewportPosition);
    return m_chart->mapFromScene(scene);
}

// A key for the chart: sent to a widget of the view's window while no modal
// dialog or popup has the keyboard.
bool ChartInteraction::ownsKey(QObject *watched) const
{
    if (!watched->isWidgetType())
        return false;
    const auto *widget = static_cast<const QWidget *>(watched);
    return widget->window() == m_view->window() && QApplication::activeModalWidget() == nullptr
           && QApplication::activePopupWidget() == nullptr;
}

bool ChartInteraction::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        return ownsKey(watched) && key(static_cast<QKeyEvent *>(event));
    case QEvent::MouseButtonPress:
        // The help goes at the next click anywhere in the window; a click on
        // the chart does nothing else.
        if (isHelpShown() && ownsKey(watched)) {
            hideHelp();
            if (watched == m_view->viewport())
                return true;
        }
        break;
    default:
        break;
    }
    return watched == m_view->viewport() && viewportEvent(event);
}

bool ChartInteraction::viewportEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonDblClick:
        if (static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton)
            return false;
        showWhole();
        return true;
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::ToolTip:
        return toolTip(static_cast<QHelpEvent *>(event));
    case QEvent::Leave:
        m_hover.reset();
        hideReadout();
        return false;
    default:
        return false;
    }
}

ChartInteraction::Drag ChartInteraction::spanEdgeAt(QPointF position) const
{
    if (!m_span || !plotArea().contains(position))
        return Drag::None;
    const qreal first = xOfRow(m_span->first);
    const qreal last = xOfRow(m_span->last);
    const qreal toFirst = std::abs(position.x() - first);
    const qreal toLast = std::abs(position.x() - last);
    if (std::min(toFirst, toLast) > EdgeReach)
        return Drag::None;
    return toFirst <= toLast ? Drag::SpanFirst : Drag::SpanLast;
}

bool ChartInteraction::mousePress(QMouseEvent *event)
{
    if (event->button() == Qt::BackButton) {
        showPreviousView();
        return true;
    }
    const QPointF position = chartPosition(event->position());
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool left = event->button() == Qt::LeftButton;
    const bool panButton = event->button() == Qt::MiddleButton
                           || (left && modifiers.testFlag(Qt::ControlModifier)
                               && !modifiers.testFlag(Qt::ShiftModifier));
    if (m_drag != Drag::None || (!panButton && !left))
        return false;
    m_pressPosition = position;
    m_pressRange = m_rows.rows();
    m_pressSpan = m_span;
    m_dragged = false;
    m_dragNoted = false;
    const AxisSpan span = m_rows.span();
    m_pressRowsPerPixel = (span.max - span.min) / plotArea().width();

    const QRectF overview = m_surface.overviewArea();
    if (left && overview.contains(position)) {
        m_view->setFocus(Qt::MouseFocusReason);
        hideReadout();
        m_drag = Drag::Overview;
        dragOverview(position);
        setCursor(Qt::ClosedHandCursor);
        return true;
    }
    if (!plotArea().contains(position))
        return false;
    m_view->setFocus(Qt::MouseFocusReason);
    hideReadout();
    const Drag edge = left ? spanEdgeAt(position) : Drag::None;
    if (edge != Drag::None) {
        m_drag = edge;
    } else if (panButton) {
        m_drag = Drag::Pan;
        setCursor(Qt::ClosedHandCursor);
    } else if (modifiers.testFlag(Qt::ShiftModifier)) {
        const int row = rowAt(position.x());
        m_drag =
            m_span && row >= m_span->first && row <= m_span->last ? Drag::MoveSpan : Drag::NewSpan;
        if (m_drag == Drag::MoveSpan)
            setCursor(Qt::SizeAllCursor);
    } else {
        m_drag = Drag::Band;
        const QRectF area = plotArea();
        m_band->setRect(QRectF(position.x(), area.top(), 0, area.height()));
    }
    return true;
}

bool ChartInteraction::mouseMove(QMouseEvent *event)
{
    const QPointF position = chartPosition(event->position());
    m_hover = position;
    m_dragged =
        m_dragged
        || std::abs(position.x() - m_pressPosition.x()) >= QApplication::startDragDistance();
    const QRectF area = plotArea();
    switch (m_drag) {
    case Drag::None:
        if (m_surface.overviewArea().contains(position))
            setCursor(Qt::OpenHandCursor);
        else
            setCursor(spanEdgeAt(position) != Drag::None ? Qt::SizeHorCursor : Qt::CrossCursor);
        updateReadout();
        return false;
    case Drag::Band: {
        const qreal x = std::clamp(position.x(), area.left(), area.right());
        m_band->setRect(QRectF(QPointF(std::min(x, m_pressPosition.x()), area.top()),
                               QPointF(std::max(x, m_pressPosition.x()), area.bottom())));
        m_band->setVisible(m_dragged);
        return true;
    }
    case Drag::Pan: {
        // Relative to the press, so that dragging back returns exactly.
        const double rows = std::round((position.x() - m_pressPosition.x()) * m_pressRowsPerPixel);
        const int total = m_rows.rowCount();
        const int span = m_pressRange.last - m_pressRange.first;
        const double first =
            std::clamp(m_pressRange.first - rows, 1.0, double(std::max(1, total - span)));
        dragView({static_cast<int>(first), static_cast<int>(first) + span});
        return true;
    }
    case Drag::Overview:
        dragOverview(position);
        return true;
    case Drag::NewSpan:
    case Drag::MoveSpan:
    case Drag::SpanFirst:
    case Drag::SpanLast:
        dragSpan(position);
        return true;
    }
    return false;
}

void ChartInteraction::dragSpan(QPointF position)
{
    const QRectF area = plotArea();
    const int row = rowAt(std::clamp(position.x(), area.left(), area.right()));
    const int pressRow = rowAt(m_pressPosition.x());
    switch (m_drag) {
    case Drag::NewSpan:
        if (m_dragged)
            markSpan(pressRow, row);
        break;
    case Drag::MoveSpan: {
        const int total = m_grid.rowCount();
        const int width = m_pressSpan->last - m_pressSpan->first;
        const int first =
            std::clamp(m_pressSpan->first + (row - pressRow), 1, std::max(1, total - width));
        markSpan(first, first + width);
        break;
    }
    case Drag::SpanFirst:
        markSpan(row, m_pressSpan->last);
        break;
    case Drag::SpanLast:
        markSpan(m_pressSpan->first, row);
        break;
    default:
        break;
    }
}

// The box of the rows in view follows the pointer: grabbed inside, it keeps
// where it was grabbed; pressed beside it, its middle comes to the pointer.
void ChartInteraction::dragOverview(QPointF position)
{
    const QRectF overview = m_surface.overviewArea();
    if (!(overview.width() > 0))
        return;
    const int total = m_rows.rowCount();
    const double rowsPerPixel = (std::max(total, 2) - 1) / overview.width();
    const int width = m_pressRange.last - m_pressRange.first;
    const double pressRow = 1 + (m_pressPosition.x() - overview.left()) * rowsPerPixel;
    const bool grabbedInside = pressRow >= m_pressRange.first && pressRow <= m_pressRange.last;
    const double grabbed = grabbedInside ? pressRow - m_pressRange.first : width / 2.0;
    const double row = 1 + (position.x() - overview.left()) * rowsPerPixel;
    const double first =
        std::clamp(std::round(row - grabbed), 1.0, double(std::max(1, total - width)));
    dragView({static_cast<int>(first), static_cast<int>(first) + width});
    // From a jump on, the box is held by its middle.
    if (!grabbedInside) {
        m_pressPosition = position;
        m_pressRange = m_rows.rows();
    }
}

bool ChartInteraction::mouseRelease(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return false;
    const Drag drag = m_drag;
    const bool ends = drag == Drag::Pan
                          ? !event->buttons().testAnyFlags(Qt::LeftButton | Qt::MiddleButton)
                          : event->button() == Qt::LeftButton;
    if (!ends)
        return true;
    const QRectF area = plotArea();
    const qreal x = std::clamp(chartPosition(event->position()).x(), area.left(), area.right());
    endDrag();
    // A click without a drag zooms nowhere; a Shift click clears the span.
    if (drag == Drag::Band && m_dragged)
        zoomToRows(rowAt(std::min(x, m_pressPosition.x())),
                   rowAt(std::max(x, m_pressPosition.x())));
    if ((drag == Drag::NewSpan || drag == Drag::MoveSpan) && !m_dragged)
        clearSpan();
    updateReadout();
    return true;
}

void ChartInteraction::endDrag()
{
    m_drag = Drag::None;
    m_band->hide();
    setCursor(Qt::CrossCursor);
}

void ChartInteraction::setCursor(Qt::CursorShape shape)
{
    if (m_view->viewport()->cursor().shape() != shape)
        m_view->viewport()->setCursor(shape);
}

bool ChartInteraction::wheel(QWheelEvent *event)
{
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return false;
    const double factor = std::pow(WheelStepFactor, delta / 120.0);
    const QPointF position = chartPosition(event->position());
    if (plotArea().contains(position)) {
        zoomAround(rowCoordinateAt(position.x()), factor);
        return true;
    }
    if (const int scale = m_surface.valueScaleAt(position); scale >= 0) {
        m_surface.zoomValueScale(scale, position.y(), factor);
        return true;
    }
    const QRectF overview = m_surface.overviewArea();
    if (overview.contains(position)) {
        const double row =
            1 + (position.x() - overview.left()) / overview.width() * (m_rows.rowCount() - 1);
        zoomAround(row, factor);
        return true;
    }
    return false;
}

bool ChartInteraction::key(QKeyEvent *event)
{
    const int code = event->key();
    if (IsModifierKey(code))
        return false;
    if (isHelpShown()) {
        hideHelp();
        return true;
    }
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool plain = modifiers == Qt::NoModifier;
    const auto [first, last] = m_rows.rows();
    const double centre = (first + last) / 2.0;
    switch (code) {
    case Qt::Key_Plus:
        zoomAround(centre, KeyZoomFactor);
        return true;
    case Qt::Key_Minus:
        zoomAround(centre, 1 / KeyZoomFactor);
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int direction = code == Qt::Key_Left ? -1 : 1;
        if (plain) {
            panByRows(direction * std::max(1, (last - first) / KeyPanDivisor));
            return true;
        }
        if (modifiers == Qt::ShiftModifier && m_span) {
            moveSpanBy(direction * std::max(1, (m_span->last - m_span->first) / KeyPanDivisor));
            return true;
        }
        if (modifiers == (Qt::ShiftModifier | Qt::ControlModifier) && m_span) {
            moveSpanEnd(direction * std::max(1, (last - first) / (10 * KeyPanDivisor)));
            return true;
        }
        return false;
    }
    case Qt::Key_Home:
    case Qt::Key_End:
        if (!plain)
            return false;
        code == Qt::Key_Home ? showStart() : showEnd();
        return true;
    case Qt::Key_Backspace:
        showPreviousView();
        return true;
    case Qt::Key_Escape:
        showWhole();
        return true;
    case Qt::Key_Delete:
        clearSpan();
        return true;
    case Qt::Key_M:
        if (!plain)
            return false;
        markSpanInMiddle();
        return true;
    case Qt::Key_F1:
    case Qt::Key_Question:
        showHelp();
        return true;
    default:
        break;
    }
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        if (code == ColumnKeys[column - 1] && plain) {
            m_surface.setColumnShown(column, !m_surface.isColumnShown(column));
            return true;
        }
    }
    return false;
}

void ChartInteraction::moveSpanBy(int rows)
{
    const int width = m_span->last - m_span->first;
    const int first = std::clamp(m_span->first + rows, 1, std::max(1, m_grid.rowCount() - width));
    markSpan(first, first + width);
}

void ChartInteraction::moveSpanEnd(int rows)
{
    markSpan(m_span->first, std::max(m_span->first + 1, m_span->last + rows));
}

// The middle third of the view, at least two rows.
void ChartInteraction::markSpanInMiddle()
{
    const auto [first, last] = m_rows.rows();
    const int third = (last - first) / 3;
    markSpan(first + third, std::max(first + 2 * third, first + third + 1));
}

bool ChartInteraction::toolTip(QHelpEvent *event)
{
    const QPointF position = chartPosition(event->pos());
    QString text;
    if (plotArea().contains(position))
        text.clear(); // the readout speaks there
    else if (m_surface.overviewArea().contains(position))
        text = u"Übersicht der ganzen Aufzeichnung: ziehen oder klicken verschiebt den "
               u"Ausschnitt, das Mausrad zoomt"_s;
    else if (m_surface.valueScaleAt(position) >= 0)
        text = u"Mausrad: nur diese Achse zoomen; Doppelklick oder Esc: alle Achsen "
               u"einpassen"_s;
    else if (m_chart->legend()->geometry().contains(position))
        text = u"Klick auf einen Eintrag oder Taste 1 bis 4: Reihe aus- oder einblenden"_s;
    else
        text = u"F1: Bedienung des Diagramms"_s;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), text, m_view->viewport());
    return true;
}

void ChartInteraction::updateReadout()
{
    const int row =
        m_hover && m_drag == Drag::None && !isHelpShown() && plotArea().contains(*m_hover)
            ? rowAt(m_hover->x())
            : 0;
    if (row == 0) {
        hideReadout();
        return;
    }
    m_readoutRow = row;
    m_readoutText = ReadoutText(m_grid, row, m_surface.rowFormat());
    m_readout->showAt(plotArea(), xOfRow(row), *m_hover, m_readoutText);
    updateDescription();
}

void ChartInteraction::hideReadout()
{
    if (m_readoutRow == 0)
        return;
    m_readoutRow = 0;
    m_readout->hide();
    updateDescription();
}

void ChartInteraction::updateSpan()
{
    if (!m_span) {
        m_spanOverlay->hide();
    } else {
        m_spanOverlay->showSpan(plotArea(), xOfRow(m_span->first), xOfRow(m_span->last),
                                spanTable());
    }
    updateDescription();
}

// What a screen reader reads of the chart: the readout at the pointer, else
// the measured span, else how the chart is used.
void ChartInteraction::updateDescription()
{
    QString text = m_readoutRow > 0 ? m_readoutText
                   : m_span         ? spanTable().spoken()
                                    : ChartHelpText();
    if (m_view->accessibleDescription() != text)
        m_view->setAccessibleDescription(text);
}
