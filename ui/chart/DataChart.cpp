#include "DataChart.h"

#include "ChartColumns.h"
#include "ChartHelp.h"
#include "Decimation.h"
#include "MemoryShortage.h"
#include "NumberText.h"
#include "TipBox.h"
#include "tools/HelpTool.h"
#include "tools/Navigator.h"
#include "tools/ReadoutTool.h"
#include "tools/SpanTool.h"
#include "tools/WindowKeys.h"

#include <QFontMetricsF>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QToolTip>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <span>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#include <unistd.h>
#endif

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr int DesignRowCount = 512;
constexpr int Margin = 10;         // around everything, in pixels
constexpr int OverviewHeight = 34; // the strip of the whole recording
constexpr int OverviewGap = 6;
// Showing the whole recording, the strip repeats the plot: it stays only
// where the plot keeps this height beside it, and comes while zoomed.
constexpr int LeastPlotHeightBesideOverview = 240;
constexpr int LegendGap = 8; // between the value axes and the legend's entries

// A whole number from 10 to 90 without meaning: a gentle wave looks calm and
// costs little to draw at start (StartupForm1), where a zigzag over the whole
// height would fill the plot with steep lines.
double PlaceholderValue(int row)
{
    return std::round(50 + 40 * std::sin(row * (2 * std::numbers::pi / 128)));
}

std::size_t Index(int column)
{
    return static_cast<std::size_t>(column - 1);
}

QList<QColor> LineColours()
{
    QList<QColor> colours;
    for (const ChartColumn &column : ChartColumns)
        colours.append(QColor(column.colour));
    return colours;
}

#ifdef MADV_POPULATE_WRITE
bool PageIsPresent(std::uintptr_t page, std::uintptr_t pageSize)
{
    unsigned char present = 0;
    return ::mincore(reinterpret_cast<void *>(page), pageSize, &present) == 0
           && (present & 1) != 0;
}
#endif

// A new picture's pages faulted in with one call, rather than one fault a
// page at its first fill: at start, that fill took most of the chart's first
// paint (benchmark loggerview_process_bench, "start"). Where the system has
// no such call, the fill faults them in. Memory that the heap hands out
// again (a second window, a chart drawn again at an earlier size) has its
// pages already, which the call would walk one by one for nothing
// (benchmark StartupForm1).
void FaultInPages([[maybe_unused]] QImage &image)
{
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(image.bits());
    const auto end = begin + static_cast<std::uintptr_t>(image.sizeInBytes());
    const std::uintptr_t first = (begin + page - 1) / page * page;
    const std::uintptr_t last = end / page * page;
    if (first >= last || (PageIsPresent(first, page) && PageIsPresent(last - page, page)))
        return;
    ::madvise(reinterpret_cast<void *>(first), last - first, MADV_POPULATE_WRITE);
#endif
}

// The finite values of rows first..last (from 1), from the ranges of blocks
// and groups of rows: a million rows cost a few thousand comparisons.
ValueRange FiniteRangeOfRows(std::span<const double> values, std::span<const ValueRange> blocks,
                             std::span<const ValueRange> groups, int first, int last)
{
    const auto begin = static_cast<std::size_t>(first - 1);
    const auto end = std::min(static_cast<std::size_t>(std::max(last, 0)), values.size());
    ValueRange range = RangeOfRows(values, blocks, groups, begin, end);
    if (std::isfinite(range.low) && std::isfinite(range.high))
        return range;
    // An infinity among them: value by value, as the reduction leaves it out.
    range = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (std::size_t i = begin; i < end; ++i) {
        if (std::isfinite(values[i])) {
            range.low = std::min(range.low, values[i]);
            range.high = std::max(range.high, values[i]);
        }
    }
    return range;
}

} // namespace

DataChart::DataChart(QWidget *parent, logger::Parallelism parallelism)
    : QWidget(parent), m_grid(parallelism), m_missing(LineColours()), m_overview(LineColours())
{
    InstallChartAccessibility();
    setAccessibleName(u"Diagramm"_s);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::CrossCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
    applyStyle();
    createTools();
    addColumnKeys();
    fillDesignGrid();
    rebuild();
    updateDescription();
}

DataChart::~DataChart() = default;

// Installed in this order, they see the plot's events in the reverse one: the
// help first, then readout, span and navigation.
void DataChart::createTools()
{
    m_navigator = std::make_unique<Navigator>(this);
    m_span = std::make_unique<SpanTool>(this, m_grid);
    m_readout = std::make_unique<ReadoutTool>(this, m_grid);
    m_help = std::make_unique<HelpTool>(this);
    // In the order of their layers.
    m_overlays = {{PlotLayer::SpanBand, m_span.get()},
                  {PlotLayer::SpanTable, m_span.get()},
                  {PlotLayer::Readout, m_readout.get()},
                  {PlotLayer::RubberBand, m_navigator.get()},
                  {PlotLayer::Help, m_help.get()}};
    connect(m_navigator.get(), &Navigator::viewChanged, this, [this] {
        rebuild();
        RunOrNoteShortage(this, [this] { AnnounceViewMoved(this); });
    });
    const auto describe = [this] { RunOrNoteShortage(this, [this] { updateDescription(); }); };
    connect(m_span.get(), &SpanTool::changed, this, describe);
    connect(m_readout.get(), &ReadoutTool::changed, this, describe);
    connect(m_readout.get(), &ReadoutTool::viewWanted, m_navigator.get(), &Navigator::zoomToRows);
    connect(m_span.get(), &SpanTool::extremeChosen, m_readout.get(), &ReadoutTool::showRow);
    connect(m_help.get(), &HelpTool::shownChanged, this, [this](bool shown) {
        RunOrNoteShortage(this, [this, shown] { m_readout->setSuppressed(shown); });
    });
}

// The keys 1 to 4 hide a series or show it again, as a click on its legend
// entry does.
void DataChart::addColumnKeys()
{
    for (int column = 1; column <= ColumnCount; ++column) {
        AddWindowKeys(this, {QKeySequence(Qt::Key_0 + column)}, this,
                      [this, column] { setColumnShown(column, !isColumnShown(column)); });
    }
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
    m_placeholder = true;
}

// Dark texts on the plot's white, whatever the desktop's colours.
void DataChart::applyStyle()
{
    QFont titleFont = font();
    titleFont.setBold(true);
    m_axes.setStyle({font(), titleFont, QColor(0x20, 0x20, 0x20), QColor(0x80, 0x80, 0x80),
                     QColor(0xE0, 0xE0, 0xE0)});
    QPalette legendPalette = palette();
    legendPalette.setColor(QPalette::Active, QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    legendPalette.setColor(QPalette::Inactive, QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    legendPalette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    m_legend.setStyle(font(), legendPalette);
}

void DataChart::reserveRoom(int rows)
{
    m_room.reset();
    m_grid.reserve(rows);
    // What a drawing of that many rows takes at most: the lines of plot and
    // strip, each with a copy on the way, the summary of a span's figures,
    // the texts of axes and tables.
    const qreal ratio = devicePixelRatioF();
    const auto pixels = static_cast<std::size_t>(std::max(1.0, width() * ratio));
    const std::size_t lines =
        4 * ColumnCount * (pixels * PointsPerPixelColumn + 16) * sizeof(QPointF);
    const std::size_t summary =
        8 * ColumnCount * BlockRangeCount(std::size_t(std::max(rows, 0))) * sizeof(ValueRange);
    m_room.reset(new std::byte[lines + summary + (std::size_t{2} << 20)]);
}

void DataChart::setRowCount(int rows)
{
    // The room taken for this display is for what follows now.
    m_room.reset();
    m_placeholder = false;
    const int before = m_grid.rowCount();
    m_grid.setRowCount(rows);
    m_navigator->setRowCount(m_grid.rowCount());
    // A span of another recording's rows means nothing here.
    if (m_grid.rowCount() != before)
        m_span->clear();
    // Its figures are made again with the drawing; a shortage here only
    // leaves them for then.
    RunOrNoteShortage(this, [this] { m_span->gridChanged(); });
    m_readout->gridChanged();
}

void DataChart::redraw()
{
    m_overviewStale = true;
    RunOrNoteShortage(this, [this] { m_span->gridChanged(); });
    m_readout->gridChanged();
    rebuild();
}

void DataChart::noteMemoryShortage() noexcept
{
    if (m_shortOfMemory)
        return;
    m_shortOfMemory = true;
    try {
        update();
        updateDescription();
    } catch (const std::bad_alloc &) {
    }
}

void NoteMemoryShortage(QWidget *chart) noexcept
{
    if (auto *dataChart = qobject_cast<DataChart *>(chart))
        dataChart->noteMemoryShortage();
}

void DataChart::resetView()
{
    m_span->clear();
    m_readout->clearCursor();
    m_navigator->forget(); // draws anew
}

DataChart::RowRange DataChart::visibleRows() const
{
    return m_navigator->rows();
}

void DataChart::setFirstVisibleRow(int row)
{
    const auto [first, last] = m_navigator->rows();
    m_navigator->setRows(row, row + (last - first));
}

bool DataChart::isColumnShown(int column) const
{
    return column >= 1 && column <= ColumnCount && m_columnShown[Index(column)];
}

bool DataChart::isColumnSwitchedOff(int column) const
{
    return column >= 1 && column <= ColumnCount && m_switchedOff[Index(column)];
}

bool DataChart::isColumnDrawn(int column) const
{
    return isColumnShown(column) && !isColumnSwitchedOff(column);
}

void DataChart::setColumnSwitchedOff(int column, bool off)
{
    if (column < 1 || column > ColumnCount || m_switchedOff[Index(column)] == off)
        return;
    m_switchedOff[Index(column)] = off;
    m_legend.setSwitchedOff(column, off);
    m_overviewStale = true;
    m_stale = true;
}

void DataChart::setColumnShown(int column, bool shown)
{
    if (column < 1 || column > ColumnCount || m_columnShown[Index(column)] == shown)
        return;
    m_columnShown[Index(column)] = shown;
    m_legend.setShown(column, shown);
    m_overviewStale = true;
    rebuild();
    AnnounceColumnShown(this, column);
}

QString DataChart::columnLabel(int column) const
{
    if (column < 1 || column > ColumnCount)
        return {};
    return ChartColumns[Index(column)].label.toString();
}

QString DataChart::legendEntryText(int column) const
{
    return column >= 1 && column <= ColumnCount ? m_legend.entryText(column) : QString();
}

QRect DataChart::legendEntryRect(int column) const
{
    return m_legend.entryRect(column).toAlignedRect();
}

QRect DataChart::overviewRect() const
{
    return m_overview.area().toAlignedRect();
}

RowFormat DataChart::rowFormat() const
{
    RowFormat format;
    format.separator = QLocale::system().decimalPoint();
    format.sampleInterval = m_sampleInterval.value_or(0);
    format.recordNumbers = m_sampleInterval && !format.hasTimes();
    format.placeholder = m_placeholder;
    if (format.hasTimes()) {
        const double length = m_grid.rowCount() * format.sampleInterval;
        format.timeFormat = TimeFormatFor(length);
        format.withHours = length >= 3600;
        format.timeDecimals = DecimalsToTellApart(format.sampleInterval);
    }
    for (int column = 1; column <= ColumnCount; ++column) {
        format.drawn[Index(column)] = isColumnDrawn(column);
        format.switchedOff[Index(column)] = isColumnShown(column) && isColumnSwitchedOff(column);
        const ValueScale &scale = m_axes.valueScale(PlotAxes::ScaleOf(column));
        format.decimals[Index(column)] = ReadoutDecimals(scale);
        format.gravityDecimals[Index(column)] = ReadoutDecimals(scale, GravityAcceleration);
    }
    return format;
}

void DataChart::rebuild()
{
    m_stale = true;
    if (isVisible()) {
        buildOrKeep();
        update();
        drawBeforeFirstPaint();
    }
}

// Until its first paint the window waits for the window manager to map it,
// and its last sizes come in that wait: the picture is drawn there, after
// the resize events at hand, rather than in the paint (whole-process start).
// Drawn at the show already, it would be drawn again at the frame's size.
void DataChart::drawBeforeFirstPaint()
{
    if (m_painted)
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_painted && !m_stale && !m_keptDrawn && isVisible())
                drawKeptLayersOrNoteShortage();
        },
        Qt::QueuedConnection);
}

void DataChart::ensureBuilt()
{
    if (m_stale) {
        buildOrKeep();
        update();
    }
}

// Where memory runs short, the picture drawn last stays, with the tools'
// maps of it, and the next paint tries again.
void DataChart::buildOrKeep() noexcept
{
    const PlotMap drawn = m_map;
    try {
        build();
        if (m_shortOfMemory) {
            m_shortOfMemory = false;
            update();
            updateDescription();
        }
    } catch (const std::bad_alloc &) {
        m_map = drawn;
        m_stale = true;
        m_keptDrawn = !m_kept.isNull();
        noteMemoryShortage();
    }
}

// Scales first, from the values in view, so that the axes' room and with it
// the plot's width are known before the rows are reduced to its pixels.
void DataChart::build()
{
    m_stale = false;
    m_keptDrawn = false;
    const RowRange rows = m_navigator->rows();
    fitValueScales(rows);
    m_format = rowFormat();
    layOut();
    m_axes.fitTime(m_grid, rows, m_navigator->span(), static_cast<int>(m_map.area().width()),
                   m_format);
    // The time axis's title may have come or gone with the rows' times.
    const QRectF before = m_map.area();
    layOut();
    if (m_map.area() != before)
        m_axes.fitTime(m_grid, rows, m_navigator->span(), static_cast<int>(m_map.area().width()),
                       m_format);
    // Times read out to the precision of the ticks.
    m_format.timeDecimals = std::max(m_format.timeDecimals, m_axes.timeDecimals());
    reduceLines(rows);
    markMissing(rows);
    updateOverview();
    handMapsToTools();
}

// Each scale follows the drawn values of its columns in view as the
// navigator says, unless the user zoomed it; a scale with nothing drawn
// hides its axis. Flat ones come last, to keep their line off the zero
// lines of the others.
void DataChart::fitValueScales(RowRange rows)
{
    const QString separator = QLocale::system().decimalPoint();
    m_axes.setValueTitlesShown(m_sampleInterval.has_value());
    const std::array<std::span<const double>, ColumnCount> columns = m_grid.columns();
    const std::array<std::span<const ValueRange>, ColumnCount> blocks = m_grid.blockRanges();
    const std::array<std::span<const ValueRange>, ColumnCount> groups = m_grid.groupRanges();
    std::array<ValueRange, PlotAxes::ScaleCount> drawn;
    // A series hidden or drawn again fits its scale as a zoom would, where
    // a pan alone keeps it.
    std::array<bool, ColumnCount> drawnColumns{};
    for (int column = 1; column <= ColumnCount; ++column)
        drawnColumns[Index(column)] = isColumnDrawn(column);
    ScaleFollow follow = m_navigator->scaleFollow();
    if (follow == ScaleFollow::Keep && m_fittedColumns != drawnColumns)
        follow = ScaleFollow::Tighten;
    m_fittedColumns = drawnColumns;
    for (int scale = 0; scale < PlotAxes::ScaleCount; ++scale) {
        ValueRange &range = drawn[static_cast<std::size_t>(scale)];
        range = {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
        for (int column = 1; column <= ColumnCount; ++column) {
            if (PlotAxes::ScaleOf(column) != scale || !isColumnDrawn(column))
                continue;
            const ValueRange values =
                FiniteRangeOfRows(columns[Index(column)], blocks[Index(column)],
                                  groups[Index(column)], rows.first, rows.last);
            range = {std::min(range.low, values.low), std::max(range.high, values.high)};
        }
    }
    std::array<bool, PlotAxes::ScaleCount> fitted{};
    for (const bool flat : {false, true}) {
        for (int scale = 0; scale < PlotAxes::ScaleCount; ++scale) {
            const auto [low, high] = drawn[static_cast<std::size_t>(scale)];
            const bool anyDrawn = low <= high;
            if ((anyDrawn && IsFlatRange(low, high)) != flat)
                continue;
            std::vector<double> zeros;
            for (int other = 0; flat && other < PlotAxes::ScaleCount; ++other) {
                const std::optional<double> zero = ZeroPlace(m_axes.valueScale(other));
                if (fitted[static_cast<std::size_t>(other)] && m_axes.isValueAxisShown(other)
                    && zero)
                    zeros.push_back(*zero);
            }
            const double flatAt = flat ? FlatValuePlace(low, zeros) : 0.5;
            const std::optional<ValueScale> zoomed = m_navigator->zoomedScale(scale);
            const ValueScale shown =
                m_navigator->restoredScale(scale).value_or(m_axes.valueScale(scale));
            // A fresh fit makes the room that later fits keep to.
            const int mostDecimals = follow == ScaleFollow::Fresh ? std::numeric_limits<int>::max()
                                                                  : m_axes.heldDecimals(scale);
            m_axes.setValueScale(
                scale,
                zoomed ? *zoomed : FollowingScale(shown, low, high, follow, flatAt, mostDecimals),
                anyDrawn, separator);
            fitted[static_cast<std::size_t>(scale)] = true;
        }
    }
    // As for a new recording, the axes take the room of their texts alone.
    if (follow == ScaleFollow::Fresh)
        m_axes.releaseRoom();
}

// Room around the plot for the axes: left and below it, right of it before
// the legend, which stands at the right edge, vertically centred. While the
// rows have times (a recording), the strip of the whole recording under the
// time axis, where it earns its height.
void DataChart::layOut()
{
    const QMarginsF room = m_axes.room();
    const qreal legendWidth = std::ceil(m_legend.width());
    const int left = Margin + static_cast<int>(room.left());
    const int top = Margin;
    const int right = width() - Margin - static_cast<int>(legendWidth) - LegendGap
                      - static_cast<int>(room.right());
    const int bottomWithout = height() - Margin - static_cast<int>(room.bottom());
    const bool overview =
        m_sampleInterval && m_grid.rowCount() >= 2
        && (m_navigator->isZoomed()
            || bottomWithout - OverviewHeight - OverviewGap - top >= LeastPlotHeightBesideOverview);
    const int bottom = bottomWithout - (overview ? OverviewHeight + OverviewGap : 0);
    const QRectF plot(left, top, std::max(1, right - left), std::max(1, bottom - top));
    std::array<ValueSpan, PlotMap::ScaleCount> values;
    for (std::size_t scale = 0; scale < values.size(); ++scale) {
        const ValueScale &shown = m_axes.valueScale(static_cast<int>(scale));
        values[scale] = {shown.low, shown.high};
    }
    m_map = PlotMap(plot, m_navigator->span(), values, devicePixelRatioF());
    m_legend.setArea(QRectF(plot.right() + room.right() + LegendGap, 0, legendWidth, height()));
    const int stripWidth = m_overview.map().pixelWidth();
    m_overview.setArea(overview ? QRectF(plot.left(), plot.bottom() + room.bottom() + OverviewGap,
                                         plot.width(), OverviewHeight)
                                : QRectF(),
                       devicePixelRatioF());
    // Reduced for its pixels.
    if (m_overview.map().pixelWidth() != stripWidth)
        m_overviewStale = true;
    m_overview.setView(m_navigator->span());
}

void DataChart::reduceLines(RowRange rows)
{
    const std::array<std::span<const double>, ColumnCount> all = m_grid.columns();
    const std::array<std::span<const ValueRange>, ColumnCount> allRanges = m_grid.blockRanges();
    // Hidden columns are not reduced at all.
    std::vector<std::span<const double>> columns;
    std::vector<std::span<const ValueRange>> ranges;
    std::vector<int> drawn;
    for (int column = 1; column <= ColumnCount; ++column) {
        if (isColumnDrawn(column)) {
            columns.push_back(all[Index(column)]);
            ranges.push_back(allRanges[Index(column)]);
            drawn.push_back(column);
        }
    }
    const PixelColumnRows pixelRows(m_map, rows.first, rows.last);
    std::vector<QList<QPointF>> reduced =
        DecimateColumns(columns, pixelRows, ranges, m_grid.parallelism());
    std::array<QList<QPointF>, ColumnCount> points;
    for (std::size_t i = 0; i < drawn.size(); ++i)
        points[Index(drawn[i])] = std::move(reduced[i]);
    m_lines.setLines(std::move(points), m_map);
}

// Where the shown columns' missing samples lie, in the plot's pixel columns;
// a column without a single measured value says so.
void DataChart::markMissing(RowRange rows)
{
    std::vector<std::vector<PixelRun>> runs(ColumnCount);
    m_withoutValues.clear();
    for (int column = 1; column <= ColumnCount; ++column) {
        if (!isColumnDrawn(column))
            continue;
        const logger::RowSet &missing = m_grid.missingSamples(column);
        runs[Index(column)] = MissingRuns(missing, m_map, rows.first, rows.last);
        if (AllMissing(missing, static_cast<std::size_t>(m_grid.rowCount())))
            m_withoutValues.append(columnLabel(column) + u": kein gültiger Wert"_s);
    }
    m_missing.setRuns(std::move(runs), m_map.devicePixelRatio());
}

// The whole recording in the strip, reduced again only when the grid, the
// shown columns or the strip's width changed.
void DataChart::updateOverview()
{
    if (m_overview.area().isEmpty() || !m_overviewStale)
        return;
    const PlotMap &strip = m_overview.map();
    std::vector<QList<QPointF>> whole(ColumnCount);
    if (!m_navigator->isZoomed() && strip.pixelWidth() == m_map.pixelWidth()) {
        // Not zoomed, the lines drawn are those of the whole recording.
        for (int column = 1; column <= ColumnCount; ++column)
            whole[Index(column)] = m_lines.points(column);
    } else {
        const std::array<std::span<const double>, ColumnCount> all = m_grid.columns();
        const std::array<std::span<const ValueRange>, ColumnCount> ranges = m_grid.blockRanges();
        const PixelColumnRows pixelRows(strip.withRows({1, double(std::max(m_grid.rowCount(), 2))}),
                                        1, m_grid.rowCount());
        for (int column = 1; column <= ColumnCount; ++column) {
            if (!isColumnDrawn(column))
                continue;
            const std::span<const double> values[] = {all[Index(column)]};
            const std::span<const ValueRange> blocks[] = {ranges[Index(column)]};
            whole[Index(column)] =
                std::move(DecimateColumns(values, pixelRows, blocks, m_grid.parallelism()).front());
        }
    }
    m_overview.setLines(std::move(whole), m_grid.rowCount());
    std::vector<std::vector<PixelRun>> missing(ColumnCount);
    for (int column = 1; column <= ColumnCount; ++column) {
        if (isColumnDrawn(column))
            missing[Index(column)] =
                MissingRuns(m_grid.missingSamples(column), m_overview.map(), 1, m_grid.rowCount());
    }
    m_overview.setMissing(std::move(missing));
    m_overviewStale = false;
}

void DataChart::handMapsToTools()
{
    std::array<QRectF, PlotMap::ScaleCount> axes;
    std::array<ValueScale, PlotMap::ScaleCount> scales;
    for (std::size_t scale = 0; scale < axes.size(); ++scale) {
        axes[scale] = m_axes.valueAxisRect(static_cast<int>(scale), m_map.area());
        scales[scale] = m_axes.valueScale(static_cast<int>(scale));
    }
    m_navigator->setMaps(m_map, m_overview.map(), axes, scales);
    m_span->setRowFormat(m_format);
    m_span->setMap(m_map);
    m_readout->setRowFormat(m_format);
    m_readout->setMap(m_map);
}

// What a screen reader reads of the chart: the readout at the pointer, else
// the measured span, else how the chart is used.
void DataChart::updateDescription()
{
    const QString text = m_shortOfMemory        ? MemoryShortageText()
                         : m_readout->row() > 0 ? m_readout->text()
                         : m_span->span()       ? m_span->table().spoken()
                                                : ChartHelpText();
    if (accessibleDescription() != text)
        setAccessibleDescription(text);
}

bool DataChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip)
        return FilterOrNoteShortage(this,
                                    [&] { return showToolTip(*static_cast<QHelpEvent *>(event)); });
    return QWidget::event(event);
}

int DataChart::valueAxisAt(QPointF position) const
{
    for (int scale = 0; scale < PlotAxes::ScaleCount; ++scale) {
        if (m_axes.valueAxisRect(scale, m_map.area()).contains(position))
            return scale;
    }
    return -1;
}

bool DataChart::showToolTip(const QHelpEvent &event)
{
    const QPointF position = event.pos();
    QString text;
    if (m_map.area().contains(position)) {
        text.clear(); // the readout speaks there
    } else if (m_overview.area().contains(position)) {
        text = u"Übersicht der ganzen Aufzeichnung: Ziehen oder Klicken verschiebt den "
               u"Ausschnitt, das Mausrad zoomt"_s;
    } else if (valueAxisAt(position) >= 0) {
        text = u"Mausrad: nur diese Achse zoomen; Doppelklick oder Esc: alle Achsen "
               u"einpassen"_s;
    } else if (m_legend.area().contains(position)) {
        text = u"Klick auf einen Eintrag oder Taste 1 bis 4: Reihe aus- oder einblenden"_s;
    } else {
        text = u"F1: Bedienung des Diagramms"_s;
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event.globalPos(), text, this);
    return true;
}

void DataChart::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::PaletteChange) {
        RunOrNoteShortage(this, [this] { applyStyle(); });
        rebuild();
    }
}

void DataChart::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The pixel ratio is the screen's only now. Not drawn yet: the window
    // manager's frame is still to resize the window.
    m_stale = true;
    buildOrKeep();
}

void DataChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    rebuild();
}

// A click on a legend entry hides its series or shows it again.
void DataChart::mousePressEvent(QMouseEvent *event)
{
    const int column = event->button() == Qt::LeftButton ? m_legend.entryAt(event->position()) : 0;
    if (column == 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    RunOrNoteShortage(this, [&] { setColumnShown(column, !isColumnShown(column)); });
}

// The kept layers, drawn once per drawing; a readout or a span moving over
// them repaints only itself on a copy of them (benchmarks Readout and
// SpanStatistics).
void DataChart::drawKeptLayers()
{
    m_keptDrawn = true;
    // The span's copy goes first, so that the picture is drawn in its own
    // memory again rather than in a fresh one.
    m_span->setBackdrop(QImage());
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (m_kept.size() != pixels) {
        // The picture drawn last stays where there is no memory for a new one.
        QImage fresh(pixels, QImage::Format_RGB32);
        if (fresh.isNull() && !pixels.isEmpty())
            throw std::bad_alloc();
        FaultInPages(fresh);
        m_kept = std::move(fresh);
    }
    if (m_kept.isNull())
        return;
    // The strip's lines meanwhile on another thread: they share nothing
    // with the plot (benchmark Show).
    logger::TaskGroup strip(m_grid.parallelism());
    if (m_overview.linesStale())
        strip.run([this] { m_overview.drawStaleLines(); });
    m_kept.setDevicePixelRatio(ratio);
    m_kept.fill(Qt::white);
    {
        QPainter painter(&m_kept);
        m_axes.paintGrid(painter, m_map);
    }
    m_missing.paintTint(m_kept, m_map);
    m_lines.draw(m_kept);
    m_missing.paintLanes(m_kept, m_map.area());
    QPainter painter(&m_kept);
    paintPlotNote(painter);
    m_axes.paintAxes(painter, m_map);
    strip.wait();
    m_overview.paint(painter, palette());
    m_legend.paint(painter);
    painter.end();
    m_span->setBackdrop(m_kept);
}

void DataChart::drawKeptLayersOrNoteShortage() noexcept
{
    try {
        drawKeptLayers();
    } catch (const std::bad_alloc &) {
        m_keptDrawn = true; // the picture as far as it got
        noteMemoryShortage();
    }
}

void DataChart::paintEvent(QPaintEvent *event)
{
    // A paint of the whole chart shows a new drawing at once; an update
    // asked for in it would paint it all a second time.
    if (m_stale) {
        buildOrKeep();
        if (!(visibleRegion() - event->region()).isEmpty())
            update();
    }
    if (!m_keptDrawn)
        drawKeptLayersOrNoteShortage();
    m_painted = true;
    QPainter painter(this);
    // A picture kept from a smaller chart leaves the rest white.
    if (m_kept.deviceIndependentSize().toSize() != size())
        painter.fillRect(rect(), Qt::white);
    painter.drawImage(QPointF(0, 0), m_kept);
    RunOrNoteShortage(this, [&] {
        for (const auto &[layer, overlay] : m_overlays)
            overlay->paintLayer(painter, layer);
        if (m_shortOfMemory)
            paintShortageNote(painter);
    });
    if (hasFocus() && m_focusFrameShown)
        paintFocusFrame(painter);
}

// The keys act on the chart wherever the focus is in its window; the frame
// tells a keyboard user that Tab has reached it.
void DataChart::paintFocusFrame(QPainter &painter) const
{
    constexpr int FrameWidth = 2;
    painter.setPen(QPen(palette().color(QPalette::Highlight), FrameWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRectF(rect()).adjusted(FrameWidth / 2.0, FrameWidth / 2.0, -FrameWidth / 2.0,
                                             -FrameWidth / 2.0));
}

// As browsers do: a frame for the focus that the keyboard brought, none
// for a click's; a window coming back to the front keeps what it showed.
// Repainted only where the frame comes or goes: the window's activation
// at its start gives the chart the focus, which changes nothing shown.
// QWidget's own handlers would repaint it all, so they are not called.
void DataChart::focusInEvent(QFocusEvent *event)
{
    if (event->reason() != Qt::ActiveWindowFocusReason)
        m_focusFrameShown =
            event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    if (m_focusFrameShown)
        update();
}

void DataChart::focusOutEvent(QFocusEvent * /*event*/)
{
    if (m_focusFrameShown)
        update();
}

// No records, or a series without any valid sample.
QString DataChart::plotNote() const
{
    if (!m_placeholder && m_grid.rowCount() == 0)
        return u"Die Datei enthält keine Datensätze."_s;
    return m_withoutValues.join(u'\n');
}

// Where the lines would be, or over the zero lines of the missing samples.
void DataChart::paintPlotNote(QPainter &painter) const
{
    const QString note = plotNote();
    if (note.isEmpty())
        return;
    painter.setFont(font());
    painter.setPen(QColor(0x20, 0x20, 0x20));
    painter.drawText(m_map.area(), Qt::AlignCenter | Qt::TextWordWrap, note);
}

void DataChart::paintShortageNote(QPainter &painter) const
{
    const QRectF area = m_map.area().isEmpty() ? QRectF(rect()) : m_map.area();
    const QString text = MemoryShortageText();
    const QFontMetricsF metrics(font());
    constexpr qreal Padding = 6;
    const QRectF textRect = metrics.boundingRect(
        QRectF(0, 0, std::max(50.0, area.width() - 4 * Padding), 10000), Qt::TextWordWrap, text);
    QRectF box(QPointF(), textRect.size() + QSizeF(2 * Padding, 2 * Padding));
    box.moveCenter(QPointF(area.center().x(), area.bottom() - box.height() / 2 - Padding));
    PaintTipBox(painter, box, palette());
    painter.setFont(font());
    painter.drawText(box.adjusted(Padding, Padding, -Padding, -Padding), Qt::TextWordWrap, text);
}
