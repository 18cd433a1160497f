#pragma once

#include "chart/PlotLayers.h"

#include <QFont>
#include <QObject>
#include <QRectF>
#include <QStringList>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

// The chart's mouse and key actions (ChartHelpEntries) laid over the middle
// of the chart as a two-column list, styled like a tool tip. F1 or ? shows
// it; the next key, a click on the chart or the keyboard focus leaving the
// chart closes it. Where the chart is too low for every entry, the list
// scrolls by ↑ ↓, Bild ↑ ↓ and the wheel, under a note that says so and
// how to close it.
class HelpTool : public QObject, public PlotOverlay {
    Q_OBJECT

public:
    explicit HelpTool(QWidget *plot);

    bool isShown() const { return m_shown; }
    // Where the help stands while shown.
    QRectF box() const;
    void show();
    void hide();

    void paintLayer(QPainter &painter, PlotLayer layer) const override;

signals:
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool filter(QObject *watched, QEvent *event);

private:
    // The box in an area, and the entries it shows.
    struct Layout {
        QRectF box;
        int first = 0;
        int count = 0;
        bool scrolls = false;
        bool stacked = false; // each effect under its action, for want of width
    };
    Layout layoutIn(const QRectF &area) const;
    QStringList scrollNote(const Layout &layout) const;
    // By lines; false where every entry is shown.
    bool scrollBy(int lines);

    QWidget *m_plot;
    bool m_shown = false;
    int m_first = 0; // the first entry shown
};
