#include "HelpOverlay.h"

#include "ChartHelp.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal Padding = 10;
constexpr qreal ColumnGap = 16;
const QString title = u"Bedienung des Diagramms"_s;
} // namespace

// Over everything else of the chart.
HelpOverlay::HelpOverlay(QGraphicsItem *parent) : TipBoxItem(parent, 1100)
{}

void HelpOverlay::setStyle(const QFont &font, const QPalette &palette)
{
    m_titleFont = font;
    m_titleFont.setBold(true);
    TipBoxItem::setStyle(font, palette);
}

void HelpOverlay::showIn(const QRectF &area)
{
    const QFontMetricsF metrics(font());
    m_actionWidth = 0;
    qreal effectWidth = 0;
    const QList<HelpEntry> entries = ChartHelpEntries();
    for (const HelpEntry &entry : entries) {
        m_actionWidth = std::max(m_actionWidth, metrics.horizontalAdvance(entry.action));
        effectWidth = std::max(effectWidth, metrics.horizontalAdvance(entry.effect));
    }
    const qreal width = std::max(m_actionWidth + ColumnGap + effectWidth,
                                 QFontMetricsF(m_titleFont).horizontalAdvance(title))
                        + 2 * Padding;
    const qreal height =
        (static_cast<qreal>(entries.size()) + 1.5) * metrics.lineSpacing() + 2 * Padding;
    QRectF box(QPointF(), QSizeF(width, height));
    box.moveCenter(area.center());
    // Its top left stays inside the area when it is larger.
    box.moveTopLeft(QPointF(std::max(box.left(), area.left()), std::max(box.top(), area.top())));
    prepareGeometryChange();
    m_box = box;
    show();
    update();
}

QRectF HelpOverlay::boundingRect() const
{
    return m_box.adjusted(-1, -1, 1, 1);
}

void HelpOverlay::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    paintBox(painter, m_box);
    const qreal line = QFontMetricsF(font()).lineSpacing();
    QPointF at = m_box.topLeft() + QPointF(Padding, Padding);
    painter->setFont(m_titleFont);
    painter->drawText(QRectF(at, QSizeF(m_box.width(), line)), Qt::AlignLeft | Qt::AlignVCenter,
                      title);
    at.ry() += 1.5 * line;
    painter->setFont(font());
    for (const HelpEntry &entry : ChartHelpEntries()) {
        painter->drawText(QRectF(at, QSizeF(m_actionWidth, line)), Qt::AlignLeft | Qt::AlignVCenter,
                          entry.action);
        painter->drawText(QRectF(at + QPointF(m_actionWidth + ColumnGap, 0),
                                 QSizeF(m_box.right() - at.x() - m_actionWidth - ColumnGap, line)),
                          Qt::AlignLeft | Qt::AlignVCenter, entry.effect);
        at.ry() += line;
    }
}
