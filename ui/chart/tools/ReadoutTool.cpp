/*
 * Turns one position over the plot, a mouse hover or a keyboard cursor, into the row or rows drawn
 * in one device pixel column, with their text, a line and coloured rings. Mouse events, shortcuts
 * and setters change the inputs (m_hover, m_cursor, m_map, m_format, m_suppressed); update() then
 * derives from them what paintLayer() draws. A hover wins over the cursor, so the keyboard paths
 * reset it first. m_row == 0 is the shared mark for no readout, set by hide(). A jump to a row out
 * of view emits viewWanted() and shows its readout once setMap() brings a map containing that row.
 */
#include "ReadoutTool.h"

#include "chart/MemoryShortage.h"

#include "chart/ChartColumns.h"
#include "chart/ChartGrid.h"
#include "chart/ReadoutText.h"
#include "chart/TipBox.h"
#include "chart/VisibleRange.h"

#include "WindowKeys.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Qt::Literals::StringLiterals;

namespace {
constexpr qreal Padding = 4;
constexpr qreal CursorGap = 12; // keeps the box clear of the mouse pointer
constexpr qreal KeySize = 8;    // the colour key before a series' line
constexpr qreal KeyGap = 4;
constexpr qreal RingRadius = 4;
constexpr qreal RingWidth = 2;
constexpr qreal RingRim = 1; // on each side

// 4 + 2 / 2 + 1 = 6. The image size, its drawing offset and the repainted area all build on this,
// so a ring is neither cut off nor left behind.
constexpr qreal RingReach = RingRadius + RingWidth / 2 + RingRim; // from its centre

// A ring of the colour, with a rim dark around the light colours and white
// around the dark ones, centred in a square image of 2 × RingReach.
QImage RingImage(QRgb colour, qreal ratio)
{
    // Rounded up so that a fractional ratio does not cut the rim: at 1.1 the 13.2 device pixels
    // become 14.
    const int side = static_cast<int>(std::ceil(2 * RingReach * ratio));
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels until it is filled.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QPointF centre(RingReach, RingReach);
    // The rim's pen is 4 wide and covers 2 to 6 from the centre; the coloured pen, drawn over it,
    // covers 3 to 5 and leaves 1 of rim on each side.
    painter.setPen(QPen(qGray(colour) > 128 ? QColor(60, 60, 60) : QColor(Qt::white),
                        RingWidth + 2 * RingRim));
    painter.drawEllipse(centre, RingRadius, RingRadius);
    painter.setPen(QPen(QColor(colour), RingWidth));
    painter.drawEllipse(centre, RingRadius, RingRadius);
    return image;
}

// The column (from 1) whose line of the readout this is; 0 for others.
int ColumnOfLine(QStringView line)
{
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const QStringView label = ChartColumns[static_cast<std::size_t>(column - 1)].label;
        // The ": " after the label keeps a label that merely begins a longer word from matching.
        if (line.startsWith(label) && line.mid(label.size()).startsWith(u": "))
            return column;
    }
    return 0;
}

// The row counts from 1; the note heads the readout once the cursor is brought there.
struct Extreme {
    int row;
    QString note;
};

// The largest |Z| first, then each drawn series' smallest and largest value.
std::vector<Extreme> ExtremesOf(const ChartGrid &grid, const std::array<RowExtremes, 4> &found,
                                const RowFormat &format)
{
    // The length depends on what is drawn: two series with values, the first column among them,
    // give 1 + 2 × 2 = 5 entries. m_extreme is a position in this list, which each jump builds
    // anew.
    std::vector<Extreme> extremes;
    const auto columns = grid.columns();
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        const RowExtremes &e = found[index];
        // Without a found extreme, lowest and highest must not be used as indexes.
        if (!format.drawn[index] || !e.found || !grid.cellValue(1, column))
            continue;
        const QString name = ChartColumns[index].label.toString();
        if (column == 1) {
            // The largest magnitude sits at one end of the values: of -9 and 7 it is the lowest;
            // on a tie the highest is taken. The + 1 turns an index into a row.
            const bool high =
                std::abs(columns[index][e.highest]) >= std::abs(columns[index][e.lowest]);
            extremes.push_back({static_cast<int>((high ? e.highest : e.lowest) + 1),
                                u"Größte Beschleunigung (|Z|)"_s});
        }
        extremes.push_back({static_cast<int>(e.lowest + 1), u"Kleinstes "_s + name});
        extremes.push_back({static_cast<int>(e.highest + 1), u"Größtes "_s + name});
    }
    return extremes;
}
} // namespace

// The plot and the grid are kept by pointer and reference, so both must outlive the tool.
ReadoutTool::ReadoutTool(QWidget *plot, const ChartGrid &grid) : m_plot(plot), m_grid(grid)
{
    setObjectName(QStringLiteral("readoutTool"));
    // Without tracking, Qt sends moves only while a button is held, and there would be no hover.
    plot->setMouseTracking(true);
    plot->installEventFilter(this);
    addKeys();
}

void ReadoutTool::addKeys()
{
    AddWindowKeys(m_plot, {Qt::CTRL | Qt::Key_Left}, this, [this] { stepCursor(-1); });
    AddWindowKeys(m_plot, {Qt::CTRL | Qt::Key_Right}, this, [this] { stepCursor(1); });
    AddWindowKeys(m_plot, {Qt::Key_N}, this, [this] { jumpToExtreme(1); });
    AddWindowKeys(m_plot, {Qt::SHIFT | Qt::Key_N}, this, [this] { jumpToExtreme(-1); });
}

void ReadoutTool::setMap(const PlotMap &map)
{
    if (map == m_map)
        return;
    m_map = map;
    update();
}

void ReadoutTool::setRowFormat(const RowFormat &format)
{
    if (format == m_format)
        return;
    m_format = format;
    update();
}

void ReadoutTool::setSuppressed(bool suppressed)
{
    // Hover and cursor are kept, so the readout comes back by itself when the suppression ends.
    m_suppressed = suppressed;
    update();
}

void ReadoutTool::clearCursor()
{
    m_cursor.reset();
    m_cursorNote.clear();
    // From -1 the next forward jump lands on entry 0. A hover is left alone and goes on being read
    // out.
    m_extreme = -1;
    update();
}

void ReadoutTool::stepCursor(int direction)
{
    const AxisSpan rows = m_map.rows();
    // Whole rows in view only: a view of 2.3 to 7.8 allows rows 3 to 7.
    const double first = std::ceil(rows.min);
    const double last = std::floor(rows.max);
    if (last < first || m_grid.rowCount() == 0)
        return;
    // Used when nothing is read out; otherwise the step starts from the line shown, also when the
    // pointer put it there.
    double row = m_map.rowAt(m_map.area().center().x());
    if (m_row > 0) {
        // The middle of the next pixel column; where rows lie apart, the next row.
        const double column = m_map.pixelColumn(m_lineX) + direction;
        row = m_map.rowAt(m_map.area().left() + (column + 0.5) / m_map.devicePixelRatio());
        // With rows ten pixels apart, one pixel is a tenth of a row and would round back to the
        // same row, so the cursor would seem stuck. It then moves by a whole row.
        if (m_row == m_lastRow && std::round(row) == m_row)
            row = m_row + direction;
    }
    // Stepping stops at the edges of the view and does not scroll it. The cursor may lie between
    // rows, since it stands for a pixel column.
    m_cursor = std::clamp(row, first, last);
    m_cursorNote.clear();
    m_hover.reset();
    update();
}

void ReadoutTool::jumpToExtreme(int direction)
{
    // Placeholder values have no extremes worth a look.
    if (m_format.placeholder)
        return;
    // Covers the columns that are not drawn too, so a change of format needs no new search;
    // gridChanged() discards it.
    if (!m_extremes) {
        const auto columns = m_grid.columns();
        const auto blocks = m_grid.blockRanges();
        m_extremes.emplace();
        for (std::size_t index = 0; index < columns.size(); ++index)
            (*m_extremes)[index] = ExtremesOfRows(
                columns[index], blocks[index], m_grid.missingSamples(static_cast<int>(index) + 1),
                0, columns[index].size());
    }
    const std::vector<Extreme> extremes = ExtremesOf(m_grid, *m_extremes, m_format);
    if (extremes.empty())
        return;
    const int count = static_cast<int>(extremes.size());
    // Wraps at both ends. With 5 entries, back from 0 gives (-1 % 5 + 5) % 5 = 4. Starting
    // backwards from -1 would give 3 by the same formula, so that case takes the last entry
    // directly. The modulo also brings an index from a formerly longer list back into range.
    m_extreme = m_extreme < 0 && direction < 0 ? count - 1
                                               : ((m_extreme + direction) % count + count) % count;
    const Extreme &extreme = extremes[static_cast<std::size_t>(m_extreme)];
    // As many rows as now, but no more than leave the samples apart.
    const int apart = static_cast<int>(m_map.area().width() / JumpPixelsPerRow);
    bringCursorTo(extreme.row, extreme.note,
                  std::min(rowsInView(), std::max(VisibleRange::MinRows, apart)));
}

void ReadoutTool::showRow(int row, const QString &what)
{
    bringCursorTo(row, what, rowsInView());
}

int ReadoutTool::rowsInView() const
{
    const AxisSpan view = m_map.rows();
    // Both ends count: 2.3 to 7.8 holds rows 3 to 7, that is 5.
    return static_cast<int>(std::floor(view.max) - std::ceil(view.min)) + 1;
}

void ReadoutTool::bringCursorTo(int row, const QString &what, int rows)
{
    m_cursor = row;
    m_cursorNote = what;
    m_hover.reset();
    const AxisSpan view = m_map.rows();
    // A row already in view leaves the view as it is, unless fewer rows are wanted than it shows.
    if (rows < rowsInView() || row < view.min || row > view.max) {
        rows = std::clamp(rows, 1, m_grid.rowCount());
        // Centres the row, then keeps the view inside the grid. With 1000 rows and 100 wanted, row
        // 20 gives 1..100 and row 990 gives 901..1000. The grid must have a row, as clamp needs
        // its bounds in order.
        const int first = std::clamp(row - rows / 2, 1, m_grid.rowCount() - rows + 1);
        emit viewWanted(first, first + rows - 1);
    }
    update();
}

bool ReadoutTool::eventFilter(QObject *watched, QEvent *event)
{
    return FilterOrNoteShortage(m_plot, [&] { return filter(watched, event); });
}

// Returns false on every path: the tool only watches, and the events still reach the plot and its
// other filters.
bool ReadoutTool::filter(QObject *watched, QEvent *event)
{
    if (watched != m_plot)
        return false;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A move with a button held is a drag and shows no readout. Any move takes over from the
        // keyboard's cursor.
        if (mouse->buttons() == Qt::NoButton)
            m_hover = mouse->position();
        else
            m_hover.reset();
        m_cursor.reset();
        update();
        break;
    }
    case QEvent::MouseButtonPress:
        m_hover.reset();
        m_cursor.reset();
        hide();
        break;
    case QEvent::MouseButtonRelease: {
        // A cursor set since the press came with the click (a time in the
        // span's table) and keeps the readout.
        const auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->buttons() == Qt::NoButton && !m_cursor) {
            m_hover = mouse->position();
            update();
        }
        break;
    }
    case QEvent::Leave:
        // Only the hover ends here; a cursor set by key while the pointer rested over the plot
        // stays.
        m_hover.reset();
        update();
        break;
    default:
        break;
    }
    return false;
}

void ReadoutTool::update()
{
    const QRectF &plot = m_map.area();
    const AxisSpan rows = m_map.rows();
    const double first = std::ceil(rows.min);
    const double last = std::floor(rows.max);
    // A cursor outside the view gives no x. The readout is hidden but m_cursor stays, so it
    // reappears when the view returns to it.
    const std::optional<double> x = m_hover ? m_hover->x()
                                    : m_cursor && *m_cursor >= first && *m_cursor <= last
                                        ? std::optional(m_map.x(*m_cursor))
                                        : std::nullopt;
    if (!x || m_suppressed || (m_hover && !plot.contains(*m_hover)) || last < first
        || m_grid.rowCount() == 0) {
        hide();
        return;
    }
    // Taken before the fields change, or the old box, line and rings would not be erased.
    const QRectF before = paintedRect();
    // The rows of the device pixel column at x, as the drawing reduces them.
    const int lastColumn = m_map.pixelWidth() - 1;
    // The clamp counts a row exactly on the right edge to the last column.
    const auto columnOf = [&](double row) {
        return std::clamp(m_map.pixelColumn(m_map.x(row)), 0.0, double(lastColumn));
    };
    const double column = std::clamp(m_map.pixelColumn(*x), 0.0, double(lastColumn));
    const double ratio = m_map.devicePixelRatio();
    // The inverse mapping gives only a guess, which rounding can put a row off; the loops settle
    // it with columnOf(). With four rows a pixel and row 41 on the column's left edge, to is
    // guessed as 45, which belongs to the next column, and steps back to 44.
    double from = std::clamp(std::ceil(m_map.rowAt(plot.left() + column / ratio)), first, last);
    while (from > first && columnOf(from - 1) >= column)
        --from;
    while (from <= last && columnOf(from) < column)
        ++from;
    // No row of its own (from past last) leaves to at from.
    double to = std::clamp(std::ceil(m_map.rowAt(plot.left() + (column + 1) / ratio)), from,
                           std::max(from, last));
    while (to > from && columnOf(to) > column)
        --to;
    while (to < last && columnOf(to + 1) <= column)
        ++to;
    if (to > from) {
        // m_row and m_lastRow must be set before findRings(), which reads them.
        m_row = static_cast<int>(from);
        m_lastRow = static_cast<int>(to);
        m_text = ColumnReadoutText(m_grid, m_row, m_lastRow, m_format);
        m_lineX = plot.left() + (column + 0.5) / ratio;
        findRings();
    } else {
        // One row or none in the column: the nearest row is read, and the line stands on that row
        // and not on the pointer.
        m_row = m_lastRow = static_cast<int>(std::clamp(std::round(m_map.rowAt(*x)), first, last));
        m_text = ReadoutText(m_grid, m_row, m_format);
        m_lineX = m_map.x(m_row);
        m_rings.clear();
    }
    // The note belongs to the cursor's row, so a hover elsewhere does not show it.
    if (!m_hover && !m_cursorNote.isEmpty())
        m_text = m_cursorNote + u'\n' + m_text;
    // Line by line, without a text layout (benchmark Readout).
    const QFontMetricsF metrics(m_plot->font());
    const QStringList lines = m_text.split(u'\n');
    qreal widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Must match the steps of paintLayer(), which draws with the same font, padding and key. Three
    // lines of spacing 16 and height 15 take 2 × 16 + 15 + 8 = 55.
    const QSizeF size(widest + 2 * Padding + KeySize + KeyGap,
                      static_cast<qreal>(lines.size() - 1) * metrics.lineSpacing()
                          + metrics.height() + 2 * Padding);
    // Right of the pointer, or left of it where the plot ends; the keyboard's
    // cursor has it at the top.
    const QPointF anchor = m_hover ? *m_hover : QPointF(m_lineX, plot.top());
    qreal left = anchor.x() + CursorGap;
    if (left + size.width() > plot.right())
        left = anchor.x() - CursorGap - size.width();
    // Where the box fits on neither side, its left edge stays in the plot.
    left = std::max(left, plot.left());
    // The inner max keeps the bounds in order for a box taller than the plot; its top then stays
    // visible.
    const qreal top = std::clamp(anchor.y() + CursorGap, plot.top(),
                                 std::max(plot.top(), plot.bottom() - size.height()));
    m_box = QRectF(QPointF(left, top), size);
    repaint(before);
    emit changed();
}

void ReadoutTool::findRings()
{
    m_rings.clear();
    if (m_format.placeholder)
        return;
    const auto columns = m_grid.columns();
    const auto blocks = m_grid.blockRanges();
    // Rows 41..44 become the half-open index range 40 to 44.
    const auto begin = static_cast<std::size_t>(m_row - 1);
    const auto end = static_cast<std::size_t>(m_lastRow);
    for (int column = 1; column <= ChartGrid::ColumnCount; ++column) {
        const auto index = static_cast<std::size_t>(column - 1);
        if (!m_format.drawn[index] || !m_grid.cellValue(m_row, column))
            continue;
        const RowExtremes extremes = ExtremesOfRows(columns[index], blocks[index],
                                                    m_grid.missingSamples(column), begin, end);
        if (!extremes.found)
            continue;
        const auto scale = static_cast<std::size_t>(ChartColumns[index].scale);
        for (const std::size_t at : {extremes.highest, extremes.lowest}) {
            // Each series is placed on its own value scale; the index plus 1 is the row.
            const QPointF point =
                m_map.point(scale, static_cast<double>(at + 1), columns[index][at]);
            // Not where a zoomed value axis leaves the value out of the plot.
            if (m_map.area().contains(point))
                m_rings.push_back({point, ChartColumns[index].colour});
        }
    }
}

void ReadoutTool::hide()
{
    // Repeated calls neither repaint nor emit. The rectangle is taken before m_row becomes 0,
    // since paintedRect() is empty from then on. m_text stays, hidden by text().
    if (m_row == 0)
        return;
    const QRectF before = paintedRect();
    m_row = m_lastRow = 0;
    m_rings.clear();
    repaint(before);
    emit changed();
}

QRectF ReadoutTool::paintedRect() const
{
    if (m_row == 0)
        return {};
    const QRectF &plot = m_map.area();
    // The rings are added one by one because one at the plot's edge reaches beyond it.
    QRectF painted = m_box.united(QRectF(m_lineX - 1, plot.top(), 2, plot.height()));
    for (const Ring &ring : m_rings)
        painted |=
            QRectF(ring.at - QPointF(RingReach, RingReach), QSizeF(2 * RingReach, 2 * RingReach));
    return painted;
}

void ReadoutTool::repaint(const QRectF &before)
{
    // Old and new place are asked for separately, so a box that jumps across the plot does not
    // repaint everything between.
    m_plot->update(before.toAlignedRect().adjusted(-2, -2, 2, 2));
    m_plot->update(paintedRect().toAlignedRect().adjusted(-2, -2, 2, 2));
}

void ReadoutTool::paintLayer(QPainter &painter, PlotLayer layer) const
{
    if (layer != PlotLayer::Readout || m_row == 0)
        return;
    const QPalette palette = m_plot->palette();
    const QRectF &plot = m_map.area();
    painter.setPen(QPen(palette.color(QPalette::WindowText), 0, Qt::DashLine));
    painter.drawLine(QPointF(m_lineX, plot.top()), QPointF(m_lineX, plot.bottom()));
    // Drawn once per colour, not stroked at every paint (benchmark Readout).
    const qreal ratio = painter.device()->devicePixelRatioF();
    for (const Ring &ring : m_rings) {
        // A colour not met before gets a null image here and is drawn below; so is one made for
        // another pixel ratio, as when the window changes screens.
        QImage &image = m_ringImages[ring.colour];
        if (image.isNull() || image.devicePixelRatio() != ratio)
            image = RingImage(ring.colour, ratio);
        painter.drawImage(ring.at - QPointF(RingReach, RingReach), image);
    }
    PaintTipBox(painter, m_box, palette);
    // Read after PaintTipBox(), since the text uses the pen it leaves behind. The key's frame
    // changes the pen, so it is set back for each line.
    const QPen textPen = painter.pen();
    painter.setFont(m_plot->font());
    const QFontMetricsF metrics(m_plot->font());
    QPointF at = m_box.topLeft() + QPointF(Padding, Padding);
    // Each series' lines keyed by its colour, framed so that yellow shows on the box.
    for (const QString &line : m_text.split(u'\n')) {
        if (const int column = ColumnOfLine(line)) {
            const QRectF key(at + QPointF(0, (metrics.height() - KeySize) / 2),
                             QSizeF(KeySize, KeySize));
            painter.fillRect(key,
                             QColor(ChartColumns[static_cast<std::size_t>(column - 1)].colour));
            painter.setPen(QPen(textPen.color(), 0));
            painter.drawRect(key);
        }
        painter.setPen(textPen);
        // drawText() takes the baseline, hence the ascent. Lines without a key are indented the
        // same, so all texts line up.
        painter.drawText(at + QPointF(KeySize + KeyGap, metrics.ascent()), line);
        at.ry() += metrics.lineSpacing();
    }
}
