#pragma once

#include "chart/PlotLayers.h"
#include "chart/PlotMap.h"
#include "chart/RowFormat.h"
#include "chart/SpanText.h"
#include "chart/VisibleRange.h"

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPointF>
#include <QStaticText>

#include <array>
#include <optional>
#include <vector>

QT_BEGIN_NAMESPACE
class QMouseEvent;
class QWidget;
QT_END_NAMESPACE

class ChartGrid;

// A measured span of rows: marked by Shift + drag or M (the middle third of
// the view), its edges dragged, moved by Shift + drag inside it or
// Shift + ← →, its end by Ctrl + Shift + ← →, cleared by Entf or a Shift
// click. A click on a time in its table's "Min bei" or "Max bei" asks for
// that row to be read out. Drawn as a tinted band under grid and lines,
// which stay as clear as outside it, and a box with its table at the top of
// the plot beside it (see relayOut). The table's figures come from the
// grid's blocks, made again only when the cells change.
class SpanTool : public QObject, public PlotOverlay {
    Q_OBJECT

public:
    static constexpr qreal EdgeReach = 4; // pixels either side of a span's edge

    SpanTool(QWidget *plot, const ChartGrid &grid);
    ~SpanTool() override;

    // Rows first..last (first < last), or nullopt.
    std::optional<RowRange> span() const { return m_span; }
    // Cut to the grid; fewer than two rows clear it.
    void markSpan(int first, int last);
    void clear();
    // The table shown for the span; empty without one.
    SpanTable table() const;
    // Where its box stands; empty without a span.
    QRectF tableBox() const { return m_box; }
    // Where a cell of the table stands: row from 0 below the header, -1 for
    // the header; column as in SpanTable::header. Empty where none is shown.
    QRectF cellRect(int row, int column) const;

    // The cells changed: the figures too.
    void gridChanged();
    void setRowFormat(const RowFormat &format);
    void setMap(const PlotMap &map);
    // The picture the band lies over, drawn for that map.
    void setBackdrop(const QImage &backdrop);

    void paintLayer(QPainter &painter, PlotLayer layer) const override;

signals:
    void changed();
    // A click on the time of a min or max: row (from 1) with what it is.
    void extremeChosen(int row, const QString &what);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filter(QObject *watched, QEvent *event);

private:
    enum class Drag { None, NewSpan, MoveSpan, First, Last };

    void addKeys();
    int rowAt(qreal x) const;
    Drag edgeAt(QPointF position) const;
    bool mousePress(QMouseEvent *event);
    bool mouseMove(QMouseEvent *event);
    bool mouseRelease(QMouseEvent *event);
    void drag(QPointF position);
    void moveBy(int rows);
    void moveEnd(int rows);
    void markMiddle();
    // The extreme whose time is at a position of the table; false for none.
    bool chooseExtremeAt(QPointF position);
    void setEdgeCursor(bool edge);
    void paintBand(QPainter &painter, const QRectF &band) const;
    // Lays out the table and its box again; repaints what changed.
    void relayOut();
    // How the table is laid out: in the chart's font or a smaller one, its
    // figures side by side or in parts one under another; in the order they
    // are tried. The last is for a narrow plot at scale 2 where the glyphs
    // run a little wider (as DejaVu's do under Windows).
    static constexpr std::array<qreal, 4> FontScales{1, 0.8, 0.65, 0.6};
    struct Layout {
        std::size_t font; // of FontScales
        int parts;
    };
    static constexpr std::array<Layout, 7> Layouts{
        {{0, 1}, {1, 1}, {1, 2}, {1, 3}, {2, 2}, {2, 3}, {3, 2}}};
    // Texts laid out in one font, kept for the next layout in it: a span
    // moved changes few of its table's texts (benchmark SpanStatistics).
    struct LaidOutTexts {
        QFont font;
        QHash<QString, QStaticText> texts;
    };
    // A text of the table where it stands in the box: row and column of its
    // cell (row -2 for lines of heading and note), and the cell's room.
    struct PlacedText {
        QPointF at;
        QStaticText text;
        int row;
        int column;
        QRectF cell;
    };
    // The table's texts laid out anew; the size of its box.
    QSizeF layOutTable(const SpanTable &shown, Layout layout);
    // Places the box at the top of the plot beside the span in the first
    // layout that fits between left and right; false where none does.
    bool placeBeside(const SpanTable &shown, qreal left, qreal right);
    QRect paintedRect() const;

    QWidget *m_plot;
    const ChartGrid &m_grid;
    RowFormat m_format;
    PlotMap m_map;
    std::optional<RowRange> m_span;

    Drag m_drag = Drag::None;
    bool m_dragged = false;
    QPointF m_pressPosition;
    std::optional<RowRange> m_pressSpan;
    bool m_edgeCursor = false;

    // The table, made again only when span, cells or format change, from
    // the summary of the grid, made again only when the cells change.
    struct Cache;
    mutable std::unique_ptr<Cache> m_cache;

    QImage m_backdrop;
    mutable QImage m_tinted; // null: to be made from the backdrop

    // The box as laid out for the table shown.
    QRectF m_box;
    QFont m_tableFont; // that the texts were laid out in
    std::vector<PlacedText> m_texts;
    // The sizes of the layouts when last laid out: a layout found too wide
    // or too high beside the span is not laid out again while the span is seen.
    std::array<QSizeF, Layouts.size()> m_layoutSizes{};
    std::array<LaidOutTexts, FontScales.size()> m_laidOutTexts;
};
