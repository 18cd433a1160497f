#include "DataChart.h"

#include "ChartColumns.h"
#include "ChartInteraction.h"
#include "Decimation.h"
#include "PlotLines.h"
#include "TimeTicks.h"
#include "ValueScale.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLegend>
#include <QLineSeries>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

namespace {

constexpr int DesignRowCount = 512;
// Used until the chart has been shown and laid out.
constexpr int FallbackPlotWidth = 1024;
constexpr int FallbackPlotHeight = 600;

// A whole number from 10 to 90 without meaning: a gentle wave looks calm and
// costs little to draw at start (StartupForm1), where a zigzag over the whole
// height would fill the plot with steep lines.
double PlaceholderValue(int row)
{
    return std::round(50 + 40 * std::sin(row * (2 * std::numbers::pi / 128)));
}

} // namespace

DataChart::DataChart(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Diagramm"));
    setAccessibleDescription(QStringLiteral("Verlauf der Messreihen Z, x, V und h über der Zeit"));
    createView();
    createAxes();
    createSeries();
    rebuildAfterLayout();
    connect(&m_visible, &VisibleRange::changed, this, &DataChart::rebuild);
    m_interaction = std::make_unique<ChartInteraction>(m_view, m_visible, m_grid);
    fillDesignGrid();
    rebuild();
}

DataChart::~DataChart() = default;

void DataChart::createView()
{
    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    // The theme's background is a gradient from white to white: one colour
    // looks the same and paints faster (Show and Zoom at 8190 records).
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setLocalizeNumbers(true);
    m_chart->legend()->setVisible(true);
    m_chart->legend()->setAlignment(Qt::AlignRight);

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setAccessibleName(QStringLiteral("Diagramm"));
    m_view->setRenderHint(QPainter::Antialiasing, false);
    // The window takes dropped files; the view would otherwise swallow them.
    m_view->setAcceptDrops(false);
    setFocusProxy(m_view);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The scene polishes its items at the first paint at the latest, and the
    // legend's show event then has the chart lay out its axes a second time.
    // Polished now, while the chart is empty, that costs nothing (StartupForm1).
    QCoreApplication::sendPostedEvents(m_view->scene(), QEvent::MetaCall);
}

void DataChart::createAxes()
{
    m_timeAxis = new QCategoryAxis;
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_valueAxis = new QValueAxis;
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);
}

// The series give the legend and the axes; their lines are drawn by m_lines.
void DataChart::createSeries()
{
    QList<QPen> pens;
    for (int column = 0; column < ColumnCount; ++column) {
        const ChartColumn &design = ChartColumns[static_cast<std::size_t>(column)];
        auto *line = new QLineSeries;
        line->setName(design.label.toString());
        m_chart->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        // Thin lines without antialiasing paint fast (Show at 8190 records).
        QPen pen{QColor(design.colour)};
        pen.setWidth(1);
        line->setPen(pen);
        pens.append(pen);
        m_series[static_cast<std::size_t>(column)] = line;
    }
    m_lines = new PlotLines(m_chart, pens);
}

// The reduction depends on the plot's size in pixels, so the lines are
// rebuilt once the layout has settled, for the size it has come to; they
// move with the plot at once, as series would.
void DataChart::rebuildAfterLayout()
{
    connect(m_chart, &QChart::plotAreaChanged, this, [this](const QRectF &plot) {
        m_lines->setPlotArea(plot);
        if (m_rebuildQueued)
            return;
        m_rebuildQueued = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_rebuildQueued = false;
                const QRectF area = shownPlotArea();
                if (static_cast<int>(area.width()) != m_builtWidth
                    || static_cast<int>(area.height()) != m_builtHeight)
                    rebuild();
            },
            Qt::QueuedConnection);
    });
}

void DataChart::fillDesignGrid()
{
    setRowCount(DesignRowCount);
    char label[8] = {'Z'};
    for (int row = 1; row <= DesignRowCount; ++row) {
        selectRow(row);
        selectColumn(1);
        const char *end = std::to_chars(label + 1, label + sizeof label, row).ptr;
        setRowLabel(QUtf8StringView(label, end - label));
        setCellValue(PlaceholderValue(row));
    }
}

void DataChart::setRowCount(int rows)
{
    m_grid.setRowCount(rows);
    m_visible.setRowCount(m_grid.rowCount());
}

void DataChart::redraw()
{
    rebuild();
}

QString DataChart::columnLabel(int column) const
{
    if (column < 1 || column > ColumnCount)
        return {};
    return ChartColumns[static_cast<std::size_t>(column - 1)].label.toString();
}

QLineSeries *DataChart::series(int column) const
{
    if (column < 1 || column > ColumnCount)
        return nullptr;
    return m_series[static_cast<std::size_t>(column - 1)];
}

QList<QPointF> DataChart::drawnPoints(int column) const
{
    if (column < 1 || column > ColumnCount)
        return {};
    return m_lines->points(column - 1);
}

QGraphicsItem *DataChart::linesItem() const
{
    return m_lines;
}

QRectF DataChart::shownPlotArea() const
{
    // Before the chart is first shown it has only been laid out, if at all,
    // for a placeholder size.
    return m_shown ? m_chart->plotArea() : QRectF();
}

void DataChart::showEvent(QShowEvent *event)
{
    m_shown = true;
    QWidget::showEvent(event);
}

void DataChart::rebuild()
{
    const PlotSize size = plotSizeToDraw();
    const RowRange rows = m_visible.rows();
    std::vector<QList<QPointF>> points =
        DecimateColumns(m_grid.columns(), rows.first, rows.last, size.width);
    fitValueAxis(points);
    fitTimeAxis(rows, size.width);
    updateLines(std::move(points), rows, size);
    m_interaction->drawingChanged();
}

// The shown plot's size in pixels, noted as the one drawn for; a fallback
// size before the chart is shown.
DataChart::PlotSize DataChart::plotSizeToDraw()
{
    const QRectF area = shownPlotArea();
    m_builtWidth = static_cast<int>(area.width());
    m_builtHeight = static_cast<int>(area.height());
    return {m_builtWidth >= 1 ? m_builtWidth : FallbackPlotWidth,
            m_builtHeight >= 1 ? m_builtHeight : FallbackPlotHeight};
}

void DataChart::fitValueAxis(const std::vector<QList<QPointF>> &points)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const QList<QPointF> &column : points) {
        for (const QPointF &p : column) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }
    const ValueScale scale = NiceValueScale(low, high);
    if (m_valueAxis->min() != scale.low || m_valueAxis->max() != scale.high)
        m_valueAxis->setRange(scale.low, scale.high);
    if (m_valueAxis->tickCount() != scale.ticks)
        m_valueAxis->setTickCount(scale.ticks);
    const QString format = QStringLiteral("%.%1f").arg(scale.decimals);
    if (m_valueAxis->labelFormat() != format)
        m_valueAxis->setLabelFormat(format);
}

void DataChart::fitTimeAxis(RowRange rows, int pixelWidth)
{
    const AxisSpan span = m_visible.span();
    if (m_timeAxis->min() != span.min || m_timeAxis->max() != span.max) {
        m_timeAxis->setRange(span.min, span.max);
        m_timeAxis->setStartValue(span.min);
    }

    int widest = 0;
    if (rows.first <= rows.last) {
        const QFontMetrics metrics(m_timeAxis->labelsFont());
        for (const int row : {rows.first, rows.first + (rows.last - rows.first) / 2, rows.last})
            widest = std::max(widest, metrics.horizontalAdvance(rowLabel(row)));
    }
    TimeTicks ticks = TimeTickRows(rows.first, rows.last, pixelWidth, widest);
    QStringList labels;
    for (const int row : ticks.rows)
        labels.append(rowLabel(row));
    if (labels == m_shownLabels && ticks.rows == m_labelRows)
        return;
    m_shownLabels = labels;
    m_labelRows = std::move(ticks.rows);
    m_labelStep = static_cast<int>(ticks.step);
    const QStringList old = m_timeAxis->categoriesLabels();
    for (const QString &label : old)
        m_timeAxis->remove(label);
    // The axis keys its categories by label; zero-width spaces keep equal
    // labels (such as many "0.00s") apart without changing how they look.
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        int &earlier = seen[labels[i]];
        m_timeAxis->append(labels[i] + QString(earlier, QChar(0x200B)),
                           m_labelRows[static_cast<std::size_t>(i)]);
        ++earlier;
    }
}

void DataChart::updateLines(std::vector<QList<QPointF>> points, RowRange rows, PlotSize size)
{
    const bool reduced =
        std::int64_t{rows.last} - rows.first + 1 > std::int64_t{size.width} * PointsPerPixelColumn;
    const PlotPixels plot{m_timeAxis->min(),  m_timeAxis->max(),  size.width,
                          m_valueAxis->min(), m_valueAxis->max(), size.height};
    m_lines->setRange(plot.xMin, plot.xMax, plot.yMin, plot.yMax);
    for (std::size_t column = 0; column < points.size(); ++column) {
        if (reduced)
            DropSamePixelPoints(points[column], plot);
        m_lines->setPoints(static_cast<qsizetype>(column), std::move(points[column]));
    }
}
