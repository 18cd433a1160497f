#include "ReadoutOverlay.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal Padding = 4;
constexpr qreal CursorGap = 12; // keeps the box clear of the mouse pointer
} // namespace

// Above series, axes and legend.
ReadoutOverlay::ReadoutOverlay(QGraphicsItem *parent) : TipBoxItem(parent, 1000)
{}

void ReadoutOverlay::showAt(const QRectF &plotArea, qreal lineX, QPointF anchor,
                            const QString &text)
{
    const QRectF textRect = QFontMetricsF(font()).boundingRect(QRectF(0, 0, 10000, 10000),
                                                               Qt::AlignLeft | Qt::AlignTop, text);
    const QSizeF size = textRect.size() + QSizeF(2 * Padding, 2 * Padding);
    // Right of the cursor, or left of it where the plot ends.
    qreal left = anchor.x() + CursorGap;
    if (left + size.width() > plotArea.right())
        left = anchor.x() - CursorGap - size.width();
    left = std::max(left, plotArea.left());
    const qreal top = std::clamp(anchor.y() + CursorGap, plotArea.top(),
                                 std::max(plotArea.top(), plotArea.bottom() - size.height()));

    prepareGeometryChange();
    m_plot = plotArea;
    m_lineX = lineX;
    m_box = QRectF(QPointF(left, top), size);
    m_text = text;
    show();
    update();
}

QRectF ReadoutOverlay::boundingRect() const
{
    return m_box.united(QRectF(m_lineX - 1, m_plot.top(), 2, m_plot.height()))
        .adjusted(-1, -1, 1, 1);
}

void ReadoutOverlay::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(palette().color(QPalette::WindowText), 0, Qt::DashLine));
    painter->drawLine(QPointF(m_lineX, m_plot.top()), QPointF(m_lineX, m_plot.bottom()));

    paintBox(painter, m_box);
    painter->drawText(m_box.adjusted(Padding, Padding, -Padding, -Padding),
                      Qt::AlignLeft | Qt::AlignTop, m_text);
}
