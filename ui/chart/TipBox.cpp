#include "TipBox.h"

#include <QPainter>

void PaintTipBox(QPainter &painter, const QRectF &box, const QPalette &palette)
{
    painter.setPen(QPen(palette.color(QPalette::ToolTipText), 0));
    painter.setBrush(palette.color(QPalette::ToolTipBase));
    painter.drawRect(box);
    painter.setBrush(Qt::NoBrush);
}
