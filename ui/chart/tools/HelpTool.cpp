#include "HelpTool.h"

#include "chart/MemoryShortage.h"

#include "WindowKeys.h"

#include "chart/ChartHelp.h"
#include "chart/TipBox.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QPainter>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal Padding = 10;
constexpr qreal ColumnGap = 16;
constexpr int NoteLines = 2; // under a list that scrolls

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
    m_first = 0;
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
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (IsModifierKey(key))
            return false;
        const int page = std::max(1, layoutIn(m_plot->rect()).count - 1);
        const int lines = key == Qt::Key_Up         ? -1
                          : key == Qt::Key_Down     ? 1
                          : key == Qt::Key_PageUp   ? -page
                          : key == Qt::Key_PageDown ? page
                                                    : 0;
        if (lines == 0 || !scrollBy(lines))
            hide();
        return true;
    }
    case QEvent::Wheel: {
        const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
        return delta != 0 && scrollBy(delta > 0 ? -3 : 3);
    }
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

QRectF HelpTool::box() const
{
    return layoutIn(m_plot->rect()).box;
}

bool HelpTool::scrollBy(int lines)
{
    const Layout layout = layoutIn(m_plot->rect());
    if (!layout.scrolls)
        return false;
    const int entries = static_cast<int>(ChartHelpEntries().size());
    const int first = std::clamp(m_first + lines, 0, entries - layout.count);
    if (first != m_first) {
        m_first = first;
        m_plot->update(layout.box.toAlignedRect());
    }
    return true;
}

QStringList HelpTool::scrollNote(const Layout &layout) const
{
    return {u"Einträge %1–%2 von %3 · ↑ ↓, Bild ↑ ↓, Mausrad: blättern"_s.arg(layout.first + 1)
                .arg(layout.first + layout.count)
                .arg(ChartHelpEntries().size()),
            u"Jede andere Taste oder ein Klick schließt die Hilfe."_s};
}

// Centred in the area, as far as it fits; its top left stays inside. Too
// low for every entry, it shows as many as fit above the note on scrolling.
HelpTool::Layout HelpTool::layoutIn(const QRectF &area) const
{
    const QFontMetricsF metrics(m_plot->font());
    const qreal line = metrics.lineSpacing();
    const auto entries = static_cast<int>(ChartHelpEntries().size());
    qreal effectWidth = 0;
    for (const HelpEntry &entry : ChartHelpEntries())
        effectWidth = std::max(effectWidth, metrics.horizontalAdvance(entry.effect));
    Layout layout;
    layout.stacked = ActionWidth(metrics) + ColumnGap + effectWidth + 2 * Padding > area.width();
    qreal width = layout.stacked ? std::max(ActionWidth(metrics), ColumnGap + effectWidth)
                                 : ActionWidth(metrics) + ColumnGap + effectWidth;
    width = std::max(width, QFontMetricsF(TitleFont(m_plot->font())).horizontalAdvance(Title()));
    const int linesPerEntry = layout.stacked ? 2 : 1;
    layout.count = entries;
    const qreal fixed = 1.5 * line + 2 * Padding; // title and padding
    if (fixed + entries * linesPerEntry * line > area.height()) {
        layout.scrolls = true;
        layout.count = std::clamp(
            static_cast<int>((area.height() - fixed - NoteLines * line) / (linesPerEntry * line)),
            1, entries);
        layout.first = std::clamp(m_first, 0, entries - layout.count);
        for (const QString &note : scrollNote(layout))
            width = std::max(width, metrics.horizontalAdvance(note));
    }
    const qreal lines = layout.count * linesPerEntry + (layout.scrolls ? NoteLines : 0);
    QRectF box(QPointF(), QSizeF(width + 2 * Padding, fixed + lines * line));
    box.moveCenter(area.center());
    box.moveTopLeft(QPointF(std::max(box.left(), area.left()), std::max(box.top(), area.top())));
    layout.box = box;
    return layout;
}

void HelpTool::paintLayer(QPainter &painter, PlotLayer layer) const
{
    if (layer != PlotLayer::Help || !m_shown)
        return;
    const Layout layout = layoutIn(m_plot->rect());
    const QRectF &box = layout.box;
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
    const QList<HelpEntry> entries = ChartHelpEntries();
    for (int i = layout.first; i < layout.first + layout.count; ++i) {
        const HelpEntry &entry = entries[i];
        painter.drawText(QRectF(at, QSizeF(actionWidth, line)), Qt::AlignLeft | Qt::AlignVCenter,
                         entry.action);
        const QPointF effect = layout.stacked ? at + QPointF(ColumnGap, line)
                                              : at + QPointF(actionWidth + ColumnGap, 0);
        painter.drawText(QRectF(effect, QSizeF(box.right() - effect.x(), line)),
                         Qt::AlignLeft | Qt::AlignVCenter, entry.effect);
        at.ry() += layout.stacked ? 2 * line : line;
    }
    if (!layout.scrolls)
        return;
    for (const QString &note : scrollNote(layout)) {
        painter.drawText(QRectF(at, QSizeF(box.right() - at.x(), line)),
                         Qt::AlignLeft | Qt::AlignVCenter, note);
        at.ry() += line;
    }
}
