#pragma once

#include "chart/DataChart.h"

#include <QApplication>
#include <QByteArray>
#include <QChart>
#include <QChartView>
#include <QMouseEvent>
#include <QWheelEvent>

// Mouse input on a DataChart's view, placed by plot coordinates, for tests.
namespace ChartGestures {

// Viewport position of a point in the chart item's coordinates; fractional
// where the device pixel ratio is above 1.
inline QPointF viewportPoint(const DataChart &chart, QPointF chartPoint)
{
    return chart.chartView()->viewportTransform().map(chart.chartItem()->mapToScene(chartPoint));
}

// Viewport position at a fraction of the plot's width, halfway down.
inline QPointF plotPoint(const DataChart &chart, double fraction)
{
    const QRectF plot = chart.chartItem()->plotArea();
    return viewportPoint(chart, QPointF(plot.left() + fraction * plot.width(), plot.center().y()));
}

inline void mouse(const DataChart &chart, QEvent::Type type, QPointF position,
                  Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers modifiers = {})
{
    QWidget *viewport = chart.chartView()->viewport();
    QMouseEvent event(type, position, viewport->mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(viewport, &event);
}

inline void wheel(const DataChart &chart, QPointF position, int delta)
{
    QWidget *viewport = chart.chartView()->viewport();
    QWheelEvent event(position, viewport->mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &event);
}

} // namespace ChartGestures

// Found by QCOMPARE through argument-dependent lookup.
inline char *toString(const DataChart::RowRange &range)
{
    return qstrdup(QByteArray::number(range.first) + ".." + QByteArray::number(range.last));
}
