#pragma once

#include "DataChartProbe.h"

#include <QApplication>
#include <QByteArray>
#include <QMouseEvent>
#include <QWheelEvent>

// Mouse input on a DataChart, placed by plot coordinates, for tests.
namespace ChartGestures {

// Position at a fraction of the plot's width, halfway down.
inline QPointF plotPoint(DataChart &chart, double fraction)
{
    const QRectF plot = DataChartProbe::plotArea(chart);
    return {plot.left() + fraction * plot.width(), plot.center().y()};
}

inline void mouse(DataChart &chart, QEvent::Type type, QPointF position, Qt::MouseButton button,
                  Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = {})
{
    QMouseEvent event(type, position, chart.mapToGlobal(position), button, buttons, modifiers);
    QApplication::sendEvent(&chart, &event);
}

inline void wheel(DataChart &chart, QPointF position, int delta)
{
    QWheelEvent event(position, chart.mapToGlobal(position), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&chart, &event);
}

} // namespace ChartGestures

inline QByteArray RowRangeText(const DataChart::RowRange &range)
{
    return QByteArray::number(range.first) + ".." + QByteArray::number(range.last);
}

// Found by QCOMPARE through argument-dependent lookup; QCOMPARE frees it.
inline char *toString(const DataChart::RowRange &range)
{
    return qstrdup(RowRangeText(range));
}
