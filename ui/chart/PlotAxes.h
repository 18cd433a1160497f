#pragma once

#include "PlotMap.h"
#include "RowFormat.h"
#include "ValueScale.h"
#include "VisibleRange.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QMarginsF>
#include <QPen>
#include <QStaticText>
#include <QString>
#include <QStringList>

#include <QList>
#include <QRectF>

#include <array>
#include <cmath>
#include <utility>
#include <vector>

QT_BEGIN_NAMESPACE
class QPainter;
QT_END_NAMESPACE

class ChartGrid;

// The chart's axes: time along the bottom, and one value axis per unit, so
// that no quantity is flattened by a larger one: Z and x share the
// acceleration scale on the left, V and h have one each on the right, the
// first shown one next to the plot. Each axis is a line with ticks, a text
// at every tick and a title; the grid in the plot follows the time axis and
// the first value axis shown. Texts are plain and laid out once per change.
class PlotAxes {
public:
    static constexpr int ScaleCount = static_cast<int>(PlotMap::ScaleCount);

    struct Style {
        QFont labelFont;
        QFont titleFont;
        QColor labelColour;
        QColor lineColour;
        QColor gridColour;
    };

    PlotAxes();

    // The value scale of a column (from 1).
    static int ScaleOf(int column);

    void setStyle(const Style &style);

    const ValueScale &valueScale(int scale) const
    {
        return m_scales[static_cast<std::size_t>(scale)];
    }
    bool isValueAxisShown(int scale) const { return m_shown[static_cast<std::size_t>(scale)]; }
    // The texts of a value axis, bottom to top; none while it is hidden.
    QStringList valueLabels(int scale) const;
    // Where the texts drawn stand: on a low plot only at some ticks.
    QList<QRectF> valueTextRects(int scale, const PlotMap &map) const;
    // A hidden axis takes no room; the first shown one draws the grid.
    void setValueScale(int scale, const ValueScale &value, bool shown, QStringView separator);
    // The titles name the columns and their unit; the placeholder numbers of
    // the design-time grid have none.
    void setValueTitlesShown(bool shown);

    // Rows at times (format.hasTimes()): ticks on round times, with a title
    // naming the form of the times. Otherwise the labels of some rows, or
    // their record numbers (format.recordNumbers) with a title saying so.
    void fitTime(const ChartGrid &grid, RowRange rows, AxisSpan span, int pixelWidth,
                 const RowFormat &format);
    // The texts under the time axis, left to right, and the rows they stand
    // at (fractional for round times between rows).
    QStringList timeLabels() const { return m_axes[Time].labels; }
    const std::vector<double> &timeLabelRows() const { return m_axes[Time].ticks; }
    // The decimals of the times under the axis; 0 for labels.
    int timeDecimals() const { return m_timeDecimals; }

    // The room the shown axes take left, right and below the plot, in
    // whole steps of a few pixels. A value axis keeps the widest room its
    // texts took, so that the plot keeps still while the view moves;
    // releaseRoom() fits it to the texts again, with room for two decimals
    // at the ends of its range; heldDecimals() are those the room holds, to
    // which a zoom into the values in view keeps its scale's step.
    QMarginsF room() const;
    void releaseRoom();
    int heldDecimals(int scale) const { return m_heldDecimals[static_cast<std::size_t>(scale)]; }
    // Where the axis of a shown scale stands beside the plot of the map;
    // empty while it is hidden.
    QRectF valueAxisRect(int scale, const QRectF &plot) const;

    void paintGrid(QPainter &painter, const PlotMap &map) const;
    void paintAxes(QPainter &painter, const PlotMap &map) const;

private:
    enum Slot { Time, LeftValue, RightValue, OuterRightValue, SlotCount };

    // One axis: ticks in data coordinates (rows, or values of its scale),
    // the text of each, and the title.
    struct Picture {
        bool shown = false;
        int scale = -1; // of a value axis
        std::vector<double> ticks;
        QStringList labels;
        QString title; // none when empty
        QColor line;
        // Laid out once, not at every paint.
        std::vector<QStaticText> texts;
        QStaticText titleText;
        qreal widest = 0; // of the texts
    };

    // Which ticks of a value axis have a text.
    struct LabelEvery {
        int every;
        double step;
        bool labels(double tick) const { return std::llround(tick / step) % every == 0; }
    };

    Slot slotOf(int scale) const;
    void showValueAxis(int scale);
    void setPicture(Slot slot, Picture picture);
    // A tick's text laid out in the label font, once for the views that
    // show it: zoom and pan come back to the same texts (benchmarks Zoom
    // and Pan).
    QStaticText preparedLabel(const QString &label);
    qreal extent(Slot slot) const;
    QRectF slotRect(Slot slot, const QRectF &plot) const;
    LabelEvery labelEvery(const PlotMap &map, const Picture &value) const;
    // The texts of a value axis drawn on the map: their index and place.
    std::vector<std::pair<std::size_t, QRectF>> placedTexts(const PlotMap &map, Slot slot) const;
    void paintValueAxis(QPainter &painter, const PlotMap &map, Slot slot) const;
    void paintTimeAxis(QPainter &painter, const PlotMap &map) const;

    Style m_style;
    std::array<Picture, SlotCount> m_axes;
    std::array<qreal, ScaleCount> m_heldWidth{}; // of each value axis's texts
    std::array<int, ScaleCount> m_heldDecimals;  // that room holds; any while hidden
    QHash<QString, QStaticText> m_preparedLabels;
    std::array<ValueScale, ScaleCount> m_scales{};
    std::array<bool, ScaleCount> m_shown{};
    std::array<QString, ScaleCount> m_titles;
    bool m_titlesShown = false;
    int m_timeDecimals = 0;
    QString m_separator;
};
