#include "SpanTool.h"

#include "chart/MemoryShortage.h"

#include "WindowKeys.h"

#include "chart/ChartGrid.h"
#include "chart/TipBox.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr qreal Padding = 5;
constexpr qreal ColumnGap = 12;
constexpr qreal CornerGap = 8; // from the plot's edges
constexpr qreal CompactFontScale = 0.8;

QStaticText Prepared(const QString &text, const QFont &font)
{
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.prepare(QTransform(), font);
    return prepared;
}

// The highlight colour, faint: white becomes it, and darker colours keep
// nearly their own.
QColor Tint(const QPalette &palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    const auto faint = [](int channel) { return 255 - (255 - channel) * 16 / 100; };
    return QColor(faint(highlight.red()), faint(highlight.green()), faint(highlight.blue()));
}

} // namespace

struct SpanTool::Cache {
    std::optional<GridSummary> summary; // of the cells as they are
    std::optional<RowRange> span;       // of the table
    RowFormat format;
    SpanTable table;
};

SpanTool::SpanTool(QWidget *plot, const ChartGrid &grid)
    : m_plot(plot), m_grid(grid), m_cache(std::make_unique<Cache>())
{
    setObjectName(QStringLiteral("spanTool"));
    plot->installEventFilter(this);
    addKeys();
}

SpanTool::~SpanTool() = default;

void SpanTool::addKeys()
{
    const auto add = [this](QKeySequence key, auto action) {
        AddWindowKeys(m_plot, {key}, this, action);
    };
    const auto tenth = [this] { return std::max(1, (m_span->last - m_span->first) / 10); };
    // A hundredth of the view.
    const auto step = [this] {
        const AxisSpan rows = m_map.rows();
        return std::max(1, static_cast<int>(rows.max - rows.min) / 100);
    };
    add(Qt::SHIFT | Qt::Key_Left, [this, tenth] {
        if (m_span)
            moveBy(-tenth());
    });
    add(Qt::SHIFT | Qt::Key_Right, [this, tenth] {
        if (m_span)
            moveBy(tenth());
    });
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_Left, [this, step] {
        if (m_span)
            moveEnd(-step());
    });
    add(Qt::CTRL | Qt::SHIFT | Qt::Key_Right, [this, step] {
        if (m_span)
            moveEnd(step());
    });
    add(Qt::Key_Delete, [this] { clear(); });
    add(Qt::Key_M, [this] { markMiddle(); });
}

void SpanTool::markSpan(int first, int last)
{
    if (first > last)
        std::swap(first, last);
    first = std::max(first, 1);
    last = std::min(last, m_grid.rowCount());
    if (last - first < 1) {
        clear();
        return;
    }
    if (m_span == RowRange{first, last})
        return;
    m_span = RowRange{first, last};
    relayOut();
}

void SpanTool::clear()
{
    if (!m_span)
        return;
    m_span.reset();
    relayOut();
}

SpanTable SpanTool::table() const
{
    if (!m_span)
        return {};
    Cache &cache = *m_cache;
    if (cache.span == m_span && cache.format == m_format)
        return cache.table;
    if (!cache.summary)
        cache.summary.emplace(m_grid);
    cache.table = SpanTableOf(m_grid, *cache.summary, m_span->first, m_span->last, m_format);
    cache.span = m_span;
    cache.format = m_format;
    return cache.table;
}

void SpanTool::gridChanged()
{
    *m_cache = {};
    if (m_span && m_span->last > m_grid.rowCount())
        m_span.reset();
    relayOut();
}

void SpanTool::setRowFormat(const RowFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    relayOut();
}

void SpanTool::setMap(const PlotMap &map)
{
    if (map == m_map)
        return;
    m_map = map;
    relayOut();
}

QRect SpanTool::paintedRect() const
{
    return m_span ? m_map.area().united(m_box).toAlignedRect().adjusted(-2, -2, 2, 2) : QRect();
}

void SpanTool::relayOut()
{
    m_plot->update(paintedRect());
    if (m_span) {
        // At the top of the plot's part beside the span, the wider one, so
        // that the span stays seen; in a smaller font where that lets it fit.
        // Where even that part is too narrow, it reaches out over the axes
        // and legend on that side to cover as little of the plot as it can.
        const SpanTable shown = table();
        const QRectF &plot = m_map.area();
        const qreal first = std::clamp(m_map.x(m_span->first), plot.left(), plot.right());
        const qreal last = std::clamp(m_map.x(m_span->last), plot.left(), plot.right());
        const bool right = plot.right() - last >= first - plot.left();
        const qreal besideWidth =
            (right ? plot.right() - last : first - plot.left()) - 2 * CornerGap;
        QFont font = m_plot->font();
        QSizeF size;
        // Laid out in the chart's font only where it may fit (benchmark
        // SpanStatistics: a span over the whole plot).
        if (!(m_fullTableWidth > besideWidth)) {
            size = layOutTable(shown, font);
            m_fullTableWidth = size.width();
        }
        if (size.isEmpty() || size.width() > besideWidth) {
            font.setPointSizeF(font.pointSizeF() * CompactFontScale);
            size = layOutTable(shown, font);
        }
        qreal x = right ? plot.right() - CornerGap - size.width() : plot.left() + CornerGap;
        if (size.width() > besideWidth) {
            const QRectF chart = m_plot->rect();
            x = right ? std::max(chart.left(), chart.right() - CornerGap - size.width())
                      : std::min(chart.left() + CornerGap, chart.right() - size.width());
        }
        m_box = QRectF(QPointF(x, plot.top() + CornerGap), size);
    } else {
        m_box = {};
        m_fullTableWidth = 0;
    }
    m_plot->update(paintedRect());
    emit changed();
}

QSizeF SpanTool::layOutTable(const SpanTable &shown, const QFont &font)
{
    m_tableFont = font;
    m_heading = Prepared(shown.heading, font);
    m_note = Prepared(shown.note, font);
    m_cells.clear();
    m_columnWidths.assign(static_cast<std::size_t>(shown.header.size()), 0);
    const auto addRow = [&](const QStringList &row) {
        std::vector<QStaticText> &cells = m_cells.emplace_back();
        for (qsizetype i = 0; i < row.size() && i < qsizetype(m_columnWidths.size()); ++i) {
            cells.push_back(Prepared(row[i], font));
            qreal &width = m_columnWidths[static_cast<std::size_t>(i)];
            width = std::max(width, cells.back().size().width());
        }
    };
    if (!shown.header.isEmpty())
        addRow(shown.header);
    for (const QStringList &row : shown.rows)
        addRow(row);
    qreal width = 0;
    for (const qreal column : m_columnWidths)
        width += column + ColumnGap;
    width = std::max({width - ColumnGap, m_heading.size().width(), m_note.size().width()});
    const qreal line = QFontMetricsF(font).lineSpacing();
    const auto lines = static_cast<qreal>(1 + m_cells.size() + (shown.note.isEmpty() ? 0 : 1));
    return {width + 2 * Padding, lines * line + 2 * Padding};
}

void SpanTool::paintLayer(QPainter &painter, PlotLayer layer) const
{
    if (!m_span)
        return;
    const QPalette palette = m_plot->palette();
    const QRectF &plot = m_map.area();
    if (layer == PlotLayer::SpanBand) {
        const qreal first = m_map.x(m_span->first);
        const qreal last = m_map.x(m_span->last);
        const qreal left = std::clamp(first, plot.left(), plot.right());
        const qreal right = std::clamp(last, plot.left(), plot.right());
        if (right > left)
            paintBand(painter, QRectF(QPointF(left, plot.top()), QPointF(right, plot.bottom())));
        painter.setPen(QPen(palette.color(QPalette::Highlight), 0));
        for (const qreal edge : {first, last}) {
            if (edge >= plot.left() && edge <= plot.right())
                painter.drawLine(QPointF(edge, plot.top()), QPointF(edge, plot.bottom()));
        }
        return;
    }
    if (layer != PlotLayer::SpanTable)
        return;
    PaintTipBox(painter, m_box, palette);
    // The font the texts were laid out in, or they are laid out again.
    painter.setFont(m_tableFont);
    const qreal line = QFontMetricsF(m_tableFont).lineSpacing();
    QPointF at = m_box.topLeft() + QPointF(Padding, Padding);
    painter.drawStaticText(at, m_heading);
    at.ry() += line;
    for (const std::vector<QStaticText> &cells : m_cells) {
        qreal x = at.x();
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const qreal width = m_columnWidths[i];
            const qreal indent = i == 0 ? 0 : width - cells[i].size().width();
            painter.drawStaticText(QPointF(x + indent, at.y()), cells[i]);
            x += width + ColumnGap;
        }
        at.ry() += line;
    }
    if (!m_note.text().isEmpty())
        painter.drawStaticText(at, m_note);
}

void SpanTool::setBackdrop(const QImage &backdrop)
{
    m_backdrop = backdrop;
    m_tinted = QImage();
}

// The band is the picture under it tinted, copied from a tinted picture made
// once per drawing: grid and lines show through as they are, and a band
// dragged over the whole plot costs a copy (benchmark SpanStatistics).
void SpanTool::paintBand(QPainter &painter, const QRectF &band) const
{
    const QColor tint = Tint(m_plot->palette());
    if (m_backdrop.isNull()) {
        painter.fillRect(band, tint);
        return;
    }
    if (m_tinted.isNull()) {
        m_tinted = m_backdrop.copy();
        QPainter tinting(&m_tinted);
        tinting.setCompositionMode(QPainter::CompositionMode_Multiply);
        tinting.fillRect(m_map.area(), tint);
    }
    const qreal ratio = m_tinted.devicePixelRatio();
    const QRectF source(band.topLeft() * ratio, band.size() * ratio);
    painter.drawImage(band, m_tinted, source);
}

int SpanTool::rowAt(qreal x) const
{
    const AxisSpan rows = m_map.rows();
    const double first = std::ceil(rows.min);
    const double last = std::floor(rows.max);
    if (last < first || m_grid.rowCount() == 0)
        return 0;
    return static_cast<int>(std::clamp(std::round(m_map.rowAt(x)), first, last));
}

SpanTool::Drag SpanTool::edgeAt(QPointF position) const
{
    if (!m_span || !m_map.area().contains(position))
        return Drag::None;
    const qreal toFirst = std::abs(position.x() - m_map.x(m_span->first));
    const qreal toLast = std::abs(position.x() - m_map.x(m_span->last));
    if (std::min(toFirst, toLast) > EdgeReach)
        return Drag::None;
    return toFirst <= toLast ? Drag::First : Drag::Last;
}

bool SpanTool::eventFilter(QObject *watched, QEvent *event)
{
    return FilterOrNoteShortage(m_plot, [&] { return filter(watched, event); });
}

bool SpanTool::filter(QObject *watched, QEvent *event)
{
    if (watched != m_plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent *>(event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent *>(event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent *>(event));
    default:
        return false;
    }
}

bool SpanTool::mousePress(QMouseEvent *event)
{
    const QPointF position = event->position();
    if (m_drag != Drag::None || event->button() != Qt::LeftButton
        || !m_map.area().contains(position))
        return false;
    if (event->modifiers() == Qt::NoModifier && chooseExtremeAt(position))
        return true;
    const Drag edge = edgeAt(position);
    if (edge != Drag::None) {
        m_drag = edge;
    } else if (event->modifiers() == Qt::ShiftModifier) {
        const int row = rowAt(position.x());
        m_drag =
            m_span && row >= m_span->first && row <= m_span->last ? Drag::MoveSpan : Drag::NewSpan;
        if (m_drag == Drag::MoveSpan)
            m_plot->setCursor(Qt::SizeAllCursor);
    } else {
        return false;
    }
    m_pressPosition = position;
    m_pressSpan = m_span;
    m_dragged = false;
    return true;
}

bool SpanTool::chooseExtremeAt(QPointF position)
{
    if (!m_span || !m_box.contains(position))
        return false;
    const SpanTable shown = table();
    const qreal line = QFontMetricsF(m_plot->font()).lineSpacing();
    // Below the heading and the header.
    const auto row =
        static_cast<qsizetype>(std::floor((position.y() - m_box.top() - Padding) / line) - 2);
    if (row < 0 || row >= qsizetype(shown.extremeRows.size()))
        return false;
    qreal x = m_box.left() + Padding;
    for (std::size_t cell = 0; cell < m_columnWidths.size(); ++cell) {
        x += m_columnWidths[cell] + ColumnGap;
        if (position.x() >= x - ColumnGap / 2)
            continue;
        const std::size_t first = m_columnWidths.size() - 2; // "Min bei"
        if (cell < first)
            return false;
        const int chosen = shown.extremeRows[static_cast<std::size_t>(row)][cell - first];
        if (chosen == 0)
            return false;
        const QString name = shown.rows[static_cast<std::size_t>(row)].value(0).section(u' ', 0, 0);
        emit extremeChosen(chosen, (cell == first ? u"Kleinstes "_s : u"Größtes "_s) + name
                                       + u" der Spanne"_s);
        return true;
    }
    return false;
}

bool SpanTool::mouseMove(QMouseEvent *event)
{
    const QPointF position = event->position();
    if (m_drag == Drag::None) {
        if (event->buttons() == Qt::NoButton)
            setEdgeCursor(edgeAt(position) != Drag::None);
        return false;
    }
    m_dragged =
        m_dragged
        || std::abs(position.x() - m_pressPosition.x()) >= QApplication::startDragDistance();
    drag(position);
    return true;
}

void SpanTool::drag(QPointF position)
{
    const QRectF &area = m_map.area();
    const int row = rowAt(std::clamp(position.x(), area.left(), area.right()));
    const int pressRow = rowAt(m_pressPosition.x());
    switch (m_drag) {
    case Drag::NewSpan:
        if (m_dragged)
            markSpan(pressRow, row);
        break;
    case Drag::MoveSpan: {
        const int total = m_grid.rowCount();
        const int width = m_pressSpan->last - m_pressSpan->first;
        const int first =
            std::clamp(m_pressSpan->first + (row - pressRow), 1, std::max(1, total - width));
        markSpan(first, first + width);
        break;
    }
    case Drag::First:
        markSpan(row, m_pressSpan->last);
        break;
    case Drag::Last:
        markSpan(m_pressSpan->first, row);
        break;
    case Drag::None:
        break;
    }
}

bool SpanTool::mouseRelease(QMouseEvent *event)
{
    if (m_drag == Drag::None || event->button() != Qt::LeftButton)
        return m_drag != Drag::None;
    const Drag ended = m_drag;
    m_drag = Drag::None;
    m_edgeCursor = false;
    m_plot->setCursor(Qt::CrossCursor);
    // A Shift click clears the span.
    if ((ended == Drag::NewSpan || ended == Drag::MoveSpan) && !m_dragged)
        clear();
    return true;
}

void SpanTool::setEdgeCursor(bool edge)
{
    if (edge == m_edgeCursor)
        return;
    m_edgeCursor = edge;
    m_plot->setCursor(edge ? Qt::SizeHorCursor : Qt::CrossCursor);
}

void SpanTool::moveBy(int rows)
{
    const int width = m_span->last - m_span->first;
    const int first = std::clamp(m_span->first + rows, 1, std::max(1, m_grid.rowCount() - width));
    markSpan(first, first + width);
}

void SpanTool::moveEnd(int rows)
{
    markSpan(m_span->first, std::max(m_span->first + 1, m_span->last + rows));
}

// The middle third of the view, at least two rows.
void SpanTool::markMiddle()
{
    const AxisSpan view = m_map.rows();
    const int first = static_cast<int>(std::ceil(view.min));
    const int last = static_cast<int>(std::floor(view.max));
    const int third = (last - first) / 3;
    markSpan(first + third, std::max(first + 2 * third, first + third + 1));
}
