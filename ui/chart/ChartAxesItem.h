#pragma once

#include <QColor>
#include <QFont>
#include <QGraphicsItem>
#include <QPen>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QStringList>

#include <array>
#include <vector>

// The chart's axes as drawn around the plot: the time axis under it, one
// value axis on its left and up to two on its right, each a line with
// ticks, a text at every tick and a title; and the grid in the plot, of the
// time axis and of the first value axis shown. Texts are plain, laid out
// once per change. Coordinates are those of the parent item (the chart).
class ChartAxesItem : public QGraphicsItem {
public:
    enum Axis { Time, LeftValue, RightValue, OuterRightValue, AxisCount };

    // One axis: where the ticks lie in data coordinates (min and max at the
    // plot's edges), the text of each, and the title.
    struct Picture {
        bool shown = false;
        double min = 0;
        double max = 1;
        std::vector<double> ticks;
        QStringList labels;
        QString title; // none when empty
        QColor line;
    };

    struct Style {
        QFont labelFont;
        QFont titleFont;
        QColor labelColour;
        QColor lineColour;
        QPen gridPen;
    };

    ChartAxesItem(QGraphicsItem *parent, const Style &style);

    void setPlotArea(const QRectF &area);
    void setAxis(Axis axis, Picture picture);
    const Picture &axis(Axis axis) const { return m_axes[axis]; }

    // The room an axis takes beside the plot: the width of a value axis,
    // the height of the time axis; 0 when it is hidden.
    qreal extent(Axis axis) const;
    // Where a shown axis stands beside the plot; empty when hidden.
    QRectF axisRect(Axis axis) const;

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // The texts of an axis laid out once, not at every paint (benchmark Show).
    struct Texts {
        std::vector<QStaticText> labels;
        QStaticText title;
        qreal widest = 0; // of the labels
    };

    void paintValueAxis(QPainter *painter, Axis axis) const;
    void paintTimeAxis(QPainter *painter) const;

    Style m_style;
    QRectF m_plot;
    std::array<Picture, AxisCount> m_axes;
    std::array<Texts, AxisCount> m_texts;
};
