#include "ReadoutTool.h"

#include "chart/MemoryShortage.h"

#include "chart/ChartGrid.h"
#include "chart/ReadoutText.h"
#include "chart/TipBox.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {
constexpr qreal Padding = 4;
constexpr qreal CursorGap = 12; // keeps the box clear of the mouse pointer
} // namespace

ReadoutTool::ReadoutTool(QWidget *plot, const ChartGrid &grid) : m_plot(plot), m_grid(grid)
{
    setObjectName(QStringLiteral("readoutTool"));
    plot->setMouseTracking(true);
    plot->installEventFilter(this);
}

void ReadoutTool::setMap(const PlotMap &map)
{
    if (map == m_map)
        return;
    m_map = map;
    update();
}

void ReadoutTool::setRowFormat(const RowFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    update();
}

void ReadoutTool::setSuppressed(bool suppressed)
{
    m_suppressed = suppressed;
    update();
}

bool ReadoutTool::eventFilter(QObject *watched, QEvent *event)
{
    return FilterOrNoteShortage(m_plot, [&] { return filter(watched, event); });
}

bool ReadoutTool::filter(QObject *watched, QEvent *event)
{
    if (watched != m_plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton)
            m_hover = mouse->position();
        else
            m_hover.reset();
        update();
        break;
    }
    case QEvent::MouseButtonPress:
        m_hover.reset();
        hide();
        break;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton) {
            m_hover = mouse->position();
            update();
        }
        break;
    }
    case QEvent::Leave:
        m_hover.reset();
        hide();
        break;
    default:
        break;
    }
    return false;
}

void ReadoutTool::update()
{
    const QRectF &plot = m_map.area();
    const AxisSpan rows = m_map.rows();
    const double first = std::ceil(rows.min);
    const double last = std::floor(rows.max);
    if (!m_hover || m_suppressed || !plot.contains(*m_hover) || last < first
        || m_grid.rowCount() == 0) {
        hide();
        return;
    }
    const QRectF before = paintedRect();
    m_row = static_cast<int>(std::clamp(std::round(m_map.rowAt(m_hover->x())), first, last));
    m_text = ReadoutText(m_grid, m_row, m_format);
    m_lineX = m_map.x(m_row);
    const QRectF textRect =
        QFontMetricsF(m_plot->font())
            .boundingRect(QRectF(0, 0, 10000, 10000), Qt::AlignLeft | Qt::AlignTop, m_text);
    const QSizeF size = textRect.size() + QSizeF(2 * Padding, 2 * Padding);
    // Right of the pointer, or left of it where the plot ends.
    qreal left = m_hover->x() + CursorGap;
    if (left + size.width() > plot.right())
        left = m_hover->x() - CursorGap - size.width();
    left = std::max(left, plot.left());
    const qreal top = std::clamp(m_hover->y() + CursorGap, plot.top(),
                                 std::max(plot.top(), plot.bottom() - size.height()));
    m_box = QRectF(QPointF(left, top), size);
    repaint(before);
    emit changed();
}

void ReadoutTool::hide()
{
    if (m_row == 0)
        return;
    const QRectF before = paintedRect();
    m_row = 0;
    repaint(before);
    emit changed();
}

QRectF ReadoutTool::paintedRect() const
{
    if (m_row == 0)
        return {};
    const QRectF &plot = m_map.area();
    return m_box.united(QRectF(m_lineX - 1, plot.top(), 2, plot.height()));
}

void ReadoutTool::repaint(const QRectF &before)
{
    m_plot->update(before.toAlignedRect().adjusted(-2, -2, 2, 2));
    m_plot->update(paintedRect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

void ReadoutTool::paintLayer(QPainter &painter, PlotLayer layer) const
{
    if (layer != PlotLayer::Readout || m_row == 0)
        return;
    const QPalette palette = m_plot->palette();
    const QRectF &plot = m_map.area();
    painter.setPen(QPen(palette.color(QPalette::WindowText), 0, Qt::DashLine));
    painter.drawLine(QPointF(m_lineX, plot.top()), QPointF(m_lineX, plot.bottom()));
    PaintTipBox(painter, m_box, palette);
    painter.setFont(m_plot->font());
    painter.drawText(m_box.adjusted(Padding, Padding, -Padding, -Padding),
                     Qt::AlignLeft | Qt::AlignTop, m_text);
}
