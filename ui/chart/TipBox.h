#pragma once

#include <QPalette>
#include <QRectF>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// A box styled like a tool tip (the readout, a span's table, the help),
// filled and framed in the tool tip's colours; the painter is left with the
// text colour.
void PaintTipBox(QPainter &painter, const QRectF &box, const QPalette &palette);
