#pragma once

#include "TipBoxItem.h"

#include <QString>

// The value readout drawn over the plot: a vertical line at one row and a
// box with that row's texts beside the cursor, styled like a tool tip.
class ReadoutOverlay : public TipBoxItem {
public:
    explicit ReadoutOverlay(QGraphicsItem *parent);

    // lineX: where the row lies; anchor: the cursor, near which the box stands.
    // The line spans the plot area and the box stays inside it.
    void showAt(const QRectF &plotArea, qreal lineX, QPointF anchor, const QString &text);

    QString text() const { return m_text; }
    QRectF boxRect() const { return m_box; }
    qreal lineX() const { return m_lineX; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF m_plot;
    QRectF m_box;
    qreal m_lineX = 0;
    QString m_text;
};
