#include "ChartInteraction.h"

#include "ReadoutOverlay.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QGraphicsRectItem>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QStringList>
#include <QValueAxis>
#include <QWheelEvent>

#include <logger/NumberFormat.h>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

// Units of columns 1 to 4: Z and x accelerations, speed, height.
const QString units[DataChart::ColumnCount] = {u"m/s²"_s, u"m/s²"_s, u"m/s"_s, u"m"_s};

const QString usageText = u"Mausrad oder + und -: Zeitachse zoomen; mit der linken Maustaste "
                          u"ziehen: auf den Bereich zoomen; mit der mittleren Maustaste oder "
                          u"Strg und linker Maustaste ziehen, Pfeiltasten links und rechts: "
                          u"verschieben; Doppelklick oder Esc: ganze Aufzeichnung"_s;

} // namespace

ChartInteraction::ChartInteraction(DataChart *chart) : m_chart(chart)
{
    setObjectName(u"chartInteraction"_s);
    QChartView *view = chart->chartView();
    QChart *item = chart->chartItem();

    m_readout = new ReadoutOverlay(item);
    m_readout->setStyle(view->font(), QApplication::palette(view));
    m_band = new QGraphicsRectItem(item);
    m_band->setZValue(999);
    const QColor highlight = QApplication::palette(view).color(QPalette::Highlight);
    m_band->setPen(QPen(highlight, 0));
    QColor fill = highlight;
    fill.setAlpha(60);
    m_band->setBrush(fill);
    m_band->hide();

    // The window takes dropped files; the view would otherwise swallow them.
    view->setAcceptDrops(false);
    view->setMouseTracking(true);
    view->viewport()->setMouseTracking(true);
    view->viewport()->setCursor(Qt::CrossCursor);
    view->setFocusPolicy(Qt::StrongFocus);
    chart->setFocusProxy(view);
    view->setAccessibleDescription(usageText);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);

    // A zoom, a new grid or a resize moves the rows under a resting pointer.
    connect(item, &QChart::plotAreaChanged, this, &ChartInteraction::updateReadout);
    if (QValueAxis *axis = timeAxis())
        connect(axis, &QValueAxis::rangeChanged, this, &ChartInteraction::updateReadout);
}

QValueAxis *ChartInteraction::timeAxis() const
{
    const auto axes = m_chart->chartItem()->axes(Qt::Horizontal);
    return axes.isEmpty() ? nullptr : qobject_cast<QValueAxis *>(axes.constFirst());
}

QRectF ChartInteraction::plotArea() const
{
    return m_chart->chartItem()->plotArea();
}

double ChartInteraction::rowCoordinateAt(qreal x) const
{
    const QValueAxis *axis = timeAxis();
    const QRectF area = plotArea();
    if (!axis || !(area.width() > 0))
        return 0;
    return axis->min() + (x - area.left()) / area.width() * (axis->max() - axis->min());
}

qreal ChartInteraction::xOfRow(double row) const
{
    const QValueAxis *axis = timeAxis();
    const QRectF area = plotArea();
    if (!axis || !(axis->max() > axis->min()))
        return area.center().x();
    return area.left() + (row - axis->min()) / (axis->max() - axis->min()) * area.width();
}

int ChartInteraction::rowAt(qreal x) const
{
    const auto [first, last] = m_chart->visibleRows();
    if (last < first)
        return 0;
    const double row = std::round(rowCoordinateAt(x));
    return static_cast<int>(std::clamp(row, double(first), double(last)));
}

void ChartInteraction::zoomAround(double anchor, double factor)
{
    const auto [first, last] = m_chart->visibleRows();
    if (last <= first || !(factor > 0) || factor == 1)
        return;
    const double distance = last - first; // row steps between the plot's edges
    const double fraction = std::clamp((anchor - first) / distance, 0.0, 1.0);
    // Whole rows only; every step moves at least one row.
    double newDistance = std::round(distance / factor);
    if (newDistance == distance)
        newDistance += factor > 1 ? -1 : 1;
    newDistance = std::clamp(newDistance, double(DataChart::MinVisibleRows - 1),
                             double(m_chart->rowCount() - 1));
    // Near an end the range moves inwards rather than shrinking.
    const double newFirst = std::clamp(std::round(anchor - fraction * newDistance), 1.0,
                                       m_chart->rowCount() - newDistance);
    m_chart->setVisibleRows(static_cast<int>(newFirst), static_cast<int>(newFirst + newDistance));
}

void ChartInteraction::panByRows(int rows)
{
    const auto [first, last] = m_chart->visibleRows();
    const int shift = std::clamp(rows, 1 - first, m_chart->rowCount() - last);
    m_chart->setVisibleRows(first + shift, last + shift);
}

QString ChartInteraction::ReadoutText(const DataChart &chart, int row,
                                      const QString &decimalSeparator)
{
    QStringList lines{chart.rowLabel(row)};
    const std::string separator = decimalSeparator.toStdString();
    for (int column = 1; column <= DataChart::ColumnCount; ++column) {
        const std::optional<double> value = chart.cellValue(row, column);
        if (!value)
            continue;
        lines.append(chart.columnLabel(column) + u": "_s
                     + QString::fromStdString(logger::CellText(*value, separator)) + u' '
                     + units[column - 1]);
    }
    return lines.join(u'\n');
}

QRectF ChartInteraction::rubberBand() const
{
    return m_band->isVisible() ? m_band->rect() : QRectF();
}

QString ChartInteraction::readoutText() const
{
    return m_readoutRow > 0 ? m_readout->text() : QString();
}

QPointF ChartInteraction::chartPosition(QPointF viewportPosition) const
{
    const QChartView *view = m_chart->chartView();
    // Not mapToScene(QPoint): positions are fractional at a device pixel ratio above 1.
    const QPointF scene = view->viewportTransform().inverted().map(viewportPosition);
    return m_chart->chartItem()->mapFromScene(scene);
}

bool ChartInteraction::eventFilter(QObject *watched, QEvent *event)
{
    QChartView *view = m_chart->chartView();
    if (watched == view) {
        if (event->type() == QEvent::KeyPress)
            return key(static_cast<QKeyEvent *>(event));
        return false;
    }
    if (watched != view->viewport())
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
        m_chart->showAllRows();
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
    m_chart->chartView()->setFocus(Qt::MouseFocusReason);
    m_pressPosition = position;
    hideReadout();
    if (panButton) {
        m_drag = Drag::Pan;
        m_pressRange = m_chart->visibleRows();
        const QValueAxis *axis = timeAxis();
        m_pressRowsPerPixel = axis ? (axis->max() - axis->min()) / plotArea().width() : 0;
        m_chart->chartView()->viewport()->setCursor(Qt::ClosedHandCursor);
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
        const int total = m_chart->rowCount();
        const int span = m_pressRange.last - m_pressRange.first;
        const double first =
            std::clamp(m_pressRange.first - rows, 1.0, double(std::max(1, total - span)));
        m_chart->setVisibleRows(static_cast<int>(first), static_cast<int>(first) + span);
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
    m_chart->chartView()->viewport()->setCursor(Qt::CrossCursor);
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
    const auto [first, last] = m_chart->visibleRows();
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
        m_chart->showAllRows();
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
    const QString text = ReadoutText(*m_chart, row, QLocale::system().decimalPoint());
    m_readout->showAt(plotArea(), xOfRow(row), *m_hover, text);
    m_chart->chartView()->setAccessibleDescription(text);
}

void ChartInteraction::hideReadout()
{
    if (m_readoutRow == 0)
        return;
    m_readoutRow = 0;
    m_readout->hide();
    m_chart->chartView()->setAccessibleDescription(usageText);
}
