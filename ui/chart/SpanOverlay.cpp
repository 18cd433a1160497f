#include "SpanOverlay.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {
constexpr qreal Padding = 5;
constexpr qreal ColumnGap = 12;
constexpr qreal CornerGap = 8; // from the plot's edges
} // namespace

SpanOverlay::SpanOverlay(QGraphicsItem *parent) : QGraphicsItem(parent)
{
    // Over the lines, under the readout (1000).
    setZValue(900);
    setAcceptedMouseButtons(Qt::NoButton);
    hide();
}

void SpanOverlay::setStyle(const QFont &font, const QPalette &palette)
{
    m_font = font;
    m_palette = palette;
    update();
}

QSizeF SpanOverlay::tableSize() const
{
    const QFontMetricsF metrics(m_font);
    qreal width = 0;
    for (const qreal column : m_columnWidths)
        width += column + ColumnGap;
    width = std::max({width - ColumnGap, metrics.horizontalAdvance(m_table.heading),
                      metrics.horizontalAdvance(m_table.note)});
    const auto lines =
        static_cast<qreal>(1 + 1 + m_table.rows.size() + (m_table.note.isEmpty() ? 0 : 1));
    return {width + 2 * Padding, lines * metrics.lineSpacing() + 2 * Padding};
}

void SpanOverlay::showSpan(const QRectF &plotArea, qreal left, qreal right, const SpanTable &table)
{
    prepareGeometryChange();
    m_plot = plotArea;
    m_left = left;
    m_right = right;
    m_table = table;
    const QFontMetricsF metrics(m_font);
    m_columnWidths.assign(static_cast<std::size_t>(m_table.header.size()), 0);
    for (qsizetype i = 0; i < m_table.header.size(); ++i)
        m_columnWidths[static_cast<std::size_t>(i)] = metrics.horizontalAdvance(m_table.header[i]);
    for (const QStringList &row : m_table.rows) {
        for (qsizetype i = 0; i < row.size() && i < m_table.header.size(); ++i) {
            qreal &width = m_columnWidths[static_cast<std::size_t>(i)];
            width = std::max(width, metrics.horizontalAdvance(row[i]));
        }
    }
    const QSizeF size = tableSize();
    // In the top corner farther from the span, so that the span stays seen.
    const bool spanOnLeft = (left + right) / 2 < plotArea.center().x();
    const qreal x =
        spanOnLeft ? plotArea.right() - CornerGap - size.width() : plotArea.left() + CornerGap;
    m_box = QRectF(QPointF(std::max(x, plotArea.left()), plotArea.top() + CornerGap), size);
    show();
    update();
}

QRectF SpanOverlay::boundingRect() const
{
    return m_plot.united(m_box).adjusted(-1, -1, 1, 1);
}

void SpanOverlay::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    painter->setRenderHint(QPainter::Antialiasing, false);
    const QColor highlight = m_palette.color(QPalette::Highlight);
    const qreal left = std::clamp(m_left, m_plot.left(), m_plot.right());
    const qreal right = std::clamp(m_right, m_plot.left(), m_plot.right());
    if (right > left || (m_left >= m_plot.left() && m_left <= m_plot.right())) {
        QColor tint = highlight;
        tint.setAlpha(40);
        painter->fillRect(QRectF(QPointF(left, m_plot.top()), QPointF(right, m_plot.bottom())),
                          tint);
        painter->setPen(QPen(highlight, 0));
        for (const qreal edge : {m_left, m_right}) {
            if (edge >= m_plot.left() && edge <= m_plot.right())
                painter->drawLine(QPointF(edge, m_plot.top()), QPointF(edge, m_plot.bottom()));
        }
    }

    // The table, styled like a tool tip.
    painter->setPen(QPen(m_palette.color(QPalette::ToolTipText), 0));
    QColor base = m_palette.color(QPalette::ToolTipBase);
    base.setAlpha(235);
    painter->setBrush(base);
    painter->drawRect(m_box);
    painter->setFont(m_font);
    const QFontMetricsF metrics(m_font);
    const qreal line = metrics.lineSpacing();
    QPointF at = m_box.topLeft() + QPointF(Padding, Padding);
    const auto drawRow = [&](const QStringList &cells) {
        qreal x = at.x();
        for (qsizetype i = 0; i < cells.size() && i < qsizetype(m_columnWidths.size()); ++i) {
            const qreal width = m_columnWidths[static_cast<std::size_t>(i)];
            // Names to the left, figures to the right.
            const Qt::Alignment alignment = i == 0 ? Qt::AlignLeft : Qt::AlignRight;
            painter->drawText(QRectF(x, at.y(), width, line), alignment | Qt::AlignVCenter,
                              cells[i]);
            x += width + ColumnGap;
        }
        at.ry() += line;
    };
    painter->drawText(QRectF(at, QSizeF(m_box.width(), line)), Qt::AlignLeft | Qt::AlignVCenter,
                      m_table.heading);
    at.ry() += line;
    drawRow(m_table.header);
    for (const QStringList &row : m_table.rows)
        drawRow(row);
    if (!m_table.note.isEmpty())
        painter->drawText(QRectF(at, QSizeF(m_box.width(), line)), Qt::AlignLeft | Qt::AlignVCenter,
                          m_table.note);
}
