#pragma once

#include "chart/PlotLayers.h"
#include "chart/PlotMap.h"
#include "chart/RowFormat.h"

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

class ChartGrid;

// The values at the pointer: while the mouse rests over the plot with no
// button held, a dashed line at the nearest row and a box beside the
// pointer with that row's texts (ReadoutText), styled like a tool tip.
class ReadoutTool : public QObject, public PlotOverlay {
    Q_OBJECT

public:
    ReadoutTool(QWidget *plot, const ChartGrid &grid);

    // The row read out now: 0 and an empty text when there is none.
    int row() const { return m_row; }
    QString text() const { return m_row > 0 ? m_text : QString(); }

    // After each drawing: the rows under a resting pointer may have moved,
    // and their values changed.
    void setMap(const PlotMap &map);
    void setRowFormat(const RowFormat &format);
    // While something covers the plot (the help), no readout.
    void setSuppressed(bool suppressed);

    void paintLayer(QPainter &painter, PlotLayer layer) const override;

signals:
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filter(QObject *watched, QEvent *event);

private:
    void update();
    void hide();
    void repaint(const QRectF &before);
    QRectF paintedRect() const;

    QWidget *m_plot;
    const ChartGrid &m_grid;
    PlotMap m_map;
    RowFormat m_format;
    std::optional<QPointF> m_hover; // over the plot, no button held
    bool m_suppressed = false;
    int m_row = 0;
    QString m_text;
    QRectF m_box;
    qreal m_lineX = 0;
};
