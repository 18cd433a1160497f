/*
 * Answers where each legend entry lies and keeps the entries as an image between paints. The entry
 * height and width come from the font in setStyle(), the position from setArea(), and entryRect()
 * joins them for both drawing and hit testing. A change of style, area or column state sets the
 * kept image to null, and the next paint() draws it anew through drawEntries(). Until a style and
 * a non-empty area are set, paint() draws nothing.
 */
#include "PlotLegend.h"

#include "ChartColumns.h"
#include "LineStyles.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <new>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal Padding = 4;       // around each entry
constexpr qreal SampleLength = 24; // of the line's sample: dashes show
constexpr qreal SampleGap = 6;     // between sample and name
const QColor InactiveLine(0xA0, 0xA0, 0xA0);
const QColor InactiveRim(0xD8, 0xD8, 0xD8);

// Unchecked: column 0 would wrap to a huge index, so callers test the range or loop from 1 to
// EntryCount.
std::size_t Index(int column)
{
    return static_cast<std::size_t>(column - 1);
}

// A piece of the line as long as the sample, drawn as the plot draws it:
// rim, then core, both left out in the dashes' gaps.
void PaintSample(QPainter &painter, const QRectF &area, const LineStyle &style, bool active)
{
    const auto paintBand = [&](qreal thickness, const QColor &colour) {
        const qreal top = area.center().y() - thickness / 2;
        const qreal dash = style.dash > 0 ? style.dash : area.width();
        // A solid line (dash 0) takes the whole width as one dash. With dash 10 and gap 4 over 24
        // pixels, pieces start at 0 and 14, both 10 wide; a piece running past the right edge is
        // cut there.
        for (qreal x = area.left(); x < area.right(); x += dash + style.gap)
            painter.fillRect(QRectF(x, top, std::min(dash, area.right() - x), thickness), colour);
    };
    if (style.rim > 0)
        paintBand(style.width + 2 * style.rim, active ? QColor(style.rimColour) : InactiveRim);
    paintBand(style.width, active ? QColor(style.colour) : InactiveLine);
}

} // namespace

void PlotLegend::setStyle(const QFont &font, const QPalette &palette)
{
    m_font = font;
    m_palette = palette;
    m_entryHeight = QFontMetricsF(m_font).height() + 2 * Padding;
    fitWidth();
}

// Drops the picture even if the width comes out the same; setStyle() and setSwitchedOff() rely on
// that for a new palette or text.
void PlotLegend::fitWidth()
{
    m_picture = QImage();
    const QFontMetricsF metrics(m_font);
    qreal texts = 0;
    for (int column = 1; column <= EntryCount; ++column)
        texts = std::max(texts, metrics.horizontalAdvance(entryText(column)));
    m_width = 2 * Padding + SampleLength + SampleGap + texts;
}

void PlotLegend::setArea(const QRectF &area)
{
    // The picture holds entries placed for one area, so a moved area needs a new one.
    if (area != m_area)
        m_picture = QImage();
    m_area = area;
}

void PlotLegend::setShown(int column, bool shown)
{
    if (column >= 1 && column <= EntryCount) {
        m_shown[Index(column)] = shown;
        m_picture = QImage();
    }
}

void PlotLegend::setSwitchedOff(int column, bool off)
{
    if (column < 1 || column > EntryCount || m_switchedOff[Index(column)] == off)
        return;
    m_switchedOff[Index(column)] = off;
    fitWidth();
}

QString PlotLegend::entryText(int column) const
{
    const QString name = ChartColumns[Index(column)].label.toString();
    return m_switchedOff[Index(column)] ? name + u": aus"_s : name;
}

QRectF PlotLegend::entryRect(int column) const
{
    if (column < 1 || column > EntryCount || m_area.isEmpty())
        return {};
    const qreal height = m_entryHeight;
    // With entries 20 high and the area centred at y 200, the first starts at 200 - 4 * 20 / 2 =
    // 160 and the third at 200. In an area lower than 80 they reach past its top and bottom.
    const qreal first = m_area.center().y() - EntryCount * height / 2;
    return {m_area.left(), first + (column - 1) * height, std::min(m_width, m_area.width()),
            height};
}

int PlotLegend::entryAt(QPointF position) const
{
    // Neighbours share an edge, which QRectF::contains() counts as inside both, so the upper entry
    // wins there.
    for (int column = 1; column <= EntryCount; ++column) {
        if (entryRect(column).contains(position))
            return column;
    }
    return 0;
}

void PlotLegend::paint(QPainter &painter) const
{
    if (entryRect(1).isEmpty())
        return;
    // With room around the entries for a text's last pixels; the legend's
    // column is white there too.
    constexpr qreal Rim = 4;
    const QRectF entries =
        entryRect(1).united(entryRect(EntryCount)).adjusted(-Rim, -Rim, Rim, Rim);
    const qreal ratio = painter.device()->devicePixelRatioF();
    if (m_picture.isNull() || m_picture.devicePixelRatio() != ratio) {
        // Whole device pixels away from the chart's own, so that every text
        // and edge falls on the pixels it would fall on there.
        const QPoint first(static_cast<int>(std::floor(entries.left() * ratio)),
                           static_cast<int>(std::floor(entries.top() * ratio)));
        const QPoint last(static_cast<int>(std::ceil(entries.right() * ratio)),
                          static_cast<int>(std::ceil(entries.bottom() * ratio)));
        QImage picture(QSize(last.x() - first.x() + 1, last.y() - first.y() + 1),
                       QImage::Format_RGB32);
        // Thrown before any member changes, so a later paint tries again.
        if (picture.isNull())
            throw std::bad_alloc();
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::white);
        // Back in logical units, so that drawEntries() can use the chart's coordinates on the
        // picture as well.
        m_pictureAt = QPointF(first) / ratio;
        QPainter onPicture(&picture);
        onPicture.translate(-m_pictureAt);
        drawEntries(onPicture);
        // The painter must let go of the image before it is moved into the member.
        onPicture.end();
        m_picture = std::move(picture);
    }
    painter.drawImage(m_pictureAt, m_picture);
}

void PlotLegend::drawEntries(QPainter &painter) const
{
    painter.setFont(m_font);
    for (int column = 1; column <= EntryCount; ++column) {
        const QRectF entry = entryRect(column);
        if (entry.isEmpty())
            continue;
        const bool active = m_shown[Index(column)] && !m_switchedOff[Index(column)];
        const QRectF sample(entry.left() + Padding, entry.top(), SampleLength, entry.height());
        PaintSample(painter, sample, ChartLineStyles[Index(column)], active);
        painter.setPen(
            m_palette.color(active ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRectF text(sample.right() + SampleGap, entry.top(),
                          entry.right() - sample.right() - SampleGap, entry.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, entryText(column));
    }
}
