/*
 * Lays out and paints the time axis and the value axes around a plot. The setters and fitTime turn
 * scales, rows and styles into one Picture per slot, holding ticks, labels and laid-out texts,
 * which setPicture replaces as a whole. Measuring and painting then read these pictures, with a
 * PlotMap giving the positions. The room for value texts comes from m_heldWidth, which grows with
 * wider labels and shrinks again in releaseRoom, so that the plot's edges stay put while its
 * labels change.
 */
#include "PlotAxes.h"

#include "ChartColumns.h"
#include "ChartGrid.h"
#include "TimeTicks.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

using namespace Qt::Literals::StringLiterals;

namespace {

// Margins are rounded up to multiples of this, so that a small change in an extent often leaves
// the plot where it is.
constexpr qreal RoomStep = 8; // pixels
constexpr qreal TickLength = 5;
constexpr qreal TextGap = 3;  // between tick and text
constexpr qreal TitleGap = 4; // between texts and title

// "Z, x in m/s²": the columns that share the scale, and their unit.
QString ScaleTitle(int scale)
{
    QStringList names;
    QString unit;
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        if (PlotAxes::ScaleOf(column) != scale)
            continue;
        const ChartColumn &design = ChartColumns[static_cast<std::size_t>(column - 1)];
        names.append(design.label.toString());
        unit = design.unit.toString();
    }
    return names.join(u", "_s) + u" in "_s + unit;
}

// Rounds up to whole steps: 41 gives 48, while 48 stays 48.
qreal InSteps(qreal room)
{
    return room > 0 ? std::ceil(room / RoomStep) * RoomStep : 0;
}

QStaticText Prepared(const QString &text, const QFont &font)
{
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    // Lays the text out ahead of painting. The painter has to have the same font set when it draws
    // the text, or Qt lays it out again.
    prepared.prepare(QTransform(), font);
    return prepared;
}

} // namespace

PlotAxes::PlotAxes()
{
    for (int scale = 0; scale < ScaleCount; ++scale) {
        m_scales[static_cast<std::size_t>(scale)] = {0, 1, 1, 0};
        m_titles[static_cast<std::size_t>(scale)] = ScaleTitle(scale);
    }
    // The largest int stands for no decimals held, until releaseRoom finds the scale shown.
    m_heldDecimals.fill(std::numeric_limits<int>::max());
    // Shown from the start, so that room() counts the time axis even before fitTime has filled it.
    m_axes[Time].shown = true;
}

// Columns count from 1, the design table from 0.
int PlotAxes::ScaleOf(int column)
{
    return ChartColumns[static_cast<std::size_t>(column - 1)].scale;
}

void PlotAxes::setStyle(const Style &style)
{
    m_style = style;
    // The kept texts were laid out in the former label font.
    m_preparedLabels.clear();
    // Each picture moves into setPicture's parameter and back into its own slot: ticks and labels
    // stay, texts and widths are made anew in the new fonts. Held widths don't shrink here, so
    // after a change to a smaller font the room is given back at releaseRoom.
    for (Picture &picture : m_axes)
        setPicture(static_cast<Slot>(&picture - m_axes.data()), std::move(picture));
}

PlotAxes::Slot PlotAxes::slotOf(int scale) const
{
    if (scale == 0)
        return LeftValue;
    // Scale 2 stands outside scale 1 while both are shown and takes the inner place when scale 1
    // is hidden. The answer depends on m_shown, so a change there calls for new pictures in the
    // right slots.
    return scale == 2 && m_shown[1] ? OuterRightValue : RightValue;
}

QStringList PlotAxes::valueLabels(int scale) const
{
    // slotOf names a slot for a hidden scale too, and another axis may be in it: with scale 1
    // hidden and scale 2 shown, both map to RightValue. Without the check, scale 1 would report
    // the labels of scale 2.
    return isValueAxisShown(scale) ? m_axes[slotOf(scale)].labels : QStringList();
}

void PlotAxes::setValueScale(int scale, const ValueScale &value, bool shown, QStringView separator)
{
    const auto index = static_cast<std::size_t>(scale);
    if (m_scales[index] == value && m_shown[index] == shown && m_separator == separator)
        return;
    m_scales[index] = value;
    // Has to be worked out before m_shown is overwritten.
    const bool movesOthers = m_shown[index] != shown;
    m_shown[index] = shown;
    m_separator = separator.toString();
    // With the same axes shown, no axis changes its slot, and a new picture for this one is
    // enough.
    if (!movesOthers) {
        if (shown)
            showValueAxis(scale);
        return;
    }
    // Showing or hiding one right axis moves the other.
    for (const Slot slot : {LeftValue, RightValue, OuterRightValue})
        setPicture(slot, {});
    // The slots were emptied first, so one that no axis moves into, such as the outer right one
    // once scale 1 is hidden, doesn't keep its former picture.
    for (int each = 0; each < ScaleCount; ++each) {
        if (m_shown[static_cast<std::size_t>(each)])
            showValueAxis(each);
    }
}

void PlotAxes::showValueAxis(int scale)
{
    const auto index = static_cast<std::size_t>(scale);
    const ValueScale &value = m_scales[index];
    Picture picture;
    picture.shown = true;
    picture.scale = scale;
    picture.ticks = ValueTicks(value);
    picture.labels = ValueTickTexts(value, m_separator);
    // An empty title also takes no room in extent.
    picture.title = m_titlesShown ? m_titles[index] : QString();
    // An axis of a single quantity in a darker shade of its colour, which
    // reads better than the pure yellow of h on white.
    if (scale > 0) {
        for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
            if (ScaleOf(column) == scale)
                picture.line =
                    QColor(ChartColumns[static_cast<std::size_t>(column - 1)].colour).darker(140);
        }
    }
    setPicture(slotOf(scale), std::move(picture));
}

// Rebuilds what follows from the labels and the title: the laid-out texts, the widest of them and
// the held width. Callers have to fill ticks and labels in step, since painting pairs texts[i]
// with ticks[i].
void PlotAxes::setPicture(Slot slot, Picture picture)
{
    picture.texts.clear();
    picture.widest = 0;
    for (const QString &label : picture.labels) {
        picture.texts.push_back(preparedLabel(label));
        picture.widest = std::max(picture.widest, picture.texts.back().size().width());
    }
    picture.titleText = Prepared(picture.title, m_style.titleFont);
    // A picture without a scale has no held width, and a negative index would reach before the
    // array.
    if (picture.scale >= 0) {
        qreal &held = m_heldWidth[static_cast<std::size_t>(picture.scale)];
        // Labels 24 wide followed by labels 18 wide leave 24 held.
        held = std::max(held, picture.widest);
    }
    m_axes[slot] = std::move(picture);
}

QStaticText PlotAxes::preparedLabel(const QString &label)
{
    // Enough for the texts of many views; a long session starts afresh.
    constexpr qsizetype MostKept = 512;
    if (const auto found = m_preparedLabels.constFind(label); found != m_preparedLabels.cend())
        return *found;
    // The pictures hold their own copies of the texts, so emptying the store takes nothing from
    // the axes on show.
    if (m_preparedLabels.size() >= MostKept)
        m_preparedLabels.clear();
    return *m_preparedLabels.insert(label, Prepared(label, m_style.labelFont));
}

void PlotAxes::setValueTitlesShown(bool shown)
{
    if (m_titlesShown == shown)
        return;
    m_titlesShown = shown;
    // A picture takes its title when it is built, so the shown axes are built again; their slots
    // stay the same.
    for (int scale = 0; scale < ScaleCount; ++scale) {
        if (m_shown[static_cast<std::size_t>(scale)])
            showValueAxis(scale);
    }
}

// Builds the time axis for the rows in view. With times known, the ticks lie at the times
// NiceTimeScale picks; otherwise they lie on rows that TimeTickRows picks by the width of the
// labels. m_timeDecimals is set on both paths and stays 0 without times.
void PlotAxes::fitTime(const ChartGrid &grid, RowRange rows, AxisSpan span, int pixelWidth,
                       const RowFormat &format)
{
    const QFontMetrics metrics(m_style.labelFont);
    Picture picture;
    picture.shown = true;
    m_timeDecimals = 0;
    if (format.hasTimes() && rows.first <= rows.last) {
        const double first = format.timeOf(span.min);
        const double last = format.timeOf(span.max);
        // The widest text of a first guess tells how many fit.
        const auto maxTicks = [&](const TimeScale &guess) {
            const QString widest = TimeText(last, format.timeFormat, guess.decimals,
                                            format.separator, format.withHours);
            // With 800 pixels and a spacing of 80, 10 ticks fit; a plot narrower than the spacing
            // still gets 1.
            const int spacing =
                std::max(MinLabelSpacing, metrics.horizontalAdvance(widest) + LabelGap);
            return std::max(1, pixelWidth / spacing);
        };
        // The number of ticks decides their decimals, and the decimals decide how wide a text is
        // and so how many ticks fit. The guess for 8 ticks is therefore refined twice, each time
        // measured with the decimals of the scale before.
        TimeScale scale = NiceTimeScale(first, last, 8, format.timeFormat);
        scale = NiceTimeScale(first, last, maxTicks(scale), format.timeFormat);
        scale = NiceTimeScale(first, last, maxTicks(scale), format.timeFormat);
        m_timeDecimals = scale.decimals;
        for (const double tick : scale.ticks) {
            picture.labels.append(TimeText(tick, format.timeFormat, scale.decimals,
                                           format.separator, format.withHours));
            // The map places rows, not times: at an interval of 0.25, the tick at time 5 lies at
            // row 20.
            picture.ticks.push_back(tick / format.sampleInterval);
        }
        picture.title = format.timeFormat == TimeFormat::Seconds ? u"Zeit in s"_s
                        : format.withHours                       ? u"Zeit in h:min:s"_s
                                                                 : u"Zeit in min:s"_s;
    } else {
        // Record numbers where the labels would all read the same time.
        const auto label = [&](int row) {
            return format.recordNumbers ? QString::number(row) : grid.rowLabel(row);
        };
        int widest = 0;
        if (rows.first <= rows.last) {
            // The first, middle and last labels stand in for the rest, which saves measuring a
            // label per row. Adding half the difference to the first row keeps the sum of two
            // large row numbers from overflowing.
            for (const int row : {rows.first, rows.first + (rows.last - rows.first) / 2, rows.last})
                widest = std::max(widest, metrics.horizontalAdvance(label(row)));
        }
        const TimeTicks ticks = TimeTickRows(rows.first, rows.last, pixelWidth, widest);
        for (const int row : ticks.rows) {
            picture.labels.append(label(row));
            picture.ticks.push_back(row);
        }
        if (format.recordNumbers)
            picture.title = u"Datensatz, "_s + RowFormat::untimedText();
    }
    const Picture &shown = m_axes[Time];
    // An unchanged axis keeps its laid-out texts. Fonts needn't be compared here, as setStyle
    // renews the pictures itself.
    if (picture.labels == shown.labels && picture.ticks == shown.ticks
        && picture.title == shown.title)
        return;
    setPicture(Time, std::move(picture));
}

// How far an axis reaches outwards from the plot: tick, gap and text, then a gap and the title's
// height where there is a title. The time axis counts the height of its texts, a value axis the
// held width rather than the width of its present labels, which would move the plot with each new
// label.
qreal PlotAxes::extent(Slot slot) const
{
    const Picture &picture = m_axes[slot];
    if (!picture.shown)
        return 0;
    const qreal title =
        picture.title.isEmpty() ? 0 : TitleGap + QFontMetricsF(m_style.titleFont).height();
    if (slot == Time)
        return TickLength + TextGap + QFontMetricsF(m_style.labelFont).height() + title;
    return TickLength + TextGap + m_heldWidth[static_cast<std::size_t>(picture.scale)] + title;
}

// Measures the held widths anew, which is how an axis gets narrower again. Each shown axis gets
// room for its present ticks with at least two decimals, so that labels gaining decimals up to
// that number in a zoom are less likely to push the plot aside.
void PlotAxes::releaseRoom()
{
    constexpr int ZoomDecimals = 2;
    const QFontMetricsF metrics(m_style.labelFont);
    for (int scale = 0; scale < ScaleCount; ++scale) {
        const auto index = static_cast<std::size_t>(scale);
        m_heldWidth[index] = 0;
        // An axis shown later takes its room then.
        m_heldDecimals[index] = std::numeric_limits<int>::max();
        if (!m_shown[index])
            continue;
        ValueScale zoomed = m_scales[index];
        // A scale shown with 0 decimals is measured with 2, while one with 3 keeps its 3.
        zoomed.decimals = std::max(zoomed.decimals, ZoomDecimals);
        m_heldDecimals[index] = zoomed.decimals;
        for (const QString &text : ValueTickTexts(zoomed, m_separator))
            m_heldWidth[index] = std::max(m_heldWidth[index], metrics.horizontalAdvance(text));
        // Not below the laid-out texts on show, whose width can differ a little from the advance
        // measured above.
        m_heldWidth[index] = std::max(m_heldWidth[index], m_axes[slotOf(scale)].widest);
    }
}

QMarginsF PlotAxes::room() const
{
    // In the order left, top, right, bottom. The two right axes are added before rounding: 41 and
    // 30 take 72, where rounding each would take 48 + 32 = 80. A hidden axis adds 0.
    return {InSteps(extent(LeftValue)), 0, InSteps(extent(RightValue) + extent(OuterRightValue)),
            InSteps(extent(Time))};
}

// Places an axis directly against the plot by its exact extent, so what room() rounded up stays
// free at the outer edge.
QRectF PlotAxes::slotRect(Slot slot, const QRectF &plot) const
{
    if (!m_axes[slot].shown)
        return {};
    switch (slot) {
    case Time:
        return {plot.left(), plot.bottom(), plot.width(), extent(Time)};
    case LeftValue:
        return {plot.left() - extent(LeftValue), plot.top(), extent(LeftValue), plot.height()};
    case RightValue:
        return {plot.right(), plot.top(), extent(RightValue), plot.height()};
    case OuterRightValue:
        // Begins where the inner right axis ends.
        return {plot.right() + extent(RightValue), plot.top(), extent(OuterRightValue),
                plot.height()};
    default:
        return {};
    }
}

QRectF PlotAxes::valueAxisRect(int scale, const QRectF &plot) const
{
    return isValueAxisShown(scale) ? slotRect(slotOf(scale), plot) : QRectF();
}

// The time axis's grid and the first shown value axis's, as rectangles one
// device pixel wide: filled, they cost a fraction of stroked lines.
void PlotAxes::paintGrid(QPainter &painter, const PlotMap &map) const
{
    const QRectF &plot = map.area();
    const qreal pixel = 1 / map.devicePixelRatio();
    // Moves a line down to the start of a device pixel, so that its fill covers that one pixel
    // instead of parts of two. At a ratio of 2 a pixel is 0.5, and 10.7 becomes floor(21.4) * 0.5
    // = 10.5.
    const auto snapped = [&](qreal at) { return std::floor(at / pixel) * pixel; };
    const QColor colour = m_style.gridColour;
    for (const double tick : m_axes[Time].ticks) {
        const qreal x = map.x(tick);
        if (x >= plot.left() && x <= plot.right())
            painter.fillRect(QRectF(snapped(x), plot.top(), pixel, plot.height()), colour);
    }
    for (const Slot slot : {LeftValue, RightValue, OuterRightValue}) {
        const Picture &value = m_axes[slot];
        if (!value.shown)
            continue;
        for (const double tick : value.ticks) {
            const qreal y = map.y(static_cast<std::size_t>(value.scale), tick);
            if (y >= plot.top() && y <= plot.bottom())
                painter.fillRect(QRectF(plot.left(), snapped(y), plot.width(), pixel), colour);
        }
        // Ends at the first axis shown, so that the horizontal lines belong to a single scale: the
        // left one where it is shown, else the inner right one.
        break;
    }
}

void PlotAxes::paintAxes(QPainter &painter, const PlotMap &map) const
{
    // The axis painters count on this font, for which their labels were laid out; each puts it
    // back after drawing a title in another.
    painter.setFont(m_style.labelFont);
    paintTimeAxis(painter, map);
    for (const Slot slot : {LeftValue, RightValue, OuterRightValue})
        paintValueAxis(painter, map, slot);
}

void PlotAxes::paintTimeAxis(QPainter &painter, const PlotMap &map) const
{
    const Picture &time = m_axes[Time];
    if (!time.shown)
        return;
    const QRectF &plot = map.area();
    const qreal bottom = plot.bottom();
    // Gathered here and drawn in one call at the end, since the texts need the label colour and
    // the lines a pen of their own.
    std::vector<QLineF> lines{{QPointF(plot.left(), bottom), QPointF(plot.right(), bottom)}};
    const qreal textTop = bottom + TickLength + TextGap;
    painter.setPen(m_style.labelColour);
    for (std::size_t i = 0; i < time.texts.size(); ++i) {
        const qreal x = map.x(time.ticks[i]);
        // The half pixel of slack keeps a tick on the plot's very edge that rounding has put just
        // outside.
        if (x < plot.left() - 0.5 || x > plot.right() + 0.5)
            continue;
        lines.emplace_back(QPointF(x, bottom), QPointF(x, bottom + TickLength));
        painter.drawStaticText(QPointF(x - time.texts[i].size().width() / 2, textTop),
                               time.texts[i]);
    }
    if (!time.title.isEmpty()) {
        const qreal top = textTop + QFontMetricsF(m_style.labelFont).height() + TitleGap;
        painter.setFont(m_style.titleFont);
        painter.drawStaticText(QPointF(plot.center().x() - time.titleText.size().width() / 2, top),
                               time.titleText);
        painter.setFont(m_style.labelFont);
    }
    // A pen of width 0 is cosmetic: one device pixel wide at whatever ratio.
    painter.setPen(QPen(time.line.isValid() ? time.line : m_style.lineColour, 0));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
}

// On a low plot, texts at every tick would touch: then every second or
// fifth tick has one, counted from zero so that zero keeps its text.
PlotAxes::LabelEvery PlotAxes::labelEvery(const PlotMap &map, const Picture &value) const
{
    const auto scale = static_cast<std::size_t>(value.scale);
    const ValueScale &shown = m_scales[scale];
    // The height of one step in pixels, measured from zero up to the first step.
    const qreal spacing = std::abs(map.y(scale, shown.step) - map.y(scale, 0));
    const qreal needed = QFontMetricsF(m_style.labelFont).height() * 1.25;
    // With a spacing of 6 and 20 needed, 1 gives 6, 2 gives 12 and 5 gives 30, so every fifth tick
    // keeps its text. Where even 20 steps are too low, it ends at 50.
    int every = 1;
    for (const int wider : {2, 5, 10, 20, 50}) {
        if (spacing * every >= needed)
            break;
        every = wider;
    }
    return {every, shown.step};
}

// Where the texts of a value axis go, each with its index into the picture's texts, as some are
// left out. Painting and valueTextRects both take the places from here, so the rectangles reported
// are those of the texts drawn.
std::vector<std::pair<std::size_t, QRectF>> PlotAxes::placedTexts(const PlotMap &map,
                                                                  Slot slot) const
{
    const Picture &value = m_axes[slot];
    std::vector<std::pair<std::size_t, QRectF>> placed;
    if (!value.shown)
        return placed;
    const QRectF &plot = map.area();
    const QRectF rect = slotRect(slot, plot);
    const bool left = slot == LeftValue;
    const qreal x = left ? rect.right() : rect.left();
    const LabelEvery every = labelEvery(map, value);
    for (std::size_t i = 0; i < value.texts.size(); ++i) {
        const qreal y = map.y(static_cast<std::size_t>(value.scale), value.ticks[i]);
        if (y < plot.top() - 0.5 || y > plot.bottom() + 0.5 || !every.labels(value.ticks[i]))
            continue;
        const QSizeF size = value.texts[i].size();
        // Right-aligned left of the plot, left-aligned right of it.
        const qreal textLeft =
            left ? x - TickLength - TextGap - size.width() : x + TickLength + TextGap;
        placed.emplace_back(i, QRectF(QPointF(textLeft, y - size.height() / 2), size));
    }
    return placed;
}

QList<QRectF> PlotAxes::valueTextRects(int scale, const PlotMap &map) const
{
    // A hidden scale gives an empty list, not the texts of the axis that may be in its slot.
    QList<QRectF> rects;
    if (isValueAxisShown(scale)) {
        for (const auto &[text, place] : placedTexts(map, slotOf(scale)))
            rects.append(place);
    }
    return rects;
}

void PlotAxes::paintValueAxis(QPainter &painter, const PlotMap &map, Slot slot) const
{
    const Picture &value = m_axes[slot];
    if (!value.shown)
        return;
    const QRectF &plot = map.area();
    const QRectF rect = slotRect(slot, plot);
    const bool left = slot == LeftValue;
    // The axis line on the side of the plot, ticks and texts outwards.
    const qreal x = left ? rect.right() : rect.left();
    const qreal outwards = left ? -1 : 1;
    std::vector<QLineF> lines{{QPointF(x, plot.top()), QPointF(x, plot.bottom())}};
    // Ticks in the plot are drawn even where labelEvery leaves out their text.
    for (const double tick : value.ticks) {
        const qreal y = map.y(static_cast<std::size_t>(value.scale), tick);
        if (y >= plot.top() - 0.5 && y <= plot.bottom() + 0.5)
            lines.emplace_back(QPointF(x, y), QPointF(x + outwards * TickLength, y));
    }
    painter.setPen(m_style.labelColour);
    for (const auto &[text, place] : placedTexts(map, slot))
        painter.drawStaticText(place.topLeft(), value.texts[text]);
    painter.setPen(QPen(value.line.isValid() ? value.line : m_style.lineColour, 0));
    painter.drawLines(lines.data(), static_cast<int>(lines.size()));
    if (value.title.isEmpty())
        return;
    // Read from bottom to top, beyond the texts.
    const QSizeF title = value.titleText.size();
    // Turned on its side, the title is as wide as its text is high; half of that from the slot's
    // outer edge puts it flush with that edge.
    const qreal centreX =
        left ? rect.left() + title.height() / 2 : rect.right() - title.height() / 2;
    // Keeps the rotation and the title font from reaching the axis painted next.
    painter.save();
    painter.setFont(m_style.titleFont);
    painter.setPen(m_style.labelColour);
    // The origin moves to the title's centre before the turn, so that drawing from minus half its
    // size centres the text on the plot's middle.
    painter.translate(centreX, plot.center().y());
    painter.rotate(-90);
    painter.drawStaticText(QPointF(-title.width() / 2, -title.height() / 2), value.titleText);
    painter.restore();
}
