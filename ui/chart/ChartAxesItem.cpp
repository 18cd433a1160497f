#include "ChartAxesItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <utility>

namespace {
constexpr qreal TickLength = 5;
constexpr qreal LabelGap = 3; // between tick and text
constexpr qreal TitleGap = 4; // between texts and title
} // namespace

ChartAxesItem::ChartAxesItem(QGraphicsItem *parent, const Style &style)
    : QGraphicsItem(parent), m_style(style)
{
    // Over the plot's background, under the lines (4).
    setZValue(2);
    setAcceptedMouseButtons(Qt::NoButton);
}

void ChartAxesItem::setPlotArea(const QRectF &area)
{
    if (area == m_plot)
        return;
    prepareGeometryChange();
    m_plot = area;
}

namespace {

QStaticText Prepared(const QString &text, const QFont &font)
{
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.prepare(QTransform(), font);
    return prepared;
}

} // namespace

void ChartAxesItem::setAxis(Axis axis, Picture picture)
{
    prepareGeometryChange();
    m_axes[axis] = std::move(picture);
    Texts &texts = m_texts[axis];
    texts.labels.clear();
    texts.widest = 0;
    for (const QString &label : m_axes[axis].labels) {
        texts.labels.push_back(Prepared(label, m_style.labelFont));
        texts.widest = std::max(texts.widest, texts.labels.back().size().width());
    }
    texts.title = Prepared(m_axes[axis].title, m_style.titleFont);
    update();
}

qreal ChartAxesItem::extent(Axis axis) const
{
    const Picture &picture = m_axes[axis];
    if (!picture.shown)
        return 0;
    const qreal title =
        picture.title.isEmpty() ? 0 : TitleGap + QFontMetricsF(m_style.titleFont).height();
    if (axis == Time)
        return TickLength + LabelGap + QFontMetricsF(m_style.labelFont).height() + title;
    return TickLength + LabelGap + m_texts[axis].widest + title;
}

QRectF ChartAxesItem::axisRect(Axis axis) const
{
    if (!m_axes[axis].shown)
        return {};
    switch (axis) {
    case Time:
        return {m_plot.left(), m_plot.bottom(), m_plot.width(), extent(Time)};
    case LeftValue:
        return {m_plot.left() - extent(LeftValue), m_plot.top(), extent(LeftValue),
                m_plot.height()};
    case RightValue:
        return {m_plot.right(), m_plot.top(), extent(RightValue), m_plot.height()};
    case OuterRightValue:
        return {m_plot.right() + extent(RightValue), m_plot.top(), extent(OuterRightValue),
                m_plot.height()};
    default:
        return {};
    }
}

QRectF ChartAxesItem::boundingRect() const
{
    QRectF rect = m_plot;
    for (int axis = 0; axis < AxisCount; ++axis)
        rect = rect.united(axisRect(static_cast<Axis>(axis)));
    // Texts at the ends of an axis reach half a text past it.
    return rect.adjusted(-40, -12, 40, 12);
}

void ChartAxesItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!(m_plot.width() > 0) || !(m_plot.height() > 0))
        return;
    painter->setRenderHint(QPainter::Antialiasing, false);
    // The grid first: the time axis's, and the first shown value axis's;
    // lines in one call per pen (benchmark Show).
    std::vector<QLineF> grid;
    const Picture &time = m_axes[Time];
    if (time.shown && time.max > time.min) {
        for (const double tick : time.ticks) {
            const qreal x =
                m_plot.left() + (tick - time.min) / (time.max - time.min) * m_plot.width();
            if (x >= m_plot.left() && x <= m_plot.right())
                grid.emplace_back(QPointF(x, m_plot.top()), QPointF(x, m_plot.bottom()));
        }
    }
    for (const Axis axis : {LeftValue, RightValue, OuterRightValue}) {
        const Picture &value = m_axes[axis];
        if (!value.shown || !(value.max > value.min))
            continue;
        for (const double tick : value.ticks) {
            const qreal y =
                m_plot.bottom() - (tick - value.min) / (value.max - value.min) * m_plot.height();
            if (y >= m_plot.top() && y <= m_plot.bottom())
                grid.emplace_back(QPointF(m_plot.left(), y), QPointF(m_plot.right(), y));
        }
        break;
    }
    painter->setPen(m_style.gridPen);
    painter->drawLines(grid.data(), static_cast<int>(grid.size()));
    painter->setFont(m_style.labelFont);
    paintTimeAxis(painter);
    for (const Axis axis : {LeftValue, RightValue, OuterRightValue})
        paintValueAxis(painter, axis);
}

void ChartAxesItem::paintTimeAxis(QPainter *painter) const
{
    const Picture &time = m_axes[Time];
    const Texts &texts = m_texts[Time];
    if (!time.shown)
        return;
    const qreal bottom = m_plot.bottom();
    std::vector<QLineF> lines{{QPointF(m_plot.left(), bottom), QPointF(m_plot.right(), bottom)}};
    const qreal span = time.max - time.min;
    const qreal textTop = bottom + TickLength + LabelGap;
    painter->setPen(m_style.labelColour);
    for (std::size_t i = 0; span > 0 && i < texts.labels.size(); ++i) {
        const qreal x = m_plot.left() + (time.ticks[i] - time.min) / span * m_plot.width();
        if (x < m_plot.left() - 0.5 || x > m_plot.right() + 0.5)
            continue;
        lines.emplace_back(QPointF(x, bottom), QPointF(x, bottom + TickLength));
        painter->drawStaticText(QPointF(x - texts.labels[i].size().width() / 2, textTop),
                                texts.labels[i]);
    }
    if (!time.title.isEmpty()) {
        const qreal top = textTop + QFontMetricsF(m_style.labelFont).height() + TitleGap;
        painter->setFont(m_style.titleFont);
        painter->drawStaticText(QPointF(m_plot.center().x() - texts.title.size().width() / 2, top),
                                texts.title);
        painter->setFont(m_style.labelFont);
    }
    painter->setPen(QPen(time.line.isValid() ? time.line : m_style.lineColour, 0));
    painter->drawLines(lines.data(), static_cast<int>(lines.size()));
}

void ChartAxesItem::paintValueAxis(QPainter *painter, Axis axis) const
{
    const Picture &value = m_axes[axis];
    const Texts &texts = m_texts[axis];
    if (!value.shown)
        return;
    const QRectF rect = axisRect(axis);
    const bool left = axis == LeftValue;
    // The axis line on the side of the plot, ticks and texts outwards.
    const qreal x = left ? rect.right() : rect.left();
    const qreal outwards = left ? -1 : 1;
    std::vector<QLineF> lines{{QPointF(x, m_plot.top()), QPointF(x, m_plot.bottom())}};
    const qreal span = value.max - value.min;
    painter->setPen(m_style.labelColour);
    for (std::size_t i = 0; span > 0 && i < texts.labels.size(); ++i) {
        const qreal y = m_plot.bottom() - (value.ticks[i] - value.min) / span * m_plot.height();
        if (y < m_plot.top() - 0.5 || y > m_plot.bottom() + 0.5)
            continue;
        lines.emplace_back(QPointF(x, y), QPointF(x + outwards * TickLength, y));
        const QSizeF size = texts.labels[i].size();
        // Right-aligned left of the plot, left-aligned right of it.
        const qreal textLeft =
            left ? x - TickLength - LabelGap - size.width() : x + TickLength + LabelGap;
        painter->drawStaticText(QPointF(textLeft, y - size.height() / 2), texts.labels[i]);
    }
    painter->setPen(QPen(value.line.isValid() ? value.line : m_style.lineColour, 0));
    painter->drawLines(lines.data(), static_cast<int>(lines.size()));
    if (value.title.isEmpty())
        return;
    // Read from bottom to top, beyond the texts.
    const QSizeF title = texts.title.size();
    const qreal centreX =
        left ? rect.left() + title.height() / 2 : rect.right() - title.height() / 2;
    painter->save();
    painter->setFont(m_style.titleFont);
    painter->setPen(m_style.labelColour);
    painter->translate(centreX, m_plot.center().y());
    painter->rotate(-90);
    painter->drawStaticText(QPointF(-title.width() / 2, -title.height() / 2), texts.title);
    painter->restore();
}
