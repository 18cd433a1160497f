#include "HelpTool.h"

#include "chart/MemoryShortage.h"

#include "WindowKeys.h"

#include "chart/ChartHelp.h"
#include "chart/TipBox.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal Padding = 10;
constexpr qreal ColumnGap = 16;

QString Title()
{
    return u"Bedienung des Diagramms"_s;
}

QFont TitleFont(const QFont &font)
{
    QFont title = font;
    title.setBold(true);
    return title;
}

qreal ActionWidth(const QFontMetricsF &metrics)
{
    qreal width = 0;
    for (const HelpEntry &entry : ChartHelpEntries())
        width = std::max(width, metrics.horizontalAdvance(entry.action));
    return width;
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt
           || key == Qt::Key_Meta || key == Qt::Key_AltGr;
}

} // namespace

HelpTool::HelpTool(QWidget *plot) : m_plot(plot)
{
    setObjectName(QStringLiteral("helpTool"));
    plot->installEventFilter(this);
    // "?" is a shifted key on most keyboards.
    AddWindowKeys(plot, {Qt::Key_F1, Qt::Key_Question, Qt::SHIFT | Qt::Key_Question}, this,
                  &HelpTool::show);
}

void HelpTool::show()
{
    if (m_shown)
        return;
    m_shown = true;
    // The next key comes to the chart, wherever the focus was.
    m_plot->setFocus(Qt::OtherFocusReason);
    m_plot->update();
    emit shownChanged(true);
}

void HelpTool::hide()
{
    if (!m_shown)
        return;
    m_shown = false;
    m_plot->update();
    emit shownChanged(false);
}

bool HelpTool::eventFilter(QObject *watched, QEvent *event)
{
    return FilterOrNoteShortage(m_plot, [&] { return filter(watched, event); });
}

bool HelpTool::filter(QObject *watched, QEvent *event)
{
    if (watched != m_plot || !m_shown)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // No key acts while the help is shown: it only closes it.
        if (!IsModifierKey(static_cast<QKeyEvent *>(event)->key())) {
            event->accept();
            return true;
        }
        return false;
    case QEvent::KeyPress:
        if (IsModifierKey(static_cast<QKeyEvent *>(event)->key()))
            return false;
        hide();
        return true;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        hide();
        return true;
    case QEvent::FocusOut:
        hide();
        return false;
    default:
        return false;
    }
}

// Centred in the area, as far as it fits; its top left stays inside.
QRectF HelpTool::boxIn(const QRectF &area) const
{
    const QFontMetricsF metrics(m_plot->font());
    qreal effectWidth = 0;
    const QList<HelpEntry> entries = ChartHelpEntries();
    for (const HelpEntry &entry : entries)
        effectWidth = std::max(effectWidth, metrics.horizontalAdvance(entry.effect));
    const qreal width =
        std::max(ActionWidth(metrics) + ColumnGap + effectWidth,
                 QFontMetricsF(TitleFont(m_plot->font())).horizontalAdvance(Title()))
        + 2 * Padding;
    const qreal height =
        (static_cast<qreal>(entries.size()) + 1.5) * metrics.lineSpacing() + 2 * Padding;
    QRectF box(QPointF(), QSizeF(width, height));
    box.moveCenter(area.center());
    box.moveTopLeft(QPointF(std::max(box.left(), area.left()), std::max(box.top(), area.top())));
    return box;
}

void HelpTool::paintLayer(QPainter &painter, PlotLayer layer) const
{
    if (layer != PlotLayer::Help || !m_shown)
        return;
    const QRectF box = boxIn(m_plot->rect());
    PaintTipBox(painter, box, m_plot->palette());
    const QFontMetricsF metrics(m_plot->font());
    const qreal line = metrics.lineSpacing();
    const qreal actionWidth = ActionWidth(metrics);
    QPointF at = box.topLeft() + QPointF(Padding, Padding);
    painter.setFont(TitleFont(m_plot->font()));
    painter.drawText(QRectF(at, QSizeF(box.width(), line)), Qt::AlignLeft | Qt::AlignVCenter,
                     Title());
    at.ry() += 1.5 * line;
    painter.setFont(m_plot->font());
    for (const HelpEntry &entry : ChartHelpEntries()) {
        painter.drawText(QRectF(at, QSizeF(actionWidth, line)), Qt::AlignLeft | Qt::AlignVCenter,
                         entry.action);
        painter.drawText(QRectF(at + QPointF(actionWidth + ColumnGap, 0),
                                QSizeF(box.right() - at.x() - actionWidth - ColumnGap, line)),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.effect);
        at.ry() += line;
    }
}
