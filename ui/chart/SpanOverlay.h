#pragma once

#include "SpanText.h"

#include <QFont>
#include <QPalette>
#include <QRectF>

QT_BEGIN_NAMESPACE
class QGraphicsItem;
QT_END_NAMESPACE

class SpanBand;
class SpanTableBox;

// A measured span drawn in the chart: a tinted band between its two edges
// under the grid and the lines, which stay as clear as outside it, and a
// box with its table in the top corner of the plot away from it, over
// them. Coordinates are those of the chart item given.
class SpanOverlay {
public:
    explicit SpanOverlay(QGraphicsItem *chart);
    SpanOverlay(const SpanOverlay &) = delete;
    SpanOverlay &operator=(const SpanOverlay &) = delete;

    void setStyle(const QFont &font, const QPalette &palette);
    // left and right: the edges; cut to the plot.
    void showSpan(const QRectF &plotArea, qreal left, qreal right, const SpanTable &table);
    void hide();
    bool isVisible() const;

    QRectF tableRect() const;

private:
    SpanBand *m_band;      // owned by the chart item
    SpanTableBox *m_table; // owned by the chart item
};
