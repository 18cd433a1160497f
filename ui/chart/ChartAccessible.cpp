#include "ChartAccessible.h"

#include "DataChart.h"
#include "OverviewStrip.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QChart>
#include <QChartView>
#include <QFontMetricsF>
#include <QLegend>
#include <QPointer>

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int EntryCount = DataChart::ColumnCount;

// A rectangle of the chart item on the screen.
QRect OnScreen(const DataChart &chart, const QRectF &area)
{
    const QChartView *view = chart.chartView();
    const QRectF inViewport =
        view->viewportTransform().mapRect(chart.chartItem()->mapRectToScene(area));
    return QRect(view->viewport()->mapToGlobal(inViewport.topLeft().toPoint()),
                 inViewport.size().toSize());
}

// A child of the chart that is no widget of its own.
class ChartPart : public QAccessibleInterface {
public:
    ChartPart(DataChart *chart, QAccessibleInterface *parent) : m_chart(chart), m_parent(parent) {}

    bool isValid() const override { return !m_chart.isNull(); }
    QObject *object() const override { return nullptr; }
    QWindow *window() const override { return m_parent->window(); }
    QAccessibleInterface *childAt(int, int) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return m_parent; }
    QAccessibleInterface *child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface *) const override { return -1; }
    void setText(QAccessible::Text, const QString &) override {}

protected:
    QPointer<DataChart> m_chart;
    QAccessibleInterface *m_parent;
};

// A legend entry: checked while its series is drawn.
class LegendEntry : public ChartPart, public QAccessibleActionInterface {
public:
    LegendEntry(DataChart *chart, QAccessibleInterface *parent, int column)
        : ChartPart(chart, parent), m_column(column)
    {}

    QString text(QAccessible::Text kind) const override
    {
        if (!isValid())
            return {};
        switch (kind) {
        case QAccessible::Name:
            return m_chart->columnLabel(m_column);
        case QAccessible::Description:
            return u"Reihe im Diagramm zeigen oder ausblenden (Taste %1)"_s.arg(m_column);
        default:
            return {};
        }
    }
    QRect rect() const override
    {
        return isValid() ? OnScreen(*m_chart, m_chart->legendEntryRect(m_column)) : QRect();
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
    QRect rect() const override
    {
        return isValid() ? OnScreen(*m_chart, m_chart->overview()->area()) : QRect();
    }
    QAccessible::Role role() const override { return QAccessible::ScrollBar; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !isValid() || m_chart->overview()->area().isEmpty();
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
        const auto [first, last] = m_chart->visibleRows();
        const int start = std::clamp(value.toInt(), 1, maximumValue().toInt());
        m_chart->setVisibleRows(start, start + (last - first));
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

// The view: a chart, with the entries and the overview as its children,
// made once and kept as long as the view.
class ChartViewAccessible : public QAccessibleWidget {
public:
    ChartViewAccessible(QChartView *view, DataChart *chart)
        : QAccessibleWidget(view, QAccessible::Chart), m_chart(chart)
    {}
    ~ChartViewAccessible() override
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
            auto *self = const_cast<ChartViewAccessible *>(this);
            QAccessibleInterface *part =
                index < EntryCount
                    ? static_cast<QAccessibleInterface *>(new LegendEntry(m_chart, self, index + 1))
                    : new Overview(m_chart, self);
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
    DataChart *m_chart;
    mutable std::array<QAccessible::Id, EntryCount + 1> m_ids{};
};

QAccessibleInterface *ChartInterface(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == u"DataChart"_s)
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Grouping);
    // The view a DataChart makes for itself.
    if (className == u"QtCharts::QChartView"_s || className == u"QChartView"_s) {
        auto *chart = qobject_cast<DataChart *>(object->parent());
        if (chart && chart->chartView() == object)
            return new ChartViewAccessible(static_cast<QChartView *>(object), chart);
    }
    return nullptr;
}

QAccessibleInterface *ChildOfView(QChartView *view, int index)
{
    if (!QAccessible::isActive())
        return nullptr;
    QAccessibleInterface *chart = QAccessible::queryAccessibleInterface(view);
    return chart ? chart->child(index) : nullptr;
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

void AnnounceColumnShown(QChartView *view, int column)
{
    if (QAccessibleInterface *entry = ChildOfView(view, column - 1)) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(entry, changed);
        QAccessible::updateAccessibility(&event);
    }
}

void AnnounceViewMoved(QChartView *view)
{
    if (QAccessibleInterface *overview = ChildOfView(view, EntryCount)) {
        QAccessibleValueChangeEvent event(overview, overview->valueInterface()->currentValue());
        QAccessible::updateAccessibility(&event);
    }
}
