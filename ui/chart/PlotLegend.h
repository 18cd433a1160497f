#pragma once

#include <QFont>
#include <QImage>
#include <QPalette>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <array>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

// The legend at the chart's right edge, vertically centred: one entry per
// column with a sample of its line (LineStyles) and the design's name, top to
// bottom in column order. A hidden column's entry stays, in grey; a switched
// off one says so after its name.
class PlotLegend {
public:
    static constexpr int EntryCount = 4;

    void setStyle(const QFont &font, const QPalette &palette);
    // The width the entries need.
    qreal width() const { return m_width; }
    // The column of the chart that the legend stands in.
    void setArea(const QRectF &area);
    QRectF area() const { return m_area; }

    void setShown(int column, bool shown); // from 1
    void setSwitchedOff(int column, bool off);
    // "h", or "h: aus" while switched off.
    QString entryText(int column) const;
    QRectF entryRect(int column) const;
    int entryAt(QPointF position) const; // 0: none

    // Onto the chart's white, which the legend's column is: the entries are
    // drawn once per change into a picture of their own and copied from it
    // at every drawing of the chart (benchmarks Zoom and Pan).
    void paint(QPainter &painter) const;

private:
    void fitWidth();
    void drawEntries(QPainter &painter) const;

    QFont m_font;
    QPalette m_palette;
    QRectF m_area;
    qreal m_width = 0;
    qreal m_entryHeight = 0;
    std::array<bool, EntryCount> m_shown{true, true, true, true};
    std::array<bool, EntryCount> m_switchedOff{};
    mutable QImage m_picture; // null: to be drawn
    mutable QPointF m_pictureAt;
};
