#include "PlotLegend.h"

#include "ChartColumns.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal Padding = 4;   // around each entry
constexpr qreal MarkerGap = 6; // between marker and name
constexpr int HiddenAlpha = 60;
} // namespace

void PlotLegend::setStyle(const QFont &font, const QPalette &palette)
{
    m_font = font;
    m_palette = palette;
    const QFontMetricsF metrics(m_font);
    qreal names = 0;
    for (const ChartColumn &column : ChartColumns)
        names = std::max(names, metrics.horizontalAdvance(column.label.toString()));
    m_width = 2 * Padding + metrics.height() + MarkerGap + names;
    m_entryHeight = metrics.height() + 2 * Padding;
}

void PlotLegend::setArea(const QRectF &area)
{
    m_area = area;
}

void PlotLegend::setShown(int column, bool shown)
{
    if (column >= 1 && column <= EntryCount)
        m_shown[static_cast<std::size_t>(column - 1)] = shown;
}

QRectF PlotLegend::entryRect(int column) const
{
    if (column < 1 || column > EntryCount || m_area.isEmpty())
        return {};
    const qreal height = m_entryHeight;
    const qreal first = m_area.center().y() - EntryCount * height / 2;
    return {m_area.left(), first + (column - 1) * height, std::min(m_width, m_area.width()),
            height};
}

int PlotLegend::entryAt(QPointF position) const
{
    for (int column = 1; column <= EntryCount; ++column) {
        if (entryRect(column).contains(position))
            return column;
    }
    return 0;
}

void PlotLegend::paint(QPainter &painter) const
{
    const QFontMetricsF metrics(m_font);
    const qreal marker = metrics.height() * 0.7;
    for (int column = 1; column <= EntryCount; ++column) {
        const QRectF entry = entryRect(column);
        if (entry.isEmpty())
            continue;
        const bool shown = m_shown[static_cast<std::size_t>(column - 1)];
        QColor colour(ChartColumns[static_cast<std::size_t>(column - 1)].colour);
        if (!shown)
            colour.setAlpha(HiddenAlpha);
        const QRectF box(entry.left() + Padding, entry.center().y() - marker / 2, marker, marker);
        painter.fillRect(box, colour);
        painter.setPen(QPen(colour.darker(150), 0));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
        QFont font = m_font;
        font.setStrikeOut(!shown);
        painter.setFont(font);
        painter.setPen(
            m_palette.color(shown ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
        const QRectF text(box.right() + MarkerGap, entry.top(),
                          entry.right() - box.right() - MarkerGap, entry.height());
        painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                         ChartColumns[static_cast<std::size_t>(column - 1)].label.toString());
    }
}
