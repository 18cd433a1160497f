/*
 * Lets the user mark a span of rows by mouse or keys and shows it as a tinted band with a table of
 * figures. Drags and keys end in markSpan() or clear(), which settle m_span and call relayOut();
 * that places the table, fills m_texts and m_box and emits changed(), and paintLayer() draws the
 * result. A drag runs from mousePress() through mouseMove() to mouseRelease(), with m_drag saying
 * what moves and m_pressSpan where it began. To keep dragging quick, the table, the layout sizes
 * and the prepared texts are each cached, and each has its own condition for being dropped.
 */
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

// Lays the text out now rather than at the first paint, so its size can be measured. Plain text
// keeps a "<" from being taken for markup.
QStaticText Prepared(const QString &text, const QFont &font)
{
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.prepare(QTransform(), font);
    return prepared;
}

// Text broken into lines no wider than `width` where it can be: at its
// " · ", which a break leaves out, and after its commas. widthOf(piece)
// gives the width of a piece between them; separator: that of " · ", space:
// that of " ".
template <class WidthOf>
QStringList BrokenLines(const QString &text, const WidthOf &widthOf, qreal separator, qreal space,
                        qreal width)
{
    QStringList lines;
    QString line;
    qreal lineWidth = 0;
    for (const QString &part : text.split(u" · "_s)) {
        const QStringList pieces = part.split(u", "_s);
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            // The split took the commas away, so each piece but a part's last gets its own back.
            const QString piece = i + 1 < pieces.size() ? pieces[i] + u',' : pieces[i];
            const qreal pieceWidth = widthOf(piece);
            // The first piece of a part follows a " · ", the others a comma and a space.
            const qreal gap = i == 0 ? separator : space;
            // The first piece of a line is taken whatever its width, so one wider than the limit
            // stands alone and sticks out. For "a · b, c" with widths 40, 50 and 30, gaps 10 and 5
            // and a limit of 100, "a · b," just fits at 100 and "c" starts a new line.
            if (line.isEmpty()) {
                line = piece;
                lineWidth = pieceWidth;
            } else if (lineWidth + gap + pieceWidth > width) {
                lines.append(line);
                line = piece;
                lineWidth = pieceWidth;
            } else {
                line += (i == 0 ? u" · "_s : u" "_s) + piece;
                lineWidth += gap + pieceWidth;
            }
        }
    }
    lines.append(line);
    return lines;
}

// The highlight colour, faint: white becomes it, and darker colours keep
// nearly their own.
QColor Tint(const QPalette &palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    // Keeps 16 % of the distance from white: 255 stays 255, and 0 becomes 255 - 40 = 215.
    const auto faint = [](int channel) { return 255 - (255 - channel) * 16 / 100; };
    return QColor(faint(highlight.red()), faint(highlight.green()), faint(highlight.blue()));
}

} // namespace

// The summary depends on the cells alone and serves every span; span and format are the key under
// which the table is valid. An empty span means no table has been made yet.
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

// Defined here, where Cache is a complete type, as unique_ptr needs to delete it.
SpanTool::~SpanTool() = default;

void SpanTool::addKeys()
{
    const auto add = [this](QKeySequence key, auto action) {
        AddWindowKeys(m_plot, {key}, this, action);
    };
    // Reads m_span unchecked, so the handlers test it before they call this. A span 100..600 moves
    // by 50 rows; 3..8 would give 0 and moves by 1.
    const auto tenth = [this] { return std::max(1, (m_span->last - m_span->first) / 10); };
    // A hundredth of the view.
    const auto step = [this] {
        // A view of 1 to 1001 steps by 10 rows, one of less than 200 by a single row.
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

// Takes the ends in either order, cuts them to the grid and clears the span if fewer than two rows
// remain. With 500 rows, 480 and 900 give 480..500, while 600 and 700 leave nothing and clear.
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
    // A drag sends many moves within one row; these neither lay out again nor emit changed().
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
    // The table is asked for at each layout and each click on the box, and made anew only when
    // span or format differ.
    if (cache.span == m_span && cache.format == m_format)
        return cache.table;
    if (!cache.summary)
        cache.summary.emplace(m_grid);
    // The key is set after the table, so if making the table fails, the old key still goes with
    // the old table.
    cache.table = SpanTableOf(m_grid, *cache.summary, m_span->first, m_span->last, m_format);
    cache.span = m_span;
    cache.format = m_format;
    return cache.table;
}

void SpanTool::gridChanged()
{
    *m_cache = {};
    // The sizes were measured with the old figures. Prepared texts may stay, as they are looked up
    // by their text and font. A span reaching past the new last row is dropped, not shortened.
    m_layoutSizes = {};
    if (m_span && m_span->last > m_grid.rowCount())
        m_span.reset();
    relayOut();
}

void SpanTool::setRowFormat(const RowFormat &format)
{
    if (format == m_format)
        return;
    // The cached table needs no reset here, since table() compares the format itself.
    m_format = format;
    m_layoutSizes = {}; // of other texts
    relayOut();
}

void SpanTool::setMap(const PlotMap &map)
{
    if (map == m_map)
        return;
    // The remembered sizes stay: they depend on the texts, and placeBeside() compares them with
    // the new room.
    m_map = map;
    relayOut();
}

// The box stays until it is laid out again, also when its span has just
// been cleared.
QRect SpanTool::paintedRect() const
{
    return m_box.isEmpty() ? QRect()
                           : m_map.area().united(m_box).toAlignedRect().adjusted(-2, -2, 2, 2);
}

void SpanTool::relayOut()
{
    // Asks for the old box first and, at the end, for the new one; both are needed when the table
    // moves or goes.
    m_plot->update(paintedRect());
    if (m_span) {
        // Beside the span in the plot, on its wider side, so that the span
        // stays seen; where no layout fits there, beside it reaching out over
        // the axes and legend. Where none fits even so, in the smaller font
        // at the chart's edge on the plot's wider side, covering as little
        // of the plot as it can.
        const SpanTable shown = table();
        const QRectF &plot = m_map.area();
        const QRectF chart = m_plot->rect();
        // The second call widens the limits from the plot to the whole chart and runs only if the
        // first found no place.
        if (!placeBeside(shown, plot.left(), plot.right())
            && !placeBeside(shown, chart.left(), chart.right())) {
            // An end scrolled out of view counts as lying on the plot's edge, so the sides are
            // measured by what is visible.
            const qreal first = std::clamp(m_map.x(m_span->first), plot.left(), plot.right());
            const qreal last = std::clamp(m_map.x(m_span->last), plot.left(), plot.right());
            const bool right = plot.right() - last >= first - plot.left();
            const QSizeF size = layOutTable(shown, {1, 1}); // the smaller font, one part
            // On the right, a table wider than the chart starts at the chart's left edge, so its
            // row names stay visible; on the left, it moves further left rather than run out on
            // the right.
            const qreal x = right
                                ? std::max(chart.left(), chart.right() - CornerGap - size.width())
                                : std::min(chart.left() + CornerGap, chart.right() - size.width());
            m_box = QRectF(QPointF(x, plot.top() + CornerGap), size);
        }
    } else {
        m_box = {};
        m_layoutSizes = {};
    }
    m_plot->update(paintedRect());
    emit changed();
}

// Tries the layouts in order and takes the first that fits; on false m_box is unchanged, but
// m_texts may hold a layout that did not fit, so the caller must lay out again.
bool SpanTool::placeBeside(const SpanTable &shown, qreal left, qreal right)
{
    const QRectF &plot = m_map.area();
    const qreal first = std::clamp(m_map.x(m_span->first), plot.left(), plot.right());
    const qreal last = std::clamp(m_map.x(m_span->last), plot.left(), plot.right());
    const bool onRight = right - last >= first - left;
    // A gap on both sides of the box. With limits 0 and 1000 and a span at 200 to 500, the right
    // side is wider and leaves 500 - 16 = 484; a box 300 wide then starts at 1000 - 8 - 300 = 692.
    const qreal room = (onRight ? right - last : first - left) - 2 * CornerGap;
    const qreal top = plot.top() + CornerGap;
    // Measured to the bottom of the widget, not of the plot, so a long table may hang over what
    // lies below.
    const qreal height = m_plot->rect().bottom() - CornerGap - top;
    for (std::size_t i = 0; i < Layouts.size(); ++i) {
        // A span over the whole plot lays out one table, not all of them
        // (benchmark SpanStatistics).
        const auto fits = [&](QSizeF size) {
            return size.width() <= room && size.height() <= height;
        };
        // An empty size means not measured yet. A known size that does not fit is passed over
        // without laying out.
        if (!m_layoutSizes[i].isEmpty() && !fits(m_layoutSizes[i]))
            continue;
        // Needed even when the size is known, because this call also fills m_texts for the layout
        // chosen.
        const QSizeF size = layOutTable(shown, Layouts[i]);
        m_layoutSizes[i] = size;
        if (fits(size)) {
            const qreal x = onRight ? right - CornerGap - size.width() : left + CornerGap;
            m_box = QRectF(QPointF(x, top), size);
            return true;
        }
    }
    return false;
}

// Fills m_texts with positions relative to the box's corner and returns the box's size, so the
// caller can decide the place afterwards.
QSizeF SpanTool::layOutTable(const SpanTable &shown, Layout layout)
{
    QFont font = m_plot->font();
    if (layout.font > 0)
        font.setPointSizeF(font.pointSizeF() * FontScales[layout.font]);
    LaidOutTexts &kept = m_laidOutTexts[layout.font];
    // Texts prepared in another font have other widths and are dropped together.
    if (kept.font != font)
        kept = {font, {}};
    // Collects the texts of this layout, old and new; at the end it replaces the kept ones, so
    // figures of past spans do not pile up during a drag.
    QHash<QString, QStaticText> used;
    const auto prepared = [&](const QString &text) {
        const auto found = kept.texts.constFind(text);
        const QStaticText laidOut = found != kept.texts.cend() ? *found : Prepared(text, font);
        used.insert(text, laidOut);
        return laidOut;
    };
    m_tableFont = font;
    m_texts.clear();
    const QFontMetricsF metrics(font);
    const qreal line = metrics.lineSpacing();

    // The header first, then the rows; each column as wide as its widest text.
    std::vector<std::vector<QStaticText>> cells;
    // The header sets the number of columns; further cells in a row are ignored, and without a
    // header there are none.
    std::vector<qreal> widths(static_cast<std::size_t>(shown.header.size()), 0);
    const auto addRow = [&](const QStringList &row) {
        std::vector<QStaticText> &texts = cells.emplace_back();
        for (qsizetype i = 0; i < row.size() && i < qsizetype(widths.size()); ++i) {
            texts.push_back(prepared(row[i]));
            qreal &width = widths[static_cast<std::size_t>(i)];
            width = std::max(width, texts.back().size().width());
        }
    };
    if (!shown.header.isEmpty())
        addRow(shown.header);
    for (const QStringList &row : shown.rows)
        addRow(row);
    // The figures' columns in parts of as many each, every part after the
    // names of the rows.
    const int figures = std::max(0, int(widths.size()) - 1);
    // Rounded up so that no column is left over: 7 figures in 3 parts give (7 + 2) / 3 = 3, so
    // columns 1-3, 4-6 and 7. With no figures it is 0, and the loops that step by it do not run.
    const int perPart = figures == 0 ? 0 : (figures + layout.parts - 1) / layout.parts;
    qreal gridWidth = 0;
    for (int from = 1; from <= figures; from += perPart) {
        // Every part repeats the column of names, so its width counts in each.
        qreal width = widths[0];
        for (int column = from; column < std::min(from + perPart, figures + 1); ++column)
            width += ColumnGap + widths[static_cast<std::size_t>(column)];
        gridWidth = std::max(gridWidth, width);
    }

    // Pieces of heading and note measured as laid out, kept with the cells.
    const auto widthOf = [&](const QString &piece) { return prepared(piece).size().width(); };
    // A single part does not break its heading and note, so the gaps are not needed there.
    const qreal separator = layout.parts > 1 ? metrics.horizontalAdvance(u" · "_s) : 0;
    const qreal space = layout.parts > 1 ? metrics.horizontalAdvance(u' ') : 0;
    qreal y = Padding;
    // Starts at the grid's width and grows when a line of heading or note is wider.
    qreal boxWidth = gridWidth;
    const auto addLines = [&](const QString &text) {
        const QStringList lines = layout.parts == 1 || text.isEmpty()
                                      ? QStringList{text}
                                      : BrokenLines(text, widthOf, separator, space, gridWidth);
        for (const QString &textLine : lines) {
            if (textLine.isEmpty())
                continue;
            const QStaticText laidOut = prepared(textLine);
            boxWidth = std::max(boxWidth, laidOut.size().width());
            // Row -2 marks heading and note as no cell; cellRect() and chooseExtremeAt() pass them
            // over.
            m_texts.push_back({QPointF(Padding, y), laidOut, -2, 0, {}});
            y += line;
        }
    };
    addLines(shown.heading);
    for (int from = 1; from <= figures; from += perPart) {
        const int to = std::min(from + perPart, figures + 1);
        if (from > 1)
            y += line / 2; // the parts apart
        for (std::size_t row = 0; row < cells.size(); ++row) {
            const std::vector<QStaticText> &texts = cells[row];
            qreal x = Padding;
            for (int column = 0; column < to && std::size_t(column) < texts.size(); ++column) {
                // In later parts, skips the figures already placed but keeps column 0.
                if (column > 0 && column < from)
                    continue;
                const qreal width = widths[static_cast<std::size_t>(column)];
                const QStaticText &text = texts[static_cast<std::size_t>(column)];
                // Names stand left, figures right: a text 42 wide in a column of 60 is moved in by
                // 18.
                const qreal indent = column == 0 ? 0 : width - text.size().width();
                // The header becomes row -1 and the table's rows count from 0, as in shown.rows.
                // Each cell takes half the gap on both sides, so neighbours meet and a click
                // between two figures still finds one.
                m_texts.push_back({QPointF(x + indent, y), text, int(row) - 1, column,
                                   QRectF(x - ColumnGap / 2, y, width + ColumnGap, line)});
                x += width + ColumnGap;
            }
            y += line;
        }
    }
    addLines(shown.note);
    kept.texts = std::move(used);
    return {boxWidth + 2 * Padding, y + Padding};
}

// Gives the cell in the widget's coordinates, empty if it is not laid out. A row's name, repeated
// in every part, is found in the first.
QRectF SpanTool::cellRect(int row, int column) const
{
    for (const PlacedText &placed : m_texts) {
        if (placed.row == row && placed.column == column && row >= -1)
            return placed.cell.translated(m_box.topLeft());
    }
    return {};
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
        // The fill uses the clamped ends, the edge lines the true ones: an end out of view is
        // filled up to the plot's border but gets no line there.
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
    for (const PlacedText &placed : m_texts)
        painter.drawStaticText(m_box.topLeft() + placed.at, placed.text);
}

void SpanTool::setBackdrop(const QImage &backdrop)
{
    m_backdrop = backdrop;
    // Made again at the next paint of the band, from the new picture.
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
        // Tints the whole plot area once, so any band can be copied from it. Multiplying turns
        // white into the tint and leaves black black, which keeps the lines readable.
        m_tinted = m_backdrop.copy();
        QPainter tinting(&m_tinted);
        tinting.setCompositionMode(QPainter::CompositionMode_Multiply);
        tinting.fillRect(m_map.area(), tint);
    }
    const qreal ratio = m_tinted.devicePixelRatio();
    // The source is in the picture's device pixels: at a ratio of 2, a band starting at 100 is
    // read from 200.
    const QRectF source(band.topLeft() * ratio, band.size() * ratio);
    painter.drawImage(band, m_tinted, source);
}

int SpanTool::rowAt(qreal x) const
{
    const AxisSpan rows = m_map.rows();
    const double first = std::ceil(rows.min);
    const double last = std::floor(rows.max);
    // 0 stands for no row, as rows count from 1. Otherwise the nearest whole row, limited to those
    // in view.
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
    // When both ends are equally near, the first is taken.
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

// Returning true keeps the press from the plot. The order matters: a figure in the table comes
// before the span's edge under it, and an edge before a Shift drag.
bool SpanTool::mousePress(QMouseEvent *event)
{
    const QPointF position = event->position();
    // A second button pressed during a drag does not start another one.
    if (m_drag != Drag::None || event->button() != Qt::LeftButton)
        return false;
    // The table may reach out over the axes and legend; what it covers
    // there takes no click (a legend entry would hide its series).
    if (event->modifiers() == Qt::NoModifier && chooseExtremeAt(position))
        return true;
    if (!m_map.area().contains(position))
        return m_span && m_box.contains(position);
    const Drag edge = edgeAt(position);
    if (edge != Drag::None) {
        m_drag = edge;
    } else if (event->modifiers() == Qt::ShiftModifier) {
        const int row = rowAt(position.x());
        // Shift inside the span moves it, anywhere else it starts a new one.
        m_drag =
            m_span && row >= m_span->first && row <= m_span->last ? Drag::MoveSpan : Drag::NewSpan;
        if (m_drag == Drag::MoveSpan)
            m_plot->setCursor(Qt::SizeAllCursor);
    } else {
        return false;
    }
    m_pressPosition = position;
    // The drag works from this copy, because m_span changes with every move.
    m_pressSpan = m_span;
    m_dragged = false;
    return true;
}

bool SpanTool::chooseExtremeAt(QPointF position)
{
    if (!m_span || !m_box.contains(position))
        return false;
    const SpanTable shown = table();
    // The last two columns hold the rows of smallest and largest value: with 6 headers these are
    // columns 4 and 5, which map to entries 0 and 1 of extremeRows.
    const qsizetype firstWhen = shown.header.size() - 2; // "Min bei"
    const QPointF at = position - m_box.topLeft();
    for (const PlacedText &placed : m_texts) {
        if (placed.row < 0 || placed.column < firstWhen || !placed.cell.contains(at))
            continue;
        const auto row = static_cast<std::size_t>(placed.row);
        // 0 means that there is no such row, and the press is treated like one beside the figures.
        const int chosen = shown.extremeRows[row][std::size_t(placed.column - firstWhen)];
        if (chosen == 0)
            return false;
        // Only the first word of the row's name goes into the note.
        const QString name = shown.rows[row].value(0).section(u' ', 0, 0);
        emit extremeChosen(chosen, (placed.column == firstWhen ? u"Kleinstes "_s : u"Größtes "_s)
                                       + name + u" der Spanne"_s);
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
        // Passed on while nothing is dragged, so that other filters of the plot see the hover.
        return false;
    }
    // Stays true once the distance is reached, also when the pointer returns to its start;
    // mouseRelease() tells a click from a drag by it. Only horizontal movement counts.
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
        // A new span waits for a real drag, so that the jitter of a click marks nothing.
        if (m_dragged)
            markSpan(pressRow, row);
        break;
    case Drag::MoveSpan: {
        const int total = m_grid.rowCount();
        const int width = m_pressSpan->last - m_pressSpan->first;
        // Computed from the span at the press, not the last one, so a drag past the end and back
        // restores it. With 1000 rows, 900..960 moved by 80 stops at 940..1000 with its length
        // kept.
        const int first =
            std::clamp(m_pressSpan->first + (row - pressRow), 1, std::max(1, total - width));
        markSpan(first, first + width);
        break;
    }
    case Drag::First:
        // The other end stays as it was at the press. Dragged across it, the ends swap in
        // markSpan(); dragged onto it, the span clears, but the drag goes on and can mark it
        // again.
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
    // Another button released during a drag is swallowed and the drag continues; without a drag
    // the release is passed on.
    if (m_drag == Drag::None || event->button() != Qt::LeftButton)
        return m_drag != Drag::None;
    const Drag ended = m_drag;
    m_drag = Drag::None;
    // Reset with the cursor, or setEdgeCursor() would take the edge's cursor as still set.
    m_edgeCursor = false;
    m_plot->setCursor(Qt::CrossCursor);
    // A Shift click clears the span.
    if ((ended == Drag::NewSpan || ended == Drag::MoveSpan) && !m_dragged)
        clear();
    return true;
}

void SpanTool::setEdgeCursor(bool edge)
{
    // Moves come in quick succession; the cursor is set only when the state changes.
    if (edge == m_edgeCursor)
        return;
    m_edgeCursor = edge;
    m_plot->setCursor(edge ? Qt::SizeHorCursor : Qt::CrossCursor);
}

void SpanTool::moveBy(int rows)
{
    const int width = m_span->last - m_span->first;
    // Needs a span. The length is kept at the grid's ends: with 1000 rows, 960..1000 moved by 4
    // stays where it is.
    const int first = std::clamp(m_span->first + rows, 1, std::max(1, m_grid.rowCount() - width));
    markSpan(first, first + width);
}

void SpanTool::moveEnd(int rows)
{
    // Needs a span. The start stays fixed and the end at least one row after it, so shrinking by
    // key does not clear the span; markSpan() cuts the end at the last row.
    markSpan(m_span->first, std::max(m_span->first + 1, m_span->last + rows));
}

// The middle third of the view, at least two rows.
void SpanTool::markMiddle()
{
    const AxisSpan view = m_map.rows();
    const int first = static_cast<int>(std::ceil(view.min));
    const int last = static_cast<int>(std::floor(view.max));
    // A view of 1 to 100 gives a third of 33 and marks 34..67. For 1 to 3 the third is 0, and the
    // max below makes it 1..2.
    const int third = (last - first) / 3;
    markSpan(first + third, std::max(first + 2 * third, first + third + 1));
}
