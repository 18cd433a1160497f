#pragma once

#include "chart/PlotLayers.h"

#include <QFont>
#include <QObject>
#include <QRectF>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// The chart's mouse and key actions (ChartHelpEntries) laid over the middle
// of the chart as a two-column list, styled like a tool tip. F1 or ? shows
// it; the next key, a click on the chart or the keyboard focus leaving the
// chart closes it.
class HelpTool : public QObject, public PlotOverlay {
    Q_OBJECT

public:
    explicit HelpTool(QWidget *plot);

    bool isShown() const { return m_shown; }
    void show();
    void hide();

    void paintLayer(QPainter &painter, PlotLayer layer) const override;

signals:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filter(QObject *watched, QEvent *event);

private:
    QRectF boxIn(const QRectF &area) const;

    QWidget *m_plot;
    bool m_shown = false;
};
