#include "ChartAccessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int EntryCount = 4;

// A child of the chart that is no widget of its own.
class ChartPart : public QAccessibleInterface {
public:
    ChartPart(QWidget *widget, AccessibleChart *chart, QAccessibleInterface *parent)
        : m_widget(widget), m_chart(chart), m_parent(parent)
    {}

    bool isValid() const override { return !m_widget.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_parent->window(); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_parent; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    // A rectangle of the chart on the screen.
    QRect onScreen(const QRect &area) const
    {
        return area.isEmpty() ? QRect() : area.translated(m_widget->mapToGlobal(QPoint(0, 0)));
    }

    QPointer<QWidget> m_widget;
    AccessibleChart *m_chart; // valid while the widget is
    QAccessibleInterface *m_parent;
};

// A legend entry: checked while its series is drawn.
class LegendEntry : public ChartPart, public QAccessibleActionInterface {
public:
    LegendEntry(QWidget *widget, AccessibleChart *chart, QAccessibleInterface *parent, int column)
        : ChartPart(widget, chart, parent), m_column(column)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return m_chart->legendEntryText(m_column);
        case QAccessible::Description:
            return u"Reihe im Diagramm aus- oder einblenden (Taste %1)"_s.arg(m_column);
        default:
            return {};
        }
    }
    QRect rect() const override
    {
        return isValid() ? onScreen(m_chart->legendEntryRect(m_column)) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::CheckBox; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.checkable = true;
        state.checked = isValid() && m_chart->isColumnShown(m_column);
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface
                   ? static_cast<QAccessibleActionInterface *>(this)
                   : nullptr;
    }

    QStringList actionNames() const override { return {toggleAction(), pressAction()}; }
    void doAction(const QString &name) override
    {
        if (isValid() && actionNames().contains(name))
            m_chart->setColumnShown(m_column, !m_chart->isColumnShown(m_column));
    }
    QStringList keyBindingsForAction(const QString &) const override
    {
        return {QString::number(m_column)};
    }

private:
    int m_column;
};

// The overview: a scroll bar over the rows, its value the first row in view.
class Overview : public ChartPart, public QAccessibleValueInterface {
public:
    using ChartPart::ChartPart;

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name)
            return u"Übersicht der Aufzeichnung"_s;
        if (kind == QAccessible::Description && isValid())
            return u"Datensätze %1 bis %2 von %3 im Diagramm"_s.arg(m_chart->visibleRows().first)
                .arg(m_chart->visibleRows().last)
                .arg(m_chart->rowCount());
        return {};
    }
    QRect rect() const override { return isValid() ? onScreen(m_chart->overviewRect()) : QRect(); }
    QAccessible::Role role() const override { return QAccessible::ScrollBar; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || m_chart->overviewRect().isEmpty();
        return state;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ValueInterface ? static_cast<QAccessibleValueInterface *>(this)
                                                   : nullptr;
    }

    QVariant currentValue() const override { return isValid() ? m_chart->visibleRows().first : 0; }
    void setCurrentValue(const QVariant &value) override
    {
        if (!isValid())
            return;
        m_chart->setFirstVisibleRow(std::clamp(value.toInt(), 1, maximumValue().toInt()));
    }
    QVariant maximumValue() const override
    {
        if (!isValid())
            return 1;
        const auto [first, last] = m_chart->visibleRows();
        return std::max(1, m_chart->rowCount() - (last - first));
    }
    QVariant minimumValue() const override { return 1; }
    QVariant minimumStepSize() const override { return 1; }
};

// The chart, with the entries and the overview as its children, made once
// and kept as long as the chart.
class ChartWidgetAccessible : public QAccessibleWidget {
public:
    ChartWidgetAccessible(QWidget *widget, AccessibleChart *chart)
        : QAccessibleWidget(widget, QAccessible::Chart), m_chart(chart)
    {}
    ~ChartWidgetAccessible() override
    {
        for (const QAccessible::Id id : m_ids) {
            if (id != 0)
                QAccessible::deleteAccessibleInterface(id);
        }
    }

    int childCount() const override { return EntryCount + 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        QAccessible::Id &id = m_ids[static_cast<std::size_t>(index)];
        if (id == 0) {
            auto *self = const_cast<ChartWidgetAccessible *>(this);
            QAccessibleInterface *part = index < EntryCount ? static_cast<QAccessibleInterface *>(
                                             new LegendEntry(widget(), m_chart, self, index + 1))
                                                            : new Overview(widget(), m_chart, self);
            id = QAccessible::registerAccessibleInterface(part);
        }
        return QAccessible::accessibleInterface(id);
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            if (m_ids[static_cast<std::size_t>(index)] != 0
                && QAccessible::accessibleInterface(m_ids[static_cast<std::size_t>(index)])
                       == child)
                return index;
        }
        return -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int index = 0; index < childCount(); ++index) {
            QAccessibleInterface *part = child(index);
            if (!part->state().invisible && part->rect().contains(x, y))
                return part;
        }
        return nullptr;
    }

private:
    AccessibleChart *m_chart;
    mutable std::array<QAccessible::Id, EntryCount + 1> m_ids{};
};

QAccessibleInterface *ChartInterface(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *chart = dynamic_cast<AccessibleChart *>(object);
    return chart ? new ChartWidgetAccessible(static_cast<QWidget *>(object), chart) : nullptr;
}

QAccessibleInterface *ChildOfChart(QWidget *chart, int index)
{
    if (!QAccessible::isActive())
        return nullptr;
    QAccessibleInterface *widget = QAccessible::queryAccessibleInterface(chart);
    return widget ? widget->child(index) : nullptr;
}

} // namespace

void InstallChartAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(ChartInterface);
        return true;
    }();
    Q_UNUSED(installed)
}

void AnnounceColumnShown(QWidget *chart, int column)
{
    if (QAccessibleInterface *entry = ChildOfChart(chart, column - 1)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(entry, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void AnnounceViewMoved(QWidget *chart)
{
    if (QAccessibleInterface *overview = ChildOfChart(chart, EntryCount)) {
        QAccessibleValueChangeEvent event(overview, overview->valueInterface()->currentValue());
        QAccessible::updateAccessibility(&event);
    }
}
