#pragma once

#include "SpanText.h"

#include <QFont>
#include <QGraphicsItem>
#include <QPalette>
#include <QRectF>

// A measured span drawn over the plot: a tinted band between its two edges,
// and a box with its table in the top corner of the plot away from it.
// Coordinates are those of the parent item (the chart).
class SpanOverlay : public QGraphicsItem {
public:
    explicit SpanOverlay(QGraphicsItem *parent);

    void setStyle(const QFont &font, const QPalette &palette);
    // left and right: the edges, in the parent's coordinates; cut to the plot.
    void showSpan(const QRectF &plotArea, qreal left, qreal right, const SpanTable &table);

    qreal leftEdge() const { return m_left; }
    qreal rightEdge() const { return m_right; }
    QRectF tableRect() const { return m_box; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QSizeF tableSize() const;

    QRectF m_plot;
    qreal m_left = 0;
    qreal m_right = 0;
    QRectF m_box;
    SpanTable m_table;
    std::vector<qreal> m_columnWidths;
    QFont m_font;
    QPalette m_palette;
};
