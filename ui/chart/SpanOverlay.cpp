#include "SpanOverlay.h"

#include "TipBoxItem.h"

#include <QFontMetricsF>
#include <QGraphicsItem>
#include <QPainter>
#include <QStaticText>

#include <algorithm>
#include <vector>

namespace {

constexpr qreal Padding = 5;
constexpr qreal ColumnGap = 12;
constexpr qreal CornerGap = 8; // from the plot's edges

QStaticText Prepared(const QString &text, const QFont &font)
{
    QStaticText prepared(text);
    prepared.setTextFormat(Qt::PlainText);
    prepared.prepare(QTransform(), font);
    return prepared;
}

// The highlight colour, faint, without transparency: a span of the whole
// plot fills it once instead of blending every pixel (benchmark
// SpanStatistics).
QColor Tint(const QPalette &palette)
{
    const QColor highlight = palette.color(QPalette::Highlight);
    const auto faint = [](int channel) { return 255 - (255 - channel) * 16 / 100; };
    return QColor(faint(highlight.red()), faint(highlight.green()), faint(highlight.blue()));
}

} // namespace

// The band with its edges, where Qt Charts puts the shades of its axes:
// above the plot's background, under the grid (z 2) and the lines (4).
class SpanBand : public QGraphicsItem {
public:
    explicit SpanBand(QGraphicsItem *parent) : QGraphicsItem(parent)
    {
        setZValue(1);
        setAcceptedMouseButtons(Qt::NoButton);
        hide();
    }

    void setColours(const QColor &tint, const QColor &edge)
    {
        m_tint = tint;
        m_edge = edge;
        update();
    }
    void set(const QRectF &plot, qreal left, qreal right)
    {
        prepareGeometryChange();
        m_plot = plot;
        m_left = left;
        m_right = right;
        show();
    }

    QRectF boundingRect() const override { return m_plot.adjusted(-1, -1, 1, 1); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        painter->setRenderHint(QPainter::Antialiasing, false);
        const qreal left = std::clamp(m_left, m_plot.left(), m_plot.right());
        const qreal right = std::clamp(m_right, m_plot.left(), m_plot.right());
        if (right > left)
            painter->fillRect(QRectF(QPointF(left, m_plot.top()), QPointF(right, m_plot.bottom())),
                              m_tint);
        painter->setPen(QPen(m_edge, 0));
        for (const qreal edge : {m_left, m_right}) {
            if (edge >= m_plot.left() && edge <= m_plot.right())
                painter->drawLine(QPointF(edge, m_plot.top()), QPointF(edge, m_plot.bottom()));
        }
    }

private:
    QRectF m_plot;
    qreal m_left = 0;
    qreal m_right = 0;
    QColor m_tint;
    QColor m_edge;
};

// The table, styled like a tool tip: names to the left, figures to the
// right; laid out once per change, not at every paint.
class SpanTableBox : public TipBoxItem {
public:
    // Over the lines, under the readout (1000).
    explicit SpanTableBox(QGraphicsItem *parent) : TipBoxItem(parent, 900) {}

    void setStyle(const QFont &font, const QPalette &palette) override
    {
        m_shown = {}; // laid out again in the new font
        TipBoxItem::setStyle(font, palette);
    }

    void set(const QRectF &plot, qreal spanMiddle, const SpanTable &table)
    {
        if (!(table.heading == m_shown.heading && table.rows == m_shown.rows
              && table.note == m_shown.note))
            layOut(table);
        qreal width = 0;
        for (const qreal column : m_columnWidths)
            width += column + ColumnGap;
        width = std::max({width - ColumnGap, m_heading.size().width(), m_note.size().width()});
        const qreal line = QFontMetricsF(font()).lineSpacing();
        const auto lines = static_cast<qreal>(1 + m_cells.size() + (table.note.isEmpty() ? 0 : 1));
        const QSizeF size(width + 2 * Padding, lines * line + 2 * Padding);
        // In the top corner farther from the span, so that the span stays seen.
        const qreal x = spanMiddle < plot.center().x() ? plot.right() - CornerGap - size.width()
                                                       : plot.left() + CornerGap;
        prepareGeometryChange();
        m_box = QRectF(QPointF(std::max(x, plot.left()), plot.top() + CornerGap), size);
        show();
        update();
    }

    QRectF box() const { return m_box; }

    QRectF boundingRect() const override { return m_box.adjusted(-1, -1, 1, 1); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *) override
    {
        paintBox(painter, m_box);
        const qreal line = QFontMetricsF(font()).lineSpacing();
        QPointF at = m_box.topLeft() + QPointF(Padding, Padding);
        painter->drawStaticText(at, m_heading);
        at.ry() += line;
        for (const std::vector<QStaticText> &cells : m_cells) {
            qreal x = at.x();
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const qreal width = m_columnWidths[i];
                const qreal indent = i == 0 ? 0 : width - cells[i].size().width();
                painter->drawStaticText(QPointF(x + indent, at.y()), cells[i]);
                x += width + ColumnGap;
            }
            at.ry() += line;
        }
        if (!m_note.text().isEmpty())
            painter->drawStaticText(at, m_note);
    }

private:
    void layOut(const SpanTable &table)
    {
        m_shown = table;
        m_heading = Prepared(table.heading, font());
        m_note = Prepared(table.note, font());
        m_cells.clear();
        m_columnWidths.assign(static_cast<std::size_t>(table.header.size()), 0);
        const auto addRow = [this](const QStringList &row) {
            std::vector<QStaticText> &cells = m_cells.emplace_back();
            for (qsizetype i = 0; i < row.size() && i < qsizetype(m_columnWidths.size()); ++i) {
                cells.push_back(Prepared(row[i], font()));
                qreal &width = m_columnWidths[static_cast<std::size_t>(i)];
                width = std::max(width, cells.back().size().width());
            }
        };
        addRow(table.header);
        for (const QStringList &row : table.rows)
            addRow(row);
    }

    QRectF m_box;
    SpanTable m_shown;
    QStaticText m_heading;
    std::vector<std::vector<QStaticText>> m_cells; // the header first
    QStaticText m_note;
    std::vector<qreal> m_columnWidths;
};

SpanOverlay::SpanOverlay(QGraphicsItem *chart)
    : m_band(new SpanBand(chart)), m_table(new SpanTableBox(chart))
{}

void SpanOverlay::setStyle(const QFont &font, const QPalette &palette)
{
    m_band->setColours(Tint(palette), palette.color(QPalette::Highlight));
    m_table->setStyle(font, palette);
}

void SpanOverlay::showSpan(const QRectF &plotArea, qreal left, qreal right, const SpanTable &table)
{
    m_band->set(plotArea, left, right);
    m_table->set(plotArea, (left + right) / 2, table);
}

void SpanOverlay::hide()
{
    m_band->hide();
    m_table->hide();
}

bool SpanOverlay::isVisible() const
{
    return m_band->isVisible();
}

QRectF SpanOverlay::tableRect() const
{
    return m_table->isVisible() ? m_table->box() : QRectF();
}
