#include "ChartInteraction.h"

#include "ChartGrid.h"
#include "ReadoutOverlay.h"
#include "ReadoutText.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString usageText = u"Mausrad oder + und -: Zeitachse zoomen; mit der linken Maustaste "
                          u"ziehen: auf den Bereich zoomen; mit der mittleren Maustaste oder "
                          u"Strg und linker Maustaste ziehen, Pfeiltasten links und rechts: "
                          u"verschieben; Doppelklick oder Esc: ganze Aufzeichnung"_s;

} // namespace

ChartInteraction::ChartInteraction(QChartView *view, VisibleRange &rows, const ChartGrid &grid)
    : m_view(view), m_chart(view->chart()), m_rows(rows), m_grid(grid)
{
    setObjectName(u"chartInteraction"_s);
    m_readout = new ReadoutOverlay(m_chart);
    m_readout->setStyle(view->font(), QApplication::palette(view));
    m_band = new QGraphicsRectItem(m_chart);
    m_band->setZValue(999);
    const QColor highlight = QApplication::palette(view).color(QPalette::Highlight);
    m_band->setPen(QPen(highlight, 0));
    QColor fill = highlight;
    fill.setAlpha(60);
    m_band->setBrush(fill);
    m_band->hide();

    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    view->viewport()->setCursor(Qt::CrossCursor);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setAccessibleDescription(usageText);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);

    // A resize moves the rows under a resting pointer.
    connect(m_chart, &QChart::plotAreaChanged, this, &ChartInteraction::updateReadout);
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
    m_rows.setRows(static_cast<int>(newFirst), static_cast<int>(newFirst + newDistance));
}

void ChartInteraction::panByRows(int rows)
{
    const auto [first, last] = m_rows.rows();
    const int shift = std::clamp(rows, 1 - first, m_rows.rowCount() - last);
    m_rows.setRows(first + shift, last + shift);
}

QRectF ChartInteraction::rubberBand() const
{
    return m_band->isVisible() ? m_band->rect() : QRectF();
}

QString ChartInteraction::shownReadout() const
{
    return m_readoutRow > 0 ? m_readout->text() : QString();
}

QPointF ChartInteraction::chartPosition(QPointF viewportPosition) const
{
    // Not mapToScene(QPoint): positions are fractional at a device pixel ratio above 1.
    const QPointF scene = m_view->viewportTransform().inverted().map(viewportPosition);
    return m_chart->mapFromScene(scene);
}

bool ChartInteraction::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view) {
        if (event->type() == QEvent::KeyPress)
            return key(static_cast<QKeyEvent *>(event));
        return false;
    }
    if (watched != m_view->viewport())
        return false;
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
        endDrag();
        m_rows.showAll();
        return true;
    case QEvent::Wheel:
        return wheel(static_cast<QWheelEvent *>(event));
    case QEvent::Leave:
        m_hover.reset();
        hideReadout();
        return false;
    default:
        return false;
    }
}

bool ChartInteraction::mousePress(QMouseEvent *event)
{
    const QPointF position = chartPosition(event->position());
    const bool panButton =
        event->button() == Qt::MiddleButton
        || (event->button() == Qt::LeftButton && event->modifiers().testFlag(Qt::ControlModifier));
    if (m_drag != Drag::None || !plotArea().contains(position)
        || (!panButton && event->button() != Qt::LeftButton))
        return false;
    m_view->setFocus(Qt::MouseFocusReason);
    m_pressPosition = position;
    hideReadout();
    if (panButton) {
        m_drag = Drag::Pan;
        m_pressRange = m_rows.rows();
        const AxisSpan span = m_rows.span();
        m_pressRowsPerPixel = (span.max - span.min) / plotArea().width();
        m_view->viewport()->setCursor(Qt::ClosedHandCursor);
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
    const QRectF area = plotArea();
    switch (m_drag) {
    case Drag::None:
        updateReadout();
        return false;
    case Drag::Band: {
        const qreal x = std::clamp(position.x(), area.left(), area.right());
        m_band->setRect(QRectF(QPointF(std::min(x, m_pressPosition.x()), area.top()),
                               QPointF(std::max(x, m_pressPosition.x()), area.bottom())));
        m_band->setVisible(std::abs(x - m_pressPosition.x()) >= QApplication::startDragDistance());
        return true;
    }
    case Drag::Pan: {
        // Relative to the press, so that dragging back returns exactly.
        const double rows = std::round((position.x() - m_pressPosition.x()) * m_pressRowsPerPixel);
        const int total = m_rows.rowCount();
        const int span = m_pressRange.last - m_pressRange.first;
        const double first =
            std::clamp(m_pressRange.first - rows, 1.0, double(std::max(1, total - span)));
        m_rows.setRows(static_cast<int>(first), static_cast<int>(first) + span);
        return true;
    }
    }
    return false;
}

bool ChartInteraction::mouseRelease(QMouseEvent *event)
{
    if (m_drag == Drag::None)
        return false;
    const bool band = m_drag == Drag::Band;
    const bool ends = band ? event->button() == Qt::LeftButton
                           : !event->buttons().testAnyFlags(Qt::LeftButton | Qt::MiddleButton);
    if (!ends)
        return true;
    const QRectF area = plotArea();
    const qreal x = std::clamp(chartPosition(event->position()).x(), area.left(), area.right());
    endDrag();
    // A click without a drag zooms nowhere.
    if (band && std::abs(x - m_pressPosition.x()) >= QApplication::startDragDistance())
        zoomToRows(rowAt(std::min(x, m_pressPosition.x())),
                   rowAt(std::max(x, m_pressPosition.x())));
    updateReadout();
    return true;
}

void ChartInteraction::endDrag()
{
    m_drag = Drag::None;
    m_band->hide();
    m_view->viewport()->setCursor(Qt::CrossCursor);
}

bool ChartInteraction::wheel(QWheelEvent *event)
{
    const int delta =
        event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
    if (delta == 0)
        return false;
    const QPointF position = chartPosition(event->position());
    if (!plotArea().contains(position))
        return false;
    zoomAround(rowCoordinateAt(position.x()), std::pow(WheelStepFactor, delta / 120.0));
    return true;
}

bool ChartInteraction::key(QKeyEvent *event)
{
    const auto [first, last] = m_rows.rows();
    const double centre = (first + last) / 2.0;
    switch (event->key()) {
    case Qt::Key_Plus:
        zoomAround(centre, KeyZoomFactor);
        return true;
    case Qt::Key_Minus:
        zoomAround(centre, 1 / KeyZoomFactor);
        return true;
    case Qt::Key_Escape:
        if (m_drag != Drag::None)
            endDrag();
        m_rows.showAll();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right: {
        const int step = std::max(1, (last - first) / KeyPanDivisor);
        panByRows(event->key() == Qt::Key_Left ? -step : step);
        return true;
    }
    default:
        return false;
    }
}

void ChartInteraction::updateReadout()
{
    const int row =
        m_hover && m_drag == Drag::None && plotArea().contains(*m_hover) ? rowAt(m_hover->x()) : 0;
    if (row == 0) {
        hideReadout();
        return;
    }
    m_readoutRow = row;
    const QString text = ReadoutText(m_grid, row, QLocale::system().decimalPoint());
    m_readout->showAt(plotArea(), xOfRow(row), *m_hover, text);
    m_view->setAccessibleDescription(text);
}

void ChartInteraction::hideReadout()
{
    if (m_readoutRow == 0)
        return;
    m_readoutRow = 0;
    m_readout->hide();
    m_view->setAccessibleDescription(usageText);
}
