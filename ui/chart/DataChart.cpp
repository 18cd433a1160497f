#include "DataChart.h"

#include "ChartAccessible.h"
#include "ChartAxes.h"
#include "ChartColumns.h"
#include "ChartInteraction.h"
#include "Decimation.h"
#include "NumberText.h"
#include "OverviewStrip.h"
#include "PlotLines.h"

#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QLocale>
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

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int DesignRowCount = 512;
// Used until the chart has been shown and laid out.
constexpr int FallbackPlotWidth = 1024;
constexpr int FallbackPlotHeight = 600;
// The strip of the whole recording under the time axis, in pixels.
constexpr int OverviewHeight = 34;
constexpr int OverviewGap = 6;
constexpr int LegendGap = 4; // between the value axes and the legend's entries

// A whole number from 10 to 90 without meaning: a gentle wave looks calm and
// costs little to draw at start (StartupForm1), where a zigzag over the whole
// height would fill the plot with steep lines.
double PlaceholderValue(int row)
{
    return std::round(50 + 40 * std::sin(row * (2 * std::numbers::pi / 128)));
}

// The scale shown stays while the values in view still fill most of it, so
// that the axes keep still while the view moves a little, and need no new
// labels (benchmarks Zoom and Pan); else a new one fits them.
ValueScale FittedScale(const ValueScale &shown, double low, double high)
{
    constexpr double LeastFilled = 0.6;
    if (shown.low <= low && high <= shown.high
        && high - low >= LeastFilled * (shown.high - shown.low))
        return shown;
    return NiceValueScale(low, high);
}

std::size_t Index(int column)
{
    return static_cast<std::size_t>(column - 1);
}

} // namespace

DataChart::DataChart(QWidget *parent, logger::Parallelism parallelism)
    : QWidget(parent), m_grid(parallelism)
{
    InstallChartAccessibility();
    setAccessibleName(u"Diagramm"_s);
    setAccessibleDescription(u"Verlauf der Messreihen Z, x, V und h über der Zeit"_s);
    createView();
    createSeries();
    connectLegend();
    rebuildAfterLayout();
    connect(&m_visible, &VisibleRange::changed, this, &DataChart::rebuild);
    connect(&m_visible, &VisibleRange::changed, this, [this] { AnnounceViewMoved(m_view); });
    m_interaction = std::make_unique<ChartInteraction>(m_view, m_visible, m_grid,
                                                       static_cast<ChartSurface &>(*this));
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
    m_chart->legend()->setVisible(true);
    m_chart->legend()->setAlignment(Qt::AlignRight);

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(u"chartView"_s);
    m_view->setAccessibleName(u"Diagramm"_s);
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
    m_axes = std::make_unique<ChartAxes>(m_chart);
    m_designMargins = m_chart->margins();
}

// The series give the legend and the axes; their lines are drawn by m_lines.
void DataChart::createSeries()
{
    QList<QPen> pens;
    for (int column = 1; column <= ColumnCount; ++column) {
        const ChartColumn &design = ChartColumns[Index(column)];
        auto *line = new QLineSeries;
        line->setName(design.label.toString());
        m_chart->addSeries(line);
        m_axes->attach(line, column);
        // Thin lines without antialiasing paint fast (Show at 8190 records).
        QPen pen{QColor(design.colour)};
        pen.setWidth(1);
        line->setPen(pen);
        pens.append(pen);
        m_series[Index(column)] = line;
    }
    m_lines = new PlotLines(m_chart, pens);
    QList<QColor> colours;
    for (const QPen &pen : pens)
        colours.append(pen.color());
    m_overview = new OverviewStrip(m_chart, colours);
}

// A click on a legend entry hides its series or shows it again.
void DataChart::connectLegend()
{
    for (int column = 1; column <= ColumnCount; ++column) {
        QLegendMarker *marker = legendMarker(column);
        connect(marker, &QLegendMarker::clicked, this,
                [this, column] { setColumnShown(column, !isColumnShown(column)); });
    }
}

// The reduction depends on the plot's size in pixels, so the lines are
// rebuilt once the layout has settled, for the size it has come to; they
// move with the plot at once, as series would.
void DataChart::rebuildAfterLayout()
{
    connect(m_chart, &QChart::plotAreaChanged, this, [this](const QRectF &plot) {
        m_lines->setPlotArea(plot);
        m_axes->setPlotArea(plot);
        layOut();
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
    // The cells may lie elsewhere now: no figures of the old ones are used.
    m_interaction->gridChanged();
}

void DataChart::redraw()
{
    m_overviewStale = true;
    m_interaction->gridChanged();
    rebuild();
}

void DataChart::resetView()
{
    m_zoomedScales = {};
    m_interaction->forgetView();
    if (m_visible.isZoomed())
        m_visible.showAll(); // redraws
    else
        rebuild();
}

bool DataChart::isColumnShown(int column) const
{
    return column >= 1 && column <= ColumnCount && m_columnShown[Index(column)];
}

void DataChart::setColumnShown(int column, bool shown)
{
    if (column < 1 || column > ColumnCount || m_columnShown[Index(column)] == shown)
        return;
    m_columnShown[Index(column)] = shown;
    updateLegendMarker(column);
    m_overviewStale = true;
    rebuild();
    AnnounceColumnShown(m_view, column);
}

// A hidden series' legend entry stays, pale and struck through.
void DataChart::updateLegendMarker(int column)
{
    QLegendMarker *marker = legendMarker(column);
    const bool shown = isColumnShown(column);
    QColor colour(ChartColumns[Index(column)].colour);
    if (!shown)
        colour.setAlpha(60);
    marker->setBrush(colour);
    marker->setPen(QPen(colour));
    QFont font = marker->font();
    font.setStrikeOut(!shown);
    marker->setFont(font);
    marker->setLabelBrush(
        palette().color(shown ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
}

QString DataChart::columnLabel(int column) const
{
    if (column < 1 || column > ColumnCount)
        return {};
    return ChartColumns[Index(column)].label.toString();
}

QLineSeries *DataChart::series(int column) const
{
    if (column < 1 || column > ColumnCount)
        return nullptr;
    return m_series[Index(column)];
}

QLegendMarker *DataChart::legendMarker(int column) const
{
    QLineSeries *line = series(column);
    return line ? m_chart->legend()->markers(line).value(0) : nullptr;
}

// Where the legend's entry of a column lies: the entries stand in a block in
// the middle of the legend's height, past the room of the value axes.
QRectF DataChart::legendEntryRect(int column) const
{
    const QLegend *legend = m_chart->legend();
    qreal left, top, right, bottom;
    legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const QRectF area = legend->geometry().adjusted(left, top, -right, -bottom);
    // A marker item's text height and its margins above and below.
    const qreal height = QFontMetricsF(legend->font()).height() + 8;
    const qreal first = area.center().y() - ColumnCount * height / 2;
    return {area.left(), first + (column - 1) * height, area.width(), height};
}

QValueAxis *DataChart::valueAxis(int column) const
{
    return m_axes->valueAxis(ChartAxes::ScaleOf(column));
}

ValueScale DataChart::valueScale(int column) const
{
    return m_axes->valueScale(ChartAxes::ScaleOf(column));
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

QStringList DataChart::timeAxisLabels() const
{
    return m_axes->timeLabels();
}

int DataChart::timeLabelStep() const
{
    const std::vector<double> &rows = m_axes->timeLabelRows();
    return rows.size() >= 2 ? static_cast<int>(std::lround(rows[1] - rows[0])) : 1;
}

RowFormat DataChart::rowFormat() const
{
    RowFormat format;
    format.separator = QLocale::system().decimalPoint();
    format.sampleInterval = m_sampleInterval;
    if (format.hasTimes()) {
        const double length = m_grid.rowCount() * m_sampleInterval;
        format.timeFormat = TimeFormatFor(length);
        format.withHours = length >= 3600;
        format.timeDecimals = DecimalsToTellApart(m_sampleInterval);
    }
    for (int column = 1; column <= ColumnCount; ++column) {
        format.drawn[Index(column)] = isColumnShown(column);
        format.decimals[Index(column)] = ReadoutDecimals(valueScale(column));
    }
    return format;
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

QStringList DataChart::valueAxisLabels(int column) const
{
    return m_axes->valueLabels(ChartAxes::ScaleOf(column));
}

void DataChart::rebuild()
{
    const PlotSize size = plotSizeToDraw();
    const RowRange rows = m_visible.rows();
    // Hidden columns are not reduced at all.
    const std::array<std::span<const double>, ColumnCount> all = m_grid.columns();
    const std::array<std::span<const ValueRange>, ColumnCount> allRanges = m_grid.blockRanges();
    std::vector<std::span<const double>> columns;
    std::vector<std::span<const ValueRange>> ranges;
    std::vector<int> drawn;
    for (int column = 1; column <= ColumnCount; ++column) {
        if (isColumnShown(column)) {
            columns.push_back(all[Index(column)]);
            ranges.push_back(allRanges[Index(column)]);
            drawn.push_back(column);
        }
    }
    std::vector<QList<QPointF>> reduced =
        DecimateColumns(columns, rows.first, rows.last, size.width, ranges, m_grid.parallelism());
    std::vector<QList<QPointF>> points(ColumnCount);
    for (std::size_t i = 0; i < drawn.size(); ++i)
        points[Index(drawn[i])] = std::move(reduced[i]);

    fitValueAxes(points);
    m_axes->fitTime(m_grid, rows, m_visible.span(), size.width, rowFormat());
    layOut();
    updateLines(std::move(points), rows, size);

    const int overviewWidth = static_cast<int>(m_overview->area().width());
    if (m_overview->isVisible() && (m_overviewStale || overviewWidth != m_overviewWidth)) {
        // Not zoomed, the lines drawn are those of the whole recording, with
        // fewer points than reduced (benchmark Show).
        std::vector<QList<QPointF>> whole(ColumnCount);
        if (!m_visible.isZoomed() && overviewWidth == size.width) {
            for (int column = 1; column <= ColumnCount; ++column)
                whole[Index(column)] = m_lines->points(column - 1);
        } else {
            reduced = DecimateColumns(columns, 1, m_grid.rowCount(), std::max(1, overviewWidth),
                                      ranges, m_grid.parallelism());
            for (std::size_t i = 0; i < drawn.size(); ++i)
                whole[Index(drawn[i])] = std::move(reduced[i]);
        }
        m_overview->setLines(std::move(whole), m_grid.rowCount());
        m_overviewStale = false;
        m_overviewWidth = overviewWidth;
    }
    m_overview->setView(m_visible.span());
    m_interaction->drawingChanged();
}

// Room around the plot for the axes the chart draws: left and below it in
// the chart's margins, right of it inside the legend, which stands at the
// right edge, vertically centred, its entries past that room. While the rows
// have times (a recording), the strip of the whole recording under the time
// axis.
void DataChart::layOut()
{
    const QMarginsF room = m_axes->room();
    QGraphicsLayout *legend = m_chart->legend()->layout();
    qreal legendLeft, legendTop, legendRight, legendBottom;
    legend->getContentsMargins(&legendLeft, &legendTop, &legendRight, &legendBottom);
    if (legendLeft != room.right() + LegendGap)
        legend->setContentsMargins(room.right() + LegendGap, legendTop, legendRight, legendBottom);
    const bool overview = m_sampleInterval > 0 && m_grid.rowCount() >= 2;
    const QMargins margins(m_designMargins.left() + static_cast<int>(room.left()),
                           m_designMargins.top(), m_designMargins.right(),
                           m_designMargins.bottom() + static_cast<int>(room.bottom())
                               + (overview ? OverviewHeight + OverviewGap : 0));
    if (m_chart->margins() != margins)
        m_chart->setMargins(margins);
    qreal left, top, right, bottom;
    m_chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const qreal contentBottom = m_chart->rect().bottom() - bottom - m_designMargins.bottom();
    const QRectF plot = m_chart->plotArea();
    m_overview->setArea(
        overview && plot.width() > 0
            ? QRectF(plot.left(), contentBottom - OverviewHeight, plot.width(), OverviewHeight)
            : QRectF());
}

QRectF DataChart::overviewArea() const
{
    return m_overview->isVisible() ? m_overview->area() : QRectF();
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

// Each scale fits the drawn values of its columns, unless the user zoomed it;
// a scale with nothing drawn hides its axis.
void DataChart::fitValueAxes(const std::vector<QList<QPointF>> &points)
{
    const QString separator = QLocale::system().decimalPoint();
    m_axes->setValueTitlesShown(m_sampleInterval > 0);
    for (int scale = 0; scale < ChartAxes::ScaleCount; ++scale) {
        double low = std::numeric_limits<double>::infinity();
        double high = -low;
        bool anyDrawn = false;
        for (int column = 1; column <= ColumnCount; ++column) {
            if (ChartAxes::ScaleOf(column) != scale || points[Index(column)].isEmpty())
                continue;
            anyDrawn = true;
            for (const QPointF &p : points[Index(column)]) {
                low = std::min(low, p.y());
                high = std::max(high, p.y());
            }
        }
        const std::optional<ValueScale> &zoomed = m_zoomedScales[static_cast<std::size_t>(scale)];
        m_axes->setValueScale(scale,
                              zoomed ? *zoomed : FittedScale(m_axes->valueScale(scale), low, high),
                              anyDrawn, separator);
    }
}

void DataChart::updateLines(std::vector<QList<QPointF>> points, RowRange rows, PlotSize size)
{
    const bool reduced =
        std::int64_t{rows.last} - rows.first + 1 > std::int64_t{size.width} * PointsPerPixelColumn;
    const AxisSpan span = m_visible.span();
    m_lines->setXRange(span.min, span.max);
    for (int column = 1; column <= ColumnCount; ++column) {
        const ValueScale scale = valueScale(column);
        QList<QPointF> &line = points[Index(column)];
        if (reduced)
            DropSamePixelPoints(
                line, {span.min, span.max, size.width, scale.low, scale.high, size.height});
        m_lines->setYRange(column - 1, scale.low, scale.high);
        m_lines->setPoints(column - 1, std::move(line));
    }
}

int DataChart::valueScaleAt(QPointF point) const
{
    return m_axes->scaleAt(point);
}

void DataChart::zoomValueScale(int scale, qreal y, double factor)
{
    if (scale < 0 || scale >= ChartAxes::ScaleCount || !(factor > 0))
        return;
    const ValueScale current = m_axes->valueScale(scale);
    const QRectF plot = m_chart->plotArea();
    if (!(plot.height() > 0))
        return;
    const double anchor =
        current.low + (plot.bottom() - y) / plot.height() * (current.high - current.low);
    const double low = anchor - (anchor - current.low) / factor;
    const double high = anchor + (current.high - anchor) / factor;
    const double size = std::max({1.0, std::abs(low), std::abs(high)});
    // Not below what rounding leaves of the values, nor beyond what a
    // double can step through.
    if (!(high - low > size * 1e-7) || !std::isfinite(high - low) || high - low > 1e300)
        return;
    m_zoomedScales[static_cast<std::size_t>(scale)] = ValueScaleWithin(low, high);
    rebuild();
}

bool DataChart::fitValueScales()
{
    if (std::none_of(m_zoomedScales.begin(), m_zoomedScales.end(),
                     [](const std::optional<ValueScale> &scale) { return scale.has_value(); }))
        return false;
    m_zoomedScales = {};
    rebuild();
    return true;
}
