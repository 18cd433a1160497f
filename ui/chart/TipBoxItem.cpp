#include "TipBoxItem.h"

#include <QPainter>

TipBoxItem::TipBoxItem(QGraphicsItem *parent, qreal z) : QGraphicsItem(parent)
{
    setZValue(z);
    setAcceptedMouseButtons(Qt::NoButton);
    hide();
}

void TipBoxItem::setStyle(const QFont &font, const QPalette &palette)
{
    m_font = font;
    m_palette = palette;
    update();
}

void TipBoxItem::paintBox(QPainter *painter, const QRectF &box) const
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(QPen(m_palette.color(QPalette::ToolTipText), 0));
    painter->setBrush(m_palette.color(QPalette::ToolTipBase));
    painter->drawRect(box);
    painter->setFont(m_font);
}
