#pragma once

#include <QFont>
#include <QGraphicsItem>
#include <QPalette>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// An item of the chart that shows a box styled like a tool tip (the readout,
// a span's table, the help): hidden until shown, blind to the mouse, drawn
// in the font and palette of the chart's view. Coordinates are those of the
// parent item (the chart).
class TipBoxItem : public QGraphicsItem {
public:
    virtual void setStyle(const QFont &font, const QPalette &palette);

protected:
    // z: the item's place among the chart's items.
    TipBoxItem(QGraphicsItem *parent, qreal z);

    const QFont &font() const { return m_font; }
    const QPalette &palette() const { return m_palette; }
    // The box filled and framed in the tool tip's colours; the painter is
    // left with the text colour and the font.
    void paintBox(QPainter *painter, const QRectF &box) const;

private:
    QFont m_font;
    QPalette m_palette;
};
