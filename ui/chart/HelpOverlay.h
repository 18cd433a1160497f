#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QPalette>
#include <QRectF>

// The chart's mouse and key actions laid over the middle of the chart as a
// two-column list. Coordinates are those of the parent item (the chart).
class HelpOverlay : public QGraphicsItem {
public:
    explicit HelpOverlay(QGraphicsItem *parent);

    void setStyle(const QFont &font, const QPalette &palette);
    // Centred in area, as far as it fits.
    void showIn(const QRectF &area);
    QRectF boxRect() const { return m_box; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF m_box;
    qreal m_actionWidth = 0;
    QFont m_font;
    QFont m_titleFont;
    QPalette m_palette;
};
