#include "DataChart.h"

#include "ChartInteraction.h"
#include "Decimation.h"
#include "PlotLines.h"

#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QHash>
#include <QLegend>
#include <QLineSeries>
#include <QThreadPool>
#include <QValueAxis>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <latch>
#include <new>
#include <numbers>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr int DesignRowCount = 512;
constexpr int MinLabelSpacing = 50; // pixels from one time label to the next
// Below this many rows, copying or reducing them takes less than starting a
// thread.
constexpr std::int64_t RowsPerThread = 100'000;
constexpr std::int64_t MaxThreads = 8;
// Used until the chart has been shown and laid out.
constexpr int FallbackPlotWidth = 1024;
constexpr int FallbackPlotHeight = 600;

struct ColumnDesign {
    const char *label;
    QColor colour;
};
const ColumnDesign columnDesigns[DataChart::ColumnCount] = {
    {"Z", QColor(255, 0, 0)},
    {"x", QColor(0, 255, 0)},
    {"V", QColor(0, 0, 255)},
    {"h", QColor(255, 255, 0)},
};

// Calls work(part) for parts 0..parts-1, the first on this thread and the
// others on the threads of Qt's pool, which stay from call to call; returns
// when all have ended, throwing the first part's failure, if any.
template <typename Work>
void RunInParts(std::size_t parts, const Work &work)
{
    std::vector<std::exception_ptr> failures(parts);
    const auto run = [&](std::size_t part) {
        try {
            work(part);
        } catch (...) {
            failures[part] = std::current_exception();
        }
    };
    std::latch done(static_cast<std::ptrdiff_t>(parts) - 1);
    for (std::size_t part = 1; part < parts; ++part) {
        QThreadPool::globalInstance()->start([&run, &done, part] {
            run(part);
            done.count_down();
        });
    }
    run(0);
    done.wait();
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
}

// The smallest of 1, 2, 5, 10, 20, 50 ... that is at least minimum.
std::int64_t niceRowStep(std::int64_t minimum)
{
    for (std::int64_t base = 1;; base *= 10) {
        for (const std::int64_t factor : {1, 2, 5}) {
            if (factor * base >= minimum)
                return factor * base;
        }
    }
}

struct ValueScale {
    double low;
    double high;
    int ticks;
    int decimals; // enough to tell two ticks apart
};

// A round range around low..high with some margin and about 8 intervals; a
// flat or empty series still gets a range of its own.
ValueScale niceValueScale(double low, double high)
{
    if (!(low <= high)) { // nothing drawn
        low = 0;
        high = 1;
    }
    const double span = high - low;
    const double margin = span > 0 ? span * 0.05 : std::max(1.0, std::abs(high) * 0.1);
    low -= margin;
    high += margin;
    const double raw = (high - low) / 8;
    // Spans beyond what a double scale can step through (a subnormal width,
    // an overflow to infinity) get a fixed scale instead of undefined casts.
    if (!std::isnormal(raw))
        return {-1, 1, 3, 1};
    const int exponent = static_cast<int>(std::floor(std::log10(raw)));
    const double power = std::pow(10.0, exponent);
    double factor = 10;
    for (const double candidate : {1.0, 2.0, 2.5, 5.0}) {
        if (raw <= candidate * power) {
            factor = candidate;
            break;
        }
    }
    const double step = factor * power;
    low = std::floor(low / step) * step;
    high = std::ceil(high / step) * step;
    const int decimals = std::max(0, -exponent + (factor == 2.5 ? 1 : 0));
    return {low, high, static_cast<int>(std::lround((high - low) / step)) + 1, decimals};
}

// Horizontal extent for rows firstRow..lastRow, x being the row number.
std::pair<double, double> timeRange(int firstRow, int lastRow)
{
    if (firstRow == lastRow)
        return {firstRow - 0.5, lastRow + 0.5};
    if (firstRow < lastRow)
        return {firstRow, lastRow};
    return {0, 1};
}

// A whole number from 10 to 90 without meaning: a gentle wave looks calm and
// costs little to draw at start, where a zigzag over the whole height would
// fill the plot with steep lines.
double placeholderValue(int row)
{
    return std::round(50 + 40 * std::sin(row * (2 * std::numbers::pi / 128)));
}

} // namespace

DataChart::DataChart(QWidget *parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Diagramm"));
    setAccessibleDescription(QStringLiteral("Verlauf der Messreihen Z, x, V und h über der Zeit"));

    m_chart = new QChart;
    m_chart->setAnimationOptions(QChart::NoAnimation);
    // The theme's background is a gradient from white to white: as one colour
    // it looks the same and spares a gradient fetch per pixel on every paint.
    m_chart->setBackgroundBrush(Qt::white);
    m_chart->setLocalizeNumbers(true);
    m_chart->legend()->setVisible(true);
    m_chart->legend()->setAlignment(Qt::AlignRight);

    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setAccessibleName(QStringLiteral("Diagramm"));
    m_view->setRenderHint(QPainter::Antialiasing, false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    // The scene polishes its items at the first paint at the latest, and the
    // legend's show event then has the chart lay out its axes a second time.
    // Polished now, while the chart is empty, that costs nothing.
    QCoreApplication::sendPostedEvents(m_view->scene(), QEvent::MetaCall);

    m_timeAxis = new QCategoryAxis;
    m_timeAxis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    m_valueAxis = new QValueAxis;
    m_chart->addAxis(m_timeAxis, Qt::AlignBottom);
    m_chart->addAxis(m_valueAxis, Qt::AlignLeft);

    // The series give the legend and the axes; their lines are drawn by m_lines.
    QList<QPen> pens;
    for (int column = 0; column < ColumnCount; ++column) {
        auto *line = new QLineSeries;
        line->setName(QString::fromLatin1(columnDesigns[column].label));
        m_chart->addSeries(line);
        line->attachAxis(m_timeAxis);
        line->attachAxis(m_valueAxis);
        // Thin lines without antialiasing keep painting cheap.
        QPen pen(columnDesigns[column].colour);
        pen.setWidth(1);
        line->setPen(pen);
        pens.append(pen);
        m_series[static_cast<std::size_t>(column)] = line;
    }
    m_lines = new PlotLines(m_chart, pens);

    // The reduction depends on the plot's size in pixels; rebuilding once
    // after the layout has settled avoids work inside the chart's own layout.
    // The lines move with the plot at once, as series would.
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

    m_interaction = std::make_unique<ChartInteraction>(this);

    fillDesignGrid();
    rebuild();
}

DataChart::~DataChart() = default;

void DataChart::fillDesignGrid()
{
    setRowCount(DesignRowCount);
    char label[8] = {'Z'};
    for (int row = 1; row <= DesignRowCount; ++row) {
        selectRow(row);
        selectColumn(1);
        const char *end = std::to_chars(label + 1, label + sizeof label, row).ptr;
        setRowLabel(QUtf8StringView(label, end - label));
        setCellValue(placeholderValue(row));
    }
}

void DataChart::setRowCount(int rows)
{
    const auto count = static_cast<std::size_t>(std::max(rows, 0));
    // All room first: when memory runs out the grid stays as it was, never
    // with labels and columns of different lengths.
    m_rowLabels.reserve(count);
    for (auto &column : m_cells)
        column.reserve(count);
    if (count != m_rowLabels.size())
        m_zoom.reset();
    const bool release = count < m_rowLabels.capacity() / 2;
    m_rowLabels.resize(count);
    for (auto &column : m_cells)
        column.resize(count, Empty);
    // Give back the memory of a much larger earlier file, where that works.
    if (release) {
        try {
            m_rowLabels.shrink_to_fit();
            for (auto &column : m_cells)
                column.shrink_to_fit();
        } catch (const std::bad_alloc &) {
        }
    }
}

void DataChart::CellWriter::setRowLabel(QAnyStringView label)
{
    if (!rowSelected())
        return;
    const auto index = static_cast<std::size_t>(m_row - 1);
    label.visit([&](auto view) {
        if constexpr (std::is_same_v<decltype(view), QUtf8StringView>)
            m_chart.m_rowLabels.assign(
                index, std::string_view(view.data(), static_cast<std::size_t>(view.size())));
        else
            m_chart.m_rowLabels.assign(index, view.toString().toStdString());
    });
}

void DataChart::fillRows(const std::function<void(CellWriter &, int first, int last)> &fill)
{
    const int rows = rowCount();
    const auto parts =
        static_cast<std::size_t>(std::clamp<std::int64_t>(rows / RowsPerThread, 1, MaxThreads));
    RunInParts(parts, [&](std::size_t part) {
        CellWriter writer(*this);
        const auto first = static_cast<int>(std::int64_t{rows} * static_cast<std::int64_t>(part)
                                            / static_cast<std::int64_t>(parts));
        const auto end = static_cast<int>(std::int64_t{rows} * static_cast<std::int64_t>(part + 1)
                                          / static_cast<std::int64_t>(parts));
        fill(writer, first + 1, end);
    });
}

void DataChart::redraw()
{
    rebuild();
}

DataChart::RowRange DataChart::visibleRows() const
{
    return m_zoom.value_or(RowRange{1, rowCount()});
}

void DataChart::setVisibleRows(int first, int last)
{
    const int rows = rowCount();
    std::optional<RowRange> zoom;
    if (rows > 0) {
        first = std::clamp(first, 1, rows);
        last = std::clamp(last, first, rows);
        // Too few rows: widen towards the end, then towards the start.
        const int fewest = std::min(MinVisibleRows, rows);
        if (last - first + 1 < fewest) {
            last = std::min(rows, first + fewest - 1);
            first = last - fewest + 1;
        }
        if (first > 1 || last < rows)
            zoom = RowRange{first, last};
    }
    if (zoom == m_zoom)
        return;
    m_zoom = zoom;
    rebuild();
}

QString DataChart::columnLabel(int column) const
{
    if (column < 1 || column > ColumnCount)
        return {};
    return QString::fromLatin1(columnDesigns[column - 1].label);
}

QString DataChart::rowLabel(int row) const
{
    if (row < 1 || row > rowCount())
        return {};
    const std::string_view label = m_rowLabels[static_cast<std::size_t>(row - 1)];
    return QString::fromUtf8(label.data(), static_cast<qsizetype>(label.size()));
}

std::optional<double> DataChart::cellValue(int row, int column) const
{
    if (row < 1 || row > rowCount() || column < 1 || column > ColumnCount)
        return std::nullopt;
    const double value =
        m_cells[static_cast<std::size_t>(column - 1)][static_cast<std::size_t>(row - 1)];
    if (std::isnan(value))
        return std::nullopt;
    return value;
}

QChart *DataChart::chartItem() const
{
    return m_chart;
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
    const QRectF area = shownPlotArea();
    m_builtWidth = static_cast<int>(area.width());
    m_builtHeight = static_cast<int>(area.height());
    const int width = m_builtWidth >= 1 ? m_builtWidth : FallbackPlotWidth;
    const int height = m_builtHeight >= 1 ? m_builtHeight : FallbackPlotHeight;

    const auto [firstRow, lastRow] = visibleRows();
    std::array<QList<QPointF>, ColumnCount> points;
    if (std::int64_t{lastRow} - firstRow + 1 < RowsPerThread) {
        for (std::size_t column = 0; column < points.size(); ++column)
            points[column] = DecimateRows(m_cells[column], firstRow, lastRow, width);
    } else {
        // Each column in slices of pixel columns, all at once.
        constexpr std::size_t slices = 4;
        std::array<std::array<QList<QPointF>, slices>, ColumnCount> parts;
        RunInParts(ColumnCount * slices, [&](std::size_t part) {
            const std::size_t column = part / slices;
            const auto slice = static_cast<int>(part % slices);
            parts[column][static_cast<std::size_t>(slice)] = DecimatePixelColumns(
                m_cells[column], firstRow, lastRow, width, slice * width / int{slices},
                (slice + 1) * width / int{slices});
        });
        for (std::size_t column = 0; column < points.size(); ++column) {
            for (const QList<QPointF> &slice : parts[column])
                points[column].append(slice);
        }
    }
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (std::size_t column = 0; column < points.size(); ++column) {
        for (const QPointF &p : std::as_const(points[column])) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
    }

    const ValueScale yScale = niceValueScale(low, high);
    const auto [xMin, xMax] = timeRange(firstRow, lastRow);
    const bool yChanged = m_valueAxis->min() != yScale.low || m_valueAxis->max() != yScale.high;
    const bool xChanged = m_timeAxis->min() != xMin || m_timeAxis->max() != xMax;
    if (yChanged)
        m_valueAxis->setRange(yScale.low, yScale.high);
    if (m_valueAxis->tickCount() != yScale.ticks)
        m_valueAxis->setTickCount(yScale.ticks);
    const QString format = QStringLiteral("%.%1f").arg(yScale.decimals);
    if (m_valueAxis->labelFormat() != format)
        m_valueAxis->setLabelFormat(format);
    if (xChanged) {
        m_timeAxis->setRange(xMin, xMax);
        m_timeAxis->setStartValue(xMin);
    }
    updateTimeLabels(firstRow, lastRow, width);

    const bool reduced =
        std::int64_t{lastRow} - firstRow + 1 > std::int64_t{width} * PointsPerPixelColumn;
    const PlotPixels plot{m_timeAxis->min(),  m_timeAxis->max(),  width,
                          m_valueAxis->min(), m_valueAxis->max(), height};
    m_lines->setRange(plot.xMin, plot.xMax, plot.yMin, plot.yMax);
    for (std::size_t column = 0; column < points.size(); ++column) {
        if (reduced)
            DropSamePixelPoints(points[column], plot);
        m_lines->setPoints(static_cast<qsizetype>(column), std::move(points[column]));
    }
}

void DataChart::updateTimeLabels(int firstRow, int lastRow, int pixelWidth)
{
    QStringList labels;
    std::vector<int> labelRows;
    std::int64_t step = 1;
    if (firstRow <= lastRow) {
        const QFontMetrics metrics(m_timeAxis->labelsFont());
        int widest = 0;
        for (const int row : {firstRow, firstRow + (lastRow - firstRow) / 2, lastRow})
            widest = std::max(widest, metrics.horizontalAdvance(rowLabel(row)));
        const int spacing = std::max(MinLabelSpacing, widest + 16);
        const std::int64_t maxLabels = std::max(1, pixelWidth / spacing);
        const std::int64_t rows = std::int64_t{lastRow} - firstRow + 1;
        const auto labelCount = [&](std::int64_t s) {
            const std::int64_t start = s == 1 ? firstRow : (firstRow + s - 1) / s * s;
            return start > lastRow ? 0 : (lastRow - start) / s + 1;
        };
        step = niceRowStep((rows + maxLabels - 1) / maxLabels);
        while (labelCount(step) > maxLabels)
            step = niceRowStep(step + 1);
        const std::int64_t start = step == 1 ? firstRow : (firstRow + step - 1) / step * step;
        for (std::int64_t row = start; row <= lastRow; row += step)
            labelRows.push_back(static_cast<int>(row));
        if (labelRows.empty())
            labelRows.push_back(firstRow);
        for (const int row : labelRows)
            labels.append(rowLabel(row));
    }

    if (labels == m_shownLabels && labelRows == m_labelRows)
        return;
    m_shownLabels = labels;
    m_labelRows = labelRows;
    m_labelStep = static_cast<int>(step);
    const QStringList old = m_timeAxis->categoriesLabels();
    for (const QString &label : old)
        m_timeAxis->remove(label);
    // The axis keys its categories by label; zero-width spaces keep equal
    // labels (such as many "0.00s") apart without changing how they look.
    QHash<QString, int> seen;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        int &earlier = seen[labels[i]];
        m_timeAxis->append(labels[i] + QString(earlier, QChar(0x200B)),
                           labelRows[static_cast<std::size_t>(i)]);
        ++earlier;
    }
}
