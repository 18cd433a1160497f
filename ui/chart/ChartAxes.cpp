#include "ChartAxes.h"

#include "ChartColumns.h"
#include "ChartGrid.h"
#include "NumberText.h"
#include "TimeTicks.h"

#include <QChart>
#include <QFontMetrics>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal RoomStep = 8; // pixels

// "Z, x in m/s²": the columns that share the scale, and their unit.
QString ScaleTitle(int scale)
{
    QStringList names;
    QString unit;
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        if (ChartAxes::ScaleOf(column) != scale)
            continue;
        const ChartColumn &design = ChartColumns[static_cast<std::size_t>(column - 1)];
        names.append(design.label.toString());
        unit = design.unit.toString();
    }
    return names.join(u", "_s) + u" in "_s + unit;
}

QValueAxis *HiddenAxis(QChart *chart, Qt::Alignment alignment)
{
    auto *axis = new QValueAxis;
    chart->addAxis(axis, alignment);
    axis->setVisible(false);
    return axis;
}

// The look of the chart theme's axes, taken from an axis it styled.
ChartAxesItem::Style ThemeStyle(const QValueAxis &axis)
{
    return {axis.labelsFont(), axis.titleFont(), axis.labelsBrush().color(), axis.linePenColor(),
            axis.gridLinePen()};
}

qreal InSteps(qreal room)
{
    return room > 0 ? std::ceil(room / RoomStep) * RoomStep : 0;
}

} // namespace

ChartAxes::ChartAxes(QChart *chart) : m_chart(chart), m_time(HiddenAxis(chart, Qt::AlignBottom))
{
    for (int scale = 0; scale < ScaleCount; ++scale) {
        m_values[static_cast<std::size_t>(scale)] =
            HiddenAxis(chart, scale == 0 ? Qt::AlignLeft : Qt::AlignRight);
        m_scales[static_cast<std::size_t>(scale)] = {0, 1, 1, 0};
        m_titles[static_cast<std::size_t>(scale)] = ScaleTitle(scale);
    }
    m_item = new ChartAxesItem(chart, ThemeStyle(*m_time));
    ChartAxesItem::Picture time;
    time.shown = true;
    m_item->setAxis(ChartAxesItem::Time, time);
}

int ChartAxes::ScaleOf(int column)
{
    return ChartColumns[static_cast<std::size_t>(column - 1)].scale;
}

void ChartAxes::attach(QLineSeries *series, int column)
{
    series->attachAxis(m_time);
    series->attachAxis(valueAxis(ScaleOf(column)));
}

// The acceleration axis on the left; V and h on the right, the first shown
// one next to the plot.
ChartAxesItem::Axis ChartAxes::slotOf(int scale) const
{
    if (scale == 0)
        return ChartAxesItem::LeftValue;
    return scale == 2 && m_shown[1] ? ChartAxesItem::OuterRightValue : ChartAxesItem::RightValue;
}

QStringList ChartAxes::valueLabels(int scale) const
{
    if (!isValueAxisShown(scale))
        return {};
    return m_item->axis(slotOf(scale)).labels;
}

void ChartAxes::setValueScale(int scale, const ValueScale &value, bool shown, QStringView separator)
{
    const auto index = static_cast<std::size_t>(scale);
    if (m_scales[index] == value && m_shown[index] == shown && m_separator == separator)
        return;
    m_scales[index] = value;
    const bool movesOthers = m_shown[index] != shown;
    m_shown[index] = shown;
    m_separator = separator.toString();
    valueAxis(scale)->setRange(value.low, value.high);
    if (!movesOthers) {
        if (shown)
            showValueAxis(scale);
        return;
    }
    // Showing or hiding one right axis moves the other.
    for (const ChartAxesItem::Axis axis :
         {ChartAxesItem::LeftValue, ChartAxesItem::RightValue, ChartAxesItem::OuterRightValue})
        m_item->setAxis(axis, {});
    for (int each = 0; each < ScaleCount; ++each) {
        if (m_shown[static_cast<std::size_t>(each)])
            showValueAxis(each);
    }
}

void ChartAxes::showValueAxis(int scale)
{
    const auto index = static_cast<std::size_t>(scale);
    const ValueScale &value = m_scales[index];
    ChartAxesItem::Picture picture;
    picture.shown = true;
    picture.min = value.low;
    picture.max = value.high;
    picture.ticks = ValueTicks(value);
    for (const double tick : picture.ticks)
        picture.labels.append(FixedText(tick, value.decimals, m_separator));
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
    m_item->setAxis(slotOf(scale), std::move(picture));
}

void ChartAxes::setValueTitlesShown(bool shown)
{
    if (m_titlesShown == shown)
        return;
    m_titlesShown = shown;
    for (int scale = 0; scale < ScaleCount; ++scale) {
        if (m_shown[static_cast<std::size_t>(scale)])
            showValueAxis(scale);
    }
}

void ChartAxes::fitTime(const ChartGrid &grid, RowRange rows, AxisSpan span, int pixelWidth,
                        const RowFormat &format)
{
    if (m_time->min() != span.min || m_time->max() != span.max)
        m_time->setRange(span.min, span.max);
    const QFontMetrics metrics(m_time->labelsFont());
    ChartAxesItem::Picture picture;
    picture.shown = true;
    picture.min = span.min;
    picture.max = span.max;
    if (format.hasTimes() && rows.first <= rows.last) {
        const double first = format.timeOf(span.min);
        const double last = format.timeOf(span.max);
        // The widest text of a first guess tells how many fit.
        const auto maxTicks = [&](const TimeScale &guess) {
            const QString widest = TimeText(last, format.timeFormat, guess.decimals,
                                            format.separator, format.withHours);
            const int spacing =
                std::max(MinLabelSpacing, metrics.horizontalAdvance(widest) + LabelGap);
            return std::max(1, pixelWidth / spacing);
        };
        TimeScale scale = NiceTimeScale(first, last, 8, format.timeFormat);
        scale = NiceTimeScale(first, last, maxTicks(scale), format.timeFormat);
        scale = NiceTimeScale(first, last, maxTicks(scale), format.timeFormat);
        for (const double tick : scale.ticks) {
            picture.labels.append(TimeText(tick, format.timeFormat, scale.decimals,
                                           format.separator, format.withHours));
            picture.ticks.push_back(tick / format.sampleInterval);
        }
        picture.title = format.timeFormat == TimeFormat::Seconds ? u"Zeit in s"_s
                        : format.withHours                       ? u"Zeit in h:min:s"_s
                                                                 : u"Zeit in min:s"_s;
    } else {
        int widest = 0;
        if (rows.first <= rows.last) {
            for (const int row : {rows.first, rows.first + (rows.last - rows.first) / 2, rows.last})
                widest = std::max(widest, metrics.horizontalAdvance(grid.rowLabel(row)));
        }
        const TimeTicks ticks = TimeTickRows(rows.first, rows.last, pixelWidth, widest);
        for (const int row : ticks.rows) {
            picture.labels.append(grid.rowLabel(row));
            picture.ticks.push_back(row);
        }
    }
    const ChartAxesItem::Picture &shown = m_item->axis(ChartAxesItem::Time);
    if (picture.labels == shown.labels && picture.ticks == shown.ticks && picture.min == shown.min
        && picture.max == shown.max && picture.title == shown.title)
        return;
    m_item->setAxis(ChartAxesItem::Time, std::move(picture));
}

QMarginsF ChartAxes::room() const
{
    using Axis = ChartAxesItem::Axis;
    return {InSteps(m_item->extent(Axis::LeftValue)), 0,
            InSteps(m_item->extent(Axis::RightValue) + m_item->extent(Axis::OuterRightValue)),
            InSteps(m_item->extent(Axis::Time))};
}

int ChartAxes::scaleAt(QPointF point) const
{
    for (int scale = 0; scale < ScaleCount; ++scale) {
        if (isValueAxisShown(scale) && m_item->axisRect(slotOf(scale)).contains(point))
            return scale;
    }
    return -1;
}
