#pragma once

#include "TipBoxItem.h"

#include <QFont>
#include <QRectF>

// The chart's mouse and key actions laid over the middle of the chart as a
// two-column list, styled like a tool tip.
class HelpOverlay : public TipBoxItem {
public:
    explicit HelpOverlay(QGraphicsItem *parent);

    void setStyle(const QFont &font, const QPalette &palette) override;
    // Centred in area, as far as it fits.
    void showIn(const QRectF &area);
    QRectF boxRect() const { return m_box; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF m_box;
    qreal m_actionWidth = 0;
    QFont m_titleFont;
};
